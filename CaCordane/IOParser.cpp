// The Cordane memory image parser: reconciles the store with an image read
// from a panel, section by section, through the image's declaration and the
// model's setters. Device bytes are untrusted: every number taken from the
// image is checked against the table it indexes before it is used.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <type_traits>

#include "Application/IO.h"
#include "CaCordane/IO.h"
#include "CaCordane/IOCommon.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"

namespace Vek {

namespace {

using namespace VfhCordaneImage;
using VfhCordaneIO::Select;

TVfcDuration Seconds(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Seconds); }
TVfcDuration Minutes(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Minutes); }

void Skipped(const std::string& what)
{
    LogMessage(1, "Cordane memory image: " + what);
}

using VfhPanelIO::HasBit;
using VfhPanelIO::ReconcileListed;
using VfhPanelIO::SerialText;

template <class Assoc>
void DeleteOf(TVfcStorageAbstractClient* client, TVfhCordaneOutput* output)
{
    VfhDeleteAll(client, Select<Assoc>(client, [&](Assoc* r) { return r->Output == output; }));
}

class TParser {
public:
    TParser(TVfcStorageAbstractClient* client, TVfhCordane* panel, std::span<const std::uint8_t> image)
        : C(client), P(panel), I(image)
    {
    }

    void Run()
    {
        ReadGroups();
        ReadModules();
        ReadWirelessRanges();
        ReadZones();
        ReadOutputs();
        ReadUsers();
        ReadPhoneNumbers();
        ReadSensors();
        ReadRemoteControls();
        ReadGsmModules();
        ReadEthernet();
        ReadEventsDelivery();
        ReadPanel();
        ReadLine();
        ReadSchedule();
        ReadHolidays();
    }

private:
    TVfhCordaneGroup* Group(std::int32_t id)
    {
        for (auto* group : Select<TVfhCordaneGroup>(C, [&](auto* g) { return g->Device == P && g->Id == id; }))
            return group;
        return nullptr;
    }
    std::vector<TVfhCordaneGroup*> PanelGroups(TVfhNativeDevice* panel)
    {
        return Select<TVfhCordaneGroup>(C, [&](auto* g) { return g->Device == panel; });
    }

    // ---- 1. Groups

    void ReadGroups()
    {
        namespace A = GroupAutomaticRecord;
        for (std::uint32_t n = 1; n <= Groups.Count; ++n) {
            TVfhCordaneGroup* group = Group(std::int32_t(n));
            if (!group) group = TVfhCordaneGroup::Create(C, P, std::int32_t(n));
            group->Name = I.GetText(GroupNames.Field(n, NameField));
            group->Account = std::uint16_t(I.Get(Groups.Field(n, GroupRecord::Account)));
            group->EnterTimeout = Seconds(I.Get(Groups.Field(n, GroupRecord::EnterTimeout)));
            group->ExitTimeout = Seconds(I.Get(Groups.Field(n, GroupRecord::ExitTimeout)));
            group->FireDelayedZoneTimeout = Seconds(I.Get(Groups.Field(n, GroupRecord::FireDelayedZoneTimeout)));
            group->AutomaticArmEnabled = I.Test(GroupsAutomatic.Field(n, A::ArmEnabled));
            group->AutomaticDisarmEnabled = I.Test(GroupsAutomatic.Field(n, A::DisarmEnabled));
            group->AutomaticArmTime = Minutes(I.Get(GroupsAutomatic.Field(n, A::ArmHours)) * 60 +
                                              I.Get(GroupsAutomatic.Field(n, A::ArmMinutes)));
            group->AutomaticDisarmTime = Minutes(I.Get(GroupsAutomatic.Field(n, A::DisarmHours)) * 60 +
                                                 I.Get(GroupsAutomatic.Field(n, A::DisarmMinutes)));
            C->UpdateInstance(group);
        }
        VfhDeleteAll(C, Select<TVfhCordaneGroupsLinkage>(
                            C, [&](auto* l) { return l->Slave && l->Slave->Device == P; }));
        for (std::uint32_t n = 1; n <= Groups.Count; ++n) {
            TVfhCordaneGroup* slave = Group(std::int32_t(n));
            const std::uint32_t masters = I.Get(Groups.Field(n, GroupRecord::Masters));
            for (std::uint32_t j = 0; j < Groups.Count; ++j)
                if (masters & (1u << j))
                    if (TVfhCordaneGroup* master = Group(std::int32_t(j + 1)))
                        C->AddInstance(std::make_unique<TVfhCordaneGroupsLinkage>(master, slave));
        }
    }

    // ---- 2. Modules

