// The Tormel module's pane: one node whose page says what to do and no list;
// its model lives in the pane's store; the connect action offers both channels.
#include "CaTormel/Presentation/Pane.h"

#include <gtest/gtest.h>

#include "CaTormel/IO/Jobs.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Tormel/Application/Tormel.h"
#include "Presentation/So/Actions.h"
#include "Testing/FirmwareFile.h"
#include "Testing/NoFileSave.h"

namespace Vek::Testing {
namespace {

class TormelPane : public ServerFixture {
protected:
    static void SetUpTestSuite() { RegisterTormel(); }
    void SetUp() override
    {
        Pane = VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(770, Root()); });
    }
    void TearDown() override { VfcInTransaction(Server, [&] { Pane.reset(); }); }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

TEST_F(TormelPane, TheOnlyNodeShowsNoListAndAPageThatSaysWhatToDo)
{
    ASSERT_EQ(&Pane->GetClassInfo(), &TVfhSoCaTormelPane::StaticClassInfo());
    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    for (std::uint8_t kind = 1; kind < VfhNativeSoTreeKindCount; ++kind)
        EXPECT_EQ(tree->FindKind(kind) != nullptr, kind == 16) << int(kind);
    EXPECT_EQ(tree->GetSelectedKind(), 16);
    EXPECT_EQ(static_cast<TVfpTreeNode*>(tree->FindKind(16)->Model())->Caption, "Коммуникация (связь с пультом)");
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    EXPECT_EQ(Pane->UnitList()->InstanceFactory(), nullptr);
    // No settings on the page: it names the actions the module offers here.
    ASSERT_EQ(Pane->GetFormManager()->Forms().size(), 1u);
    TVpsForm* page = Pane->GetFormManager()->Forms()[0];
    EXPECT_EQ(page->GetTitle(), "Коммуникация (связь с пультом)");
    EXPECT_EQ(page->Instance(), nullptr);
    std::string hint;
    for (TObject* o : Renderer.GetInstances(TVfpStaticText::StaticClassInfo()))
        hint += static_cast<TVfpStaticText*>(o)->Text;
    for (const char* named : {"«Соединиться»", "«Вычитать события»", "«Обновить ПО»"})
        EXPECT_NE(hint.find(named), std::string::npos) << named << " in: " << hint;
    // The model is in the store all the same, with its two profiles.
    auto* module = static_cast<TVfhTormel*>(Pane->Device());
    EXPECT_EQ(module->TypeId, 770);
    EXPECT_EQ(Pane->Client().GetInstances(TVfhTormelWifi::StaticClassInfo()).size(), 2u);
    // Serial line and UDP; no read or write of settings.
    EXPECT_NE(Pane->ConnectAction()->IpAddressControl(), nullptr);
    EXPECT_EQ(Pane->ReadAction(), nullptr);
    EXPECT_EQ(Pane->WriteAction(), nullptr);
    EXPECT_NE(Pane->EventsLogAction(), nullptr);
    EXPECT_NE(Pane->FirmwareAction(), nullptr);
}

// The module's settings are neither read nor written here, so the pane has no
// memory image and no configuration of its own: it offers no file to save,
// neither a remote configuration (though the descriptor gives the module a
// memory size) nor a configuration file that would reopen as defaults.
TEST_F(TormelPane, OffersNoFileToSave)
{
    ASSERT_GT(Pane->Device()->Descriptor->GetMemorySize(), 0u);
    EXPECT_EQ(Pane->SaveAction(), nullptr);
    EXPECT_EQ(Pane->MemoryMapDownloadAction(), nullptr);
    EXPECT_EQ(Pane->MemoryMapExportAction(), nullptr);
}

// Asked all the same (by a caller that passes the action by), a remote
// configuration is refused with its reason: a file with no memory image
// would say it saved what nothing can write back, and nothing is saved.
TEST_F(TormelPane, ARemoteConfigurationAskedForIsRefusedWithItsReason)
{
    VfcInTransaction(Pane->Client(), [&] {
        Pane->Device()->Account = 4321;
        Pane->Client().UpdateInstance(Pane->Device());
    });
    std::string error;
    try {
        VfcInTransaction(Server, [&] { Pane->Save(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/t.dlrc"); });
    } catch (const Exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error, TVfhSoCaDevicePane::RemoteImageMissing);
    EXPECT_TRUE(Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()).empty()) << "nothing is saved";
    EXPECT_EQ(Pane->FileName().find("t.dlrc"), std::string::npos);
}

// A changed configuration about to be replaced: the user who answers that it
// be saved first hears why it cannot be.
TEST_F(TormelPane, ASaveAskedForSaysWhyThereIsNoFile) { ExpectSaveRefusedWithItsReason(770); }

// A firmware file chosen once the module's line had dropped goes nowhere:
// the job refuses it with the words the technician reads.
TEST_F(TormelPane, FirmwareChosenWithoutAConnectionIsRefused)
{
    ASSERT_NE(Pane->Controller(), nullptr);
    ASSERT_EQ(Pane->Controller()->ConnectionJob(), nullptr);
    const auto file = MakeFirmwareFile();
    const TVfhNativeMdFirmware firmware(file.data(), file.size());
    try {
        TVfhCaTormelIOJobFirmwareUpdate::Create(Pane->Controller(), firmware);
        ADD_FAILURE() << "a job was made";
    } catch (const EVfhCaDeviceNotConnected& e) {
        EXPECT_STREQ(e.what(), "Соединение с устройством потеряно: ничего не отправлено");
    }
}

} // namespace
} // namespace Vek::Testing
