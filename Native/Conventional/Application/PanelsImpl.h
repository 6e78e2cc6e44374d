/*
 * Supplies the template bodies that turn a family's traits class F into working panel objects:
 * making them with their defaults, keeping numbers and references in step, and describing them to
 * the metadata catalogue. The Create functions store an object first and give it its defaults
 * second, as those defaults store further objects that point back to it. An edit arrives at a
 * Write method, which unwraps the client and the value and hands them to a Set method; that one
 * settles the dependent objects and then reports the change to the store. The RegisterAttributes
 * methods tie attributes to these writers and to editors, and many editors compute what they admit
 * from the instances the store holds at that moment. Families differ through constants and
 * optional members of F tested at compile time, so a member's mere presence can switch a rule on.
 */
#pragma once
// The bodies of the panel-family shapes (Panels.h). Only a family's own
// source includes this file, then instantiates the shapes for its traits.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "Application/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Conventional/Application/FixedAttributes.h"
#include "Native/Conventional/Application/Panels.h"

namespace Vek {

// A name and, when it says something else, the item's own caption:
// "Склад (Раздел 1)". A name read back from an image keeps the blanks its
// field is padded with; they are no part of what is shown.
inline std::string VfhNameAndCaption(std::string_view name, std::string_view caption)
{
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // A name left empty says nothing: the caption alone, not " (Выход 1)".
    if (name.empty()) return std::string(caption);
    // The comparison comes after the padding is cut, so a name read as "Склад   " with the caption
    // "Склад" is shown once, as "Склад", and not as "Склад (Склад)".
    if (caption.empty() || caption == name) return std::string(name);
    return std::string(name) + " (" + std::string(caption) + ")";
}

// The instances of a class (subclasses included) that the test accepts.
template <class T, class Test>
std::vector<T*> VfhSelect(TVfcStorageAbstractClient* client, Test&& test)
{
    // The matches are gathered in a vector of their own before anything is done with them. Callers
    // such as SetFirstZoneId delete what they get back, and by then the walk over the store's
    // instances is over.
    std::vector<T*> result;
    // The class is checked before the test is called, because the test receives the pointer
    // already cast to T and may read T's fields at once.
    for (TObject* instance : client->GetInstances(T::StaticClassInfo()))
        if (instance->InheritsFrom(T::StaticClassInfo()) && test(static_cast<T*>(instance)))
            result.push_back(static_cast<T*>(instance));
    // An empty vector is a normal answer; callers use it as "none found", as the hasZones check of
    // the wired module's number editor does.
    return result;
}

// Stores a new T made of the arguments, then gives it its defaults (a
// stored object's defaults may store objects that refer to it).
template <class T, class... Args>
T* VfhStoreWithDefaults(TVfcStorageAbstractClient* client, Args&&... args)
{
    // A client is required here, while several InitializeDefaults methods accept null and then do
    // less. Whoever has no store must call those directly.
    VFC_ASSERT(client);
    // Ownership goes to the store together with the unique_ptr. The pointer handed back is the one
    // used from here on, and callers of the Create functions must not delete it.
    T* made = client->AddInstance(std::make_unique<T>(std::forward<Args>(args)...));
    made->InitializeDefaults(client);
    return made;
}

// ---------------------------------------------------------------- declaring attributes

// The duration editor of an inclusive range (an open top with vfcBoundNone)
// that admits only whole counts of `step`, the span the device keeps a count
// of: a finer value would come back rounded.
inline TVfcEditor* VfhDurationEditor(TVfcDuration low, TVfcDuration high, TVfcDuration step,
                                     std::uint8_t highBound = vfcBoundInclusive)
{
    // The low end is inclusive in both overloads; highBound changes the top alone. The step is set
    // separately, because the range by itself would also let through values between two steps.
    auto* editor = new TVfcEditorDuration(vfcBoundInclusive, low, highBound, high);
    editor->SetStep(step);
    return editor;
}

// As above, with the step one of the finer unit the bounds are given in: a
// range declared in seconds is kept as a count of seconds.
inline TVfcEditor* VfhDurationEditor(TVfcDuration low, TVfcDuration high, std::uint8_t highBound = vfcBoundInclusive)
{
    // Relies on the unit enumerators growing from finer to coarser. Bounds of 0 seconds and 5999
    // minutes would give a step of one second, which is why a range with mixed units that is kept
    // in minutes names its step itself, as TestPeriodGsm does.
    const TVfcDurationUnits finer = low.Units < high.Units ? low.Units : high.Units;
    return VfhDurationEditor(low, high, MakeDuration(1, finer), highBound);
}

// The count is 16 bits wide, so 65535 is the largest number of seconds or minutes these two
// helpers can express. Bounds taken from traits have to fit that.
inline TVfcDuration VfhSeconds(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Seconds); }
inline TVfcDuration VfhMinutes(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Minutes); }

namespace VfhMeta {

using TGetter = VfcOnInstance<void(TObject*, TObject*, TVfcDataContainer&)>;

// Passed for a class that has no attributes of its own to declare but still needs its place in the
// catalogue, such as ExpansionMirvane or the common base ZoneAttributes.
inline void NoAttributes(TVfcMetadataClass*) {}

// The attribute must be known to the class already, declared just before or inherited: the pointer
// found by name is dereferenced at once. So an Editor call comes after the VfcAttribute that
// declares the name, and a misspelt name shows only at run time.
inline void Editor(TVfcMetadataClass* c, const char* attribute, TVfcAttributeEditorEvent callback)
{
    TVfcMetadataAttributeEditor::Create(*c->GetAttributeByName(attribute), *c, callback);
}

// flags: vfcMetaClassValidatedAlone for a class whose rules look at no other
// instance but those they declare (TVfcMetadataClass::ValidatedWith).
template <class T>
TVfcMetadataClass* Class(TVfcMetadataCatalogue& catalogue, TVfcMetadataRegistrationEvent attributes,
                         std::string caption, std::uint32_t flags = 0)
{
    // T's ClassInfo is the key that links the catalogue entry to the instances, whose GetClassInfo
    // the editors compare. The caption is set afterwards, as Create does not take it.
    TVfcMetadataClass* c = TVfcMetadataClass::Create(catalogue, attributes, T::StaticClassInfo(), flags);
    c->Caption = std::move(caption);
    return c;
}

// The attribute function is a template argument here, so it is fixed at compile time and wrapped
// into the event the overload above expects. It must be a static or free function taking the
// metadata class alone.
template <class T, void (*Attributes)(TVfcMetadataClass*)>
TVfcMetadataClass* Class(TVfcMetadataCatalogue& catalogue, std::string caption, std::uint32_t flags = 0)
{
    return Class<T>(catalogue, TVfcMetadataRegistrationEvent::FromFunction<Attributes>(), std::move(caption), flags);
}

// Metadata callbacks receive the client as a plain TObject. It is narrowed here, through
// VfhCheckClient, before any storage method is called on it.
inline TVfcStorageAbstractClient* Client(TObject* client) { return VfhCheckClient(client); }

// Callers treat a null result as "no reference chosen": WriteZone then clears the sensor's zone,
// and the association editor's GetItemOrder answers 0.
inline TObject* Instance(const TVfcDataContainer& value) { return TVfcDataAccessorInstance::GetValue(value); }

// What the holder of a phone number (an SMS number, a user's own number) is
// sent and may do by SMS.
template <class T>
void PhoneNumberRights(TVfcMetadataClass* c)
{
    // The seven fields are looked up by name in T, so a class needs no common base to use this,
    // only members of these names. The text names repeat the member names and have to be kept
    // equal by hand.
    VfcAttribute<&T::SendEventsAlarmRestore>(*c, "SendEventsAlarmRestore", "Отправка тревожных извещений");
    VfcAttribute<&T::SendEventsArmDisarm>(*c, "SendEventsArmDisarm", "Отправка постановок/снятий");
    VfcAttribute<&T::SendEventsSystem>(*c, "SendEventsSystem", "Отправка системных извещений");
    VfcAttribute<&T::SmsArmAllowed>(*c, "SmsArmAllowed", "Удаленная постановка");
    VfcAttribute<&T::SmsDisarmAllowed>(*c, "SmsDisarmAllowed", "Удаленное снятие");
    VfcAttribute<&T::SmsManagementAllowed>(*c, "SmsManagementAllowed", "Удаленное управление");
    VfcAttribute<&T::SmsGetStateAllowed>(*c, "SmsGetStateAllowed", "Удаленный опрос");
}

} // namespace VfhMeta

// A text a device keeps in a single-byte code page: its editor takes only
// the characters that page holds (any other would come back from the device
// as a blank or a '?'), up to the field's length, after a fixed opening the
// field always starts with (as "ftp://").
class TVfhEditorCodePageText : public TVfcEditorStringMasked {
public:
    TVfhEditorCodePageText(std::int32_t maxLength, int codePage, std::string opening = {},
                           std::string subject = "Текст", std::string consequence = {})
        : TVfcEditorStringMasked(Mask(maxLength, codePage, opening)), FMaxLength(maxLength), FCodePage(codePage),
          FOpening(std::move(opening)), FSubject(std::move(subject)), FConsequence(std::move(consequence))
    {
    }
    // A longer text (from a file) is reported as the plain text editor does;
    // a text typed before the code page changed, or read from a file, that
    // holds characters the page has not, is named with them (unless
    // something else names them all at once: SetForeignNamedElsewhere).
    void Validate(const TVfcDataContainer& value, std::string& error) override
    {
        // A message from the base editor stands. The checks below run only when it found nothing,
        // so one value never gets two messages mixed together.
        TVfcEditorStringMasked::Validate(value, error);
        if (!error.empty()) return;
        const std::string text = value.ToText(vfcTextDisplay);
        // With no opening set, comparing zero characters gives a match and rest is the whole text.
        // A text that lacks its opening is measured whole as well, rather than losing its first
        // characters.
        const bool opened = text.compare(0, FOpening.size(), FOpening) == 0;
        const std::string rest = opened ? text.substr(FOpening.size()) : text;
        // Length is counted in UTF-16 units, not in bytes: "Склад" takes 10 bytes here but counts
        // as 5, the number of bytes it fills in a single-byte code page.
        if (TVfcDataAccessorString::Utf16Length(rest) > static_cast<std::size_t>(FMaxLength)) {
            // The message must contain "%d": if find came back with npos, replace would throw
            // std::out_of_range instead of reporting the length.
            error = SVfcEditorValueTooLong;
            error.replace(error.find("%d"), 2, std::to_string(FMaxLength));
            return;
        }
        // Only the character check is given up here. The length has been checked by now, so a name
        // that is too long is reported by its own editor in either case.
        if (FForeignNamedElsewhere) return;
        // Only the part after the opening is searched, while the message quotes the whole text, so
        // that the user recognises the value.
        const std::string foreign = NotHeld(rest, FCodePage);
        if (!foreign.empty())
            error = FSubject + " \"" + text + "\" содержит символы, которых нет в кодовой странице прибора (" +
                    std::to_string(FCodePage) + "): " + foreign + FConsequence;
    }

    // The characters of the text the code page cannot hold, each once, in
    // the order they come, separated by blanks.
    static std::string NotHeld(const std::string& text, int codePage)
    {
        // Built as text ready for a message; an empty result means that the page holds the whole
        // text. seen keeps whole characters, so that a repeat is recognised by the character and
        // not by one of its bytes.
        std::string out;
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<std::uint8_t>(text[i]);
            // The lead byte tells how many bytes the UTF-8 character has: "№" begins with 0xE2, so
            // three bytes are taken together. A stray continuation byte (0x80 to 0xBF) counts as
            // one, which keeps the loop moving over damaged text.
            const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            // substr stops at the end of the text. A character cut off there yields a shorter
            // piece, i moves past the size and the loop ends.
            const std::string character = text.substr(i, length);
            i += length;
            // Printable ASCII is passed over without a conversion. Control characters and 0x7F are
            // not, so they go through the round trip below like any other character.
            if (length == 1 && lead >= 0x20 && lead < 0x7F) continue;
            // The test is a round trip: a character the page lacks is encoded as something else, a
            // '?' for instance, and so does not come back equal to itself.
            if (DecodeCodePageText(codePage, EncodeCodePageText(codePage, character)) == character) continue;
            if (std::find(seen.begin(), seen.end(), character) != seen.end()) continue;
            seen.push_back(character);
            out += (out.empty() ? "" : " ") + character;
        }
        return out;
    }

    // The characters the page has not are left to one message that names
    // every such text (a panel's code page names its items' names); the
    // editor still takes only what the page holds where it is typed.
    void SetForeignNamedElsewhere() noexcept { FForeignNamedElsewhere = true; }

private:
    // The opening, then printable ASCII or a character of the page's upper
    // half, each spelt out (the mask is matched over UTF-8 here and over
    // UTF-16 by the controls).
    static std::string Mask(std::int32_t maxLength, int codePage, const std::string& opening)
    {
        std::string mask;
        if (!opening.empty()) {
            mask = "(";
            // Characters other than letters and digits get a backslash, so that a '.' or '/' in
            // the opening stands for itself. The loop goes byte by byte, which suits an ASCII
            // opening; the cast is needed because isalnum is undefined for negative values.
            for (char ch : opening)
                mask += std::isalnum(static_cast<unsigned char>(ch)) ? std::string(1, ch) : "\\" + std::string(1, ch);
            mask += "){1}";
        }
        // The range from blank to '~' is 0x20 to 0x7E, the same stretch NotHeld passes over. If
        // one of the two changes, the editor would accept what the validation then names, or the
        // other way round.
        mask += "(?:[ -~]";
        // Each character in the list comes with its own leading "|", so the list joins straight on
        // to the ASCII range as further alternatives.
        mask += UpperHalf(codePage);
        // The repeat starts at 0: an empty text, or the bare opening, matches the mask.
        return mask + "){0," + std::to_string(maxLength) + "}";
    }

    // "|" before each character of the page's upper half. An editor is made
    // for every value each time it is checked, so the page's characters are
    // spelt out once for the process.
    static const std::string& UpperHalf(int codePage)
    {
        // The language initialises a local static once, even when several threads arrive together.
        // The strings live until the process ends, which is what allows a reference to be
        // returned.
        static const auto pages = [] {
            // One string for each code page index from 0 to 2. A further page in CodePageByIndex
            // needs a larger array here, as the loop below runs over the array's size.
            std::array<std::string, 3> spelt;
            for (int index = 0; index < int(spelt.size()); ++index)
                for (int byte = 0x80; byte <= 0xFF; ++byte) {
                    const std::string character =
                        DecodeCodePageText(CodePageByIndex(index), std::string(1, char(byte)));
                    // A byte that decodes to nothing is left out. It would otherwise add a bare
                    // "|", an alternative that matches the empty text.
                    if (!character.empty()) spelt[index] += "|" + character;
                }
            return spelt;
        }();
        // operator[] does not check its index, so the code page handed to the editor has to be one
        // of the three spelt out above.
        return pages[CodePageToIndex(codePage)];
    }

    // Counted in UTF-16 units and without the opening, the same way Validate measures the text.
    std::int32_t FMaxLength;
    // The code page itself, as it appears in the message, and not its index; UpperHalf converts it
    // where the index is needed.
    int FCodePage;
    // Empty when the field has no fixed start.
    std::string FOpening;
    // Begins the message about characters the page has not, ahead of the quoted text.
    std::string FSubject;
    // Follows the list of characters in the same message and brings its own punctuation, as the ";
    // " in TVfhEditorCodePageName shows. Empty adds nothing.
    std::string FConsequence;
    // Set by CodePageNameEditor for families whose panel reports all foreign characters together.
    // It silences the message, not the mask.
    bool FForeignNamedElsewhere = false;
};

// A name a panel keeps in a code page (its settings' or the system one).
class TVfhEditorCodePageName : public TVfhEditorCodePageText {
public:
    // A name has no fixed opening, hence the empty third argument. The last two change the wording
    // of the message alone, telling the user that the panel would write blanks; mask and length
    // work as in the base.
    TVfhEditorCodePageName(std::int32_t maxLength, int codePage)
        : TVfhEditorCodePageText(maxLength, codePage, {}, "Название", "; панель запишет вместо них пробелы")
    {
    }
};

// A name of a panel's item kept in the system code page.
inline TVfcEditor* VfhAnsiNameEditor(std::int32_t maxLength)
{
    // For families without NamesInPanelCodePage this is the name editor in use, see ItemName.
    return new TVfhEditorCodePageName(maxLength, SystemAnsiCodePage);
}

// A text of a device's settings kept in the system code page (SIM and GPRS
// logins, passwords, access points).
inline TVfcEditor* VfhAnsiTextEditor(std::int32_t maxLength)
{
    // Takes the default wording: such a text is called "Текст" and nothing is said about blanks,
    // since that consequence is stated for names.
    return new TVfhEditorCodePageText(maxLength, SystemAnsiCodePage);
}

namespace VfhMeta {

// Makes the name editor for families that let the user choose the code page. The page is looked up
// when the editor is made, so an editor made after a change of the panel's CodePage already
// follows the new page.
template <class F>
TVfcEditor* CodePageNameEditor(TObject*, TObject* client, TObject*, const TVfcMetadataAttribute*)
{
    // The page of index 1 serves while the store holds no panel. The panel's CodePage field is an
    // index as well, so both go through CodePageByIndex.
    int codePage = CodePageByIndex(1);
    for (auto* panel : VfhSelect<typename F::Panel>(Client(client), [](auto*) { return true; }))
        codePage = CodePageByIndex(panel->CodePage);
    auto* editor = new TVfhEditorCodePageName(TVfhPanelTables<F>::NameLength, codePage);
    // The panel's code page names every name it cannot hold in one message:
    // another page chosen over a new panel's Cyrillic names is one thing to
    // settle, not a refusal for each.
    editor->SetForeignNamedElsewhere();
    return editor;
}

// The Name of a panel's item (group, zone, output, user), of the family's
// length, admitting only what the code page it is kept in holds: the system
// one, or the one of the panel's settings (the traits' NamesInPanelCodePage).
template <class T, class F>
void ItemName(TVfcMetadataClass* c)
{
    // The attribute gets the system code page editor in its declaration. A family with
    // NamesInPanelCodePage then attaches the editor that reads the page from the panel, and tells
    // the checker that names depend on it.
    VfcAttribute<&T::Name>(*c, "Name", "Название",
                           {.Editor = VfhAnsiNameEditor(TVfhPanelTables<F>::NameLength)});
    // Asks only whether the traits have such a member, not what it holds. A family that does not
    // want the rule must leave the member out; setting it to false would still switch the rule on.
    if constexpr (requires { F::NamesInPanelCodePage; }) {
        Editor(c, "Name", TVfcAttributeEditorEvent::FromFunction<&CodePageNameEditor<F>>());
        // The check of a name reads the CodePage of another instance, the panel. That dependency
        // is declared here, because nothing in the item itself changes when the page does.
        c->ValidatedWith(F::Panel::StaticClassInfo(), {"CodePage"});
    }
}

} // namespace VfhMeta

// Finds the panel behind a device: the Master for an expansion module, the device itself
// otherwise, and null for null. Items on a module and items on the panel can thereby be compared
// by one panel pointer, which the number editors and lookups rely on.
template <class F>
TVfhNativeDevice* VfhPanelOf(TVfhNativeDevice* device)
{
    if (device && device->InheritsFrom(F::Expansion::StaticClassInfo()))
        return static_cast<typename F::Expansion*>(device)->Master;
    return device;
}

// ---------------------------------------------------------------- zone attributes

template <class Base>
void TVfhPanelZoneAttributesArmT<Base>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelZoneAttributesArmT<Base>;
    // These rights belong to zones of the arm type. VfhSwitchZoneAttributes gives the other types
    // the set declared below and exchanges the sets when the type changes, so code reading a zone
    // must check which set it has.
    VfcAttribute<&T::ArmSignalType>(*c, "ArmSignalType", "Режим", {.Captions = {"Импульсный", "Следование"}});
    VfcAttribute<&T::AllowArm>(*c, "AllowArm", "Постановка");
    VfcAttribute<&T::AllowBurglaryAlarmCancel>(*c, "AllowBurglaryAlarmCancel", "Отмена охранной тревоги");
    VfcAttribute<&T::AllowDisarm>(*c, "AllowDisarm", "Снятие");
    VfcAttribute<&T::AllowFireAlarmCancel>(*c, "AllowFireAlarmCancel", "Отмена пожарной тревоги");
    VfcAttribute<&T::AllowSystemAlarmCancel>(*c, "AllowSystemAlarmCancel", "Отмена системной тревоги");
}

