/*
 * Drives a Tesolin panel model to image bytes and back. The model class adds a generate and parse
 * pair to the base fixture, both working on the one Client and Panel it inherits, so a test can
 * build objects, turn them into bytes and load those into a second model. The build step fills the
 * model in stages: groups first, then the zones, devices and outputs, and last one large
 * transaction that ties them together. The free functions at the end fetch stored images from disk
 * as the same byte vector.
 */
#pragma once
// A Tesolin panel model with the image generator and parser at hand, and a
// model that uses every part of the image, for the family's image and job
// tests.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "CaTesolin/IO.h"
#include "Native/Tesolin/Application/TesolinFixture.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

class TTesolinImageModel : public TTesolinModel {
public:
    // The comma expression registers the model classes before the base constructor starts, which
    // nothing in this class's own body could do; its value is just caching.
    explicit TTesolinImageModel(bool caching = false) : TTesolinModel((RegisterTesolinModel(), caching)) {}

    // The buffer starts as ImageSize zero bytes and the generator fills it in place. It only reads
    // the model, so no transaction is opened here, unlike Parse.
    TImage Generate()
    {
        TImage image(VfhTesolinImage::ImageSize);
        TVfhCaTesolinIOMemorymapGenerator::Generate(Client, Panel, image);
        return image;
    }
    // Parsing changes the objects under this model's own Panel, hence the transaction.
    void Parse(const TImage& image)
    {
        InTransaction([&] { TVfhCaTesolinIOMemorymapParser::Parse(Client, Panel, image); });
    }

