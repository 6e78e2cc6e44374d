/*
 * Builds the object model of a Wendal panel and describes it to the metadata catalogue. A new
 * panel stores itself and then creates its default outputs, users, zones and expansion module,
 * each pointing back to it. Later edits come through the metadata's Write methods into the
 * setters, which adjust dependent data before they tell the store. The captions, editors, lookups
 * and validation attached during registration decide what a user sees and may change. Registering
 * the metadata and registering the icons are separate steps, and only the icons are guarded
 * against repetition here.
 */
#include "Native/Wendal/Application/Wendal.h"

#include <mutex>

#include "Application/Registration.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

// These explicit instantiations emit the template members for the Wendal traits in this
// translation unit.
template class TVfhPanelExpansionT<TVfhWendalTraits>;
template class TVfhPanelExpansionKalvetT<TVfhWendalTraits>;
template class TVfhPanelExpansionNorvathT<TVfhWendalTraits>;
template class TVfhPanelPhoneNumberT<TVfhWendalTraits, 8>;
template class TVfhPanelPhoneNumberGsmT<TVfhWendalTraits>;
// Instantiating a class template does not instantiate its member templates, so Create needs a line
// of its own for each module class it makes. A further module class needs another such line if
// other translation units are to link against its Create.
template TVfhWendalExpansionKalvet* TVfhPanelExpansionT<TVfhWendalTraits>::Create<TVfhWendalExpansionKalvet>(
    TVfcStorageAbstractClient*, TVfhWendal*, std::int32_t);
template TVfhWendalExpansionNorvath* TVfhPanelExpansionT<TVfhWendalTraits>::Create<TVfhWendalExpansionNorvath>(
    TVfcStorageAbstractClient*, TVfhWendal*, std::int32_t);

// ---------------------------------------------------------------- captions

const std::vector<std::string>& VfhWendalCaptions()
{
    // The positions matter, because the lists below are cut out by index: 4 to 6 are reaction
    // types, troubles start at 7, 16 and 17 are power checks, 18 and 19 signal types. An entry
    // inserted in the middle shifts every slice after it.
    static const std::vector<std::string> captions{
        "Не используется", "GSM CSD", "GSM DTMF", "Bell 110",
        "Нарушение шлейфов", "Неисправность", "Индикация",
        "Вскрытие бокса ППК", "Отсутствие сети 220В", "Аккумулятор разряжен", "Неисправность связи",
        "Вскрытие модуля", "Вскрытие проводного датчика", "Неисправность шлейфа", "Неисправность модуля",
        "Занижено питание",
        "Не производится", "PSU",
        "Импульсный", "Следование",
    };
    return captions;
}

namespace {

// Copies a run of captions without checking bounds, so from + count must not exceed the 20
// entries. The last slice, 18 + 2, ends exactly there.
std::vector<std::string> Slice(std::size_t from, std::size_t count)
{
    const auto& all = VfhWendalCaptions();
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

const std::vector<std::string>& PowerCheckModes()
{
    // The slice is copied once, on first use, and the returned reference stays valid until the
    // program ends.
    static const std::vector<std::string> captions = Slice(16, 2);
    return captions;
}
const std::vector<std::string>& SignalTypes()
{
    static const std::vector<std::string> captions = Slice(18, 2);
    return captions;
}

} // namespace

const std::vector<std::string>& VfhWendalReactionTypeCaptions()
{
    static const std::vector<std::string> captions = Slice(4, 3);
    return captions;
}

const std::vector<std::string>& VfhWendalTroubleTypeCaptions()
{
    // The position in this slice is the trouble type's value: 0 is entry 7 and 1 is entry 8, the
    // loss of mains power. A count above 9 would run on into the power check captions.
    static const std::vector<std::string> captions = Slice(7, VfhWendalTroubleTypeCount);
    return captions;
}

// ---------------------------------------------------------------- panel

TVfhWendal* TVfhWendal::Create(TVfcStorageAbstractClient* client)
{
    return VfhStoreWithDefaults<TVfhWendal>(client, client);
}

// Fills a new panel and creates everything it starts with. Without a client only the base defaults
// are applied, because all that follows needs a store to live in.
void TVfhWendal::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    if (!client) return;
    auto delivery = std::make_unique<TVfhWendalEventsDelivery>();
    delivery->AlarmProtocol = 3;
    delivery->NonAlarmProtocol = 3;
    // The store takes ownership of the delivery object, and the panel keeps the plain pointer that
    // AddInstance returns.
    EventsDelivery = client->AddInstance(std::move(delivery));
    TestPeriodGsm = VfhMinutes(180);
    // The panel is stored before its items are created, since each of them is given this panel as
    // its device.
    VfhStore(client, this);

