/*
 * Drives the rendering application through changes to model objects and checks when its queued
 * work runs. A counting renderer is registered for clocks; most tests show one in a form, commit a
 * change, look at what the renderer was told at once, then flush and look at the updates and frees
 * that had waited. A released renderer can be read until that flush, so its own counters are
 * checked before it and the static ones after. The last test needs no fixture and checks calls
 * handed over from another thread.
 */
#include "Frameworks/PresentationRendering/Classes/Application.h"

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/Presentation/Clocks.h"
#include "Frameworks/Presentation/Events.h"
#include "Frameworks/Presentation/Videos.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"

#include <atomic>
#include <thread>
#include <vector>

namespace Vek {
namespace {

// A renderer that counts its slots; a clock model is shown as a plain widget.
class TCountingRenderer : public TVprAbstractRenderer {
public:
    TCountingRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model)
        : TVprAbstractRenderer(application, parent, model)
    {
    }

    // Static, since Destroyed is read after the renderer itself is gone. The values would carry
    // over from one test to the next, so SetUp resets them.
    static inline int Created = 0;
    static inline int Destroyed = 0;
    static inline bool FailOnChange = false;
    // Counted per object, so these must be read before the flush that frees the renderer.
    int Changes = 0;
    int Begins = 0;
    int Updates = 0;

    ~TCountingRenderer() override { ++Destroyed; }

    static TVprAbstractRenderer* Create(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model)
    {
        ++Created;
        return Make<TCountingRenderer>(application, parent, model);
    }

protected:
    // The parent is the area the parent renderer offers for its children, so the widget is deleted
    // with that area at the latest.
    QWidget* CreateControl() override { return new QWidget(ParentControl()); }
    void ModelChanged(const TVfcNotification& notification) override
    {
        // The base class handles the notification first. The change is then counted before the
        // possible throw, so a failing change still counts but requests no update.
        TVprAbstractRenderer::ModelChanged(notification);
        ++Changes;
        if (FailOnChange) throw Exception("the widget cannot follow");
        RequestPostponedUpdate();
    }
    // Runs when a request finds no update waiting; further requests before the flush join the
    // waiting one. Two changes and one flush thus give one Begins and one Updates.
    void BeginPostponedUpdate() override { ++Begins; }
    void PostponedUpdate() override { ++Updates; }
};

struct TTracked {
    static inline int Freed = 0;
    ~TTracked() { ++Freed; }
};

class VprApplicationTest : public Testing::RenderingFixture {
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        // Registered after the base set-up because a later registration of the same class wins,
        // whatever the base may have registered for clocks.
        TVprApplication::RegisterRenderer(TVfpClock::StaticClassInfo(), &TCountingRenderer::Create);
        TCountingRenderer::Created = TCountingRenderer::Destroyed = 0;
        TCountingRenderer::FailOnChange = false;
    }
    void TearDown() override
    {
        RenderingFixture::TearDown();
        // The registry is static and outlives the fixture, so the counting factory is overwritten
        // here, after the base has torn down.
        TVprApplication::RegisterRenderer(TVfpClock::StaticClassInfo(), nullptr);
    }

    // A form whose content is a clock, rendered; answers the clock's renderer.
    TCountingRenderer* ShowClock(TVfpClock*& clock)
    {
        clock = Add(std::make_unique<TVfpClock>());
        AddForm("Конфигуратор", clock);
        // The pointer handed out is not owned by the caller and dangles once the renderer is
        // released and flushed.
        TCountingRenderer* renderer = nullptr;
        App->InstanceMapper().TryGetTarget(clock, renderer);
        return renderer;
    }
};

TEST_F(VprApplicationTest, TwoUpdateRequestsBeforeTheFlushRunOneUpdate)
{
    TVfpClock* clock = nullptr;
    TCountingRenderer* renderer = ShowClock(clock);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->Control()->parentWidget(), App->ApplicationRenderer()->ClientControl());

    Change(clock, [](TVfpClock& c) { c.Highlighted = true; });
    Change(clock, [](TVfpClock& c) { c.ShowDate = true; });
    EXPECT_EQ(renderer->Changes, 2);
    EXPECT_EQ(renderer->Begins, 1);
    EXPECT_EQ(renderer->Updates, 0) << "updates wait for the flush";
    EXPECT_TRUE(App->FlushPosted());
    Flush();
    EXPECT_EQ(renderer->Updates, 1);
    EXPECT_FALSE(renderer->UpdatePending());

    // The flush ended the first cycle, so this change must open a new one: both counts go from 1
    // to 2.
    Change(clock, [](TVfpClock& c) { c.ShowTime = true; });
    Flush();
    EXPECT_EQ(renderer->Begins, 2);
    EXPECT_EQ(renderer->Updates, 2);
}

