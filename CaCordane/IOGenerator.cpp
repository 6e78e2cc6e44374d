// The Cordane memory image generator: the factory image with the model's
// values written over it, field by field through the image's declaration.
#include <array>
#include <string>
#include <tuple>
#include <type_traits>

#include "CaCordane/IO.h"
#include "CaCordane/IOCommon.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"

namespace Vek {

namespace {

using namespace VfhCordaneImage;
using VfhCordaneIO::Select;
using VfhCordaneIO::SelectById;

std::uint32_t Seconds(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Seconds)); }
std::uint32_t Minutes(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Minutes)); }

using VfhPanelIO::ListedBits;

class TGenerator {
public:
    TGenerator(TVfcStorageAbstractClient* client, TVfhCordane* panel, std::span<std::uint8_t> image)
        : FClient(client), FPanel(panel), FImage(image)
    {
    }

    void Run()
    {
        VfhLoadMemoryMapResource(ResourceName, FImage.Bytes(Set(0, ImageSize)));
        WriteGroups();
        WriteModules();
        WriteWirelessRanges();
        WriteZones();
        WriteOutputs();
        WriteUsers();
        WritePhoneNumbers();
        WriteRadio();
        WriteHolidays();
        WriteGsmModules();
        WriteEthernet();
        WritePanel();
        WriteLine();
        WriteEventsDelivery();
    }

private:
    // The same field in both communicator blocks.
    template <class Write>
    void BothBlocks(Write&& write)
    {
        for (std::uint32_t block = 1; block <= Communicators.Count; ++block) write(Communicators.Record(block));
    }

    void WriteGroups()
    {
        for (auto* group : Select<TVfhCordaneGroup>(FClient, [&](auto* g) { return g->Device == FPanel; })) {
            VFH_CORDANE_CHECK(group->Id >= 1 && std::uint32_t(group->Id) <= Groups.Count);
            const std::uint32_t n = std::uint32_t(group->Id);
            std::vector<std::uint32_t> masters;
            for (auto* link : Select<TVfhCordaneGroupsLinkage>(FClient, [&](auto* l) { return l->Slave == group; }))
                if (link->Master && link->Master->Id >= 1) masters.push_back(std::uint32_t(link->Master->Id - 1));
            FImage.Set(Groups.Field(n, GroupRecord::Account), group->Account);
            FImage.Set(Groups.Field(n, GroupRecord::EnterTimeout), Seconds(group->EnterTimeout));
            FImage.Set(Groups.Field(n, GroupRecord::ExitTimeout), Seconds(group->ExitTimeout));
            FImage.Set(Groups.Field(n, GroupRecord::FireDelayedZoneTimeout), Seconds(group->FireDelayedZoneTimeout));
            VfhWriteListSet(FImage.Bytes(Groups.Field(n, GroupRecord::Masters)), vfhListOnlyListed, masters);

            const std::uint32_t arm = Minutes(group->AutomaticArmTime);
            VFH_CORDANE_CHECK(arm <= 1440);
            const std::uint32_t disarm = Minutes(group->AutomaticDisarmTime);
            VFH_CORDANE_CHECK(disarm <= 1440);
            namespace A = GroupAutomaticRecord;
            FImage.Put(GroupsAutomatic.Field(n, A::ArmEnabled), group->AutomaticArmEnabled);
            FImage.Put(GroupsAutomatic.Field(n, A::DisarmEnabled), group->AutomaticDisarmEnabled);
            FImage.Set(GroupsAutomatic.Field(n, A::ArmMinutes), arm % 60);
            FImage.Set(GroupsAutomatic.Field(n, A::ArmHours), arm / 60);
            FImage.Set(GroupsAutomatic.Field(n, A::DisarmMinutes), disarm % 60);
            FImage.Set(GroupsAutomatic.Field(n, A::DisarmHours), disarm / 60);
            FImage.SetText(GroupNames.Field(n, NameField), group->Name);
        }
    }