    // Both trouble outputs follow for two minutes; the first reacts to the
    // loss of mains power alone.
    auto troubles = [&](std::int32_t id) {
        // The output is created with its reaction type first, then gets its list kind, and only
        // then its row. Output 1 lists the single trouble type 1, while output 2 reacts to all
        // troubles and needs no row.
        TVfhWendalOutput* output = TVfhWendalOutput::Create(client, vfhWendalReactionTroubles, id, {}, this);
        output->SetReactionTroublesType(client, id == 1 ? vfhListOnlyListed : vfhListAll);
        if (id == 1) client->AddInstance(std::make_unique<TVfhWendalOutputReactionTrouble>(output, 1));
        // These fields are assigned directly, so the store learns of them only from the
        // UpdateInstance call that follows. Signal type 1 is the second caption of SignalTypes,
        // "Следование".
        output->Duration = VfhSeconds(120);
        output->Inversed = false;
        output->SignalType = 1;
        client->UpdateInstance(output);
    };
    troubles(1);
    troubles(2);
    // An indication output has neither timing nor reaction lists to keep (see Kept), so nothing
    // more is set on it.
    TVfhWendalOutput::Create(client, vfhWendalReactionIndication, 3, {}, this);

    // The loop visits each number from Admin to Remote, so those constants must stay adjacent. A
    // number between them without a case in TVfhWendalUser::InitializeDefaults would become a user
    // named by its default caption.
    for (std::int32_t id = TVfhWendalUser::Admin; id <= TVfhWendalUser::Remote; ++id)
        TVfhWendalUser::Create(client, id, {}, this);
    // The type comes before the number: zone 1 gets type 0 and zone 2 gets type 20.
    TVfhWendalZone::Create(client, 0, 1, {}, this);
    TVfhWendalZone::Create(client, 20, 2, {}, this);
    TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(client, this, 1);
    client->UpdateInstance(this);
}

void TVfhWendal::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWendal;
    VfcAttribute<&T::EventsDelivery>(*c, "EventsDelivery", "Доставка извещений", {.Reference = vfcRefOwned});
    VfcAttribute<&T::PowerCheckMode>(*c, "PowerCheckMode", "Контроль питания", {.Captions = PowerCheckModes()});
    // The upper limit of 5999 minutes is 99 hours 59 minutes; the default of 180 minutes is 3
    // hours.
    VfcAttribute<&T::TestPeriodGsm>(*c, "TestPeriodGsm", "Тестовый период по GSM",
                                    {.Editor = VfhDurationEditor(VfhSeconds(0), VfhMinutes(5999), VfhMinutes(1))});
}

// ---------------------------------------------------------------- modules

TVfcEditor* TVfhWendalExpansion::IdEditor(TObject*, TObject* client, TObject* instance,
                                          const TVfcMetadataAttribute* attribute)
{
    auto* module = static_cast<TVfhWendalExpansion*>(instance);
    // The upper limit is asked of the module itself, and the class passed along is the one the
    // instance reports. The zone and user editors use a fixed limit and pass no class.
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, module->GetMaxId(),
                                                       &instance->GetClassInfo());
}

