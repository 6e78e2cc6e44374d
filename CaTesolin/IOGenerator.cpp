// The Tesolin memory image generator: the model written into a cleared image
// through the one declaration of its layout (CaTesolin/Memorymap.h).
#include <algorithm>
#include <cctype>
#include <cmath>

#include "Application/PanelImageIO.h"
#include "CaTesolin/IO.h"
#include "CaTesolin/IOCommon.h"
#include "Frameworks/Core/Rtl/Url.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/PanelImage.h"
#include "Native/Conventional/Application/WirelessImpl.h"
#include "Native/Tesolin/Application/Tesolin.h"

namespace Vek {

namespace {

using namespace VfhTesolinImage;
using VfhPanelIO::ListedBits;
using VfhPanelIO::Select;
using VfhPanelIO::SelectById;

#define TESOLIN_CHECK(cond) VFH_PANEL_IO_CHECK(VfhTesolinIO::Unit, cond)

std::uint32_t Seconds(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Seconds)); }
std::uint32_t Minutes(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Minutes)); }

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class TGenerator {
public:
    TGenerator(TVfcStorageAbstractClient* client, TVfhTesolin* panel, std::span<std::uint8_t> image)
        : C(client), P(panel), W(image), CodePage(CodePageByIndex(panel->CodePage))
    {
    }

    void Run()
    {
        CheckNumbers();
        Preset();
        WriteGroups();
        WriteZones();
        WriteOutputs();
        WriteRelayTable();
        WriteUsers();
        WriteCallbackNumbers();
        WriteGsmNumbers();
        WriteKeypads();
        WriteRepeaters();
        WriteModules();
        WriteSensors();
        WriteFobs();
        WriteCommunicator();
        WriteSettings();
        WriteCalls();
        WriteDelivery();
        WriteFirmwareLocation();
    }

private:
    template <class T>
    std::vector<T*> OfPanel()
    {
        return Select<T>(C, [&](T* t) { return t->Device == P; });
    }
    template <class T>
    std::vector<T*> ExpansionsById()
    {
        return SelectById<T>(C, [&](T* t) { return t->Master == P; });
    }

    // Every number is checked against its table before anything is written.
    void CheckNumbers()
    {
        auto within = [](std::int32_t id, const TVfhImageTable& table) {
            TESOLIN_CHECK(id >= 1 && std::uint32_t(id) <= table.Count);
        };
        for (auto* g : OfPanel<TVfhTesolinGroup>()) within(g->Id, Groups);
        for (auto* z : OfPanel<TVfhTesolinZone>()) within(z->Id, Zones);
        for (auto* o : OfPanel<TVfhTesolinOutput>()) within(o->Id, Outputs);
        for (auto* u : OfPanel<TVfhTesolinUser>()) within(u->Id, Users);
        for (auto* n : OfPanel<TVfhTesolinPhoneNumberCallback>()) within(n->Id, CallbackNumbers);
        for (auto* n : OfPanel<TVfhTesolinPhoneNumberGsm>()) within(n->Id, GsmNumbers);
        for (auto* k : ExpansionsById<TVfhTesolinExpansionKeyboard>()) within(k->Id, Keypads);
        for (auto* r : ExpansionsById<TVfhTesolinExpansionTransmitterTavrik>())
            TESOLIN_CHECK(r->Id >= 1 && r->Id <= TVfhTesolinTraits::Transmitters);
        for (auto* m : ExpansionsById<TVfhTesolinExpansionVesprin>()) TESOLIN_CHECK(m->Id == 1);
        for (auto* m : ExpansionsById<TVfhTesolinExpansionQuilmet>()) TESOLIN_CHECK(m->Id == 1);
        for (auto* s : ExpansionsById<TVfhTesolinExpansionSensorWireless>()) within(s->Id, SensorZones);
        for (auto* f : ExpansionsById<TVfhTesolinExpansionPendant>()) within(f->Id, Fobs);
        // A sensor's relay drives an output of the table.
        for (auto* o : Select<TVfhTesolinOutput>(C, [&](TVfhTesolinOutput* o) {
                 return o->Relay && o->Relay->Device && o->Relay->Device->InheritsFrom(
                                                            TVfhTesolinExpansionSensorWireless::StaticClassInfo());
             }))
            within(o->Id, Outputs);
    }

    void Preset()
    {
        W.Fill(Set(0, ImageSize), 0);
        auto bytes = [&](const TVfhImageField& f) { return W.Bytes(f); };
        for (std::uint32_t n = 1; n <= Users.Count; ++n) {
            auto record = bytes(Users.Whole(n));
            std::copy(std::begin(UserRecord::Template), std::end(UserRecord::Template), record.begin());
        }
        for (std::uint32_t n = 1; n <= GsmNumbers.Count; ++n) W.Fill(GsmNumbers.Whole(n), 0xFF);
        for (std::uint32_t n = 1; n <= UserPhones.Count; ++n) W.Fill(UserPhones.Whole(n), 0xFF);
        for (std::uint32_t n = 1; n <= CallbackNumbers.Count; ++n) W.Fill(CallbackNumbers.Whole(n), 0xFF);
        for (std::uint32_t n = 1; n <= Expansions.Count; ++n) {
            auto entry = bytes(Expansions.Whole(n));
            std::copy(std::begin(ExpansionEntry::Free), std::end(ExpansionEntry::Free), entry.begin());
        }
    }

    template <class Assoc, class Owner, class OwnerOf, class TargetOf>
    void WriteSet(const TVfhImageField& field, const TVfhListSetShape& shape, std::uint8_t kind, Owner* owner,
                  OwnerOf ownerOf, TargetOf targetOf)
    {
        VfhWriteListSet(W.Bytes(field), shape, kind, ListedBits<Assoc>(C, owner, ownerOf, targetOf));
    }

    void WriteGroups()
    {
        for (auto* group : OfPanel<TVfhTesolinGroup>()) {
            const auto n = std::uint32_t(group->Id);
            W.Set(Groups.Field(n, GroupRecord::Account), group->Account);
            W.Set(Groups.Field(n, GroupRecord::EnterTimeout), Seconds(group->EnterTimeout));
            W.Set(Groups.Field(n, GroupRecord::ExitTimeout), Seconds(group->ExitTimeout));
            W.Set(Groups.Field(n, GroupRecord::FireDelayedZoneTimeout), Seconds(group->FireDelayedZoneTimeout));
            auto masters = W.Bytes(Groups.Field(n, GroupRecord::MastersSet));
            for (auto* link : Select<TVfhTesolinGroupsLinkage>(
                     C, [&](TVfhTesolinGroupsLinkage* l) { return l->Slave == group && l->Master; }))
                if (link->Master->Id >= 1 && link->Master->Id <= 32) WriteBit(masters, link->Master->Id - 1, true);
            W.SetName(GroupNames.Field(n, NameField), group->Name, CodePage);
        }
    }

    void WriteZones()
    {
        for (auto* zone : SelectById<TVfhTesolinZone>(C, [&](TVfhTesolinZone* z) { return z->Device == P; })) {
            const auto n = std::uint32_t(zone->Id);
            W.Set(Zones.Field(n, ZoneRecord::Type), VfhPanelImage::ZoneTypeToCode(zone->ZoneType));
            if (zone->Attributes && zone->Attributes->InheritsFrom(TVfhTesolinZoneAttributesCommon::StaticClassInfo())) {
                auto* a = static_cast<TVfhTesolinZoneAttributesCommon*>(zone->Attributes);
                W.Put(Zones.Field(n, ZoneRecord::AllowForcedArm), a->AllowForcedArm);
                W.Put(Zones.Field(n, ZoneRecord::AllowBypass), a->AllowBypass);
                W.Put(Zones.Field(n, ZoneRecord::AllowAlarmsOverflowCounter), a->AllowAlarmsOverflowCounter);
            } else if (zone->Attributes &&
                       zone->Attributes->InheritsFrom(TVfhTesolinZoneAttributesArm::StaticClassInfo())) {
                auto* a = static_cast<TVfhTesolinZoneAttributesArm*>(zone->Attributes);
                W.Put(Zones.Field(n, ZoneRecord::ArmSignalType), a->ArmSignalType != 0);
                W.Put(Zones.Field(n, ZoneRecord::AllowBurglaryAlarmCancel), a->AllowBurglaryAlarmCancel);
                W.Put(Zones.Field(n, ZoneRecord::AllowFireAlarmCancel), a->AllowFireAlarmCancel);
                W.Put(Zones.Field(n, ZoneRecord::AllowDisarm), a->AllowDisarm);
                W.Put(Zones.Field(n, ZoneRecord::AllowArm), a->AllowArm);
                W.Put(Zones.Field(n, ZoneRecord::AllowSystemAlarmCancel), a->AllowSystemAlarmCancel);
            }
            W.Set(Zones.Field(n, ZoneRecord::Group), zone->Group ? std::uint32_t(zone->Group->Id - 1) : 0);
            W.SetName(ZoneNames.Field(n, NameField), zone->Name, CodePage);
        }
    }

    void WriteOutputs()
    {
        for (std::uint32_t n = 1; n <= Outputs.Count; ++n) W.Set(Outputs.Field(n, Byte(0)), OutputRecord::Absent);
        for (auto* output : OfPanel<TVfhTesolinOutput>()) {
            const auto n = std::uint32_t(output->Id);
            const bool onSensor =
                output->Device && output->Device->InheritsFrom(TVfhTesolinExpansionSensorWireless::StaticClassInfo());
            W.Set(Outputs.Field(n, OutputRecord::ReactionCode), VfhWirelessImage::ReactionToCode(output->ReactionType));
            W.Put(Outputs.Field(n, OutputRecord::SignalType), !onSensor && output->SignalType != 0);
            W.Put(Outputs.Field(n, OutputRecord::Inversed), output->Inversed);
            W.Put(Outputs.Field(n, OutputRecord::AllowUserEditing), output->AllowUserEditing);
            W.Set(Outputs.Field(n, OutputRecord::Duration), Seconds(output->Duration));
            const TOperands operands = OperandsOf(output->ReactionType);
            using G = TVfhTesolinOutputReactionGroup;
            using Z = TVfhTesolinOutputReactionZone;
            if (operands.Groups)
                WriteSet<G>(Outputs.Field(n, OutputRecord::GroupsSet), GroupsSet, output->ReactionGroupsType,
                            output, &G::Output, &G::Group);
            if (operands.Zones)
                WriteSet<Z>(Outputs.Field(n, OutputRecord::ZonesSet), ZonesSet, output->ReactionZonesType, output,
                            &Z::Output, &Z::Zone);
            if (operands.Troubles) {
                std::vector<std::uint32_t> bits;
                for (auto* r : Select<TVfhTesolinOutputReactionTrouble>(
                         C, [&](TVfhTesolinOutputReactionTrouble* r) { return r->Output == output; }))
                    if (r->TroubleType < VfhWirelessImage::TroubleBits.size())
                        bits.push_back(VfhWirelessImage::TroubleBits[r->TroubleType]);
                VfhWriteListSet(W.Bytes(Outputs.Field(n, OutputRecord::TroublesSet)), TroublesSet,
                                output->ReactionTroublesType, bits);
            }
            W.SetName(OutputNames.Field(n, NameField), output->Name, CodePage);
        }
    }

    void WriteRelayTable()
    {
        for (std::uint32_t n = 1; n <= RelayTable.Count; ++n) W.Fill(RelayTable.Whole(n), RelayPair::None);
        for (std::uint32_t n = 1; n <= std::uint32_t(TVfhTesolinTraits::PanelRelays); ++n) {
            W.Set(RelayTable.Field(n, RelayPair::Owner), RelayPair::Panel);
            W.Set(RelayTable.Field(n, RelayPair::Relay), n - 1);
        }
    }

    void WriteUsers()
    {
        for (auto* user : OfPanel<TVfhTesolinUser>()) {
            const auto n = std::uint32_t(user->Id);
            W.SetCode(Users.Field(n, UserRecord::CardCode), Upper(user->CardCode));
            W.SetCode(Users.Field(n, UserRecord::Code), user->Code);
            W.Set(Users.Field(n, UserRecord::InUse), 1);
            const bool rights[] = {user->AllowArm,
                                   user->AllowDisarm,
                                   user->AllowZonesBypass,
                                   user->AllowCommandMode,
                                   user->AllowBurglaryAlarmCancel,
                                   user->AllowFireAlarmCancel,
                                   user->AllowSystemAlarmCancel};
            for (std::uint8_t bit = 0; bit < 7; ++bit) W.Put(Users.Field(n, Bit(9, bit)), rights[bit]);
            W.Set(Users.Field(n, UserRecord::RemoteRights), 0x07);
            using UG = TVfhTesolinUserGroupControl;
            using UO = TVfhTesolinUserOutputControl;
            WriteSet<UG>(Users.Field(n, UserRecord::GroupsSet), GroupsSet, user->GroupsControlType, user, &UG::User,
                         &UG::Group);
            WriteSet<UO>(Users.Field(n, UserRecord::OutputsSet), OutputsSet, user->OutputsControlType, user,
                         &UO::User, &UO::Output);
            if (n <= UserPhones.Count && user->PhoneNumber) {
                const TVfhTesolinUserPhoneNumber* phone = user->PhoneNumber;
                W.SetPhone(Phone(UserPhones.Record(n), 8), phone->Number);
                const bool flags[] = {phone->SendEventsAlarmRestore, phone->SendEventsArmDisarm,
                                      phone->SendEventsSystem,       phone->AlarmCallBreak,
                                      phone->SmsArmAllowed,          phone->SmsDisarmAllowed,
                                      phone->SmsManagementAllowed,   phone->SmsGetStateAllowed};
                for (std::uint8_t bit = 0; bit < 8; ++bit)
                    W.Put(Header::UserPhoneFlags.Field(n, Bit(0, bit)), flags[bit]);
            }
            W.SetName(UserNames.Field(n, NameField), user->Name, CodePage);
        }
    }

    void WriteCallbackNumbers()
    {
        for (auto* number : OfPanel<TVfhTesolinPhoneNumberCallback>()) {
            const auto n = std::uint32_t(number->Id);
            const std::string& text = number->Number;
            const std::string last = text.size() > 10 ? text.substr(text.size() - 10) : text;
            W.SetPhone(Phone(CallbackNumbers.Record(n), 5), last);
            W.Set(CallbackNumbers.Field(n, Bits(5, 0, 4)), VfhPanelImage::CallTypeToCode(number->CallType));
        }
    }

    void WriteGsmNumbers()
    {
        const TVfhImageField flags = InTail(Tail::GsmNumberFlags);
        for (auto* number : OfPanel<TVfhTesolinPhoneNumberGsm>()) {
            const auto n = std::uint32_t(number->Id);
            W.SetPhone(Phone(GsmNumbers.Record(n), 8), number->Number);
            W.Put(Bit(flags.Offset, 4 * (n - 1)), number->EnableAlarmMessagesPriority);
            W.Put(Bit(flags.Offset, 4 * (n - 1) + 1), number->SameOperator);
        }
    }

    // The entry of a radio device, taken from the free ones; its index.
    std::uint32_t WriteEntry(TVfhTesolinExpansion* device)
    {
        const std::uint32_t index = TVfhCaTesolinIOMemorymapGenerator::FindFreeDirectoryEntry(W.Image());
        TESOLIN_CHECK(index < Expansions.Count);
        const std::uint32_t n = index + 1;
        W.Set(Expansions.Field(n, ExpansionEntry::TypeCode), device->TypeId & 0xFF);
        std::array<std::uint8_t, 6> serial{};
        if (ParseMacAddress(serial, device->Serial) == vfhMacParsed) {
            auto bytes = W.Bytes(Expansions.Field(n, ExpansionEntry::Serial));
            std::copy(serial.begin() + 3, serial.end(), bytes.begin());
        }
        W.Set(Expansions.Field(n, ExpansionEntry::FirmwareVersion), device->FirmwareVersion);
        W.Set(Expansions.Field(n, ExpansionEntry::Number), std::uint32_t(device->Id - 1));
        return index;
    }

    template <class Owner, class Assoc, class OwnerOf>
    std::vector<std::uint32_t> GroupBits(Owner* owner, OwnerOf ownerOf)
    {
        return ListedBits<Assoc>(C, owner, ownerOf, &Assoc::Group);
    }

    void WriteKeypads()
    {
        using KG = TVfhTesolinExpansionKeyboardGroup;
        for (auto* keypad : ExpansionsById<TVfhTesolinExpansionKeyboard>()) {
            WriteEntry(keypad);
            const auto n = std::uint32_t(keypad->Id);
            W.Put(Keypads.Field(n, KeypadRecord::ConnectionControlEnabled), keypad->ConnectionControlEnabled);
            W.Put(Keypads.Field(n, KeypadRecord::ExitBuzzerEnabled), keypad->ExitBuzzerEnabled);
            W.Put(Keypads.Field(n, KeypadRecord::AlarmBuzzerEnabled), keypad->AlarmBuzzerEnabled);
            WriteSet<KG>(Keypads.Field(n, KeypadRecord::GroupsSet), GroupsSet, keypad->GroupsAssignmentType, keypad,
                         &KG::Keyboard, &KG::Group);
            W.Set(Keypads.Field(n, KeypadRecord::IndicationTimeout), Seconds(keypad->IndicationTimeout));
            if (keypad->InheritsFrom(TVfhTesolinExpansionKeyboardCorvand::StaticClassInfo())) {
                auto* corvand = static_cast<TVfhTesolinExpansionKeyboardCorvand*>(keypad);
                W.Put(Header::ButtonPanicEnabled, corvand->ButtonPanicEnabled);
                W.Put(Header::ButtonFireEnabled, corvand->ButtonFireEnabled);
            }
        }
    }

    void WriteRepeaters()
    {
        for (auto* repeater : ExpansionsById<TVfhTesolinExpansionTransmitterTavrik>()) WriteEntry(repeater);
    }

    void WriteNetwork(TVfhTesolinExpansionEthernet* module)
    {
        W.Set(InTail(Tail::IPAddress), std::uint32_t(module->IPAddress));
        W.Set(InTail(Tail::IPMask), std::uint32_t(module->IPMask));
        W.Set(InTail(Tail::Gateway), std::uint32_t(module->Gateway));
        W.Set(InTail(Tail::DNS), std::uint32_t(module->DNS));
    }

    void WriteWifiText(const TVfhImageField& field, const std::string& text)
    {
        auto bytes = W.Bytes(field);
        std::fill(bytes.begin(), bytes.end(), 0);
        const std::string encoded = EncodeCodePageText(1251, text);
        std::copy_n(encoded.begin(), std::min(encoded.size(), bytes.size()), bytes.begin());
    }

    void WriteModules()
    {
        for (auto* module : ExpansionsById<TVfhTesolinExpansionVesprin>()) {
            WriteEntry(module);
            WriteNetwork(module);
        }
        for (auto* module : ExpansionsById<TVfhTesolinExpansionQuilmet>()) {
            WriteEntry(module);
            WriteNetwork(module);
            WriteWifiText(InTail(Tail::WifiAccessPointName), module->AccessPointName);
            WriteWifiText(InTail(Tail::WifiPassword), module->AccessPointPassword);
        }
    }

    void WriteSensors()
    {
        for (auto* sensor : ExpansionsById<TVfhTesolinExpansionSensorWireless>()) {
            const std::uint32_t index = WriteEntry(sensor);
            const auto n = std::uint32_t(sensor->Id);
            const auto bound = SelectById<TVfhTesolinZone>(
                C, [&](TVfhTesolinZone* z) { return z->Input && z->Input->Device == sensor; });
            TVfhTesolinZone* zone = bound.empty() ? nullptr : bound.front();
            W.Set(SensorZones.Field(n, SensorZone), zone ? std::uint32_t(zone->Id - 1) : 0xFF);
            for (auto* output : Select<TVfhTesolinOutput>(
                     C, [&](TVfhTesolinOutput* o) { return o->Relay && o->Relay->Device == sensor; })) {
                const auto pair = std::uint32_t(output->Id);
                W.Set(RelayTable.Field(pair, RelayPair::Owner), index);
                W.Set(RelayTable.Field(pair, RelayPair::Relay), std::uint32_t(output->Relay->Id - 1));
            }
        }
    }

    void WriteFobs()
    {
        for (auto* fob : Select<TVfhTesolinExpansionPendant>(
                 C, [&](TVfhTesolinExpansionPendant* f) { return f->Master == P; })) {
            WriteEntry(fob);
            const auto n = std::uint32_t(fob->Id);
            for (auto* button : OfButtons(fob)) {
                const auto b = std::uint32_t(button->Id);
                W.Set(Fobs.Field(n, FobRecord::Action(b)), button->Action);
                std::uint32_t source = button->Action == VfhActionAlarmCancel ? FobRecord::NoSource : 0;
                if (button->ActionSource) source = std::uint32_t(button->ActionSource->Id - 1);
                W.Set(Fobs.Field(n, FobRecord::Source(b)), source);
            }
        }
    }

    std::vector<TVfhTesolinExpansionPendantButton*> OfButtons(TVfhTesolinExpansionPendant* fob)
    {
        return Select<TVfhTesolinExpansionPendantButton>(C, [&](TVfhTesolinExpansionPendantButton* b) {
            return b->Device == fob && b->Id >= 1 && b->Id <= TVfhTesolinExpansionPendant::ButtonCount;
        });
    }

    void WriteSim(const TVfhTesolinCommunicatorGsmSimCard* sim, const TVfhImageField& accessPoint,
                  const TVfhImageField& login, const TVfhImageField& loginRest, const TVfhImageField& password,
                  const TVfhImageField& passwordRest)
    {
        W.SetText(InTail(accessPoint), sim->AccessPoint);
        W.SetTextSplit(InTail(login), InTail(loginRest), sim->Login);
        W.SetTextSplit(InTail(password), InTail(passwordRest), sim->Password);
    }

    void WriteCommunicator()
    {
        const TVfhTesolinCommunicatorGsm* gsm = P->CommunicatorGsm;
        TESOLIN_CHECK(gsm && gsm->Sim1 && gsm->Sim2);
        W.Put(Header::GsmEnabled, gsm->Enabled);
        W.Put(InTail(Tail::Sim1Enabled), gsm->Sim1->Enabled);
        W.Put(InTail(Tail::Sim2Enabled), gsm->Sim2->Enabled);
        W.Put(InTail(Tail::Sim1GprsAllowed), gsm->Sim1->GprsAllowed);
        W.Put(InTail(Tail::Sim2GprsAllowed), gsm->Sim2->GprsAllowed);
        W.Put(InTail(Tail::ReturningToPreviousSim), gsm->ReturningToPreviousSim);
        W.Put(InTail(Tail::SendHeartBeatBeforeEvent), gsm->SendHeartBeatBeforeEvent);
        W.Put(InTail(Tail::HeartBeatSendingType), gsm->HeartBeatSendingType == 1);
        W.Put(InTail(Tail::InternetProtocol), gsm->InternetProtocol == 1);
        W.Set(InTail(Tail::Server1Port), gsm->Server1Port);
        W.Set(InTail(Tail::ServerAddress1), std::uint32_t(gsm->ServerAddress1));
        W.SetText(InTail(Tail::ServerName1), gsm->ServerName1);
        W.Set(InTail(Tail::Server2Port), gsm->Server2Port);
        W.Set(InTail(Tail::ServerAddress2), std::uint32_t(gsm->ServerAddress2));
        W.SetText(InTail(Tail::ServerName2), gsm->ServerName2);
        W.Set(InTail(Tail::CloudServerPort), gsm->CloudServerPort);
        W.Set(InTail(Tail::CloudServerAddress), std::uint32_t(gsm->CloudServerAddress));
        W.SetText(InTail(Tail::CloudServerName), gsm->CloudServerName);
        W.Set(InTail(Tail::TestPeriodGprs), Seconds(gsm->TestPeriodGprs));
        W.Set(InTail(Tail::WaitTimeout), Seconds(gsm->WaitTimeout));
        WriteSim(gsm->Sim1, Tail::Sim1AccessPoint, Tail::Sim1Login, Tail::Sim1LoginRest, Tail::Sim1Password,
                 Tail::Sim1PasswordRest);
        WriteSim(gsm->Sim2, Tail::Sim2AccessPoint, Tail::Sim2Login, Tail::Sim2LoginRest, Tail::Sim2Password,
                 Tail::Sim2PasswordRest);
    }

    void WriteSettings()
    {
        W.Put(Header::SystemEventCounterEnabled, P->SystemEventCounterEnabled);
        W.Put(Header::RestoreEventsOnAlarmCancelEnabled, P->RestoreEventsOnAlarmCancelEnabled);
        W.Put(Header::ArmConfirmationType, P->ArmConfirmationType == 1);
        W.Put(Header::NearAlarmEventEnabled, P->NearAlarmEventEnabled);
        W.Put(Header::BellControl, P->BellControl);
        W.Put(Header::InputTerminalResistanceType, P->InputTerminalResistanceType == 1);
        W.Put(Header::FullExitTimeout, P->FullExitTimeout);
        W.Put(Header::TestAlarmConfirmationType, P->TestAlarmConfirmationType == 1);
        W.Put(Header::SmsEnabled, P->SmsEnabled);
        W.Put(Header::SmsDisarmProtected, P->SmsDisarmProtected);
        W.Put(Header::RearmAfterRemoteControlDisarm, P->RearmAfterRemoteControlDisarm);
        W.Set(Header::Account, P->Account);
        W.Set(Header::EventOverflowCounter, std::uint32_t(P->EventOverflowCounter));
        W.Put(Header::FastExitAllowed, P->FastExitAllowed);
        W.Set(Header::PowerCheckMode, P->PowerCheckMode == 1 ? 1u : P->PowerCheckMode == 2 ? 2u : 0u);
        W.Put(Header::CancelAlarmAutomatically, P->CancelAlarmAutomatically);
        W.Set(Header::SmsLanguage, P->SmsLanguage);
        W.Set(Header::Ac220LossTimeout, Minutes(P->Ac220LossTimeout));
        // Tens of minutes, rounded half to even.
        W.Set(Header::SystemEventCounterResetTime,
              std::uint32_t(std::lrint(double(Minutes(P->SystemEventCounterResetTime)) / 10.0)));
        W.Set(Header::TestAlarmTimeout, Seconds(P->TestAlarmTimeout));
        W.Set(Header::AlarmEventCounterResetTime, Minutes(P->AlarmEventCounterResetTime));
        W.SetCode(Header::RemoteUserCode, P->RemoteUserCode);
        W.Set(Header::SensorTroublesSendDelay, Minutes(P->SensorTroublesSendDelay));
        W.Set(Header::KeyboardAlarmSoundDuration, Seconds(P->KeyboardAlarmSoundDuration));
        W.Set(InTail(Tail::CodePage), std::uint32_t(CodePage));
    }

    void WriteCalls()
    {
        W.Set(InTail(Tail::TriggerOutputByCall),
              P->TriggerOutputByCall ? std::uint32_t(P->TriggerOutputByCall->Id) : 0xFFu);
        W.Set(InTail(Tail::ArmGroupByCall), P->ArmGroupByCall ? std::uint32_t(P->ArmGroupByCall->Id) : 0xFFu);
        W.Set(InTail(Tail::SmsDailyLimit), std::uint32_t(P->SmsDailyLimit));
        if (P->ArmConfirmationOutput && P->ArmConfirmationOutput->Id >= 1 && P->ArmConfirmationOutput->Id <= 35)
            WriteBit(W.Bytes(InTail(Tail::ArmConfirmationOutputsSet)), P->ArmConfirmationOutput->Id - 1, true);
    }

    void WriteDelivery()
    {
        const TVfhTesolinEventsDelivery* delivery = P->EventsDelivery;
        TESOLIN_CHECK(delivery);
        using VfhWirelessImage::DeliveryBell110, VfhWirelessImage::DeliveryDtmf,
            VfhWirelessImage::DeliveryFinishedBySms, VfhWirelessImage::DeliveryStartedWithSms;
        auto word = [](bool finished, bool started, std::uint8_t protocol) {
            std::uint32_t value = 0;
            if (finished) value |= 1u << DeliveryFinishedBySms;
            if (started) value |= 1u << DeliveryStartedWithSms;
            if (protocol == 1) value |= 1u << DeliveryDtmf;
            if (protocol == 2) value |= 1u << DeliveryBell110;
            return value;
        };
        W.Set(InTail(Tail::AlarmDelivery), word(delivery->AlarmEventFinishedBySms, delivery->AlarmEventStartedWithSms,
                                                delivery->AlarmProtocol));
        W.Set(InTail(Tail::NonAlarmDelivery), word(delivery->NonAlarmEventFinishedBySms, false,
                                                   delivery->NonAlarmProtocol));
        const std::uint32_t minutes = Minutes(P->TestPeriodGsm);
        W.Set(InTail(Tail::TestPeriodGsmHours), minutes / 60);
        W.Set(InTail(Tail::TestPeriodGsmMinutes), minutes % 60);
    }

    void WriteFirmwareLocation()
    {
        TVfcUrl url;
        if (TVfcUrl::Parse(P->FirmwareUpdateUrl, url)) {
            std::string text = url.UserName;
            for (const std::string* part : {&url.Password, &url.Host})
                text.append(1, '\0').append(*part);
            text.append(1, '\0').append(std::to_string(url.Port));
            for (const std::string* part : {&url.Path, &url.Document}) text.append(1, '\0').append(*part);
            W.SetText(InTail(Tail::FirmwareLocation), text);
        }
        W.Fill(InTail(Tail::FirmwareReserved), 0);
    }

    TVfcStorageAbstractClient* C;
    TVfhTesolin* P;
    TVfhImageWriter W;
    int CodePage;
};

} // namespace

std::uint32_t TVfhCaTesolinIOMemorymapGenerator::FindFreeDirectoryEntry(std::span<const std::uint8_t> image)
{
    const TVfhImageReader reader(image);
    for (std::uint32_t n = 1; n <= Expansions.Count; ++n)
        if (reader.AllEqual(Expansions.Field(n, ExpansionEntry::Key), 0xFF)) return n - 1;
    return Expansions.Count;
}

void TVfhCaTesolinIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhTesolin* panel,
                                                 std::span<std::uint8_t> image)
{
    TESOLIN_CHECK(client && panel && image.size() == ImageSize);
    TESOLIN_CHECK(client->State() != TVfcStorageAbstractClient::vfcClientPendingInvalid);
    TGenerator(client, panel, image).Run();
}

} // namespace Vek