    template <class T>
    void WriteModuleClass(const TVfhImageTable& slots)
    {
        const auto modules = SelectById<T>(FClient, [&](auto* m) { return m->Master == FPanel; });
        VFH_CORDANE_CHECK(modules.size() <= slots.Count);
        for (T* module : modules) {
            VFH_CORDANE_CHECK(module->Id > 0);
            if (std::uint32_t(module->Id) > slots.Count) continue;
            const std::uint32_t n = std::uint32_t(module->Id);
            std::array<std::uint8_t, 6> serial{};
            if (ParseMacAddress(serial, module->Serial) == vfhMacParsed)
                std::copy(serial.begin() + 1, serial.end(), FImage.Bytes(slots.Field(n, ModuleRecord::Serial)).begin());
            // The built-in communicator keeps its presence and version bytes.
            const bool builtIn = std::is_same_v<T, TVfhCordaneExpansionNorvath> && n == 1;
            if (!builtIn) {
                FImage.Set(slots.Field(n, ModuleRecord::Present), 1);
                FImage.Set(slots.Field(n, ModuleRecord::FirmwareVersion), module->FirmwareVersion);
            }
            if constexpr (std::is_same_v<T, TVfhCordaneExpansionJorral>) {
                FImage.Set(slots.Field(n, ModuleRecord::KeypadGroup), module->Group ? module->Group->Id : 0);
                FImage.Put(slots.Field(n, ModuleRecord::ConnectionControlEnabled), module->ConnectionControlEnabled);
                FImage.Put(slots.Field(n, ModuleRecord::ExitBuzzerEnabled), module->ExitBuzzerEnabled);
                FImage.Put(slots.Field(n, ModuleRecord::AlarmBuzzerEnabled), module->AlarmBuzzerEnabled);
            }
        }
    }

    void WriteModules()
    {
        WriteModuleClass<TVfhCordaneExpansionJorral>(KeypadSlots);
        WriteModuleClass<TVfhCordaneExpansionLormand>(WiredZoneSlots);
        WriteModuleClass<TVfhCordaneExpansionMirvane>(TransistorSlots);
        WriteModuleClass<TVfhCordaneExpansionKalvet>(EthernetSlots);
        WriteModuleClass<TVfhCordaneExpansionIstrin>(WirelessZoneSlots);
        WriteModuleClass<TVfhCordaneExpansionNorvath>(GsmSlots);
        WriteModuleClass<TVfhCordaneExpansionPardel>(RelaySlots);
    }

    // Entry k - 1 belongs to module k, the entry the parser reads it from,
    // whichever modules exist.
    void WriteWirelessRanges()
    {
        const auto modules =
            SelectById<TVfhCordaneExpansionIstrin>(FClient, [&](auto* m) { return m->Master == FPanel; });
        VFH_CORDANE_CHECK(modules.size() <= WirelessRanges.Count);
        for (auto* module : modules) {
            if (module->Id < 1 || std::uint32_t(module->Id) > WirelessRanges.Count) continue;
            const std::uint32_t n = std::uint32_t(module->Id);
            FImage.Set(WirelessRanges.Field(n, WirelessRange::First), std::uint32_t(module->FirstZoneId - 1));
            FImage.Set(WirelessRanges.Field(n, WirelessRange::Last), std::uint32_t(module->LastZoneId - 1));
        }
    }

    void WriteZones()
    {
        for (std::uint32_t n = 1; n <= Zones.Count; ++n) FImage.Set(Zones.Field(n, ZoneRecord::Type), 0);
        for (auto* zone :
             SelectById<TVfhCordaneZone>(FClient, [&](auto* z) { return z->GetManagedBy() == FPanel; })) {
            VFH_CORDANE_CHECK(zone->Id >= 1 && std::uint32_t(zone->Id) <= Zones.Count);
            const std::uint32_t n = std::uint32_t(zone->Id);
            FImage.Set(Zones.Field(n, ZoneRecord::Type), ZoneTypeToCode(zone->ZoneType));
            if (zone->Attributes && zone->Attributes->InheritsFrom(TVfhCordaneZoneAttributesCommon::StaticClassInfo())) {
                auto* a = static_cast<TVfhCordaneZoneAttributesCommon*>(zone->Attributes);
                FImage.Put(Zones.Field(n, ZoneRecord::AllowForcedArm), a->AllowForcedArm);
                FImage.Put(Zones.Field(n, ZoneRecord::AllowBypass), a->AllowBypass);
                FImage.Put(Zones.Field(n, ZoneRecord::AllowAlarmsOverflowCounter), a->AllowAlarmsOverflowCounter);
            } else if (zone->Attributes &&
                       zone->Attributes->InheritsFrom(TVfhCordaneZoneAttributesArm::StaticClassInfo())) {
                auto* a = static_cast<TVfhCordaneZoneAttributesArm*>(zone->Attributes);
                FImage.Set(Zones.Field(n, ZoneRecord::ArmSignalType), a->ArmSignalType);
                FImage.Put(Zones.Field(n, ZoneRecord::AllowBurglaryAlarmCancel), a->AllowBurglaryAlarmCancel);
                FImage.Put(Zones.Field(n, ZoneRecord::AllowFireAlarmCancel), a->AllowFireAlarmCancel);
                FImage.Put(Zones.Field(n, ZoneRecord::AllowDisarm), a->AllowDisarm);
                FImage.Put(Zones.Field(n, ZoneRecord::AllowArm), a->AllowArm);
                FImage.Put(Zones.Field(n, ZoneRecord::AllowSystemAlarmCancel), a->AllowSystemAlarmCancel);
            }
            FImage.Set(Zones.Field(n, ZoneRecord::Group), zone->Group ? std::uint32_t(zone->Group->Id - 1) : 0);
            FImage.SetText(ZoneNames.Field(n, NameField), zone->Name);
        }
    }