void TVfhWendalExpansion::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWendalExpansion;
    // Modules register their own Id, written through WriteId, whereas zones and users only attach
    // an editor to an Id that they do not register here.
    VfcAttribute<&T::Id, &T::WriteId>(*c, "Id", "№");
    VfhMeta::Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    VfcAttribute<&T::Master>(*c, "Master", "Ведущее устройство", {.Reference = vfcRefCascadeUp});
    // The panel's image keeps an account for the panel alone, none for a module.
    VfhMeta::FixedWhen<&VfhMeta::Always>(c, {"Account"});
}

void TVfhWendalExpansionNorvath::RegisterAttributes(TVfcMetadataClass* c) { RegisterFields(c, false); }

// ---------------------------------------------------------------- outputs

TVfhWendalOutput* TVfhWendalOutput::Create(TVfcStorageAbstractClient* client, std::uint8_t reactionType,
                                           std::int32_t id, std::string name, TVfhNativeDevice* device)
{
    auto* output = VfhStoreWithDefaults<TVfhWendalOutput>(client, client, device, id, std::move(name));
    // The type is assigned directly and not through SetReactionType, which returns early when the
    // type already matches and would then skip the settling. The update comes last so that the
    // store is told of the settled output.
    output->ReactionType = reactionType;
    VfhSettleUnkept(client, *output);
    client->UpdateInstance(output);
    return output;
}

void TVfhWendalOutput::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    // A name passed to Create survives; only an empty one is replaced by the default caption.
    if (Name.empty()) Name = GetDefaultCaption(client);
    VfhStore(client, this);
}

std::string TVfhWendalOutput::ToString() const { return VfhNameAndCaption(Name, Caption); }

std::string TVfhWendalOutput::GetDescription() const
{
    // An indication output has no timing to describe, in line with Kept, which gives it no timing
    // flag.
    if (ReactionType == vfhWendalReactionIndication) return {};
    return VfhOutputDescription(Duration, SignalType, Inversed, false);
}

// Returns, as a bit mask, which groups of settings mean something for a reaction type. Troubles
// give timing plus the trouble list, zones give timing plus the zone list, and indication gives 0.
// A new reaction type would get timing alone until it is handled here.
std::uint8_t TVfhWendalOutput::Kept(std::uint8_t reactionType)
{
    using namespace VfhMeta;
    std::uint8_t kept = reactionType == vfhWendalReactionIndication ? 0 : vfhKeptTiming;
    if (reactionType == vfhWendalReactionTroubles) kept |= vfhKeptTroubles;
    if (reactionType == vfhWendalReactionZones) kept |= vfhKeptZones;
    return kept;
}

void TVfhWendalOutput::SetReactionType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VFC_ASSERT(client);
    // Setting the same type again does nothing: no settling and no store update.
    if (value == ReactionType) return;
    ReactionType = value;
    // VfhSettleUnkept is handed only the client and the output, so the new type must already be
    // stored for it to count.
    VfhSettleUnkept(client, *this);
    client->UpdateInstance(this);
}

void TVfhWendalOutput::SetReactionTroublesType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    // The store is updated only when VfhSetListKind returns true. "Output" is the attribute by
    // which a row refers to its output, and it must match the name registered for the row class.
    if (VfhSetListKind(client, this, ReactionTroublesType, value, TVfhWendalOutputReactionTrouble::StaticClassInfo(),
                       "Output"))
        client->UpdateInstance(this);
}

void TVfhWendalOutput::SetReactionZonesType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    // The zone list works in the same way, with a field and a row class of its own, so changing
    // one list's kind does not name the other's rows.
    if (VfhSetListKind(client, this, ReactionZonesType, value, TVfhWendalOutputReactionZone::StaticClassInfo(),
                       "Output"))
        client->UpdateInstance(this);
}

