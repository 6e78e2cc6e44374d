// A Wendal user without a code, on the panel road: the pane's own write job
// to the project's simulated panel on a pseudo-terminal.
//
// The window gives Wendal's ordinary users (1 to 16) and user 21 neither a
// code editor nor a deletion, so it keeps one that comes without a code (a
// file's, a renumbered one's). The panel keeps no record of him then, unless
// it held one already: the write that leaves him off names him, and the next
// read no longer shows him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/DeviceRoadFixture_test.h"
#include "UI/PanelChangeRoad_test.h"

namespace Vek::Testing {
namespace {

class WendalUsersWithoutACode : public DeviceRoadFixture {
protected:
    void Drop() override
    {
        DeviceRoadFixture::Drop(Pane);
        DeviceRoadFixture::Drop(Other);
    }
    static TVfhWendalUser* UserOf(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(TVfhWendalUser::StaticClassInfo()))
            if (auto* user = static_cast<TVfhWendalUser*>(o); user->Device == pane.Device() && user->Id == id)
                return user;
        return nullptr;
    }
    // The user made (where the configuration lacks him) and given the code, as an editor gives it.
    static void Give(TVfhSoCaDevicePane& pane, std::int32_t id, const std::string& code)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        TObject* user = UserOf(pane, id);
        if (!user) user = VfcInTransaction(client, [&] { return TVfhWendalUser::Create(&client, id, {}, pane.Device()); });
        VfcInTransaction(client, [&] {
            client.Catalogue().GetMetadata(user)->GetAttributeByName("Code")->SetValue(
                &client, user, TVfcDataAccessorString::FromValue(code));
        });
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Other;
};

// A panel holding user 5 with a code; a file holding users 1 (with a code),
// 3, 5 and 21 (without one) written to it: the status names users 3 and 21,
// whom the panel took no record of, and neither 1 (written with his code)
// nor 5 (whose record the panel keeps, now without a code). A read then
// shows users 1 and 5 and neither 3 nor 21.
TEST_F(WendalUsersWithoutACode, TheWriteNamesTheUsersItLeavesOffThePanel)
{
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(TVfhWendalTraits::PanelTypeId, entry));
    std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false);
    ASSERT_TRUE(line);
    Other = NewPane(TVfhWendalTraits::PanelTypeId);
    Give(*Other, 5, "135791");
    const TVfcByteDynArray held = TPaneImage::Of(*Other);
    line->PanelLine->Panel.SetImage({held.begin(), held.end()});
    DeviceRoadFixture::Drop(Other);

    Other = NewPane(TVfhWendalTraits::PanelTypeId);
    Give(*Other, 1, "246802");
    for (std::int32_t id : {3, 5, TVfhWendalUser::Last}) Give(*Other, id, "");
    EXPECT_EQ(TRandomPaneConfiguration::Messages(*Other), "") << "the window accepts users without a code";
    const TVfcByteDynArray file = Save(*Other);
    DeviceRoadFixture::Drop(Other);
    ASSERT_FALSE(file.empty());
    Pane = OpenSiteFile(file);
    ASSERT_TRUE(Pane);
    for (std::int32_t id : {3, 5, TVfhWendalUser::Last}) {
        ASSERT_NE(UserOf(*Pane, id), nullptr) << id;
        EXPECT_EQ(UserOf(*Pane, id)->Code, "") << id;
    }

    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    const std::string status = Pane->StatusText();
    EXPECT_EQ(status.rfind("Настройки записаны в устройство", 0), 0u) << status;
    const std::string named = "пользователи без PIN кода 3\u00A0«Хозорган 3», 21\u00A0«Хозорган 21»";
    EXPECT_NE(status.find(named), std::string::npos) << status;
    EXPECT_EQ(status.find("1\u00A0«Хозорган 1»"), std::string::npos) << status;
    EXPECT_EQ(status.find("5\u00A0«"), std::string::npos) << status;
    Steps().Disconnect(*Pane);
    DeviceRoadFixture::Drop(Pane);

    Pane = NewPane(TVfhWendalTraits::PanelTypeId);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    EXPECT_NE(UserOf(*Pane, 1), nullptr);
    ASSERT_NE(UserOf(*Pane, 5), nullptr);
    EXPECT_EQ(UserOf(*Pane, 5)->Code, "") << "the record the panel kept holds no code";
    EXPECT_EQ(UserOf(*Pane, 3), nullptr);
    EXPECT_EQ(UserOf(*Pane, TVfhWendalUser::Last), nullptr);
    // Written back as read, nobody is left off and nothing is named.
    ASSERT_EQ(Steps().RunJob(*Pane, Pane->WriteAction(), "write"), "");
    EXPECT_EQ(Pane->StatusText().find("без PIN кода"), std::string::npos) << Pane->StatusText();
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// The site's file written back after the panel enrolled user 7 at its
// keypad, with users 3 and 21 in the pane without a code: the write asks,
// and the default keeps user 7. The status still names users 3 and 21, whom
// the panel took no record of; the pane still holds them, and holds work
// its file does not.
class WendalPanelChangesKept : public PanelChangeRoad {};