    void WriteOutputs()
    {
        for (auto* output :
             SelectById<TVfhCordaneOutput>(FClient, [&](auto* o) { return o->GetManagedBy() == FPanel; })) {
            VFH_CORDANE_CHECK(output->Id >= 1 && std::uint32_t(output->Id) <= Outputs.Count);
            const std::uint32_t n = std::uint32_t(output->Id);
            const auto groups = ListedBits<TVfhCordaneOutputReactionGroup>(
                FClient, output, &TVfhCordaneOutputReactionGroup::Output, &TVfhCordaneOutputReactionGroup::Group);
            const auto zones = ListedBits<TVfhCordaneOutputReactionZone>(
                FClient, output, &TVfhCordaneOutputReactionZone::Output, &TVfhCordaneOutputReactionZone::Zone);
            std::vector<std::uint32_t> troubles;
            for (auto* r :
                 Select<TVfhCordaneOutputReactionTrouble>(FClient, [&](auto* r) { return r->Output == output; }))
                if (r->TroubleType < TroubleBits.size()) troubles.push_back(TroubleBits[r->TroubleType]);

            FImage.Set(Outputs.Field(n, OutputRecord::Code), ReactionToCode(output->ReactionType));
            const auto groupsSet = FImage.Bytes(Outputs.Field(n, OutputRecord::GroupsSet));
            if (output->ReactionType == 13) {
                VfhWriteListSet(groupsSet, output->ReactionGroupsType, groups);
            } else {
                FImage.Set(Outputs.Field(n, OutputRecord::Duration), Seconds(output->Duration));
                FImage.Set(Outputs.Field(n, OutputRecord::SignalType), output->SignalType);
                FImage.Put(Outputs.Field(n, OutputRecord::Inversed), output->Inversed);
                FImage.Put(Outputs.Field(n, OutputRecord::AllowUserEditing), output->AllowUserEditing);
                switch (VfhReactionClass(output->ReactionType)) {
                case 1: VfhWriteListSet(groupsSet, output->ReactionGroupsType, groups); break;
                case 2:
                    VfhWriteListSet(FImage.Bytes(Outputs.Field(n, OutputRecord::TroublesSet)),
                                    output->ReactionTroublesType, troubles);
                    break;
                case 3:
                    VfhWriteListSet(groupsSet, output->ReactionGroupsType, groups);
                    VfhWriteListSet(FImage.Bytes(Outputs.Field(n, OutputRecord::ZonesSet)), output->ReactionZonesType,
                                    zones);
                    break;
                default: break;
                }
            }
            FImage.SetText(OutputNames.Field(n, NameField), output->Name);
        }
    }