void TVfhWendalOutput::WriteReactionType(TObject* client, const TVfcDataContainer& value)
{
    // An edit made through the metadata takes the same path as a call from code, so the settling
    // and the store update happen for both.
    SetReactionType(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

void TVfhWendalOutput::WriteReactionTroublesType(TObject* client, const TVfcDataContainer& value)
{
    SetReactionTroublesType(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

void TVfhWendalOutput::WriteReactionZonesType(TObject* client, const TVfcDataContainer& value)
{
    SetReactionZonesType(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

void TVfhWendalOutput::ReadDescription(TObject*, TVfcDataContainer& value)
{
    // The text is worked out anew on each read and not stored, so it follows the timing fields
    // without any update of its own.
    value = TVfcDataAccessorString::FromValue(GetDescription());
}

void TVfhWendalOutput::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWendalOutput;
    VfcAttribute<&T::Inversed>(*c, "Inversed", "Инверсия");
    VfcAttribute<&T::Duration>(*c, "Duration", "Время работы выхода",
                               {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
    VfcAttribute<&T::Name>(*c, "Name", "Название", {.Editor = VfhAnsiNameEditor(12)});
    // The three reaction attributes name a Write method, so a change made through them reaches the
    // setters. Inversed, Duration, Name and SignalType have no such method because nothing else
    // depends on them.
    VfcAttribute<&T::ReactionTroublesType, &T::WriteReactionTroublesType>(
        *c, "ReactionTroublesType", "Реакция на неисправности",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhMeta::ListKindEditor>(),
         .Captions = VfhListKindCaptions()});
    VfcAttribute<&T::ReactionType, &T::WriteReactionType>(*c, "ReactionType", "Тип реакции",
                                                          {.Captions = VfhWendalReactionTypeCaptions()});
    VfcAttribute<&T::ReactionZonesType, &T::WriteReactionZonesType>(
        *c, "ReactionZonesType", "Реакция на зоны",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhMeta::ListKindEditor>(),
         .Captions = VfhListKindCaptions()});
    VfcCalculatedAttribute<std::string, &T::ReadDescription>(*c, "Description", "Дополнительно");
    VfcAttribute<&T::SignalType>(*c, "SignalType", "Режим", {.Captions = SignalTypes()});
    VfhMeta::OutputKeptFixed<T>(c);
}

void TVfhWendalOutputReactionTrouble::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWendalOutputReactionTrouble;
    // The setters and the lookups refer to this attribute by the text "Output", so a new name has
    // to be changed there too.
    VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::TroubleType>(*c, "TroubleType", "Неисправность", {.Captions = VfhWendalTroubleTypeCaptions()});
}

void TVfhWendalOutputReactionZone::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWendalOutputReactionZone;
    VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::Zone>(*c, "Zone", "Зона", {.Reference = vfcRefCascadeUp});
}

TVfhEditorLookupWendalOutputReactionTroubleItem::TVfhEditorLookupWendalOutputReactionTroubleItem(TObject* client,
                                                                                                 TObject* output)
    : TVfaEditorLookupAssociationItem(client, output, TVfhWendalOutputReactionTrouble::StaticClassInfo(), "Output",
                                      "TroubleType", 0)
{
}

void TVfhEditorLookupWendalOutputReactionTroubleItem::GetItemText(const TVfcDataContainer& target, std::string& text)
{
    const std::int32_t type = target.ToInteger();
    // A value outside the caption list is shown as its number, so type 1 gives "Отсутствие сети
    // 220В" and -1 gives "-1". The check also guards the unchecked index.
    text = type >= 0 && type < VfhWendalTroubleTypeCount
               ? VfhWendalTroubleTypeCaptions()[static_cast<std::size_t>(type)]
               : std::to_string(type);
}

std::int32_t TVfhEditorLookupWendalOutputReactionTroubleItem::GetItemOrder(const TVfcDataContainer& target)
{
    // Ordering by the value itself keeps the troubles in the order of their captions in the list,
    // not in alphabetical order.
    return target.ToInteger();
}

void TVfhEditorLookupWendalOutputReactionTroubleItem::FillItems()
{
    // Offers each trouble type as a target, as an 8-bit value. The 8-bit counter needs the count
    // to stay below 256, or the loop would never end.
    for (std::uint8_t type = 0; type < VfhWendalTroubleTypeCount; ++type)
        AddTarget(TVfcDataAccessorOrdinal8U::FromValue(type));
}

TVfhEditorLookupAssociationWendalOutputReactionZone::TVfhEditorLookupAssociationWendalOutputReactionZone(
    TObject* client, TObject* output)
    : TVfaEditorLookupAssociationItemInstance(client, output, TVfhWendalOutputReactionZone::StaticClassInfo(),
                                              "Output", "Zone", TVfhWendalZone::StaticClassInfo(), 1),
      FPanel(static_cast<TVfhWendalOutput*>(output)->Device)
{
}

bool TVfhEditorLookupAssociationWendalOutputReactionZone::AcceptInstance(TObject* instance)
{
    // The store can hold the zones of several panels; only those of the output's own panel may be
    // chosen.
    return static_cast<TVfhWendalZone*>(instance)->Device == FPanel;
}

std::int32_t TVfhEditorLookupAssociationWendalOutputReactionZone::GetItemOrder(const TVfcDataContainer& target)
{
    TObject* instance = VfhMeta::Instance(target);
    // Zones are ordered by number. A target without an instance gets 0, which is below the lowest
    // number the zone editor allows.
    return instance ? static_cast<TVfhNativeDeviceItem*>(instance)->Id : 0;
}

// ---------------------------------------------------------------- zones

TVfhWendalZone* TVfhWendalZone::Create(TVfcStorageAbstractClient* client, std::uint8_t zoneType, std::int32_t id,
                                       std::string name, TVfhNativeDevice* device)
{
    auto* zone = VfhStoreWithDefaults<TVfhWendalZone>(client, client, device, id, std::move(name));
    // The type is set after the defaults, because InitializeDefaults puts it back to 0. A zone
    // asked for with type 20 would otherwise end up with type 0.
    zone->ZoneType = zoneType;
    client->UpdateInstance(zone);
    return zone;
}

void TVfhWendalZone::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    // Running the defaults again on an existing zone resets its type but keeps a name that is not
    // empty.
    ZoneType = 0;
    if (Name.empty()) Name = GetDefaultCaption(client);
    VfhStore(client, this);
}

std::string TVfhWendalZone::ToString() const { return VfhNameAndCaption(Name, Caption); }

TVfcEditor* TVfhWendalZone::IdEditor(TObject*, TObject* client, TObject* instance,
                                     const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, TVfhWendalTraits::Zones);
}

void TVfhWendalZone::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWendalZone;
    VfhMeta::Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    VfcAttribute<&T::Name>(*c, "Name", "Название", {.Editor = VfhAnsiNameEditor(12)});
    // The default editor is switched off because the lookup below offers only some of the zone
    // types. The captions still cover the full list, so a stored type that is not offered keeps
    // its text.
    auto* type = VfcAttribute<&T::ZoneType>(*c, "ZoneType", "Тип охранной зоны",
                                            {.Captions = VfhZoneTypeCaptions(), .Flags = vfcAttrNoDefaultEditor});
    auto* lookup = new TVfcEditorLookup();
    // Each offered value also serves as an index into the captions, which is not checked, so it
    // must lie within that list.
    for (std::uint8_t value : VfhWendalOfferedZoneTypes) lookup->AddItem(value, VfhZoneTypeCaptions()[value], value);
    TVfcMetadataAttributeEditorStatic::Create(*type, *c, lookup);
}

