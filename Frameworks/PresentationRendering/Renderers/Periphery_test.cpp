/*
 * Tests the clock, statistics, schedule, plug-in and sound renderers through a running rendering
 * application. A test adds model objects to the store, shows them on a form, changes or deletes
 * them, and then checks the widgets or the events posted back. The fixture redirects the
 * environment before the application starts and restores it afterwards. Plug-in results arrive
 * from other threads, so those checks wait for a condition instead of reading at once.
 */
#include "Frameworks/PresentationRendering/Renderers/Periphery.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Frameworks/Core/Rtl/Md5.h"
#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/Presentation/Clocks.h"
#include "Frameworks/Presentation/Plugins.h"
#include "Frameworks/Presentation/Schedule.h"
#include "Frameworks/Presentation/Sounds.h"
#include "Frameworks/Presentation/Statistics.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Media/WaveTestFiles.h"
#include "Frameworks/PresentationRendering/Qt/Chart.h"
#include "Frameworks/PresentationRendering/Qt/Clock.h"
#include "Frameworks/PresentationRendering/Qt/TimeGrid.h"
#include "Frameworks/PresentationRendering/Qt/ToolBar.h"
#include "Frameworks/PresentationRendering/Renderers/Clock.h"
#include "Frameworks/PresentationRendering/Renderers/Plugins.h"
#include "Frameworks/PresentationRendering/Renderers/Schedule.h"
#include "Frameworks/PresentationRendering/Renderers/Statistics.h"
#include "Testing/TempDir.h"