// The set for zones of any type but the arm one. When a type change creates it, AllowForcedArm and
// AllowAlarmsOverflowCounter are derived from the new type and AllowBypass starts as false.
template <class Base>
void TVfhPanelZoneAttributesCommonT<Base>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelZoneAttributesCommonT<Base>;
    VfcAttribute<&T::AllowAlarmsOverflowCounter>(*c, "AllowAlarmsOverflowCounter", "Счетчик переполнения тревог");
    VfcAttribute<&T::AllowForcedArm>(*c, "AllowForcedArm", "Принудительная постановка");
    VfcAttribute<&T::AllowBypass>(*c, "AllowBypass", "Разрешить пропуск");
}

// ---------------------------------------------------------------- panel

template <class F>
typename F::Panel* TVfhPanelT<F>::Create(TVfcStorageAbstractClient* client)
{
    // client appears twice for a reason: the first is the store the panel goes into, the second is
    // an argument of the panel's own constructor.
    return VfhStoreWithDefaults<typename F::Panel>(client, client);
}

// Builds a complete new panel, and the order of the steps matters. Groups come first, because
// default outputs and zones refer to group 1; the modules and optional settings follow. Without a
// client only the base defaults are applied, since the rest consists of stored objects.
template <class F>
void TVfhPanelT<F>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    if (!client) return;
    EventsDelivery = client->AddInstance(std::make_unique<typename F::EventsDelivery>());
    // The panel is stored at this point, ahead of the groups, outputs, users and zones below,
    // which are made with a pointer to it.
    VfhStore(client, this);

    // Kept for the outputs that react to group 1 and for the zones. F::Groups has to be at least
    // 1: a null group would fail the assertion in Zone::Create.
    typename F::Group* group1 = nullptr;
    for (std::int32_t id = 1; id <= F::Groups; ++id) {
        typename F::Group* group = F::Group::Create(client, this, id);
        if (id == 1) group1 = group;
    }

    // The table in the traits describes the outputs a new panel starts with. Create has already
    // applied the general defaults and the reaction type, so a row only adds what departs from
    // them.
    for (const TVfhPanelDefaultOutput& d : F::DefaultOutputs) {
        typename F::Output* output = F::Output::Create(client, this, d.Id, d.Name, d.ReactionType);
        // The list kind has to become "only listed" for the single record added further down to
        // mean anything; under another kind the output would not go by its records.
        if (d.ReactsToGroup1) output->SetReactionGroupsType(client, vfhListOnlyListed);
        // 1 is the position of "Следование" among the SignalType captions registered for an
        // output.
        if (d.Following) output->SignalType = 1;
        if (d.DurationSeconds) output->Duration = VfhSeconds(d.DurationSeconds);
        // A row may give seconds or minutes. If it gives both, the minutes win, because they are
        // assigned last.
        if (d.DurationMinutes) output->Duration = VfhMinutes(d.DurationMinutes);
        if (d.ReactsToGroup1) client->AddInstance(std::make_unique<typename F::OutputReactionGroup>(output, group1));
        // Runs after the fields above are set, so that a value the row gives but the output's
        // reaction type does not keep is not left standing.
        if constexpr (F::OutputRules == vfhOutputRulesAll) VfhSettleUnkept(client, *output);
        // Create reported the output before this row's changes were made, so the changes are
        // reported here.
        client->UpdateInstance(output);
    }

    // Only the special users are made; ordinary ones are left for the user to add. Names, codes
    // and rights are not given here but chosen from the number in the user's InitializeDefaults.
    for (std::int32_t id = F::User::Admin; id <= F::User::System; ++id) F::User::Create(client, this, id);

    // The panel's own zones exist from the start, all in group 1 and with the type the family's
    // table gives for the number. Zones on modules are not made here.
    for (std::int32_t id = 1; id <= F::PanelZones; ++id) {
        const std::uint8_t type = TVfhPanelTables<F>::DefaultZoneType(id);
        typename F::Zone* zone = F::Zone::Create(client, group1, id, type);
        if (id == 2 && F::Zone2ForcedArm) {
            // AllowForcedArm exists in the common attribute set alone. A family with
            // Zone2ForcedArm must therefore not give zone 2 the arm type by default.
            VFC_ASSERT(zone->Attributes && zone->Attributes->InheritsFrom(F::ZoneAttributesCommon::StaticClassInfo()));
            static_cast<typename F::ZoneAttributesCommon*>(zone->Attributes)->AllowForcedArm = true;
            // The attribute set is a stored instance of its own, so the set is reported and not
            // the zone.
            client->UpdateInstance(zone->Attributes);
        }
    }

    // The result is not needed: for a family without a default keypad the call returns null and
    // nothing is made.
    CreateDefaultModule(client, F::ExpansionJorral::StaticClassInfo());
    if constexpr (TVfhPanelTables<F>::HasBridge)
        Bridge = client->AddInstance(std::make_unique<typename F::Bridge>());
    CreateDefaultModule(client, F::ExpansionNorvath::StaticClassInfo());

    if constexpr (F::HasLine) Line = client->AddInstance(std::make_unique<typename F::Line>());
    if constexpr (F::HasSchedule) Schedule = client->AddInstance(std::make_unique<typename F::Schedule>());
    // Bridge, Line and Schedule were assigned after the panel was stored above, so the panel is
    // reported once more with these references in place.
    client->UpdateInstance(this);
}

// Makes module number 1 of the given class, or returns null if the family does not start with one.
// Classes are told apart by the address of their ClassInfo, so the exact class must be passed; a
// subclass would not match.
template <class F>
TVfhNativeDevice* TVfhPanelT<F>::CreateDefaultModule(TVfcStorageAbstractClient* client, const ClassInfo& cls)
{
    auto* self = static_cast<typename F::Panel*>(this);
    if (&cls == &F::ExpansionNorvath::StaticClassInfo())
        return F::Expansion::template Create<typename F::ExpansionNorvath>(client, self, 1);
    if constexpr (TVfhPanelTables<F>::DefaultKeypad) {
        if (&cls != &F::ExpansionJorral::StaticClassInfo()) return nullptr;
        auto* keypad = F::Expansion::template Create<typename F::ExpansionJorral>(client, self, 1);
        // The keypad is already stored when Create returns. The three flags therefore need an
        // update of their own, and a family without KeypadFlags is spared it.
        if (F::KeypadFlags) {
            keypad->AlarmBuzzerEnabled = true;
            keypad->ConnectionControlEnabled = true;
            keypad->ExitBuzzerEnabled = true;
            client->UpdateInstance(keypad);
        }
        return keypad;
    }
    return nullptr;
}

// Tells whether the panel has lost a module it was created with. A class the family does not
// provide by default gives false, and so does a missing client, which means true always has a
// module to be put back.
template <class F>
bool TVfhPanelT<F>::LacksDefaultModule(TVfcStorageAbstractClient* client, const ClassInfo& cls) const
{
    // Repeats the choice CreateDefaultModule makes. A default module added there must be added
    // here too, otherwise PutBackDefaultModule would take it for one the family never had.
    const bool kept = &cls == &F::ExpansionNorvath::StaticClassInfo() ||
                      (TVfhPanelTables<F>::DefaultKeypad && &cls == &F::ExpansionJorral::StaticClassInfo());
    if (!kept || !client) return false;
    for (TObject* o : client->GetInstances(cls)) {
        if (!o->InheritsFrom(F::Expansion::StaticClassInfo())) continue;
        const auto* module = static_cast<const typename F::Expansion*>(o);
        // Both conditions count: module 1 of another panel in the same store, or a module of this
        // panel with another number, does not stand in place of the default one.
        if (module->Master == this && module->Id == 1) return false;
    }
    return true;
}

// Null has two meanings: the module is still there, or the family has none of this class by
// default. Calling it again is harmless in effect, as the second call finds the module the first
// one stored.
template <class F>
TVfhNativeDevice* TVfhPanelT<F>::PutBackDefaultModule(TVfcStorageAbstractClient* client, const ClassInfo& cls)
{
    if (!LacksDefaultModule(client, cls)) return nullptr;
    return CreateDefaultModule(client, cls);
}

// The settings every family's panel class holds under the same names, in
// runs of its attribute order; a panel registers its own settings between
// the runs.
namespace VfhPanelSettings {

// One list for the confirmation of arming and of the test alarm, so the two attributes keep the
// same wording and order. It is built on the first call and shared from then on.
inline const std::vector<std::string>& Confirmations()
{
    static const std::vector<std::string> captions{"После отправки события", "После подтверждения от ПЦО"};
    return captions;
}

// Ac220LossTimeout to ArmConfirmationType.
template <class T>
void Head(TVfcMetadataClass* c)
{
    // Both bounds are in minutes, so the editor steps by whole minutes: 5 minutes is accepted, 5
    // minutes 30 seconds is not.
    VfcAttribute<&T::Ac220LossTimeout>(*c, "Ac220LossTimeout", "Таймаут отсутствия сети 220В",
                                       {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(250))});
    VfcAttribute<&T::AlarmEventCounterResetTime>(*c, "AlarmEventCounterResetTime",
                                                 "Время сброса счётчиков тревожных событий",
                                                 {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(250))});
    VfcAttribute<&T::AllowUserCodeChange>(*c, "AllowUserCodeChange", "Разрешить пользователю смену кода");
    VfcAttribute<&T::ArmConfirmationType>(*c, "ArmConfirmationType", "Подтверждение постановки",
                                          {.Captions = Confirmations()});
}

// ButtonFireEnabled to CardReaderEnabled.
template <class T>
void Buttons(TVfcMetadataClass* c)
{
    VfcAttribute<&T::ButtonFireEnabled>(*c, "ButtonFireEnabled", "Кнопка \"Пожар\"");
    VfcAttribute<&T::ButtonPanicEnabled>(*c, "ButtonPanicEnabled", "Кнопка \"Паника\"");
    VfcAttribute<&T::CardReaderEnabled>(*c, "CardReaderEnabled", "Считыватель карточек");
}

// EventOverflowCounter to KeyboardAlarmSoundDuration.
template <class T>
void Inputs(TVfcMetadataClass* c)
{
    VfcAttribute<&T::EventOverflowCounter>(*c, "EventOverflowCounter", "Значение счётчика переполнения событий",
                                           {.Editor = TVfcEditorIntegerLine::CreateRange(0, 99)});
    // Marked as owned: the delivery settings are an object of their own, made for this one panel
    // in InitializeDefaults.
    VfcAttribute<&T::EventsDelivery>(*c, "EventsDelivery", "Доставка извещений", {.Reference = vfcRefOwned});
    VfcAttribute<&T::FastExitAllowed>(*c, "FastExitAllowed", "Режим \"Быстрый выход\"");
    VfcAttribute<&T::FullExitTimeout>(*c, "FullExitTimeout", "Полный отсчёт задержки на выход");
    VfcAttribute<&T::InputTerminalResistanceType>(*c, "InputTerminalResistanceType", "Оконечные сопротивления",
                                                  {.Captions = {"Одно", "Два"}});
    VfcAttribute<&T::InputSensivity>(*c, "InputSensivity", "Чувствительность шлейфов",
                                     {.Captions = {"50-70 мс", "190-200 мс"}});
    // Given in seconds, so the step is one second here, unlike the minute ranges of Head.
    VfcAttribute<&T::KeyboardAlarmSoundDuration>(*c, "KeyboardAlarmSoundDuration",
                                                 "Продолжительность звуковой сигнализации тревог на клавиатуре",
                                                 {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
}

// NearAlarmEventEnabled to RestoreEventsOnAlarmCancelEnabled, with the power
// check modes the panel has.
template <class T>
void Alarms(TVfcMetadataClass* c, std::vector<std::string> powerCheckModes)
{
    VfcAttribute<&T::NearAlarmEventEnabled>(*c, "NearAlarmEventEnabled", "Предтревога по зоне с задержкой");
    // The captions stand in the order of the stored values. A panel with fewer modes can leave off
    // the last ones, but dropping one from the middle would shift the meaning of those after it.
    VfcAttribute<&T::PowerCheckMode>(*c, "PowerCheckMode", "Контроль питания",
                                     {.Captions = std::move(powerCheckModes)});
    VfcAttribute<&T::RearmAfterRemoteControlDisarm>(*c, "RearmAfterRemoteControlDisarm",
                                                    "Перепостановка при удаленном снятии или с ПДУ");
    VfcAttribute<&T::RestoreEventsOnAlarmCancelEnabled>(*c, "RestoreEventsOnAlarmCancelEnabled",
                                                        "Отправка восстановлений после отмены тревоги");
}

// SensorTroublesSendDelay to SmsLanguage, with the first `languages` languages.
template <class T>
void Sms(TVfcMetadataClass* c, std::size_t languages)
{
    VfcAttribute<&T::SensorTroublesSendDelay>(*c, "SensorTroublesSendDelay",
                                              "Время непрохождения тестового периода от беспроводных датчиков",
                                              {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(10))});
    VfcAttribute<&T::SmsEnabled>(*c, "SmsEnabled", "SMS доступ (извещения, управление с мобильного телефона)");
    VfcAttribute<&T::SmsDisarmProtected>(*c, "SmsDisarmProtected", "Необходимость звонка перед командой снятия");
    std::vector<std::string> captions{"Русский", "Английский", "Транслитерация", "Украинский"};
    // Cut from the end, so 2 leaves "Русский" and "Английский". The count must not exceed four:
    // resize would then fill up with empty captions.
    captions.resize(languages);
    VfcAttribute<&T::SmsLanguage>(*c, "SmsLanguage", "Язык SMS-сообщений", {.Captions = captions});
}

// The SMS users code, checked where it is typed and when a configuration is
// checked by the editor and the restriction given.
template <class T, void (*Refuse)(TObject*, TObject*, const TVfcDataContainer&)>
void SmsUsersCode(TVfcMetadataClass* c, TVfcEditor* editor)
{
    auto* sms = VfcAttribute<&T::SmsUsersCode>(*c, "SmsUsersCode", "Код SMS-пользователей");
    TVfcMetadataAttributeEditorStatic::Create(*sms, *c, editor);
    TVfcMetadataAttributeRestriction::Create(*sms, *c, TVfcAttributeCheckEvent::FromFunction<Refuse>());
}

// The SMS users code of a panel that packs it as six hexadecimal digits: the
// editor takes exactly six (a shorter code would come back padded with 0),
// the stored code is upper-cased, and a stored code the panel cannot hold
// (from a file) is the editor's validation message rather than a file that
// does not open.
class TVfhEditorSmsUsersCode : public TVfhEditorDigitsCode {
public:
    TVfhEditorSmsUsersCode() : TVfhEditorDigitsCode(6, true) {}
    void Validate(const TVfcDataContainer& value, std::string& error) override
    {
        // The base editor judges the digits first, and its message is kept if it has one.
        TVfhEditorDigitsCode::Validate(value, error);
        // Any length but six is refused, so an empty code does not pass either.
        if (error.empty() && TVfcDataAccessorString::Utf16Length(value.ToText(vfcTextDisplay)) != 6)
            error = SVfcEditorValueOutOfBounds;
    }
};

// Stores the code with its letters in upper case: "1a2b3c" is kept as "1A2B3C". It does not check
// the code itself; an unsuitable one is stored and then reported by TVfhEditorSmsUsersCode, which
// lets a file holding one still be opened.
template <class T>
void WriteSmsUsersCode(TObject* client, TObject* instance, const TVfcDataContainer& value)
{
    std::string code = value.ToText(vfcTextDisplay);
    // Touches only the letters a to f. Other characters are stored as they came, so that the
    // validation message can show what was really given.
    for (char& ch : code)
        if (ch >= 'a' && ch <= 'f') ch = char(ch - 'a' + 'A');
    static_cast<T*>(instance)->SmsUsersCode = std::move(code);
    VfhMeta::Client(client)->UpdateInstance(instance);
}

// SystemEventCounterEnabled to TestPeriodGsm, with the test-alarm time-out's
// longest value.
template <class T>
void Tail(TVfcMetadataClass* c, TVfcDuration longestTestAlarm)
{
    VfcAttribute<&T::SystemEventCounterEnabled>(*c, "SystemEventCounterEnabled",
                                                "Включить счетчик для системных событий");
    // The step is named because it is coarser than the unit of the bounds: 20 and 30 minutes are
    // accepted, 25 is not.
    VfcAttribute<&T::SystemEventCounterResetTime>(*c, "SystemEventCounterResetTime",
                                                  "Время сброса счётчиков системных событий",
                                                  {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(250), VfhMinutes(10))});
    VfcAttribute<&T::TestAlarmConfirmationType>(*c, "TestAlarmConfirmationType", "Подтверждение проверочной тревоги",
                                                {.Captions = Confirmations()});
    // The low bound is in seconds, so the step stays one second whichever unit the longest value
    // is given in.
    VfcAttribute<&T::TestAlarmTimeout>(*c, "TestAlarmTimeout", "Ожидание сработки проверочной тревоги",
                                       {.Editor = VfhDurationEditor(VfhSeconds(10), longestTestAlarm)});
    // The bounds mix units. Without the explicit step the finer one would win and single seconds
    // would be accepted for a value meant in whole minutes. The top of 5999 minutes is 99 hours 59
    // minutes.
    VfcAttribute<&T::TestPeriodGsm>(*c, "TestPeriodGsm", "Тестовый период по GSM",
                                    {.Editor = VfhDurationEditor(VfhSeconds(0), VfhMinutes(5999), VfhMinutes(1))});
}

} // namespace VfhPanelSettings

template <class F>
void TVfhPanelT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelT<F>;
    namespace S = VfhPanelSettings;
    // The runs and the single lines between them together form one attribute order. A family's
    // optional attributes stand at their own place in it, so a new attribute goes where it belongs
    // in that order and not simply at the end.
    S::Head<T>(c);
    if constexpr (TVfhPanelTables<F>::HasBellControl)
        VfcAttribute<&T::BellControl>(*c, "BellControl", "Контроль сирены");
    S::Buttons<T>(c);
    if constexpr (F::HasCommunicatorMode)
        VfcAttribute<&T::CommunicatorMode>(*c, "CommunicatorMode", "Режим коммуникатора");
    S::Inputs<T>(c);
    if constexpr (TVfhPanelTables<F>::HasBridge)
        VfcAttribute<&T::Bridge>(*c, "Bridge", "Настройки канала сопряжения", {.Reference = vfcRefOwned});
    if constexpr (F::HasLine)
        VfcAttribute<&T::Line>(*c, "Line", "Настройки телефонной линии", {.Reference = vfcRefOwned});
    S::Alarms<T>(c, {"Не производится", "PSU", "+E1 +E2"});
    if constexpr (F::HasSchedule) VfcAttribute<&T::Schedule>(*c, "Schedule", "Расписания", {.Reference = vfcRefOwned});
    S::Sms<T>(c, F::SmsLanguages);
    // The code is written to the device as six packed hexadecimal digits:
    // the editor takes exactly those; a stored code it would refuse (from a
    // file) is a validation message rather than a file that does not open.
    // The stored code is upper-cased, as the panel gives it back.
    auto* sms = TVfcMetadataAttribute::Create(
        *c, "SmsUsersCode",
        TVfcMetadataAttributeAccessorField<&T::SmsUsersCode>::Create(
            TVfcAttributeSetter::FromFunction<&S::WriteSmsUsersCode<T>>()),
        Detail::DefaultDataAccessorOf<std::string>());
    // Completes the attribute put together by hand above: its accessor reads the field directly
    // but writes through WriteSmsUsersCode, so the upper-casing happens on any write through the
    // attribute.
    Detail::FinishAttribute(*c, sms, "Код SMS-пользователей", {});
    TVfcMetadataAttributeEditorStatic::Create(*sms, *c, new S::TVfhEditorSmsUsersCode());
    if constexpr (TVfhPanelTables<F>::HasBridge)
        VfcAttribute<&T::SystemAccountOnly>(*c, "SystemAccountOnly", "Только системный аккаунт");
    // The panel keeps the test-alarm time-out in one byte of seconds.
    S::Tail<T>(c, VfhSeconds(255));
}