// ---------------------------------------------------------------- users

TVfhWendalUser* TVfhWendalUser::Create(TVfcStorageAbstractClient* client, std::int32_t id, std::string name,
                                       TVfhNativeDevice* device)
{
    return VfhStoreWithDefaults<TVfhWendalUser>(client, client, device, id, std::move(name));
}

void TVfhWendalUser::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    // The special users get their fixed names even when a name was passed in, while an ordinary
    // user keeps his. Admin and Engineer receive the default code only if they have none; Admin2
    // and Remote are given no code here.
    switch (Id) {
    case Admin:
        Name = "Админ.";
        if (Code.empty()) Code = DefaultCode();
        break;
    case Admin2: Name = "Админ.2"; break;
    case Engineer:
        Name = "Инженер";
        if (Code.empty()) Code = DefaultCode();
        break;
    case Remote: Name = "Удалённый"; break;
    default:
        if (Name.empty()) Name = GetDefaultCaption(client);
        break;
    }
    VfhStore(client, this);
}

void TVfhWendalUser::SetId(std::int32_t number, TVfcStorageAbstractClient* client)
{
    // The panel keeps no user's name: a read names an ordinary user by its
    // number, so a name that is its number's follows the number.
    const bool numbered = Name == DefaultCaptionFor(client, Id);
    // The comparison above has to come before this call, which changes the number it relies on.
    // When a user goes from 5 to 7, a name equal to the caption for 5 becomes the caption for 7,
    // and a different name is left alone.
    TVfhNativeDeviceItem::SetId(number, client);
    if (numbered) Name = DefaultCaptionFor(client, number);
}

