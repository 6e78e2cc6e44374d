// The Gravet memory image generator: the model written into a cleared image
// through the one declaration of its layout (CaGravet/Memorymap.h). What the
// radio panels share is written by the shared generator; this adds the two
// groups, the keypads' group lists and the network module.
#include "CaGravet/IO.h"
#include "Native/Conventional/Application/WirelessImageIO.h"
#include "Native/Gravet/Application/Gravet.h"

namespace Vek {

namespace {

using namespace VfhGravetImage;
using VfhPanelIO::Select;
using VfhWirelessImage::SecondsOf;

class TGenerator : public VfhWirelessImage::TGeneratorT<TVfhGravetTraits> {
public:
    TGenerator(TVfcStorageAbstractClient* client, TVfhGravet* panel, std::span<std::uint8_t> image)
        : TGeneratorT(Layout, client, panel, image)
    {
    }

    void Run()
    {
        CheckNumbers();
        Preset();
        WritePanelItems(Groups, GroupNames, GroupRecord::Masters);
        WriteUsers();
        WriteCallbackNumbers();
        WriteGsmNumbers();
        WriteKeypads();
        WriteRepeaters();
        WriteModules();
        WriteZoneSensors();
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
        CheckZoneSensorNumbers(Groups, Keypads);
        CheckIds(ExpansionsById<TVfhGravetExpansionVesprin>(), TVfhGravetTraits::EthernetModules);
    }

    void WriteKeypads()
    {
        WriteKeypadsWithGroupLists(Keypads, KeypadRecord::GroupsSet, GroupsList, KeypadRecord::IndicationTimeout);
    }

    void WriteModules()
    {
        for (auto* module : ExpansionsById<TVfhGravetExpansionVesprin>()) {
            WriteEntry(module);
            Wr.Set(Layout.InTail(Tail::IPAddress), std::uint32_t(module->IPAddress));
            Wr.Set(Layout.InTail(Tail::IPMask), std::uint32_t(module->IPMask));
            Wr.Set(Layout.InTail(Tail::Gateway), std::uint32_t(module->Gateway));
            Wr.Set(Layout.InTail(Tail::DNS), std::uint32_t(module->DNS));
        }
    }
};

} // namespace

std::uint32_t TVfhCaGravetIOMemorymapGenerator::FindFreeExpansionSlot(std::span<const std::uint8_t> image)
{
    return VfhWirelessImage::FindFreeSlot(Layout, image);
}

void TVfhCaGravetIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhGravet* panel,
                                                std::span<std::uint8_t> image)
{
    VfhWirelessImage::Generate<TGenerator>(Layout, client, panel, image);
}

const TVfhPanelLayout& VfhGravetPanelLayout()
{
    static const TVfhPanelLayout layout = VfhWirelessImage::PanelLayout(VfhGravetImage::Layout);
    return layout;
}

} // namespace Vek
