// The Tesolin memory image generator: the model written into a cleared image
// through the one declaration of its layout (CaTesolin/Memorymap.h). What the
// radio panels share is written by the shared generator; this adds the 32
// groups, the zones bound to inputs, the relay table and the network modules.
#include "CaTesolin/IO.h"
#include "Native/Conventional/Application/WirelessImageIO.h"
#include "Native/Tesolin/Application/Tesolin.h"

namespace Vek {

namespace {

using namespace VfhTesolinImage;
using VfhPanelIO::Select;
using VfhPanelIO::SelectById;
using VfhWirelessImage::SecondsOf;

// Turns a Tesolin model into the bytes the panel keeps. Run checks the numbers that index the
// tables, then calls one write step per part of the image, each placing values through the writer
// Wr at fields the layout names. The steps share the image, and their order counts:
// WriteRelayTable lays defaults that WriteSensors later replaces for relays sitting in radio
// sensors. Groups, zones and relays count from 1 in the model but from 0 in the bytes that refer
// to them. The functions after the class start the run, look for a free slot and describe the
// layout.
class TGenerator : public VfhWirelessImage::TGeneratorT<TVfhTesolinTraits> {
public:
    TGenerator(TVfcStorageAbstractClient* client, TVfhTesolin* panel, std::span<std::uint8_t> image)
        : TGeneratorT(Layout, client, panel, image)
    {
    }

    // CheckNumbers has to stay first, since the later steps use a number as a record index without
    // testing it again. WriteRelayTable has to come before WriteSensors, or its defaults would
    // wipe out the sensors' pairs.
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
    // Every number is checked against its table before anything is written.
    void CheckNumbers()
    {
        CheckSharedNumbers();
        CheckIds(OfPanel<TVfhTesolinGroup>(), Groups.Count);
        CheckIds(OfPanel<TVfhTesolinZone>(), Zones.Count);
        CheckIds(OfPanel<TVfhTesolinOutput>(), Outputs.Count);
        // Both keypad classes are counted together because they share one table: a keypad numbered
        // 17 is refused whichever class it has.
        CheckIds(ExpansionsById<TVfhTesolinExpansionKeyboard>(), Keypads.Count);
        CheckIds(ExpansionsById<TVfhTesolinExpansionTransmitterTavrik>(), TVfhTesolinTraits::Transmitters);
        // The address fields in the tail exist once, not per module, so a network module can only
        // be number 1.
        CheckIds(ExpansionsById<TVfhTesolinExpansionVesprin>(), 1);
        CheckIds(ExpansionsById<TVfhTesolinExpansionQuilmet>(), 1);
        CheckIds(ExpansionsById<TVfhTesolinExpansionSensorWireless>(), SensorZones.Count);
        // A sensor's relay drives an output of the table.
        CheckIds(Select<TVfhTesolinOutput>(C,
                                           [&](TVfhTesolinOutput* o) {
                                               // An output may have no relay, and a relay no
                                               // device, so both are tested before the device is
                                               // asked for its class.
                                               return o->Relay && o->Relay->Device &&
                                                      o->Relay->Device->InheritsFrom(
                                                          TVfhTesolinExpansionSensorWireless::StaticClassInfo());
                                           }),
                 Outputs.Count);
    }

    void WriteGroups()
    {
        for (auto* group : OfPanel<TVfhTesolinGroup>())
            WriteGroup(group, Groups, GroupNames, GroupRecord::MastersSet);
    }

    void WriteZones()
    {
        for (auto* zone : SelectById<TVfhTesolinZone>(C, [&](TVfhTesolinZone* z) { return z->Device == P; }))
            WriteZone(zone, Zones, ZoneNames);
    }

    void WriteOutputs()
    {
        // A cleared record would read back as a working output, because reaction code 0 means
        // reaction type 1. The mark goes into each record first, and WriteOutput then replaces it
        // for the outputs the model has.
        for (std::uint32_t n = 1; n <= Outputs.Count; ++n) Wr.Set(Outputs.Field(n, Byte(0)), OutputRecord::Absent);
        for (auto* output : OfPanel<TVfhTesolinOutput>())
            WriteOutput(output, std::uint32_t(output->Id), Outputs, OutputNames);
    }

