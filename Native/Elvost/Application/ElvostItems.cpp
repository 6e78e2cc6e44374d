// The Elvost panel's items (groups, zones, outputs, users, phone numbers, the
// zone numbering editors and the association lookups), apart from the panel
// and its devices in Elvost.cpp so that the two halves compile side by side.
#include "Native/Elvost/Application/Elvost.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Frameworks/Core/Metadata/Validation.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

namespace {

using namespace VfhMeta;
using F = TVfhElvostTraits;

// Bounds the expander ranges, the check behind the expander's use option and the zone number
// editor, so a change here moves all three.
constexpr std::int32_t TopZone = 127;  // 128 is never offered

// The zone range of wired-zone module n.
std::int32_t WiredFirst(std::int32_t n) { return 8 * n + 1; }
// Module 1 holds 9..16 and module 15, the highest the editor offers, holds 121..128.
std::int32_t WiredLast(std::int32_t n) { return 8 * n + 8; }
// The wired-zone module whose block holds the zone number (division towards zero).
std::int32_t WiredModuleOf(std::int32_t zone) { return (zone - 9) / 8 + 1; }

// Compares the owning panel by pointer, so modules of another panel in the same client are left
// out.
std::vector<TVfhElvostExpansion*> ModulesOf(TVfcStorageAbstractClient* client, TVfhElvost* panel,
                                            std::uint16_t typeId)
{
    return VfhSelect<TVfhElvostExpansion>(
        client, [&](TVfhElvostExpansion* m) { return m->Device == panel && m->TypeId == typeId; });
}

// Selects by class, not by type number, and includes expanders that serve key fobs alone; callers
// that care look at the use option or the range.
std::vector<TVfhElvostExpansionIstrin*> ExpandersOf(TVfcStorageAbstractClient* client, TVfhElvost* panel)
{
    return VfhSelect<TVfhElvostExpansionIstrin>(client,
                                                 [&](TVfhElvostExpansionIstrin* m) { return m->Device == panel; });
}

// Leads from either kind of zone or output owner to the panel: the panel stands for itself and a
// module gives its Device.
TVfhElvost* PanelOfDevice(TVfhNativeDevice* device)
{
    if (!device) return nullptr;
    if (device->InheritsFrom(TVfhElvost::StaticClassInfo())) return static_cast<TVfhElvost*>(device);
    if (device->InheritsFrom(TVfhElvostExpansion::StaticClassInfo()))
        return static_cast<TVfhElvostExpansion*>(device)->Device;
    // A device of another class has no such panel, and callers get the same null as for a missing
    // device.
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- groups

TVfhElvostGroup* TVfhElvostGroup::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return VfhStoreWithDefaults<TVfhElvostGroup>(client, client, id, std::string(), panel);
}

// The base class sets its defaults first, and the store call comes last so that it takes the
// finished values.
void TVfhElvostGroup::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    EnterTimeout = VfhSeconds(30);
    ExitTimeout = VfhSeconds(30);
    // Ten seconds is also the lowest value the editor for this field admits.
    FireDelayedZoneTimeout = VfhSeconds(10);
    VfhStore(client, this);
}

TVfcEditor* TVfhElvostGroup::IdEditor(TObject*, TObject* client, TObject* instance,
                                      const TVfcMetadataAttribute* attribute)
{
    // The upper end comes from the family's traits, so the range follows the panel's number of
    // groups.
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, F::Groups);
}

