// A write starts from what the connected panel holds now, in every panel
// family, through the pane's own jobs to the project's simulated panel on a
// pseudo-terminal:
//
// - a write cut off at a tenth, half or nearly all of its chunks, then
//   written again by the same pane once the line is back, leaves the panel
//   exactly as it was, its hidden codes included;
// - a file of one panel written to another, after "Да", changes there only
//   what the configuration holds: the codes it cannot carry are named and
//   written blank, the module versions and every byte no editor shows stay;
// - a new configuration written over a panel holding other users and codes
//   names first the users and codes it removes and the default codes it
//   gives: "Нет" sends nothing, "Да" writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "CaAmbrel/Memorymap.h"
#include "CaCordane/Memorymap.h"
#include "CaDelvan/Memorymap.h"
#include "CaElvost/Memorymap.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "Testing/PaneUsers.h"
#include "Testing/PanelOwnBytes.h"
#include "Testing/QuestionLists.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/DeviceRoadFixture_test.h"

namespace Vek::Testing {
namespace {

// A family, the users a panel gives codes to (an ordinary user and its
// administrator) and how one is made.
struct TWriteFamily {
    const char* Name;
    std::uint16_t Type;
    const ClassInfo* UserClass;
    TObject* (*NewUser)(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id);
    std::int32_t Admin;
    // Its model holds the panel's whole image: no byte of the panel survives a write.
    bool WholeImage;
    // The code a new configuration gives its administrator.
    const char* AdminDefault;
    // What a new configuration lacks before it can be written.
    void (*Complete)(TVfcStorageAbstractClient* client) = nullptr;
    // The panel keeps an ordinary user only with a code: its user records
    // and their names (none where it keeps no names).
    const TVfhImageTable* CodeHeldUsers = nullptr;
    const TVfhImageTable* UserNames = nullptr;
};
template <class User>
TObject* WriteRoadUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return User::Create(client, panel, id);
}
template <class User, class Panel>
TObject* WriteRoadRadioUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return User::Create(client, static_cast<Panel*>(panel), id);
}
TObject* WriteRoadWendalUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return TVfhWendalUser::Create(client, id, std::string(), panel);
}

// A Gravet group has no account until one is given.
void GiveGravetGroupsAnAccount(TVfcStorageAbstractClient* client)
{
    VfcInTransaction(*client, [&] {
        for (TObject* o : client->GetInstances(TVfhGravetGroup::StaticClassInfo()))
            client->Catalogue().GetMetadata(o)->GetAttributeByName("Account")->SetValue(
                client, o, TVfcDataAccessorOrdinal16U::FromValue(0x1234));
    });
}

