// The Fennik memory image parser: the store reconciled with an image read
// from a panel, through the one declaration of its layout. What the radio
// panels share is read by the shared parser; this adds the one group, the
// zones, the radio devices with their records and the sensors' outputs.
#include <set>

#include "CaFennik/IO.h"
#include "Native/Conventional/Application/WirelessImageIO.h"
#include "Native/Fennik/Application/Fennik.h"

namespace Vek {

namespace {

using namespace VfhFennikImage;
using VfhPanelIO::Select;
using VfhPanelIO::SelectById;
using VfhWirelessImage::Seconds;

class TParser : public VfhWirelessImage::TParserT<TVfhFennikTraits> {
public:
    TParser(TVfcStorageAbstractClient* client, TVfhFennik* panel, std::span<const std::uint8_t> image)
        : TParserT(Layout, client, panel, image)
    {
    }

    // The zones come before the radio devices so that a sensor binds to a
    // zone the image keeps: one bound to a zone of code 0 ends without a zone
    // (the zone is gone) instead of holding a deleted object.
    void Run()
    {
        ReadGroup();
        ReadZones();
        ReadExpansions();
        ReadOutputs();
        ReadUsers();
        ReadCallbackNumbers();
        ReadGsmNumbers();
        ReadCommunicator();
        ReadDelivery();
        ReadSettings();
        ReadCalls();
        ReadFirmwareLocation();
    }

private:
    TVfhFennikZone* PanelZone(std::int32_t id)
    {
        return VfhWireless::First<TVfhFennikZone>(C, [&](TVfhFennikZone* z) { return z->GetManagedBy() == P && z->Id == id; });
    }

    void ReadGroup()
    {
        constexpr std::uint32_t n = 1;
        auto* group = OfPanelById<TVfhFennikGroup>(1);
        if (!group) group = TVfhFennikGroup::Create(C, P, 1);
        group->Name = Name(GroupNames, n);
        group->Account = std::uint16_t(R.Get(Groups.Field(n, GroupRecord::Account)));
        group->EnterTimeout = Seconds(R.Get(Groups.Field(n, GroupRecord::EnterTimeout)));
        group->ExitTimeout = Seconds(R.Get(Groups.Field(n, GroupRecord::ExitTimeout)));
        group->FireDelayedZoneTimeout = Seconds(R.Get(Groups.Field(n, GroupRecord::FireDelayedZoneTimeout)));
        C->UpdateInstance(group);
        VfhDeleteAll(C, Select<TVfhFennikGroupsLinkage>(C, [&](TVfhFennikGroupsLinkage* l) {
                         return l->Slave && l->Slave->Device == P;
                     }));
        const auto masters = R.Bytes(Groups.Field(n, GroupRecord::Masters));
        for (std::uint32_t bit = 0; bit < 8; ++bit) {
            if (!ReadBit(masters, bit)) continue;
            auto* master = OfPanelById<TVfhFennikGroup>(std::int32_t(bit + 1));
            if (!master) {
                Skipped("the group's master " + std::to_string(bit + 1) + " is no group of the panel");
                continue;
            }
            C->AddInstance(std::make_unique<TVfhFennikGroupsLinkage>(master, group));
        }
    }

    void ReadZones()
    {
        TVfhCaDeviceItemsGrowArray existing =
            Collect<TVfhFennikZone>([&](TVfhFennikZone* z) { return z->GetManagedBy() == P; });
        std::set<TVfhFennikZone*> kept;
        for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
            const auto code = std::uint8_t(R.Get(Zones.Field(n, ZoneRecord::Type)));
            const std::uint8_t type = VfhPanelImage::ZoneTypeFromCode(code);
            if (type == 16) continue;
            const auto groupId = std::int32_t(R.Get(Zones.Field(n, ZoneRecord::Group)) + 1);
            auto* group = OfPanelById<TVfhFennikGroup>(groupId);
            if (!group) {
                Skipped("zone " + std::to_string(n) + " names no group " + std::to_string(groupId) +
                        "; group 1 taken");
                group = OfPanelById<TVfhFennikGroup>(1);
            }
            const std::string name = Name(ZoneNames, n);
            auto* zone = static_cast<TVfhFennikZone*>(existing.ExtractById(std::int32_t(n)));
            if (zone) {
                zone->Name = name;
                zone->Group = group;
                zone->SetZoneType(C, type);
            } else {
                zone = TVfhFennikZone::Create(C, group, std::int32_t(n), type, name);
            }
            ReadZoneAttributes(zone, Zones, n);
            C->UpdateInstance(zone);
            kept.insert(zone);
        }
        // A sensor bound to a zone the image no longer has lets go of it
        // first; the radio devices' pass binds it anew.
        for (auto* sensor : Select<TVfhFennikExpansionSensorWireless>(C, [&](TVfhFennikExpansionSensorWireless* s) {
                 return s->Master == P && s->Zone && !kept.contains(s->Zone);
             })) {
            sensor->Zone = nullptr;
            C->UpdateInstance(sensor);
        }
        existing.DeleteRemaining(*C);
    }