void TVfhElvostGroup::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostGroup;
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    // Built by hand instead of through VfcAttribute, because it brings its own integer visualizer
    // and a static range editor.
    auto* account = TVfcMetadataAttribute::Create(
        *c, "Account", TVfcMetadataAttributeAccessorField<&T::Account>::Create(), TVfcDataAccessorOrdinal16U::Class(),
        0, std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false));
    account->Caption = "Пультовой номер";
    // The 16-bit field could hold 0xFFFF, but the range ends one below it, so that value can't be
    // entered.
    TVfcMetadataAttributeEditorStatic::Create(*account, *c, TVfcEditorIntegerLine::CreateRange(0, 0xFFFE, 1));
    VfcAttribute<&T::EnterTimeout>(*c, "EnterTimeout", "Время задержки на вход",
                                   {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
    VfcAttribute<&T::ExitTimeout>(*c, "ExitTimeout", "Время задержки на выход",
                                  {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
    // Narrower than the two delays above: 10..90 seconds, where they allow 0..250.
    VfcAttribute<&T::FireDelayedZoneTimeout>(*c, "FireDelayedZoneTimeout",
                                             "Время задержки для типа зоны \"Пожарная с задержкой\"",
                                             {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(90))});
}

// ---------------------------------------------------------------- zones

bool TVfhElvostZone::FindOwner(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::int32_t id,
                               TVfhNativeDevice*& owner)
{
    // Cleared first, so a false result leaves no earlier owner behind.
    owner = nullptr;
    if (!panel) return false;
    // The panel's own zones are settled before any module is looked at, so an expander whose range
    // reached down here could not take them.
    if (id >= 1 && id <= F::PanelZones) {
        owner = panel;
        return true;
    }
    // The lower check also protects WiredModuleOf, whose division towards zero would put zones
    // 2..8 in module 1: (8 - 9) / 8 is 0, plus 1.
    if (id <= F::PanelZones || id > F::Zones) return false;
    // Expanders are asked before wired-zone modules, so an expander wins where the two overlap.
    for (auto* expander : ExpandersOf(client, panel))
        if (expander->Covers(id)) {
            owner = expander;
            return true;
        }
    // The block is worked out from the number: zone 20 gives (20 - 9) / 8 + 1 = 2, the module that
    // holds 17..24.
    for (auto* wired : ModulesOf(client, panel, vfhElvostWiredZones))
        if (wired->Id == WiredModuleOf(id)) {
            owner = wired;
            return true;
        }
    // The number is within the panel's limits but no module present holds it.
    return false;
}

TVfhElvost* TVfhElvostZone::GetPanel(const TVfhElvostZone* zone)
{
    return zone ? PanelOfDevice(zone->Device) : nullptr;
}

// Gives the panel even for a zone that sits on a module; Device tells the module.
TVfhNativeDevice* TVfhElvostZone::GetManagedBy() const { return GetPanel(this); }

TVfhElvostZone* TVfhElvostZone::Create(TVfcStorageAbstractClient* client, TVfhElvostGroup* group, std::int32_t id,
                                       std::uint8_t zoneType, std::string caption)
{
    // The group is required because the panel, and through it the owner, is found from the group's
    // device.
    VFC_ASSERT(client && group);
    TVfhNativeDevice* owner = nullptr;
    // A number without an owner is a caller's error here, not a value to correct: the module or
    // expander has to be stored first.
    if (!FindOwner(client, PanelOfDevice(group->Device), id, owner)) AssertionFailure(F::Unit, __LINE__);
    // Storing with defaults already gives the zone its default type and a common attribute record,
    // which SetZoneType then replaces if the wanted type needs another.
    auto* zone = VfhStoreWithDefaults<TVfhElvostZone>(client, client, id, std::move(caption), owner);
    zone->Group = group;
    zone->SetZoneType(client, zoneType);
    // Needed even after SetZoneType, which returns without an update when the wanted type is the
    // default one; the group would then go unreported.
    client->UpdateInstance(zone);
    return zone;
}

void TVfhElvostZone::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    // Runs once per zone: a zone that already has a record keeps both it and its type, so a
    // repeated call doesn't make a second record.
    if (client && !Attributes) {
        // The type is set together with the common record so that the two agree from the start.
        ZoneType = VfhZoneTypeNoDelay;
        auto attributes = std::make_unique<TVfhElvostZoneAttributesCommon>();
        attributes->AllowAlarmsOverflowCounter = true;
        Attributes = client->AddInstance(std::move(attributes));
    }
    VfhStore(client, this);
}

void TVfhElvostZone::SetId(std::int32_t number, TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::SetId(number, client);
    // Without a client the modules can't be searched, so the number changes and the device stays.
    if (!client) return;
    TVfhNativeDevice* owner = nullptr;
    // Moves the zone to the device that holds its new number: from 5 to 12 it goes from the panel
    // to wired-zone module 1, unless an expander covers 12. If nothing holds the number, the zone
    // keeps its device.
    if (FindOwner(client, GetPanel(this), number, owner) && owner != Device) Device = owner;
    VfhStore(client, this);
}

void TVfhElvostZone::SetZoneType(TVfcStorageAbstractClient* client, std::uint8_t type)
{
    VFC_ASSERT(client);
    // The same type is skipped only if a record exists; a zone without one goes on and gets it.
    if (type == ZoneType && Attributes) return;
    ZoneType = type;
    TVfhElvostZoneAttributes* replaced =
        VfhSwitchZoneAttributes<TVfhElvostZoneAttributesArm, TVfhElvostZoneAttributesCommon>(client, Attributes, type);
    // The zone is updated with its new record before the replaced one is deleted, so at the time
    // of the deletion it no longer refers to it. Swapping these two steps would leave it pointing
    // to a deleted instance for a moment.
    client->UpdateInstance(this);
    if (replaced) client->DeleteInstance(replaced);
}

// The attribute's write path. It goes through SetZoneType because assigning the field alone would
// leave a record of the former type.
void TVfhElvostZone::WriteZoneType(TObject* client, const TVfcDataContainer& value)
{
    SetZoneType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

void TVfhElvostZone::ReadManagedBy(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorInstance::FromValue(GetManagedBy());
}

TVfcEditor* TVfhElvostZone::IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    // The editor is of the recomputed kind, since the numbers it admits depend on the panel's
    // modules and other zones.
    return TVfhEditorRecomputedLine::Create<TVfhEditorElvostZoneId>(client, instance);
}

TVfcEditor* TVfhElvostZone::GroupEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    // Used twice: for the panel at the time of creation, and as a plain function pointer by which
    // the editor can ask again. The unary plus makes that pointer, which works because the lambda
    // captures nothing.
    auto panelOf = [](TObject* zone) { return static_cast<TVfhElvostZone*>(zone)->GetManagedBy(); };
    return TVfcEditorLookupInstanceMonitored::Create<TVfhEditorElvostZoneGroup>(client, instance, panelOf(instance),
                                                                                std::string(), +panelOf);
}

namespace {

// The zone's panel's firmware number; 0 (unknown) without a panel.
std::int32_t FirmwareOf(const TVfhElvostZone* zone)
{
    const TVfhElvost* panel = TVfhElvostZone::GetPanel(zone);
    return panel ? panel->FirmwareNumber() : 0;
}

} // namespace

// The types the zone's panel keeps: a type its firmware has no code for
// would be written as a disabled zone, and a zone that holds one is refused.
TVfcEditor* TVfhElvostZone::ZoneTypeEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    const std::int32_t firmware = FirmwareOf(static_cast<TVfhElvostZone*>(instance));
    auto* lookup = new TVfcEditorLookup();
    // Walks the values 0..20, leaves out 16 and whatever the firmware doesn't keep. The value
    // serves as index into the captions, so that list must reach 20.
    for (std::uint8_t value = 0; value <= 20; ++value)
        if (value != 16 && F::KeepsZoneType(value, firmware))
            lookup->AddItem(value, VfhZoneTypeCaptions()[value], value);
    return lookup;
}