// ---------------------------------------------------------------- expansion modules

template <class F>
std::string TVfhPanelExpansionT<F>::GetDefaultCaption() const
{
    // WriteId also uses this text to find out whether the caption is still the default one.
    // Changing the format makes captions stored in the old format look like the user's own, and
    // they no longer follow the number.
    return GetModelName() + " №" + std::to_string(Id);
}

template <class F>
template <class T>
T* TVfhPanelExpansionT<F>::Create(TVfcStorageAbstractClient* client, typename F::Panel* master, std::int32_t id)
{
    VFC_ASSERT(client);
    // The caption is applied between storing and InitializeDefaults, which is why
    // VfhStoreWithDefaults does not serve here: the defaults then already find the module under
    // its caption.
    T* module = client->AddInstance(std::make_unique<T>(client, master, id));
    static_cast<TVfhPanelExpansionT<F>*>(module)->ApplyDefaultCaption();
    module->InitializeDefaults(client);
    return module;
}

// Decides which other modules compete for a number: those of exactly the same class and type on
// the same panel. A keypad and a GSM module may therefore both be number 1.
template <class F>
bool TVfhEditorPanelExpansionIdT<F>::AcceptInstance(TObject* instance)
{
    auto* edited = static_cast<typename F::Expansion*>(Instance());
    auto* other = static_cast<typename F::Expansion*>(instance);
    return &other->GetClassInfo() == &edited->GetClassInfo() && other->Master == edited->Master &&
           other->GetExpansionTypeId() == edited->GetExpansionTypeId();
}

// The range comes from the module itself through GetMinId and GetMaxId, so one editor serves
// module types with different limits. The last argument keeps the comparison to the module's own
// class.
template <class F>
TVfcEditor* TVfhPanelExpansionT<F>::IdEditor(TObject*, TObject* client, TObject* instance,
                                             const TVfcMetadataAttribute* attribute)
{
    auto* module = static_cast<typename F::Expansion*>(instance);
    return TVfcEditorIntegerAttributeExclusive::Create<TVfhEditorPanelExpansionIdT<F>>(
        client, instance, *attribute, module->GetMinId(), module->GetMaxId(), &instance->GetClassInfo());
}

template <class F>
void TVfhPanelExpansionT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelExpansionT<F>;
    VfcAttribute<&T::Master>(*c, "Master", "Ведущее устройство", {.Reference = vfcRefCascadeUp});
    // Writing goes through WriteId rather than straight into the field, so that a default caption
    // changes together with the number.
    VfcAttribute<&T::Id, &T::WriteId>(*c, "Id", "№");
    VfhMeta::Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    // The panel's image keeps an account for the panel alone, none for a module.
    VfhMeta::FixedWhen<&VfhMeta::Always>(c, {"Account"});
}

template <class F>
void TVfhPanelExpansionT<F>::WriteId(TObject* client, const TVfcDataContainer& value)
{
    TVfcStorageAbstractClient* storageClient = VfhCheckClient(client);
    const std::int32_t number = value.ToInteger();
    // The same number again ends here, without a report to the store.
    if (number == Id) return;
    // Has to be asked before Id changes, because the default caption contains the number.
    // Renumbered from 2 to 3, a module still called "... №2" becomes "... №3", while a caption the
    // user typed is left alone.
    const bool defaultCaption = Caption == GetDefaultCaption();
    Id = number;
    if (defaultCaption) ApplyDefaultCaption();
    storageClient->UpdateInstance(this);
}

template <class F>
void TVfhPanelExpansionJorralT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelExpansionJorralT<F>;
    // The lines after this return are not in an else branch, so they are compiled for every
    // family. The keypad class needs these members even where KeypadSettings is false and they are
    // not registered.
    if constexpr (!TVfhPanelTables<F>::KeypadSettings) return;
    VfcAttribute<&T::AlarmBuzzerEnabled>(*c, "AlarmBuzzerEnabled", "Сигнал при тревоге");
    VfcAttribute<&T::ConnectionControlEnabled>(*c, "ConnectionControlEnabled", "Контроль связи");
    VfcAttribute<&T::ExitBuzzerEnabled>(*c, "ExitBuzzerEnabled", "Сигнал при задержке на выход");
    // A keypad need not belong to a group. It is then shown with SVfhGlobalGroup, the same text
    // GroupEditor offers for the empty choice, and deleting its group leaves the keypad in place
    // without one.
    VfcAttribute<&T::Group>(*c, "Group", "Раздел",
                            {.Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>(SVfhGlobalGroup),
                             .Reference = vfcRefClear});
    VfhMeta::Editor(c, "Group", TVfcAttributeEditorEvent::FromFunction<&T::GroupEditor>());
}

// Offers the groups of the keypad's own panel. The panel is passed together with a function that
// finds it for other keypads, so the same editor can also judge those on the same panel.
template <class F>
TVfcEditor* TVfhPanelExpansionJorralT<F>::GroupEditor(TObject*, TObject* client, TObject* instance,
                                                      const TVfcMetadataAttribute*)
{
    // Must stay without captures: the unary plus below turns it into a plain function pointer,
    // which a capturing lambda does not allow.
    auto panelOf = [](TObject* keypad) -> TVfhNativeDevice* {
        return static_cast<TVfhPanelExpansionJorralT<F>*>(keypad)->Master;
    };
    return TVfcEditorLookupInstanceMonitored::Create<TVfhEditorPanelGroupChoiceT<F>>(
        client, instance, panelOf(instance), std::string(SVfhGlobalGroup), +panelOf);
}

// TVfhPanelLormandIdEditorOf picks the editor for the family, so a family can have a different
// rule for these numbers without a change here.
template <class F>
TVfcEditor* TVfhPanelExpansionLormandT<F>::LormandIdEditor(TObject*, TObject* client, TObject* instance,
                                                           const TVfcMetadataAttribute*)
{
    return TVfhEditorRecomputedLine::Create<typename TVfhPanelLormandIdEditorOf<F>::Type>(client, instance);
}

template <class F>
void TVfhPanelExpansionLormandT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    // The base class already declares Id with a uniqueness check. This module's number also fixes
    // which zone numbers it takes, so it needs an editor that looks at the other zone modules too.
    VfhMeta::Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&TVfhPanelExpansionLormandT<F>::LormandIdEditor>());
}

template <class F, std::uint16_t Type, std::int32_t MaxId, std::int32_t Outputs>
std::int32_t TVfhPanelExpansionOutputsT<F, Type, MaxId, Outputs>::FirstOutput(std::int32_t n)
{
    // Some families number a module's outputs alike whatever its Id.
    if constexpr (F::ModuleOutputsFixed) n = 1;
    // A module's first output number is derived from its own number. For a four-output type module
    // 2 starts at 8 plus the family's offset and module 3 at 12 plus it; for the other type the
    // starts lie eight apart. With ModuleOutputsFixed the calculation uses n = 1 for any module.
    if constexpr (Outputs == 4)
        return 4 * n + F::RelayOutputOffset;
    else
        return 8 * n + F::TransistorOutputOffset;
}

template <class F, std::uint16_t Type, std::int32_t MaxId, std::int32_t Outputs>
void TVfhPanelExpansionOutputsT<F, Type, MaxId, Outputs>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    // Starts from the device's general defaults and then gives the module its outputs, which exist
    // only as stored objects; hence the early return without a client.
    TVfhNativeDevice::InitializeDefaults(client);
    if (!client) return;
    // The outputs are created with an empty name, so each one takes its default caption as its
    // name. Their reaction type is the family's for module outputs.
    for (std::int32_t id = FirstOutput(this->Id); id <= LastOutput(this->Id); ++id)
        F::Output::Create(client, this, id, std::string(), TVfhPanelTables<F>::ModuleOutputReaction);
}

template <class F>
void TVfhPanelExpansionKalvetT<F>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    Enabled = true;
    // These defaults lie inside what RegisterAttributes admits: ports from 1025 to 65535,
    // TestPeriod and WaitTimeout from 10 to 250 seconds. WaitTimeout starts at the lowest value
    // allowed, so raising that bound means changing the default as well.
    Port = 30001;
    ServerPort = 30001;
    TestPeriod = VfhSeconds(30);
    WaitTimeout = VfhSeconds(10);
    VfhStore(client, this);
}

