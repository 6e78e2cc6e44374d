// The Tesolin memory image parser: the store reconciled with an image read
// from a panel, through the one declaration of its layout.
#include "CaTesolin/IO.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/WirelessImageIO.h"
#include "Native/Tesolin/Application/Tesolin.h"

namespace Vek {

namespace {

using namespace VfhTesolinImage;
using VfhPanelIO::Select;
using VfhPanelIO::SelectById;
using VfhWirelessImage::Minutes;
using VfhWirelessImage::Seconds;

// Brings the stored model into line with an image read from the panel. Run goes from what is
// referred to towards what refers to it: groups before zones, both before outputs, and expansions
// after these, because a sensor is attached to zones and outputs that already exist. Zones and
// outputs are matched by number, so an item still in the image is updated in place, a new one is
// created, and one the image lacks is deleted. Parse is the way in: it checks the arguments and
// the size, runs the parser and then remembers the image.
class TParser : public VfhWirelessImage::TParserT<TVfhTesolinTraits> {
public:
    TParser(TVfcStorageAbstractClient* client, TVfhTesolin* panel, std::span<const std::uint8_t> image)
        : TParserT(Layout, client, panel, image)
    {
    }

    void Run()
    {
        ReadGroups();
        ReadZones();
        // Waits for the zones, since a group that a zone uses must stay. It comes before the
        // outputs and keypads, whose group lists are then built from the groups that remain. A
        // group without zones also stays if the image holds settings for it.
        DeleteGroupsNotHeld(Groups, GroupNames, 1);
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
    // Groups beyond the table (from elsewhere) go; the image holds 32.
    void ReadGroups()
    {
        ReadGroupsWithMasters(Groups, GroupNames, GroupRecord::MastersSet, true);
    }

    void ReadZones()
    {
        // Holds the zones known before the read. Each one found in the image is taken out, so what
        // is left at the end is what the panel no longer has.
        TVfhCaDeviceItemsGrowArray existing = Collect<TVfhTesolinZone>();
        for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
            const auto code = std::uint8_t(R.Get(Zones.Field(n, ZoneRecord::Type)));
            const std::uint8_t type = VfhPanelImage::ZoneTypeFromCode(code);
            // A zeroed record reads as type 16, no zone. Skipping it leaves an old zone of that
            // number in the collection, to be deleted below.
            if (type == 16) continue;
            // The group is stored from 0: a byte of 39 means group 40, which the table of 32
            // lacks, so the zone goes to group 1.
            const auto groupId = std::int32_t(R.Get(Zones.Field(n, ZoneRecord::Group)) + 1);
            auto* group = OfPanelById<TVfhTesolinGroup>(groupId);
            if (!group) {
                Skipped("zone " + std::to_string(n) + " names no group " + std::to_string(groupId) +
                        "; group 1 taken");
                group = OfPanelById<TVfhTesolinGroup>(1);
            }
            const std::string name = Name(ZoneNames, n);
            // Reusing the object keeps whatever else in the model points to this zone valid.
            auto* zone = static_cast<TVfhTesolinZone*>(existing.ExtractById(std::int32_t(n)));
            if (zone) {
                zone->Name = name;
                zone->Group = group;
                zone->SetZoneType(C, type);
                // First ties the zone to the panel's own input of the same number. ReadSensor
                // later moves it if a radio sensor names this zone, so expansions must be read
                // after zones.
                zone->SetInput(C, OfPanelById<TVfhNativeDeviceItemInput>(std::int32_t(n)));
            } else {
                zone = TVfhTesolinZone::Create(C, group, std::int32_t(n), type, name);
                // The image's name, none too: a new item takes its caption
                // only where the panel's name was not read.
                zone->Name = name;
            }
            ReadZoneAttributes(zone, Zones, n);
            C->UpdateInstance(zone);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadOutputs()
    {
        TVfhCaDeviceItemsGrowArray existing = Collect<TVfhTesolinOutput>();
        // Both lists are taken once, before the loop, for ReadOutput to resolve its references.
        // They are complete only because zones are read and unused groups deleted by now.
        const auto groups = OfPanel<TVfhTesolinGroup>();
        const auto zones = OfPanel<TVfhTesolinZone>();
        for (std::uint32_t n = 1; n <= Outputs.Count; ++n) {
            const auto code = std::uint8_t(R.Get(Outputs.Field(n, OutputRecord::ReactionCode)));
            const std::uint8_t type = VfhWirelessImage::ReactionFromCode(code);
            // Code 31 gives type 14, switched off. For output 4 that means there is no output,
            // while outputs 1 to 3, the panel's own relays, stay in the model with that type.
            if (type == 14 && n > std::uint32_t(TVfhTesolinTraits::PanelRelays)) continue;
            const std::string name = Name(OutputNames, n);
            auto* output = static_cast<TVfhTesolinOutput*>(existing.ExtractById(std::int32_t(n)));
            if (output) {
                output->Name = name;
                output->SetReactionType(C, type);
            } else {
                output = TVfhTesolinOutput::Create(C, P, std::int32_t(n), name, type);
                output->Name = name;
            }
            ReadOutput(output, n, Outputs, groups, zones);
            C->UpdateInstance(output);
        }
        existing.DeleteRemaining(*C);
    }

    void ReadExpansions()
    {
        // The qualified name is needed because this method hides the shared one. The shared reader
        // walks the directory and calls back: Make supplies the object for an entry, ReadFields
        // fills in what lies outside the directory.
        TParserT::ReadExpansions(
            [&](TVfhWirelessKind kind, std::int32_t id, std::uint8_t typeCode) { return Make(kind, id, typeCode); },
            [&](TVfhWirelessKind kind, TVfhTesolinExpansion* device, std::uint32_t index) {
                ReadFields(kind, device, index);
            });
    }

    TVfhTesolinExpansion* Make(TVfhWirelessKind kind, std::int32_t id, std::uint8_t typeCode)
    {
        using E = TVfhTesolinExpansion;
        // Pendants and sensors also take the type code because one class serves several device
        // types: codes 63 and 131 both make a pendant. The kinds that only break have no class in
        // this family.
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
        // No return follows, so the method relies on this call not coming back.
        AssertionFailure(Layout.Unit, __LINE__);
    }

    void ReadFields(TVfhWirelessKind kind, TVfhTesolinExpansion* device, std::uint32_t index)
    {
        // The device's number and its directory slot are different things: a pendant in the sixth
        // record whose number byte is 2 has Id 3. Keypad and sensor tables go by the number, relay
        // owners by the slot.
        const auto n = std::uint32_t(device->Id);
        switch (kind) {
        case TVfhWirelessKind::KeyboardCorvand:
        case TVfhWirelessKind::KeyboardMildrew: {
            auto* keypad = static_cast<TVfhTesolinExpansionKeyboard*>(device);
            ReadKeypadBits(keypad, Keypads);
            keypad->IndicationTimeout = Seconds(R.Get(Keypads.Field(n, KeypadRecord::IndicationTimeout)));
            using KG = TVfhTesolinExpansionKeyboardGroup;
            // Turns the bit set into link objects, each joining this keypad to one group, and sets
            // whether the list means all, none or only those listed.
            ReadSet<KG>(keypad, &TVfhTesolinExpansionKeyboard::SetGroupsAssignmentType,
                        Keypads.Field(n, KeypadRecord::GroupsSet), {GroupsSet}, &KG::Keyboard, &KG::Group,
                        OfPanel<TVfhTesolinGroup>());
            break;
        }
        case TVfhWirelessKind::Ethernet:
        case TVfhWirelessKind::Wifi: {
            // The Wi-Fi module is a network module too, so this cast serves both kinds. The fields
            // are read from the tail without using n, as there is one set of them.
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
        // A transmitter has no further fields to read here, and the kinds after it never get an
        // object from Make.
        case TVfhWirelessKind::Transmitter:
        case TVfhWirelessKind::SensorValve:
        case TVfhWirelessKind::SensorArmConfirmation:
        case TVfhWirelessKind::None: break;
        }
    }

    std::string WifiText(const TVfhImageField& field)
    {
        const auto bytes = R.Bytes(field);
        // If the text fills the field there is no zero, and find returns the field's end, so the
        // whole field is taken. This mirrors how WriteWifiText cuts a long text.
        const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
        return DecodeCodePageText(1251, std::string(bytes.begin(), end));
    }

    void ReadSensor(TVfhTesolinExpansionSensorWireless* sensor, std::uint32_t index)
    {
        const auto n = std::uint32_t(sensor->Id);
        auto* input = VfhWireless::ItemOf<TVfhNativeDeviceItemInput>(C, sensor, 1);
        // A byte of 1 means zone 2. If no zone has the number, as with the 0xFF written for none,
        // nothing is moved and zones keep the inputs ReadZones gave them.
        auto* zone = OfPanelById<TVfhTesolinZone>(std::int32_t(R.Get(SensorZones.Field(n, SensorZone)) + 1));
        if (zone) zone->SetInput(C, input);
        // The table is ordered by output, not by owner, so the whole of it is searched for this
        // sensor's slot. One sensor may own several pairs.
        for (std::uint32_t pair = 1; pair <= RelayTable.Count; ++pair) {
            if (R.Get(RelayTable.Field(pair, RelayPair::Owner)) != index) continue;
            auto* output = OfPanelById<TVfhTesolinOutput>(std::int32_t(pair));
            // ReadOutputs makes no output for a switched-off record past the panel's relays, so a
            // pair can name one that does not exist.
            if (!output) continue;
            const auto relayId = std::int32_t(R.Get(RelayTable.Field(pair, RelayPair::Relay)) + 1);
            // The stored relay number counts from 0, so a byte of 0 picks the sensor's relay 1.
            output->SetRelay(C, VfhWireless::ItemOf<TVfhNativeDeviceItemRelay>(C, sensor, relayId));
        }
    }

};

} // namespace

void TVfhCaTesolinIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhTesolin* panel,
                                           std::span<const std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(Layout.Unit, client && panel);
    // The size is checked before the model is touched: an image one byte too short or too long
    // throws and leaves the zones as they were.
    TParser::CheckSize(Layout, image);
    TParser(client, panel, image).Run();
    // Comes last so that an image whose reading threw is not remembered as the panel's.
    VfhRememberDeviceImage(panel, image);
}

TVfhCaTesolinIOJobSetSettings* TVfhCaTesolinIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaTesolinIOJobSetSettings>(controller);
}

} // namespace Vek