const TWriteFamily kFamilies[] = {
    {"Cordane", TVfhCordaneTraits::PanelTypeId, &TVfhCordaneUser::StaticClassInfo(), &WriteRoadUser<TVfhCordaneUser>,
     TVfhCordaneUser::Admin, false, TVfhCordaneTraits::AdminCode, nullptr, &VfhCordaneImage::Map.Users,
     &VfhCordaneImage::Map.UserNames},
    {"Delvan", TVfhDelvanTraits::PanelTypeId, &TVfhDelvanUser::StaticClassInfo(), &WriteRoadUser<TVfhDelvanUser>,
     TVfhDelvanUser::Admin, false, TVfhDelvanTraits::AdminCode, nullptr, &VfhDelvanImage::Map.Users,
     &VfhDelvanImage::Map.UserNames},
    {"Wendal", TVfhWendalTraits::PanelTypeId, &TVfhWendalUser::StaticClassInfo(), &WriteRoadWendalUser,
     TVfhWendalUser::Admin, false, TVfhWendalTraits::AdminCode},
    {"Ambrel", TVfhAmbrelTraits::PanelTypeId, &TVfhAmbrelUser::StaticClassInfo(), &WriteRoadUser<TVfhAmbrelUser>,
     TVfhAmbrelUser::Admin, false, TVfhAmbrelTraits::AdminCode, nullptr, &VfhAmbrelImage::Map.Users,
     &VfhAmbrelImage::Map.UserNames},
    {"Elvost", TVfhElvostTraits::PanelTypeId, &TVfhElvostUser::StaticClassInfo(), &WriteRoadUser<TVfhElvostUser>,
     TVfhElvostTraits::Admin, false, "905162", nullptr, &VfhElvostImage::Users},
    {"Quendral", TVfhQuendralTraits::PanelTypeId, nullptr, nullptr, 0, false, nullptr},
    {"Farrin", VfhFarrin::TypeId, &TVfhFarrinUser::StaticClassInfo(), &WriteRoadUser<TVfhFarrinUser>, VfhFarrin::Admin,
     false, nullptr},
    {"Tesolin", TVfhTesolinTraits::PanelTypeId, &TVfhTesolinUser::StaticClassInfo(),
     &WriteRoadRadioUser<TVfhTesolinUser, TVfhTesolin>, TVfhTesolinTraits::OrdinaryUsers + 1, true, "905162"},
    {"Fennik", TVfhFennikTraits::PanelTypeId, &TVfhFennikUser::StaticClassInfo(),
     &WriteRoadRadioUser<TVfhFennikUser, TVfhFennik>, 17, true, "905162"},
    {"Gravet", TVfhGravetTraits::PanelTypeId, &TVfhGravetUser::StaticClassInfo(),
     &WriteRoadRadioUser<TVfhGravetUser, TVfhGravet>, 17, true, "905162", &GiveGravetGroupsAnAccount},
};

struct TFamilyName {
    std::string operator()(const ::testing::TestParamInfo<TWriteFamily>& info) const { return info.param.Name; }
};

class WriteOverThePanel : public DeviceRoadFixture, public ::testing::WithParamInterface<TWriteFamily> {
protected:
    void Drop() override
    {
        DeviceRoadFixture::Drop(Pane);
        DeviceRoadFixture::Drop(Other);
    }
    const TWriteFamily& F() const { return GetParam(); }

