// An Elvost configuration in the program's window, offscreen: its place among
// the new panels, the settings at start, the zones list, the channel, output
// and user pages. Setting VEK_SCREENSHOT_DIR saves pictures of each (look at
// them under Xvfb).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTabBar>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Application/IOController.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Qt/ApplicationHint.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/StaticText.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"
#include "Native/Conventional/Presentation/So/Forms/EventsLog.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Elvost/Presentation/So/Forms.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

class ElvostWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        VprBindMainThread();
        RegisterWorkbenchUI();
    }
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
        auto source = std::make_unique<TTestSerialPortSource>();
        Source = source.get();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::move(source));
        Window = std::make_unique<TVfhDelmaroUIMainForm>(std::vector<std::string>{}, Scanner.get());
        Window->resize(1280, 800);
        Window->show();
        ASSERT_TRUE(WaitUntil([&] { return Window->MainForm() != nullptr; }));
    }
    void TearDown() override
    {
        Window.reset();
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
    }
    template <class F>
    void InPresentation(F&& f)
    {
        VfcInTransaction(*Window->Client(), std::forward<F>(f));
        QCoreApplication::processEvents();
    }
    void Screenshot(const QString& name)
    {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        // On a real display the window is taken from the screen, with the
        // window manager's frame.
        if (QGuiApplication::platformName() != QLatin1String("offscreen") && QGuiApplication::primaryScreen()) {
            const QRect frame = Window->frameGeometry();
            QGuiApplication::primaryScreen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .save(QString::fromUtf8(dir) + "/" + name + ".png");
        } else
            Window->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    // Every table column on view is wide enough to be read: no sliver, and
    // where the window has room its whole caption.
    void ExpectReadableColumns(const QString& where, bool roomy)
    {
        for (auto* widget : Window->findChildren<QWidget*>()) {
            auto* view = dynamic_cast<TVprGridView*>(widget);
            if (!view || !view->isVisible() || !view->DataModel()) continue;
            auto* header = view->horizontalHeader();
            for (int c = 0; c < view->DataModel()->ColumnCount(); ++c) {
                if (view->isColumnHidden(c)) continue;
                const QString caption = view->DataModel()->Column(c).Caption;
                EXPECT_GE(header->sectionSize(c), 40) << where.toStdString() << ": " << caption.toStdString();
                if (roomy) {
                    EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(caption))
                        << where.toStdString() << ": " << caption.toStdString();
                }
            }
        }
    }
    TVfhSoCaDevicePane& NewPanel(std::uint16_t type)
    {
        TVfhDelmaroMainForm& form = *Window->MainForm();
        TVpsAction* create = nullptr;
        for (auto& a : form.CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == type) create = a.get();
        EXPECT_NE(create, nullptr);
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(create->Model()));
        EXPECT_TRUE(WaitUntil([&] { return form.Pane() != nullptr; }));
        return *form.Pane();
    }
    template <class T>
    static TObject* ById(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(T::StaticClassInfo()))
            if (static_cast<T*>(o)->Id == id) return o;
        return nullptr;
    }

    QTemporaryDir Folder;
    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhDelmaroUIMainForm> Window;
};

TEST_F(ElvostWindow, ANewElvostShowsItsSettingsZonesChannelsOutputsAndUsers)
{
    // Among the new panels, by their order: Cordane and Delvan before Elvost.
    std::vector<std::uint16_t> panels;
    for (auto& a : Window->MainForm()->CreateActions())
        if (a->Descriptor().Kind == vfhPaneKindPanel) panels.push_back(a->Descriptor().Descriptor->GetTypeId());
    const auto at = [&](std::uint16_t type) { return std::find(panels.begin(), panels.end(), type) - panels.begin(); };
    ASSERT_LT(at(48), std::ptrdiff_t(panels.size()));
    EXPECT_LT(at(85), at(48));

    TVfhSoCaDevicePane& pane = NewPanel(48);
    TVpsForm* open = nullptr;
    EXPECT_TRUE(pane.FindOpenForm(TVfhElvostSoFormSettings::StaticClassInfo(), open));
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    Screenshot("elvost-settings");

    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 8u);
    Screenshot("elvost-zones");

    InPresentation([&] { pane.FolderTree()->SelectKind(17); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhElvostSoFormCommunication::StaticClassInfo(), open));
    Screenshot("elvost-channels");

    InPresentation([&] { pane.FolderTree()->SelectKind(13); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhElvostOutput>(pane, 1)); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhElvostSoFormOutput::StaticClassInfo(), open));
    Screenshot("elvost-output");

    auto* user = VfcInTransaction(pane.Client(), [&] {
        return TVfhElvostUser::Create(&pane.Client(), static_cast<TVfhElvost*>(pane.Device()), 1);
    });
    InPresentation([&] { pane.FolderTree()->SelectKind(14); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(user); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhElvostSoFormUser::StaticClassInfo(), open));
    Screenshot("elvost-user");
}

} // namespace
} // namespace Vek::Testing