    TVfhFennikExpansion* Make(TVfhWirelessKind kind, std::int32_t id, std::uint8_t typeCode)
    {
        using E = TVfhFennikExpansion;
        switch (kind) {
        case TVfhWirelessKind::KeyboardCorvand: return E::Create<TVfhFennikExpansionKeyboardCorvand>(C, id, P);
        case TVfhWirelessKind::KeyboardMildrew: return E::Create<TVfhFennikExpansionKeyboardMildrew>(C, id, P);
        case TVfhWirelessKind::Transmitter: return E::Create<TVfhFennikExpansionTavrik>(C, id, P);
        case TVfhWirelessKind::Pendant: return E::Create<TVfhFennikExpansionPendant>(C, id, P, typeCode);
        case TVfhWirelessKind::Sensor: return E::Create<TVfhFennikExpansionSensorGeneric>(C, id, P, typeCode);
        case TVfhWirelessKind::SensorValve: return E::Create<TVfhFennikExpansionSensorPentwick>(C, id, P, typeCode);
        case TVfhWirelessKind::SensorArmConfirmation:
            return E::Create<TVfhFennikExpansionSensorRundell>(C, id, P, typeCode);
        case TVfhWirelessKind::Ethernet:
        case TVfhWirelessKind::Wifi:
        case TVfhWirelessKind::None: break;
        }
        AssertionFailure(Layout.Unit, __LINE__);
    }

    void ReadFields(TVfhWirelessKind kind, TVfhFennikExpansion* device)
    {
        const auto n = std::uint32_t(device->Id);
        switch (kind) {
        case TVfhWirelessKind::KeyboardCorvand:
        case TVfhWirelessKind::KeyboardMildrew: {
            auto* keypad = static_cast<TVfhFennikExpansionKeyboard*>(device);
            ReadKeypadBits(keypad, Keypads);
            keypad->IndicationTimeout = Seconds(R.Get(Keypads.Field(n, KeypadRecord::IndicationTimeout)));
            // Only a group the panel has; 0 is every group.
            const auto group = R.Get(Keypads.Field(n, KeypadRecord::Group));
            keypad->Group = group >= 1 && group <= Groups.Count ? OfPanelById<TVfhFennikGroup>(std::int32_t(group))
                                                                : nullptr;
            break;
        }
        case TVfhWirelessKind::Pendant: ReadFob(static_cast<TVfhFennikExpansionPendant*>(device)); break;
        case TVfhWirelessKind::Sensor:
            ReadSensorZone(static_cast<TVfhFennikExpansionSensorWireless*>(device), GenericSensors);
            break;
        case TVfhWirelessKind::SensorValve:
        case TVfhWirelessKind::SensorArmConfirmation:
            ReadSensorZone(static_cast<TVfhFennikExpansionSensorWireless*>(device), OutputSensors);
            break;
        case TVfhWirelessKind::Transmitter:
        case TVfhWirelessKind::Ethernet:
        case TVfhWirelessKind::Wifi:
        case TVfhWirelessKind::None: break;
        }
    }

    // The zone byte names a zone the image keeps, or none.
    void ReadSensorZone(TVfhFennikExpansionSensorWireless* sensor, const TVfhImageTable& records)
    {
        const auto zone = R.Get(records.Field(std::uint32_t(sensor->Id), SensorZone));
        sensor->Zone = zone < Zones.Count ? PanelZone(std::int32_t(zone + 1)) : nullptr;
    }

    void ReadExpansions()
    {
        TParserT::ReadExpansions(
            [&](TVfhWirelessKind kind, std::int32_t id, std::uint8_t typeCode) { return Make(kind, id, typeCode); },
            [&](TVfhWirelessKind kind, TVfhFennikExpansion* device, std::uint32_t) { ReadFields(kind, device); });
    }

    // The outputs of the sensors with outputs, each at the slot of its
    // through-number.
    void ReadOutputs()
    {
        TVfhCaDeviceItemsGrowArray existing =
            Collect<TVfhFennikOutput>([&](TVfhFennikOutput* o) { return o->GetManagedBy() == P; });
        const auto groups = OfPanel<TVfhFennikGroup>();
        const auto zones = ManagedBy<TVfhFennikZone>();
        auto read = [&](TVfhFennikExpansionSensorWireless* sensor, std::int32_t count) {
            for (std::int32_t id = 1; id <= count; ++id) {
                const auto n = std::uint32_t(TVfhFennikTraits::OutputsPerDevice * (sensor->Id - 1) + id);
                if (sensor->Id < 1 || n > Outputs.Count) {
                    Skipped("output " + std::to_string(id) + " of sensor " + std::to_string(sensor->Id) +
                            " lies beyond the output table");
                    continue;
                }
                const std::uint8_t type = ReactionOf(std::uint8_t(R.Get(Outputs.Field(n, OutputRecord::ReactionCode))));
                const std::string name = Name(OutputNames, n);
                auto* output = static_cast<TVfhFennikOutput*>(existing.ExtractByDeviceAndId(sensor, id));
                if (output) {
                    output->Name = name;
                    output->SetReactionType(C, type);
                } else {
                    output = TVfhFennikOutput::Create(C, sensor, id, name, type);
                }
                ReadOutput(output, n, Outputs, groups, zones);
                C->UpdateInstance(output);
            }
        };
        for (auto* sensor : SelectById<TVfhFennikExpansionSensorRundell>(
                 C, [&](TVfhFennikExpansionSensorRundell* s) { return s->Master == P; }))
            read(sensor, 1);
        for (auto* sensor : SelectById<TVfhFennikExpansionSensorPentwick>(
                 C, [&](TVfhFennikExpansionSensorPentwick* s) { return s->Master == P; }))
            read(sensor, 3);
        existing.DeleteRemaining(*C);
    }
};

} // namespace

void TVfhCaFennikIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhFennik* panel,
                                          std::span<const std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(Layout.Unit, client && panel);
    TParser::CheckSize(Layout, image);
    TParser(client, panel, image).Run();
}

TVfhCaFennikIOJobSetSettings* TVfhCaFennikIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaFennikIOJobSetSettings>(controller);
}

} // namespace Vek