    TObject* UserOf(TVfhSoCaDevicePane& pane, std::int32_t id) const { return PaneUser(pane, *F().UserClass, id); }
    // A user given the code, as an editor gives it.
    void SetCode(TVfhSoCaDevicePane& pane, std::int32_t id, const std::string& code) const
    {
        GivePaneUserCode(pane, *F().UserClass, F().NewUser, id, code);
    }
    // The modules report a firmware version no configuration file carries.
    static void ReportVersions(TVfhSoCaDevicePane& pane, std::uint16_t version)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        VfcInTransaction(client, [&] {
            for (TObject* o : client.GetInstances(TVfhNativeDevice::StaticClassInfo()))
                if (o != pane.Device())
                    client.Catalogue().GetMetadata(o)->GetAttributeByName("FirmwareVersion")->SetValue(
                        &client, o, TVfcDataAccessorOrdinal16U::FromValue(version));
        });
    }
    static std::vector<std::uint8_t> ImageOf(TVfhSoCaDevicePane& pane)
    {
        const TVfcByteDynArray image = TPaneImage::Of(pane);
        return {image.begin(), image.end()};
    }

    // A line of the family whose panel holds a new configuration with the
    // users 1, 2 and 5 and the administrator given codes starting at `code`,
    // its modules reporting `version`, over bytes of its own where the
    // configuration holds none (the factory's turned by `mark`).
    std::unique_ptr<TDeviceRoadLine> LineHolding(int code, std::uint16_t version, std::uint8_t mark,
                                                 const TSimulatedDevice::TSerial* serial = nullptr)
    {
        TDevicePaneDescriptor entry;
        EXPECT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(F().Type, entry)) << F().Type;
        std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false, serial);
        Other = NewPane(F().Type);
        if (F().Complete) F().Complete(&Other->Client());
        if (F().UserClass)
            for (std::int32_t id : {1, 2, 5, F().Admin}) SetCode(*Other, id, std::to_string(code + 111 * id));
        // The radio panels' modules keep no version of their own there.
        if (!F().WholeImage) ReportVersions(*Other, version);
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Other), "");
        const std::vector<std::uint8_t> seeded = ImageOverOwnBytes(*Other, mark);
        if (!F().WholeImage) {
            EXPECT_NE(seeded, ImageOf(*Other)) << "no byte of the panel's own";
        }
        if (line) line->PanelLine->Panel.SetImage(seeded);
        DeviceRoadFixture::Drop(Other);
        return line;
    }

    // The offsets a value of the user's code lies at in the family's image:
    // where images of a new configuration differ whose user `id` holds one
    // code, another, or none (its record's marks of a code included). With
    // `record`, also where the image differs with the user absent.
    std::set<std::size_t> FieldOfUser(std::int32_t id, bool record)
    {
        std::unique_ptr<TVfhSoCaDevicePane> scratch = NewPane(F().Type);
        if (F().Complete) F().Complete(&scratch->Client());
        std::vector<std::vector<std::uint8_t>> images;
        const auto take = [&] {
            try {
                images.push_back(ImageOf(*scratch));
            } catch (const std::exception&) {
                // A generator that refuses it (a special user without a code).
            }
        };
        if (record) {
            if (TObject* user = UserOf(*scratch, id))
                VfcInTransaction(scratch->Client(), [&] { scratch->Client().DeleteInstance(user); });
            take();
        }
        for (const char* code : {"135792", "864213", ""}) {
            SetCode(*scratch, id, code);
            take();
        }
        DeviceRoadFixture::Drop(scratch);
        return Differing(images);
    }
    // Where the panel's SMS access code lies (a family whose panel keeps one).
    std::set<std::size_t> FieldOfSmsAccessCode()
    {
        std::unique_ptr<TVfhSoCaDevicePane> scratch = NewPane(F().Type);
        TVfcStorageAbstractClient& client = scratch->Client();
        std::vector<std::vector<std::uint8_t>> images;
        for (const char* code : {"135792", "864213"}) {
            VfcInTransaction(client, [&] {
                for (TObject* o : client.GetInstances(TObject::StaticClassInfo()))
                    if (TVfcMetadataAttribute* a = nullptr;
                        client.Catalogue().GetMetadata(o)->TryGetAttributeByName("SmsAccessCode", a))
                        a->SetValue(&client, o, TVfcDataAccessorString::FromValue(code));
            });
            images.push_back(ImageOf(*scratch));
        }
        DeviceRoadFixture::Drop(scratch);
        return Differing(images);
    }
    static std::set<std::size_t> Differing(const std::vector<std::vector<std::uint8_t>>& images)
    {
        std::set<std::size_t> at;
        for (const std::vector<std::uint8_t>& image : images)
            for (std::size_t i = 0; i < image.size(); ++i)
                if (image[i] != images.front()[i]) at.insert(i);
        return at;
    }
    // The fields of the panel a write question names: the codes of the users
    // it lists as written blank, removed or replaced, and the SMS access code
    // it cannot carry (`Codes`: each goes blank or takes the code given); the
    // records of the users it removes, which go back to a new panel's
    // (`Records`).
    struct TNamed {
        std::set<std::size_t> Codes;
        std::set<std::size_t> Records;
        bool Holds(std::size_t i) const { return Codes.count(i) || Records.count(i); }
    };
    TNamed FieldsNamed(const std::string& message)
    {
        TNamed named;
        const auto add = [](std::set<std::size_t>& to, const std::set<std::size_t>& field) {
            to.insert(field.begin(), field.end());
        };
        for (const char* codes : {"будут записаны пустыми: ", "будут удалены коды пользователей: ",
                                  "будут заменены коды пользователей: "})
            for (std::int32_t id : ListedUsers(message, codes)) add(named.Codes, FieldOfUser(id, false));
        for (std::int32_t id : ListedUsers(message, "будут удалены пользователи: ")) {
            add(named.Records, FieldOfUser(id, true));
            for (const TVfhImageTable* table : {F().CodeHeldUsers, F().UserNames})
                if (table)
                    for (std::size_t i = table->Whole(std::uint32_t(id)).Offset; i < table->Whole(std::uint32_t(id)).End(); ++i)
                        named.Records.insert(i);
        }
        if (message.find("Код доступа по SMS не может быть перенесён") != std::string::npos)
            add(named.Codes, FieldOfSmsAccessCode());
        return named;
    }

    // The chunks of a whole write to the family's panel, as the program cuts them.
    std::uint32_t WriteChunks() const
    {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(F().Type, entry);
        const std::uint32_t frame = entry.Descriptor->GetSerialFrameSize();
        const std::uint32_t chunk = std::min<std::uint32_t>(((frame - 14) >> 3) * 7 - 11 - 8, 255);
        return (entry.Descriptor->GetMemorySize() + chunk - 1) / chunk;
    }

    // The question a write asks once it read the panel, when one is open.
    TVfpDialogConfirmation* WriteQuestion()
    {
        for (TObject* o : Renderer.GetInstances(TVfpDialogConfirmation::StaticClassInfo()))
            if (auto* box = static_cast<TVfpDialogConfirmation*>(o); box->Message.find("Записать настройки?") != std::string::npos)
                return box;
        return nullptr;
    }
    void Answer(TVfpDialogConfirmation* question, std::uint8_t answer)
    {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(question, answer, nullptr));
        });
        Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Other;
};