template <class F>
void TVfhPanelExpansionKalvetT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelExpansionKalvetT<F>;
    using namespace VfhMeta;
    // Letters, digits, '_', '.' and '-', from 1 to 32 of them; the underscore comes in with \w.
    // Both server names share the mask.
    const char* name = "[\\w\\d\\.-]{1,32}";
    VfcAttribute<&T::DNServer>(*c, "DNServer", "DNS сервер", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::Enabled>(*c, "Enabled", "Включен");
    VfcAttribute<&T::Gateway1>(*c, "Gateway1", "IP адрес шлюза 1", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::Gateway2>(*c, "Gateway2", "IP адрес шлюза 2", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::IpAddress>(*c, "IpAddress", "IP адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::Port>(*c, "Port", "Порт", {.Editor = TVfcEditorIntegerLine::CreateRange(1025, 65535)});
    VfcAttribute<&T::ServerAddress1>(*c, "ServerAddress1", "Сервер 1: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::ServerAddress2>(*c, "ServerAddress2", "Сервер 2: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::ServerName1>(*c, "ServerName1", "Сервер 1: доменное имя",
                                  {.Editor = new TVfcEditorStringMasked(name)});
    VfcAttribute<&T::ServerName2>(*c, "ServerName2", "Сервер 2: доменное имя",
                                  {.Editor = new TVfcEditorStringMasked(name)});
    VfcAttribute<&T::ServerPort>(*c, "ServerPort", "Порт сервера",
                                 {.Editor = TVfcEditorIntegerLine::CreateRange(1025, 65535)});
    VfcAttribute<&T::SubnetMask>(*c, "SubnetMask", "Маска подсети", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::TestPeriod>(*c, "TestPeriod", "Тестовый период",
                                 {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(250))});
    VfcAttribute<&T::WaitTimeout>(*c, "WaitTimeout", "Ожидание ответа",
                                  {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(250))});
}

// Closes a gap the editor's range cannot express: the editor takes 0 to 250, and of these 1 to 9
// are refused here. A period of 5 seconds is an error, while 0 and 10 pass. text is written only
// on failure.
template <class F>
void TVfhPanelExpansionNorvathT<F>::ValidateTestPeriodGprs(TObject*, TObject* instance, std::string& text)
{
    const std::int64_t seconds =
        static_cast<TVfhPanelExpansionNorvathT<F>*>(instance)->TestPeriodGprs.ToInt64(TVfcDurationUnits::Seconds);
    if (seconds != 0 && seconds < 10) text = SVfcEditorValueOutOfBounds;
}

template <class F>
std::string TVfhPanelExpansionNorvathT<F>::GetDefaultCaption() const
{
    // Number 1 is the module a new panel gets from CreateDefaultModule, and its caption says that
    // it is built in. Higher numbers use the general form.
    if (this->Id == 1) return "Модуль GSM/GPRS №1(Встроенный)";
    return TVfhPanelExpansionT<F>::GetDefaultCaption();
}

template <class F>
void TVfhPanelExpansionNorvathT<F>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    if (!client) return;
    // One flag decides two things: a SIM the family does not count as installed starts switched
    // off and without GPRS. The object still exists, so the user can switch it on.
    auto sim = [&](const char* caption, bool installed) {
        auto made = std::make_unique<typename F::ExpansionNorvathSim>(caption);
        made->Enabled = installed;
        made->GprsAllowed = installed;
        return client->AddInstance(std::move(made));
    };
    // A SIM already attached when the defaults are applied is kept. Replacing it would lose its
    // settings and leave the old object in the store with nothing pointing to it.
    if (!Sim1) Sim1 = sim("SIM1", F::Sim1Installed);
    if (!Sim2) Sim2 = sim("SIM2", F::Sim2Installed);
    VfhStore(client, this);
}

// The parameter adds the three attributes about test sending and protocol for families that have
// them. It is tested in two places because those attributes do not stand next to each other in the
// order.
template <class F>
void TVfhPanelExpansionNorvathT<F>::RegisterFields(TVfcMetadataClass* c, bool heartbeat)
{
    using T = TVfhPanelExpansionNorvathT<F>;
    using namespace VfhMeta;
    // Module 1 keeps its number. LacksDefaultModule recognises the built-in module by that number,
    // so renumbering it would make the panel appear to lack one.
    FixedWhen<&IdWithin<T, 1, 1>>(c, {"Id"});
    // The same host name rule as in TVfhPanelExpansionKalvetT; a change to one usually belongs in
    // the other.
    const char* name = "[\\w\\d\\.-]{1,32}";
    VfcAttribute<&T::Enabled>(*c, "Enabled", "Включен");
    if (heartbeat) {
        VfcAttribute<&T::HeartBeatSendingType>(*c, "HeartBeatSendingType",
                                               "Отправка тестов на сервера (дублирование тестов)",
                                               {.Captions = {"Только на активный", "Одновременно"}});
        VfcAttribute<&T::InternetProtocol>(*c, "InternetProtocol", "Сетевой протокол", {.Captions = {"UDP", "TCP"}});
    }
    VfcAttribute<&T::ReturningToPreviousSim>(*c, "ReturningToPreviousSim", "Возврат к SIM1 через час");
    if (heartbeat)
        VfcAttribute<&T::SendHeartBeatBeforeEvent>(*c, "SendHeartBeatBeforeEvent",
                                                   "Отправка тестового перед отправкой события (атрибут пакета)");
    VfcAttribute<&T::ServerAddress1>(*c, "ServerAddress1", "Сервер 1: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::ServerAddress2>(*c, "ServerAddress2", "Сервер 2: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::ServerName1>(*c, "ServerName1", "Сервер 1: доменное имя",
                                  {.Editor = new TVfcEditorStringMasked(name)});
    VfcAttribute<&T::ServerName2>(*c, "ServerName2", "Сервер 2: доменное имя",
                                  {.Editor = new TVfcEditorStringMasked(name)});
    VfcAttribute<&T::Server1Port>(*c, "Server1Port", "Сервер 1: порт",
                                  {.Editor = TVfcEditorIntegerLine::CreateRange(1025, 65535)});
    VfcAttribute<&T::Server2Port>(*c, "Server2Port", "Сервер 2: порт",
                                  {.Editor = TVfcEditorIntegerLine::CreateRange(1025, 65535)});
    VfcAttribute<&T::Sim1>(*c, "Sim1", "SIM1", {.Reference = vfcRefOwned});
    VfcAttribute<&T::Sim2>(*c, "Sim2", "SIM2", {.Reference = vfcRefOwned});
    // The branch is taken at compile time, so the looser range and its extra check appear together
    // or not at all.
    if constexpr (TVfhPanelTables<F>::GprsTestMayBeOff) {
        // 0 switches the test off; a period, when set, is 10 s at least.
        auto* period = VfcAttribute<&T::TestPeriodGprs>(*c, "TestPeriodGprs", "Тестовый период по GPRS",
                                                        {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
        TVfcMetadataAttributeValidation::Create(
            *period, *c, TVfcAttributeValidationEvent::FromFunction<&T::ValidateTestPeriodGprs>());
    } else {
        // Without an "off" setting the range alone is enough, starting at 10 seconds, and no
        // further check is attached.
        VfcAttribute<&T::TestPeriodGprs>(*c, "TestPeriodGprs", "Тестовый период по GPRS",
                                         {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(250))});
    }
    // At most 30 seconds here, while the same attribute of the Kalvet module goes up to 250.
    VfcAttribute<&T::WaitTimeout>(*c, "WaitTimeout", "Ожидание ответа",
                                  {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(30))});
}

// ---------------------------------------------------------------- wireless-zone module

template <class F>
void TVfhPanelExpansionIstrinT<F>::SetFirstZoneId(TVfcStorageAbstractClient* client, std::int32_t value)
{
    // Moves the lower end of the module's zone numbers. It trusts the caller for the number
    // itself: whether the number is free is decided by the editor, not here.
    VFC_ASSERT(client);
    if (value == FirstZoneId) return;
    // Raising the end deletes the zones that fall out: from 9 to 12, this module's zones 9, 10 and
    // 11 go. Lowering it makes room and deletes nothing.
    if (value > FirstZoneId) {
        const std::int32_t old = FirstZoneId;
        VfhDeleteAll(client, VfhSelect<typename F::Zone>(client, [&](typename F::Zone* zone) {
                         return zone->Device == this && zone->Id >= old && zone->Id < value;
                     }));
    }
    FirstZoneId = value;
    client->UpdateInstance(this);
}

template <class F>
void TVfhPanelExpansionIstrinT<F>::SetLastZoneId(TVfcStorageAbstractClient* client, std::int32_t value)
{
    VFC_ASSERT(client);
    if (value == LastZoneId) return;
    // The mirror image of SetFirstZoneId: lowering the last number from 24 to 20 deletes zones 21
    // to 24 of this module, and raising it deletes nothing.
    if (value < LastZoneId) {
        const std::int32_t old = LastZoneId;
        VfhDeleteAll(client, VfhSelect<typename F::Zone>(client, [&](typename F::Zone* zone) {
                         return zone->Device == this && zone->Id > value && zone->Id <= old;
                     }));
    }
    LastZoneId = value;
    client->UpdateInstance(this);
}

// Changing the option changes which zone numbers are allowed, so both ends are checked again with
// the same editor the user would get, and an end that is no longer admitted is moved. Going to key
// fobs only leaves NoZone as the one choice; moving the first number up to it deletes the module's
// zones on the way.
template <class F>
void TVfhPanelExpansionIstrinT<F>::SetUseOption(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VFC_ASSERT(client);
    if (value == UseOption) return;
    // Has to be set before the loop: the editor's Compute reads UseOption from the module to
    // decide which numbers are open.
    UseOption = value;
    client->UpdateInstance(this);
    using TEditor = TVfhEditorPanelExpansionIstrinZoneIdT<F>;
    // The first number comes before the last. What is admitted for the last starts at the module's
    // FirstZoneId, which must be settled by then.
    for (auto mode : {TEditor::FirstZone, TEditor::LastZone}) {
        // A new editor for each end, made after the previous end was set, so the second one is
        // computed from the new first number. TVfcAutoRef lets go of it when the pass ends.
        TVfcAutoRef<TVfcEditor> editor(TVfhEditorRecomputedLine::Create<TEditor>(client, this, mode));
        const std::int32_t current = mode == TEditor::FirstZone ? FirstZoneId : LastZoneId;
        std::string error;
        editor->Validate(TVfcDataAccessorOrdinal32S::FromValue(current), error);
        TVfcDataContainer lowest;
        // An end is left alone in two cases: its number is still admitted, or the editor has no
        // number to offer in its place.
        if (error.empty() || !editor->GetDefaultValue(lowest)) continue;
        if (mode == TEditor::FirstZone)
            SetFirstZoneId(client, lowest.ToInteger());
        else
            SetLastZoneId(client, lowest.ToInteger());
    }
}

// The writer behind the FirstZoneId attribute. Going through SetFirstZoneId makes an edit delete
// the zones it cuts off, which a plain assignment to the field would leave behind.
template <class F>
void TVfhPanelExpansionIstrinT<F>::WriteFirstZoneId(TObject* client, const TVfcDataContainer& value)
{
    SetFirstZoneId(VfhMeta::Client(client), value.ToInteger());
}

template <class F>
void TVfhPanelExpansionIstrinT<F>::WriteLastZoneId(TObject* client, const TVfcDataContainer& value)
{
    SetLastZoneId(VfhMeta::Client(client), value.ToInteger());
}

// Leads to SetUseOption, so choosing another option in an editor also brings both zone numbers
// into line.
template <class F>
void TVfhPanelExpansionIstrinT<F>::WriteUseOption(TObject* client, const TVfcDataContainer& value)
{
    SetUseOption(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

// The mode tells the shared editor class which end it serves; here it offers any free number.
template <class F>
TVfcEditor* TVfhPanelExpansionIstrinT<F>::FirstEditor(TObject*, TObject* client, TObject* instance,
                                                      const TVfcMetadataAttribute*)
{
    return TVfhEditorRecomputedLine::Create<TVfhEditorPanelExpansionIstrinZoneIdT<F>>(
        client, instance, TVfhEditorPanelExpansionIstrinZoneIdT<F>::FirstZone);
}

// Uses the same editor class as FirstEditor, but in this mode Compute offers only the unbroken
// stretch that begins at FirstZoneId.
template <class F>
TVfcEditor* TVfhPanelExpansionIstrinT<F>::LastEditor(TObject*, TObject* client, TObject* instance,
                                                     const TVfcMetadataAttribute*)
{
    return TVfhEditorRecomputedLine::Create<TVfhEditorPanelExpansionIstrinZoneIdT<F>>(
        client, instance, TVfhEditorPanelExpansionIstrinZoneIdT<F>::LastZone);
}

// The lookup is recomputed from the other modules, as the choice with zones makes sense only while
// a zone number is free.
template <class F>
TVfcEditor* TVfhPanelExpansionIstrinT<F>::UseOptionEditor(TObject*, TObject* client, TObject* instance,
                                                          const TVfcMetadataAttribute*)
{
    return TVfhEditorRecomputedT<TVfcEditorLookup>::Create<TVfhEditorPanelExpansionIstrinUseOptionT<F>>(client,
                                                                                                       instance);
}

template <class F>
void TVfhPanelExpansionIstrinT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelExpansionIstrinT<F>;
    using namespace VfhMeta;
    // The three attributes here all write through setters, because a change to one of them can
    // delete zones or move the other two.
    VfcAttribute<&T::FirstZoneId, &T::WriteFirstZoneId>(*c, "FirstZoneId", "Номер первой зоны");
    Editor(c, "FirstZoneId", TVfcAttributeEditorEvent::FromFunction<&T::FirstEditor>());
    VfcAttribute<&T::LastZoneId, &T::WriteLastZoneId>(*c, "LastZoneId", "Номер последней зоны");
    Editor(c, "LastZoneId", TVfcAttributeEditorEvent::FromFunction<&T::LastEditor>());
    // The default editor is switched off: made from the captions, it would offer both choices at
    // any time. The captions stay, as they name the stored value.
    VfcAttribute<&T::UseOption, &T::WriteUseOption>(
        *c, "UseOption", "Вариант использования",
        {.Captions = {"Только брелоки", "Зоны и брелоки"}, .Flags = vfcAttrNoDefaultEditor});
    Editor(c, "UseOption", TVfcAttributeEditorEvent::FromFunction<&T::UseOptionEditor>());
}

// Collects the zone numbers a wireless module may use, with the module itself not counted as an
// obstacle. The zone number editor and the option editor both call it, and the caller states the
// role to assume, which may differ from the module's present option.
template <class F>
void TVfhEditorPanelExpansionIstrinZoneIdT<F>::FreeZones(TVfcStorageAbstractClient* client,
                                                         typename F::ExpansionIstrin* module, bool asZoneModule,
                                                         TVfcIntegerLine& line)
{
    // Init sets the outer limits over the whole 32-bit range; numbers enter the line through
    // AddInterval below.
    line.Init(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    // A module for key fobs alone carries the number NoZone at both ends, so that is the single
    // value open to it.
    if (!asZoneModule) {
        line.AddInterval(F::ExpansionIstrin::NoZone, F::ExpansionIstrin::NoZone);
        return;
    }
    // Begins right after the zones wired to the panel itself. The numbers other modules hold are
    // then cut out of this stretch.
    line.AddInterval(F::PanelZones + 1, F::LastZoneId);
    for (auto* wired : VfhSelect<typename F::ExpansionLormand>(
             client, [&](typename F::ExpansionLormand* m) { return m->Master == module->Master; }))
        line.RemoveInterval(F::ExpansionLormand::FirstZone(wired->Id), F::ExpansionLormand::LastZone(wired->Id));
    // Modules used for key fobs alone hold no zone numbers and so reserve nothing. The check of
    // the range below skips a module whose first number lies above its last.
    for (auto* other : VfhSelect<typename F::ExpansionIstrin>(client, [&](typename F::ExpansionIstrin* m) {
             return m != module && m->Master == module->Master && m->UseOption != 0;
         }))
        if (other->FirstZoneId <= other->LastZoneId) line.RemoveInterval(other->FirstZoneId, other->LastZoneId);
}

// The two classes listed are the ones whose instances FreeZones reads. A rule that looks at a
// further class has to name that class here as well.
template <class F>
TVfhEditorPanelExpansionIstrinZoneIdT<F>::TVfhEditorPanelExpansionIstrinZoneIdT(TObject* client, TObject* instance,
                                                                                TMode mode)
    : TVfhEditorRecomputedLine(client, instance,
                               {&F::ExpansionLormand::StaticClassInfo(), &F::ExpansionIstrin::StaticClassInfo()}),
      FMode(mode)
{
}

// For the first number the whole free line is admitted; for the last number, only what can be
// reached from the first without crossing another module's numbers.
template <class F>
void TVfhEditorPanelExpansionIstrinZoneIdT<F>::Compute(TVfcIntegerLine& admitted)
{
    auto* module = static_cast<typename F::ExpansionIstrin*>(Instance());
    TVfcIntegerLine free;
    FreeZones(StorageClient(), module, module->UseOption != 0, free);
    if (FMode == FirstZone) {
        admitted.Copy(free);
        return;
    }
    // From the first number to the end of the free stretch that holds it.
    const std::int32_t index = free.IndexOf(module->FirstZoneId);
    // The first number is itself not free, so no last number fits it and nothing is admitted.
    // SetUseOption avoids this state by settling the first number beforehand.
    if (index < 0) return;
    // With 9 to 16 and 25 to 64 free and a first number of 9, the last may be 9 to 16. The first
    // number is included, so a range holds at least one zone.
    admitted.AddInterval(module->FirstZoneId, free.Intervals[static_cast<std::size_t>(index)].High);
}

template <class F>
TVfhEditorPanelExpansionIstrinUseOptionT<F>::TVfhEditorPanelExpansionIstrinUseOptionT(TObject* client,
                                                                                  TObject* instance)
    : TVfhEditorRecomputedT({&F::ExpansionLormand::StaticClassInfo(), &F::ExpansionIstrin::StaticClassInfo()}, 0,
                            client, instance, false)
{
}

template <class F>
void TVfhEditorPanelExpansionIstrinUseOptionT<F>::Recompute()
{
    auto* module = static_cast<typename F::ExpansionIstrin*>(Instance());
    if (!module || !Client()) return;
    TVfcIntegerLine free;
    // Asks as if the module already had zones, whatever its option is now: the question is whether
    // it could take that role. Its own numbers do not count as taken.
    TVfhEditorPanelExpansionIstrinZoneIdT<F>::FreeZones(VfhMeta::Client(Client()), module, true, free);
    // The items are changed inside one update, and only where they differ; an entry that is
    // already present is left as it is instead of being removed and added again.
    BeginUpdate();
    if (!FindItem(0)) AddItem(0, "Только брелоки", 0);
    // The choice with zones is offered while at least one number is free and withdrawn when the
    // other modules have used them all.
    if (free.Count > 0) {
        if (!FindItem(1)) AddItem(1, "Зоны и брелоки", 1);
    } else {
        RemoveItem(1);
    }
    EndUpdate();
}

// ---------------------------------------------------------------- integer-line editors

template <class F>
TVfhEditorPanelExpansionLormandIdT<F>::TVfhEditorPanelExpansionLormandIdT(TObject* client, TObject* instance)
    : TVfhEditorRecomputedLine(client, instance,
                               {&F::ExpansionLormand::StaticClassInfo(), &F::ExpansionIstrin::StaticClassInfo(),
                                &F::Zone::StaticClassInfo()})
{
}

// Admits the module numbers whose block of eight zones is free. A module's number determines its
// zone numbers, so this is a check of zone ranges as much as of module numbers.
template <class F>
void TVfhEditorPanelExpansionLormandIdT<F>::Compute(TVfcIntegerLine& admitted)
{
    auto* module = static_cast<typename F::ExpansionLormand*>(Instance());
    TVfcStorageAbstractClient* client = StorageClient();
    // A module that already has zones keeps its number, the only one admitted below. Another
    // number would stand for a different block of zones, and the existing ones would no longer
    // match their module.
    const bool hasZones =
        !VfhSelect<typename F::Zone>(client, [&](typename F::Zone* zone) { return zone->Device == module; }).empty();
    if (hasZones) {
        admitted.AddInterval(module->Id, module->Id);
        return;
    }
    // Starts from the full range and takes away first the numbers of the panel's other wired
    // modules, then those whose zones a wireless module covers.
    admitted.AddInterval(1, F::ExpansionLormand::MaxModuleId);
    for (auto* other : VfhSelect<typename F::ExpansionLormand>(
             client, [&](typename F::ExpansionLormand* m) { return m != module && m->Master == module->Master; }))
        admitted.RemoveInterval(other->Id, other->Id);
    // Division truncates toward zero: "no zones" (256) touches no wired module.
    for (auto* wireless : VfhSelect<typename F::ExpansionIstrin>(
             client, [&](typename F::ExpansionIstrin* m) { return m->Master == module->Master; })) {
        // Turns the wireless range into wired module numbers. With 8 panel zones, first 17 and
        // last 30: (17 - 8 - 1) / 8 + 1 = 2 and (30 - 8 - 1) / 8 + 1 = 3, so modules 2 and 3 are
        // withdrawn. A block covered only in part is lost entirely, as with module 3, whose zones
        // are 25 to 32.
        const std::int32_t from = (wireless->FirstZoneId - F::PanelZones - 1) / 8 + 1;
        const std::int32_t to = (wireless->LastZoneId - F::PanelZones - 1) / 8 + 1;
        if (from <= to) admitted.RemoveInterval(from, to);
    }
}

// Zones are not in the list, unlike in the editor above, since this Compute does not look at them.
template <class F>
TVfhEditorPanelSoleLormandIdT<F>::TVfhEditorPanelSoleLormandIdT(TObject* client, TObject* instance)
    : TVfhEditorRecomputedLine(client, instance,
                               {&F::ExpansionLormand::StaticClassInfo(), &F::ExpansionIstrin::StaticClassInfo()})
{
}

// The simpler rule for wired module numbers: up to the family's limit, less the numbers of the
// panel's other wired modules, and without number 1 when a radio module holds zones.
template <class F>
void TVfhEditorPanelSoleLormandIdT<F>::Compute(TVfcIntegerLine& admitted)
{
    auto* module = static_cast<typename F::ExpansionLormand*>(Instance());
    TVfcStorageAbstractClient* client = StorageClient();
    admitted.AddInterval(1, F::ModuleIds.WiredZone);
    for (auto* other : VfhSelect<typename F::ExpansionLormand>(
             client, [&](auto* m) { return m != module && m->Master == module->Master; }))
        admitted.RemoveInterval(other->Id, other->Id);
    // The test asks only whether the radio module's first number is a real module zone; its range
    // is not compared block by block. One such module is enough to withdraw number 1.
    for (auto* radio :
         VfhSelect<typename F::ExpansionIstrin>(client, [&](auto* m) { return m->Master == module->Master; }))
        if (radio->FirstZoneId >= F::PanelZones + 1 && radio->FirstZoneId <= F::LastZoneId)
            admitted.RemoveInterval(1, 1);
}

// Zones are listed besides both module classes: modules decide which numbers exist, and other
// zones decide which are taken.
template <class F>
TVfhEditorPanelZoneIdT<F>::TVfhEditorPanelZoneIdT(TObject* client, TObject* instance)
    : TVfhEditorRecomputedLine(client, instance,
                               {&F::ExpansionLormand::StaticClassInfo(), &F::ExpansionIstrin::StaticClassInfo(),
                                &F::Zone::StaticClassInfo()})
{
}

// Works in two steps: first the numbers that the panel and its modules provide, then the removal
// of those in use. The state between the steps is kept for ValidateFor, which judges other zones
// by it.
template <class F>
void TVfhEditorPanelZoneIdT<F>::Compute(TVfcIntegerLine& admitted)
{
    auto* zone = static_cast<typename F::Zone*>(Instance());
    TVfcStorageAbstractClient* client = StorageClient();
    TVfhNativeDevice* panel = zone->GetManagedBy();
    admitted.AddInterval(1, F::PanelZones);
    for (auto* wired : VfhSelect<typename F::ExpansionLormand>(
             client, [&](typename F::ExpansionLormand* m) { return m->Master == panel; }))
        admitted.AddInterval(F::ExpansionLormand::FirstZone(wired->Id), F::ExpansionLormand::LastZone(wired->Id));
    // A module without zones is left out, because its NoZone number would otherwise be offered as
    // a zone number.
    for (auto* wireless : VfhSelect<typename F::ExpansionIstrin>(client, [&](typename F::ExpansionIstrin* m) {
             return m->Master == panel && m->FirstZoneId != F::ExpansionIstrin::NoZone;
         }))
        if (wireless->FirstZoneId <= wireless->LastZoneId)
            admitted.AddInterval(wireless->FirstZoneId, wireless->LastZoneId);
    FPanel = panel;
    // Copied before taken numbers are removed: FNumbers says which numbers exist at all, whoever
    // holds them. ValidateFor needs that, since what counts as taken differs from zone to zone.
    FNumbers.Copy(admitted);
    // The zones of the panel's own inputs keep their numbers: no other zone
    // takes one.
    if constexpr (requires { F::PanelInputs; })
        if (F::PanelInputs > 0 && zone->Id > F::PanelInputs) admitted.RemoveInterval(1, F::PanelInputs);
    // Compute runs again on the same editor when something changes, so what the last run counted
    // is dropped first.
    FTaken.clear();
    FOthers.clear();
    for (auto* other : VfhSelect<typename F::Zone>(
             client, [&](typename F::Zone* z) { return z != zone && z->GetManagedBy() == panel; })) {
        admitted.RemoveInterval(other->Id, other->Id);
        // A count and not a mere mark: two zones may share a number, for instance when read from a
        // file, and ValidateFor must still see one of them after subtracting the other.
        ++FTaken[other->Id];
        FOthers.insert(other);
    }
}

// One editor can check the whole panel: its own zone and those the last Compute recorded. A zone
// of another panel, or one added since, is not in FOthers and is refused.
template <class F>
bool TVfhEditorPanelZoneIdT<F>::CanValidateFor(TObject* instance)
{
    return instance && Instance() && (instance == Instance() || FOthers.contains(instance));
}

template <class F>
void TVfhEditorPanelZoneIdT<F>::ValidateFor(TObject* instance, const TVfcDataContainer& value, std::string& error)
{
    VFC_ASSERT(CanValidateFor(instance));
    // For its own zone the admitted numbers are exactly right, as Compute left that zone out of
    // the count.
    if (instance == Instance()) {
        Validate(value, error);
        return;
    }
    // The other zones of that zone: those counted here but itself, and the
    // zone this editor was made for.
    const std::int32_t id = value.ToInteger();
    // Shifts the count from "others of this editor's zone" to "others of the given zone". Say the
    // editor is for A with number 1, and B and C both have 2. Checking B for 2 gives 2 less B
    // itself, so 1, an error. Checking B for 1 gives 0 plus A, so 1, again an error.
    std::int32_t taken = 0;
    if (auto it = FTaken.find(id); it != FTaken.end()) taken = it->second;
    if (static_cast<typename F::Zone*>(instance)->Id == id) --taken;
    if (static_cast<typename F::Zone*>(Instance())->Id == id) ++taken;
    error.clear();
    // The number must exist on the panel and no other zone may hold it. Both failures give the
    // same message.
    if (!FNumbers.Contains(id) || taken > 0) error = SVfcEditorValueOutOfBounds;
}

// Holidays are the one class listed, since the free days depend on the other holidays alone.
template <class F>
TVfhEditorPanelScheduleHolidayDayT<F>::TVfhEditorPanelScheduleHolidayDayT(TObject* client, TObject* instance)
    : TVfhEditorRecomputedLine(client, instance, {&F::Holiday::StaticClassInfo()})
{
}

// Admits the days of the holiday's month that no other holiday of the same schedule has. The same
// day in another month, or in another schedule, does not count as taken.
template <class F>
void TVfhEditorPanelScheduleHolidayDayT<F>::Compute(TVfcIntegerLine& admitted)
{
    auto* holiday = static_cast<typename F::Holiday*>(Instance());
    admitted.AddInterval(1, VfhHolidayMonthDays(holiday->Month));
    for (auto* other : VfhSelect<typename F::Holiday>(StorageClient(), [&](typename F::Holiday* h) {
             return h != holiday && h->Schedule == holiday->Schedule && h->Month == holiday->Month;
         }))
        admitted.RemoveInterval(other->Day, other->Day);
}

// ---------------------------------------------------------------- lookups

template <class F>
TVfhEditorPanelGroupChoiceT<F>::TVfhEditorPanelGroupChoiceT(TObject* client, TObject* instance, TVfhNativeDevice* panel,
                                                            std::string emptyText, TPanelOf panelOf)
    : TVfcEditorLookupInstanceMonitored(client, &F::Group::StaticClassInfo(), std::move(emptyText), 1, instance),
      FPanel(panel), FPanelOf(panelOf)
{
}

// What is offered depends on the panel alone, so an editor made for one instance can judge another
// of exactly the same class on the same panel. Without a panel function it answers for its own
// instance only.
template <class F>
bool TVfhEditorPanelGroupChoiceT<F>::CanValidateFor(TObject* instance)
{
    if (!instance || !Instance()) return false;
    if (instance == Instance()) return true;
    return FPanelOf && &instance->GetClassInfo() == &Instance()->GetClassInfo() && FPanelOf(instance) == FPanel;
}

template <class F>
void TVfhEditorPanelGroupChoiceT<F>::GetItemText(TObject* instance, std::string& text)
{
    text = static_cast<typename F::Group*>(instance)->Caption;
}

// Groups are listed by their number and not by caption, so renaming one does not move it.
template <class F>
std::int32_t TVfhEditorPanelGroupChoiceT<F>::GetItemOrder(TObject* instance)
{
    return static_cast<typename F::Group*>(instance)->Id;
}

// A store may hold several panels; only groups of the one this editor was made for are offered.
template <class F>
bool TVfhEditorPanelGroupChoiceT<F>::AcceptInstance(TObject* instance)
{
    return static_cast<typename F::Group*>(instance)->Device == FPanel;
}

// Both classes take part in the list: zones are its entries, and the places used by other sensors
// decide whether a zone is still offered.
template <class F>
TVfhEditorPanelSensorZoneT<F>::TVfhEditorPanelSensorZoneT(TObject* client, TObject* instance)
    : TVfhEditorRecomputedT({&F::Sensor::StaticClassInfo(), &F::Zone::StaticClassInfo()}, 1, client, instance, false)
{
}

// Turns an item's key back into an object. The key is the address of the zone as a TObject;
// Recompute casts to TObject before taking the address, and without that cast the pointer restored
// here could be off where TObject is not at the start of the zone.
template <class F>
TVfcDataContainer TVfhEditorPanelSensorZoneT<F>::MakeValue(std::uint64_t value) const
{
    return TVfcDataAccessorInstance::WrapValue(reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(value)));
}

// Offers the radio zones of the sensor's panel that still have one of their four places free.
template <class F>
void TVfhEditorPanelSensorZoneT<F>::Recompute()
{
    auto* sensor = static_cast<typename F::Sensor*>(Instance());
    if (!sensor || !Client()) return;
    TVfcStorageAbstractClient* client = VfhMeta::Client(Client());
    // Holds one bit for each place taken in a zone, using bits 1 to 4: places 1 and 3 give 2 + 8 =
    // 10, and all four give 30, which is the 0x1E tested below.
    std::map<TObject*, int> taken;
    // The edited sensor is left out. Otherwise a zone it fills up itself would vanish from its own
    // list.
    for (auto* other : VfhSelect<typename F::Sensor>(
             client, [&](typename F::Sensor* s) { return s != sensor && s->Master == sensor->Master && s->Zone; }))
        if (other->InZoneId >= 1 && other->InZoneId <= 4) taken[other->Zone] |= 1 << other->InZoneId;
    BeginUpdate();
    // The list is built anew inside one update, as captions and numbers of the zones may have
    // changed as well as their places.
    ClearItems();
    // Only zones on a wireless module qualify. Looking one up in taken creates a zero entry for a
    // zone without sensors, which passes the test as fully free.
    for (auto* zone : VfhSelect<typename F::Zone>(client, [&](typename F::Zone* z) {
             return z->Device && z->Device->InheritsFrom(F::ExpansionIstrin::StaticClassInfo()) &&
                    z->GetManagedBy() == sensor->Master;
         }))
        if ((taken[zone] & 0x1E) != 0x1E)
            AddItem(reinterpret_cast<std::uintptr_t>(static_cast<TObject*>(zone)), zone->Caption, zone->Id);
    EndUpdate();
}

// The editor looks over TVfhNativeDeviceItem, a base class wider than needed. AcceptInstance
// narrows that down to outputs, and an empty choice is shown as SVfhUndefined.
template <class F>
TVfhEditorPanelKeyActionSourceT<F>::TVfhEditorPanelKeyActionSourceT(TObject* client, TObject* instance)
    : TVfcEditorLookupInstanceMonitored(client, &TVfhNativeDeviceItem::StaticClassInfo(), SVfhUndefined, 1, instance,
                                        true)
{
}

template <class F>
std::int32_t TVfhEditorPanelKeyActionSourceT<F>::GetItemOrder(TObject* instance)
{
    return static_cast<TVfhNativeDeviceItem*>(instance)->Id;
}

template <class F>
bool TVfhEditorPanelKeyActionSourceT<F>::AcceptInstance(TObject* instance)
{
    auto* key = static_cast<typename F::RemoteControlKey*>(Instance());
    // A key whose action does not concern an output gets an empty list. The class is tested before
    // the cast to F::Output further down.
    if (!key || !VfhIsOutputAction(key->Action) || !instance->InheritsFrom(F::Output::StaticClassInfo())) return false;
    // The key hangs on a key fob, and only the fob knows the panel. A key without a fob is offered
    // nothing.
    auto* remote = static_cast<typename F::RemoteControl*>(key->Device);
    auto* output = static_cast<typename F::Output*>(instance);
    return remote && output->GetManagedBy() == remote->Master;
}

// Two things shape the list: whether the action concerns an output, and the panel of the key fob.
// A key that agrees in both gets the same list, so this editor may judge it.
template <class F>
bool TVfhEditorPanelKeyActionSourceT<F>::CanValidateFor(TObject* instance)
{
    if (!instance || !Instance()) return false;
    if (instance == Instance()) return true;
    if (&instance->GetClassInfo() != &Instance()->GetClassInfo()) return false;
    // Answers null for a key without a fob, so the comparison below does not have to guard against
    // one.
    auto panelOf = [](typename F::RemoteControlKey* key) -> TVfhNativeDevice* {
        auto* remote = static_cast<typename F::RemoteControl*>(key->Device);
        return remote ? remote->Master : nullptr;
    };
    auto* mine = static_cast<typename F::RemoteControlKey*>(Instance());
    auto* other = static_cast<typename F::RemoteControlKey*>(instance);
    return VfhIsOutputAction(mine->Action) == VfhIsOutputAction(other->Action) && panelOf(mine) == panelOf(other);
}

template <class F>
void TVfhEditorPanelKeyActionSourceT<F>::Refresh(TObject* notificationObject)
{
    // The key's action decides whether anything is offered.
    TVfcEditorLookupInstanceMonitored::Refresh(notificationObject);
}

// "Output" and "TroubleType" are passed as text and must match the names the association class
// registers further down. The compiler does not notice a difference.
template <class F>
TVfhEditorLookupPanelOutputReactionTroubleItemT<F>::TVfhEditorLookupPanelOutputReactionTroubleItemT(TObject* client,
                                                                                                    TObject* output)
    : TVfaEditorLookupAssociationItem(client, output, F::OutputReactionTrouble::StaticClassInfo(), "Output",
                                      "TroubleType", 0)
{
}

template <class F>
void TVfhEditorLookupPanelOutputReactionTroubleItemT<F>::GetItemText(const TVfcDataContainer& target, std::string& text)
{
    const std::int32_t type = target.ToInteger();
    const auto& captions = TVfhPanelTables<F>::TroubleCaptions();
    // A trouble number outside the family's table, as an image may hold, is shown as a bare number
    // instead of reading past the end of the captions.
    text = type >= 0 && std::size_t(type) < captions.size() ? captions[static_cast<std::size_t>(type)]
                                                   : std::to_string(type);
}

template <class F>
std::int32_t TVfhEditorLookupPanelOutputReactionTroubleItemT<F>::GetItemOrder(const TVfcDataContainer& target)
{
    return target.ToInteger();
}

template <class F>
void TVfhEditorLookupPanelOutputReactionTroubleItemT<F>::FillItems()
{
    // type is a byte and is compared with the size, so the table may have at most 255 entries.
    // With 256 the counter would wrap to 0 and the loop would not end.
    for (std::uint8_t type = 0; type < TVfhPanelTables<F>::TroubleCaptions().size(); ++type)
        AddTarget(TVfcDataAccessorOrdinal8U::FromValue(type));
}

namespace VfhAssociation {
// Ties a rule to the association class, the target class and the two attribute names its editor
// needs. It is declared without a body, so a rule with no specialisation below fails to compile
// instead of misbehaving.
template <class F, TVfhPanelAssociationRule Rule>
struct TShape;
template <class F>
struct TShape<F, vfhAssociationOutputGroup> {
    using Association = typename F::OutputReactionGroup;
    using Target = typename F::Group;
    // Both names must be those under which the association class registers its references, as the
    // editor finds the attributes by text.
    static constexpr const char* Owner = "Output";
    static constexpr const char* TargetAttribute = "Group";
};
template <class F>
struct TShape<F, vfhAssociationOutputZone> {
    using Association = typename F::OutputReactionZone;
    using Target = typename F::Zone;
    static constexpr const char* Owner = "Output";
    static constexpr const char* TargetAttribute = "Zone";
};
// For a user's associations the owning side is the "User" reference, registered by the control
// classes near the end of the user section.
template <class F>
struct TShape<F, vfhAssociationUserGroup> {
    using Association = typename F::UserGroupControl;
    using Target = typename F::Group;
    static constexpr const char* Owner = "User";
    static constexpr const char* TargetAttribute = "Group";
};
template <class F>
struct TShape<F, vfhAssociationUserOutput> {
    using Association = typename F::UserOutputControl;
    using Target = typename F::Output;
    static constexpr const char* Owner = "User";
    static constexpr const char* TargetAttribute = "Output";
};
} // namespace VfhAssociation

template <class F, TVfhPanelAssociationRule Rule>
TVfhEditorLookupAssociationPanelT<F, Rule>::TVfhEditorLookupAssociationPanelT(TObject* client, TObject* owner)
    : TVfaEditorLookupAssociationItemInstance(
          client, owner, VfhAssociation::TShape<F, Rule>::Association::StaticClassInfo(),
          VfhAssociation::TShape<F, Rule>::Owner, VfhAssociation::TShape<F, Rule>::TargetAttribute,
          VfhAssociation::TShape<F, Rule>::Target::StaticClassInfo(), 1)
{
    // An output can sit on a module, so its panel is found through GetManagedBy. A user belongs to
    // the panel directly and its Device is the panel already.
    if constexpr (Rule == vfhAssociationOutputGroup || Rule == vfhAssociationOutputZone)
        FPanel = static_cast<typename F::Output*>(owner)->GetManagedBy();
    else
        FPanel = static_cast<typename F::User*>(owner)->Device;
}

template <class F, TVfhPanelAssociationRule Rule>
bool TVfhEditorLookupAssociationPanelT<F, Rule>::AcceptInstance(TObject* instance)
{
    // The same difference applies to the targets: groups hang on the panel itself, while zones and
    // outputs may be reached through a module and are compared by the panel behind it.
    if constexpr (Rule == vfhAssociationOutputGroup || Rule == vfhAssociationUserGroup)
        return static_cast<typename F::Group*>(instance)->Device == FPanel;
    else if constexpr (Rule == vfhAssociationOutputZone)
        return static_cast<typename F::Zone*>(instance)->GetManagedBy() == FPanel;
    else
        return static_cast<typename F::Output*>(instance)->GetManagedBy() == FPanel;
}

template <class F, TVfhPanelAssociationRule Rule>
std::int32_t TVfhEditorLookupAssociationPanelT<F, Rule>::GetItemOrder(const TVfcDataContainer& target)
{
    // A value without an object sorts as 0, ahead of items numbered from 1.
    TObject* instance = VfhMeta::Instance(target);
    return instance ? static_cast<TVfhNativeDeviceItem*>(instance)->Id : 0;
}

// ---------------------------------------------------------------- groups

template <class F>
typename F::Group* TVfhPanelGroupT<F>::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device,
                                              std::int32_t id, std::string name)
{
    // The constructor arguments follow the store: client again, then the device, number and name.
    // An empty name is replaced by the default caption in InitializeDefaults.
    return VfhStoreWithDefaults<typename F::Group>(client, client, device, id, std::move(name));
}

template <class F>
void TVfhPanelGroupT<F>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    EnterTimeout = VfhSeconds(30);
    ExitTimeout = VfhSeconds(30);
    // Ten seconds is the lowest value this attribute's editor accepts, so the default and that
    // bound have to be changed together.
    FireDelayedZoneTimeout = VfhSeconds(10);
    // Both times are set in any family, although only one with GroupAutomatic registers them. They
    // count minutes, and 0 is the start of the day.
    AutomaticArmTime = VfhMinutes(0);
    AutomaticDisarmTime = VfhMinutes(0);
    // A name given by the caller stays. The default caption is asked for only here, once the base
    // defaults are in place.
    if (Name.empty()) Name = GetDefaultCaption(client);
    VfhStore(client, this);
}

template <class F>
std::string TVfhPanelGroupT<F>::ToString() const
{
    return VfhNameAndCaption(Name, Caption);
}

// Counted on each call by walking the zones; no counter is kept that would have to follow zones
// being added, moved or deleted.
template <class F>
std::int32_t TVfhPanelGroupT<F>::GetZonesCount(TVfcStorageAbstractClient* client) const
{
    return static_cast<std::int32_t>(
        VfhSelect<typename F::Zone>(client, [&](typename F::Zone* zone) { return zone->Group == this; }).size());
}

template <class F>
void TVfhPanelGroupT<F>::ReadZonesCount(TObject* client, TVfcDataContainer& value)
{
    value = TVfcDataAccessorOrdinal32S::FromValue(GetZonesCount(VfhMeta::Client(client)));
}

template <class F>
TVfcEditor* TVfhPanelGroupT<F>::IdEditor(TObject*, TObject* client, TObject* instance,
                                         const TVfcMetadataAttribute* attribute)
{
    // The highest number is the family's count of groups, so an extra group can only take a number
    // freed earlier.
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, F::Groups);
}

template <class F>
void TVfhPanelGroupT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelGroupT<F>;
    using namespace VfhMeta;
    // Id is not declared in this method; the base class has done that, and only the editor with
    // the family's range is added.
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    // A family whose panel always has group 1 keeps it as it is.
    if constexpr (requires { F::FirstGroupKept; }) {
        // The test above notices only that the member exists. This assertion stops a family from
        // declaring it false and getting the rule all the same.
        static_assert(F::FirstGroupKept);
        KeptWhen<&IdWithin<T, 1, 1>>(c);
        FixedWhen<&IdWithin<T, 1, 1>>(c, {"Id"});
    }
    auto* account = TVfcMetadataAttribute::Create(
        *c, "Account", TVfcMetadataAttributeAccessorField<&T::Account>::Create(), TVfcDataAccessorOrdinal16U::Class(),
        0, std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false));
    account->Caption = "Пультовой номер";
    // 0 is the account a new panel and a new configuration hold; a family
    // whose station ties a group's alarms to its site by the account asks for
    // one (GroupAccountFirst) before the group is written.
    std::int32_t firstAccount = 0;
    // Here the member's value matters, not just its presence: it becomes the lowest account number
    // the editor accepts.
    if constexpr (requires { F::GroupAccountFirst; }) firstAccount = F::GroupAccountFirst;
    // The range stops at 65534. The field would hold 65535 too, but the editor does not admit it.
    TVfcMetadataAttributeEditorStatic::Create(*account, *c,
                                              TVfcEditorIntegerLine::CreateRange(firstAccount, 65534, 1));
    if constexpr (F::GroupAutomatic) {
        VfcAttribute<&T::AutomaticArmEnabled>(*c, "AutomaticArmEnabled", "Автоматическая постановка по расписанию");
        // 1439 minutes is 23:59, the last minute of a day: 24 * 60 - 1.
        VfcAttribute<&T::AutomaticArmTime>(*c, "AutomaticArmTime", "Время автоматической постановки",
                                           {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(1439))});
        VfcAttribute<&T::AutomaticDisarmEnabled>(*c, "AutomaticDisarmEnabled", "Автоматическое снятие по расписанию");
        VfcAttribute<&T::AutomaticDisarmTime>(*c, "AutomaticDisarmTime", "Время автоматического снятия",
                                              {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(1439))});
    }
    VfcAttribute<&T::EnterTimeout>(*c, "EnterTimeout", "Время задержки на вход",
                                   {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
    VfcAttribute<&T::ExitTimeout>(*c, "ExitTimeout", "Время задержки на выход",
                                  {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
    VfcAttribute<&T::FireDelayedZoneTimeout>(*c, "FireDelayedZoneTimeout",
                                             "Время задержки для типа зоны \"Пожарная с задержкой\"",
                                             {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(90))});
    VfhMeta::ItemName<T, F>(c);
    // Has a reader but no field behind it: ReadZonesCount works the value out whenever it is asked
    // for.
    VfcCalculatedAttribute<std::int32_t, &T::ReadZonesCount>(*c, "ZonesCount", "Количество зон");
}

template <class F>
void TVfhPanelGroupsLinkageBase<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelGroupsLinkageBase<F>;
    // Both ends are references to groups, named by role. The linkage registers nothing else, so
    // without either of them it has no meaning.
    VfcAttribute<&T::Master>(*c, "Master", "Ведущий раздел", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::Slave>(*c, "Slave", "Ведомый раздел", {.Reference = vfcRefCascadeUp});
}

// ---------------------------------------------------------------- outputs

template <class F>
typename F::Output* TVfhPanelOutputT<F>::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device,
                                                std::int32_t id, std::string name, std::uint8_t reactionType)
{
    // The reaction type is not among the constructor's arguments, so the defaults are applied
    // while the output still has the type it was built with. The wanted type is set only after
    // that, and the lists are then settled a second time.
    auto* output = VfhStoreWithDefaults<typename F::Output>(client, client, device, id, std::move(name));
    output->ReactionType = reactionType;
    if constexpr (F::OutputRules == vfhOutputRulesAll) {
        // Settled under the default type by its defaults: a new output's lists
        // start over as "Все" (it has no records yet) and follow the given type.
        output->ReactionGroupsType = output->ReactionTroublesType = output->ReactionZonesType = vfhListAll;
        VfhSettleUnkept(client, *output);
    }
    client->UpdateInstance(output);
    return output;
}

template <class F>
void TVfhPanelOutputT<F>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    // Outputs of a new module are created with an empty name and get their default caption here.
    if (Name.empty()) Name = GetDefaultCaption(client);
    // An output added by a list's tool, or made by a device with its type
    // already set, holds nothing its reaction type leaves off the panel.
    if constexpr (F::OutputRules == vfhOutputRulesAll)
        if (client) VfhSettleUnkept(client, *this);
    VfhStore(client, this);
}

