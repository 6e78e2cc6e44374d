/*
 * Gives the Fennik tests a panel model that can be filled, written to an image and parsed back,
 * and a reader for image files on disk. The base alias binds the shared wireless model to the
 * Fennik traits, registration, generator, parser and image size. BuildRich works in order of
 * dependence: devices first, then in one transaction their settings, zones and outputs, and at
 * last the buttons, users and call controls that point at them. It uses fixed device numbers, so
 * it is meant to run once on a new model.
 */
#pragma once
// A Fennik panel model with the image generator and parser at hand, and a
// model that uses every part of the image, for the family's image and job
// tests.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "CaFennik/IO.h"
#include "Native/Fennik/Application/FennikFixture.h"
#include "Testing/WirelessImageModel.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

using TFennikImageModelBase =
    TWirelessImageModel<TVfhFennikTraits, &RegisterFennikFamily, &TVfhCaFennikIOMemorymapGenerator::Generate,
                        &TVfhCaFennikIOMemorymapParser::Parse, VfhFennikImage::ImageSize>;

class TFennikImageModel : public TFennikImageModelBase {
public:
    // The comma operator registers the model before the base constructor runs and then passes
    // caching on.
    explicit TFennikImageModel(bool caching = false) : TFennikImageModelBase((RegisterFennikModel(), caching))
    {
    }

    // Every kind of object the image keeps whole: each radio device class,
    // sensors on zones with their outputs and reactions, key fob sources,
    // users with codes, phones and control lists, both number kinds, long
    // SIM logins, a full firmware address and the call controls.
    void BuildRich()
    {
        // The first argument repeats between classes: 1 is used for a keyboard and for a sensor, 2
        // for a keyboard, a sensor and a fob. The Tavrik device and the second fob are not kept in
        // variables, and the loop below gives them no serial.
        auto* corvand = NewExpansion<TVfhFennikExpansionKeyboardCorvand>(1);
        auto* mildrew = NewExpansion<TVfhFennikExpansionKeyboardMildrew>(2);
        NewExpansion<TVfhFennikExpansionTavrik>(3);
        auto* generic = NewExpansion<TVfhFennikExpansionSensorGeneric>(1, 132);
        auto* pentwick = NewExpansion<TVfhFennikExpansionSensorPentwick>(2, 140);
        auto* rundell = NewExpansion<TVfhFennikExpansionSensorRundell>(3, 145);
        auto* fob = NewExpansion<TVfhFennikExpansionPendant>(7, 131);
        NewExpansion<TVfhFennikExpansionPendant>(2, 131);
        InTransaction([&] {
            auto* c = Client;
            std::int32_t serial = 0x10;
            for (auto* device : std::initializer_list<TVfhFennikExpansion*>{corvand, mildrew, generic, pentwick,
                                                                           rundell, fob}) {
                char text[32];
                // The serial is raised within this call, so the firmware version below sees the
                // next value: the first device ends in 10 and gets 0x0111, the sixth ends in 15
                // and gets 0x0116. The text has 17 characters and fits the buffer.
                std::snprintf(text, sizeof text, "00:08:%02X:A1:B2:%02X", device->TypeId & 0xFF, serial++);
                device->Serial = text;
                device->FirmwareVersion = std::uint16_t(0x0100 + serial);
                c->UpdateInstance(device);
            }
            generic->SetZone(c, Zone(3));
            rundell->SetZone(c, Zone(5));
            corvand->ButtonPanicEnabled = false;
            corvand->IndicationTimeout = MakeDuration(25, TVfcDurationUnits::Seconds);
            // A keyboard without a group, so that an empty reference goes through the image too.
            mildrew->Group = nullptr;
            mildrew->AlarmBuzzerEnabled = true;
            c->UpdateInstance(corvand);
            c->UpdateInstance(mildrew);
            auto* zone6 = Zone(6);
            zone6->SetZoneType(c, 11);  // arm zone
            zone6->Name = "Porte";
            c->UpdateInstance(zone6);

            auto* zonesAndGroups = OutputOf(pentwick, 1);
            zonesAndGroups->SetReactionType(c, 2);
            // Bound under a reaction that keeps zones, the sensor lists its
            // zone on its first output.
            pentwick->SetZone(c, Zone(4));
            // Made "Отключен", it reacts to no group until told.
            zonesAndGroups->SetReactionGroupsType(c, vfhListAll);
            // The zones type is set to the listed ones before zone 6 is put on the list.
            zonesAndGroups->SetReactionZonesType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhFennikOutputReactionZone>(zonesAndGroups, Zone(6)));
            zonesAndGroups->Duration = MakeDuration(75, TVfcDurationUnits::Seconds);
            zonesAndGroups->Inversed = true;
            // The name holds a letter beyond ASCII, unlike that of zone 6, so text conversion is
            // exercised as well.
            zonesAndGroups->Name = "Sirène";
            c->UpdateInstance(zonesAndGroups);
            auto* valve = OutputOf(pentwick, 3);
            valve->SetReactionType(c, 13);
            c->UpdateInstance(valve);
            auto* troubles = OutputOf(pentwick, 2);
            troubles->SetReactionType(c, 7);
            troubles->SetReactionTroublesType(c, vfhListOnlyListed);
            // Troubles 0 and 6 lie apart, and 0 is a real entry, not a mark for none.
            c->AddInstance(std::make_unique<TVfhFennikOutputReactionTrouble>(troubles, std::uint8_t(0)));
            c->AddInstance(std::make_unique<TVfhFennikOutputReactionTrouble>(troubles, std::uint8_t(6)));
            c->UpdateInstance(troubles);

            auto* led = OutputOf(rundell, 1);
            led->Duration = MakeDuration(5, TVfcDurationUnits::Seconds);
            c->UpdateInstance(led);
            auto* third = Item<TVfhFennikExpansionPendantButton>(fob, 3);
            third->SetAction(c, 4);
            // Button 3 points at an output made above; button 4 gets an action and no source.
            third->ActionSource = troubles;
            c->UpdateInstance(third);
            auto* fourth = Item<TVfhFennikExpansionPendantButton>(fob, 4);
            fourth->SetAction(c, 10);
            c->UpdateInstance(fourth);

            // Takes the last of the users that the shared part returns, so that list must not be
            // empty. The outputs added below are ones already set up above.
            auto* seventh = FillRichShared().back();
            seventh->SetOutputsControlType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhFennikUserOutputControl>(seventh, valve));
            c->AddInstance(std::make_unique<TVfhFennikUserOutputControl>(seventh, OutputOf(rundell, 1)));
            c->UpdateInstance(seventh);
            c->AddInstance(std::make_unique<TVfhFennikGroupsLinkage>(Group(1), Group(1)));
            Panel->FirmwareUpdateCheckPeriod = MakeDuration(48, TVfcDurationUnits::Hours);
            // The call controls refer to a group and outputs prepared earlier, and one
            // UpdateInstance then covers all four fields.
            Panel->ArmGroupByCall = Group(1);
            Panel->TriggerOutputByCall = zonesAndGroups;
            Panel->ArmConfirmationOutput = troubles;
            c->UpdateInstance(Panel);
        });
    }
};

// The build has to define VEK_TEST_DATA_DIR.
inline std::filesystem::path FennikDataDir() { return std::filesystem::path(VEK_TEST_DATA_DIR) / "fennik"; }

// A file that cannot be opened gives an empty image and no error, so a caller should check the
// size. Binary mode keeps line-end bytes as they are.
inline TImage ReadFennikImageFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return TImage(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace Vek::Testing