// A new pane reads the panel and the technician changes its account; the
// write is cut off (the panel stops taking chunks) at a tenth, half or
// nearly all of the image; the line comes back, the same pane connects
// again and writes: the panel holds what it held but the new account, its
// hidden codes included, and the second write says it wrote.
TEST_P(WriteOverThePanel, AWriteCutOffAndWrittenAgainLeavesThePanelAsItWas)
{
    const std::uint32_t chunks = WriteChunks();
    ASSERT_GT(chunks, 3u);
    for (const double share : {0.1, 0.5, 0.95}) {
        SCOPED_TRACE("cut at " + std::to_string(int(share * 100)) + " %");
        Drop();
        std::unique_ptr<TDeviceRoadLine> line = LineHolding(246802, 0x0204, 0x5A);
        ASSERT_TRUE(line);
        TSimulatedGildoran& panel = line->PanelLine->Panel;
        const std::vector<std::uint8_t> before = panel.Image();

        Pane = NewPane(F().Type);
        ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
        if (!F().WholeImage) {
            EXPECT_EQ(TRandomPaneConfiguration::Messages(*Pane), "");
        }
        // The technician's one edit: a write with nothing to change sends
        // nothing, and so could not be cut.
        const std::vector<std::uint8_t> read = ImageOf(*Pane);
        VfcInTransaction(Pane->Client(), [&] {
            Pane->Device()->Account = Pane->Device()->Account == 0x2345 ? 0x1234 : 0x2345;
            Pane->Client().UpdateInstance(Pane->Device());
        });
        const std::vector<std::uint8_t> edited = ImageOf(*Pane);
        ASSERT_NE(read, edited) << "the account is in the image";
        std::vector<std::uint8_t> expected = before;
        for (std::size_t i = 0; i < read.size() && i < expected.size(); ++i)
            if (read[i] != edited[i]) expected[i] = edited[i];
        const auto taken = std::clamp<std::uint32_t>(std::uint32_t(std::lround(share * chunks)), 1, chunks - 1);
        panel.FaultAfter = panel.MemoryWrites() + int(taken);
        panel.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
        EXPECT_NE(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "") << "the cut write said it wrote";

        panel.Mode = TSimulatedGildoran::Fault::None;
        Steps().Disconnect(*Pane);
        ASSERT_EQ(Steps().Connect(*Pane, *line), "");
        // The chunks the cut write sent may already hold all it changes:
        // then there is nothing left to write.
        const bool left = panel.Image() != expected;
        ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
        EXPECT_EQ(Pane->StatusText().rfind(left ? "Настройки записаны в устройство" : "Изменений нет", 0), 0u)
            << Pane->StatusText();
        // Every byte as it was but the account, the panel's own included. A
        // family whose model holds the whole image gives the panel what the
        // configuration holds.
        EXPECT_EQ(TDeviceRoad::ImageChanges(expected, panel.Image()), "");
        if (F().WholeImage) {
            EXPECT_EQ(TDeviceRoad::ImageChanges(ImageOf(*Pane), panel.Image()), "");
        }
        Steps().Disconnect(*Pane);
        Drop();
        Steps().Unplug(line);
    }
}

