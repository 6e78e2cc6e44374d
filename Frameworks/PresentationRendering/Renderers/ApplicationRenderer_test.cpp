/*
 * Runs the form renderer against a real store and window, then the start and exit of a whole main
 * window, and last the choice of the wheel's focus target. Tests on the fixture change the model
 * through Add, Change and Delete and look at the resulting Qt widgets. The main window test builds
 * its own store, client and application, and brings them down through a listener that throws. The
 * wheel test calls a static method and needs no renderer.
 */
#include "Frameworks/PresentationRendering/Renderers/ApplicationRenderer.h"

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Data/Variant.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/FormApplication.h"
#include "Frameworks/PresentationRendering/Qt/StatusPanel.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QStatusBar>

namespace Vek {
namespace {

// The accessor for the kind turns the variant into a container, the form in which a status item
// holds its value.
TVfcDataContainer TextValue(const char* text)
{
    TVfcDataContainer value;
    TVfcDataAccessor::ForKind(vfcKindString)->FromVariant(TVfcVariant::FromString(text), value);
    return value;
}

TVfcDataContainer NumberValue(std::int32_t number)
{
    TVfcDataContainer value;
    TVfcDataAccessor::ForKind(vfcKindOrdinal32S)->FromVariant(TVfcVariant::FromInteger(number), value);
    return value;
}

class VprApplicationRendererTest : public Testing::RenderingFixture {
protected:
    // The value is set before the item is added, so the creation notification already finds it in
    // place.
    TVfpStatusItem* AddStatus(std::int32_t order, std::uint8_t viewType, bool rightSnap, TVfcDataContainer value)
    {
        auto item = std::make_unique<TVfpStatusItem>(order, viewType, rightSnap);
        item->SetValue(value);
        return Add(std::move(item));
    }
    // Null while no form is rendered, so a test adds its form before using the result.
    TVprApplicationRenderer* Renderer() { return static_cast<TVprApplicationRenderer*>(App->ApplicationRenderer()); }
    // The status bar's panels from left to right.
    std::vector<TVprStatusPanel*> Panels()
    {
        std::vector<TVprStatusPanel*> panels;
        QStatusBar* bar = Renderer()->StatusBar();
        // children() lists the panels by creation, not by place, so they are sorted by x. That
        // works after the bar has been laid out, which takes a shown window and a round of events.
        for (QObject* child : bar->children())
            if (auto* panel = dynamic_cast<TVprStatusPanel*>(child); panel && !panel->isHidden()) panels.push_back(panel);
        std::sort(panels.begin(), panels.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return panels;
    }
};

TEST_F(VprApplicationRendererTest, TheFormGivesTheWindowItsTitleAndFollowsItsChanges)
{
    auto* form = AddForm("Конфигуратор охранных устройств");
    ASSERT_NE(Renderer(), nullptr);
    EXPECT_EQ(Renderer()->Control(), &Window);
    EXPECT_EQ(Window.windowTitle(), QString("Конфигуратор охранных устройств"));
    // The host is remembered to prove that a changed caption updates the window in place instead
    // of rendering the form again.
    QWidget* host = Window.centralWidget();
    Change(form, [](TVfpForm& f) { f.Caption = "Новый заголовок"; });
    EXPECT_EQ(Window.windowTitle(), QString("Новый заголовок"));
    EXPECT_EQ(Window.centralWidget(), host) << "nothing is made again";
}

TEST_F(VprApplicationRendererTest, TheFormsIconBecomesTheWindowIcon)
{
    auto icon = std::make_unique<TVfpIcon>();
    icon->ResourceName = "Vek.Hardware.Application.Device";
    TVfpIcon* stored = Add(std::move(icon));
    auto* form = AddForm("С пиктограммой");
    // Set after the form is rendered, so the icon reaches the window through ModelChanged and not
    // through Init.
    Change(form, [&](TVfpForm& f) { f.Icon = stored; });
    EXPECT_FALSE(Window.windowIcon().isNull());
    EXPECT_EQ(Window.windowIcon().availableSizes().size(), 3);
}

TEST_F(VprApplicationRendererTest, StatusItemsArePanelsInTheirOrder)
{
    // Added ahead of the form, this item gets its panel in Init; the three below go through
    // StatusItemCreated. The left side grows from "Готов" to "Готов", 50 and then, as the newcomer
    // with Order 0 goes in front, to "Связь", "Готов", 50. "COM3" is snapped right and stands
    // last.
    AddStatus(0, TVfpStatusItem::ViewText, false, TextValue("Готов"));
    AddForm("Окно");
    auto* progress = AddStatus(1, TVfpStatusItem::ViewProgress, false, NumberValue(50));
    auto* right = AddStatus(0, TVfpStatusItem::ViewText, true, TextValue("COM3"));
    auto* first = AddStatus(0, TVfpStatusItem::ViewText, false, TextValue("Связь"));

    // Without layout the panels have no positions to sort by.
    Window.show();
    QCoreApplication::processEvents();
    std::vector<TVprStatusPanel*> panels = Panels();
    ASSERT_EQ(panels.size(), 4u);
    EXPECT_EQ(panels[0], Renderer()->PanelOf(first)) << "Order 0 goes in front";
    EXPECT_EQ(panels[0]->Label()->text(), QString("Связь"));
    EXPECT_EQ(panels[1]->Label()->text(), QString("Готов"));
    EXPECT_EQ(panels[2], Renderer()->PanelOf(progress));
    EXPECT_EQ(panels[3], Renderer()->PanelOf(right)) << "right-snapped at the far end";

    QProgressBar* bar = Renderer()->PanelOf(progress)->ProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(bar->width(), 200);

    Change(first, [](TVfpStatusItem& i) { i.SetValue(TextValue("Нет связи")); });
    EXPECT_EQ(panels[0]->Label()->text(), QString("Нет связи"));
    Change(progress, [](TVfpStatusItem& i) { i.SetValue(NumberValue(80)); });
    EXPECT_EQ(bar->value(), 80);

    // The mapping is removed along with the panel, so the lookup finds nothing and three of the
    // four panels remain.
    Delete(first);
    EXPECT_EQ(Renderer()->PanelOf(first), nullptr);
    EXPECT_EQ(Panels().size(), 3u);
}

TEST_F(VprApplicationRendererTest, ReleasingTheFormLeavesTheWindow)
{
    auto* form = AddForm("Окно");
    Delete(form);
    // The title stays because Release does not reset it. The central widget is gone because the
    // renderer's destructor deletes its host.
    Flush();
    EXPECT_EQ(App->ApplicationRenderer(), nullptr);
    EXPECT_TRUE(App->Renderers().empty());
    EXPECT_EQ(Window.windowTitle(), QString("Окно")) << "the window stays, untouched";
    EXPECT_EQ(Window.centralWidget(), nullptr);
}

// A main window that builds its presentation at start and takes it down
// again when asked to exit, as the program's window does.
class TWorkbenchWindow : public TVprFormApplication {
public:
    // Store is declared before Server, so Server, which works on it, is destroyed first.
    std::unique_ptr<TVfcStorage> Store;
    std::unique_ptr<TVfcStorageClient> Server;
    int Exits = 0;

protected:
    void Initialize() override
    {
        Store = std::make_unique<TVfcStorage>(BuildPresentationCatalogue());
        CreateApplication(*Store);
        Server = std::make_unique<TVfcStorageClient>(*Store, TVfcStorageAbstractClient::vfcClientReacting);
        // The form enters the store after CreateApplication, so the application learns of it from
        // the server's transaction and not from what was stored at its start.
        VfcInTransaction(*Server, [&] {
            auto form = std::make_unique<TVfpForm>();
            form->Caption = "Рабочее место";
            Server->AddInstance(std::move(form));
        });
    }
    void ExitRequested() override
    {
        ++Exits;
        // The order runs from user to used: the application and the server's client both work on
        // the store, which goes last.
        ReleaseApplication();
        Server.reset();
        Store.reset();
    }
};

// Stands in for a renderer that fails while following the store.
struct TFailingListener {
    void On(TObject*, const TVfcNotification&) { throw Exception("a renderer cannot follow"); }
};

TEST(VprFormApplicationPresentation, ALostStoreEndsTheWorkThroughTheExitRequest)
{
    // This test has no fixture, so it does the core registration itself.
    RegisterCore();
    QTemporaryDir settings;
    // Points the user settings at a temporary folder, so that a run neither reads nor changes
    // those of the person running it.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    TWorkbenchWindow window;
    EXPECT_EQ(window.Application(), nullptr);
    // The window does not initialize in its constructor: the application is null until events have
    // been processed.
    QCoreApplication::processEvents();
    ASSERT_NE(window.Application(), nullptr);
    ASSERT_NE(window.Application()->ApplicationRenderer(), nullptr);
    EXPECT_EQ(window.windowTitle(), QString("Рабочее место"));

    TFailingListener failing;
    TVfcSubscription subscription;
    // TObject as the class makes the listener hear of the status item created below.
    window.Application()->PresentationClient().Notifier().Subscribe(
        TVfcSubscriptionParameters::Create(nullptr, &TObject::StaticClassInfo(), vfcInstanceCreated, 2, false, nullptr,
                                           TVfcNotificationHandler::Bind<&TFailingListener::On>(&failing)),
        subscription);
    VfcInTransaction(*window.Server, [&] { window.Server->AddInstance(std::make_unique<TVfpStatusItem>(0, 0, false)); });
    // The failure does not end the work inside the transaction; the exit request comes later, from
    // the event loop.
    EXPECT_EQ(window.Exits, 0);
    ASSERT_TRUE(Testing::WaitUntil([&] { return window.Exits == 1; }));
    EXPECT_EQ(window.Application(), nullptr);
    // One more round of events shows that the exit is not requested a second time.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Exits, 1);
}

TEST(VprApplicationRendererWheel, FocusGoesToTheNearestScrollingList)
{
    QWidget top;
    auto* list = new QListWidget(&top);
    list->setGeometry(0, 0, 100, 60);
    // Fifty rows cannot fit into a height of 60, which brings up the vertical scroll bar.
    for (int i = 0; i < 50; ++i) list->addItem(QString::number(i));
    auto* plain = new QWidget(&top);
    top.resize(200, 100);
    top.show();
    QCoreApplication::processEvents();
    // The viewport is no scroll area itself, so the climb goes one step up to the list. From
    // `plain` the next parent is `top`, where the search ends empty.
    EXPECT_EQ(TVprApplicationRenderer::WheelFocusTarget(list->viewport(), &top), list);
    EXPECT_EQ(TVprApplicationRenderer::WheelFocusTarget(plain, &top), nullptr);
    // A disabled list no longer qualifies, and above it there is just `top`.
    list->setEnabled(false);
    EXPECT_EQ(TVprApplicationRenderer::WheelFocusTarget(list->viewport(), &top), nullptr);
}

} // namespace
} // namespace Vek
