// A radio panel's configuration file knows the panel it came from, as a
// wired panel's does, on the panel road: the pane's own read and write jobs
// to the project's simulated panel on a pseudo-terminal.
//
// A technician reads a radio panel (Tesolin, Fennik, Gravet; and the
// Quendral panel, whose model holds its whole image too), saves the file,
// opens it on another day, deletes a user (on Quendral, which keeps none,
// changes the account) and writes it to the same panel: the file names that
// panel, so the write asks nothing and the panel takes the change. A file
// saved before the block existed still opens, holding the same configuration
// and naming no panel.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Gravet/Application/Gravet.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/PaneImage.h"
#include "Testing/PaneUsers.h"
#include "Testing/PanelFileTesting.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/DeviceRoadFixture_test.h"

namespace Vek::Testing {
namespace {

using PanelFileTesting::Blocks;
using PanelFileTesting::Seal;
using PanelFileTesting::TBlock;

// A family whose model holds the panel's whole image, and how its users are made.
struct TRadioFileFamily {
    const char* Name;
    std::uint16_t Type;
    const ClassInfo* UserClass;  // null: the panel keeps no users
    TObject* (*NewUser)(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id);
    // What validation asks of a new configuration of the family; nil: nothing.
    void (*Settle)(TVfhSoCaDevicePane& pane) = nullptr;
};
template <class User, class Panel>
TObject* RadioFileUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return User::Create(client, static_cast<Panel*>(panel), id);
}

const TRadioFileFamily kRadioFileFamilies[] = {
    {"Tesolin", TVfhTesolinTraits::PanelTypeId, &TVfhTesolinUser::StaticClassInfo(),
     &RadioFileUser<TVfhTesolinUser, TVfhTesolin>},
    {"Fennik", TVfhFennikTraits::PanelTypeId, &TVfhFennikUser::StaticClassInfo(),
     &RadioFileUser<TVfhFennikUser, TVfhFennik>},
    {"Gravet", TVfhGravetTraits::PanelTypeId, &TVfhGravetUser::StaticClassInfo(),
     &RadioFileUser<TVfhGravetUser, TVfhGravet>, &GiveGroupsAnAccount<TVfhGravetGroup>},
    {"Quendral", TVfhQuendralTraits::PanelTypeId, nullptr, nullptr},
};

struct TRadioFileFamilyName {
    std::string operator()(const ::testing::TestParamInfo<TRadioFileFamily>& info) const { return info.param.Name; }
};

class RadioPanelFile : public DeviceRoadFixture, public ::testing::WithParamInterface<TRadioFileFamily> {
protected:
    void Drop() override
    {
        DeviceRoadFixture::Drop(Pane);
        DeviceRoadFixture::Drop(Other);
    }
    const TRadioFileFamily& F() const { return GetParam(); }

    TObject* UserOf(TVfhSoCaDevicePane& pane, std::int32_t id) const { return PaneUser(pane, *F().UserClass, id); }

