// The Fennik memory image parser: the store reconciled with an image read
// from a panel, through the one declaration of its layout. What the radio
// panels share is read by the shared parser; this adds the one group, the
// zones, the radio devices with their records and the sensors' outputs.
#include "CaFennik/IO.h"
#include "Native/Conventional/Application/DeviceImages.h"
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
        ReadGroups();
        ReadPanelZones();
        ReadExpansions();
        ReadSensorOutputs([](TVfhFennikOutput*) { return false; });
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
    void ReadGroups()
    {
        ReadGroupsWithMasters(Groups, GroupNames, GroupRecord::Masters, false);
    }

    void ReadExpansions()
    {
        ReadZoneSensorExpansions(
            [&](TVfhFennikExpansionKeyboard* keypad) {
                const auto n = std::uint32_t(keypad->Id);
                ReadKeypadBits(keypad, Keypads);
                keypad->IndicationTimeout = Seconds(R.Get(Keypads.Field(n, KeypadRecord::IndicationTimeout)));
                // Only a group the panel has; 0 is every group.
                const auto group = R.Get(Keypads.Field(n, KeypadRecord::Group));
                keypad->Group = group >= 1 && group <= Groups.Count
                                    ? OfPanelById<TVfhFennikGroup>(std::int32_t(group))
                                    : nullptr;
            },
            [](TVfhFennikExpansion*) {});
    }
};

} // namespace

void TVfhCaFennikIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhFennik* panel,
                                          std::span<const std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(Layout.Unit, client && panel);
    TParser::CheckSize(Layout, image);
    TParser(client, panel, image).Run();
    VfhRememberDeviceImage(panel, image);
}

TVfhCaFennikIOJobSetSettings* TVfhCaFennikIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaFennikIOJobSetSettings>(controller);
}

} // namespace Vek
