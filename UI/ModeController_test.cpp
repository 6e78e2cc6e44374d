// The device mode controller remembers the last selected folder kind among
// the per-user values, writing it only when it changes.
#include "Presentation/So/ModeController.h"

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

// A form manager that makes no form for any object. The detail pane takes a manager when it is
// made, and this one lets it stand without real forms.
class TNoForms : public TVpsFormManager {
public:
    using TVpsFormManager::TVpsFormManager;

protected:
    TVpsForm* CreateFormFor(TObject*) override { return nullptr; }
};

// The controller under test with its reaction to a changed tree node emptied, so the test
// exercises the folder kind alone.
class TFolderController : public TVfhSoCaDeviceModeController {
public:
    using TVfhSoCaDeviceModeController::TVfhSoCaDeviceModeController;

protected:
    void TreeNodeChanged() override {}
};

class DeviceModeController : public PresentationFixture {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        ASSERT_TRUE(Folder.isValid());
        // User-scope INI settings go to the temporary folder, so the values the test writes stay
        // apart from the user's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
        VfhSetSettingsOpener(&VfhOpenProgramSettings);
        VfcInTransaction(Server, [&] { Form = std::make_unique<TVpsMainForm>(Server, &DomainClient, false); });
    }
    void TearDown() override
    {
        // Dropped in the reverse order of making: the controller holds plain pointers to the pane,
        // list and tree, and all of them were made on the form's application.
        VfcInTransaction(Server, [&] {
            Controller.reset();
            Pane.reset();
            List.reset();
            Tree.reset();
            Form.reset();
        });
        // The opener is set process-wide, so it is taken back for the tests that follow.
        VfhSetSettingsOpener(nullptr);
    }

    // Builds the controller over new parts that the fixture owns. An earlier controller must be
    // dropped first, because the assignments below destroy the tree, list and pane it points to.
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

TEST_F(DeviceModeController, StartsOnTheStoredFolderKindAndStoresOnlyChanges)
{
    EXPECT_EQ(Make().FolderTreeIndex(), 0u) << "nothing stored yet";
    VfcInTransaction(Server, [&] { Controller.reset(); });

    // Stored before the second controller is made; the first one gave 0, so the 5 comes from the
    // settings.
    VprProgramSettings()->setValue("FolderTreeIndex", 5);
    TFolderController& controller = Make();
    EXPECT_EQ(controller.FolderTreeIndex(), 5u);

    controller.SetFolderTreeIndex(9);
    EXPECT_EQ(VprProgramSettings()->value("FolderTreeIndex").toUInt(), 9u);
    // Changed behind its back: the same kind again writes nothing.
    VprProgramSettings()->setValue("FolderTreeIndex", 3);
    controller.SetFolderTreeIndex(9);
    // Still 3: the controller compares with the 9 it remembers, not with the stored value. A write
    // would have put 9 back.
    EXPECT_EQ(VprProgramSettings()->value("FolderTreeIndex").toUInt(), 3u);
    // 4 differs from the remembered 9, so it is written over the 3.
    controller.SetFolderTreeIndex(4);
    EXPECT_EQ(VprProgramSettings()->value("FolderTreeIndex").toUInt(), 4u);
}

} // namespace
} // namespace Vek::Testing