    // A line whose panel holds a new configuration with users 1, 2 and 5
    // given codes, answering with its own serial.
    std::unique_ptr<TDeviceRoadLine> LineWithUsers()
    {
        static const TSimulatedDevice::TSerial serial{0, 8, 0x21, 0x43, 0x65, 0x87};
        TDevicePaneDescriptor entry;
        EXPECT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(F().Type, entry)) << F().Type;
        std::unique_ptr<TDeviceRoadLine> line = Steps().MakeLine(entry, false, &serial);
        Other = NewPane(F().Type);
        if (F().Settle) F().Settle(*Other);
        if (F().UserClass) {
            TVfcStorageAbstractClient& client = Other->Client();
            for (std::int32_t id : {1, 2, 5})
                VfcInTransaction(client, [&] {
                    TObject* user = F().NewUser(&client, Other->Device(), id);
                    client.Catalogue().GetMetadata(user)->GetAttributeByName("Code")->SetValue(
                        &client, user, TVfcDataAccessorString::FromValue(std::to_string(246802 + 111 * id)));
                });
        }
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Other), "");
        const TVfcByteDynArray image = TPaneImage::Of(*Other);
        if (line) line->PanelLine->Panel.SetImage({image.begin(), image.end()});
        DeviceRoadFixture::Drop(Other);
        return line;
    }

    // The question a write asks once it read the panel, when one is open.
    TVfpDialogConfirmation* WriteQuestion()
    {
        for (TObject* o : Renderer.GetInstances(TVfpDialogConfirmation::StaticClassInfo()))
            if (auto* box = static_cast<TVfpDialogConfirmation*>(o);
                box->Message.find("Записать настройки?") != std::string::npos)
                return box;
        return nullptr;
    }
    // "Записать" pressed and let run: the question it asked ("" for none,
    // which is then answered "Нет"), the write's end awaited either way.
    std::string WriteAsked(TVfhSoCaDevicePane& pane)
    {
        std::string asked;
        Steps().Press(pane.WriteAction());
        // The press reaches the pane through the event queue: the write has
        // ended only once it was seen to start.
        bool started = false;
        const bool ended = Pump.PumpUntil(
            [&] {
                if (TVfpDialogConfirmation* question = WriteQuestion()) {
                    asked = question->Message;
                    VfcInTransaction(Renderer, [&] {
                        Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(question, vfpResultNo, nullptr));
                    });
                }
                const bool busy = TDeviceRoad::Has(pane, TVfhSoCaDevicePane::StateBusy);
                started = started || busy || !asked.empty();
                return started && !busy;
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(ended) << pane.StatusText();
        Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        return asked;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Other;
};

// The file of a read names the panel read (its type, firmware and serial);
// opened by a fresh pane, user 2 deleted and written to that same panel,
// it asks nothing and the panel no longer holds user 2. The same file with
// the panel's block taken out (as one saved before the block was written)
// opens naming no panel, holding the same configuration.
TEST_P(RadioPanelFile, TheFileOfARadioPanelNamesItAndIsWrittenBackUnasked)
{
    std::unique_ptr<TDeviceRoadLine> line = LineWithUsers();
    ASSERT_TRUE(line);
    Other = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Other, *line), "");
    ASSERT_NE(VfhConnectedPanel(Other->Device()), nullptr);
    const TVfhPanelIdentity panel = *VfhConnectedPanel(Other->Device());
    EXPECT_EQ(panel.Serial, "00:08:21:43:65:87");
    const TVfcByteDynArray file = Save(*Other);
    Steps().Disconnect(*Other);
    DeviceRoadFixture::Drop(Other);
    ASSERT_FALSE(file.empty());

    // An older file: without the block, the same configuration of no known panel.
    std::vector<TBlock> blocks = Blocks(file);
    const std::size_t all = blocks.size();
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == 63; });
    EXPECT_EQ(blocks.size() + 1, all) << "the file holds one block naming its panel";
    const TVfcByteDynArray older = Seal(blocks, F().Type);
    Pane = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), older, "older.dlc", false); });
    ASSERT_TRUE(Pane) << "an older file opens";
    EXPECT_EQ(VfhDeviceOrigin(Pane->Device()), nullptr);
    const TVfcByteDynArray olderImage = TPaneImage::Of(*Pane);
    DeviceRoadFixture::Drop(Pane);

    Pane = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "site.dlc", false); });
    ASSERT_TRUE(Pane);
    const TVfhPanelIdentity* origin = VfhDeviceOrigin(Pane->Device());
    ASSERT_NE(origin, nullptr) << "the file does not say where it came from";
    EXPECT_EQ(origin->TypeId, F().Type);
    EXPECT_EQ(origin->Serial, panel.Serial);
    EXPECT_EQ(origin->FirmwareVersion, panel.FirmwareVersion);
    EXPECT_EQ(TPaneImage::Of(*Pane), olderImage) << "the block changed what the file holds";

    // The technician's change: user 2 deleted, or, where the panel keeps no
    // users, the account (a write with nothing to change sends nothing).
    const std::uint16_t account = Pane->Device()->Account == 0x2345 ? 0x1234 : 0x2345;
    if (F().UserClass) {
        TObject* user = UserOf(*Pane, 2);
        ASSERT_NE(user, nullptr);
        VfcInTransaction(Pane->Client(), [&] { Pane->Client().DeleteInstance(user); });
    } else {
        VfcInTransaction(Pane->Client(), [&] {
            Pane->Device()->Account = account;
            Pane->Client().UpdateInstance(Pane->Device());
        });
    }
    ASSERT_EQ(Steps().Connect(*Pane, *line), "");
    EXPECT_EQ(WriteAsked(*Pane), "") << "asked on the panel the file came from";
    EXPECT_EQ(Pane->StatusText().rfind("Настройки записаны в устройство", 0), 0u) << Pane->StatusText();
    const TVfcByteDynArray written = TPaneImage::Of(*Pane);
    EXPECT_EQ(TDeviceRoad::ImageChanges({written.begin(), written.end()}, line->PanelLine->Panel.Image()), "");
    Steps().Disconnect(*Pane);
    DeviceRoadFixture::Drop(Pane);

    Pane = NewPane(F().Type);
    ASSERT_EQ(Steps().ConnectAndRead(*Pane, *line), "");
    if (F().UserClass) {
        EXPECT_EQ(UserOf(*Pane, 2), nullptr) << "the deleted user is still on the panel";
        EXPECT_NE(UserOf(*Pane, 1), nullptr);
        EXPECT_NE(UserOf(*Pane, 5), nullptr);
    } else {
        EXPECT_EQ(Pane->Device()->Account, account) << "the account did not reach the panel";
    }
    Steps().Disconnect(*Pane);
    Drop();
    Steps().Unplug(line);
}

INSTANTIATE_TEST_SUITE_P(Families, RadioPanelFile, ::testing::ValuesIn(kRadioFileFamilies), TRadioFileFamilyName());

} // namespace
} // namespace Vek::Testing