TEST_P(WendalPanelChangesKept, TheUsersTheWriteLeavesOffStayInThePaneAndAreNamed)
{
    const TChangeBytes held = Image(0);
    const TChangeBytes enrolled = Image(UserEnrolled);
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(held);
    ASSERT_TRUE(line);
    const TVfcByteDynArray file = SiteFile(F().Type, *line);
    ASSERT_FALSE(file.empty());

    line->PanelLine->Panel.SetImage(enrolled);
    Pane = OpenSiteFile(file);
    ASSERT_TRUE(Pane);
    for (std::int32_t id : {3, TVfhWendalUser::Last}) SetCode(*Pane, id, "");
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    TVfpDialogConfirmation* question = PressWrite();
    ASSERT_NE(question, nullptr) << Pane->StatusText();
    EXPECT_EQ(question->DefaultButton, vfpDefaultYes) << question->Message;
    Answer(question, DefaultAnswer(*question));
    WaitIdle();
    EXPECT_TRUE(Written()) << Pane->StatusText();
    const std::string named = "пользователи без PIN кода 3\u00A0«Хозорган 3», 21\u00A0«Хозорган 21»";
    EXPECT_NE(Pane->StatusText().find(named), std::string::npos) << Pane->StatusText();
    EXPECT_NE(UserOf(*Pane, kChangeRoadEnrolled), nullptr) << "the panel's user taken";
    for (std::int32_t id : {3, TVfhWendalUser::Last}) EXPECT_NE(UserOf(*Pane, id), nullptr) << id;
    EXPECT_TRUE(TDeviceRoad::Has(*Pane, TVfhSoCaDevicePane::StateModified));
    EXPECT_TRUE(Pane->HoldsUnsavedWork());
    EXPECT_NE(ChangeRoadWhere(line->PanelLine->Panel.Image(), {0x55, 0x55, 0x00}), std::string::npos)
        << "the enrolled user's code left on the panel";
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

// A pane read user 3 in use without a code; the keypad deleted him since.
// The write names his removal, and «Да» takes it: the pane no longer holds
// him. The image that keeps the panel's change is all the panel holds: the
// write sends nothing and says so.
TEST_P(WendalPanelChangesKept, AUserDeletedAtTheKeypadIsNamedAndTakenAndNothingIsSent)
{
    TChangeBytes held = ImageMade([this](TVfhSoCaDevicePane& p) { SetCode(p, 3, "555501"); });
    const std::size_t code = ChangeRoadWhere(held, {0x55, 0x55, 0x01});
    ASSERT_NE(code, std::string::npos);
    std::fill_n(held.begin() + std::ptrdiff_t(code), 3, std::uint8_t(0xFF));
    const TChangeBytes deleted = Image(0);
    ASSERT_NE(held, deleted);
    std::unique_ptr<TDeviceRoadLine> line = LineHolding(held);
    ASSERT_TRUE(line);
    TSimulatedGildoran& panel = line->PanelLine->Panel;
    Pane = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    ASSERT_NE(UserOf(*Pane, 3), nullptr) << "user 3 read in use without a code";

    panel.SetImage(deleted);
    const int writes = panel.MemoryWrites();
    TVfpDialogConfirmation* question = PressWrite();
    ASSERT_NE(question, nullptr) << Pane->StatusText();
    EXPECT_NE(question->Message.find("пользователь 3\u00A0«Хозорган 3» удалён на приборе"), std::string::npos)
        << question->Message;
    Answer(question, vfpResultYes);
    WaitIdle();
    EXPECT_EQ(Pane->StatusText().rfind("Изменений нет: запись не требуется", 0), 0u) << Pane->StatusText();
    EXPECT_EQ(panel.MemoryWrites(), writes) << "frames of unchanged bytes sent";
    EXPECT_EQ(TDeviceRoad::ImageChanges(deleted, panel.Image()), "");
    EXPECT_EQ(UserOf(*Pane, 3), nullptr) << "the keypad's deletion not taken";
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

INSTANTIATE_TEST_SUITE_P(Wendal, WendalPanelChangesKept,
                         ::testing::ValuesIn([] {
                             std::vector<TChangeFamily> wendal;
                             for (const TChangeFamily& f : ChangeRoadFamilies())
                                 if (std::string(f.Name) == "Wendal") wendal.push_back(f);
                             return wendal;
                         }()),
                         TChangeFamilyName());

} // namespace
} // namespace Vek::Testing