template <class F>
std::string TVfhPanelOutputT<F>::ToString() const
{
    return VfhNameAndCaption(Name, Caption);
}

// Device may be the panel or a module on it; this gives the panel in both cases. Comparisons of
// the kind "same panel" have to use this and not Device.
template <class F>
TVfhNativeDevice* TVfhPanelOutputT<F>::GetManagedBy() const
{
    return VfhPanelOf<F>(Device);
}

template <class F>
std::string TVfhPanelOutputT<F>::GetDescription() const
{
    // The family's tables name reaction types for which duration, mode and inversion say nothing;
    // the description is empty for them.
    if (TVfhPanelTables<F>::Undescribed(ReactionType)) return {};
    return VfhOutputDescription(Duration, SignalType, Inversed, AllowUserEditing);
}

// Changes the reaction and clears what the new one does not keep. The field is set first, because
// VfhSettleUnkept and the family's hook both work from the output's present type.
template <class F>
void TVfhPanelOutputT<F>::SetReactionType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VFC_ASSERT(client);
    if (value == ReactionType) return;
    // Kept for the family's hook, which would otherwise have no way to tell which reaction the
    // output is leaving.
    const std::uint8_t old = ReactionType;
    ReactionType = value;
    VfhSettleUnkept(client, *this);
    // A family's output may follow the new reaction further (a radio
    // sensor's output lists its sensor's zone).
    if constexpr (requires(typename F::Output& o, std::uint8_t u) { o.ReactionTypeChanged(client, u); })
        static_cast<typename F::Output*>(this)->ReactionTypeChanged(client, old);
    // Reported once, after the lists and the family's additions are settled, so that listeners do
    // not see a half-changed output.
    client->UpdateInstance(this);
}

// VfhSetListKind is told the association class and the name of its reference back to the output,
// which together single out this output's records. Its answer decides whether there is anything to
// report.
template <class F>
void TVfhPanelOutputT<F>::SetReactionGroupsType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, ReactionGroupsType, value, F::OutputReactionGroup::StaticClassInfo(), "Output"))
        client->UpdateInstance(this);
}

template <class F>
void TVfhPanelOutputT<F>::SetReactionTroublesType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, ReactionTroublesType, value, F::OutputReactionTrouble::StaticClassInfo(),
                       "Output"))
        client->UpdateInstance(this);
}

template <class F>
void TVfhPanelOutputT<F>::SetReactionZonesType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, ReactionZonesType, value, F::OutputReactionZone::StaticClassInfo(), "Output"))
        client->UpdateInstance(this);
}

namespace VfhMeta {
// A family without the rule stores the value as it is.
template <bool Rule, class T>
void WriteByRule(T* owner, TObject* client, std::uint8_t& field, const TVfcDataContainer& value,
                 void (T::*setter)(TVfcStorageAbstractClient*, std::uint8_t))
{
    // Chooses between two ways of writing at compile time. With the rule the setter does the
    // comparing, the follow-up work and the report; without it the value goes into the field and
    // is reported only if it differs.
    TVfcStorageAbstractClient* storageClient = Client(client);
    const auto v = static_cast<std::uint8_t>(value.ToInteger());
    if constexpr (Rule) {
        (owner->*setter)(storageClient, v);
    } else if (field != v) {
        // field is a reference into owner, so the owner is already changed when it is reported on
        // the next line.
        field = v;
        storageClient->UpdateInstance(owner);
    }
}
} // namespace VfhMeta

// Families with other output rules store the reaction type alone, leaving the lists as they are.
template <class F>
void TVfhPanelOutputT<F>::WriteReactionType(TObject* client, const TVfcDataContainer& value)
{
    VfhMeta::WriteByRule<F::OutputRules == vfhOutputRulesAll>(this, client, ReactionType, value,
                                                              &TVfhPanelOutputT::SetReactionType);
}

// The group list follows its rule in more families than the others: anything but
// vfhOutputRulesNone is enough, while type, troubles and zones need vfhOutputRulesAll.
template <class F>
void TVfhPanelOutputT<F>::WriteReactionGroupsType(TObject* client, const TVfcDataContainer& value)
{
    VfhMeta::WriteByRule<F::OutputRules != vfhOutputRulesNone>(this, client, ReactionGroupsType, value,
                                                               &TVfhPanelOutputT::SetReactionGroupsType);
}

