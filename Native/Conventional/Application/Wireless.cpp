/*
 * Holds the parts of the radio panels' layer that do not depend on a family: caption and class
 * tables indexed by the panel's type numbers, the translation between radio addresses and device
 * kinds, and the editors, visualizers and attribute registrations that the panel items use. The
 * reaction and trouble captions are cut from the wired panels' lists, so a change of order there
 * moves the entries here. Text rules follow how the panel stores a value, such as F filling in
 * codes and the end byte of SIM texts.
 */
#include "Native/Conventional/Application/Wireless.h"

#include <algorithm>
#include <cctype>

#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

// Puts the type where VfhWirelessAddressKind reads it back. Type 131 with the default kept bytes
// gives 00 08 83 FF FF FF.
std::string VfhWirelessTableSerial(std::uint8_t typeCode, const std::array<std::uint8_t, 3>& kept)
{
    return MacAddressToText({0x00, 0x08, typeCode, kept[0], kept[1], kept[2]});
}

// The first matching entry wins. Table codes are single bytes, so a code above 255 finds nothing
// and gives None.
TVfhWirelessKind VfhWirelessKindOf(std::span<const TVfhWirelessTypeCode> table, std::uint32_t code) noexcept
{
    for (const TVfhWirelessTypeCode& entry : table)
        if (entry.Code == code) return entry.Kind;
    return TVfhWirelessKind::None;
}

bool VfhWirelessAddressKind(const std::array<std::uint8_t, 6>& address, std::span<const TVfhWirelessTypeCode> table,
                            std::uint8_t& typeCode, TVfhWirelessKind& kind) noexcept
{
    // Both results are cleared first, so an address with another prefix leaves 0 and None and no
    // value from an earlier call. With the right prefix but an unknown type 0x83, the caller gets
    // 131, None and false.
    typeCode = 0;
    kind = TVfhWirelessKind::None;
    if (address[0] != 0 || address[1] != 8) return false;
    typeCode = address[2];
    kind = VfhWirelessKindOf(table, typeCode);
    return kind != TVfhWirelessKind::None;
}

const std::vector<std::string>& VfhWirelessReactionTypeCaptions()
{
    // The wired panels' first thirteen, then the valve and "off"; status last.
    static const std::vector<std::string> captions = [] {
        const std::vector<std::string>& wired = VfhReactionTypeCaptions();
        std::vector<std::string> texts(wired.begin(), wired.begin() + 13);
        // The valve becomes 13, "off" 14 and the wired entry 13 moves to 15. The class table below
        // and VfhWirelessOutputKept use these same positions, so all three must change together.
        texts.insert(texts.end(), {"Клапан", "Отключен", wired[13]});
        return texts;
    }();
    return captions;
}

std::uint8_t VfhWirelessReactionClass(std::uint8_t reactionType) noexcept
{
    // Indexed by reaction type: 7 gives 2 (troubles), 8 gives 1 (groups), 13 gives 3. A type of 16
    // or more is past the table and counts as using no list.
    static constexpr std::uint8_t classes[] = {0, 3, 3, 3, 3, 3, 3, 2, 1, 1, 0, 3, 3, 3, 0, 1};
    return reactionType < std::size(classes) ? classes[reactionType] : 0;
}

const std::vector<std::string>& VfhWirelessTroubleTypeCaptions()
{
    // The wired panels' troubles without the wired sensor and the loop.
    static const std::vector<std::string> captions = [] {
        std::vector<std::string> texts;
        const std::vector<std::string>& wired = VfhTroubleTypeCaptions();
        // Entries 1 and 11 are skipped, so positions shift: wired 2 becomes 1 here and wired 12
        // becomes 10. A radio trouble number must therefore not be used as an index into the wired
        // captions.
        for (std::size_t i : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}) texts.push_back(wired[i]);
        return texts;
    }();
    return captions;
}

bool VfhWirelessZoneTypeOffered(std::uint8_t type) noexcept { return type != 16 && type != 21 && type != 22; }

// Alarm cancel (9) answers false although it may name a group, so code that cares about it has to
// test VfhActionAlarmCancel as well.
bool VfhIsGroupAction(std::uint8_t action) noexcept
{
    return action == 1 || action == 2 || action == 7 || action == 10 || action == 11;
}

std::string VfhUserCodeLengthMessage()
{
    std::string text(SVfhUserCodeLength);
    // The text must contain "%d": without it find returns npos and replace throws
    // std::out_of_range.
    text.replace(text.find("%d"), 2, "6");
    return text;
}

TVfcEditor* VfhCreateSelectionTypeLookup()
{
    // Each list kind serves both as the item's value and as the index of its caption, so the
    // captions must stay in the order of the vfhList constants.
    auto* lookup = new TVfcEditorLookup(1);
    const auto& captions = VfhListKindCaptions();
    lookup->AddItem(vfhListAll, captions[vfhListAll], 0);
    lookup->AddItem(vfhListNone, captions[vfhListNone], 1);
    lookup->AddItem(vfhListOnlyListed, captions[vfhListOnlyListed], 2);
    return lookup;
}

