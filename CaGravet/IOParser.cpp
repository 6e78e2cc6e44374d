// The Gravet memory image parser: the store reconciled with an image read
// from a panel, through the one declaration of its layout. What the radio
// panels share is read by the shared parser; this adds the two groups, the
// keypads' group lists, the network module and the panel's own output.
#include "CaGravet/IO.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/WirelessImageIO.h"
#include "Native/Gravet/Application/Gravet.h"

namespace Vek {

namespace {

using namespace VfhGravetImage;
using VfhPanelIO::Select;
using VfhWirelessImage::Seconds;

class TParser : public VfhWirelessImage::TParserT<TVfhGravetTraits> {
public:
    TParser(TVfcStorageAbstractClient* client, TVfhGravet* panel, std::span<const std::uint8_t> image)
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
        // Group 1 is always on the panel.
        DeleteGroupsNotHeld(Groups, GroupNames, 2);
        ReadExpansions();
        ReadSensorOutputs([&](TVfhGravetOutput* o) { return o->Device == P; });
        ReadPanelOutput();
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
        using KG = TVfhGravetExpansionKeyboardGroup;
        const auto groups = OfPanel<TVfhGravetGroup>();
        ReadZoneSensorExpansions(
            [&](TVfhGravetExpansionKeyboard* keypad) {
                const auto n = std::uint32_t(keypad->Id);
                ReadKeypadBits(keypad, Keypads);
                keypad->IndicationTimeout = Seconds(R.Get(Keypads.Field(n, KeypadRecord::IndicationTimeout)));
                ReadSet<KG>(keypad, &TVfhGravetExpansionKeyboard::SetGroupsAssignmentType,
                            Keypads.Field(n, KeypadRecord::GroupsSet), GroupsList, &KG::Keyboard, &KG::Group,
                            groups);
            },
            [&](TVfhGravetExpansion* device) {
                auto* module = static_cast<TVfhGravetExpansionVesprin*>(device);
                module->IPAddress = std::int32_t(R.Get(Layout.InTail(Tail::IPAddress)));
                module->IPMask = std::int32_t(R.Get(Layout.InTail(Tail::IPMask)));
                module->Gateway = std::int32_t(R.Get(Layout.InTail(Tail::Gateway)));
                module->DNS = std::int32_t(R.Get(Layout.InTail(Tail::DNS)));
            });
    }

    // The panel's LED output at its slot after the sensors'.
    void ReadPanelOutput()
    {
        const std::int32_t id = TVfhGravetTraits::PanelOutputId;
        const std::uint8_t type =
            ReactionOf(std::uint8_t(R.Get(Outputs.Field(PanelOutput, OutputRecord::ReactionCode))));
        const std::string name = Name(OutputNames, PanelOutput);
        auto* output = VfhWireless::First<TVfhGravetOutput>(
            C, [&](TVfhGravetOutput* o) { return o->Device == P && o->Id == id; });
        if (output) {
            output->Name = name;
            output->SetReactionType(C, type);
        } else {
            output = TVfhGravetOutput::Create(C, P, id, name, type);
        }
        ReadOutput(output, PanelOutput, Outputs, OfPanel<TVfhGravetGroup>(), ManagedBy<TVfhGravetZone>());
        C->UpdateInstance(output);
    }
};

} // namespace

void TVfhCaGravetIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhGravet* panel,
                                          std::span<const std::uint8_t> image)
{
    VFH_PANEL_IO_CHECK(Layout.Unit, client && panel);
    TParser::CheckSize(Layout, image);
    TParser(client, panel, image).Run();
    VfhRememberDeviceImage(panel, image);
}

TVfhCaGravetIOJobSetSettings* TVfhCaGravetIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    return CreateJob<TVfhCaGravetIOJobSetSettings>(controller);
}

} // namespace Vek
