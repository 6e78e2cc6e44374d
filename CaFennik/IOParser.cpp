// The Fennik memory image parser: the store reconciled with an image read
// from a panel, through the one declaration of its layout. What the radio
// panels share is read by the shared parser; this adds the one group, the
// zones, the radio devices with their records and the sensors' outputs.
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
        constexpr std::uint32_t n = 1;
        auto* group = OfPanelById<TVfhFennikGroup>(1);
        if (!group) group = TVfhFennikGroup::Create(C, P, 1);
        ReadGroup(group, Groups, GroupNames, n);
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
}

TVfhCaFennikIOJobSetSettings* TVfhCaFennikIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaFennikIOJobSetSettings>(controller);
}

} // namespace Vek
