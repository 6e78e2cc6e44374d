// The per-user values the workbench's server objects keep: the device mode
// controller's last selected folder kind, written only when it changes, and
// the connect action's last UDP address and port.
#include "Presentation/So/ModeController.h"
#include "Presentation/So/Actions.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "Frameworks/PresentationRendering/Qt/Settings.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Pages.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "UI/Settings.h"

namespace Vek::Testing {
namespace {

// Answers null for whatever object it is asked about, so the detail pane can be given a form
// manager without opening any form.
class TNoForms : public TVpsFormManager {
public:
    using TVpsFormManager::TVpsFormManager;

protected:
    TVpsForm* CreateFormFor(TObject*) override { return nullptr; }
};

// With the tree node hook emptied, a change of node does nothing here and the tests meet only the
// base controller's handling of the folder index.
class TFolderController : public TVfhSoCaDeviceModeController {
public:
    using TVfhSoCaDeviceModeController::TVfhSoCaDeviceModeController;

protected:
    void TreeNodeChanged() override {}
};

class RememberedChoices : public PresentationFixture {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        // A fatal failure here skips the test body but not TearDown, which then resets null
        // pointers harmlessly.
        ASSERT_TRUE(Folder.isValid());
        // QSettings applies a path only to objects created after the call, so this comes before
        // anything below can open the settings. The user's own values stay out of the tests, and
        // each test starts with an empty folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
        VfhSetSettingsOpener(&VfhOpenProgramSettings);
        VfcInTransaction(Server, [&] { Form = std::make_unique<TVpsMainForm>(Server, &DomainClient, false); });
    }
    void TearDown() override
    {
        // The controller goes first because it was given raw pointers to the tree, list and pane;
        // the form goes last because the others were built on its application.
        VfcInTransaction(Server, [&] {
            Controller.reset();
            Pane.reset();
            List.reset();
            Tree.reset();
            Form.reset();
        });
        // The opener was set outside the fixture's own members, so it would outlast this test
        // unless taken back.
        VfhSetSettingsOpener(nullptr);
    }

    // Builds a new set of objects on the same form. The reference is good until the controller is
    // reset or replaced. On a second call the old tree, list and pane die before the old
    // controller is replaced, so reset the controller first.
    TFolderController& Make()
    {
        VfcInTransaction(Server, [&] {
            TVpsApplication& application = *Form->Application();
            Tree = std::make_unique<TVpsTree>(application, TVpsTreeNode::StaticClassInfo());
            List = std::make_unique<TVpsSoUnitList>(application, 0);
            Pane = std::make_unique<TVpsDetailPane>(application, std::make_unique<TNoForms>(*Form));
            Controller = std::make_unique<TFolderController>(application, Tree.get(), List.get(), Pane.get(), 0);
        });
        return *Controller;
    }

    QTemporaryDir Folder;
    std::unique_ptr<TVpsMainForm> Form;
    std::unique_ptr<TVpsTree> Tree;
    std::unique_ptr<TVpsSoUnitList> List;
    std::unique_ptr<TVpsDetailPane> Pane;
    std::unique_ptr<TFolderController> Controller;
};

TEST_F(RememberedChoices, StartsOnTheStoredFolderKindAndStoresOnlyChanges)
{
    EXPECT_EQ(Make().FolderTreeIndex(), 0u) << "nothing stored yet";
    // Releases the first controller before the next Make destroys the tree, list and pane it
    // points to.
    VfcInTransaction(Server, [&] { Controller.reset(); });

    VprProgramSettings()->setValue("FolderTreeIndex", 5);
    TFolderController& controller = Make();
    EXPECT_EQ(controller.FolderTreeIndex(), 5u);

    controller.SetFolderTreeIndex(9);
    EXPECT_EQ(VprProgramSettings()->value("FolderTreeIndex").toUInt(), 9u);
    // Changed behind its back: the same kind again writes nothing.
    VprProgramSettings()->setValue("FolderTreeIndex", 3);
    controller.SetFolderTreeIndex(9);
    // The 3 survives because the new kind is compared with the controller's own 9, not with what
    // the settings hold.
    EXPECT_EQ(VprProgramSettings()->value("FolderTreeIndex").toUInt(), 3u);
    controller.SetFolderTreeIndex(4);
    EXPECT_EQ(VprProgramSettings()->value("FolderTreeIndex").toUInt(), 4u);
}

TEST_F(RememberedChoices, TheConnectActionStartsWithTheLastUdpAddressAndKeepsTheOneItConnectsWith)
{
    VprProgramSettings()->setValue("LastUsedDeviceIp", 0x0A000001u);
    VprProgramSettings()->setValue("LastUsedDevicePort", 4000);
    std::unique_ptr<TVfhSoActionDeviceConnect> action;
    VfcInTransaction(Server, [&] {
        action = std::make_unique<TVfhSoActionDeviceConnect>(*Form->Application(), 0, TVfhSoActionDeviceConnect::ChannelUdp,
                                                             11);
    });
    EXPECT_EQ(action->GetChannel(), 2);
    EXPECT_EQ(action->GetIpAddress(), 0x0A000001u);
    EXPECT_EQ(action->GetIpPort(), 4000);

    // The user types another address and port, as the renderer stores them.
    VfcInTransaction(Renderer, [&] {
        // 0xC0A80102 is above the signed 32-bit maximum, so it travels as -1062731518; the
        // unsigned comparison below expects the same bits back.
        action->IpAddressControl()->Value = TVfcDataAccessorOrdinal32S::FromValue(static_cast<std::int32_t>(0xC0A80102u));
        action->IpPortControl()->Value = TVfcDataAccessorOrdinal32S::FromValue(5000);
        Renderer.UpdateInstance(action->IpAddressControl());
        Renderer.UpdateInstance(action->IpPortControl());
    });
    // Connecting is the step after which the new address and port are expected in the settings;
    // both differ from the values stored at the start, so stale ones would fail.
    VfcInTransaction(Server, [&] { action->SetConnected(true); });
    EXPECT_EQ(VprProgramSettings()->value("LastUsedDeviceIp").toUInt(), 0xC0A80102u);
    EXPECT_EQ(VprProgramSettings()->value("LastUsedDevicePort").toUInt(), 5000u);
    // The port's editor admits 1 to 65535 only.
    bool bounded = false;
    for (TObject* o : Renderer.GetInstances(TVfpEditorIntegerInterval::StaticClassInfo())) {
        auto* interval = static_cast<TVfpEditorIntegerInterval*>(o);
        // Matched by editor, as intervals of other editors may be in the same storage; with no
        // match, bounded stays false and the test fails.
        if (interval->Editor == action->IpPortControl()->Editor)
            bounded = interval->Start == 1 && interval->Finish == 65535;
    }
    EXPECT_TRUE(bounded);
    // Released here, inside a transaction and while the form lives; left to the end of the scope,
    // it would be destroyed outside one.
    VfcInTransaction(Server, [&] { action.reset(); });
}

} // namespace
} // namespace Vek::Testing
