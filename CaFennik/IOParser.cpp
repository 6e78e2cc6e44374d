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

    void ReadExpansions()
    {
        TParserT::ReadExpansions(
            [&](TVfhWirelessKind kind, std::int32_t id, std::uint8_t typeCode) { return Make(kind, id, typeCode); },
            [&](TVfhWirelessKind kind, TVfhFennikExpansion* device, std::uint32_t) { ReadFields(kind, device); });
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