// Covers what the editor's choice can't, such as a type that was set under other firmware. The
// text is left untouched when the type is kept.
void TVfhElvostZone::ValidateZoneType(TObject*, TObject* instance, std::string& text)
{
    auto* zone = static_cast<TVfhElvostZone*>(instance);
    if (!F::KeepsZoneType(zone->ZoneType, FirmwareOf(zone)))
        text = "Прошивка прибора не поддерживает этот тип зоны";
}

void TVfhElvostZone::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostZone;
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    // The default editor is switched off by the flag, so the list comes from ZoneTypeEditor and
    // depends on the firmware.
    auto* type = VfcAttribute<&T::ZoneType, &T::WriteZoneType>(
        *c, "ZoneType", "Тип охранной зоны",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::ZoneTypeEditor>(),
         .Captions = VfhZoneTypeCaptions(),
         .Flags = vfcAttrNoDefaultEditor});
    TVfcMetadataAttributeValidation::Create(*type, *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateZoneType>());
    VfcAttribute<&T::Group>(*c, "Group", "Раздел",
                            {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::GroupEditor>(),
                             .Reference = vfcRefCascadeUp});
    // Marked as owned: the zone creates its record and deletes it when the type calls for another.
    VfcAttribute<&T::Attributes>(*c, "Attributes", "Атрибуты зоны", {.Reference = vfcRefOwned});
    // Calculated from the zone's device at each read, with a getter and no setter, so there is no
    // stored value to keep in step.
    auto* managedBy = TVfcMetadataObjectAttribute::Create(
        *c, "ManagedBy", TVfcMetadataAttributeAccessorCalculated::Create(TGetter::Bind<&T::ReadManagedBy>()),
        TVfhNativeDevice::StaticClassInfo(), 0);
    managedBy->Caption = "Управляется";
}

// ---------------------------------------------------------------- outputs

TVfhElvostOutput* TVfhElvostOutput::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device,
                                           std::int32_t id, std::uint8_t reactionType, std::string caption)
{
    auto* output = VfhStoreWithDefaults<TVfhElvostOutput>(client, client, id, std::move(caption), device);
    // Assigned directly, since SetReactionType would return early if the wanted type equals the
    // default, and the dependent fields would not be settled.
    output->ReactionType = reactionType;
    VfhSettleUnkept(client, *output);
    client->UpdateInstance(output);
    return output;
}

TVfhNativeDevice* TVfhElvostOutput::GetManagedBy() const { return PanelOfDevice(Device); }

std::string TVfhElvostOutput::GetDescription() const
{
    // Type 13 gets no description, whatever the duration and mode fields hold.
    if (ReactionType == 13) return {};
    return VfhOutputDescription(Duration, SignalType, Inversed, AllowUserEditing);
}

void TVfhElvostOutput::SetReactionType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VFC_ASSERT(client);
    if (value == ReactionType) return;
    ReactionType = value;
    // Fields that the new type doesn't keep are settled before the update, so that one update
    // carries both the type and its consequences.
    VfhSettleUnkept(client, *this);
    client->UpdateInstance(this);
}

// VfhSetListKind gets the field, the class of the list's entries and the name of their attribute
// that points back to the output. The output is updated only if the call reports true.
void TVfhElvostOutput::SetReactionGroupsType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, ReactionGroupsType, value, TVfhElvostOutputReactionGroup::StaticClassInfo(),
                       "Output"))
        client->UpdateInstance(this);
}

void TVfhElvostOutput::SetReactionTroublesType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    // The name Output here has to match the attribute registered for the trouble entries below.
    if (VfhSetListKind(client, this, ReactionTroublesType, value, TVfhElvostOutputReactionTrouble::StaticClassInfo(),
                       "Output"))
        client->UpdateInstance(this);
}

void TVfhElvostOutput::SetReactionZonesType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, ReactionZonesType, value, TVfhElvostOutputReactionZone::StaticClassInfo(),
                       "Output"))
        client->UpdateInstance(this);
}

// The attribute writers convert the value to the eight-bit field type and hand over to the
// setters, so edits on the pages have the same effects as calls from code.
void TVfhElvostOutput::WriteReactionType(TObject* client, const TVfcDataContainer& value)
{
    SetReactionType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}
void TVfhElvostOutput::WriteReactionGroupsType(TObject* client, const TVfcDataContainer& value)
{
    SetReactionGroupsType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}
void TVfhElvostOutput::WriteReactionTroublesType(TObject* client, const TVfcDataContainer& value)
{
    SetReactionTroublesType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}
