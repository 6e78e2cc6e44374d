// The Tesolin memory image parser: the store reconciled with an image read
// from a panel, through the one declaration of its layout.
#include <algorithm>

#include "Application/PanelImageIO.h"
#include "CaTesolin/IO.h"
#include "CaTesolin/IOCommon.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/PanelImage.h"
#include "Native/Conventional/Application/WirelessImpl.h"
#include "Native/Tesolin/Application/Tesolin.h"

namespace Vek {

namespace {

using namespace VfhTesolinImage;
using VfhPanelIO::ReconcileListed;
using VfhPanelIO::Select;
using VfhPanelIO::SelectById;

TVfcDuration Seconds(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Seconds); }
TVfcDuration Minutes(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Minutes); }
void Skipped(const std::string& what) { LogMessage(1, std::string(VfhTesolinIO::LogName) + ": " + what); }

class TParser {
public:
    TParser(TVfcStorageAbstractClient* client, TVfhTesolin* panel, std::span<const std::uint8_t> image)
        : C(client), P(panel), R(image),
          CodePage(NormalizeCodePage(int(R.Get(InTail(Tail::CodePage)))))
    {
    }

    void Run()
    {
        ReadGroups();
        ReadZones();
        DeleteGroupsWithoutZones();
        ReadOutputs();
        ReadUsers();
        ReadExpansions();
        ReadCallbackNumbers();
        ReadGsmNumbers();
        ReadCommunicator();
        ReadDelivery();
        ReadSettings();
        ReadCalls();
        ReadFirmwareLocation();
    }

private:
    template <class T>
    std::vector<T*> OfPanel()
    {
        return Select<T>(C, [&](T* t) { return t->Device == P; });
    }
    template <class T>
    T* OfPanelById(std::int32_t id)
    {
        return VfhWireless::First<T>(C, [&](T* t) { return t->Device == P && t->Id == id; });
    }
    template <class T>
    TVfhCaDeviceItemsGrowArray Collect()
    {
        TVfhCaDeviceItemsGrowArray items;
        for (T* item : OfPanel<T>()) items.Add(item);
        return items;
    }
    std::string Name(const TVfhImageTable& table, std::uint32_t n) { return R.GetName(table.Field(n, NameField), CodePage); }

    void ReadGroups()
    {
        TVfhCaDeviceItemsGrowArray existing = Collect<TVfhTesolinGroup>();
        for (std::uint32_t n = 1; n <= Groups.Count; ++n) {
            auto* group = static_cast<TVfhTesolinGroup*>(existing.ExtractById(std::int32_t(n)));
            if (!group) group = TVfhTesolinGroup::Create(C, P, std::int32_t(n));
            group->Name = Name(GroupNames, n);
            group->Account = std::uint16_t(R.Get(Groups.Field(n, GroupRecord::Account)));
            group->EnterTimeout = Seconds(R.Get(Groups.Field(n, GroupRecord::EnterTimeout)));
            group->ExitTimeout = Seconds(R.Get(Groups.Field(n, GroupRecord::ExitTimeout)));
            group->FireDelayedZoneTimeout = Seconds(R.Get(Groups.Field(n, GroupRecord::FireDelayedZoneTimeout)));
            C->UpdateInstance(group);
        }
        // Groups beyond the table (from elsewhere) go; the image holds 32.
        existing.DeleteRemaining(*C);
        VfhDeleteAll(C, Select<TVfhTesolinGroupsLinkage>(C, [&](TVfhTesolinGroupsLinkage* l) {
                         return l->Slave && l->Slave->Device == P;
                     }));
        for (std::uint32_t n = 1; n <= Groups.Count; ++n) {
            const auto masters = R.Bytes(Groups.Field(n, GroupRecord::MastersSet));
            for (std::uint32_t bit = 0; bit < 32; ++bit)
                if (ReadBit(masters, bit))
                    C->AddInstance(std::make_unique<TVfhTesolinGroupsLinkage>(
                        OfPanelById<TVfhTesolinGroup>(std::int32_t(bit + 1)),
                        OfPanelById<TVfhTesolinGroup>(std::int32_t(n))));
        }
    }