template <class F>
void TVfhPanelOutputT<F>::WriteReactionTroublesType(TObject* client, const TVfcDataContainer& value)
{
    VfhMeta::WriteByRule<F::OutputRules == vfhOutputRulesAll>(this, client, ReactionTroublesType, value,
                                                              &TVfhPanelOutputT::SetReactionTroublesType);
}

template <class F>
void TVfhPanelOutputT<F>::WriteReactionZonesType(TObject* client, const TVfcDataContainer& value)
{
    VfhMeta::WriteByRule<F::OutputRules == vfhOutputRulesAll>(this, client, ReactionZonesType, value,
                                                              &TVfhPanelOutputT::SetReactionZonesType);
}

// The panel is worked out from Device at each read and not stored, so it cannot disagree with
// where the output sits.
template <class F>
void TVfhPanelOutputT<F>::ReadManagedBy(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorInstance::FromValue(GetManagedBy());
}

template <class F>
void TVfhPanelOutputT<F>::ReadDescription(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorString::FromValue(GetDescription());
}

namespace VfhMeta {
// The lookup of a list kind: where the output's reaction type does not keep
// the list, its fixed rule (OutputKeptFixed) leaves it without an editor.
inline TVfcEditor* ListKindEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*)
{
    // Values 0 to 3 are paired with the captions in their order, so the caption list must keep
    // four entries in the order of the list kinds.
    return TVfcEditorLookup::CreateWithNames(0, 3, VfhListKindCaptions());
}
} // namespace VfhMeta

// Tells which of an output's settings the panel keeps for a reaction type. A family's own
// OutputKept takes precedence; otherwise the answer follows from the type's class and from whether
// timing is kept.
template <class F>
std::uint8_t TVfhPanelOutputT<F>::Kept(std::uint8_t reactionType)
{
    if constexpr (requires { F::OutputKept(reactionType); }) return F::OutputKept(reactionType);
    // The nested requires checks the member's value: a family that sets TimingWrittenUnderStatus
    // to false is treated as if it had no such member. Then timing is dropped for the status
    // reaction and kept for other types.
    constexpr bool timingUnderStatus = requires { requires F::TimingWrittenUnderStatus; };
    return VfhMeta::KeptByClass(TVfhPanelTables<F>::ReactionClass(reactionType),
                                timingUnderStatus || reactionType != TVfhPanelTables<F>::StatusReaction);
}

template <class F>
void TVfhPanelOutputT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelOutputT<F>;
    using namespace VfhMeta;
    VfcAttribute<&T::SignalType>(*c, "SignalType", "Режим", {.Captions = {"Импульсный", "Следование"}});
    VfcAttribute<&T::Inversed>(*c, "Inversed", "Инверсия");
    VfcAttribute<&T::AllowUserEditing>(*c, "AllowUserEditing", "Управление пользователем");
    // Bounds in seconds, hence a step of one second. The default outputs may give minutes, but the
    // range still ends at 250 seconds.
    VfcAttribute<&T::Duration>(*c, "Duration", "Время работы выхода",
                               {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
    VfhMeta::ItemName<T, F>(c);
    // The three list kinds and the reaction type are written through the rule-aware writers above;
    // a direct write to a field would leave association records that no longer match.
    VfcAttribute<&T::ReactionGroupsType, &T::WriteReactionGroupsType>(
        *c, "ReactionGroupsType", "Реакция на разделы",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhMeta::ListKindEditor>(),
         .Captions = VfhListKindCaptions()});
    VfcAttribute<&T::ReactionTroublesType, &T::WriteReactionTroublesType>(
        *c, "ReactionTroublesType", "Реакция на неисправности",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhMeta::ListKindEditor>(),
         .Captions = VfhListKindCaptions()});
    VfcAttribute<&T::ReactionType, &T::WriteReactionType>(*c, "ReactionType", "Тип реакции",
                                                          {.Captions = TVfhPanelTables<F>::ReactionCaptions()});
    VfcAttribute<&T::ReactionZonesType, &T::WriteReactionZonesType>(
        *c, "ReactionZonesType", "Реакция на зоны",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhMeta::ListKindEditor>(),
         .Captions = VfhListKindCaptions()});
    // Declared as an object attribute with a calculated accessor: there is a getter and no setter,
    // so the panel is shown but cannot be chosen.
    auto* managedBy = TVfcMetadataObjectAttribute::Create(
        *c, "ManagedBy", TVfcMetadataAttributeAccessorCalculated::Create(TGetter::Bind<&T::ReadManagedBy>()),
        TVfhNativeDevice::StaticClassInfo(), 0);
    managedBy->Caption = "Управляется";
    VfcCalculatedAttribute<std::string, &T::ReadDescription>(*c, "Description", "Дополнительно");
    // Comes after the declarations, because it fixes attributes that must exist by then: those the
    // current reaction type does not keep.
    OutputKeptFixed<T>(c);
}

template <class F>
void TVfhPanelOutputReactionGroupBase<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelOutputReactionGroupBase<F>;
    // "Output" and "Group" are the names TShape and SetReactionGroupsType pass as text. Renaming
    // one here means renaming it there.
    VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::Group>(*c, "Group", "Раздел", {.Reference = vfcRefCascadeUp});
}

template <class F>
void TVfhPanelOutputReactionTroubleBase<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelOutputReactionTroubleBase<F>;
    VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefCascadeUp});
    // Unlike the other two output associations this one points to no object: the trouble is a
    // plain number into the family's caption table.
    VfcAttribute<&T::TroubleType>(*c, "TroubleType", "Неисправность",
                                  {.Captions = TVfhPanelTables<F>::TroubleCaptions()});
}

template <class F>
void TVfhPanelOutputReactionZoneBase<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelOutputReactionZoneBase<F>;
    VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::Zone>(*c, "Zone", "Зона", {.Reference = vfcRefCascadeUp});
}

// ---------------------------------------------------------------- phone numbers

template <class F, std::int32_t MaxId>
TVfcEditor* TVfhPanelPhoneNumberT<F, MaxId>::IdEditor(TObject*, TObject* client, TObject* instance,
                                                      const TVfcMetadataAttribute* attribute)
{
    // Numbers are unique within the exact class of the instance, so a GSM number 1 and an SMS
    // number 1 can exist side by side.
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, MaxId,
                                                       &instance->GetClassInfo());
}

// The part common to the kinds of phone number: the range of Id, the mask and a check of the
// number. Id and Number must already be declared by the base class, as both are only looked up
// here.
template <class F, std::int32_t MaxId>
void TVfhPanelPhoneNumberT<F, MaxId>::RegisterNumberAttributes(TVfcMetadataClass* c, const char* mask)
{
    VfhMeta::Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&TVfhPanelPhoneNumberT::IdEditor>());
    TVfcMetadataAttribute* number = c->GetAttributeByName("Number");
    // The masks passed in all match an empty text, so the mask alone does not ask for a number.
    // The validation attached next is the place where the stored number is judged.
    TVfcMetadataAttributeEditorStatic::Create(*number, *c, new TVfcEditorStringMasked(mask));
    TVfcMetadataAttributeValidation::Create(
        *number, *c, TVfcAttributeValidationEvent::FromFunction<&TVfhNativeDevicePhoneNumber::ValidateNumberGiven>());
}

// A panel whose memory keeps a number's digits only (the traits'
// PhoneDigitsOnly) gets no '+' from its editor: it would not come back.
template <class F>
constexpr bool VfhPhoneDigitsOnly()
{
    // The member's value is returned, so a family may also state false. One without the member
    // keeps the '+'.
    if constexpr (requires { F::PhoneDigitsOnly; }) return F::PhoneDigitsOnly;
    return false;
}

template <class F>
void TVfhPanelPhoneNumberCallbackT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelPhoneNumberCallbackT<F>;
    // Exactly ten digits, with at most one '+' before them where the panel can keep it, or nothing
    // at all.
    T::RegisterNumberAttributes(c, VfhPhoneDigitsOnly<F>() ? "(\\d{10,10})?" : "(\\+{0,1}\\d{10,10})?");
    VfcAttribute<&T::CallType>(
        *c, "CallType", "Тип звонка",
        {.Captions = {"Сервисный", "Опрос состояния", "Подтверждение постановки", "Подтверждение КТС"}});
}

template <class F>
void TVfhPanelPhoneNumberGsmT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelPhoneNumberGsmT<F>;
    // Ten to sixteen digits here. The '+' is not counted among them.
    T::RegisterNumberAttributes(c, VfhPhoneDigitsOnly<F>() ? "(\\d{10,16})?" : "(\\+{0,1}\\d{10,16})?");
    VfcAttribute<&T::EnableAlarmMessagesPriority>(*c, "EnableAlarmMessagesPriority", "Только тревоги");
    VfcAttribute<&T::SameOperator>(*c, "SameOperator", "Оператор SIM1");
}

template <class F>
void TVfhPanelPhoneNumberSmsT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelPhoneNumberSmsT<F>;
    // Takes a '+' in any family, without asking VfhPhoneDigitsOnly as the two kinds above do.
    T::RegisterNumberAttributes(c, "(\\+{0,1}\\d{10,16})?");
    VfcAttribute<&T::AlarmCallBreak>(*c, "AlarmCallBreak", "Звонок при тревоге");
    VfhMeta::PhoneNumberRights<T>(c);
}

template <class F>
void TVfhPanelPhoneNumberLineT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelPhoneNumberLineT<F>;
    // Besides digits this admits '*', '#', ',' and the letters w and t in either case. The limit
    // of 16 counts these signs too, and there is no least length.
    T::RegisterNumberAttributes(c, "(\\d|w|W|\\*|\\#|\\,|t|T){0,16}");
    VfcAttribute<&T::EnableAlarmMessagesPriority>(*c, "EnableAlarmMessagesPriority", "Только тревоги");
}

// ---------------------------------------------------------------- sensors

template <class F, class T>
bool TVfhEditorPanelMasterIdT<F, T>::AcceptInstance(TObject* instance)
{
    // Used for sensors and for key fobs: a number has to be unique among those of one panel, so
    // equal numbers on two panels in one store do not clash.
    return static_cast<T*>(instance)->Master == static_cast<T*>(Instance())->Master;
}

template <class F>
typename F::Sensor* TVfhPanelSensorT<F>::Create(TVfcStorageAbstractClient* client, std::int32_t id,
                                                std::uint16_t typeId, typename F::Panel* master)
{
    return VfhStoreWithDefaults<typename F::Sensor>(client, client, id, typeId, master);
}

template <class F>
std::string TVfhPanelSensorT<F>::GetDefaultCaption() const
{
    // SetId compares the caption with this text to see whether the user has changed it, so the
    // format matters beyond display.
    return GetModelName() + " " + std::to_string(Id);
}

// The old default caption is compared before Id changes, as it contains the number. There is no
// client here, so nothing is reported; the caller has to tell the store.
template <class F>
void TVfhPanelSensorT<F>::SetId(std::int32_t value)
{
    const bool defaultCaption = Caption == GetDefaultCaption();
    Id = value;
    if (defaultCaption) Caption = GetDefaultCaption();
}

// Assigns the zone and picks the sensor's place in it. Setting the same zone again returns at
// once, so the present place is kept rather than chosen anew.
template <class F>
void TVfhPanelSensorT<F>::SetZone(TVfcStorageAbstractClient* client, typename F::Zone* zone)
{
    VFC_ASSERT(client);
    if (zone == Zone) return;
    Zone = zone;
    // 0 means no place. It is what remains when the zone is cleared, does not qualify or has its
    // four places taken, and ValidateInZoneId then reports it.
    std::int32_t position = 0;
    const bool radio = zone && zone->Device && zone->Device->InheritsFrom(F::ExpansionIstrin::StaticClassInfo());
    // The zone must belong to the sensor's own panel, and in families with SensorsInRadioZonesOnly
    // it must also sit on a wireless module. The zone is assigned even if this fails; only the
    // place stays 0.
    if (zone && zone->GetManagedBy() == Master && (radio || !TVfhPanelTables<F>::SensorsInRadioZonesOnly)) {
        // Bits 1 to 4 stand for the places used by the panel's other sensors in this zone, the
        // same coding the zone lookup uses.
        int taken = 0;
        for (auto* other : VfhSelect<typename F::Sensor>(
                 client, [&](typename F::Sensor* s) { return s != this && s->Master == Master && s->Zone == zone; }))
            if (other->InZoneId >= 1 && other->InZoneId <= 4) taken |= 1 << other->InZoneId;
        // Takes the lowest free place. With places 1 and 3 taken the mask is 10: p = 1 finds bit 2
        // set, p = 2 finds bit 4 clear, so the sensor gets place 2.
        for (std::int32_t p = 1; p <= 4 && position == 0; ++p)
            if (!(taken & (1 << p))) position = p;
    }
    if (position != InZoneId) InZoneId = position;
    VfhStore(client, this);
}

template <class F>
void TVfhPanelSensorT<F>::WriteZone(TObject* client, const TVfcDataContainer& value)
{
    TObject* zone = VfhMeta::Instance(value);
    // The class is asserted before the cast below. Null is let through, as it stands for removing
    // the sensor from its zone.
    VFC_ASSERT(!zone || zone->InheritsFrom(F::Zone::StaticClassInfo()));
    SetZone(VfhMeta::Client(client), static_cast<typename F::Zone*>(zone));
}

// Checks the place twice over: it must be 1 to 4, and no other sensor may hold the same place in
// the same zone. Returning after the range check keeps sensors with place 0 from also being
// reported as duplicates.
template <class F>
void TVfhPanelSensorT<F>::ValidateInZoneId(TObject* client, TObject* instance, std::string& text)
{
    text.clear();
    auto* sensor = static_cast<typename F::Sensor*>(instance);
    if (sensor->InZoneId < 1 || sensor->InZoneId > 4) {
        text = SVfcEditorValueOutOfBounds;
        return;
    }
    // The selection already holds exactly the conflicting sensors, so reaching the loop body once
    // is enough and the first one ends the check.
    for (auto* other : VfhSelect<typename F::Sensor>(VfhMeta::Client(client), [&](typename F::Sensor* s) {
             return s != sensor && s->Zone == sensor->Zone && s->InZoneId == sensor->InZoneId;
         })) {
        (void)other;
        text = SVfhSensorInZoneNotUnique;
        return;
    }
}

template <class F>
TVfcEditor* TVfhPanelSensorT<F>::IdEditor(TObject*, TObject* client, TObject* instance,
                                          const TVfcMetadataAttribute* attribute)
{
    // The class argument keeps the comparison to sensors, and TVfhEditorPanelMasterIdT keeps it to
    // those on the same panel.
    return TVfcEditorIntegerAttributeExclusive::Create<TVfhEditorPanelMasterIdT<F, typename F::Sensor>>(
        client, instance, *attribute, 1, MaxSensors, &F::Sensor::StaticClassInfo());
}

template <class F>
TVfcEditor* TVfhPanelSensorT<F>::ZoneEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    return TVfhEditorRecomputedT<TVfcEditorLookup>::Create<TVfhEditorPanelSensorZoneT<F>>(client, instance);
}

template <class F>
void TVfhPanelSensorT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelSensorT<F>;
    using namespace VfhMeta;
    VfcAttribute<&T::Id>(*c, "Id", "№");
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    // The place has a check but no editor event here. It is normally chosen by SetZone, and the
    // check catches values that came another way, such as from a file.
    auto* inZone = VfcAttribute<&T::InZoneId>(*c, "InZoneId", "Номер в зоне");
    TVfcMetadataAttributeValidation::Create(*inZone, *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateInZoneId>());
    VfcAttribute<&T::Master>(*c, "Master", "Ведущее устройство", {.Reference = vfcRefCascadeUp});
    // A deleted zone leaves its sensors without one: validation then asks
    // for a new zone rather than losing the sensor.
    VfcAttribute<&T::Zone, &T::WriteZone>(*c, "Zone", "Охранная зона", {.Reference = vfcRefClear});
    Editor(c, "Zone", TVfcAttributeEditorEvent::FromFunction<&T::ZoneEditor>());
}

// ---------------------------------------------------------------- key fobs

template <class F>
typename F::RemoteControl* TVfhPanelRemoteControlT<F>::Create(TVfcStorageAbstractClient* client, std::int32_t id,
                                                              std::uint16_t typeId, typename F::Panel* master)
{
    return VfhStoreWithDefaults<typename F::RemoteControl>(client, client, id, typeId, master);
}

template <class F>
void TVfhPanelRemoteControlT<F>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    // The keys are stored objects that refer to the fob, so without a store there is nothing more
    // to set.
    if (!client) return;
    // A fob gets its full set of keys at once, numbered from 1. This runs after the fob itself is
    // stored, which the keys' reference to it needs.
    for (std::int32_t key = 1; key <= KeyCount; ++key)
        VfhStoreWithDefaults<typename F::RemoteControlKey>(client, client, key, this);
}

// A single type is accepted. The check is part of validation, so a fob of another type can be
// loaded and is then reported.
template <class F>
void TVfhPanelRemoteControlT<F>::ValidateTypeId(TObject*, TObject* instance, std::string& text)
{
    text.clear();
    if (static_cast<typename F::RemoteControl*>(instance)->TypeId != RemoteControlTypeId)
        text = SVfhRemoteControlTypeUnknown;
}

template <class F>
TVfcEditor* TVfhPanelRemoteControlT<F>::IdEditor(TObject*, TObject* client, TObject* instance,
                                                 const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create<TVfhEditorPanelMasterIdT<F, typename F::RemoteControl>>(
        client, instance, *attribute, 1, MaxRemoteControls, &F::RemoteControl::StaticClassInfo());
}

template <class F>
void TVfhPanelRemoteControlT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelRemoteControlT<F>;
    VfcAttribute<&T::Master>(*c, "Master", "Ведущее устройство", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::Id>(*c, "Id", "№");
    VfhMeta::Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    // TypeId is not declared here but found by name, so it must come from the base class.
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("TypeId"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateTypeId>());
}

// Changes what a key does and keeps ActionSource consistent with it: an output action needs an
// output to act on, any other action must have none.
template <class F>
void TVfhPanelRemoteControlKeyT<F>::SetAction(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VFC_ASSERT(client);
    if (value == Action) return;
    Action = value;
    // Looks at what the key refers to now, not at its old action. An output action that had found
    // no output therefore counts as driving none.
    const bool drivesOutput = ActionSource && ActionSource->InheritsFrom(F::Output::StaticClassInfo());
    // Where the family keeps it, a change between output actions keeps the
    // output the key drives; elsewhere such a change clears it.
    constexpr bool keepsOutput = requires { requires F::KeyActionKeepsOutput; };
    // The reference is cleared for an action that needs no output, and for a key that already
    // drives one unless the family keeps it. If no output is attached, the lowest one is chosen;
    // in the remaining case, with keepsOutput, the reference stays.
    if (!VfhIsOutputAction(value) || (drivesOutput && !keepsOutput)) {
        ActionSource = nullptr;
    } else if (!drivesOutput) {
        // The panel's lowest-numbered output: a client lists its instances in
        // no order a user could follow.
        auto* remote = static_cast<typename F::RemoteControl*>(Device);
        // Stays null when the panel has no outputs or the key has no fob. The key then has an
        // output action with nothing chosen, shown as SVfhUndefined.
        typename F::Output* first = nullptr;
        for (TObject* instance : client->GetInstances(F::Output::StaticClassInfo())) {
            auto* output = static_cast<typename F::Output*>(instance);
            if (remote && output->GetManagedBy() == remote->Master && (!first || output->Id < first->Id))
                first = output;
        }
        ActionSource = first;
    }
    client->UpdateInstance(this);
}

