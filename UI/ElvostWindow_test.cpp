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
#include "UI/PanelWindow_test.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

class ElvostWindow : public PanelWindow {
protected:
    TVfhSoCaDevicePane& NewPanel(std::uint16_t type) { return NewPane(type); }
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