// A file of panel A written to panel B (another serial; other codes, its
// modules at another firmware): after "Да", B holds what the configuration
// holds over what B held. Only the codes the question named change, to
// blank; module versions, zones beyond the configuration and every byte no
// editor shows stay B's. Where the panel keeps no users, the account the
// technician edited in the file is all that changes, unasked.
TEST_P(WriteOverThePanel, AFileWrittenToAnotherPanelChangesThereOnlyWhatItHolds)
{
    const TSimulatedDevice::TSerial serial{1, 2, 3, 4, 5, 9};
    std::unique_ptr<TDeviceRoadLine> first = LineHolding(246802, 0x0204, 0x5A);
    ASSERT_TRUE(first);
    Other = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Other, *first), "");
    const TVfcByteDynArray file = Save(*Other);
    Steps().Disconnect(*Other);
    DeviceRoadFixture::Drop(Other);
    Steps().Unplug(first);
    ASSERT_FALSE(file.empty());

    std::unique_ptr<TDeviceRoadLine> other = LineHolding(135790, 0x0305, 0xA5, &serial);
    ASSERT_TRUE(other);
    const std::vector<std::uint8_t> before = other->PanelLine->Panel.Image();
    Pane = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "site.dlc", false); });
    ASSERT_TRUE(Pane);
    ASSERT_EQ(Steps().Connect(*Pane, *other), "");
    // What the question names may change on B; nothing else does.
    TNamed named;
    // What the technician edited in the file before writing it.
    std::set<std::size_t> edited;
    if (!F().UserClass) {
        // Nothing of the panel's users to ask about, and nothing else of A
        // that B lacks (both hold a new configuration): the technician's
        // one edit is what the write carries, since a write with nothing
        // to change sends nothing.
        const std::vector<std::uint8_t> opened = ImageOf(*Pane);
        VfcInTransaction(Pane->Client(), [&] {
            Pane->Device()->Account = Pane->Device()->Account == 0x2345 ? 0x1234 : 0x2345;
            Pane->Client().UpdateInstance(Pane->Device());
        });
        edited = Differing({opened, ImageOf(*Pane)});
        ASSERT_FALSE(edited.empty()) << "the account is in the image";
        ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    } else {
        Steps().Press(Pane->WriteAction());
        ASSERT_TRUE(Pump.PumpUntil([&] { return WriteQuestion() != nullptr; }, std::chrono::seconds(30)))
            << Pane->StatusText();
        TVfpDialogConfirmation* question = WriteQuestion();
        EXPECT_EQ(question->DefaultButton, vfpDefaultNo);
        // The radio panels' files do not say where they came from.
        if (!F().WholeImage) {
            EXPECT_NE(question->Message.find("серийный\u00A0№\u00A001:\u206002:\u206003:\u206004:\u206005:\u206009"),
                      std::string::npos)
                << question->Message;
        }
        EXPECT_EQ(question->Message.find(" »"), std::string::npos) << "names trimmed: " << question->Message;
        if (!F().WholeImage) {
            // Written blank, or, an ordinary user the panel keeps only with
            // a code, removed.
            const auto blank = ListedUsers(question->Message, "будут записаны пустыми: ");
            const auto removed = ListedUsers(question->Message, "поэтому будут удалены пользователи: ");
            for (std::int32_t id : {1, 2, 5, F().Admin}) {
                const bool ordinary = id != F().Admin;
                const auto& named = ordinary && F().CodeHeldUsers ? removed : blank;
                EXPECT_NE(std::find(named.begin(), named.end(), id), named.end()) << id << ": " << question->Message;
            }
        }
        // The Farrin SMS access code read hidden goes blank, named, never as the factory's 213046.
        if (F().Type == VfhFarrin::TypeId) {
            EXPECT_NE(question->Message.find("Код доступа по SMS не может быть перенесён"), std::string::npos)
                << question->Message;
        }
        EXPECT_EQ(TDeviceRoad::ImageChanges(before, other->PanelLine->Panel.Image()), "") << "asked after the read";
        named = FieldsNamed(question->Message);
        Answer(question, vfpResultYes);
    }
    ASSERT_TRUE(Pump.PumpUntil([&] { return !TDeviceRoad::Has(*Pane, TVfhSoCaDevicePane::StateBusy); },
                               std::chrono::seconds(60)))
        << Pane->StatusText();
    EXPECT_EQ(Pane->StatusText().rfind("Настройки записаны в устройство", 0), 0u) << Pane->StatusText();
    const std::vector<std::uint8_t> after = other->PanelLine->Panel.Image();
    if (F().WholeImage) {
        EXPECT_EQ(TDeviceRoad::ImageChanges(ImageOf(*Pane), after), "");
    }
    // The configuration holds what B shows but the codes: only the fields
    // the question named change, the codes it could not carry to blank.
    std::string changed;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i] && !named.Holds(i) && !edited.count(i))
            changed += " " + std::to_string(i) + ": " + std::to_string(before[i]) + "->" + std::to_string(after[i]);
    EXPECT_EQ(changed, "") << "changed where the question named nothing";
    if (!edited.empty()) {
        EXPECT_EQ(Differing({before, after}), edited) << "the account edited in the file did not reach B";
    }
    if (!F().WholeImage && F().UserClass) {
        EXPECT_NE(before, after) << "the codes named were not blanked";
        for (std::size_t i : named.Codes)
            if (before[i] != after[i] && !named.Records.count(i)) {
                EXPECT_EQ(after[i], VfhNoCodeByte) << i << ": a code named went other than blank";
            }
    }
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(other);
}