void TVfhWendalUser::ValidateCode(TObject* client, TObject* instance, std::string& text)
{
    auto* user = static_cast<TVfhWendalUser*>(instance);
    std::vector<std::string> others;
    // Only the other users of the same panel are compared, so two panels in one store may use the
    // same code. The user himself is left out, or his code would clash with itself.
    for (auto* other : VfhSelect<TVfhWendalUser>(
             VfhMeta::Client(client), [&](TVfhWendalUser* u) { return u != user && u->Device == user->Device; }))
        others.push_back(other->Code);
    // No Wendal user is refused for lacking a code: the window gives the
    // ordinary users (and user 21) neither a code editor nor a deletion, so
    // no message could name a remedy the technician has. One without a code
    // is what the panel holds (a record in use with none) or what a file
    // holds: the write gives him none, which leaves him off a panel that does
    // not hold his record, and names him as it ends
    // (TVfhCaWendalIOJobSetSettings::NotWritten).
    text = VfhCheckUserCode(user->Code, others, true);
}

TVfcEditor* TVfhWendalUser::CodeEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    auto* user = static_cast<TVfhWendalUser*>(instance);
    // Without an instance the editor is built for an empty code.
    return VfhUserCodeEditor(user ? user->Code : std::string());
}

TVfcEditor* TVfhWendalUser::IdEditor(TObject*, TObject* client, TObject* instance,
                                     const TVfcMetadataAttribute* attribute)
{
    // The range is 1 to Last, special slots included. The exclusive editor refuses a number that
    // is taken, and the rule on Id in RegisterAttributes keeps the special users where they are.
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, Last);
}

namespace {
// Selects the users for whom MayHaveNoCode is false; their Code attribute is then fixed by the
// rule in RegisterAttributes.
bool KeypadEnrolled(TObject*, TObject* instance) { return !static_cast<TVfhWendalUser*>(instance)->MayHaveNoCode(); }
} // namespace

void TVfhWendalUser::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWendalUser;
    using namespace VfhMeta;
    // The attribute's pointer is kept because the validation below is attached to the attribute
    // itself, while the editors are attached by name.
    auto* code = VfcAttribute<&T::Code>(*c, "Code", "PIN Код");
    Editor(c, "Code", TVfcAttributeEditorEvent::FromFunction<&T::CodeEditor>());
    TVfcMetadataAttributeValidation::Create(*code, *c, TVfcAttributeValidationEvent::FromFunction<&T::ValidateCode>());
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    VfcAttribute<&T::Name>(*c, "Name", "Название", {.Editor = VfhAnsiNameEditor(12)});
    // Each special user keeps the slot of its own; an ordinary user takes any
    // number no other user holds.
    FixedWhen<&IdWithin<T, Admin, Remote>>(c, {"Id"});
    // The panel keeps a code for each user and no name: a name typed here
    // would never come back from the panel. A file's own name stays shown.
    FixedWhen<&Always>(c, {"Name"});
    // An ordinary user's code (and user 21's) is the one the panel's keypad
    // enrolled: the window gives it no editor, only the read's hidden code.
    FixedWhen<&KeypadEnrolled>(c, {"Code"});
}

// ---------------------------------------------------------------- registration