    void WriteRelayTable()
    {
        // With three panel relays the table begins FE 00 FE 01 FE 02 FF FF: pairs 1 to 3 belong to
        // the panel with relays 0 to 2, and pair 4 has no owner yet.
        for (std::uint32_t n = 1; n <= RelayTable.Count; ++n) Wr.Fill(RelayTable.Whole(n), RelayPair::None);
        for (std::uint32_t n = 1; n <= std::uint32_t(TVfhTesolinTraits::PanelRelays); ++n) {
            Wr.Set(RelayTable.Field(n, RelayPair::Owner), RelayPair::Panel);
            Wr.Set(RelayTable.Field(n, RelayPair::Relay), n - 1);
        }
    }

    void WriteKeypads()
    {
        WriteKeypadsWithGroupLists(Keypads, KeypadRecord::GroupsSet, {GroupsSet}, KeypadRecord::IndicationTimeout);
    }

    void WriteNetwork(TVfhTesolinExpansionEthernet* module)
    {
        // The casts keep the bit pattern, so an address with its top bit set, negative as a signed
        // number, is stored unchanged and the parser's opposite cast restores it.
        Wr.Set(InTail(Tail::IPAddress), std::uint32_t(module->IPAddress));
        Wr.Set(InTail(Tail::IPMask), std::uint32_t(module->IPMask));
        Wr.Set(InTail(Tail::Gateway), std::uint32_t(module->Gateway));
        Wr.Set(InTail(Tail::DNS), std::uint32_t(module->DNS));
    }

    void WriteWifiText(const TVfhImageField& field, const std::string& text)
    {
        // Zeroing the whole field first ends a short text with a zero. A text as long as the field
        // gets no terminator and a longer one is cut, so a reader must also stop at the field's
        // end.
        auto bytes = Wr.Bytes(field);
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
            // WriteEntry returns the sensor's slot in the expansion directory. The relay table
            // names owners by this slot, not by the sensor's own number n, which indexes
            // SensorZones.
            const std::uint32_t index = WriteEntry(sensor);
            const auto n = std::uint32_t(sensor->Id);
            const auto bound = SelectById<TVfhTesolinZone>(
                C, [&](TVfhTesolinZone* z) { return z->Input && z->Input->Device == sensor; });
            TVfhTesolinZone* zone = bound.empty() ? nullptr : bound.front();
            // Zone 2 is stored as 1, and 0xFF means that no zone uses the sensor's input.
            Wr.Set(SensorZones.Field(n, SensorZone), zone ? std::uint32_t(zone->Id - 1) : 0xFF);
            for (auto* output : Select<TVfhTesolinOutput>(
                     C, [&](TVfhTesolinOutput* o) { return o->Relay && o->Relay->Device == sensor; })) {
                // The pair is chosen by the output's number, so output 6 driven by relay 1 of this
                // sensor puts the slot and 0 into pair 6. The owner values for the panel and for
                // none share this byte, so a slot index must not equal either.
                const auto pair = std::uint32_t(output->Id);
                Wr.Set(RelayTable.Field(pair, RelayPair::Owner), index);
                Wr.Set(RelayTable.Field(pair, RelayPair::Relay), std::uint32_t(output->Relay->Id - 1));
            }
        }
    }
};

} // namespace

std::uint32_t TVfhCaTesolinIOMemorymapGenerator::FindFreeDirectoryEntry(std::span<const std::uint8_t> image)
{
    return VfhWirelessImage::FindFreeSlot(Layout, image);
}

// A number outside its table throws before the image is touched, clearing included, so the
// caller's buffer keeps its former bytes.
void TVfhCaTesolinIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhTesolin* panel,
                                                 std::span<std::uint8_t> image)
{
    VfhWirelessImage::Generate<TGenerator>(Layout, client, panel, image);
}

// The description is built on the first call and lives until the program ends, so callers may keep
// the reference.
const TVfhPanelLayout& VfhTesolinPanelLayout()
{
    using namespace VfhTesolinImage;
    using VfhLayoutWords::Field;
    // A radio sensor's zone, and a relay's owner (an expansion slot or the
    // panel) with its relay.
    static const TVfhPanelLayout layout = VfhWirelessImage::PanelLayout(
        Layout, {{SensorZones, VfhLayoutWords::ZoneSensor, false, {Field(SensorZone, "зона")}},
                 {RelayTable,
                  VfhLayoutWords::RelayTable,
                  false,
                  {Field(RelayPair::Owner, "устройство"), Field(RelayPair::Relay, "реле")}}});
    return layout;
}

} // namespace Vek