// A new configuration with user 1 given a code, written over a panel that
// holds users 1, 2 and 5 and an administrator's code: the question, after
// the read, names the users and codes it removes there and the default code
// it gives the administrator. "Нет" sends nothing; "Да" writes.
TEST_P(WriteOverThePanel, ANewConfigurationNamesWhatItRemovesFromThePanel)
{
    if (!F().UserClass) GTEST_SKIP() << "the family's panel keeps no user codes";
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(246802, 0x0204, 0x5A);
    ASSERT_TRUE(line);
    const std::vector<std::uint8_t> before = line->PanelLine->Panel.Image();
    Pane = NewPane(F().Type);
    if (F().Complete) F().Complete(&Pane->Client());
    SetCode(*Pane, 1, "864213");
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    Steps().Press(Pane->WriteAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return WriteQuestion() != nullptr; }, std::chrono::seconds(30)))
        << Pane->StatusText();
    TVfpDialogConfirmation* question = WriteQuestion();
    const std::string& message = question->Message;
    EXPECT_EQ(message.rfind("Новая конфигурация, подключён прибор (", 0), 0u) << message;
    std::vector<std::int32_t> gone = ListedUsers(message, "будут удалены пользователи: ");
    for (std::int32_t id : ListedUsers(message, "будут удалены коды пользователей: ")) gone.push_back(id);
    for (std::int32_t id : {2, 5})
        EXPECT_NE(std::find(gone.begin(), gone.end(), id), gone.end()) << id << ": " << message;
    const auto set = ListedUsers(message, "будут заменены коды пользователей: ");
    EXPECT_NE(std::find(set.begin(), set.end(), 1), set.end()) << message;
    EXPECT_TRUE(std::find(set.begin(), set.end(), F().Admin) != set.end() ||
                std::find(gone.begin(), gone.end(), F().Admin) != gone.end())
        << message;
    if (F().AdminDefault) {
        EXPECT_NE(message.find(std::string("код ") + F().AdminDefault), std::string::npos) << message;
    }
    EXPECT_EQ(message.find("864213"), std::string::npos) << "an ordinary user's typed code shown: " << message;
    EXPECT_EQ(question->DefaultButton, vfpDefaultNo);

    Answer(question, vfpResultNo);
    ASSERT_TRUE(Pump.PumpUntil([&] { return !TDeviceRoad::Has(*Pane, TVfhSoCaDevicePane::StateBusy); },
                               std::chrono::seconds(10)));
    EXPECT_EQ(TDeviceRoad::ImageChanges(before, line->PanelLine->Panel.Image()), "") << "\"Нет\" wrote";

    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    if (F().WholeImage) {
        EXPECT_EQ(TDeviceRoad::ImageChanges(ImageOf(*Pane), line->PanelLine->Panel.Image()), "");
    }
    EXPECT_NE(before, line->PanelLine->Panel.Image());
    Steps().Disconnect(*Pane);
    DeviceRoadFixture::Drop(Pane);
    // A read shows the configuration written: user 5 holds no code there.
    Pane = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    if (TObject* user = UserOf(*Pane, 5)) {
        EXPECT_EQ(Pane->Client().Catalogue().GetMetadata(user)->GetAttributeByName("Code")->ReadFor(&Pane->Client(), user).ToText(0),
                  "");
    }
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

