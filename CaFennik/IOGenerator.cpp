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
        WritePanelItems(Groups, GroupNames, GroupRecord::Masters);
        WriteUsers();
        WriteCallbackNumbers();
        WriteGsmNumbers();
        WriteKeypads();
        WriteRepeaters();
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

};

} // namespace

std::uint32_t TVfhCaFennikIOMemorymapGenerator::FindFreeExpansionSlot(std::span<const std::uint8_t> image)
{
    return VfhWirelessImage::FindFreeSlot(Layout, image);
}

void TVfhCaFennikIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhFennik* panel,
                                                std::span<std::uint8_t> image)
{
    VfhWirelessImage::Generate<TGenerator>(Layout, client, panel, image);
}

const TVfhPanelLayout& VfhFennikPanelLayout()
{
    static const TVfhPanelLayout layout = VfhWirelessImage::PanelLayout(VfhFennikImage::Layout);
    return layout;
}

} // namespace Vek
