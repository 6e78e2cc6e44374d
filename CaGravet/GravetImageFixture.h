#pragma once
// A Gravet panel model with the image generator and parser at hand, and a
// model that uses every part of the image, for the family's image and job
// tests. A new panel's group 1 has no account, which its validation refuses:
// the models here give it one, as a user must before writing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "CaGravet/IO.h"
#include "Native/Gravet/Application/GravetFixture.h"
#include "Testing/WirelessImageModel.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

using TGravetImageModelBase =
    TWirelessImageModel<TVfhGravetTraits, &RegisterGravetFamily, &TVfhCaGravetIOMemorymapGenerator::Generate,
                        &TVfhCaGravetIOMemorymapParser::Parse, VfhGravetImage::ImageSize>;

class TGravetImageModel : public TGravetImageModelBase {
public:
    explicit TGravetImageModel(bool caching = false) : TGravetImageModelBase((RegisterGravetModel(), caching))
    {
        InTransaction([&] {
            Group(1)->Account = 1234;
            Client->UpdateInstance(Group(1));
        });
    }

    // Every kind of object the image keeps whole: each radio device class
    // with its records, both groups with a link, sensors on zones with their
    // outputs and reactions, key fob sources (a group for "Отмена тревоги"),
    // users with codes, phones and control lists, both number kinds, split
    // SIM logins, a full firmware address and the call controls.
    void BuildRich()
    {
        auto* corvand = NewExpansion<TVfhGravetExpansionKeyboardCorvand>(1);
        auto* mildrew = NewExpansion<TVfhGravetExpansionKeyboardMildrew>(2);
        NewExpansion<TVfhGravetExpansionTavrik>(3);
        auto* module = NewExpansion<TVfhGravetExpansionVesprin>(1);
        auto* generic = NewExpansion<TVfhGravetExpansionSensorGeneric>(1, 132);
        auto* pentwick = NewExpansion<TVfhGravetExpansionSensorPentwick>(2, 140);
        auto* rundell = NewExpansion<TVfhGravetExpansionSensorRundell>(3, 145);
        auto* fob = NewExpansion<TVfhGravetExpansionPendant>(7, 131);
        NewExpansion<TVfhGravetExpansionPendant>(2, 131);
        InTransaction([&] {
            auto* c = Client;
            auto* second = TVfhGravetGroup::Create(c, Panel, 2, "Entrepôt");
            second->Account = 4321;
            c->UpdateInstance(second);
            auto* zone9 = Zone(9);
            zone9->Group = second;
            zone9->SetZoneType(c, 11);  // arm zone
            zone9->Name = "Portail d'entrepôt 9";
            c->UpdateInstance(zone9);
            c->AddInstance(std::make_unique<TVfhGravetGroupsLinkage>(Group(1), second));
            std::int32_t serial = 0x10;
            for (auto* device : std::initializer_list<TVfhGravetExpansion*>{corvand, mildrew, module, generic,
                                                                           pentwick, rundell, fob}) {
                char text[32];
                std::snprintf(text, sizeof text, "00:08:%02X:A1:B2:%02X", device->TypeId & 0xFF, serial++);
                device->Serial = text;
                device->FirmwareVersion = std::uint16_t(0x0100 + serial);
                c->UpdateInstance(device);
            }
            module->IPAddress = 0x0A01A8C0;
            module->IPMask = 0x00FFFFFF;
            c->UpdateInstance(module);
            generic->SetZone(c, Zone(3));
            rundell->SetZone(c, Zone(5));
            corvand->ButtonPanicEnabled = false;
            corvand->SetGroupsAssignmentType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhGravetExpansionKeyboardGroup>(corvand, second));
            mildrew->AlarmBuzzerEnabled = true;
            c->UpdateInstance(corvand);
            c->UpdateInstance(mildrew);

            auto* siren = OutputOf(pentwick, 1);
            siren->SetReactionType(c, 2);
            // Bound under a reaction that keeps zones, the sensor lists its
            // zone on its first output.
            pentwick->SetZone(c, Zone(4));
            // Made "Отключен", it reacts to no group until told.
            siren->SetReactionGroupsType(c, vfhListAll);
            siren->SetReactionZonesType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhGravetOutputReactionZone>(siren, zone9));
            siren->Duration = MakeDuration(75, TVfcDurationUnits::Seconds);
            siren->Inversed = true;
            siren->Name = "Sirène";
            c->UpdateInstance(siren);
            auto* troubles = OutputOf(pentwick, 2);
            troubles->SetReactionType(c, 7);
            troubles->SetReactionTroublesType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhGravetOutputReactionTrouble>(troubles, std::uint8_t(0)));
            c->AddInstance(std::make_unique<TVfhGravetOutputReactionTrouble>(troubles, std::uint8_t(6)));
            c->UpdateInstance(troubles);
            auto* status = OutputOf(Panel, 48);
            status->SetReactionType(c, 15);
            status->SetReactionGroupsType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhGravetOutputReactionGroup>(status, second));
            c->UpdateInstance(status);
            auto* led = OutputOf(rundell, 1);
            led->Duration = MakeDuration(5, TVfcDurationUnits::Seconds);
            c->UpdateInstance(led);

            auto* third = Item<TVfhGravetExpansionPendantButton>(fob, 3);
            third->SetAction(c, 4);
            third->ActionSource = troubles;
            c->UpdateInstance(third);
            auto* fourth = Item<TVfhGravetExpansionPendantButton>(fob, 4);
            fourth->SetAction(c, 9);
            fourth->ActionSource = second;
            c->UpdateInstance(fourth);

            auto* seventh = FillRichShared().back();
            seventh->SetGroupsControlType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhGravetUserGroupControl>(seventh, second));
            seventh->SetOutputsControlType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhGravetUserOutputControl>(seventh, status));
            c->AddInstance(std::make_unique<TVfhGravetUserOutputControl>(seventh, led));
            c->UpdateInstance(seventh);
            Panel->ArmGroupByCall = second;
            Panel->TriggerOutputByCall = siren;
            Panel->ArmConfirmationOutput = troubles;
            c->UpdateInstance(Panel);
        });
    }
};

inline std::filesystem::path GravetDataDir() { return std::filesystem::path(VEK_TEST_DATA_DIR) / "gravet"; }

inline TImage ReadGravetImageFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return TImage(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace Vek::Testing