    void ReadZones()
    {
        TVfhCaDeviceItemsGrowArray existing = Collect<TVfhTesolinZone>();
        for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
            const auto code = std::uint8_t(R.Get(Zones.Field(n, ZoneRecord::Type)));
            const std::uint8_t type = VfhPanelImage::ZoneTypeFromCode(code);
            if (type == 16) continue;
            const auto groupId = std::int32_t(R.Get(Zones.Field(n, ZoneRecord::Group)) + 1);
            auto* group = OfPanelById<TVfhTesolinGroup>(groupId);
            if (!group) {
                Skipped("zone " + std::to_string(n) + " names no group " + std::to_string(groupId) +
                        "; group 1 taken");
                group = OfPanelById<TVfhTesolinGroup>(1);
            }
            const std::string name = Name(ZoneNames, n);
            auto* zone = static_cast<TVfhTesolinZone*>(existing.ExtractById(std::int32_t(n)));
            if (zone) {
                zone->Name = name;
                zone->Group = group;
                zone->SetZoneType(C, type);
                zone->SetInput(C, OfPanelById<TVfhNativeDeviceItemInput>(std::int32_t(n)));
            } else {
                zone = TVfhTesolinZone::Create(C, group, std::int32_t(n), type, name);
            }
            if (zone->Attributes &&
                zone->Attributes->InheritsFrom(TVfhTesolinZoneAttributesCommon::StaticClassInfo())) {
                auto* a = static_cast<TVfhTesolinZoneAttributesCommon*>(zone->Attributes);
                a->AllowForcedArm = R.Test(Zones.Field(n, ZoneRecord::AllowForcedArm));
                a->AllowBypass = R.Test(Zones.Field(n, ZoneRecord::AllowBypass));
                a->AllowAlarmsOverflowCounter = R.Test(Zones.Field(n, ZoneRecord::AllowAlarmsOverflowCounter));
                C->UpdateInstance(a);
            } else if (zone->Attributes) {
                auto* a = static_cast<TVfhTesolinZoneAttributesArm*>(zone->Attributes);
                a->ArmSignalType = R.Test(Zones.Field(n, ZoneRecord::ArmSignalType)) ? 1 : 0;
                a->AllowBurglaryAlarmCancel = R.Test(Zones.Field(n, ZoneRecord::AllowBurglaryAlarmCancel));
                a->AllowFireAlarmCancel = R.Test(Zones.Field(n, ZoneRecord::AllowFireAlarmCancel));
                a->AllowDisarm = R.Test(Zones.Field(n, ZoneRecord::AllowDisarm));
                a->AllowArm = R.Test(Zones.Field(n, ZoneRecord::AllowArm));
                a->AllowSystemAlarmCancel = R.Test(Zones.Field(n, ZoneRecord::AllowSystemAlarmCancel));
                C->UpdateInstance(a);
            }
            C->UpdateInstance(zone);
        }
        existing.DeleteRemaining(*C);
    }

    void DeleteGroupsWithoutZones()
    {
        auto zones = OfPanel<TVfhTesolinZone>();
        std::vector<TVfhTesolinGroup*> unused;
        for (auto* group : OfPanel<TVfhTesolinGroup>())
            if (std::none_of(zones.begin(), zones.end(), [&](TVfhTesolinZone* z) { return z->Group == group; }))
                unused.push_back(group);
        VfhDeleteAll(C, unused);
    }

    // A selection read through the owner's setter, the list made to match.
    template <class Assoc, class Owner, class Setter, class Target, class OwnerOf, class TargetOf>
    void ReadSet(Owner* owner, Setter setter,
                 const TVfhImageField& field, const TVfhListSetShape& shape, OwnerOf ownerOf, TargetOf targetOf,
                 const std::vector<Target*>& targets)
    {
        const TVfhListSet list = VfhReadListSet(R.Bytes(field), shape);
        (owner->*setter)(C, list.Kind);
        if (list.Kind == vfhListOnlyListed) ReconcileListed<Assoc>(C, owner, ownerOf, targetOf, targets, list);
    }

    void ReadOutputs()
    {
        TVfhCaDeviceItemsGrowArray existing = Collect<TVfhTesolinOutput>();
        const auto groups = OfPanel<TVfhTesolinGroup>();
        const auto zones = OfPanel<TVfhTesolinZone>();
        for (std::uint32_t n = 1; n <= Outputs.Count; ++n) {
            const auto code = std::uint8_t(R.Get(Outputs.Field(n, OutputRecord::ReactionCode)));
            const std::uint8_t type = VfhWirelessImage::ReactionFromCode(code);
            if (type == 14 && n > std::uint32_t(TVfhTesolinTraits::PanelRelays)) continue;
            const std::string name = Name(OutputNames, n);
            auto* output = static_cast<TVfhTesolinOutput*>(existing.ExtractById(std::int32_t(n)));
            if (output) {
                output->Name = name;
                output->SetReactionType(C, type);
            } else {
                output = TVfhTesolinOutput::Create(C, P, std::int32_t(n), name, type);
            }
            output->Duration = Seconds(R.Get(Outputs.Field(n, OutputRecord::Duration)));
            output->SignalType = R.Test(Outputs.Field(n, OutputRecord::SignalType)) ? 1 : 0;
            output->Inversed = R.Test(Outputs.Field(n, OutputRecord::Inversed));
            output->AllowUserEditing = R.Test(Outputs.Field(n, OutputRecord::AllowUserEditing));
            const TOperands operands = OperandsOf(type);
            using G = TVfhTesolinOutputReactionGroup;
            using Z = TVfhTesolinOutputReactionZone;
            if (!operands.Troubles) output->SetReactionTroublesType(C, vfhListNone);
            if (!operands.Groups && operands.Troubles) output->SetReactionGroupsType(C, vfhListNone);
            if (!operands.Zones && (operands.Troubles || operands.Groups)) output->SetReactionZonesType(C, vfhListNone);
            if (operands.Groups)
                ReadSet<G>(output, &TVfhTesolinOutput::SetReactionGroupsType, Outputs.Field(n, OutputRecord::GroupsSet),
                           GroupsSet, &G::Output, &G::Group, groups);
            if (operands.Zones)
                ReadSet<Z>(output, &TVfhTesolinOutput::SetReactionZonesType, Outputs.Field(n, OutputRecord::ZonesSet),
                           ZonesSet, &Z::Output, &Z::Zone, zones);
            if (operands.Troubles) ReadTroubles(output, Outputs.Field(n, OutputRecord::TroublesSet));
            C->UpdateInstance(output);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadTroubles(TVfhTesolinOutput* output, const TVfhImageField& field)
    {
        const TVfhListSet list = VfhReadListSet(R.Bytes(field), TroublesSet);
        output->SetReactionTroublesType(C, list.Kind);
        if (list.Kind != vfhListOnlyListed) return;
        using T = TVfhTesolinOutputReactionTrouble;
        std::vector<bool> present(VfhWirelessImage::TroubleBits.size(), false);
        std::vector<TObject*> superfluous;
        for (auto* r : Select<T>(C, [&](T* r) { return r->Output == output; })) {
            const bool wanted = r->TroubleType < present.size() && !present[r->TroubleType] &&
                                VfhPanelIO::HasBit(list, VfhWirelessImage::TroubleBits[r->TroubleType]);
            if (wanted) present[r->TroubleType] = true;
            else superfluous.push_back(r);
        }
        VfhDeleteAll(C, superfluous);
        for (std::uint8_t type = 0; type < present.size(); ++type)
            if (!present[type] && VfhPanelIO::HasBit(list, VfhWirelessImage::TroubleBits[type]))
                C->AddInstance(std::make_unique<T>(output, type));
    }

    void ReadUsers()
    {
        TVfhCaDeviceItemsGrowArray existing = Collect<TVfhTesolinUser>();
        const auto groups = OfPanel<TVfhTesolinGroup>();
        const auto outputs = OfPanel<TVfhTesolinOutput>();
        for (std::uint32_t n = 1; n <= Users.Count; ++n) {
            const bool special = n > std::uint32_t(TVfhTesolinTraits::OrdinaryUsers);
            if (!special && R.Get(Users.Field(n, UserRecord::InUse)) != 1) continue;
            auto* user = static_cast<TVfhTesolinUser*>(existing.ExtractById(std::int32_t(n)));
            if (special) {
                if (!user) user = TVfhTesolinUser::Create(C, P, std::int32_t(n));
            } else if (user) {
                user->Name = Name(UserNames, n);
            } else {
                user = TVfhTesolinUser::Create(C, P, std::int32_t(n), Name(UserNames, n));
            }
            user->Code = R.GetCode(Users.Field(n, UserRecord::Code));
            user->CardCode = R.GetCode(Users.Field(n, UserRecord::CardCode));
            if (!special) ReadOrdinaryUser(user, n, groups, outputs);
            if (VfcSameText(user->Code, "FFFFFF")) user->Code.clear();
            if (VfcSameText(user->CardCode, "FFFFFFFFFF")) user->CardCode.clear();
            C->UpdateInstance(user);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadOrdinaryUser(TVfhTesolinUser* user, std::uint32_t n, const std::vector<TVfhTesolinGroup*>& groups,
                          const std::vector<TVfhTesolinOutput*>& outputs)
    {
        bool* rights[] = {&user->AllowArm,
                          &user->AllowDisarm,
                          &user->AllowZonesBypass,
                          &user->AllowCommandMode,
                          &user->AllowBurglaryAlarmCancel,
                          &user->AllowFireAlarmCancel,
                          &user->AllowSystemAlarmCancel};
        for (std::uint8_t bit = 0; bit < 7; ++bit) *rights[bit] = R.Test(Users.Field(n, Bit(9, bit)));
        bool* remote[] = {&user->AllowRCArm, &user->AllowRCDisarm, &user->AllowRCOutputManagement};
        for (std::uint8_t bit = 0; bit < 3; ++bit) *remote[bit] = R.Test(Users.Field(n, Bit(10, bit)));
        using UG = TVfhTesolinUserGroupControl;
        using UO = TVfhTesolinUserOutputControl;
        ReadSet<UG>(user, &TVfhTesolinUser::SetGroupsControlType, Users.Field(n, UserRecord::GroupsSet), GroupsSet,
                    &UG::User, &UG::Group, groups);
        ReadSet<UO>(user, &TVfhTesolinUser::SetOutputsControlType, Users.Field(n, UserRecord::OutputsSet),
                    OutputsSet, &UO::User, &UO::Output, outputs);
        if (n > UserPhones.Count) return;
        if (!user->PhoneNumber) user->PhoneNumber = C->AddInstance(std::make_unique<TVfhTesolinUserPhoneNumber>());
        TVfhTesolinUserPhoneNumber* phone = user->PhoneNumber;
        phone->Number = R.GetPhone(Phone(UserPhones.Record(n), 8));
        bool* flags[] = {&phone->SendEventsAlarmRestore, &phone->SendEventsArmDisarm, &phone->SendEventsSystem,
                         &phone->AlarmCallBreak,         &phone->SmsArmAllowed,       &phone->SmsDisarmAllowed,
                         &phone->SmsManagementAllowed,   &phone->SmsGetStateAllowed};
        for (std::uint8_t bit = 0; bit < 8; ++bit) *flags[bit] = R.Test(Header::UserPhoneFlags.Field(n, Bit(0, bit)));
        C->UpdateInstance(phone);
    }

    void ReadExpansions()
    {
        TVfhCaDevicesGrowArray existing;
        for (auto* expansion : VfhWirelessExpansionsOf<TVfhTesolinTraits>(C, P)) existing.Add(expansion);
        for (std::uint32_t entry = 1; entry <= Expansions.Count; ++entry) {
            const auto typeCode = std::uint8_t(R.Get(Expansions.Field(entry, ExpansionEntry::TypeCode)));
            const TVfhWirelessKind kind = VfhWirelessKindOf(TVfhTesolinTraits::TypeCodes, typeCode);
            if (kind == TVfhWirelessKind::None) continue;
            const auto id = std::int32_t(R.Get(Expansions.Field(entry, ExpansionEntry::Number)) + 1);
            const TVfhWirelessKindInfo info = VfhWirelessKindInfo<TVfhTesolinTraits>(kind);
            if (id > info.MaxId) {
                Skipped("expansion entry " + std::to_string(entry - 1) + " of type " + std::to_string(typeCode) +
                        " numbered " + std::to_string(id) + " is beyond its kind's " + std::to_string(info.MaxId));
                continue;
            }
            auto* device = existing.ExtractByTypeAndId<TVfhTesolinExpansion>(typeCode, id);
            if (!device) device = Make(kind, id, typeCode);
            ReadFields(kind, device, entry - 1);
            const auto serial = R.Bytes(Expansions.Field(entry, ExpansionEntry::Serial));
            device->Serial = MacAddressToText({0x00, 0x08, typeCode, serial[0], serial[1], serial[2]});
            device->FirmwareVersion = std::uint16_t(R.Get(Expansions.Field(entry, ExpansionEntry::FirmwareVersion)));
            C->UpdateInstance(device);
        }
        existing.DeleteRemaining(*C);
    }

    TVfhTesolinExpansion* Make(TVfhWirelessKind kind, std::int32_t id, std::uint8_t typeCode)
    {
        using E = TVfhTesolinExpansion;
        switch (kind) {
        case TVfhWirelessKind::KeyboardCorvand: return E::Create<TVfhTesolinExpansionKeyboardCorvand>(C, id, P);
        case TVfhWirelessKind::KeyboardMildrew: return E::Create<TVfhTesolinExpansionKeyboardMildrew>(C, id, P);
        case TVfhWirelessKind::Transmitter: return E::Create<TVfhTesolinExpansionTransmitterTavrik>(C, id, P);
        case TVfhWirelessKind::Ethernet: return E::Create<TVfhTesolinExpansionVesprin>(C, id, P);
        case TVfhWirelessKind::Wifi: return E::Create<TVfhTesolinExpansionQuilmet>(C, id, P);
        case TVfhWirelessKind::Pendant: return E::Create<TVfhTesolinExpansionPendant>(C, id, P, typeCode);
        case TVfhWirelessKind::Sensor: return E::Create<TVfhTesolinExpansionSensorWireless>(C, id, P, typeCode);
        case TVfhWirelessKind::SensorValve:
        case TVfhWirelessKind::SensorArmConfirmation:
        case TVfhWirelessKind::None: break;
        }
        AssertionFailure(VfhTesolinIO::Unit, __LINE__);
    }

    void ReadFields(TVfhWirelessKind kind, TVfhTesolinExpansion* device, std::uint32_t index)
    {
        const auto n = std::uint32_t(device->Id);
        switch (kind) {
        case TVfhWirelessKind::KeyboardCorvand:
        case TVfhWirelessKind::KeyboardMildrew: {
            auto* keypad = static_cast<TVfhTesolinExpansionKeyboard*>(device);
            keypad->ConnectionControlEnabled = R.Test(Keypads.Field(n, KeypadRecord::ConnectionControlEnabled));
            keypad->ExitBuzzerEnabled = R.Test(Keypads.Field(n, KeypadRecord::ExitBuzzerEnabled));
            keypad->AlarmBuzzerEnabled = R.Test(Keypads.Field(n, KeypadRecord::AlarmBuzzerEnabled));
            keypad->IndicationTimeout = Seconds(R.Get(Keypads.Field(n, KeypadRecord::IndicationTimeout)));
            using KG = TVfhTesolinExpansionKeyboardGroup;
            ReadSet<KG>(keypad, &TVfhTesolinExpansionKeyboard::SetGroupsAssignmentType,
                        Keypads.Field(n, KeypadRecord::GroupsSet), GroupsSet, &KG::Keyboard, &KG::Group,
                        OfPanel<TVfhTesolinGroup>());
            if (kind == TVfhWirelessKind::KeyboardCorvand) {
                auto* corvand = static_cast<TVfhTesolinExpansionKeyboardCorvand*>(device);
                corvand->ButtonPanicEnabled = R.Test(Header::ButtonPanicEnabled);
                corvand->ButtonFireEnabled = R.Test(Header::ButtonFireEnabled);
            }
            break;
        }
        case TVfhWirelessKind::Ethernet:
        case TVfhWirelessKind::Wifi: {
            auto* module = static_cast<TVfhTesolinExpansionEthernet*>(device);
            module->IPAddress = std::int32_t(R.Get(InTail(Tail::IPAddress)));
            module->IPMask = std::int32_t(R.Get(InTail(Tail::IPMask)));
            module->Gateway = std::int32_t(R.Get(InTail(Tail::Gateway)));
            module->DNS = std::int32_t(R.Get(InTail(Tail::DNS)));
            if (kind == TVfhWirelessKind::Wifi) {
                auto* wifi = static_cast<TVfhTesolinExpansionQuilmet*>(device);
                wifi->AccessPointName = WifiText(InTail(Tail::WifiAccessPointName));
                wifi->AccessPointPassword = WifiText(InTail(Tail::WifiPassword));
            }
            break;
        }
        case TVfhWirelessKind::Pendant: ReadFob(static_cast<TVfhTesolinExpansionPendant*>(device)); break;
        case TVfhWirelessKind::Sensor:
            ReadSensor(static_cast<TVfhTesolinExpansionSensorWireless*>(device), index);
            break;
        case TVfhWirelessKind::Transmitter:
        case TVfhWirelessKind::SensorValve:
        case TVfhWirelessKind::SensorArmConfirmation:
        case TVfhWirelessKind::None: break;
        }
    }

    std::string WifiText(const TVfhImageField& field)
    {
        const auto bytes = R.Bytes(field);
        const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
        return DecodeCodePageText(1251, std::string(bytes.begin(), end));
    }

    void ReadFob(TVfhTesolinExpansionPendant* fob)
    {
        const auto n = std::uint32_t(fob->Id);
        for (auto* button : Select<TVfhTesolinExpansionPendantButton>(C, [&](TVfhTesolinExpansionPendantButton* b) {
                 return b->Device == fob && b->Id >= 1 && b->Id <= TVfhTesolinExpansionPendant::ButtonCount;
             })) {
            const auto b = std::uint32_t(button->Id);
            const auto code = std::uint8_t(R.Get(Fobs.Field(n, FobRecord::Action(b))));
            const std::uint8_t action = code <= 11 ? code : 0;
            button->SetAction(C, action);
            const auto source = R.Get(Fobs.Field(n, FobRecord::Source(b)));
            const auto sourceId = std::int32_t(source + 1);
            if (VfhIsOutputAction(action))
                button->ActionSource = OfPanelById<TVfhTesolinOutput>(sourceId);
            else if (VfhIsGroupAction(action) || (action == VfhActionAlarmCancel && source != FobRecord::NoSource))
                button->ActionSource = OfPanelById<TVfhTesolinGroup>(sourceId);
            else
                button->ActionSource = nullptr;
            C->UpdateInstance(button);
        }
    }

    void ReadSensor(TVfhTesolinExpansionSensorWireless* sensor, std::uint32_t index)
    {
        const auto n = std::uint32_t(sensor->Id);
        auto* input = VfhWireless::ItemOf<TVfhNativeDeviceItemInput>(C, sensor, 1);
        auto* zone = OfPanelById<TVfhTesolinZone>(std::int32_t(R.Get(SensorZones.Field(n, SensorZone)) + 1));
        if (zone) zone->SetInput(C, input);
        for (std::uint32_t pair = 1; pair <= RelayTable.Count; ++pair) {
            if (R.Get(RelayTable.Field(pair, RelayPair::Owner)) != index) continue;
            auto* output = OfPanelById<TVfhTesolinOutput>(std::int32_t(pair));
            if (!output) continue;
            const auto relayId = std::int32_t(R.Get(RelayTable.Field(pair, RelayPair::Relay)) + 1);
            output->SetRelay(C, VfhWireless::ItemOf<TVfhNativeDeviceItemRelay>(C, sensor, relayId));
        }
    }

    template <class T>
    T* NumberById(TVfhCaDeviceItemsGrowArray& existing, std::int32_t id)
    {
        if (auto* number = static_cast<T*>(existing.ExtractById(id))) return number;
        return C->AddInstance(TVfhNativeDeviceItem::Create<T>(C, id, P));
    }

    void ReadCallbackNumbers()
    {
        TVfhCaDeviceItemsGrowArray existing = Collect<TVfhTesolinPhoneNumberCallback>();
        for (std::uint32_t n = 1; n <= CallbackNumbers.Count; ++n) {
            const std::string text = R.GetPhone(Phone(CallbackNumbers.Record(n), 5));
            if (text.empty()) continue;
            auto* number = NumberById<TVfhTesolinPhoneNumberCallback>(existing, std::int32_t(n));
            number->Number = text;
            number->CallType = VfhPanelImage::CallTypeFromCode(
                std::uint8_t(R.Get(CallbackNumbers.Field(n, Bits(5, 0, 4)))));
            C->UpdateInstance(number);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadGsmNumbers()
    {
        TVfhCaDeviceItemsGrowArray existing = Collect<TVfhTesolinPhoneNumberGsm>();
        const TVfhImageField flags = InTail(Tail::GsmNumberFlags);
        for (std::uint32_t n = 1; n <= GsmNumbers.Count; ++n) {
            const std::string text = R.GetPhone(Phone(GsmNumbers.Record(n), 8));
            if (text.empty()) continue;
            auto* number = NumberById<TVfhTesolinPhoneNumberGsm>(existing, std::int32_t(n));
            number->Number = text;
            number->EnableAlarmMessagesPriority = R.Test(Bit(flags.Offset, 4 * (n - 1)));
            number->SameOperator = R.Test(Bit(flags.Offset, 4 * (n - 1) + 1));
            C->UpdateInstance(number);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadSim(TVfhTesolinCommunicatorGsmSimCard* sim, const TVfhImageField& enabled, const TVfhImageField& gprs,
                 const TVfhImageField& accessPoint, const TVfhImageField& login, const TVfhImageField& loginRest,
                 const TVfhImageField& password, const TVfhImageField& passwordRest)
    {
        sim->Enabled = R.Test(InTail(enabled));
        sim->GprsAllowed = R.Test(InTail(gprs));
        sim->AccessPoint = R.GetText(InTail(accessPoint));
        sim->Login = R.GetTextSplit(InTail(login), InTail(loginRest));
        sim->Password = R.GetTextSplit(InTail(password), InTail(passwordRest));
        C->UpdateInstance(sim);
    }

    void ReadCommunicator()
    {
        TVfhTesolinCommunicatorGsm* gsm = P->CommunicatorGsm;
        VFH_PANEL_IO_CHECK(VfhTesolinIO::Unit, gsm && gsm->Sim1 && gsm->Sim2);
        gsm->Enabled = R.Test(Header::GsmEnabled);
        gsm->TestPeriodGprs = Seconds(R.Get(InTail(Tail::TestPeriodGprs)));
        gsm->WaitTimeout = Seconds(R.Get(InTail(Tail::WaitTimeout)));
        gsm->ReturningToPreviousSim = R.Test(InTail(Tail::ReturningToPreviousSim));
        gsm->SendHeartBeatBeforeEvent = R.Test(InTail(Tail::SendHeartBeatBeforeEvent));
        gsm->HeartBeatSendingType = R.Test(InTail(Tail::HeartBeatSendingType)) ? 1 : 0;
        gsm->InternetProtocol = R.Test(InTail(Tail::InternetProtocol)) ? 1 : 0;
        gsm->Server1Port = std::uint16_t(R.Get(InTail(Tail::Server1Port)));
        gsm->ServerAddress1 = std::int32_t(R.Get(InTail(Tail::ServerAddress1)));
        gsm->ServerName1 = R.GetText(InTail(Tail::ServerName1));
        gsm->Server2Port = std::uint16_t(R.Get(InTail(Tail::Server2Port)));
        gsm->ServerAddress2 = std::int32_t(R.Get(InTail(Tail::ServerAddress2)));
        gsm->ServerName2 = R.GetText(InTail(Tail::ServerName2));
        gsm->CloudServerPort = std::uint16_t(R.Get(InTail(Tail::CloudServerPort)));
        gsm->CloudServerAddress = std::int32_t(R.Get(InTail(Tail::CloudServerAddress)));
        gsm->CloudServerName = R.GetText(InTail(Tail::CloudServerName));
        ReadSim(gsm->Sim1, Tail::Sim1Enabled, Tail::Sim1GprsAllowed, Tail::Sim1AccessPoint, Tail::Sim1Login,
                Tail::Sim1LoginRest, Tail::Sim1Password, Tail::Sim1PasswordRest);
        ReadSim(gsm->Sim2, Tail::Sim2Enabled, Tail::Sim2GprsAllowed, Tail::Sim2AccessPoint, Tail::Sim2Login,
                Tail::Sim2LoginRest, Tail::Sim2Password, Tail::Sim2PasswordRest);
        C->UpdateInstance(gsm);
    }

    void ReadDelivery()
    {
        TVfhTesolinEventsDelivery* delivery = P->EventsDelivery;
        VFH_PANEL_IO_CHECK(VfhTesolinIO::Unit, delivery);
        using VfhWirelessImage::DeliveryBell110, VfhWirelessImage::DeliveryDtmf,
            VfhWirelessImage::DeliveryFinishedBySms, VfhWirelessImage::DeliveryStartedWithSms;
        auto protocol = [](std::uint32_t word) -> std::uint8_t {
            if (word >> DeliveryDtmf & 1) return 1;
            if (word >> DeliveryBell110 & 1) return 2;
            return 0;
        };
        const std::uint32_t alarm = R.Get(InTail(Tail::AlarmDelivery));
        const std::uint32_t nonAlarm = R.Get(InTail(Tail::NonAlarmDelivery));
        delivery->AlarmProtocol = protocol(alarm);
        delivery->AlarmEventFinishedBySms = alarm >> DeliveryFinishedBySms & 1;
        delivery->AlarmEventStartedWithSms = alarm >> DeliveryStartedWithSms & 1;
        delivery->NonAlarmProtocol = protocol(nonAlarm);
        delivery->NonAlarmEventFinishedBySms = nonAlarm >> DeliveryFinishedBySms & 1;
        C->UpdateInstance(delivery);
        P->TestPeriodGsm =
            Minutes(R.Get(InTail(Tail::TestPeriodGsmHours)) * 60 + R.Get(InTail(Tail::TestPeriodGsmMinutes)));
    }

    void ReadSettings()
    {
        P->SystemEventCounterEnabled = R.Test(Header::SystemEventCounterEnabled);
        P->RestoreEventsOnAlarmCancelEnabled = R.Test(Header::RestoreEventsOnAlarmCancelEnabled);
        P->ArmConfirmationType = R.Test(Header::ArmConfirmationType) ? 1 : 0;
        P->NearAlarmEventEnabled = R.Test(Header::NearAlarmEventEnabled);
        P->BellControl = R.Test(Header::BellControl);
        P->InputTerminalResistanceType = R.Test(Header::InputTerminalResistanceType) ? 1 : 0;
        P->FullExitTimeout = R.Test(Header::FullExitTimeout);
        P->TestAlarmConfirmationType = R.Test(Header::TestAlarmConfirmationType) ? 1 : 0;
        P->SmsEnabled = R.Test(Header::SmsEnabled);
        P->SmsDisarmProtected = R.Test(Header::SmsDisarmProtected);
        P->RearmAfterRemoteControlDisarm = R.Test(Header::RearmAfterRemoteControlDisarm);
        P->Account = std::uint16_t(R.Get(Header::Account));
        P->EventOverflowCounter = std::int32_t(R.Get(Header::EventOverflowCounter));
        P->FastExitAllowed = R.Test(Header::FastExitAllowed);
        static constexpr std::uint8_t powerModes[] = {0, 1, 2, 1};
        P->PowerCheckMode = powerModes[R.Get(Header::PowerCheckMode) & 3];
        P->CancelAlarmAutomatically = R.Test(Header::CancelAlarmAutomatically);
        if (const auto language = R.Get(Header::SmsLanguage); language <= 3) P->SmsLanguage = std::uint8_t(language);
        P->Ac220LossTimeout = Minutes(R.Get(Header::Ac220LossTimeout));
        P->SystemEventCounterResetTime = Minutes(R.Get(Header::SystemEventCounterResetTime) * 10);
        P->TestAlarmTimeout = Seconds(R.Get(Header::TestAlarmTimeout));
        P->AlarmEventCounterResetTime = Minutes(R.Get(Header::AlarmEventCounterResetTime));
        P->RemoteUserCode = R.GetCode(Header::RemoteUserCode);
        P->SensorTroublesSendDelay = Minutes(R.Get(Header::SensorTroublesSendDelay));
        P->KeyboardAlarmSoundDuration = Seconds(R.Get(Header::KeyboardAlarmSoundDuration));
        P->CodePage = std::uint8_t(CodePageToIndex(int(R.Get(InTail(Tail::CodePage)))));
    }

    void ReadCalls()
    {
        P->SmsDailyLimit = std::int32_t(R.Get(InTail(Tail::SmsDailyLimit)));
        const auto group = R.Get(InTail(Tail::ArmGroupByCall));
        P->ArmGroupByCall = group == 0xFF ? nullptr : OfPanelById<TVfhTesolinGroup>(std::int32_t(group));
        const auto output = R.Get(InTail(Tail::TriggerOutputByCall));
        P->TriggerOutputByCall = output == 0xFF ? nullptr : OfPanelById<TVfhTesolinOutput>(std::int32_t(output));
        const auto mask = R.Bytes(InTail(Tail::ArmConfirmationOutputsSet));
        for (std::uint32_t bit = 0; bit < 35; ++bit)
            if (ReadBit(mask, bit)) {
                P->ArmConfirmationOutput = OfPanelById<TVfhTesolinOutput>(std::int32_t(bit + 1));
                break;
            }
    }

    void ReadFirmwareLocation()
    {
        const auto bytes = R.Bytes(InTail(Tail::FirmwareLocation));
        std::vector<std::string> parts(1);
        for (std::uint8_t b : bytes) {
            if (b != 0) {
                parts.back().push_back(char(b));
            } else if (parts.size() < 6) {
                parts.emplace_back();
            } else {
                break;
            }
        }
        parts.resize(6);
        for (std::string& part : parts) part = DecodeCodePageText(SystemAnsiCodePage, part);
        std::string url = "ftp://";
        if (!parts[0].empty()) {
            url += parts[0];
            if (!parts[1].empty()) url += ":" + parts[1];
            url += "@";
        }
        url += parts[2];
        if (!parts[3].empty()) url += ":" + parts[3];
        if (!parts[4].empty()) url += "/" + parts[4];
        if (!parts[5].empty()) url += "/" + parts[5];
        P->FirmwareUpdateUrl = url;
        C->UpdateInstance(P);
    }

    TVfcStorageAbstractClient* C;
    TVfhTesolin* P;
    TVfhImageReader R;
    int CodePage;
};

} // namespace

void TVfhCaTesolinIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhTesolin* panel,
                                           std::span<const std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(VfhTesolinIO::Unit, client && panel);
    if (image.size() != ImageSize) {
        LogMessage(2, std::string(VfhTesolinIO::LogName) + " of " + std::to_string(image.size()) +
                          " bytes refused; " + std::to_string(ImageSize) + " expected");
        throw Exception("Невозможно выполнить команду");
    }
    TParser(client, panel, image).Run();
}

TVfhCaTesolinIOJobSetSettings* TVfhCaTesolinIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaTesolinIOJobSetSettings>(controller);
}

} // namespace Vek