    // Opens its own transaction, so BuildRich calls it outside its large one. The group is given
    // by id and must already exist.
    TVfhTesolinZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay, std::int32_t group = 1)
    {
        return InTransaction([&] { return TVfhTesolinZone::Create(Client, Group(group), id, type); });
    }
    TVfhTesolinOutput* NewOutput(std::int32_t id, std::uint8_t reactionType)
    {
        return InTransaction([&] { return TVfhTesolinOutput::Create(Client, Panel, id, {}, reactionType); });
    }

    // Every kind of object the image keeps whole: each expansion class,
    // key-fob sources, sensors on zones and outputs, keypad groups, users
    // with phones, group links, long SIM logins, a full firmware address.
    void BuildRich()
    {
        // Starts at 2 because group 1 comes with the new panel: Group(1) is linked below without
        // being made here. The zones that follow need groups 2 to 4, so this transaction has to
        // come first.
        InTransaction([&] {
            for (std::int32_t id = 2; id <= 4; ++id) TVfhTesolinGroup::Create(Client, Panel, id, "Группа " + std::to_string(id));
        });
        NewZone(5, 17, 2);
        NewZone(6, 11, 3);
        NewZone(7, 0, 4);
        NewZone(20, 15, 2);
        // Devices kept in a variable are configured further below; the three that are not stay as
        // their creation left them.
        auto* sensor = NewExpansion<TVfhTesolinExpansionSensorWireless>(1, 140);
        auto* led = NewExpansion<TVfhTesolinExpansionSensorWireless>(2, 145);
        NewExpansion<TVfhTesolinExpansionSensorWireless>(3, 132);
        auto* corvand = NewExpansion<TVfhTesolinExpansionKeyboardCorvand>(1);
        auto* mildrew = NewExpansion<TVfhTesolinExpansionKeyboardMildrew>(2);
        NewExpansion<TVfhTesolinExpansionTransmitterTavrik>(3);
        auto* vesprin = NewExpansion<TVfhTesolinExpansionVesprin>(1);
        auto* quilmet = NewExpansion<TVfhTesolinExpansionQuilmet>(1);
        auto* fob = NewExpansion<TVfhTesolinExpansionPendant>(7, 131);
        NewExpansion<TVfhTesolinExpansionPendant>(2, 131);
        auto* valve = NewOutput(5, 2);
        auto* confirm = NewOutput(6, 2);
        auto* troubles = NewOutput(8, 7);
        auto* zonesOnly = NewOutput(9, 3);
        InTransaction([&] {
            auto* c = Client;
            // One counter feeds both the serial and the version. It is raised inside the snprintf
            // call, so the version is one ahead: the first device gets a serial ending in 10 and
            // version 0x0111, the seventh 16 and 0x0117.
            std::int32_t serial = 0x10;
            for (auto* device : std::initializer_list<TVfhTesolinExpansion*>{sensor, led, corvand, mildrew, vesprin,
                                                                            quilmet, fob}) {
                char text[32];
                // The mask keeps the type to two hex digits, so the text is 17 characters and fits
                // the buffer with its terminator.
                std::snprintf(text, sizeof text, "00:08:%02X:A1:B2:%02X", device->TypeId & 0xFF, serial++);
                device->Serial = text;
                device->FirmwareVersion = std::uint16_t(0x0100 + serial);
                c->UpdateInstance(device);
            }
            // Each of the two sensors serves a zone and an output at once: sensor gives input 1 to
            // zone 5 and relay 3 to output 5, led gives input 1 to zone 20 and relay 1 to output
            // 6.
            Zone(5)->SetInput(c, Item<TVfhNativeDeviceItemInput>(sensor, 1));
            Zone(20)->SetInput(c, Item<TVfhNativeDeviceItemInput>(led, 1));
            valve->SetRelay(c, Item<TVfhNativeDeviceItemRelay>(sensor, 3));
            confirm->SetRelay(c, Item<TVfhNativeDeviceItemRelay>(led, 1));
            // The list mode and the list entries are separate: the setter picks the mode, and each
            // added link object is one entry. Output 9 lists zone 6 and also group 3, the group
            // that zone belongs to.
            zonesOnly->SetReactionZonesType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhTesolinOutputReactionZone>(zonesOnly, Zone(6)));
            zonesOnly->SetReactionGroupsType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhTesolinOutputReactionGroup>(zonesOnly, Group(3)));
            troubles->SetReactionTroublesType(c, vfhListOnlyListed);
            // Two entries with a gap between them, the lowest value included, so entries that were
            // shifted or packed together would show.
            c->AddInstance(std::make_unique<TVfhTesolinOutputReactionTrouble>(troubles, std::uint8_t(0)));
            c->AddInstance(std::make_unique<TVfhTesolinOutputReactionTrouble>(troubles, std::uint8_t(6)));
            corvand->ButtonPanicEnabled = false;
            corvand->SetGroupsAssignmentType(c, vfhListOnlyListed);
            c->AddInstance(std::make_unique<TVfhTesolinExpansionKeyboardGroup>(corvand, Group(2)));
            // The counterpart of the keypad above: a list mode of none, with no entries.
            mildrew->SetGroupsAssignmentType(c, vfhListNone);
            mildrew->AlarmBuzzerEnabled = true;
            vesprin->IPAddress = 0x0A01A8C0;
            // The first octet sits in the low byte: 0x00FFFFFF stands for 255.255.255.0.
            quilmet->IPMask = 0x00FFFFFF;
            // Mixed text: in UTF-8 these 6 characters take 10 bytes, so a length counted in bytes
            // differs from one counted in characters.
            quilmet->AccessPointName = "Сеть-1";
            quilmet->AccessPointPassword = "pass";
            // The sources differ in class, an output for button 3 and a group for button 4. Plain
            // fields are assigned directly and followed by UpdateInstance, while the setters are
            // handed the client themselves.
            auto* third = Item<TVfhTesolinExpansionPendantButton>(fob, 3);
            third->SetAction(c, 4);
            third->ActionSource = Output(2);
            c->UpdateInstance(third);
            auto* fourth = Item<TVfhTesolinExpansionPendantButton>(fob, 4);
            fourth->SetAction(c, 9);
            fourth->ActionSource = Group(4);
            c->UpdateInstance(fourth);
            // Ids with gaps, each user differing in some part: only user 3 has a card, only user 1
            // has AlarmCallBreak, only user 7 has control lists. The code carries the id as its
            // second digit, so user 3 gets 132345.
            for (std::int32_t id : {1, 3, 7}) {
                auto* user = TVfhTesolinUser::Create(c, Panel, id);
                user->Code = "1" + std::to_string(id) + "2345";
                user->CardCode = id == 3 ? "00A1B2C3D4" : "";
                if (user->PhoneNumber) {
                    user->PhoneNumber->Number = "+7901234567" + std::to_string(id);
                    user->PhoneNumber->SmsArmAllowed = true;
                    user->PhoneNumber->AlarmCallBreak = id == 1;
                    c->UpdateInstance(user->PhoneNumber);
                }
                if (id == 7) {
                    user->SetGroupsControlType(c, vfhListOnlyListed);
                    c->AddInstance(std::make_unique<TVfhTesolinUserGroupControl>(user, Group(2)));
                    user->SetOutputsControlType(c, vfhListOnlyListed);
                    c->AddInstance(std::make_unique<TVfhTesolinUserOutputControl>(user, Output(2)));
                }
                c->UpdateInstance(user);
            }
            // Both links end at group 2, so one group is the second side of two links.
            c->AddInstance(std::make_unique<TVfhTesolinGroupsLinkage>(Group(1), Group(2)));
            c->AddInstance(std::make_unique<TVfhTesolinGroupsLinkage>(Group(3), Group(2)));
            // The store takes the object over and hands back a typed pointer, through which the
            // fields are then filled.
            auto* callback = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhTesolinPhoneNumberCallback>(c, 1, Panel));
            callback->Number = "+79011112233";
            callback->CallType = 2;
            c->UpdateInstance(callback);
            auto* gsm = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhTesolinPhoneNumberGsm>(c, 1, Panel));
            // 12 digits after the plus, one more than the callback number has.
            gsm->Number = "+790111122334";
            gsm->SameOperator = true;
            c->UpdateInstance(gsm);
            auto* sim = Panel->CommunicatorGsm->Sim1;
            // 32 characters with no repeats, so a cut or shifted login cannot pass for the whole.
            sim->Login = "abcdefghijklmnopqrstuvwxyz012345";
            sim->Password = "secret";
            sim->AccessPoint = "internet";
            c->UpdateInstance(sim);
            Panel->CommunicatorGsm->ServerName1 = "srv.example";
            // Four different bytes, so a change of byte order would show.
            Panel->CommunicatorGsm->ServerAddress2 = 0x01020304;
            c->UpdateInstance(Panel->CommunicatorGsm);
            Panel->FirmwareUpdateUrl = "ftp://user:pw@host.example:2121/dir/fw.bin";
            // These references need objects that exist by now: group 3 was made above, and output
            // 2 comes with the panel. The same output also serves a key-fob button and user 7.
            Panel->ArmGroupByCall = Group(3);
            Panel->TriggerOutputByCall = Output(2);
            Panel->ArmConfirmationOutput = Output(2);
            Panel->Account = 0x1234;
            c->UpdateInstance(Panel);
        });
    }
};

// The build has to define VEK_TEST_DATA_DIR.
inline std::filesystem::path TesolinDataDir() { return std::filesystem::path(VEK_TEST_DATA_DIR) / "tesolin"; }

// A file that cannot be opened gives an empty image, not an exception, so a test should check the
// size before relying on the bytes.
inline TImage ReadTesolinImageFile(const std::filesystem::path& path)
{
    // Binary mode keeps line-end bytes as they are, and the stream buffer iterators do not skip
    // whitespace bytes.
    std::ifstream in(path, std::ios::binary);
    return TImage(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace Vek::Testing