TEST_F(VprApplicationTest, ARendererReleasedWhileAnUpdateWaitsRunsNoLateUpdate)
{
    TVfpClock* clock = nullptr;
    TCountingRenderer* renderer = ShowClock(clock);
    ASSERT_NE(renderer, nullptr);
    // QPointer turns null when the widget is deleted, which lets the test tell hidden (before the
    // flush) from destroyed (after it).
    QPointer<QWidget> control = renderer->Control();
    Change(clock, [](TVfpClock& c) { c.Highlighted = true; });
    ASSERT_TRUE(renderer->UpdatePending());

    int updatesBefore = renderer->Updates;
    Delete(clock);
    ASSERT_TRUE(renderer->Released());
    EXPECT_TRUE(control->isHidden());
    EXPECT_EQ(TCountingRenderer::Destroyed, 0) << "freed after the notification, never inside it";
    EXPECT_EQ(renderer->Updates, updatesBefore);
    Flush();
    EXPECT_EQ(TCountingRenderer::Destroyed, 1);
    // The pointer dangles by now; it serves as an address to look up and must not be dereferenced.
    EXPECT_FALSE(App->HasRenderer(renderer));
    EXPECT_TRUE(control.isNull()) << "the widget went with its renderer";
}

TEST_F(VprApplicationTest, FreeLaterOfOneObjectTwiceFreesItOnce)
{
    TTracked::Freed = 0;
    auto* tracked = new TTracked;
    App->FreeLater(tracked);
    App->FreeLater(tracked);
    EXPECT_EQ(App->PendingFrees(), 1u);
    Flush();
    EXPECT_EQ(TTracked::Freed, 1);

    TVfpClock* clock = nullptr;
    TCountingRenderer* renderer = ShowClock(clock);
    renderer->Release();
    renderer->Release();
    // The static type is TCountingRenderer*, so the template is a better match than the
    // TVprAbstractRenderer* overload. The request must still be recognised as the object released
    // above, giving one destruction for three requests.
    App->FreeLater(renderer);
    Flush();
    EXPECT_EQ(TCountingRenderer::Destroyed, 1);
    // The cast selects the template; a bare nullptr would go to the renderer overload.
    EXPECT_THROW(App->FreeLater(static_cast<TTracked*>(nullptr)), EAssertionFailed);
}

TEST_F(VprApplicationTest, TheRenderersOwnChangeDoesNotComeBackToIt)
{
    TVfpClock* clock = nullptr;
    TCountingRenderer* renderer = ShowClock(clock);
    // Written straight into the model, as a renderer does with user input; PostModelChange then
    // only records it.
    clock->Highlighted = true;
    App->PostModelChange(clock);
    EXPECT_EQ(renderer->Changes, 0);
    EXPECT_TRUE(clock->Highlighted);
    Change(clock, [](TVfpClock& c) { c.Highlighted = false; });
    EXPECT_EQ(renderer->Changes, 1) << "the server's change does";
}

TEST_F(VprApplicationTest, QueuedCallsRunInOrderAndLaterOnesWaitForTheNextFlush)
{
    std::vector<int> order;
    int target = 0;
    // The target is a mere key: its address matters, its value is never read.
    App->Postpone(&target, [&] {
        order.push_back(1);
        App->Postpone(&target, [&] { order.push_back(3); });
    });
    App->Postpone(&target, [&] { order.push_back(2); });
    // Runs the event loop instead of calling Flush, so the flush that Postpone posted is tested
    // too. Call 3, queued while call 1 runs, has to wait for the second round.
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(App->FlushPosted()) << "queueing during a flush posts the next one";
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    App->Postpone(&target, [&] { order.push_back(4); });
    App->ForgetTarget(&target);
    Flush();
    EXPECT_EQ(order.size(), 3u) << "a call whose target went is dropped";
}

TEST_F(VprApplicationTest, ChangingTheContainersChildRendersTheNewChildAtOnce)
{
    TVfpClock* first = nullptr;
    TCountingRenderer* firstRenderer = ShowClock(first);
    auto* form = Instances<TVfpForm>().front();
    auto* container = static_cast<TVprSimpleContainerRenderer*>(App->ApplicationRenderer());
    EXPECT_EQ(container->ChildRenderer(), firstRenderer);

    auto* second = Add(std::make_unique<TVfpClock>());
    // Swapping the child in the model must switch the container's child renderer within the
    // commit; no flush comes before the checks.
    VfcInTransaction(Server, [&] {
        form->SetControl(Server, second);
    });
    TCountingRenderer* secondRenderer = nullptr;
    ASSERT_TRUE(App->InstanceMapper().TryGetTarget(second, secondRenderer));
    EXPECT_EQ(container->ChildRenderer(), secondRenderer);
    EXPECT_FALSE(firstRenderer->Released()) << "the old child goes when its model is deleted";
    Delete(first);
    EXPECT_TRUE(firstRenderer->Released());

    VfcInTransaction(Server, [&] { form->SetControl(Server, nullptr); });
    EXPECT_EQ(container->ChildRenderer(), nullptr) << "no child, no child renderer";
    EXPECT_EQ(container->ChildModel(), nullptr);
    EXPECT_FALSE(secondRenderer->Released());
    Delete(second);
    Flush();
    EXPECT_FALSE(App->HasRenderer(secondRenderer));
}