void TVfhWirelessEventsDeliveryBase::RegisterAttributes(TVfcMetadataClass* c)
{
    RegisterAttributesWith(c, {"Не используется", "GSM DTMF", "Bell 110"});
}

std::string VfhRadioTableFullMessage(std::int32_t slots, std::size_t count)
{
    return "Прибор вмещает не более " + std::to_string(slots) + " радиоустройств, зарегистрировано " +
           std::to_string(count) + ": удалите лишние";
}

namespace {

// A SIM login or password: the panel keeps it over two fields and ends it at
// a byte 0xFF as at a 0, and 0xFF is "я" in the code page it is written in,
// so a text holding "я" would come back cut there.
class TVfhEditorSimText : public TVfhEditorCodePageText {
public:
    TVfhEditorSimText() : TVfhEditorCodePageText(32, SystemAnsiCodePage) {}
    void Validate(const TVfcDataContainer& value, std::string& error) override
    {
        // The general check of length and code page comes first and its message stands; the end
        // letter is looked for only in text that passed. The capital "Я" is a different character
        // and is not refused by this test.
        TVfhEditorCodePageText::Validate(value, error);
        if (error.empty() && value.ToText(vfcTextDisplay).find(VfhSimTextEnd) != std::string::npos)
            error = VfhSimTextEndMessage;
    }
};

} // namespace

void VfhRegisterWirelessSimAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelExpansionNorvathSimBase;
    VfcAttribute<&T::AccessPoint>(*c, "AccessPoint", "Точка доступа", {.Editor = VfhAnsiTextEditor(32)});
    VfcAttribute<&T::Enabled>(*c, "Enabled", "Установлена");
    VfcAttribute<&T::GprsAllowed>(*c, "GprsAllowed", "GPRS-канал");
    // Login and password take the editor that refuses the end letter; the access point above uses
    // the plain text editor of the same length.
    VfcAttribute<&T::Login>(*c, "Login", "Пользователь", {.Editor = new TVfhEditorSimText()});
    VfcAttribute<&T::Password>(*c, "Password", "Пароль", {.Editor = new TVfhEditorSimText()});
}

// A null reference shows as empty text. The class is checked before the static_cast, and an
// instance that is no device item falls back to its own ToString.
std::string TVfhVisualizerItemFullCaption::GetPointerText(const TVfcDataContainer& reference)
{
    TObject* instance = TVfcDataAccessorInstance::GetValue(reference);
    if (!instance) return {};
    if (instance->InheritsFrom(TVfhNativeDeviceItem::StaticClassInfo()))
        return static_cast<TVfhNativeDeviceItem*>(instance)->GetFullCaption();
    return instance->ToString();
}

// Only the F digits at the end are dropped, in either case, so "12f4FF" becomes "12F4" and "ffff"
// becomes empty.
std::string VfhWirelessCodeText(std::string_view digits)
{
    std::string text(digits);
    while (!text.empty() && (text.back() == 'F' || text.back() == 'f')) text.pop_back();
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void TVfhVisualizerHiddenCode::Visualize(TVfcDataContainer& value)
{
    const std::string& text = TVfcDataAccessorString::GetValue(value);
    // A text with any other character stays as it is, so "12FF" is shown unchanged while "FFFF"
    // becomes "****". Empty text is tested apart because all_of is true for an empty range.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c == 'F' || c == 'f'; })) return;
    value = TVfcDataAccessorString::FromValue(std::string(text.size(), '*'));
}

// Every field of the class is tested. A field added to it must be added here too, or a phone
// record holding only that setting would count as empty.
bool TVfhWirelessUserPhoneNumberBase::HoldsNothing() const
{
    return Number.empty() && !AlarmCallBreak && !SendEventsAlarmRestore && !SendEventsArmDisarm &&
           !SendEventsSystem && !SmsArmAllowed && !SmsDisarmAllowed && !SmsManagementAllowed && !SmsGetStateAllowed;
}

// The trailing question mark in the number's mask makes the whole group optional: the field may be
// empty or hold 10 to 16 digits, and nine digits do not fit.
void TVfhWirelessUserPhoneNumberBase::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessUserPhoneNumberBase;
    VfcAttribute<&T::AlarmCallBreak>(*c, "AlarmCallBreak", "Звонок при тревоге");
    // The panel keeps the digits only: a '+' would not come back.
    VfcAttribute<&T::Number>(*c, "Number", "№ телефона (международный формат)",
                             {.Editor = new TVfcEditorStringMasked("(\\d{10,16})?")});
    VfhMeta::PhoneNumberRights<T>(c);
}

} // namespace Vek