void TVfhElvostOutput::WriteReactionZonesType(TObject* client, const TVfcDataContainer& value)
{
    SetReactionZonesType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

void TVfhElvostOutput::ReadManagedBy(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorInstance::FromValue(GetManagedBy());
}

void TVfhElvostOutput::ReadDescription(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorString::FromValue(GetDescription());
}

// The answer depends on the class of the reaction, and the second argument sets the status
// reaction apart: it is false for that type and true for the others.
std::uint8_t TVfhElvostOutput::Kept(std::uint8_t reactionType)
{
    return VfhMeta::KeptByClass(VfhReactionClass(reactionType), reactionType != TVfhPanelTables<F>::StatusReaction);
}

void TVfhElvostOutput::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostOutput;
    // The captions are indexed by value: 0 is the pulse mode and 1 the following mode.
    VfcAttribute<&T::SignalType>(*c, "SignalType", "Режим", {.Captions = {"Импульсный", "Следование"}});
    VfcAttribute<&T::Inversed>(*c, "Inversed", "Инверсия");
    VfcAttribute<&T::AllowUserEditing>(*c, "AllowUserEditing", "Управление пользователем");
    VfcAttribute<&T::Duration>(*c, "Duration", "Время работы выхода",
                               {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
    // As for zones, shows the panel behind the owning module, and is read without being stored.
    auto* managedBy = TVfcMetadataObjectAttribute::Create(
        *c, "ManagedBy", TVfcMetadataAttributeAccessorCalculated::Create(TGetter::Bind<&T::ReadManagedBy>()),
        TVfhNativeDevice::StaticClassInfo(), 0);
    managedBy->Caption = "Управляется";
    // The three list kinds share one editor and one set of captions but have separate writers,
    // since each has entries of its own class.
    VfcAttribute<&T::ReactionGroupsType, &T::WriteReactionGroupsType>(
        *c, "ReactionGroupsType", "Реакция на разделы",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhMeta::ListKindEditor>(),
         .Captions = VfhListKindCaptions(),
         .Flags = vfcAttrNoDefaultEditor});
    VfcAttribute<&T::ReactionTroublesType, &T::WriteReactionTroublesType>(
        *c, "ReactionTroublesType", "Реакция на неисправности",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhMeta::ListKindEditor>(),
         .Captions = VfhListKindCaptions(),
         .Flags = vfcAttrNoDefaultEditor});
    VfcAttribute<&T::ReactionType, &T::WriteReactionType>(*c, "ReactionType", "Тип реакции",
                                                          {.Captions = VfhElvostReactionTypeCaptions()});
    VfcAttribute<&T::ReactionZonesType, &T::WriteReactionZonesType>(
        *c, "ReactionZonesType", "Реакция на зоны",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhMeta::ListKindEditor>(),
         .Captions = VfhListKindCaptions(),
         .Flags = vfcAttrNoDefaultEditor});
    // Text made from the other fields when read, so it needs no update of its own when they
    // change.
    VfcCalculatedAttribute<std::string, &T::ReadDescription>(*c, "Description", "Дополнительно");
    VfhMeta::OutputKeptFixed<T>(c);
}

void TVfhElvostOutputReactionTrouble::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostOutputReactionTrouble;
    // The back reference by which the list setter and the trouble lookup find an output's entries;
    // both name it by this string.
    VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::TroubleType>(*c, "TroubleType", "Неисправность", {.Captions = VfhElvostTroubleTypeCaptions()});
}

// ---------------------------------------------------------------- users

TVfhElvostUser* TVfhElvostUser::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return VfhStoreWithDefaults<TVfhElvostUser>(client, client, id, std::string(), panel);
}

// The defaults depend on Id, so the number must be set before this is called.
void TVfhElvostUser::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    if (Id == F::Engineer) Caption = "Инженер";
    if (Id == F::Admin) Caption = "Админ.";
    // Arming, disarming and the burglary and fire cancels go to everyone but the engineer. User 7
    // gets these four and user 64 gets none.
    const bool ordinaryRights = Id != F::Engineer;
    AllowArm = AllowBurglaryAlarmCancel = AllowDisarm = AllowFireAlarmCancel = ordinaryRights;
    // The remaining rights go to the administrator alone, who thereby has all ten.
    const bool admin = Id == F::Admin;
    AllowCommandMode = AllowRCArm = AllowRCDisarm = AllowRCOutputManagement = AllowSystemAlarmCancel =
        AllowZonesBypass = admin;
    // The kinds chosen here have to stay among those ControlKindEditor offers, because for the two
    // special users it offers a single one.
    if (Id == F::Engineer) {
        GroupsControlType = OutputsControlType = vfhListNone;
    } else if (admin) {
        GroupsControlType = OutputsControlType = vfhListAll;
    } else {
        // An ordinary user starts with every group and no outputs.
        GroupsControlType = vfhListAll;
        OutputsControlType = vfhListNone;
    }
    VfhStore(client, this);
}

// Works like the output's list setters, with User as the name of the entries' back reference; an
// unchanged kind causes no update.
void TVfhElvostUser::SetGroupsControlType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, GroupsControlType, value, TVfhElvostUserGroupControl::StaticClassInfo(), "User"))
        client->UpdateInstance(this);
}

void TVfhElvostUser::SetOutputsControlType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, OutputsControlType, value, TVfhElvostUserOutputControl::StaticClassInfo(),
                       "User"))
        client->UpdateInstance(this);
}

void TVfhElvostUser::WriteGroupsControlType(TObject* client, const TVfcDataContainer& value)
{
    SetGroupsControlType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

void TVfhElvostUser::WriteOutputsControlType(TObject* client, const TVfcDataContainer& value)
{
    SetOutputsControlType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

std::string TVfhElvostUser::CheckCode(TVfcStorageAbstractClient* client) const
{
    // Gathers the codes of the other users of the same device. The user itself is left out, or its
    // own code would count as taken; users of other panels don't matter.
    std::vector<std::string> others;
    for (auto* other : VfhSelect<TVfhElvostUser>(
             client, [&](TVfhElvostUser* u) { return u != this && u->Device == Device; }))
        others.push_back(other->Code);
    // The administrator and the engineer may be without a code, as the other
    // panels' special users: a read of a panel that holds none for them
    // asks for nothing, and clearing one takes that access away.
    return VfhCheckUserCode(Code, others, MayHaveNoCode());
}

void TVfhElvostUser::ValidateCode(TObject* client, TObject* instance, std::string& text)
{
    // Replaces the text with the result of the check in every case, so an earlier message doesn't
    // survive a code that passes.
    text = static_cast<TVfhElvostUser*>(instance)->CheckCode(Client(client));
}

TVfcEditor* TVfhElvostUser::IdEditor(TObject*, TObject* client, TObject* instance,
                                     const TVfcMetadataAttribute* attribute)
{
    // Users 63 and 64 keep their numbers; an ordinary user takes the others.
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, F::Admin - 1);
}

// A plain boolean editor that RegisterAttributes attaches to each right in place of the default
// one.
TVfcEditor* TVfhElvostUser::RightEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*)
{
    return new TVfcEditorBoolean();
}