INSTANTIATE_TEST_SUITE_P(Families, WriteOverThePanel, ::testing::ValuesIn(kFamilies), TFamilyName());

} // namespace
} // namespace Vek::Testing

namespace Vek::Testing {
namespace {

class WriteRefusedAfterTheRead : public DeviceRoadFixture {
protected:
    void Drop() override { DeviceRoadFixture::Drop(Pane); }
    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

// The write of a new Gravet configuration reads the panel first; the
// configuration is refused once that read went well (its group loses its
// account meanwhile): the technician hears the refusal and that nothing was
// written, not that the panel's settings were not read.
TEST_F(WriteRefusedAfterTheRead, SaysTheRefusalNotThatNothingWasRead)
{
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(TVfhGravetTraits::PanelTypeId, entry));
    std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
    ASSERT_TRUE(line);
    Pane = NewPane(TVfhGravetTraits::PanelTypeId);
    GiveGravetGroupsAnAccount(&Pane->Client());
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    const int writes = line->PanelLine->Panel.MemoryWrites();
    line->PanelLine->BytesPerSecond = 3000;
    Steps().Press(Pane->WriteAction());
    ASSERT_TRUE(Pump.PumpUntil([&] { return Pane->StatusText() == "Вычитка настроек из устройства..."; },
                               std::chrono::seconds(10)))
        << Pane->StatusText();
    TVfcStorageAbstractClient& client = Pane->Client();
    VfcInTransaction(client, [&] {
        for (TObject* o : client.GetInstances(TVfhGravetGroup::StaticClassInfo()))
            client.Catalogue().GetMetadata(o)->GetAttributeByName("Account")->SetValue(
                &client, o, TVfcDataAccessorOrdinal16U::FromValue(0));
    });
    ASSERT_EQ(client.State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
    ASSERT_TRUE(Pump.PumpUntil(
        [&] {
            Steps().Answer();
            return !TDeviceRoad::Has(*Pane, TVfhSoCaDevicePane::StateBusy);
        },
        std::chrono::seconds(30)));
    line->PanelLine->BytesPerSecond = 0;
    ASSERT_EQ(Steps().Errors.size(), 1u);
    const std::string box = *Steps().Errors.begin();
    EXPECT_EQ(box.rfind("Не удалось записать настройки в устройство", 0), 0u) << box;
    EXPECT_NE(box.find("\nНичего не записано."), std::string::npos) << box;
    EXPECT_EQ(box.find("не были вычитаны"), std::string::npos) << box;
    EXPECT_EQ(line->PanelLine->Panel.MemoryWrites(), writes);
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

} // namespace
} // namespace Vek::Testing