template <class F>
void TVfhPanelRemoteControlKeyT<F>::WriteAction(TObject* client, const TVfcDataContainer& value)
{
    SetAction(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

template <class F>
TVfcEditor* TVfhPanelRemoteControlKeyT<F>::ActionSourceEditor(TObject*, TObject* client, TObject* instance,
                                                              const TVfcMetadataAttribute*)
{
    return TVfcEditorLookupInstanceMonitored::Create<TVfhEditorPanelKeyActionSourceT<F>>(client, instance);
}

template <class F>
void TVfhPanelRemoteControlKeyT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelRemoteControlKeyT<F>;
    using namespace VfhMeta;
    // The captions name any stored action, while the editor below offers only those of the family.
    // An action from an older image or another source can thus still be shown by name.
    auto* action = VfcAttribute<&T::Action, &T::WriteAction>(
        *c, "Action", "Реакция", {.Captions = VfhKeyActionCaptions(), .Flags = vfcAttrNoDefaultEditor});
    auto* lookup = new TVfcEditorLookup(1);
    // The entries keep the order of KeyActionsOffered, not that of the action numbers. Each value
    // is also an index into the captions and must lie inside them.
    std::int32_t order = 0;
    for (std::uint8_t value : TVfhPanelTables<F>::KeyActionsOffered())
        lookup->AddItem(value, VfhKeyActionCaptions()[value], order++);
    TVfcMetadataAttributeEditorStatic::Create(*action, *c, lookup);
    VfcAttribute<&T::ActionSource>(
        *c, "ActionSource", "Реакция на",
        {.Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>(SVfhUndefined),
         .Reference = vfcRefClear});
    Editor(c, "ActionSource", TVfcAttributeEditorEvent::FromFunction<&T::ActionSourceEditor>());
}

// ---------------------------------------------------------------- users

template <class F>
typename F::User* TVfhPanelUserT<F>::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device,
                                            std::int32_t id, std::string name)
{
    return VfhStoreWithDefaults<typename F::User>(client, client, device, id, std::move(name));
}

// Sets the ten rights together. The same ten are named as text at the end of RegisterAttributes,
// so a new right has to be added in both places.
template <class F>
void TVfhPanelUserT<F>::SetAllRights(bool value)
{
    AllowArm = AllowBurglaryAlarmCancel = AllowCommandMode = AllowDisarm = AllowFireAlarmCancel = value;
    AllowRCArm = AllowRCDisarm = AllowRCOutputManagement = AllowSystemAlarmCancel = AllowZonesBypass = value;
}

// The captions of a panel's special users, in the order of their numbers
// after the ordinary users'.
inline constexpr const char* VfhSpecialUserCaptions[] = {"Админ.", "Админ.2", "Инженер", "Удалённый", "Система"};

// Chooses name, code, rights and control lists from the user's number. The numbers right after the
// ordinary users belong to special ones: with 32 ordinary users, 33 is the first of them. Any
// other number lands in the default branch.
template <class F>
void TVfhPanelUserT<F>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    // Widened: a number far below the special users' must not overflow.
    switch (static_cast<std::int64_t>(Id) - F::OrdinaryUsers) {
    // The special users' names are set whatever the caller gave. A code that is already there is
    // kept, and only an empty one becomes the default code.
    case 1:
        Name = VfhSpecialUserCaptions[0];
        if (Code.empty()) Code = DefaultCode();
        SetAllRights(true);
        GroupsControlType = OutputsControlType = vfhListAll;
        break;
    // Gets the same rights as the first special user but no default code, so its code stays as it
    // was.
    case 2:
        Name = VfhSpecialUserCaptions[1];
        SetAllRights(true);
        GroupsControlType = OutputsControlType = vfhListAll;
        break;
    case 3:
        Name = VfhSpecialUserCaptions[2];
        if (Code.empty()) Code = DefaultCode();
        // Families without OrdinaryUserRights keep the rights the user was built with. The control
        // lists below are set in any family.
        if constexpr (F::OrdinaryUserRights) SetAllRights(false);
        GroupsControlType = OutputsControlType = vfhListNone;
        break;
    case 4:
        Name = VfhSpecialUserCaptions[3];
        // In a family without OrdinaryUserRights only the name is set for this user, and the same
        // goes for the next one.
        if constexpr (F::OrdinaryUserRights) {
            SetAllRights(false);
            GroupsControlType = OutputsControlType = vfhListAll;
        }
        break;
    case 5:
        Name = VfhSpecialUserCaptions[4];
        if constexpr (F::OrdinaryUserRights) {
            SetAllRights(false);
            GroupsControlType = OutputsControlType = vfhListAll;
        }
        break;
    default:
        if constexpr (F::OrdinaryUserRemoteRights) {
            // Only a user made without a name takes the ordinary rights, the
            // remote-control ones included, over every group.
            if (!Name.empty()) break;
            // The name was empty, which marks a user made from scratch. One that came with a name,
            // for instance from a file, left the switch above with its rights untouched.
            Name = GetDefaultCaption(client);
            SetAllRights(false);
            AllowArm = AllowBurglaryAlarmCancel = AllowDisarm = AllowFireAlarmCancel = true;
            AllowRCArm = AllowRCDisarm = AllowRCOutputManagement = true;
            GroupsControlType = vfhListAll;
            OutputsControlType = vfhListNone;
            break;
        }
        // Here a given name is kept and the rights are set all the same, unlike in the branch
        // above.
        if (Name.empty()) Name = GetDefaultCaption(client);
        if constexpr (F::OrdinaryUserRights) {
            SetAllRights(false);
            AllowArm = AllowBurglaryAlarmCancel = AllowDisarm = AllowFireAlarmCancel = true;
            // Only listed groups count for this user, so without the record made below it could
            // control none.
            GroupsControlType = vfhListOnlyListed;
            OutputsControlType = vfhListNone;
            // Keeps the record to real ordinary numbers, as this branch is also reached by a
            // number of 0 or one beyond the special users.
            if (client && Id >= 1 && Id <= F::OrdinaryUsers) {
                // Group 1 of the user's own panel, when a store holds more than one.
                for (TObject* instance : client->GetInstances(F::Group::StaticClassInfo()))
                    if (static_cast<typename F::Group*>(instance)->Id == 1 &&
                        static_cast<typename F::Group*>(instance)->Device == Device) {
                        client->AddInstance(std::make_unique<typename F::UserGroupControl>(
                            static_cast<typename F::User*>(this), static_cast<typename F::Group*>(instance)));
                        // One record is enough; going on could only add a second one for the same
                        // user.
                        break;
                    }
            }
        }
        break;
    }
    // Reported only if the store already holds the user. The defaults may also be applied to one
    // that has not been added.
    if (client && client->ContainsInstance(this)) client->InstanceChanged(this);
}

template <class F>
void TVfhPanelUserT<F>::SetGroupsControlType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    // The "User" reference of the records tells which of them belong to this user. The same
    // pattern serves outputs' lists, where the reference is called "Output".
    if (VfhSetListKind(client, this, GroupsControlType, value, F::UserGroupControl::StaticClassInfo(), "User"))
        client->UpdateInstance(this);
}

template <class F>
void TVfhPanelUserT<F>::SetOutputsControlType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, OutputsControlType, value, F::UserOutputControl::StaticClassInfo(), "User"))
        client->UpdateInstance(this);
}

template <class F>
void TVfhPanelUserT<F>::WriteGroupsControlType(TObject* client, const TVfcDataContainer& value)
{
    SetGroupsControlType(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

template <class F>
void TVfhPanelUserT<F>::WriteOutputsControlType(TObject* client, const TVfcDataContainer& value)
{
    SetOutputsControlType(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

// Checks a code against those of the other users on the same panel. Users of another panel in the
// store are not compared, so both panels may use the same code.
template <class F>
void TVfhPanelUserT<F>::ValidateCode(TObject* client, TObject* instance, std::string& text)
{
    auto* user = static_cast<typename F::User*>(instance);
    // A family can bring its own check. When it does, that check replaces the general one
    // completely, including the comparison with other users.
    if constexpr (requires { F::CheckUserCode(VfhMeta::Client(client), user); }) {
        text = F::CheckUserCode(VfhMeta::Client(client), user);
        return;
    }
    std::vector<std::string> others;
    for (auto* other : VfhSelect<typename F::User>(
             VfhMeta::Client(client), [&](typename F::User* u) { return u != user && u->Device == user->Device; }))
        others.push_back(other->Code);
    // Whether an empty code is acceptable depends on the user, so the user is asked through
    // MayHaveNoCode and the answer passed on.
    text = VfhCheckUserCode(user->Code, others, user->MayHaveNoCode());
}

template <class F>
TVfcEditor* TVfhPanelUserT<F>::CodeEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    // The editor is made from the present code. Without an instance it is made from an empty one
    // instead of reading through a null pointer.
    auto* user = static_cast<typename F::User*>(instance);
    return VfhUserCodeEditor(user ? user->Code : std::string());
}

template <class F>
TVfcEditor* TVfhPanelUserT<F>::RightEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*)
{
    return new TVfcEditorBoolean();
}

namespace VfhMeta {
// The special users whose rights the panel fixes (and a read does not take).
template <class F>
bool UserRightsFixed(TObject*, TObject* instance)
{
    const std::int32_t id = static_cast<typename F::User*>(instance)->Id;
    // A family may say itself whose rights are fixed. Otherwise it is Admin and Engineer, the same
    // two to whom ControlKindEditor offers a single choice.
    if constexpr (requires { F::UserRightsFixed(id); })
        return F::UserRightsFixed(id);
    else
        return id == TVfhPanelUserT<F>::Admin || id == TVfhPanelUserT<F>::Engineer;
}
} // namespace VfhMeta

// Admin and Engineer get a list with one entry, so their control kind cannot be moved to another
// value; the remaining users choose among four.
template <class F>
TVfcEditor* TVfhPanelUserT<F>::ControlKindEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    auto* user = static_cast<typename F::User*>(instance);
    const auto& captions = VfhListKindCaptions();
    if (user->Id == Admin) return TVfcEditorLookup::CreateWithNames(0, 0, {captions[0]});
    if (user->Id == Engineer) return TVfcEditorLookup::CreateWithNames(3, 3, {captions[3]});
    return TVfcEditorLookup::CreateWithNames(0, 3, captions);
}

template <class F>
TVfcEditor* TVfhPanelUserT<F>::IdEditor(TObject*, TObject* client, TObject* instance,
                                        const TVfcMetadataAttribute* attribute)
{
    // The special users keep their numbers (the Id rule): an ordinary user
    // takes an ordinary number only.
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, F::OrdinaryUsers);
}