    void WriteUsers()
    {
        for (auto* user : Select<TVfhCordaneUser>(FClient, [&](auto* u) { return u->Device == FPanel; })) {
            VFH_CORDANE_CHECK(user->Id >= 1 && std::uint32_t(user->Id) <= Users.Count);
            const std::uint32_t n = std::uint32_t(user->Id);
            const auto groups = ListedBits<TVfhCordaneUserGroupControl>(
                FClient, user, &TVfhCordaneUserGroupControl::User, &TVfhCordaneUserGroupControl::Group);
            const auto outputs = ListedBits<TVfhCordaneUserOutputControl>(
                FClient, user, &TVfhCordaneUserOutputControl::User, &TVfhCordaneUserOutputControl::Output);
            // Codes are write-only: a code shown hidden ("******") stays as the panel has it.
            if (!user->Code.empty() && user->Code.front() != '*')
                FImage.SetCode(Users.Field(n, UserRecord::Code), user->Code);
            FImage.Set(Users.Field(n, UserRecord::InUse), 1);
            FImage.Put(Users.Field(n, UserRecord::AllowArm), user->AllowArm);
            FImage.Put(Users.Field(n, UserRecord::AllowDisarm), user->AllowDisarm);
            FImage.Put(Users.Field(n, UserRecord::AllowZonesBypass), user->AllowZonesBypass);
            FImage.Put(Users.Field(n, UserRecord::AllowCommandMode), user->AllowCommandMode);
            FImage.Put(Users.Field(n, UserRecord::AllowBurglaryAlarmCancel), user->AllowBurglaryAlarmCancel);
            FImage.Put(Users.Field(n, UserRecord::AllowFireAlarmCancel), user->AllowFireAlarmCancel);
            FImage.Put(Users.Field(n, UserRecord::AllowSystemAlarmCancel), user->AllowSystemAlarmCancel);
            FImage.Put(Users.Field(n, UserRecord::AllowRCArm), user->AllowRCArm);
            FImage.Put(Users.Field(n, UserRecord::AllowRCDisarm), user->AllowRCDisarm);
            FImage.Put(Users.Field(n, UserRecord::AllowRCOutputManagement), user->AllowRCOutputManagement);
            VfhWriteListSet(FImage.Bytes(Users.Field(n, UserRecord::GroupsSet)), user->GroupsControlType, groups);
            VfhWriteListSet(FImage.Bytes(Users.Field(n, UserRecord::OutputsSet)), user->OutputsControlType, outputs);
            FImage.SetText(UserNames.Field(n, NameField), user->Name);
        }
    }

