// The Fennik memory image generator: the model written into a cleared image
// through the one declaration of its layout (CaFennik/Memorymap.h). What the
// radio panels share is written by the shared generator; this adds the one
// group, the zones and outputs by their through-numbers, the keypads' group
// and the radio sensors' records.
#include "CaFennik/IO.h"
#include "Native/Conventional/Application/WirelessImageIO.h"
#include "Native/Fennik/Application/Fennik.h"

namespace Vek {

namespace {

using namespace VfhFennikImage;
using VfhPanelIO::Select;
using VfhWirelessImage::OutputNumber;
using VfhWirelessImage::SecondsOf;

class TGenerator : public VfhWirelessImage::TGeneratorT<TVfhFennikTraits> {
public:
    TGenerator(TVfcStorageAbstractClient* client, TVfhFennik* panel, std::span<std::uint8_t> image)
        : TGeneratorT(Layout, client, panel, image)
    {
    }

    void Run()
    {
        CheckNumbers();
        Preset();
        WriteGroup();
        WriteZones();
        WriteOutputs();
        WriteUsers();
        WriteCallbackNumbers();
        WriteGsmNumbers();
        WriteKeypads();
        WriteRepeaters();
        WriteSensors();
        WriteFobs();
        WriteCommunicator();
        WriteSettings();
        WriteCalls();
        WriteDelivery();
        WriteFirmwareLocation();
    }

private:
    std::vector<TVfhFennikOutput*> PanelOutputs()
    {
        return Select<TVfhFennikOutput>(C, [&](TVfhFennikOutput* o) { return o->GetManagedBy() == P; });
    }

    // Every number is checked against its table before anything is written.
    void CheckNumbers()
    {
        CheckSharedNumbers();
        CheckIds(OfPanel<TVfhFennikGroup>(), Groups.Count);
        CheckIds(ManagedById<TVfhFennikZone>(), Zones.Count);
        CheckWithin(PanelOutputs(), Outputs.Count, [](TVfhFennikOutput* o) { return OutputNumber<TVfhFennikTraits>(o); });
        CheckIds(ExpansionsById<TVfhFennikExpansionKeyboard>(), Keypads.Count);
        CheckIds(ExpansionsById<TVfhFennikExpansionTavrik>(), TVfhFennikTraits::Transmitters);
        CheckIds(ExpansionsById<TVfhFennikExpansionSensorWireless>(), GenericSensors.Count);
    }

    void WriteGroup()
    {
        for (auto* group : OfPanel<TVfhFennikGroup>()) {
            const auto n = std::uint32_t(group->Id);
            Wr.Set(Groups.Field(n, GroupRecord::Account), group->Account);
            Wr.Set(Groups.Field(n, GroupRecord::EnterTimeout), SecondsOf(group->EnterTimeout));
            Wr.Set(Groups.Field(n, GroupRecord::ExitTimeout), SecondsOf(group->ExitTimeout));
            Wr.Set(Groups.Field(n, GroupRecord::FireDelayedZoneTimeout), SecondsOf(group->FireDelayedZoneTimeout));
            auto masters = Wr.Bytes(Groups.Field(n, GroupRecord::Masters));
            for (auto* link : Select<TVfhFennikGroupsLinkage>(
                     C, [&](TVfhFennikGroupsLinkage* l) { return l->Slave == group && l->Master; }))
                if (link->Master->Id >= 1 && link->Master->Id <= 8) WriteBit(masters, link->Master->Id - 1, true);
            Wr.SetName(GroupNames.Field(n, NameField), group->Name, CodePage);
        }
    }

    void WriteZones()
    {
        for (auto* zone : ManagedById<TVfhFennikZone>()) WriteZone(zone, Zones, ZoneNames);
    }

    void WriteOutputs()
    {
        for (auto* output : PanelOutputs()) WriteOutput(output, OutputNumber<TVfhFennikTraits>(output), Outputs, OutputNames);
    }

    void WriteKeypads()
    {
        for (auto* keypad : ExpansionsById<TVfhFennikExpansionKeyboard>()) {
            WriteEntry(keypad);
            const auto n = std::uint32_t(keypad->Id);
            WriteKeypadBits(keypad, Keypads);
            Wr.Set(Keypads.Field(n, KeypadRecord::Group), keypad->Group ? std::uint32_t(keypad->Group->Id) : 0);
            Wr.Set(Keypads.Field(n, KeypadRecord::IndicationTimeout), SecondsOf(keypad->IndicationTimeout));
        }
    }

    void WriteRepeaters()
    {
        for (auto* repeater : ExpansionsById<TVfhFennikExpansionTavrik>()) WriteEntry(repeater);
    }

    // A sensor without a zone (a model that missed its editor) is written
    // with none rather than as zone 0.
    void WriteSensorZone(const TVfhImageTable& table, TVfhFennikExpansionSensorWireless* sensor)
    {
        const auto* zone = sensor->Zone;
        const bool bound = zone && zone->Id >= 1 && std::uint32_t(zone->Id) <= Zones.Count;
        Wr.Set(table.Field(std::uint32_t(sensor->Id), SensorZone), bound ? std::uint32_t(zone->Id - 1) : NoZone);
    }

    void WriteSensors()
    {
        for (auto* sensor : ExpansionsById<TVfhFennikExpansionSensorGeneric>()) {
            WriteEntry(sensor);
            WriteSensorZone(GenericSensors, sensor);
        }
        WriteOutputSensors<TVfhFennikExpansionSensorPentwick>();
        WriteOutputSensors<TVfhFennikExpansionSensorRundell>();
    }

    template <class Sensor>
    void WriteOutputSensors()
    {
        for (auto* sensor : ExpansionsById<Sensor>()) {
            WriteEntry(sensor);
            WriteSensorZone(OutputSensors, sensor);
            for (auto* output : Select<TVfhFennikOutput>(C, [&](TVfhFennikOutput* o) {
                     return o->Device == sensor && o->Id >= 1 && o->Id <= TVfhFennikTraits::OutputsPerDevice;
                 }))
                Wr.Set(OutputSensors.Field(std::uint32_t(sensor->Id), SensorOutput(std::uint32_t(output->Id))),
                       OutputNumber<TVfhFennikTraits>(output) - 1);
        }
    }
};

} // namespace

std::uint32_t TVfhCaFennikIOMemorymapGenerator::FindFreeExpansionSlot(std::span<const std::uint8_t> image)
{
    return VfhWirelessImage::FindFreeSlot(Layout, image);
}

void TVfhCaFennikIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhFennik* panel,
                                                std::span<std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(Layout.Unit, client && panel && image.size() == ImageSize);
    VFH_PANEL_IO_CHECK(Layout.Unit, client->State() != TVfcStorageAbstractClient::vfcClientPendingInvalid);
    TGenerator(client, panel, image).Run();
}

} // namespace Vek