    template <class T>
    void ReadModuleClass(const TVfhImageTable& slots)
    {
        constexpr bool isGsm = std::is_same_v<T, TVfhCordaneExpansionNorvath>;
        TVfhCaDevicesGrowArray existing;
        for (T* module : Select<T>(C, [&](auto* m) { return m->Master == P; })) existing.Add(module);
        for (std::uint32_t n = 1; n <= slots.Count; ++n) {
            const bool builtIn = isGsm && n == 1;
            if (!builtIn && I.Get(slots.Field(n, ModuleRecord::Present)) != 1) continue;
            T* module = nullptr;
            for (auto& slot : existing.Items)
                if (slot && static_cast<T*>(slot)->Id == std::int32_t(n)) {
                    module = static_cast<T*>(slot);
                    slot = nullptr;
                    break;
                }
            if (!module) module = TVfhCordaneExpansion::Create<T>(C, P, std::int32_t(n));
            if (!builtIn) {
                const auto serial = I.Bytes(slots.Field(n, ModuleRecord::Serial));
                module->Serial = serial[0] == 0xFF ? std::string() : SerialText("00:", serial);
                module->FirmwareVersion = std::uint16_t(I.Get(slots.Field(n, ModuleRecord::FirmwareVersion)));
            }
            if constexpr (std::is_same_v<T, TVfhCordaneExpansionJorral>) {
                module->ConnectionControlEnabled = I.Test(slots.Field(n, ModuleRecord::ConnectionControlEnabled));
                module->ExitBuzzerEnabled = I.Test(slots.Field(n, ModuleRecord::ExitBuzzerEnabled));
                module->AlarmBuzzerEnabled = I.Test(slots.Field(n, ModuleRecord::AlarmBuzzerEnabled));
                const std::uint32_t group = I.Get(slots.Field(n, ModuleRecord::KeypadGroup));
                module->Group = nullptr;
                if (group >= 1 && group <= Groups.Count)
                    for (auto* g : PanelGroups(module->Master))
                        if (g->Id == std::int32_t(group)) module->Group = g;
            }
            C->UpdateInstance(module);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadModules()
    {
        ReadModuleClass<TVfhCordaneExpansionJorral>(KeypadSlots);
        ReadModuleClass<TVfhCordaneExpansionPardel>(RelaySlots);
        ReadModuleClass<TVfhCordaneExpansionMirvane>(TransistorSlots);
        ReadModuleClass<TVfhCordaneExpansionLormand>(WiredZoneSlots);
        ReadModuleClass<TVfhCordaneExpansionIstrin>(WirelessZoneSlots);
        ReadModuleClass<TVfhCordaneExpansionNorvath>(GsmSlots);
        ReadModuleClass<TVfhCordaneExpansionKalvet>(EthernetSlots);
    }

    template <class T>
    T* Module(std::int32_t id)
    {
        for (T* module : Select<T>(C, [&](auto* m) { return m->Master == P && m->Id == id; })) return module;
        return nullptr;
    }

    // ---- 3. Wireless-zone ranges

    void ReadWirelessRanges()
    {
        for (std::uint32_t n = 1; n <= WirelessRanges.Count; ++n) {
            auto* module = Module<TVfhCordaneExpansionIstrin>(std::int32_t(n));
            if (!module) continue;
            const std::uint32_t first = I.Get(WirelessRanges.Field(n, WirelessRange::First));
            const std::uint32_t last = I.Get(WirelessRanges.Field(n, WirelessRange::Last));
            module->SetFirstZoneId(C, std::int32_t(first + 1));
            module->SetLastZoneId(C, std::int32_t(last + 1));
            module->SetUseOption(C, first != 0xFF ? 1 : 0);
            C->UpdateInstance(module);
        }
    }

    // ---- 4. Zones

    // Applies zone record n to the zone (or makes one); the zone, or nil when
    // the record stands for no zone.
    TVfhCordaneZone* ApplyZone(std::uint32_t n, TVfhCordaneZone* zone, bool force)
    {
        TVfhCordane* panel = P;
        std::int32_t id = std::int32_t(n);
        if (zone) {
            if (auto* own = TVfhCordaneZone::GetZonePanel(zone)) panel = static_cast<TVfhCordane*>(own);
            id = zone->Id;
        }
        if (id < 1 || std::uint32_t(id) > Zones.Count) return zone;
        const std::uint32_t record = std::uint32_t(id);
        const std::uint8_t type = ZoneTypeFromCode(std::uint8_t(I.Get(Zones.Field(record, ZoneRecord::Type))));
        if ((type == 16 && !force) || !TVfhCordaneZone::HasManagingDevice(C, panel, id)) return zone;

        const std::uint32_t groupByte = I.Get(Zones.Field(record, ZoneRecord::Group));
        TVfhCordaneGroup* group = nullptr;
        for (auto* g : PanelGroups(panel))
            if (g->Id == std::int32_t(groupByte + 1)) group = g;
        if (!group) {
            // A group the panel lacks: the zone goes to group 1.
            Skipped("zone " + std::to_string(id) + " names group " + std::to_string(groupByte + 1) +
                    ", which the panel lacks; group 1 taken");
            for (auto* g : PanelGroups(panel))
                if (g->Id == 1) group = g;
            if (!group) return zone;
        }
        const std::string name = I.GetText(ZoneNames.Field(record, NameField));
        if (zone) {
            zone->Name = name;
            zone->Group = group;
            zone->SetZoneType(C, type);
            C->UpdateInstance(zone);
        } else {
            zone = TVfhCordaneZone::Create(C, group, id, type, name);
        }
        if (auto* a = zone->Attributes; a && a->InheritsFrom(TVfhCordaneZoneAttributesCommon::StaticClassInfo())) {
            auto* common = static_cast<TVfhCordaneZoneAttributesCommon*>(a);
            common->AllowForcedArm = I.Test(Zones.Field(record, ZoneRecord::AllowForcedArm));
            common->AllowBypass = I.Test(Zones.Field(record, ZoneRecord::AllowBypass));
            common->AllowAlarmsOverflowCounter = I.Test(Zones.Field(record, ZoneRecord::AllowAlarmsOverflowCounter));
            C->UpdateInstance(a);
        } else if (a && a->InheritsFrom(TVfhCordaneZoneAttributesArm::StaticClassInfo())) {
            auto* arm = static_cast<TVfhCordaneZoneAttributesArm*>(a);
            arm->ArmSignalType = std::uint8_t(I.Get(Zones.Field(record, ZoneRecord::ArmSignalType)));
            arm->AllowBurglaryAlarmCancel = I.Test(Zones.Field(record, ZoneRecord::AllowBurglaryAlarmCancel));
            arm->AllowFireAlarmCancel = I.Test(Zones.Field(record, ZoneRecord::AllowFireAlarmCancel));
            arm->AllowDisarm = I.Test(Zones.Field(record, ZoneRecord::AllowDisarm));
            arm->AllowArm = I.Test(Zones.Field(record, ZoneRecord::AllowArm));
            arm->AllowSystemAlarmCancel = I.Test(Zones.Field(record, ZoneRecord::AllowSystemAlarmCancel));
            C->UpdateInstance(a);
        }
        return zone;
    }

    TVfhCordaneZone* PanelZone(std::int32_t id)
    {
        for (auto* zone : Select<TVfhCordaneZone>(C, [&](auto* z) { return z->GetManagedBy() == P && z->Id == id; }))
            return zone;
        return nullptr;
    }

    void ReadZones()
    {
        TVfhCaDeviceItemsGrowArray existing;
        for (auto* zone : Select<TVfhCordaneZone>(C, [&](auto* z) { return z->GetManagedBy() == P; }))
            existing.Add(zone);
        for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
            const std::uint8_t type = ZoneTypeFromCode(std::uint8_t(I.Get(Zones.Field(n, ZoneRecord::Type))));
            if (type == 16 || !TVfhCordaneZone::HasManagingDevice(C, P, std::int32_t(n))) continue;
            auto* zone = static_cast<TVfhCordaneZone*>(existing.ExtractById(std::int32_t(n)));
            ApplyZone(n, zone, false);
        }
        existing.DeleteRemaining(*C);
    }

    // ---- 5. Outputs

    // Whether an output module of class M of the panel has output n.
    template <class M>
    bool ModuleOutput(std::uint32_t n)
    {
        for (auto* m : Select<M>(C, [&](auto* m) { return m->Master == P; }))
            if (std::int32_t(n) >= M::FirstOutput(m->Id) && std::int32_t(n) <= M::LastOutput(m->Id)) return true;
        return false;
    }

    bool ValidOutput(std::uint32_t n)
    {
        return (n >= 1 && n <= 6) || ModuleOutput<TVfhCordaneExpansionPardel>(n) ||
               ModuleOutput<TVfhCordaneExpansionMirvane>(n);
    }

    void ReadOutputs()
    {
        TVfhCaDeviceItemsGrowArray existing;
        for (auto* output : Select<TVfhCordaneOutput>(C, [&](auto* o) { return o->GetManagedBy() == P; }))
            existing.Add(output);
        for (std::uint32_t n = 1; n <= Outputs.Count; ++n) {
            if (!ValidOutput(n)) continue;
            auto* output = static_cast<TVfhCordaneOutput*>(existing.ExtractById(std::int32_t(n)));
            if (!output) {
                Skipped("output " + std::to_string(n) + " has no object in the model");
                continue;
            }
            output->Name = I.GetText(OutputNames.Field(n, NameField));
            ReadReactions(output, n);
            C->UpdateInstance(output);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadReactions(TVfhCordaneOutput* output, std::uint32_t n)
    {
        const std::uint8_t type = ReactionFromCode(std::uint8_t(I.Get(Outputs.Field(n, OutputRecord::Code))));
        output->SetReactionType(C, type);
        if (type != 13) {
            output->Duration = Seconds(I.Get(Outputs.Field(n, OutputRecord::Duration)));
            output->SignalType = std::uint8_t(I.Get(Outputs.Field(n, OutputRecord::SignalType)));
            output->Inversed = I.Test(Outputs.Field(n, OutputRecord::Inversed));
            output->AllowUserEditing = I.Test(Outputs.Field(n, OutputRecord::AllowUserEditing));
        }
        TVfhNativeDevice* panel = output->GetManagedBy();
        auto readGroups = [&] {
            const TVfhListSet list =
                VfhReadListSet(I.Bytes(Outputs.Field(n, OutputRecord::GroupsSet)), OutputRecord::GroupBits);
            output->SetReactionGroupsType(C, list.Kind);
            if (output->ReactionGroupsType != vfhListOnlyListed) return;
            ReconcileListed<TVfhCordaneOutputReactionGroup>(C, output, &TVfhCordaneOutputReactionGroup::Output,
                                                            &TVfhCordaneOutputReactionGroup::Group,
                                                            PanelGroups(panel), list);
        };
        auto readZones = [&] {
            const TVfhListSet list =
                VfhReadListSet(I.Bytes(Outputs.Field(n, OutputRecord::ZonesSet)), OutputRecord::ZoneBits);
            output->SetReactionZonesType(C, list.Kind);
            if (output->ReactionZonesType != vfhListOnlyListed) return;
            ReconcileListed<TVfhCordaneOutputReactionZone>(
                C, output, &TVfhCordaneOutputReactionZone::Output, &TVfhCordaneOutputReactionZone::Zone,
                Select<TVfhCordaneZone>(C, [&](auto* z) { return z->GetManagedBy() == panel; }), list);
        };
        auto readTroubles = [&] {
            const TVfhListSet list =
                VfhReadListSet(I.Bytes(Outputs.Field(n, OutputRecord::TroublesSet)), OutputRecord::TroubleBits);
            output->SetReactionTroublesType(C, list.Kind);
            if (output->ReactionTroublesType != vfhListOnlyListed) return;
            std::vector<TVfhCordaneOutputReactionTrouble*> existing = Select<TVfhCordaneOutputReactionTrouble>(
                C, [&](auto* r) { return r->Output == output; });
            std::vector<TObject*> superfluous;
            std::array<bool, TroubleBits.size()> present{};
            for (auto* r : existing) {
                const bool wanted = r->TroubleType < TroubleBits.size() && HasBit(list, TroubleBits[r->TroubleType]) &&
                                    !present[r->TroubleType];
                if (wanted)
                    present[r->TroubleType] = true;
                else
                    superfluous.push_back(r);
            }
            VfhDeleteAll(C, superfluous);
            for (std::uint8_t t = 0; t < TroubleBits.size(); ++t)
                if (!present[t] && HasBit(list, TroubleBits[t]))
                    C->AddInstance(std::make_unique<TVfhCordaneOutputReactionTrouble>(output, t));
        };
        switch (type) {
        case 13:
        case 8:
        case 9:
            DeleteOf<TVfhCordaneOutputReactionTrouble>(C, output);
            DeleteOf<TVfhCordaneOutputReactionZone>(C, output);
            readGroups();
            break;
        case 7:
            DeleteOf<TVfhCordaneOutputReactionZone>(C, output);
            DeleteOf<TVfhCordaneOutputReactionGroup>(C, output);
            readTroubles();
            break;
        case 0:
        case 10: break;
        default:
            DeleteOf<TVfhCordaneOutputReactionTrouble>(C, output);
            readGroups();
            readZones();
            break;
        }
    }

    // ---- 6. Users

    void ReadUsers()
    {
        TVfhCaDeviceItemsGrowArray existing;
        for (auto* user : Select<TVfhCordaneUser>(C, [&](auto* u) { return u->Device == P; })) existing.Add(user);
        for (std::uint32_t n = 1; n <= Users.Count; ++n) {
            const bool ordinary = n <= 60;
            if (ordinary && I.Get(Users.Field(n, UserRecord::InUse)) != 1) continue;
            auto* user = static_cast<TVfhCordaneUser*>(existing.ExtractById(std::int32_t(n)));
            // Codes are write-only: the panel's code is never shown.
            if (!ordinary) {
                if (!user) user = TVfhCordaneUser::Create(C, P, std::int32_t(n));
                user->Code = "******";
                C->UpdateInstance(user);
                continue;
            }
            const std::string name = I.GetText(UserNames.Field(n, NameField));
            if (user)
                user->Name = name;
            else
                user = TVfhCordaneUser::Create(C, P, std::int32_t(n), name);
            user->Code = "******";
            namespace U = UserRecord;
            user->AllowArm = I.Test(Users.Field(n, U::AllowArm));
            user->AllowDisarm = I.Test(Users.Field(n, U::AllowDisarm));
            user->AllowZonesBypass = I.Test(Users.Field(n, U::AllowZonesBypass));
            user->AllowCommandMode = I.Test(Users.Field(n, U::AllowCommandMode));
            user->AllowBurglaryAlarmCancel = I.Test(Users.Field(n, U::AllowBurglaryAlarmCancel));
            user->AllowFireAlarmCancel = I.Test(Users.Field(n, U::AllowFireAlarmCancel));
            user->AllowSystemAlarmCancel = I.Test(Users.Field(n, U::AllowSystemAlarmCancel));
            user->AllowRCArm = I.Test(Users.Field(n, U::AllowRCArm));
            user->AllowRCDisarm = I.Test(Users.Field(n, U::AllowRCDisarm));
            user->AllowRCOutputManagement = I.Test(Users.Field(n, U::AllowRCOutputManagement));
            ReadUserControls(user, n);
            C->UpdateInstance(user);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadUserControls(TVfhCordaneUser* user, std::uint32_t n)
    {
        const TVfhListSet groups = VfhReadListSet(I.Bytes(Users.Field(n, UserRecord::GroupsSet)), UserRecord::GroupBits);
        user->SetGroupsControlType(C, groups.Kind);
        if (user->GroupsControlType == vfhListOnlyListed)
            ReconcileListed<TVfhCordaneUserGroupControl>(C, user, &TVfhCordaneUserGroupControl::User,
                                                         &TVfhCordaneUserGroupControl::Group, PanelGroups(P), groups);
        const TVfhListSet outputs =
            VfhReadListSet(I.Bytes(Users.Field(n, UserRecord::OutputsSet)), UserRecord::OutputBits);
        user->SetOutputsControlType(C, outputs.Kind);
        if (user->OutputsControlType == vfhListOnlyListed)
            ReconcileListed<TVfhCordaneUserOutputControl>(
                C, user, &TVfhCordaneUserOutputControl::User, &TVfhCordaneUserOutputControl::Output,
                Select<TVfhCordaneOutput>(C, [&](auto* o) { return o->GetManagedBy() == P; }), outputs);
    }

    // ---- 7. Phone numbers (from communicator block 0)

    template <class T, class Read>
    void ReadNumbers(const TVfhImageTable& table, const TVfhImageField& field, Read&& read)
    {
        const std::uint32_t block = Communicators.Record(1);
        TVfhCaDeviceItemsGrowArray existing;
        for (T* number : Select<T>(C, [&](auto* p) { return p->Device == P; })) existing.Add(number);
        for (std::uint32_t n = 1; n <= table.Count; ++n) {
            const std::string text = I.GetPhone(table.Field(n, field).At(block));
            if (text.empty()) continue;
            auto* number = static_cast<T*>(existing.ExtractById(std::int32_t(n)));
            if (!number) number = C->AddInstance(TVfhNativeDeviceItem::Create<T>(C, std::int32_t(n), P));
            number->Number = text;
            read(number, n, block);
            C->UpdateInstance(number);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadPhoneNumbers()
    {
        namespace B = CommunicatorBlock;
        ReadNumbers<TVfhCordanePhoneNumberCallback>(
            B::CallbackNumbers, B::CallbackNumber, [&](auto* number, std::uint32_t n, std::uint32_t block) {
                number->CallType =
                    CallTypeFromCode(std::uint8_t(I.Get(B::CallbackNumbers.Field(n, B::CallbackType).At(block))));
            });
        ReadNumbers<TVfhCordanePhoneNumberLine>(B::LineNumbers, B::Number8,
                                                [&](auto* number, std::uint32_t n, std::uint32_t block) {
                                                    number->EnableAlarmMessagesPriority =
                                                        I.Test(B::LinePriority(n).At(block));
                                                });
        ReadNumbers<TVfhCordanePhoneNumberGsm>(B::GsmNumbers, B::Number8,
                                               [&](auto* number, std::uint32_t n, std::uint32_t block) {
                                                   number->EnableAlarmMessagesPriority =
                                                       I.Test(B::GsmPriority(n).At(block));
                                                   number->SameOperator = I.Test(B::GsmSameOperator(n).At(block));
                                               });
        ReadNumbers<TVfhCordanePhoneNumberSms>(B::SmsNumbers, B::Number8, [&](auto* number, std::uint32_t n,
                                                                              std::uint32_t) {
            number->SendEventsAlarmRestore = I.Test(SmsNumberFlags.Field(n, SmsFlag::SendEventsAlarmRestore));
            number->SendEventsArmDisarm = I.Test(SmsNumberFlags.Field(n, SmsFlag::SendEventsArmDisarm));
            number->SendEventsSystem = I.Test(SmsNumberFlags.Field(n, SmsFlag::SendEventsSystem));
            number->AlarmCallBreak = I.Test(SmsNumberFlags.Field(n, SmsFlag::AlarmCallBreak));
            number->SmsArmAllowed = I.Test(SmsNumberFlags.Field(n, SmsFlag::SmsArmAllowed));
            number->SmsDisarmAllowed = I.Test(SmsNumberFlags.Field(n, SmsFlag::SmsDisarmAllowed));
            number->SmsManagementAllowed = I.Test(SmsNumberFlags.Field(n, SmsFlag::SmsManagementAllowed));
            number->SmsGetStateAllowed = I.Test(SmsNumberFlags.Field(n, SmsFlag::SmsGetStateAllowed));
        });
    }

    // ---- 8. Sensors

    std::string RadioSerial(std::uint32_t slot)
    {
        const auto tail = I.Bytes(RadioSlots.Field(slot, RadioSlot::SerialTail));
        return tail[0] == 0xFF ? std::string() : SerialText("00:00:", tail);
    }

    void ReadSensors()
    {
        TVfhCaDevicesGrowArray existing;
        for (auto* sensor : Select<TVfhCordaneSensor>(C, [&](auto* s) { return s->Master == P; })) existing.Add(sensor);
        std::int32_t counter = 1;
        for (std::uint32_t slot = 1; slot <= RadioSlots.Count; ++slot) {
            const std::uint32_t zoneByte = I.Get(RadioSlots.Field(slot, RadioSlot::Zone));
            const std::uint8_t type = std::uint8_t(I.Get(RadioSlots.Field(slot, RadioSlot::Type)));
            if (zoneByte == RadioSlot::Free || zoneByte == RadioSlot::RemoteControlMark || !IsSensorTypeCode(type))
                continue;
            const std::int32_t id = counter++;
            const std::string serial = RadioSerial(slot);
            auto* sensor = static_cast<TVfhCordaneSensor*>(existing.ExtractBySerial(serial));
            if (sensor) {
                sensor->SetId(id);
            } else {
                sensor = TVfhCordaneSensor::Create(C, id, type, P);
                sensor->Serial = serial;
            }
            TVfhCordaneZone* zone = nullptr;
            if (zoneByte + 1 > Zones.Count)
                Skipped("sensor " + std::to_string(id) + " names zone " + std::to_string(zoneByte + 1) +
                        ", beyond the zone table; no zone taken");
            else
                zone = ApplyZone(zoneByte + 1, PanelZone(std::int32_t(zoneByte + 1)), true);
            sensor->SetZone(C, zone);
            sensor->InZoneId = std::int32_t(I.Get(RadioSlots.Field(slot, RadioSlot::InZone)) + 1);
            C->UpdateInstance(sensor);
        }
        existing.DeleteRemaining(*C);
    }

    // ---- 9. Remote controls

    void ReadRemoteControls()
    {
        TVfhCaDevicesGrowArray existing;
        for (auto* remote : Select<TVfhCordaneRemoteControl>(C, [&](auto* r) { return r->Master == P; }))
            existing.Add(remote);
        for (std::uint32_t slot = 1; slot <= RadioSlots.Count; ++slot) {
            if (I.Get(RadioSlots.Field(slot, RadioSlot::Zone)) != RadioSlot::RemoteControlMark ||
                I.Get(RadioSlots.Field(slot, RadioSlot::Type)) != RemoteControlTypeCode)
                continue;
            const std::uint32_t id = I.Get(RadioSlots.Field(slot, RadioSlot::RemoteId)) + 1;
            if (id > Keys.Count) {
                // Its keys would lie beyond the key table.
                Skipped("key fob in radio slot " + std::to_string(slot) + " has number " + std::to_string(id) +
                        ", beyond the key table; skipped");
                continue;
            }
            const std::string serial = RadioSerial(slot);
            auto* remote = static_cast<TVfhCordaneRemoteControl*>(existing.ExtractBySerial(serial));
            if (remote) {
                remote->Id = std::int32_t(id);
            } else {
                remote = TVfhCordaneRemoteControl::Create(C, std::int32_t(id), RemoteControlTypeCode, P);
                remote->Serial = serial;
            }
            for (auto* key : Select<TVfhCordaneRemoteControlKey>(C, [&](auto* k) { return k->Device == remote; })) {
                if (key->Id < 1 || key->Id > 4) continue;
                const std::uint32_t k = std::uint32_t(key->Id);
                key->SetAction(C, KeyActionFromCode(std::uint8_t(I.Get(Keys.Field(id, KeyAction(k))))));
                key->ActionSource = nullptr;
                if (VfhIsOutputAction(key->Action)) {
                    const std::int32_t target = std::int32_t(I.Get(Keys.Field(id, KeyTarget(k)))) + 1;
                    for (auto* output :
                         Select<TVfhCordaneOutput>(C, [&](auto* o) { return o->GetManagedBy() == P && o->Id == target; }))
                        key->ActionSource = output;
                }
                C->UpdateInstance(key);
            }
            C->UpdateInstance(remote);
        }
        existing.DeleteRemaining(*C);
    }

    // ---- 10., 11. Communicator modules

    void ReadGsmModules()
    {
        namespace B = CommunicatorBlock;
        for (std::uint32_t i = 0; i < Communicators.Count; ++i) {
            auto* module = Module<TVfhCordaneExpansionNorvath>(std::int32_t(i + 1));
            if (!module) continue;
            const std::uint32_t block = Communicators.Record(i + 1);
            module->Enabled = I.Test(HeaderField::GsmEnabled[i]);
            module->TestPeriodGprs = Seconds(I.Get(B::TestPeriodGprs.At(block)));
            module->WaitTimeout = Seconds(I.Get(B::WaitTimeout.At(block)));
            module->ReturningToPreviousSim = I.Test(B::ReturningToPreviousSim.At(block));
            module->SendHeartBeatBeforeEvent = I.Test(B::SendHeartBeatBeforeEvent.At(block));
            module->HeartBeatSendingType = I.Test(B::HeartBeatSendingType.At(block)) ? 1 : 0;
            module->InternetProtocol = I.Test(B::InternetProtocol.At(block)) ? 1 : 0;
            module->Server1Port = std::uint16_t(I.Get(B::Servers.Field(1, B::ServerPort).At(block)));
            module->ServerAddress1 = std::int32_t(I.Get(B::Servers.Field(1, B::ServerAddress).At(block)));
            module->ServerName1 = I.GetText(B::Servers.Field(1, B::ServerName).At(block));
            module->Server2Port = std::uint16_t(I.Get(B::Servers.Field(2, B::ServerPort).At(block)));
            module->ServerAddress2 = std::int32_t(I.Get(B::Servers.Field(2, B::ServerAddress).At(block)));
            module->ServerName2 = I.GetText(B::Servers.Field(2, B::ServerName).At(block));
            C->UpdateInstance(module);
            std::uint32_t s = 1;
            for (auto* sim : {module->Sim1, module->Sim2}) {
                if (sim) {
                    sim->Enabled = I.Test((s == 1 ? B::Sim1Enabled : B::Sim2Enabled).At(block));
                    sim->GprsAllowed = I.Test((s == 1 ? B::Sim1GprsAllowed : B::Sim2GprsAllowed).At(block));
                    sim->AccessPoint = I.GetText(B::SimTexts.Field(s, B::AccessPoint).At(block));
                    sim->Login = I.GetText(B::SimTexts.Field(s, B::Login).At(block));
                    sim->Password = I.GetText(B::SimTexts.Field(s, B::Password).At(block));
                    C->UpdateInstance(sim);
                }
                ++s;
            }
        }
    }

    void ReadEthernet()
    {
        const auto modules = Select<TVfhCordaneExpansionKalvet>(C, [&](auto* m) { return m->Master == P; });
        if (modules.empty()) return;
        auto* module = modules.front();
        namespace E = EthernetBlock;
        const std::uint32_t at = Ethernet.Offset;
        module->Enabled = I.Test(HeaderField::EthernetEnabled);
        module->IpAddress = std::int32_t(I.Get(E::IpAddress.At(at)));
        module->SubnetMask = std::int32_t(I.Get(E::SubnetMask.At(at)));
        module->Gateway1 = std::int32_t(I.Get(E::Gateway1.At(at)));
        module->Gateway2 = std::int32_t(I.Get(E::Gateway2.At(at)));
        module->DNServer = std::int32_t(I.Get(E::DNServer.At(at)));
        module->ServerAddress1 = std::int32_t(I.Get(E::ServerAddress1.At(at)));
        module->ServerAddress2 = std::int32_t(I.Get(E::ServerAddress2.At(at)));
        module->Port = std::uint16_t(I.Get(E::Port.At(at)));
        module->ServerPort = std::uint16_t(I.Get(E::ServerPort.At(at)));
        module->TestPeriod = Seconds(I.Get(E::TestPeriod.At(at)));
        module->WaitTimeout = Seconds(I.Get(E::WaitTimeout.At(at)));
        module->ServerName1 = I.GetText(E::ServerName1.At(at));
        module->ServerName2 = I.GetText(E::ServerName2.At(at));
        C->UpdateInstance(module);
    }

    // ---- 12. to 16. Panel settings

    std::uint8_t DeliveryProtocol(std::uint32_t byte, std::uint32_t block)
    {
        namespace B = CommunicatorBlock;
        if (I.Test(B::GsmCsd(byte).At(block))) return 1;
        if (I.Test(B::GsmDtmf(byte).At(block))) return 2;
        if (I.Test(B::Bell110(byte).At(block))) return 3;
        return 0;
    }

    std::uint8_t LineProtocol(std::uint32_t byte, std::uint32_t block)
    {
        namespace B = CommunicatorBlock;
        if (I.Test(B::LineDtmf(byte).At(block))) return 2;
        if (I.Test(B::LineBell110(byte).At(block))) return 1;
        return 0;
    }

    void ReadEventsDelivery()
    {
        namespace B = CommunicatorBlock;
        const std::uint32_t block = Communicators.Record(1);
        if (auto* d = P->EventsDelivery) {
            d->AlarmProtocol = DeliveryProtocol(B::AlarmDelivery, block);
            d->NonAlarmProtocol = DeliveryProtocol(B::NonAlarmDelivery, block);
            d->AlarmEventFinishedBySms = I.Test(B::FinishedBySms(B::AlarmDelivery).At(block));
            d->AlarmEventStartedWithSms = I.Test(B::StartedWithSms(B::AlarmDelivery).At(block));
            d->NonAlarmEventFinishedBySms = I.Test(B::FinishedBySms(B::NonAlarmDelivery).At(block));
            C->UpdateInstance(d);
        }
        P->TestPeriodGsm = Minutes(I.Get(B::TestPeriodGsmHours.At(block)) * 60 + I.Get(B::TestPeriodGsmMinutes.At(block)));
        C->UpdateInstance(P);
    }

    void ReadPanel()
    {
        namespace H = HeaderField;
        TVfhCordane* p = P;
        p->ButtonPanicEnabled = I.Test(H::ButtonPanicEnabled);
        p->ButtonFireEnabled = I.Test(H::ButtonFireEnabled);
        p->SystemEventCounterEnabled = I.Test(H::SystemEventCounterEnabled);
        p->RestoreEventsOnAlarmCancelEnabled = I.Test(H::RestoreEventsOnAlarmCancelEnabled);
        p->ArmConfirmationType = std::uint8_t(I.Get(H::ArmConfirmationType));
        p->NearAlarmEventEnabled = I.Test(H::NearAlarmEventEnabled);
        p->BellControl = I.Test(H::BellControl);
        p->AllowUserCodeChange = I.Test(H::AllowUserCodeChange);
        p->InputTerminalResistanceType = std::uint8_t(I.Get(H::InputTerminalResistanceType));
        p->InputSensivity = std::uint8_t(I.Get(H::InputSensivity));
        p->FullExitTimeout = I.Test(H::FullExitTimeout);
        p->TestAlarmConfirmationType = std::uint8_t(I.Get(H::TestAlarmConfirmationType));
        p->CardReaderEnabled = I.Test(H::CardReaderEnabled);
        p->SmsEnabled = I.Test(H::SmsEnabled);
        p->SmsDisarmProtected = I.Test(H::SmsDisarmProtected);
        p->RearmAfterRemoteControlDisarm = I.Test(H::RearmAfterRemoteControlDisarm);
        p->Account = std::uint16_t(I.Get(H::Account));
        p->EventOverflowCounter = std::int32_t(I.Get(H::EventOverflowCounter));
        p->FastExitAllowed = I.Test(H::FastExitAllowed);
        p->PowerCheckMode = PowerCheckModeFromBits(std::uint8_t(I.Get(H::PowerCheckMode)));
        if (const std::uint32_t language = I.Get(H::SmsLanguage); language <= 3)
            p->SmsLanguage = std::uint8_t(language);
        p->Ac220LossTimeout = Minutes(I.Get(H::Ac220LossTimeout));
        p->SystemEventCounterResetTime = Minutes(I.Get(H::SystemEventCounterResetTime) * 10);
        p->TestAlarmTimeout = Seconds(I.Get(H::TestAlarmTimeout));
        p->AlarmEventCounterResetTime = Minutes(I.Get(H::AlarmEventCounterResetTime));
        p->SmsUsersCode = I.GetCode(H::SmsUsersCode);
        p->SensorTroublesSendDelay = Minutes(I.Get(H::SensorTroublesSendDelay));
        p->KeyboardAlarmSoundDuration = Seconds(I.Get(H::KeyboardAlarmSoundDuration));
        C->UpdateInstance(p);
    }

    void ReadLine()
    {
        TVfhCordaneLine* line = P->Line;
        if (!line) return;
        namespace B = CommunicatorBlock;
        const std::uint32_t block = Communicators.Record(1);
        line->Enabled = I.Test(HeaderField::LineEnabled);
        line->TestPeriod = Minutes(I.Get(HeaderField::LineTestHours) * 60 + I.Get(HeaderField::LineTestMinutes));
        line->DialType = I.Test(B::DialType.At(block)) ? 1 : 0;
        line->LineControl = I.Test(B::LineControl.At(block));
        line->SendSerialNumber = I.Test(B::SendSerialNumber.At(block));
        line->SystemEventsByGsmOnly = I.Test(B::SystemEventsByGsmOnly.At(block));
        line->PstnAfterGsm = I.Test(B::PstnAfterGsm.At(block));
        line->AlarmProtocol = LineProtocol(B::AlarmDelivery, block);
        line->NonAlarmProtocol = LineProtocol(B::NonAlarmDelivery, block);
        C->UpdateInstance(line);
    }

    void ReadSchedule()
    {
        TVfhCordaneSchedule* s = P->Schedule;
        if (!s) return;
        namespace H = HeaderField;
        s->Sunday = I.Test(H::Sunday);
        bool* days[] = {&s->Monday, &s->Tuesday, &s->Wednesday, &s->Thursday, &s->Friday, &s->Saturday};
        for (std::uint32_t d = 0; d < 6; ++d) *days[d] = I.Test(H::Weekday(d + 1));
        s->EnableUserEditingOfTime = I.Test(H::EnableUserEditingOfTime);
        s->EnableUserEditingOfSchedules = I.Test(H::EnableUserEditingOfSchedules);
        s->EnableUserEditingOfTimeout = I.Test(H::EnableUserEditingOfTimeout);
        s->ExitTimeoutBeforeAutoArm = Minutes(I.Get(H::ExitTimeoutBeforeAutoArm));
        s->ArmDelay = Minutes(I.Get(H::ArmDelay));
        C->UpdateInstance(s);
    }

    void ReadHolidays()
    {
        TVfhCordaneSchedule* schedule = P->Schedule;
        if (!schedule) return;
        for (std::uint32_t n = 1; n <= Holidays.Count; ++n) {
            const std::uint32_t day = I.Get(Holidays.Field(n, HolidayRecord::Day));
            const std::uint32_t month = I.Get(Holidays.Field(n, HolidayRecord::Month));
            const auto found = Select<TVfhCordaneScheduleHoliday>(
                C, [&](auto* h) { return h->Schedule == schedule && h->Id == std::int32_t(n); });
            const bool stands = day != 0 && day != 0xFF && month != 0 && month != 0xFF;
            if (!stands) {
                VfhDeleteAll(C, found);
                continue;
            }
            TVfhCordaneScheduleHoliday* holiday = found.empty() ? nullptr : found.front();
            if (!holiday)
                holiday = C->AddInstance(std::make_unique<TVfhCordaneScheduleHoliday>(std::int32_t(n), schedule));
            holiday->Day = std::uint8_t(day);
            C->UpdateInstance(holiday);
            holiday->SetMonth(C, std::uint8_t(month));
            // The month setter clamps only when the month changes.
            if (const std::int32_t days = VfhHolidayMonthDays(holiday->Month); holiday->Day > days) {
                holiday->Day = std::uint8_t(days);
                C->UpdateInstance(holiday);
            }
        }
    }

    TVfcStorageAbstractClient* C;
    TVfhCordane* P;
    TVfhImageReader I;
};

} // namespace

void TVfhCordaneIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhCordane* panel,
                                         std::span<const std::uint8_t> image)
{
    VFH_CORDANE_CHECK(client && panel);
    if (image.size() != ImageSize) {
        LogMessage(2, "Cordane memory image of " + std::to_string(image.size()) + " bytes refused; " +
                          std::to_string(ImageSize) + " expected");
        throw Exception("Невозможно выполнить команду");
    }
    TParser(client, panel, image).Run();
}

} // namespace Vek