    void WritePhoneNumbers()
    {
        namespace C = CommunicatorBlock;
        BothBlocks([&](std::uint32_t block) {
            FImage.Fill(VfhField::Set(block + C::CallbackNumbers.Offset, C::CallbackNumbers.Size()), 0xFF);
            FImage.Fill(VfhField::Set(block + C::GsmNumbers.Offset, C::GsmNumbers.Size()), 0xFF);
            FImage.Fill(VfhField::Set(block + C::SmsNumbers.Offset, C::SmsNumbers.Size()), 0xFF);
        });
        auto ofPanel = [&](auto* p) { return p->Device == FPanel; };
        for (auto* number : Select<TVfhCordanePhoneNumberCallback>(FClient, ofPanel)) {
            VFH_CORDANE_CHECK(number->Id >= 1 && std::uint32_t(number->Id) <= C::CallbackNumbers.Count);
            const std::string& text = number->Number;
            const std::string last = text.size() > 10 ? text.substr(text.size() - 10) : text;
            BothBlocks([&](std::uint32_t block) {
                const std::uint32_t n = std::uint32_t(number->Id);
                FImage.SetPhone(C::CallbackNumbers.Field(n, C::CallbackNumber).At(block), last);
                FImage.Set(C::CallbackNumbers.Field(n, C::CallbackType).At(block), CallTypeToCode(number->CallType));
            });
        }
        for (auto* number : Select<TVfhCordanePhoneNumberLine>(FClient, ofPanel)) {
            VFH_CORDANE_CHECK(number->Id >= 1 && std::uint32_t(number->Id) <= C::LineNumbers.Count);
            BothBlocks([&](std::uint32_t block) {
                const std::uint32_t n = std::uint32_t(number->Id);
                FImage.SetPhone(C::LineNumbers.Field(n, C::Number8).At(block), number->Number);
                FImage.Put(C::LinePriority(n).At(block), number->EnableAlarmMessagesPriority);
            });
        }
        for (auto* number : Select<TVfhCordanePhoneNumberGsm>(FClient, ofPanel)) {
            VFH_CORDANE_CHECK(number->Id >= 1 && std::uint32_t(number->Id) <= C::GsmNumbers.Count);
            BothBlocks([&](std::uint32_t block) {
                const std::uint32_t n = std::uint32_t(number->Id);
                FImage.SetPhone(C::GsmNumbers.Field(n, C::Number8).At(block), number->Number);
                FImage.Put(C::GsmPriority(n).At(block), number->EnableAlarmMessagesPriority);
                FImage.Put(C::GsmSameOperator(n).At(block), number->SameOperator);
            });
        }
        for (auto* number : Select<TVfhCordanePhoneNumberSms>(FClient, ofPanel)) {
            VFH_CORDANE_CHECK(number->Id >= 1 && std::uint32_t(number->Id) <= C::SmsNumbers.Count);
            const std::uint32_t n = std::uint32_t(number->Id);
            BothBlocks([&](std::uint32_t block) {
                FImage.SetPhone(C::SmsNumbers.Field(n, C::Number8).At(block), number->Number);
            });
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SendEventsAlarmRestore), number->SendEventsAlarmRestore);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SendEventsArmDisarm), number->SendEventsArmDisarm);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SendEventsSystem), number->SendEventsSystem);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::AlarmCallBreak), number->AlarmCallBreak);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SmsArmAllowed), number->SmsArmAllowed);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SmsDisarmAllowed), number->SmsDisarmAllowed);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SmsManagementAllowed), number->SmsManagementAllowed);
            FImage.Put(SmsNumberFlags.Field(n, SmsFlag::SmsGetStateAllowed), number->SmsGetStateAllowed);
        }
    }

    // The serial bytes s4 to s6 of a radio device, when its serial parses.
    void WriteAddress(std::uint32_t slot, const std::string& serialText)
    {
        std::array<std::uint8_t, 6> serial{};
        if (ParseMacAddress(serial, serialText) == vfhMacParsed)
            std::copy(serial.begin() + 3, serial.end(), FImage.Bytes(RadioSlots.Field(slot, RadioSlot::Address)).begin());
    }

    void WriteRadio()
    {
        for (std::uint32_t n = 1; n <= RadioSlots.Count; ++n)
            FImage.Set(RadioSlots.Field(n, RadioSlot::Zone), RadioSlot::Free);
        FImage.Fill(VfhField::Set(ZoneSensors.Offset, ZoneSensors.Size()), 0xFF);

        for (auto* sensor : Select<TVfhCordaneSensor>(FClient, [&](auto* s) { return s->Master == FPanel; })) {
            VFH_CORDANE_CHECK(sensor->Id >= 1 && std::uint32_t(sensor->Id) <= RadioSlots.Count);
            VFH_CORDANE_CHECK(sensor->InZoneId >= 0 && sensor->InZoneId <= 4);
            // A sensor without a zone or a place in it fails the model's
            // validation; writing it would leave a slot the panel cannot use.
            VFH_CORDANE_CHECK(sensor->Zone && sensor->InZoneId >= 1);
            VFH_CORDANE_CHECK(sensor->Zone->Id >= 1 && std::uint32_t(sensor->Zone->Id) <= Zones.Count);
            const std::uint32_t slot = std::uint32_t(sensor->Id);
            const std::uint32_t zone = std::uint32_t(sensor->Zone->Id);
            FImage.Set(ZoneSensors.Field(zone, ZoneSensorPosition(std::uint32_t(sensor->InZoneId))), slot - 1);
            FImage.Set(RadioSlots.Field(slot, RadioSlot::Zone), zone - 1);
            FImage.Set(RadioSlots.Field(slot, RadioSlot::InZone), std::uint32_t(sensor->InZoneId - 1));
            TVfhNativeDevice* device = sensor->Zone->Device;
            if (device && device->InheritsFrom(TVfhCordaneExpansionIstrin::StaticClassInfo()))
                FImage.Set(RadioSlots.Field(slot, RadioSlot::Module),
                           std::uint32_t(static_cast<TVfhCordaneExpansionIstrin*>(device)->Id - 1));
            FImage.Set(RadioSlots.Field(slot, RadioSlot::Type), sensor->TypeId);
            WriteAddress(slot, sensor->Serial);
        }

        for (auto* remote :
             Select<TVfhCordaneRemoteControl>(FClient, [&](auto* r) { return r->Master == FPanel; })) {
            // Its keys go to the key record of its Id: an Id beyond the key
            // table would overwrite the communicator block.
            VFH_CORDANE_CHECK(remote->Id >= 1 && std::uint32_t(remote->Id) <= Keys.Count);
            std::uint32_t slot = 0;
            for (std::uint32_t n = 1; n <= RadioSlots.Count && slot == 0; ++n)
                if (FImage.Get(RadioSlots.Field(n, RadioSlot::Zone)) == RadioSlot::Free) slot = n;
            VFH_CORDANE_CHECK(slot != 0);
            const std::uint32_t id = std::uint32_t(remote->Id);
            FImage.Set(RadioSlots.Field(slot, RadioSlot::Zone), RadioSlot::RemoteControlMark);
            FImage.Set(RadioSlots.Field(slot, RadioSlot::RemoteId), id - 1);
            FImage.Set(RadioSlots.Field(slot, RadioSlot::Type), remote->TypeId);
            WriteAddress(slot, remote->Serial);
            for (auto* key :
                 Select<TVfhCordaneRemoteControlKey>(FClient, [&](auto* k) { return k->Device == remote; })) {
                if (key->Id < 1 || key->Id > 4) continue;
                const std::uint32_t k = std::uint32_t(key->Id);
                if (KeyActionStored(key->Action)) FImage.Set(Keys.Field(id, KeyAction(k)), key->Action);
                if (key->ActionSource) FImage.Set(Keys.Field(id, KeyTarget(k)), std::uint32_t(key->ActionSource->Id - 1));
            }
        }
    }

    void WriteHolidays()
    {
        if (!FPanel->Schedule) return;
        for (auto* holiday : Select<TVfhCordaneScheduleHoliday>(
                 FClient, [&](auto* h) { return h->Schedule == FPanel->Schedule; })) {
            VFH_CORDANE_CHECK(holiday->Id >= 1 && std::uint32_t(holiday->Id) <= Holidays.Count);
            const std::uint32_t n = std::uint32_t(holiday->Id);
            FImage.Set(Holidays.Field(n, HolidayRecord::Day), holiday->Day);
            FImage.Set(Holidays.Field(n, HolidayRecord::Month), holiday->Month);
        }
    }

    void WriteGsmModules()
    {
        namespace C = CommunicatorBlock;
        FImage.Put(HeaderField::GsmEnabled[0], false);
        FImage.Put(HeaderField::GsmEnabled[1], false);
        const auto modules =
            SelectById<TVfhCordaneExpansionNorvath>(FClient, [&](auto* m) { return m->Master == FPanel; });
        VFH_CORDANE_CHECK(modules.size() <= Communicators.Count);
        for (std::uint32_t i = 0; i < modules.size(); ++i) {
            auto* module = modules[i];
            const std::uint32_t block = Communicators.Record(i + 1);
            FImage.Put(HeaderField::GsmEnabled[i], module->Enabled);
            if (module->Sim1) {
                FImage.Put(C::Sim1Enabled.At(block), module->Sim1->Enabled);
                FImage.Put(C::Sim1GprsAllowed.At(block), module->Sim1->GprsAllowed);
            }
            if (module->Sim2) {
                FImage.Put(C::Sim2Enabled.At(block), module->Sim2->Enabled);
                FImage.Put(C::Sim2GprsAllowed.At(block), module->Sim2->GprsAllowed);
            }
            FImage.Put(C::ReturningToPreviousSim.At(block), module->ReturningToPreviousSim);
            FImage.Put(C::SendHeartBeatBeforeEvent.At(block), module->SendHeartBeatBeforeEvent);
            FImage.Put(C::HeartBeatSendingType.At(block), module->HeartBeatSendingType == 1);
            FImage.Put(C::InternetProtocol.At(block), module->InternetProtocol == 1);
            std::uint32_t s = 1;
            for (auto* sim : {module->Sim1, module->Sim2}) {
                if (sim) {
                    FImage.SetText(C::SimTexts.Field(s, C::AccessPoint).At(block), sim->AccessPoint);
                    FImage.SetText(C::SimTexts.Field(s, C::Login).At(block), sim->Login);
                    FImage.SetText(C::SimTexts.Field(s, C::Password).At(block), sim->Password);
                }
                ++s;
            }
            FImage.Set(C::Servers.Field(1, C::ServerPort).At(block), module->Server1Port);
            FImage.Set(C::Servers.Field(1, C::ServerAddress).At(block), std::uint32_t(module->ServerAddress1));
            FImage.SetText(C::Servers.Field(1, C::ServerName).At(block), module->ServerName1);
            FImage.Set(C::Servers.Field(2, C::ServerPort).At(block), module->Server2Port);
            FImage.Set(C::Servers.Field(2, C::ServerAddress).At(block), std::uint32_t(module->ServerAddress2));
            FImage.SetText(C::Servers.Field(2, C::ServerName).At(block), module->ServerName2);
            FImage.Set(C::TestPeriodGprs.At(block), Seconds(module->TestPeriodGprs));
            FImage.Set(C::WaitTimeout.At(block), Seconds(module->WaitTimeout));
        }
    }

    void WriteEthernet()
    {
        const auto modules = Select<TVfhCordaneExpansionKalvet>(FClient, [&](auto* m) { return m->Master == FPanel; });
        auto* module = modules.empty() ? nullptr : modules.front();
        FImage.Put(HeaderField::EthernetEnabled, module && module->Enabled);
        if (!module) return;
        namespace E = EthernetBlock;
        const std::uint32_t at = Ethernet.Offset;
        FImage.Set(E::IpAddress.At(at), std::uint32_t(module->IpAddress));
        FImage.Set(E::SubnetMask.At(at), std::uint32_t(module->SubnetMask));
        FImage.Set(E::Gateway1.At(at), std::uint32_t(module->Gateway1));
        FImage.Set(E::Gateway2.At(at), std::uint32_t(module->Gateway2));
        FImage.Set(E::DNServer.At(at), std::uint32_t(module->DNServer));
        FImage.Set(E::ServerAddress1.At(at), std::uint32_t(module->ServerAddress1));
        FImage.Set(E::ServerAddress2.At(at), std::uint32_t(module->ServerAddress2));
        FImage.Set(E::Port.At(at), module->Port);
        FImage.Set(E::ServerPort.At(at), module->ServerPort);
        FImage.Set(E::TestPeriod.At(at), Seconds(module->TestPeriod));
        FImage.Set(E::WaitTimeout.At(at), Seconds(module->WaitTimeout));
        FImage.SetText(E::ServerName1.At(at), module->ServerName1);
        FImage.SetText(E::ServerName2.At(at), module->ServerName2);
    }

    void WritePanel()
    {
        namespace H = HeaderField;
        TVfhCordane* p = FPanel;
        FImage.Put(H::ButtonPanicEnabled, p->ButtonPanicEnabled);
        FImage.Put(H::ButtonFireEnabled, p->ButtonFireEnabled);
        FImage.Put(H::SystemEventCounterEnabled, p->SystemEventCounterEnabled);
        FImage.Put(H::RestoreEventsOnAlarmCancelEnabled, p->RestoreEventsOnAlarmCancelEnabled);
        FImage.Set(H::ArmConfirmationType, p->ArmConfirmationType);
        FImage.Put(H::NearAlarmEventEnabled, p->NearAlarmEventEnabled);
        FImage.Put(H::BellControl, p->BellControl);
        FImage.Put(H::AllowUserCodeChange, p->AllowUserCodeChange);
        FImage.Set(H::InputTerminalResistanceType, p->InputTerminalResistanceType);
        FImage.Set(H::InputSensivity, p->InputSensivity);
        FImage.Put(H::FullExitTimeout, p->FullExitTimeout);
        FImage.Set(H::TestAlarmConfirmationType, p->TestAlarmConfirmationType);
        FImage.Put(H::CardReaderEnabled, p->CardReaderEnabled);
        FImage.Put(H::SmsEnabled, p->SmsEnabled);
        FImage.Put(H::SmsDisarmProtected, p->SmsDisarmProtected);
        FImage.Put(H::RearmAfterRemoteControlDisarm, p->RearmAfterRemoteControlDisarm);
        FImage.Set(H::Account, p->Account);
        FImage.Set(H::EventOverflowCounter, std::uint32_t(p->EventOverflowCounter));
        FImage.Put(H::FastExitAllowed, p->FastExitAllowed);
        FImage.Set(H::PowerCheckMode, PowerCheckModeToBits(p->PowerCheckMode));
        if (p->SmsLanguage <= 3) FImage.Set(H::SmsLanguage, p->SmsLanguage);
        FImage.Set(H::Ac220LossTimeout, Minutes(p->Ac220LossTimeout));
        FImage.Set(H::SystemEventCounterResetTime,
                   TensOfMinutes(p->SystemEventCounterResetTime.ToInt64(TVfcDurationUnits::Minutes)));
        FImage.Set(H::TestAlarmTimeout, Seconds(p->TestAlarmTimeout));
        FImage.Set(H::AlarmEventCounterResetTime, Minutes(p->AlarmEventCounterResetTime));
        FImage.SetCode(H::SmsUsersCode, p->SmsUsersCode);
        FImage.Set(H::SensorTroublesSendDelay, Minutes(p->SensorTroublesSendDelay));
        FImage.Set(H::KeyboardAlarmSoundDuration, Seconds(p->KeyboardAlarmSoundDuration));
        if (auto* s = p->Schedule) {
            FImage.Put(H::Sunday, s->Sunday);
            const bool days[] = {s->Monday, s->Tuesday, s->Wednesday, s->Thursday, s->Friday, s->Saturday};
            for (std::uint32_t d = 0; d < 6; ++d) FImage.Put(H::Weekday(d + 1), days[d]);
            FImage.Put(H::EnableUserEditingOfTime, s->EnableUserEditingOfTime);
            FImage.Put(H::EnableUserEditingOfSchedules, s->EnableUserEditingOfSchedules);
            FImage.Put(H::EnableUserEditingOfTimeout, s->EnableUserEditingOfTimeout);
            FImage.Set(H::ExitTimeoutBeforeAutoArm, Minutes(s->ExitTimeoutBeforeAutoArm));
            FImage.Set(H::ArmDelay, Minutes(s->ArmDelay));
        }
    }

    void WriteLine()
    {
        TVfhCordaneLine* line = FPanel->Line;
        if (!line) return;
        namespace C = CommunicatorBlock;
        FImage.Put(HeaderField::LineEnabled, line->Enabled);
        const std::uint32_t minutes = Minutes(line->TestPeriod);
        FImage.Set(HeaderField::LineTestHours, minutes / 60);
        FImage.Set(HeaderField::LineTestMinutes, minutes % 60);
        BothBlocks([&](std::uint32_t block) {
            FImage.Put(C::DialType.At(block), line->DialType == 1);
            FImage.Put(C::LineControl.At(block), line->LineControl);
            FImage.Put(C::SendSerialNumber.At(block), line->SendSerialNumber);
            FImage.Put(C::SystemEventsByGsmOnly.At(block), line->SystemEventsByGsmOnly);
            FImage.Put(C::PstnAfterGsm.At(block), line->PstnAfterGsm);
            for (auto [byte, protocol] : {std::pair{C::AlarmDelivery, line->AlarmProtocol},
                                          std::pair{C::NonAlarmDelivery, line->NonAlarmProtocol}}) {
                FImage.Put(C::LineBell110(byte).At(block), protocol == 1);
                FImage.Put(C::LineDtmf(byte).At(block), protocol == 2);
            }
        });
    }

    void WriteEventsDelivery()
    {
        namespace C = CommunicatorBlock;
        const std::uint32_t block = Communicators.Record(1);
        if (auto* d = FPanel->EventsDelivery) {
            for (auto [byte, protocol, finished] :
                 {std::tuple{C::AlarmDelivery, d->AlarmProtocol, d->AlarmEventFinishedBySms},
                  std::tuple{C::NonAlarmDelivery, d->NonAlarmProtocol, d->NonAlarmEventFinishedBySms}}) {
                FImage.Put(C::FinishedBySms(byte).At(block), finished);
                FImage.Put(C::GsmCsd(byte).At(block), protocol == 1);
                FImage.Put(C::Bell110(byte).At(block), protocol == 3);
                FImage.Put(C::GsmDtmf(byte).At(block), protocol == 2);
            }
            FImage.Put(C::StartedWithSms(C::AlarmDelivery).At(block), d->AlarmEventStartedWithSms);
        }
        const std::uint32_t minutes = Minutes(FPanel->TestPeriodGsm);
        FImage.Set(C::TestPeriodGsmHours.At(block), minutes / 60);
        FImage.Set(C::TestPeriodGsmMinutes.At(block), minutes % 60);
    }

    TVfcStorageAbstractClient* FClient;
    TVfhCordane* FPanel;
    TVfhImageWriter FImage;
};

} // namespace

void TVfhCordaneIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhCordane* panel,
                                               std::span<std::uint8_t> image)
{
    VFH_CORDANE_CHECK(client && panel && image.size() == ImageSize);
    // A model with open validation errors is never turned into an image.
    VFH_CORDANE_CHECK(client->State() != TVfcStorageAbstractClient::vfcClientPendingInvalid);
    TGenerator(client, panel, image).Run();
}

} // namespace Vek