TEST_F(VprApplicationTest, ModelsWithoutRendererAreNotShown)
{
    auto* video = Add(std::make_unique<TVfpVideoLive>());
    AddForm("Видео", video);
    ASSERT_NE(App->ApplicationRenderer(), nullptr);
    EXPECT_EQ(static_cast<TVprSimpleContainerRenderer*>(App->ApplicationRenderer())->ChildRenderer(), nullptr);
    EXPECT_EQ(App->CreateRenderer(nullptr, nullptr), nullptr);
    // The one renderer left is the form's own; the video added none.
    EXPECT_EQ(App->Renderers().size(), 1u);
}

TEST_F(VprApplicationTest, LockingCoversTheParentAreaAndHidingHidesTheWidget)
{
    TVfpClock* clock = nullptr;
    TCountingRenderer* renderer = ShowClock(clock);
    QWidget* area = App->ApplicationRenderer()->ClientControl();
    Change(clock, [](TVfpClock& c) { c.Locked = true; });
    ASSERT_NE(renderer->Locker(), nullptr);
    EXPECT_EQ(renderer->Locker()->parentWidget(), area);
    EXPECT_FALSE(area->isEnabled());
    // Unlocking and hiding arrive in one commit, and both must take effect.
    Change(clock, [](TVfpClock& c) {
        c.Locked = false;
        c.Hidden = true;
    });
    EXPECT_EQ(renderer->Locker(), nullptr);
    EXPECT_TRUE(area->isEnabled());
    EXPECT_TRUE(renderer->Control()->isHidden());
}

TEST_F(VprApplicationTest, ARendererThatFailsCutsTheApplicationOffAndEndsIt)
{
    TVfpClock* clock = nullptr;
    TCountingRenderer* renderer = ShowClock(clock);
    int lost = 0;
    App->OnStoreLost = [&] { ++lost; };
    // Queued before the failure, so it proves that losing the store also drops work already
    // waiting.
    App->Postpone(renderer, [] { FAIL() << "queued work must not run after the store is lost"; });
    TCountingRenderer::FailOnChange = true;
    Change(clock, [](TVfpClock& c) { c.Highlighted = true; });
    // The client is cut off during the failing commit itself, while OnStoreLost and the removal of
    // the window content wait for the flush.
    EXPECT_EQ(App->PresentationClient().Storage(), nullptr);
    EXPECT_EQ(App->PendingCalls(), 0u);
    EXPECT_EQ(renderer->Updates, 0);
    Flush();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(App->ApplicationRenderer(), nullptr) << "the window content is gone";
    EXPECT_EQ(Window.centralWidget(), nullptr);
    Flush();
    EXPECT_EQ(lost, 1);
}

TEST_F(VprApplicationTest, OpenRequestsAnswerWithTheirResult)
{
    auto* missing = Add(std::make_unique<TVfpExecuteProcess>("/no/such/program", ""));
    auto* program = Add(std::make_unique<TVfpExecuteProcess>("/bin/true", "--ignored words"));
    Flush();
    auto results = Instances<TVfpExecuteProcessResultEvent>();
    ASSERT_EQ(results.size(), 2u);
    for (auto* r : results) {
        // Results are matched to their requests by Sender, so the test does not depend on the
        // order of the answers.
        if (r->Sender == missing) {
            EXPECT_EQ(r->Result, TVfpExecuteProcessResultEvent::FileNotFound);
        } else {
            EXPECT_EQ(r->Sender, program);
            EXPECT_EQ(r->Result, TVfpExecuteProcessResultEvent::Done);
        }
    }
    EXPECT_EQ(Instances<TVfpExecuteProcess>().size(), 2u) << "the requests stay";
}

TEST(VprMainThread, CallsFromOtherThreadsRunInTheEventLoop)
{
    VprBindMainThread();
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        TVfcMainThread::Instance()->Queue([&] {
            // Written before the atomic flag, so whoever sees the flag set also sees the thread
            // id.
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    // Joining before the event loop runs works only because Queue returns without waiting for its
    // call; a blocking Queue would deadlock here.
    worker.join();
    EXPECT_TRUE(Testing::WaitUntil([&] { return ran.load(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

} // namespace
} // namespace Vek