namespace Vek {
namespace {

// Adds to the rendering fixture a private data folder, the null audio output and helpers for
// statistics models.
class PeripheryRenderersTest : public Testing::RenderingFixture {
protected:
    void SetUp() override
    {
        // Plug-ins go to a folder of the test's own; machines without sound
        // play through the null output.
        Keep("XDG_DATA_HOME", FData.Path().c_str());
        // Both variables are set before the registration and the base SetUp, so whatever those
        // start already reads the test's values.
        Keep("VEK_AUDIO", "null");
        VprRegisterPeripheryRenderers();
        RenderingFixture::SetUp();
        // Plug-in libraries complete their calls from threads of their own.
        VprBindMainThread();
    }
    void TearDown() override
    {
        // The base class goes first, so the application shuts down while the test's environment
        // still holds.
        RenderingFixture::TearDown();
        // The main thread object is shared by the whole process, so the hook is removed rather
        // than left for the next test.
        TVfcMainThread::Instance()->SetWakeUpHook(nullptr);
        // A variable that was not set before is unset again, not left empty. Values are restored
        // in the order they were saved, so keep each name once per test.
        for (const auto& [name, value] : FSaved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    // Sets a variable for this test only.
    void Keep(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied, because setenv may invalidate the pointer getenv returned.
        FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value, 1);
    }

    template <class R>
    R* Show(TVfpControl* model)
    {
        ShowOnForm(model);
        return RendererOf<R>(model);
    }
    // Value is the amount shown and order the position, so a test can add items in a different
    // sequence from the one they appear in. The store owns the item; the returned pointer is valid
    // until Delete.
    TVfpStatisticsItem* AddItem(TVfpStatistics* statistics, const char* caption, int32_t value, int32_t order,
                                int32_t colour = VprDefaultColor)
    {
        auto item = std::make_unique<TVfpStatisticsItem>();
        item->Statistics = statistics;
        item->Caption = caption;
        item->Value = value;
        item->Order = order;
        item->BackgroundColor = colour;
        item->TextColor = VprDefaultColor;
        return Add(std::move(item));
    }

    Testing::TempDir FData;
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

TEST_F(PeripheryRenderersTest, AClockShowsTimeAndDateInItsOwnFonts)
{
    // The model is left at its defaults, so the font checks below pin the default Arial 16.
    auto* renderer = Show<TVprClockRenderer>(Add(std::make_unique<TVfpClock>()));
    ASSERT_NE(renderer, nullptr);
    TVprClock* clock = renderer->ClockControl();
    EXPECT_EQ(clock->TimeFont().family(), "Arial");
    EXPECT_EQ(clock->TimeFont().pointSize(), 16);
    EXPECT_EQ(renderer->GetPreferredHeight(), clock->PreferredHeight());
    // The text depends on when the test runs, so only its presence is checked.
    EXPECT_FALSE(clock->TimeText().isEmpty());
}

TEST_F(PeripheryRenderersTest, APieFollowsItsItemsAndPostsLegendClicks)
{
    auto model = std::make_unique<TVfpStatistics>();
    model->ChartType = TVfpStatistics::PieChart;
    TVfpStatistics* statistics = Add(std::move(model));
    // "b" is added first but has order 2, and "a" follows with order 1; finding "a" at index 0
    // proves that Order decides and not the time of adding.
    AddItem(statistics, "b", 1, 2, 0x0000FF);
    TVfpStatisticsItem* a = AddItem(statistics, "a", 1, 1);
    auto* renderer = Show<TVprPieStatisticsRenderer>(statistics);
    ASSERT_NE(renderer, nullptr);
    TVprChartPie* pie = renderer->Pie();
    ASSERT_EQ(pie->Count(), 2u);
    EXPECT_EQ(pie->Item(0)->Caption(), "a");
    // The default colour is white; model colours are blue-green-red.
    EXPECT_EQ(pie->Item(0)->Color(), QColor(Qt::white));
    EXPECT_EQ(pie->Item(1)->Color(), QColor(Qt::red));
    EXPECT_TRUE(pie->ShowLegend());
    EXPECT_EQ(pie->MaxRadius(), 60);

    TVfpStatisticsItem* c = AddItem(statistics, "c", 2, 3);
    // The values are now a = 5, b = 1 and c = 2, which makes the total of 8 below.
    Change(a, [](TVfpStatisticsItem& i) { i.Value = 5; });
    ASSERT_EQ(pie->Count(), 3u);
    EXPECT_EQ(pie->Total(), 8);
    Delete(c);
    EXPECT_EQ(pie->Count(), 2u);

    const auto layout = pie->Layout(pie->size());
    ASSERT_EQ(layout.Entries.size(), 2u);
    // The click goes to the legend text of the first entry, which is "a" by its order.
    const QPointF at = layout.Entries[0].Text.center();
    for (auto [type, button] : {std::pair{QEvent::MouseMove, Qt::NoButton}, {QEvent::MouseButtonPress, Qt::LeftButton},
                                {QEvent::MouseButtonRelease, Qt::LeftButton}}) {
        // The move comes first as it would from a real pointer. The held button is given only for
        // the press, since at the release it is already up.
        QMouseEvent event(type, at, pie->mapToGlobal(at), button,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pie, &event);
    }
    Flush();
    auto clicks = Instances<TVfpStatisticsItemClickEvent>();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]->Sender, statistics);
    // The event has to name the item itself as well as the statistics, or the model could not tell
    // which entry was clicked.
    EXPECT_EQ(clicks[0]->StatisticsItem, a);
}

TEST_F(PeripheryRenderersTest, ATableSaysEmptyAndOtherChartTypesShowNothing)
{
    auto model = std::make_unique<TVfpStatistics>();
    model->ChartType = TVfpStatistics::Table;
    TVfpStatistics* statistics = Add(std::move(model));
    auto* renderer = Show<TVprTableStatisticsRenderer>(statistics);
    ASSERT_NE(renderer, nullptr);
    // An empty table asks for no height; it must ask for some once a row exists.
    EXPECT_EQ(renderer->GetPreferredHeight(), 0);
    EXPECT_EQ(renderer->Table()->rowCount(), 0);
    // In blue-green-red order 0x00FF00 is pure green, and the non-Latin caption checks that UTF-8
    // text survives the way to the cell.
    TVfpStatisticsItem* item = AddItem(statistics, "Тревоги", 4, 1, 0x00FF00);
    ASSERT_EQ(renderer->Table()->rowCount(), 1);
    EXPECT_EQ(renderer->Table()->item(0, 0)->text().toStdString(), "Тревоги");
    EXPECT_EQ(renderer->Table()->item(0, 1)->text(), "4");
    EXPECT_EQ(renderer->Table()->item(0, 0)->background().color(), QColor(Qt::green));
    EXPECT_GT(renderer->GetPreferredHeight(), 0);
    Change(item, [](TVfpStatisticsItem& i) { i.Value = 9; });
    EXPECT_EQ(renderer->Table()->item(0, 1)->text(), "9");
    Delete(item);
    EXPECT_EQ(renderer->Table()->rowCount(), 0);

    auto other = std::make_unique<TVfpStatistics>();
    // No renderer exists for this chart type, so CreateRenderer must return null and not fall back
    // to a pie or a table.
    other->ChartType = 2;
    TVfpStatistics* unknown = Add(std::move(other));
    EXPECT_EQ(App->CreateRenderer(nullptr, unknown), nullptr);
}

TEST_F(PeripheryRenderersTest, AScheduleShowsItsIntervalsAndPostsTheSelectedArea)
{
    auto model = std::make_unique<TVfpSchedule>();
    model->Period = 7;
    TVfpSchedule* schedule = Add(std::move(model));
    auto interval = std::make_unique<TVfpScheduleInterval>();
    interval->Schedule = schedule;
    interval->Start = 1.75;
    interval->Finish = 2.25;
    TVfpScheduleInterval* stored = Add(std::move(interval));
    Window.resize(24 + 1440 + 40, 400);
    auto* renderer = Show<TVprScheduleRenderer>(schedule);
    ASSERT_NE(renderer, nullptr);
    TVprTimeGrid* grid = renderer->Grid();
    ASSERT_EQ(grid->LineCount(), 7);
    EXPECT_EQ(grid->Line(1)->Count(), 1u);
    EXPECT_EQ(grid->Line(2)->Count(), 1u);
    ASSERT_NE(renderer->ToolBar(), nullptr);
    // Nothing is selected yet, so the button has nothing to act on.
    EXPECT_FALSE(renderer->SelectButton()->isEnabled());
    EXPECT_EQ(renderer->GetPreferredHeight(), renderer->ToolBar()->sizeHint().height() + 160);

    Change(stored, [](TVfpScheduleInterval& i) { i.Finish = 1.875; });
    EXPECT_EQ(grid->Line(2)->Count(), 0u);

    grid->SetSelectionStart(3, 10 / 24.0);
    grid->SetSelectionEnd(4, 15 / 24.0);
    grid->SetSelectionActive(true);
    EXPECT_TRUE(renderer->SelectButton()->isEnabled());
    EXPECT_EQ(renderer->StartEdit()->text(), "10:00");
    EXPECT_EQ(renderer->EndEdit()->text(), "15:00");
    // Typing a new end moves the selection's end.
    renderer->EndEdit()->clear();
    QTest::keyClicks(renderer->EndEdit(), "24:00");
    EXPECT_EQ(grid->GetSelectionEnd().Time, 1);
    renderer->DeselectButton()->click();
    Flush();
    auto changes = Instances<TVfpScheduleChangeEvent>();
    // One event is expected in all, so selecting and typing must not have posted any of their own.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]->Sender, schedule);
    EXPECT_EQ(changes[0]->Action, 1);
    EXPECT_EQ(changes[0]->Mode, 1);
    EXPECT_DOUBLE_EQ(changes[0]->Start, 3 + 10 / 24.0);
    EXPECT_DOUBLE_EQ(changes[0]->Finish, 5);
    EXPECT_FALSE(grid->SelectionActive());

    Delete(stored);
    EXPECT_EQ(grid->Line(1)->Count(), 0u);
}

TEST_F(PeripheryRenderersTest, AReadOnlyScheduleHasNoTools)
{
    auto model = std::make_unique<TVfpSchedule>();
    model->Period = 3;
    model->ScheduleType = 1;
    model->ReadOnly = true;
    auto* renderer = Show<TVprScheduleRenderer>(Add(std::move(model)));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->ToolBar(), nullptr);
    EXPECT_TRUE(renderer->Grid()->ReadOnly());
    // With this schedule type the captions number the lines from 1, so the line at index 2 reads
    // "3".
    EXPECT_EQ(renderer->Grid()->Line(2)->Caption(), "3");
}

std::vector<uint8_t> ReadFile(const char* path)
{
    // Binary mode keeps the bytes as they are, which the digest needs. A file that cannot be
    // opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PeripheryRenderersTest, PluginsAreStoredAndCalledThroughTheStore)
{
    ASSERT_NE(TVprPluginsManager::Instance(), nullptr);
    const std::vector<uint8_t> library = ReadFile(VEK_TEST_PLUGIN);
    TVfcMd5Digest digest;
    TVfcMd5Digest::Calculate(digest, library.data(), static_cast<uint32_t>(library.size()));
    auto model = std::make_unique<TVfpPlugin>();
    model->Name = "echo.so";
    // The 16 bytes of the digest are split between the two hash fields, the first eight in HashLo
    // and the rest in HashHi.
    std::memcpy(&model->HashLo, digest.Bytes, 8);
    std::memcpy(&model->HashHi, digest.Bytes + 8, 8);
    TVfpPlugin* plugin = Add(std::move(model));
    ASSERT_TRUE(Testing::WaitUntil([&] { return !Instances<TVfpPluginInitialization>().empty(); }));
    // The test's data folder starts without this library, so the manager has to ask for its bytes
    // first.
    EXPECT_EQ(Instances<TVfpPluginInitialization>()[0]->Stage, TVfpPluginInitialization::DataNeeded);
    Change(plugin, [&](TVfpPlugin& p) { p.Data = library; });
    // The store keeps no order among its events: look for the new one.
    TVfpPluginInitialization* ready = nullptr;
    ASSERT_TRUE(Testing::WaitUntil([&] {
        for (auto* e : Instances<TVfpPluginInitialization>())
            if (e->Stage == TVfpPluginInitialization::Ready) ready = e;
        return ready != nullptr;
    }));
    EXPECT_EQ(ready->Sender, plugin);
    // One request for data and one report of readiness, with nothing repeated.
    EXPECT_EQ(Instances<TVfpPluginInitialization>().size(), 2u);

    // The synchronous function returns its input and the asynchronous one returns it reversed, so
    // the data shows which of them ran.
    for (uint8_t prototype : {TVfpPluginCall::Synchronous, TVfpPluginCall::Asynchronous}) {
        auto call = std::make_unique<TVfpPluginCall>();
        call->Plugin = plugin;
        call->Name = prototype == TVfpPluginCall::Synchronous ? "Echo" : "ReverseLater";
        call->Data = {1, 2, 3};
        call->Prototype = prototype;
        TVfpPluginCall* stored = Add(std::move(call));
        TVfpPluginCallResult* result = nullptr;
        ASSERT_TRUE(Testing::WaitUntil([&] {
            // The result of the first round may still be in the store during the second, so
            // results are matched by the call that caused them.
            for (auto* r : Instances<TVfpPluginCallResult>())
                if (r->Sender == stored) result = r;
            return result != nullptr;
        }));
        EXPECT_TRUE(result->Success);
        EXPECT_EQ(result->Data, prototype == TVfpPluginCall::Synchronous ? std::vector<uint8_t>({1, 2, 3})
                                                                         : std::vector<uint8_t>({3, 2, 1}));
    }
    // A plug-in the server takes back is dropped before anything more is said of it.
    Delete(plugin);
    // No check follows; the test passes if the deletion is worked off without a failure.
    Flush();
}

TEST_F(PeripheryRenderersTest, SoundRequestsComeAndGoWithoutASoundDevice)
{
    TVfpSound* sound = Add(std::make_unique<TVfpSound>(Testing::MakeWave({1, 2, 3, 4})));
    std::vector<TVfpSoundPlay*> requests;
    // Each play type gets a request of its own for the same sound. Nothing audible can be checked,
    // so the test only requires that starting and withdrawing them runs through.
    for (uint8_t type : {0, 2, 3}) {
        auto play = std::make_unique<TVfpSoundPlay>();
        play->Sound = sound;
        play->PlayType = type;
        requests.push_back(Add(std::move(play)));
    }
    Flush();
    // The requests point to the sound, so they are deleted before it.
    for (TVfpSoundPlay* request : requests) Delete(request);
    Delete(sound);
    Flush();
}

} // namespace
} // namespace Vek