TVfcEditor* TVfhElvostUser::ControlKindEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    auto* user = static_cast<TVfhElvostUser*>(instance);
    const auto& captions = VfhListKindCaptions();
    // The administrator gets kind 0 and the engineer kind 3 as the single item, so neither can be
    // moved to another kind. The rest choose among 0..3.
    if (user->Id == F::Admin) return TVfcEditorLookup::CreateWithNames(0, 0, {captions[0]});
    if (user->Id == F::Engineer) return TVfcEditorLookup::CreateWithNames(3, 3, {captions[3]});
    return TVfcEditorLookup::CreateWithNames(0, 3, captions);
}

void TVfhElvostUser::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostUser;
    // The editor helps with typing a code; the comparison with other users' codes is made by the
    // validation attached next.
    auto* code = VfcAttribute<&T::Code>(
        *c, "Code", "PIN Код", {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhCodeEditorOf<T, &T::Code>>()});
    TVfcMetadataAttributeValidation::Create(*code, *c, TVfcAttributeValidationEvent::FromFunction<&T::ValidateCode>());
    const auto right = TVfcAttributeEditorEvent::FromFunction<&T::RightEditor>();
    // Attaches the shared boolean editor event to a right. The rights carry the no-default-editor
    // flag, so one registered without this helper would be left without an editor.
    auto rightAttribute = [&](auto* attribute) { TVfcMetadataAttributeEditor::Create(*attribute, *c, right); };
    rightAttribute(VfcAttribute<&T::AllowArm>(*c, "AllowArm", "Постановка под охрану", {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowDisarm>(*c, "AllowDisarm", "Снятие с охраны", {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowZonesBypass>(*c, "AllowZonesBypass", "Пропуск зон", {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowCommandMode>(*c, "AllowCommandMode", "Вход в командный режим",
                                                      {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowBurglaryAlarmCancel>(*c, "AllowBurglaryAlarmCancel", "Отмена охранной тревоги",
                                                              {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowFireAlarmCancel>(*c, "AllowFireAlarmCancel", "Отмена пожарной тревоги",
                                                          {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowSystemAlarmCancel>(*c, "AllowSystemAlarmCancel", "Отмена системной тревоги",
                                                            {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowRCArm>(*c, "AllowRCArm", "Постановка под охрану с ПДУ",
                                                {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowRCDisarm>(*c, "AllowRCDisarm", "Снятие с охраны посредством ПДУ",
                                                   {.Flags = vfcAttrNoDefaultEditor}));
    rightAttribute(VfcAttribute<&T::AllowRCOutputManagement>(*c, "AllowRCOutputManagement", "Управление выходом с ПДУ",
                                                             {.Flags = vfcAttrNoDefaultEditor}));
    // One event serves both control kinds, as the choice depends on the user's number and not on
    // which list is edited.
    const auto kind = TVfcAttributeEditorEvent::FromFunction<&T::ControlKindEditor>();
    VfcAttribute<&T::GroupsControlType, &T::WriteGroupsControlType>(
        *c, "GroupsControlType", "Управление разделами",
        {.EditorEvent = kind, .Captions = VfhListKindCaptions(), .Flags = vfcAttrNoDefaultEditor});
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    VfcAttribute<&T::OutputsControlType, &T::WriteOutputsControlType>(
        *c, "OutputsControlType", "Управление выходами",
        {.EditorEvent = kind, .Captions = VfhListKindCaptions(), .Flags = vfcAttrNoDefaultEditor});
    // Of users 63 and 64 the panel keeps the code alone, in slots of their own.
    VfhMeta::FixedWhen<&VfhMeta::IdWithin<T, F::Admin, F::Engineer>>(
        c, {"Id", "AllowArm", "AllowDisarm", "AllowZonesBypass", "AllowCommandMode", "AllowBurglaryAlarmCancel",
            "AllowFireAlarmCancel", "AllowSystemAlarmCancel", "AllowRCArm", "AllowRCDisarm", "AllowRCOutputManagement",
            "GroupsControlType", "OutputsControlType"});
}

// ---------------------------------------------------------------- phone numbers

void TVfhElvostPhoneNumberGsm::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostPhoneNumberGsm;
    // The panel keeps 16 digits of a GSM number.
    T::RegisterNumberAttributes(c, "(\\+{0,1}\\d{10,16})?");
    VfcAttribute<&T::EnableAlarmMessagesPriority>(*c, "EnableAlarmMessagesPriority", "Только тревоги");
    VfcAttribute<&T::SameOperator>(*c, "SameOperator", "\"Свой\" оператор");
}

void TVfhElvostPhoneNumberCallback::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostPhoneNumberCallback;
    // Admits an optional plus and 10 to 19 digits. The question mark after the group lets an empty
    // number pass as well.
    T::RegisterNumberAttributes(c, "(\\+{0,1}\\d{10,19})?");
    // The stored value is the index of the caption, so the order of these texts must not change.
    VfcAttribute<&T::CallType>(
        *c, "CallType", "Тип звонка",
        {.Captions = {"Сервисный", "Опрос состояния", "Подтверждение постановки", "Подтверждение КТС"}});
}

// ---------------------------------------------------------------- zone numbering editors

TVfhEditorElvostExpansionLormandId::TVfhEditorElvostExpansionLormandId(TObject* client, TObject* instance)
    : TVfhEditorRecomputedLine(client, instance,
                               {&TVfhElvostExpansion::StaticClassInfo(), &TVfhElvostZone::StaticClassInfo()})
{
    // The numbering rules below use blocks of eight zones, which apply to wired-zone modules
    // alone.
    VFC_ASSERT(static_cast<TVfhElvostExpansion*>(instance)->TypeId == vfhElvostWiredZones);
}

void TVfhEditorElvostExpansionLormandId::Compute(TVfcIntegerLine& admitted)
{
    auto* module = static_cast<TVfhElvostExpansion*>(Instance());
    TVfcStorageAbstractClient* client = StorageClient();
    // While zones sit on the module, its present number is all that is admitted: another number
    // would mean another block, and the zones would lie outside it.
    if (!VfhSelect<TVfhElvostZone>(client, [&](TVfhElvostZone* z) { return z->Device == module; }).empty()) {
        admitted.AddInterval(module->Id, module->Id);
        return;
    }
    // Module 15 ends at zone 128, so a sixteenth would start above the highest zone number.
    admitted.AddInterval(1, 15);
    for (auto* other : ModulesOf(client, module->Device, vfhElvostWiredZones))
        if (other != module) admitted.RemoveInterval(other->Id, other->Id);
    // Takes out each module whose block an expander touches, even in part: a range of 40..47 gives
    // modules 4 (33..40) and 5 (41..48). An expander for key fobs alone, at 256, gives 31, which
    // isn't in the line anyway.
    for (auto* expander : ExpandersOf(client, module->Device)) {
        const std::int32_t from = WiredModuleOf(expander->FirstZoneId);
        const std::int32_t to = WiredModuleOf(expander->LastZoneId);
        // A range whose ends are reversed covers nothing and so blocks nothing.
        if (from <= to) admitted.RemoveInterval(from, to);
    }
}

// Names modules and zones as the classes it depends on, since both enter into the free and the
// bound numbers.
TVfhEditorElvostExpansionIstrinZoneId::TVfhEditorElvostExpansionIstrinZoneId(TObject* client, TObject* instance)
    : TVfhEditorRecomputedLine(client, instance,
                               {&TVfhElvostExpansion::StaticClassInfo(), &TVfhElvostZone::StaticClassInfo()})
{
}

// Shared groundwork for the two range ends. It fills free with the numbers this expander could use
// and bound with those of the zones already on it; the derived editors then admit what keeps the
// bound zones covered.
void TVfhEditorElvostExpansionIstrinZoneId::Lines(TVfcIntegerLine& free, TVfcIntegerLine& bound)
{
    auto* expander = static_cast<TVfhElvostExpansionIstrin*>(Instance());
    TVfcStorageAbstractClient* client = StorageClient();
    // The upper limit lies far above TopZone so that NoZone fits into the line too.
    free.Init(9, std::numeric_limits<std::int32_t>::max());
    bound.Init(9, std::numeric_limits<std::int32_t>::max());
    // Without zones in use the sole value is NoZone, and modules need not be looked at.
    if (expander->UseOption == 0) {
        free.AddInterval(TVfhElvostExpansionIstrin::NoZone, TVfhElvostExpansionIstrin::NoZone);
    } else {
        // Starts from the numbers above the panel's own zones and takes away what other devices
        // hold. The expander's own range stays in, or its present ends would be refused.
        free.AddInterval(9, TopZone);
        for (auto* wired : ModulesOf(client, expander->Device, vfhElvostWiredZones))
            free.RemoveInterval(WiredFirst(wired->Id), WiredLast(wired->Id));
        // Expanders that don't use zones, or whose range is reversed, take no numbers from this
        // one.
        for (auto* other : ExpandersOf(client, expander->Device))
            if (other != expander && other->UseOption != 0 && other->FirstZoneId <= other->LastZoneId)
                free.RemoveInterval(other->FirstZoneId, other->LastZoneId);
    }
    for (auto* zone : VfhSelect<TVfhElvostZone>(client, [&](TVfhElvostZone* z) { return z->Device == expander; }))
        if (zone->Id >= 9) bound.AddInterval(zone->Id, zone->Id);
}

void TVfhEditorElvostExpansionIstrinFirstZoneId::Compute(TVfcIntegerLine& admitted)
{
    TVfcIntegerLine free, bound;
    Lines(free, bound);
    // With no zones to keep covered, the range may start at any free number.
    if (bound.Count == 0) {
        for (std::int32_t i = 0; i < free.Count; ++i)
            admitted.AddInterval(free.Intervals[std::size_t(i)].Low, free.Intervals[std::size_t(i)].High);
        return;
    }
    // The start may move down to the beginning of the free stretch and up to the lowest zone, no
    // further. With wired-zone module 1 present and zones 40 and 43 on the expander, it may be
    // 17..40.
    const std::int32_t lowest = bound.Intervals[0].Low;
    const std::int32_t index = free.IndexOf(lowest);
    // If the lowest zone is no longer on a free number, nothing is admitted and the present start
    // is out of range.
    if (index >= 0) admitted.AddInterval(free.Intervals[std::size_t(index)].Low, lowest);
}

void TVfhEditorElvostExpansionIstrinLastZoneId::Compute(TVfcIntegerLine& admitted)
{
    auto* expander = static_cast<TVfhElvostExpansionIstrin*>(Instance());
    TVfcIntegerLine free, bound;
    Lines(free, bound);
    // The range must lie in one free stretch, so the stretch that holds the start decides how far
    // the end may go. A start outside every stretch admits no end at all.
    const std::int32_t index = free.IndexOf(expander->FirstZoneId);
    if (index < 0) return;
    const std::int32_t end = free.Intervals[std::size_t(index)].High;
    if (bound.Count == 0) {
        // The end may equal the start, which gives a range of one zone.
        admitted.AddInterval(expander->FirstZoneId, end);
        return;
    }
    // The end may not fall below the highest zone. With a start of 40, zones 40 and 43, and
    // wired-zone module 7 at 57..64, it may be 43..56.
    const std::int32_t highest = bound.Intervals[std::size_t(bound.Count - 1)].High;
    // When the highest zone lies in another stretch, no single range could cover it from this
    // start, so nothing is admitted.
    if (free.IndexOf(highest) == index) admitted.AddInterval(highest, end);
}

// Depends on modules alone; zones don't take part in deciding whether any number is free.
TVfhEditorElvostExpansionIstrinUseOption::TVfhEditorElvostExpansionIstrinUseOption(TObject* client,
                                                                                   TObject* instance)
    : TVfhEditorRecomputedT({&TVfhElvostExpansion::StaticClassInfo()}, 1, client, instance, true)
{
}

void TVfhEditorElvostExpansionIstrinUseOption::Recompute()
{
    auto* expander = static_cast<TVfhElvostExpansionIstrin*>(Instance());
    // May be called without an instance or client, in which case the items stay as they are.
    if (!expander || !Client()) return;
    TVfcStorageAbstractClient* client = VfhMeta::Client(this->Client());
    TVfcIntegerLine free;
    free.Init(9, 256);
    free.AddInterval(9, TopZone);
    // The same subtraction as for the range editors, made whatever the present use is, since the
    // question is whether zones could be used. A change to the rule belongs in both places.
    for (auto* wired : ModulesOf(client, expander->Device, vfhElvostWiredZones))
        free.RemoveInterval(WiredFirst(wired->Id), WiredLast(wired->Id));
    for (auto* other : ExpandersOf(client, expander->Device))
        if (other != expander && other->UseOption != 0 && other->FirstZoneId <= other->LastZoneId)
            free.RemoveInterval(other->FirstZoneId, other->LastZoneId);
    // The items are changed between BeginUpdate and EndUpdate, and added only if missing, so a
    // repeated call doesn't double them.
    BeginUpdate();
    if (!FindItem(0)) AddItem(0, "Только брелоки", 0);
    // Zones are offered as long as one number is free. With all fifteen wired-zone modules
    // present, 9..128 is taken and the choice goes away.
    if (free.Count > 0) {
        if (!FindItem(1)) AddItem(1, "Зоны и брелоки", 1);
    } else {
        RemoveItem(1);
    }
    EndUpdate();
}

TVfhEditorElvostZoneId::TVfhEditorElvostZoneId(TObject* client, TObject* instance)
    : TVfhEditorRecomputedLine(client, instance,
                               {&TVfhElvostExpansion::StaticClassInfo(), &TVfhElvostZone::StaticClassInfo()})
{
}

namespace {

// What a panel's zone numbers are checked against: the ranges its modules
// give, and how many of its zones hold each number.
struct TElvostZoneNumbers {
    // First and last numbers, both included; ranges may overlap.
    std::vector<std::pair<std::int32_t, std::int32_t>> Ranges;
    // Counts instead of a plain set, so that a number held by two zones can be told from one held
    // by the edited zone alone.
    std::map<std::int32_t, std::int32_t> Uses;
};

TElvostZoneNumbers ElvostZoneNumbers(TVfcStorageAbstractClient* client, TVfhElvost* panel)
{
    TElvostZoneNumbers numbers;
    numbers.Ranges.emplace_back(1, F::PanelZones);
    // Takes in the NoZone range of expanders without zones too; Compute cuts it off again above
    // TopZone.
    for (auto* expander : ExpandersOf(client, panel))
        if (expander->FirstZoneId <= expander->LastZoneId)
            numbers.Ranges.emplace_back(expander->FirstZoneId, expander->LastZoneId);
    for (auto* wired : ModulesOf(client, panel, vfhElvostWiredZones))
        numbers.Ranges.emplace_back(WiredFirst(wired->Id), WiredLast(wired->Id));
    // Goes by the panel and not by Device, so zones on modules are counted along with the panel's
    // own.
    for (auto* z : VfhSelect<TVfhElvostZone>(client, [&](TVfhElvostZone* z) { return z->GetManagedBy() == panel; }))
        ++numbers.Uses[z->Id];
    return numbers;
}

// Names a validation pass's zone numbers of a panel.
const char ElvostZoneNumbersKey = 0;
// Names a validation pass's places in zones taken by the sensors.
const char ElvostZonePlacesKey = 0;

} // namespace

void TVfhEditorElvostZoneId::Compute(TVfcIntegerLine& admitted)
{
    auto* zone = static_cast<TVfhElvostZone*>(Instance());
    TVfcStorageAbstractClient* client = StorageClient();
    TVfhElvost* panel = TVfhElvostZone::GetPanel(zone);
    // A validation pass makes one of these for every zone: the panel's
    // numbers are gathered once for the pass, not once for every zone.
    TElvostZoneNumbers own;
    // Points either to the local set or to the one shared by the pass; during a pass the local set
    // stays empty.
    const TElvostZoneNumbers* numbers = &own;
    if (TVfcMetadataEditorCache* pass = TVfcMetadataEditorCache::Current()) {
        // The slot is found by client, panel and the address of the key. Both keys hold 0, so it
        // is their separate addresses that keep the two caches apart.
        std::shared_ptr<void>& shared = pass->Shared(client, panel, &ElvostZoneNumbersKey);
        if (!shared) shared = std::make_shared<TElvostZoneNumbers>(ElvostZoneNumbers(client, panel));
        // The slot has no type of its own, so this cast is right only while nothing else is stored
        // under this key.
        numbers = static_cast<const TElvostZoneNumbers*>(shared.get());
    } else {
        // Outside a pass the panel may change between calls, so the numbers are gathered anew each
        // time.
        own = ElvostZoneNumbers(client, panel);
    }
    // Ranges are added first and taken numbers removed after, or a range could bring a taken
    // number back. A number the zone holds alone has one use and stays; if two zones hold 10, its
    // two uses exceed the one allowed and 10 is refused for both.
    for (const auto& [first, last] : numbers->Ranges) admitted.AddInterval(first, last);
    // 128 upward is never a zone number, also not through an expander's
    // "key fobs only" range of 256.
    admitted.RemoveInterval(TopZone + 1, std::numeric_limits<std::int32_t>::max());
    // The others' numbers: the zone itself is one of the panel's.
    for (const auto& [id, uses] : numbers->Uses)
        if (uses > (id == zone->Id && zone->GetManagedBy() == panel ? 1 : 0)) admitted.RemoveInterval(id, id);
}

TVfhEditorElvostSensorInZoneId::TVfhEditorElvostSensorInZoneId(TObject* client, TObject* instance)
    : TVfhEditorRecomputedLine(client, instance, {&TVfhElvostSensor::StaticClassInfo()})
{
}

void TVfhEditorElvostSensorInZoneId::Compute(TVfcIntegerLine& admitted)
{
    auto* sensor = static_cast<TVfhElvostSensor*>(Instance());
    // A zone has four places for sensors.
    admitted.AddInterval(1, 4);
    TVfcMetadataEditorCache* pass = TVfcMetadataEditorCache::Current();
    // Outside a pass the other sensors of the zone are looked up directly. Sensors without a zone
    // share the null pointer, so they count as being in one zone, here as well as in the counted
    // path.
    if (!pass) {
        for (auto* other : VfhSelect<TVfhElvostSensor>(
                 StorageClient(), [&](TVfhElvostSensor* s) { return s != sensor && s->Zone == sensor->Zone; }))
            admitted.RemoveInterval(other->InZoneId, other->InZoneId);
        return;
    }
    // A pass makes one of these for every sensor: the places the sensors
    // take in each zone are counted once for the pass.
    using TPlaces = std::map<const TVfhElvostZone*, std::map<std::int32_t, std::int32_t>>;
    // Keyed by the sensor class and not by a panel: the count covers every sensor in the client,
    // and the zone pointers keep panels apart.
    std::shared_ptr<void>& shared =
        pass->Shared(StorageClient(), &TVfhElvostSensor::StaticClassInfo(), &ElvostZonePlacesKey);
    // The first sensor of the pass does the counting and the later ones find it filled.
    if (!shared) {
        auto places = std::make_shared<TPlaces>();
        for (auto* s : VfhSelect<TVfhElvostSensor>(StorageClient(), [](TVfhElvostSensor*) { return true; }))
            ++(*places)[s->Zone][s->InZoneId];
        shared = places;
    }
    const auto& places = *static_cast<const TPlaces*>(shared.get());
    const auto inZone = places.find(sensor->Zone);
    // No sensor was counted for this zone, so all four places remain.
    if (inZone == places.end()) return;
    // The sensor's own place may be used once. If two sensors are both at place 2, the count of 2
    // exceeds 1 and the place is refused to both, as it would be outside a pass.
    for (const auto& [place, uses] : inZone->second)
        if (uses > (place == sensor->InZoneId ? 1 : 0)) admitted.RemoveInterval(place, place);
}

// ---------------------------------------------------------------- association lookups

template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationOutputGroup>;
// Explicit instantiation emits the members of each lookup from this unit. A further kind of
// association needs a line of its own if its code is to come from here.
template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationOutputZone>;
template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationUserGroup>;
template class TVfhEditorLookupAssociationPanelT<F, vfhAssociationUserOutput>;

// Output and TroubleType are the attribute names registered for the trouble entries and must
// change together with them.
TVfhEditorLookupElvostOutputReactionTroubleItem::TVfhEditorLookupElvostOutputReactionTroubleItem(TObject* client,
                                                                                                 TObject* output)
    : TVfaEditorLookupAssociationItem(client, output, TVfhElvostOutputReactionTrouble::StaticClassInfo(), "Output",
                                      "TroubleType", 0)
{
}

void TVfhEditorLookupElvostOutputReactionTroubleItem::GetItemText(const TVfcDataContainer& target, std::string& text)
{
    // A stored number outside the known types is shown as digits, so the captions are not indexed
    // out of range: -1 gives the text -1.
    const std::int32_t type = target.ToInteger();
    text = type >= 0 && type < VfhElvostTroubleTypeCount ? VfhElvostTroubleTypeCaptions()[std::size_t(type)]
                                                         : std::to_string(type);
}

// Sorts by type number, which keeps the items in the order of the captions instead of by text.
std::int32_t TVfhEditorLookupElvostOutputReactionTroubleItem::GetItemOrder(const TVfcDataContainer& target)
{
    return target.ToInteger();
}

void TVfhEditorLookupElvostOutputReactionTroubleItem::FillItems()
{
    // The counter has eight bits like the stored type, so the number of types must stay at 255 or
    // below; with more, the counter would wrap to 0 and the loop would not end.
    for (std::uint8_t type = 0; type < VfhElvostTroubleTypeCount; ++type)
        AddTarget(TVfcDataAccessorOrdinal8U::FromValue(type));
}

} // namespace Vek