void RegisterWendalMetadata(TVfcMetadataCatalogue& catalogue)
{
    using namespace VfhMeta;
    // The temporary panel exists only to supply the model name for the title. It is created
    // without a client, so no store is involved.
    Class<TVfhWendal, &TVfhWendal::RegisterAttributes>(catalogue,
                                                       "Настройки устройства " + TVfhWendal().GetModelName());
    // The delivery class and the SIM class further down use the registration function of their
    // shared base directly.
    Class<TVfhWendalEventsDelivery, &TVfhPanelEventsDeliveryBase::RegisterAttributes>(catalogue, "Доставка извещений");
    Class<TVfhWendalExpansion, &TVfhWendalExpansion::RegisterAttributes>(catalogue, "Модуль расширения");
    // The title comes from the device descriptor of the module's type, so it matches the model
    // name held there.
    Class<TVfhWendalExpansionNorvath, &TVfhWendalExpansionNorvath::RegisterAttributes>(
        catalogue, std::string(GetDeviceDescriptor(TVfhWendalExpansionNorvath::ExpansionTypeId).GetModelName()));
    Class<TVfhWendalExpansionNorvathSim, &TVfhPanelExpansionNorvathSimBase::RegisterAttributes>(catalogue,
                                                                                                "Настройки SIM");
    Class<TVfhWendalExpansionKalvet, &TVfhWendalExpansionKalvet::RegisterAttributes>(
        catalogue, std::string(GetDeviceDescriptor(TVfhWendalExpansionKalvet::ExpansionTypeId).GetModelName()));
    Class<TVfhWendalOutput, &TVfhWendalOutput::RegisterAttributes>(catalogue, "Выход");
    Class<TVfhWendalOutputReactionTrouble, &TVfhWendalOutputReactionTrouble::RegisterAttributes>(
        catalogue, "Реакция на неисправности");
    Class<TVfhWendalOutputReactionZone, &TVfhWendalOutputReactionZone::RegisterAttributes>(catalogue,
                                                                                          "Реакция на зоны");
    Class<TVfhWendalPhoneNumberGsm, &TVfhWendalPhoneNumberGsm::RegisterAttributes>(catalogue, "GSM номер");
    Class<TVfhWendalUser, &TVfhWendalUser::RegisterAttributes>(catalogue, "Хозорган");
    Class<TVfhWendalZone, &TVfhWendalZone::RegisterAttributes>(catalogue, "Зона");
}

void RegisterWendalModel()
{
    // This call stands outside the once block and so runs on every call, ahead of the icons.
    RegisterWorkbench();
    static std::once_flag once;
    // The icons are registered by the first call alone. A thread that arrives meanwhile waits
    // until they are all in place.
    std::call_once(once, [] {
        auto icon = [](const ClassInfo& cls, const char* word) {
            // The short word completes a common prefix, so "Bell" becomes
            // "Vek.Hardware.Presentation.Common.Bell".
            TVfaClassIconIds::Register(cls, std::string("Vek.Hardware.Presentation.Common.") + word);
        };
        icon(TVfhWendal::StaticClassInfo(), "Settings");
        icon(TVfhWendalEventsDelivery::StaticClassInfo(), "Bell");
        icon(TVfhWendalExpansion::StaticClassInfo(), "Modules");
        icon(TVfhWendalExpansionKalvet::StaticClassInfo(), "ModuleEthernet");
        icon(TVfhWendalExpansionNorvath::StaticClassInfo(), "ModuleGsmGprs");
        icon(TVfhWendalOutput::StaticClassInfo(), "Outputs");
        // The reaction rows borrow icons: a trouble row shows that of the outputs, a zone row that
        // of the zones. A new class needs an entry of its own here, as the SIM class has none in
        // this list.
        icon(TVfhWendalOutputReactionTrouble::StaticClassInfo(), "Outputs");
        icon(TVfhWendalOutputReactionZone::StaticClassInfo(), "Zones");
        icon(TVfhWendalPhoneNumberGsm::StaticClassInfo(), "PhoneNumbers");
        icon(TVfhWendalUser::StaticClassInfo(), "Users");
        icon(TVfhWendalZone::StaticClassInfo(), "Zones");
    });
}

} // namespace Vek