template <class F>
void TVfhPanelUserT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelUserT<F>;
    using namespace VfhMeta;
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    // The special users hold slots of their own, which no ordinary user takes.
    FixedWhen<&IdWithin<T, T::Admin, T::System>>(c, {"Id"});
    auto* code = VfcAttribute<&T::Code>(*c, "Code", "PIN Код");
    // Uses an event rather than one fixed editor, because the editor depends on the code the user
    // has at present.
    Editor(c, "Code", TVfcAttributeEditorEvent::FromFunction<&T::CodeEditor>());
    TVfcMetadataAttributeValidation::Create(*code, *c, TVfcAttributeValidationEvent::FromFunction<&T::ValidateCode>());
    // Numbers and codes are unique among the users of a panel.
    c->ValidatedWith(F::User::StaticClassInfo(), {"Id", "Device", "Code"});
    // The rights are declared without a default editor and share this one event; rightAttribute
    // attaches it to each of them as it is declared.
    const auto right = TVfcAttributeEditorEvent::FromFunction<&T::RightEditor>();
    auto rightAttribute = [&](auto* attribute) { TVfcMetadataAttributeEditor::Create(*attribute, *c, right); };
    rightAttribute(
        VfcAttribute<&T::AllowArm>(*c, "AllowArm", "Постановка под охрану", {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowBurglaryAlarmCancel>(*c, "AllowBurglaryAlarmCancel", "Отмена охранной тревоги",
                                                              {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowCommandMode>(*c, "AllowCommandMode", "Вход в командный режим",
                                                      {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(
        VfcAttribute<&T::AllowDisarm>(*c, "AllowDisarm", "Снятие с охраны", {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowFireAlarmCancel>(*c, "AllowFireAlarmCancel", "Отмена пожарной тревоги",
                                                          {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowRCArm>(*c, "AllowRCArm", "Постановка под охрану с ПДУ",
                                                {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowRCDisarm>(*c, "AllowRCDisarm", "Снятие с охраны посредством ПДУ",
                                                   {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowRCOutputManagement>(*c, "AllowRCOutputManagement", "Управление выходом с ПДУ",
                                                             {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowSystemAlarmCancel>(*c, "AllowSystemAlarmCancel", "Отмена системной тревоги",
                                                            {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(
        VfcAttribute<&T::AllowZonesBypass>(*c, "AllowZonesBypass", "Пропуск зон", {.Flags = vfcAttrNoDefaultEditor}));
    // The captions name the stored kind, while what can be chosen depends on the user and comes
    // from ControlKindEditor below.
    VfcAttribute<&T::GroupsControlType, &T::WriteGroupsControlType>(
        *c, "GroupsControlType", "Управление разделами",
        {.Captions = VfhListKindCaptions(), .Flags = vfcAttrNoDefaultEditor});
    Editor(c, "GroupsControlType", TVfcAttributeEditorEvent::FromFunction<&T::ControlKindEditor>());
    VfhMeta::ItemName<T, F>(c);
    VfcAttribute<&T::OutputsControlType, &T::WriteOutputsControlType>(
        *c, "OutputsControlType", "Управление выходами",
        {.Captions = VfhListKindCaptions(), .Flags = vfcAttrNoDefaultEditor});
    Editor(c, "OutputsControlType", TVfcAttributeEditorEvent::FromFunction<&T::ControlKindEditor>());
    // Names the ten rights that SetAllRights sets. They are given as text, so a renamed right must
    // be changed here by hand.
    FixedWhen<&UserRightsFixed<F>>(c, {"AllowArm", "AllowBurglaryAlarmCancel", "AllowCommandMode", "AllowDisarm",
                                       "AllowFireAlarmCancel", "AllowRCArm", "AllowRCDisarm", "AllowRCOutputManagement",
                                       "AllowSystemAlarmCancel", "AllowZonesBypass"});
}

template <class F>
void TVfhPanelUserGroupControlBase<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelUserGroupControlBase<F>;
    // "Group" and "User" are also the names TShape and SetGroupsControlType use to find these
    // references.
    VfcAttribute<&T::Group>(*c, "Group", "Раздел", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::User>(*c, "User", "Хозорган", {.Reference = vfcRefCascadeUp});
}

template <class F>
void TVfhPanelUserOutputControlBase<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelUserOutputControlBase<F>;
    VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::User>(*c, "User", "Хозорган", {.Reference = vfcRefCascadeUp});
}

// ---------------------------------------------------------------- zones

// The module of a family with modules that carries the zone number.
template <class F>
bool VfhPanelFindZoneModule(TVfcStorageAbstractClient* client, typename F::Panel* panel, std::int32_t id,
                            TVfhNativeDevice*& device)
{
    // Wireless modules are asked first, as they carry their range themselves. A number inside the
    // range, both ends included, belongs to that module.
    for (TObject* instance : client->GetInstances(F::ExpansionIstrin::StaticClassInfo())) {
        auto* module = static_cast<typename F::ExpansionIstrin*>(instance);
        if (module->Master == panel && module->FirstZoneId <= id && module->LastZoneId >= id) {
            device = module;
            return true;
        }
    }
    // Without this test a panel zone could be taken for a module's: with 8 panel zones, number 5
    // gives (5 - 8 - 1) / 8 = 0 after truncation, and so module 1.
    if (id > F::PanelZones) {
        // Wired modules hold eight zones each, numbered on from the panel's. With 8 panel zones,
        // 16 gives 7 / 8 + 1 = 1 and 17 gives 8 / 8 + 1 = 2.
        const std::int32_t wired = (id - F::PanelZones - 1) / 8 + 1;
        for (TObject* instance : client->GetInstances(F::ExpansionLormand::StaticClassInfo())) {
            auto* module = static_cast<typename F::ExpansionLormand*>(instance);
            if (module->Master == panel && module->Id == wired) {
                device = module;
                return true;
            }
        }
    }
    // No module carries the number. device is left as it was, which FindManagingDevice has set to
    // null beforehand.
    return false;
}

// Finds the device a zone number belongs to: the panel for its own range, otherwise the module
// covering the number. On failure device is null, so it can be tested as well as the result.
template <class F>
bool TVfhPanelZoneT<F>::FindManagingDevice(TVfcStorageAbstractClient* client, typename F::Panel* panel, std::int32_t id,
                                           TVfhNativeDevice*& device)
{
    device = nullptr;
    // The panel's own range needs no search. A null panel yields false here, not a null device
    // reported as found.
    if (id >= 1 && id <= F::PanelZones) {
        device = panel;
        return device != nullptr;
    }
    // A family whose zones all sit on the panel has no modules to ask, so the search is not even
    // compiled for it.
    if constexpr (TVfhPanelTables<F>::ZonesOnPanel)
        return false;
    else
        return VfhPanelFindZoneModule<F>(client, panel, id, device);
}

template <class F>
bool TVfhPanelZoneT<F>::HasManagingDevice(TVfcStorageAbstractClient* client, typename F::Panel* panel, std::int32_t id)
{
    // For callers who want to know whether a number is usable without failing, in contrast to
    // GetManagingDevice.
    TVfhNativeDevice* device = nullptr;
    return FindManagingDevice(client, panel, id, device);
}

template <class F>
TVfhNativeDevice* TVfhPanelZoneT<F>::GetManagingDevice(TVfcStorageAbstractClient* client, typename F::Panel* panel,
                                                       std::int32_t id)
{
    TVfhNativeDevice* device = nullptr;
    // A number that no device carries is a mistake of the caller at this point, so it ends in an
    // assertion. Numbers that may be wrong are to be tested with HasManagingDevice first.
    if (!FindManagingDevice(client, panel, id, device)) AssertionFailure(F::Unit, __LINE__);
    return device;
}

// Gives the panel behind the zone, also for a zone on a module. The families without modules take
// the first branch, as VfhPanelOf names F::Expansion and is meant for families that have it.
template <class F>
TVfhNativeDevice* TVfhPanelZoneT<F>::GetManagedBy() const
{
    if constexpr (!VfhPanelHasExpansions<F>())
        return Device;
    else
        return VfhPanelOf<F>(Device);
}

template <class F>
typename F::Panel* TVfhPanelZoneT<F>::GetZonePanel(TObject* zone)
{
    // Anything but a zone is a mistake of the caller and asserts. A zone whose device leads to no
    // panel of this family is an ordinary case and gives null.
    if (!zone || !zone->InheritsFrom(F::Zone::StaticClassInfo())) AssertionFailure(F::Unit, __LINE__);
    TVfhNativeDevice* panel = static_cast<typename F::Zone*>(zone)->GetManagedBy();
    return panel && panel->InheritsFrom(F::Panel::StaticClassInfo()) ? static_cast<typename F::Panel*>(panel) : nullptr;
}

template <class F>
typename F::Zone* TVfhPanelZoneT<F>::Create(TVfcStorageAbstractClient* client, typename F::Group* group,
                                            std::int32_t id, std::uint8_t zoneType, std::string name)
{
    // A family without groups has no use for this overload; calling it there fails at run time,
    // while the body still compiles.
    if constexpr (VfhPanelHasGroups<F>()) {
        VFC_ASSERT(client && group);
        auto* panel = static_cast<typename F::Panel*>(group->Device);
        // Found before the zone is made: an unsuitable number then fails with nothing stored yet.
        TVfhNativeDevice* device = GetManagingDevice(client, panel, id);
        auto* zone = VfhStoreWithDefaults<typename F::Zone>(client, client, device, id, std::move(name));
        zone->Group = group;
        // The defaults have given the zone a type and the common attributes already, so this step
        // exchanges them where the wanted type needs others.
        zone->SetZoneType(client, zoneType);
        // Needed for the group: SetZoneType returns without a report when the zone already has the
        // wanted type, and the group assigned above would go unreported.
        client->UpdateInstance(zone);
        return zone;
    } else {
        AssertionFailure(F::Unit, __LINE__);
    }
}

template <class F>
typename F::Zone* TVfhPanelZoneT<F>::Create(TVfcStorageAbstractClient* client, std::uint8_t zoneType,
                                            std::int32_t id, std::string name, typename F::Panel* panel)
{
    VFC_ASSERT(client && panel);
    TVfhNativeDevice* device = GetManagingDevice(client, panel, id);
    auto* zone = VfhStoreWithDefaults<typename F::Zone>(client, client, device, id, std::move(name));
    // No field was set by hand since the defaults, so SetZoneType's own report is enough and none
    // follows here.
    zone->SetZoneType(client, zoneType);
    return zone;
}

template <class F>
void TVfhPanelZoneT<F>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    // A zone that already carries attributes (made by a file reader) keeps
    // them and its type together: replacing one without the other would
    // leave an arm zone with ordinary attributes and an orphan object.
    if (client && !Attributes) {
        ZoneType = VfhZoneTypeNoDelay;
        auto attributes = std::make_unique<typename F::ZoneAttributesCommon>();
        // The type was set just above, so these come out as true and false. They are written in
        // terms of the type to follow the same rule as VfhSwitchZoneAttributes.
        attributes->AllowAlarmsOverflowCounter = ZoneType != VfhZoneTypePanicButton;
        attributes->AllowForcedArm = ZoneType == VfhZoneTypeCorridor;
        Attributes = client->AddInstance(std::move(attributes));
    }
    // Stands outside the condition: a zone that kept its attributes still gets a name if it has
    // none.
    if (Name.empty()) Name = GetDefaultCaption(client);
    VfhStore(client, this);
}

// The attribute set a zone type needs: the arm set for an arm zone, else the
// common set with the type's defaults; a set of the right kind stays as it
// is. Returns the set replaced, to be deleted once the zone is stored.
template <class TArm, class TCommon, class TBase>
TBase* VfhSwitchZoneAttributes(TVfcStorageAbstractClient* client, TBase*& attributes, std::uint8_t type)
{
    // attributes refers to the zone's own pointer, which already names the new set on return. The
    // result stays null if nothing was exchanged or there was no set before, and the caller then
    // has nothing to delete.
    TBase* replaced = nullptr;
    if (type == VfhZoneTypeArm) {
        if (!attributes || !attributes->InheritsFrom(TArm::StaticClassInfo())) {
            replaced = attributes;
            attributes = client->AddInstance(std::make_unique<TArm>());
        }
    } else if (!attributes || !attributes->InheritsFrom(TCommon::StaticClassInfo())) {
        replaced = attributes;
        auto common = std::make_unique<TCommon>();
        // The type's own defaults: forced arming starts on for a corridor zone, and the alarm
        // counter starts on for any type but the panic button. Settings of the replaced set are
        // not carried over.
        common->AllowForcedArm = type == VfhZoneTypeCorridor;
        common->AllowAlarmsOverflowCounter = type != VfhZoneTypePanicButton;
        common->AllowBypass = false;
        attributes = client->AddInstance(std::move(common));
    }
    return replaced;
}

template <class F>
void TVfhPanelZoneT<F>::SetZoneType(TVfcStorageAbstractClient* client, std::uint8_t type)
{
    VFC_ASSERT(client);
    // The type alone is not enough to stop here: a zone without attributes still has to be given a
    // set, even if its type is already right.
    if (type == ZoneType && Attributes) return;
    ZoneType = type;
    typename F::ZoneAttributes* replaced =
        VfhSwitchZoneAttributes<typename F::ZoneAttributesArm, typename F::ZoneAttributesCommon>(client, Attributes,
                                                                                              type);
    // The zone is reported with its new set before the old one is deleted, so that the stored zone
    // no longer names the old object when it goes.
    client->UpdateInstance(this);
    if (replaced) client->DeleteInstance(replaced);
}

// A new number can mean another device: moved from a panel number to one in a module's range, the
// zone changes its Device as well. Without a client only the number is set, since the modules
// could not be looked up.
template <class F>
void TVfhPanelZoneT<F>::SetId(std::int32_t number, TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::SetId(number, client);
    if (!client) return;
    auto* panel = GetZonePanel(this);
    TVfhNativeDevice* device = nullptr;
    // If no device carries the number, or the panel is unknown, the zone keeps its present device.
    // The number has been changed by then in any case.
    if (panel && FindManagingDevice(client, panel, number, device) && device != Device) Device = device;
    VfhStore(client, this);
}

template <class F>
std::string TVfhPanelZoneT<F>::ToString() const
{
    return VfhNameAndCaption(Name, Caption);
}

template <class F>
void TVfhPanelZoneT<F>::WriteZoneType(TObject* client, const TVfcDataContainer& value)
{
    SetZoneType(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

template <class F>
void TVfhPanelZoneT<F>::ReadManagedBy(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorInstance::FromValue(GetManagedBy());
}

template <class F>
TVfcEditor* TVfhPanelZoneT<F>::IdEditor(TObject*, TObject* client, TObject* instance,
                                        const TVfcMetadataAttribute* attribute)
{
    // Zones numbered on the panel alone: each number is taken once.
    if constexpr (TVfhPanelTables<F>::ZonesOnPanel)
        return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, F::PanelZones,
                                                           &instance->GetClassInfo());
    else
        return TVfhEditorRecomputedLine::Create<TVfhEditorPanelZoneIdT<F>>(client, instance);
}

// The test for groups keeps F::Group out of the compilation for families that have none; for these
// the editor is simply null.
template <class F>
TVfcEditor* TVfhPanelZoneT<F>::GroupEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    if constexpr (!VfhPanelHasGroups<F>()) {
        return nullptr;
    } else {
        // Without captures, so that it can be passed on as a function pointer. It goes through
        // GetManagedBy, and a zone on a module is thus offered the groups of its panel.
        auto panelOf = [](TObject* zone) { return static_cast<typename F::Zone*>(zone)->GetManagedBy(); };
        return TVfcEditorLookupInstanceMonitored::Create<TVfhEditorPanelGroupChoiceT<F>>(
            client, instance, panelOf(instance), std::string(), +panelOf);
    }
}

template <class F>
void TVfhPanelZoneT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelZoneT<F>;
    using namespace VfhMeta;
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    // A zone's number is unique among the zones, or within what the devices
    // managing zones offer.
    c->ValidatedWith(F::Zone::StaticClassInfo(), {"Id", "Device"});
    // Named without attributes, because zone numbers depend on several fields of the modules:
    // their number, their range and the panel they belong to.
    c->ValidatedWith(TVfhNativeDevice::StaticClassInfo());
    VfcAttribute<&T::Attributes>(*c, "Attributes", "Атрибуты зоны", {.Reference = vfcRefOwned});
    if constexpr (VfhPanelHasGroups<F>()) {
        VfcAttribute<&T::Group>(*c, "Group", "Раздел", {.Reference = vfcRefCascadeUp});
        Editor(c, "Group", TVfcAttributeEditorEvent::FromFunction<&T::GroupEditor>());
        // The group is one of the panel managing the zone.
        c->ValidatedWith(F::Group::StaticClassInfo());
    }
    VfhMeta::ItemName<T, F>(c);
    auto* type = VfcAttribute<&T::ZoneType, &T::WriteZoneType>(
        *c, "ZoneType", TVfhPanelTables<F>::ZoneTypeCaption,
        {.Captions = VfhZoneTypeCaptions(), .Flags = vfcAttrNoDefaultEditor});
    // Offers only the types the family's panel has, while the captions above cover the whole list,
    // so a stored type outside the offer is still shown by name.
    auto* lookup = new TVfcEditorLookup();
    for (std::uint8_t value = 0; value < VfhZoneTypeCaptions().size(); ++value)
        if (TVfhPanelTables<F>::OffersZoneType(value)) lookup->AddItem(value, VfhZoneTypeCaptions()[value], value);
    TVfcMetadataAttributeEditorStatic::Create(*type, *c, lookup);
    auto* managedBy = TVfcMetadataObjectAttribute::Create(
        *c, "ManagedBy", TVfcMetadataAttributeAccessorCalculated::Create(TGetter::Bind<&T::ReadManagedBy>()),
        TVfhNativeDevice::StaticClassInfo(), 0);
    managedBy->Caption = "Управляется";
}

// ---------------------------------------------------------------- holidays

template <class F>
void TVfhPanelScheduleHolidayT<F>::SetMonth(TVfcStorageAbstractClient* client, std::uint8_t month)
{
    VFC_ASSERT(client);
    if (month == Month) return;
    // The day is fitted to the new month before the month is set: 31 in a month of 30 days becomes
    // 30. A shorter day is left alone, and moving on to a longer month does not bring the old day
    // back.
    const std::int32_t days = VfhHolidayMonthDays(month);
    if (Day > days) Day = static_cast<std::uint8_t>(days);
    Month = month;
    VfhStore(client, this);
}

template <class F>
void TVfhPanelScheduleHolidayT<F>::WriteMonth(TObject* client, const TVfcDataContainer& value)
{
    SetMonth(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

// The key is calculated from the holiday's date at each read, so it has no writer.
template <class F>
void TVfhPanelScheduleHolidayT<F>::ReadDateKey(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorOrdinal16U::FromValue(GetDateKey());
}

template <class F>
void TVfhPanelScheduleHolidayT<F>::InitializeInstance(TObject*, bool added)
{
    // Gives a fresh holiday the current month as its starting point. When added is true the
    // instance keeps the month it has, so one that comes with a date is not changed.
    if (!added) Month = CurrentMonth();
}

template <class F>
TVfcEditor* TVfhPanelScheduleHolidayT<F>::DayEditor(TObject*, TObject* client, TObject* instance,
                                                    const TVfcMetadataAttribute*)
{
    // The free days depend on the month and on the other holidays, so the editor computes them
    // instead of using a fixed range.
    return TVfhEditorRecomputedLine::Create<TVfhEditorPanelScheduleHolidayDayT<F>>(client, instance);
}

template <class F>
TVfcEditor* TVfhPanelScheduleHolidayT<F>::IdEditor(TObject*, TObject* client, TObject* instance,
                                                   const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, MaxHolidays);
}

template <class F>
void TVfhPanelScheduleHolidayT<F>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelScheduleHolidayT<F>;
    using namespace VfhMeta;
    VfcAttribute<&T::Day>(*c, "Day", "День");
    Editor(c, "Day", TVfcAttributeEditorEvent::FromFunction<&T::DayEditor>());
    VfcAttribute<&T::Id>(*c, "Id", "№");
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    std::vector<std::string> months{"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                    "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // Months count from 1, hence Low. Without it the captions would start at 0 and month 1 would
    // be shown as "Февраль".
    auto* month = VfcAttribute<&T::Month, &T::WriteMonth>(
        *c, "Month", "Месяц", {.Captions = months, .Low = 1, .Flags = vfcAttrNoDefaultEditor});
    // The range 1 to 12 must agree with Low above and with the twelve captions.
    TVfcMetadataAttributeEditorStatic::Create(*month, *c, TVfcEditorLookup::CreateWithNames(1, 12, months, 1));
    VfcAttribute<&T::Schedule>(*c, "Schedule", "Расписания", {.Reference = vfcRefCascadeUp});
    VfcCalculatedAttribute<std::uint16_t, &T::ReadDateKey>(*c, "DateKey", "№");
}

// Called through a pointer, one for each family, so that another source for the month can be put
// in its place; VfhCurrentMonth serves by default.
template <class F>
std::uint8_t (*TVfhPanelScheduleHolidayT<F>::CurrentMonth)() = &VfhCurrentMonth;

// ---------------------------------------------------------------- registration

template <class F>
void VfhRegisterPanelFamilyMetadata(TVfcMetadataCatalogue& catalogue)
{
    using namespace VfhMeta;
    using TPanel = typename F::Panel;
    // A panel object is made here just to ask for its model name and is dropped at once. It is not
    // stored, so it gets none of the defaults.
    Class<TPanel, &TPanel::RegisterAttributes>(catalogue, "Настройки устройства " + TPanel().GetModelName());
    Class<typename F::EventsDelivery, &TVfhPanelEventsDeliveryBase::RegisterAttributes>(catalogue,
                                                                                        "Доставка извещений");
    Class<typename F::Expansion, &F::Expansion::RegisterAttributes>(catalogue, "Модуль расширения");
    // Registers a module class under the model name from the device descriptor of its type, so
    // module captions are not repeated here. As T is not a function argument, the calls have to
    // spell out the template operator.
    auto module = [&]<class T, void (*A)(TVfcMetadataClass*)>() {
        Class<T, A>(catalogue, std::string(GetDeviceDescriptor(T::ExpansionTypeId).GetModelName()));
    };
    module.template operator()<typename F::ExpansionJorral, &F::ExpansionJorral::RegisterAttributes>();
    module.template operator()<typename F::ExpansionLormand, &F::ExpansionLormand::RegisterAttributes>();
    // Adds no attributes of its own; those common to modules are registered with F::Expansion.
    module.template operator()<typename F::ExpansionMirvane, &NoAttributes>();
    module.template operator()<typename F::ExpansionKalvet, &F::ExpansionKalvet::RegisterAttributes>();
    module.template operator()<typename F::ExpansionIstrin, &F::ExpansionIstrin::RegisterAttributes>();
    module.template operator()<typename F::ExpansionNorvath, &F::ExpansionNorvath::RegisterAttributes>();
    Class<typename F::ExpansionNorvathSim, &TVfhPanelExpansionNorvathSimBase::RegisterAttributes>(catalogue,
                                                                                                  "Настройки SIM");
    module.template operator()<typename F::ExpansionPardel, &NoAttributes>();
    Class<typename F::Group, &F::Group::RegisterAttributes>(catalogue, "Раздел");
    Class<typename F::GroupsLinkage, &F::GroupsLinkage::RegisterAttributes>(catalogue, "Назначение ведущего раздела");
    // The optional classes are registered under the same traits flags that decide whether a new
    // panel creates them. The two have to agree, or the store would hold objects the catalogue
    // does not know.
    if constexpr (TVfhPanelTables<F>::HasBridge)
        Class<typename F::Bridge, &TVfhPanelBridgeBase::RegisterAttributes>(catalogue, "Настройки канала сопряжения");
    if constexpr (F::HasLine)
        Class<typename F::Line, &TVfhPanelLineBase::RegisterAttributes>(catalogue, "Настройки телефонной линии");
    Class<typename F::Output, &F::Output::RegisterAttributes>(catalogue, "Выход");
    Class<typename F::OutputReactionGroup, &F::OutputReactionGroup::RegisterAttributes>(catalogue,
                                                                                        "Реакция на разделы");
    Class<typename F::OutputReactionTrouble, &F::OutputReactionTrouble::RegisterAttributes>(catalogue,
                                                                                            "Реакция на неисправности");
    Class<typename F::OutputReactionZone, &F::OutputReactionZone::RegisterAttributes>(catalogue, "Реакция на зоны");
    Class<typename F::PhoneNumberCallback, &F::PhoneNumberCallback::RegisterAttributes>(catalogue,
                                                                                        "Номер для обратных команд");
    Class<typename F::PhoneNumberGsm, &F::PhoneNumberGsm::RegisterAttributes>(catalogue, "GSM номер");
    Class<typename F::PhoneNumberSms, &F::PhoneNumberSms::RegisterAttributes>(catalogue, "SMS номер");
    if constexpr (F::HasLine)
        Class<typename F::PhoneNumberLine, &F::PhoneNumberLine::RegisterAttributes>(catalogue, "PSTN номер");
    Class<typename F::Sensor, &F::Sensor::RegisterAttributes>(catalogue, "Датчик");
    Class<typename F::RemoteControl, &F::RemoteControl::RegisterAttributes>(catalogue, "Брелок");
    Class<typename F::RemoteControlKey, &F::RemoteControlKey::RegisterAttributes>(catalogue, "Кнопка");
    Class<typename F::User, &F::User::RegisterAttributes>(catalogue, "Хозорган");
    Class<typename F::UserGroupControl, &F::UserGroupControl::RegisterAttributes>(catalogue,
                                                                                  "Назначение раздела хозоргану");
    Class<typename F::UserOutputControl, &F::UserOutputControl::RegisterAttributes>(catalogue,
                                                                                    "Назначение выхода хозоргану");
    Class<typename F::Zone, &F::Zone::RegisterAttributes>(catalogue, "Зона");
    // The common base of the two zone attribute sets, which is also the type of the zone's
    // Attributes reference. Its entry has no attributes; they come with the two classes below.
    Class<typename F::ZoneAttributes, &NoAttributes>(catalogue, "Атрибуты зоны");
    Class<typename F::ZoneAttributesArm, &F::ZoneAttributesArm::RegisterAttributes>(catalogue,
                                                                                    "Атрибуты зоны постановки/снятия");
    Class<typename F::ZoneAttributesCommon, &F::ZoneAttributesCommon::RegisterAttributes>(catalogue,
                                                                                          "Атрибуты обычной зоны");
    if constexpr (F::HasSchedule) {
        Class<typename F::Schedule, &TVfhPanelScheduleBase::RegisterAttributes>(catalogue, "Расписания");
        TVfcMetadataClass* holiday = Class<typename F::Holiday, &F::Holiday::RegisterAttributes>(catalogue, "Праздник");
        // Connects new holidays with InitializeInstance, which sets their starting month. The
        // catalogue class is needed for this, which is why this registration keeps the result.
        holiday->InitializeCallback =
            VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfhPanelScheduleHolidayT<F>::InitializeInstance>();
    }
}

template <class F>
void VfhRegisterPanelFamilyIcons(bool eventsDeliveryIcon)
{
    // Adds the common prefix, so the lines below give only the last part of the resource name.
    auto icon = [](const ClassInfo& cls, const char* word) {
        TVfaClassIconIds::Register(cls, std::string("Vek.Hardware.Presentation.Common.") + word);
    };
    icon(F::Panel::StaticClassInfo(), "Settings");
    // Left to the caller through the flag, as not every family wants an icon for this class.
    if (eventsDeliveryIcon) icon(F::EventsDelivery::StaticClassInfo(), "Bell");
    icon(F::Expansion::StaticClassInfo(), "Modules");
    icon(F::ExpansionJorral::StaticClassInfo(), "ModuleKeyboards");
    icon(F::ExpansionLormand::StaticClassInfo(), "ModuleWiredZones");
    icon(F::ExpansionMirvane::StaticClassInfo(), "ModuleTransistorOutputs");
    icon(F::ExpansionKalvet::StaticClassInfo(), "ModuleEthernet");
    icon(F::ExpansionIstrin::StaticClassInfo(), "ModuleWirelessZones");
    icon(F::ExpansionNorvath::StaticClassInfo(), "ModuleGsmGprs");
    icon(F::ExpansionPardel::StaticClassInfo(), "ModuleRelayOutputs");
    icon(F::Group::StaticClassInfo(), "Groups");
    icon(F::GroupsLinkage::StaticClassInfo(), "Groups");
    if constexpr (F::HasLine) icon(F::Line::StaticClassInfo(), "Bell");
    icon(F::Output::StaticClassInfo(), "Outputs");
    // Association classes take the icon of what they point to, groups or zones here; the trouble
    // association has no object to point to and uses that of the outputs.
    icon(F::OutputReactionGroup::StaticClassInfo(), "Groups");
    icon(F::OutputReactionTrouble::StaticClassInfo(), "Outputs");
    icon(F::OutputReactionZone::StaticClassInfo(), "Zones");
    icon(F::PhoneNumberCallback::StaticClassInfo(), "PhoneNumbers");
    icon(F::PhoneNumberGsm::StaticClassInfo(), "PhoneNumbers");
    icon(F::PhoneNumberSms::StaticClassInfo(), "PhoneNumbers");
    if constexpr (F::HasLine) icon(F::PhoneNumberLine::StaticClassInfo(), "PhoneNumbers");
    icon(F::Sensor::StaticClassInfo(), "Sensors");
    icon(F::RemoteControl::StaticClassInfo(), "RemoteControls");
    icon(F::RemoteControlKey::StaticClassInfo(), "RemoteControlKey");
    icon(F::User::StaticClassInfo(), "Users");
    icon(F::UserGroupControl::StaticClassInfo(), "Groups");
    icon(F::UserOutputControl::StaticClassInfo(), "Outputs");
    icon(F::Zone::StaticClassInfo(), "Zones");
    icon(F::ZoneAttributes::StaticClassInfo(), "Zones");
    // Schedule classes are touched only where the traits have them, as in the metadata
    // registration.
    if constexpr (F::HasSchedule) {
        icon(F::Schedule::StaticClassInfo(), "Schedule");
        icon(F::Holiday::StaticClassInfo(), "ScheduleHoliday");
    }
}

} // namespace Vek
