/*
 * Exercises the notifier through a fixture whose listeners write a line to one shared log for each
 * call, so a test can compare both who was called and in what order. Tests subscribe listeners to
 * an instance or a class, post notes about two circles and a square, deliver, and take the log.
 * They cover matching, handlers that post, unsubscribe or raise in the middle of a pass, and
 * handles. The last test runs outside the fixture, with one notifier per thread.
 */
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Vek {
namespace {

class TShape : public TObject {
    VEK_CLASS(TShape, TObject)
public:
    TShape() = default;
    explicit TShape(std::string name) : Name(std::move(name)) {}
    std::string Name;
};
class TCircle : public TShape {
    VEK_CLASS(TCircle, TShape)
public:
    using TShape::TShape;
};
class TSquare : public TShape {
    VEK_CLASS(TSquare, TShape)
public:
    using TShape::TShape;
};

// One subscriber: logs "<tag>:<instance>:<state>" and may run an action first.
struct TListener {
    std::string Tag;
    std::vector<std::string>* Log = nullptr;
    std::function<void(const TVfcNotification&)> Action;
    TObject* LastSender = nullptr;

    void On(TObject* sender, const TVfcNotification& n)
    {
        LastSender = sender;
        // The state is logged as its number, so 2 is changed and 3 is destroyed. The cast holds
        // because the tests post only shapes.
        Log->push_back(Tag + ":" + static_cast<TShape*>(n.Instance)->Name + ":" + std::to_string(n.State));
        if (Action) Action(n);
    }
    TVfcNotificationHandler Handler() { return TVfcNotificationHandler::Bind<&TListener::On>(this); }
};

class Notifier : public ::testing::Test {
protected:
    TListener& Listener(const std::string& tag)
    {
        // Each listener is allocated on its own: handlers are bound to its address, which must not
        // change when the vector grows.
        Listeners.push_back(std::make_unique<TListener>());
        Listeners.back()->Tag = tag;
        Listeners.back()->Log = &Log;
        return *Listeners.back();
    }
    // The default mask 3 has bits 0 and 1 set, so origins 0 and 1 are both accepted. The expected
    // result 1 is the count Add reports for a new node.
    TVfcSubscription Subscribe(TListener& l, TObject* instance, const ClassInfo* cls,
                               TVfcInstanceState state = vfcInstanceChanged, std::uint8_t mask = 3,
                               bool skipFlagged = false, TVfcInstanceFilter* predicate = nullptr)
    {
        TVfcSubscription s;
        EXPECT_EQ(N.Subscribe(TVfcSubscriptionParameters::Create(instance, cls, state, mask, skipFlagged, predicate,
                                                                 l.Handler()),
                              s),
                  1);
        return s;
    }
    static TVfcNotification Note(TObject* instance, TVfcInstanceState state = vfcInstanceChanged,
                                 std::uint8_t origin = 0, bool flagged = false)
    {
        TVfcNotification n;
        n.Instance = instance;
        n.State = state;
        n.Origin = origin;
        n.Flagged = flagged;
        return n;
    }
    // Empties the log as it hands it over, so each expectation sees only the lines written since
    // the last one.
    std::vector<std::string> Take() { return std::exchange(Log, {}); }

    TObject Owner;
    TVfcNotifier N{&Owner};
    std::vector<std::string> Log;
    std::vector<std::unique_ptr<TListener>> Listeners;
    TCircle C1{"c1"}, C2{"c2"};
    TSquare S1{"s1"};
};

using Lines = std::vector<std::string>;

TEST_F(Notifier, InstanceThenClassThenAncestorsInSubscriptionOrder)
{
    auto& shapes = Listener("shape");
    auto& circles = Listener("circle");
    auto& c1a = Listener("c1a");
    auto& c1b = Listener("c1b");
    auto& any = Listener("object");
    Subscribe(shapes, nullptr, &TShape::StaticClassInfo());
    Subscribe(any, nullptr, &TObject::StaticClassInfo());
    // c1b subscribes before c1a, and any before circles, so the expected order can come neither
    // from the tags nor from subscription order alone: the key decides first, then the id.
    Subscribe(c1b, &C1, &TCircle::StaticClassInfo());
    Subscribe(circles, nullptr, &TCircle::StaticClassInfo());
    Subscribe(c1a, &C1, &TCircle::StaticClassInfo());

    EXPECT_TRUE(N.Post(Note(&C1)));
    EXPECT_TRUE(N.Post(Note(&S1)));
    // C1 reaches five subscriptions (c1b, c1a, circle, shape, object) and S1 reaches two (shape,
    // object).
    EXPECT_EQ(N.QueueCount(), 7);
    EXPECT_TRUE(Log.empty());  // nothing before Deliver
    N.Deliver();
    EXPECT_EQ(Take(), (Lines{"c1b:c1:2", "c1a:c1:2", "circle:c1:2", "shape:c1:2", "object:c1:2", "shape:s1:2",
                             "object:s1:2"}));
    EXPECT_EQ(shapes.LastSender, &N);  // no sender given: the notifier itself
    EXPECT_EQ(N.QueueCount(), 0);
    // C2 has no instance subscriptions of its own.
    N.PostAndDeliver({Note(&C2)});
    EXPECT_EQ(Take(), (Lines{"circle:c2:2", "shape:c2:2", "object:c2:2"}));
}

TEST_F(Notifier, MatchingByStateOriginFlagAndPredicate)
{
    struct Case {
        const char* name;
        TVfcInstanceState subState;
        std::uint8_t mask;
        bool skipFlagged;
        TVfcInstanceState state;
        std::uint8_t origin;
        bool flagged;
        bool delivered;
    };
    // Each row sets the subscription's state, mask and skip flag against the note's state, origin
    // and flag. Mask 1 with origin 1 gives 1 >> 1 = 0 and is refused, while mask 2 gives 2 >> 1 =
    // 1 and is accepted.
    const Case cases[] = {
        {"same state, origin 0 in mask", vfcInstanceChanged, 1, false, vfcInstanceChanged, 0, false, true},
        {"other state", vfcInstanceChanged, 3, false, vfcInstanceCreated, 0, false, false},
        {"origin 1 outside mask 1", vfcInstanceChanged, 1, false, vfcInstanceChanged, 1, false, false},
        {"origin 1 in mask 2", vfcInstanceChanged, 2, false, vfcInstanceChanged, 1, false, true},
        {"origin 7 in full mask", vfcInstanceChanged, 0xFF, false, vfcInstanceChanged, 7, false, true},
        {"origin 8 matches nothing", vfcInstanceChanged, 0xFF, false, vfcInstanceChanged, 8, false, false},
        {"origin 255 matches nothing", vfcInstanceChanged, 0xFF, false, vfcInstanceChanged, 255, false, false},
        {"flagged skipped", vfcInstanceChanged, 3, true, vfcInstanceChanged, 0, true, false},
        {"flagged not skipped", vfcInstanceChanged, 3, false, vfcInstanceChanged, 0, true, true},
        {"unflagged with skip", vfcInstanceChanged, 3, true, vfcInstanceChanged, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& l = Listener("x");
        // Subscribed to TShape while the note is about a circle, so every match is found through
        // the parent class.
        TVfcSubscription s = Subscribe(l, nullptr, &TShape::StaticClassInfo(), c.subState, c.mask, c.skipFlagged);
        // Post alone must already give the answer, since matching happens when a note is queued
        // and not when it is delivered.
        EXPECT_EQ(N.Post(Note(&C1, c.state, c.origin, c.flagged)), c.delivered);
        N.Deliver();
        EXPECT_EQ(Take().size(), c.delivered ? 1u : 0u);
        // Ended here so that the next row meets only its own subscription.
        N.Unsubscribe(s);
    }
}

struct TOnlyNamed {
    std::string Name;
    TObject* SeenContainer = nullptr;
    bool Accept(TObject* container, TObject* instance)
    {
        // Kept so the test can see which container the notifier passes to a predicate.
        SeenContainer = container;
        return static_cast<TShape*>(instance)->Name == Name;
    }
};

TEST_F(Notifier, PredicateIsHeldAndAskedWithTheOwner)
{
    TOnlyNamed only{"c2"};
    TVfcAutoRef<TVfcInstanceFilter> filter(
        new TVfcInstanceFilter(TVfcInstanceFilterMethod::Bind<&TOnlyNamed::Accept>(&only)));
    ASSERT_EQ(filter->RefCount(), 1);
    auto& l = Listener("p");
    TVfcSubscription s = Subscribe(l, nullptr, &TCircle::StaticClassInfo(), vfcInstanceChanged, 3, false,
                                   filter.Get());
    // The second reference belongs to the subscription's node, and goes when Unsubscribe frees the
    // node.
    EXPECT_EQ(filter->RefCount(), 2);
    // The filter is asked about both circles while posting; c1 is refused and never enters the
    // queue.
    N.PostAndDeliver({Note(&C1), Note(&C2)});
    EXPECT_EQ(Take(), (Lines{"p:c2:2"}));
    EXPECT_EQ(only.SeenContainer, &Owner);
    N.Unsubscribe(s);
    EXPECT_EQ(filter->RefCount(), 1);
}

TEST_F(Notifier, HandlerPostingDuringDeliveryIsServedInTheSamePass)
{
    auto& first = Listener("first");
    auto& second = Listener("second");
    int afterDelivery = 0;
    struct TCounter {
        int* Count;
        void On(TVfcNotifier*) { ++*Count; }
    } counter{&afterDelivery};
    N.AfterDelivery = Delegate<void(TVfcNotifier*)>::Bind<&TCounter::On>(&counter);
    bool posted = false;
    first.Action = [&](const TVfcNotification&) {
        if (posted) return;
        posted = true;
        // S1 is no circle, so the extra note reaches only second. It is queued behind second's
        // entry for c1, which is why it comes last in the log.
        N.PostAndDeliver({Note(&S1)});  // the nested Deliver returns at once
    };
    Subscribe(first, nullptr, &TCircle::StaticClassInfo());
    Subscribe(second, nullptr, &TShape::StaticClassInfo());
    N.PostAndDeliver({Note(&C1)});
    EXPECT_EQ(Take(), (Lines{"first:c1:2", "second:c1:2", "second:s1:2"}));
    // The nested Deliver returns before it gets to AfterDelivery, so one outer pass means one
    // call.
    EXPECT_EQ(afterDelivery, 1);
    EXPECT_FALSE(N.Delivering());
}

TEST_F(Notifier, UnsubscribingInsideAHandlerVoidsQueuedEntries)
{
    auto& killer = Listener("killer");
    auto& victim = Listener("victim");
    auto& self = Listener("self");
    TVfcSubscription victimSub, selfSub;
    killer.Action = [&](const TVfcNotification&) {
        // killer runs three times, but the first run empties the handle and the later ones find Id
        // 0.
        if (victimSub.Id) N.Unsubscribe(victimSub);
    };
    // Frees the node whose handler is running; Deliver works from copies it made before the call.
    self.Action = [&](const TVfcNotification&) { N.Unsubscribe(selfSub); };
    // Subscription order decides the queue order: self, killer, victim per notification.
    selfSub = Subscribe(self, nullptr, &TCircle::StaticClassInfo());
    Subscribe(killer, nullptr, &TCircle::StaticClassInfo());
    victimSub = Subscribe(victim, nullptr, &TCircle::StaticClassInfo());
    N.Post(Note(&C1));
    N.Post(Note(&C2));
    N.Post(Note(&C1));
    // Three notes for three subscriptions: self holds entries 0, 3 and 6, killer 1, 4 and 7,
    // victim 2, 5 and 8.
    EXPECT_EQ(N.QueueCount(), 9);
    N.Deliver();
    // At entry 0 self voids its own 3 and 6, and at entry 1 killer voids 2, 5 and 8. That leaves
    // 0, 1, 4 and 7 to be heard.
    EXPECT_EQ(Take(), (Lines{"self:c1:2", "killer:c1:2", "killer:c2:2", "killer:c1:2"}));
    EXPECT_EQ(victimSub.Id, 0u);
    EXPECT_EQ(victimSub.Key, nullptr);
    // Only killer is still subscribed.
    EXPECT_EQ(N.NodeCount(), 1);
}

TEST_F(Notifier, DestroyedInstanceDisarmsItsSubscription)
{
    auto& watcher = Listener("w");
    auto& classWatcher = Listener("cw");
    TVfcSubscription s = Subscribe(watcher, &C1, &TCircle::StaticClassInfo(), vfcInstanceDestroyed);
    Subscribe(classWatcher, nullptr, &TCircle::StaticClassInfo(), vfcInstanceDestroyed);
    // Both notes are posted before anything is delivered, and the node is disarmed while the first
    // is posted, so the second already passes it by.
    N.PostAndDeliver({Note(&C1, vfcInstanceDestroyed), Note(&C1, vfcInstanceDestroyed)});
    // The class subscription hears both; the instance one only the first.
    EXPECT_EQ(Take(), (Lines{"w:c1:3", "cw:c1:3", "cw:c1:3"}));
    N.PostAndDeliver({Note(&C1, vfcInstanceDestroyed)});
    EXPECT_EQ(Take(), (Lines{"cw:c1:3"}));
    // A disarmed node is still in the tree, so its handle is found and raises no assertion.
    N.Unsubscribe(s);  // still subscribed until now
    EXPECT_EQ(N.NodeCount(), 1);
}

TEST_F(Notifier, RaisingHandlerEmptiesTheQueueAndLeavesNoStaleLinks)
{
    auto& raiser = Listener("raiser");
    auto& late = Listener("late");
    auto& other = Listener("other");
    raiser.Action = [](const TVfcNotification&) { throw std::runtime_error("handler failed"); };
    int afterDelivery = 0;
    struct TCounter {
        int* Count;
        void On(TVfcNotifier*) { ++*Count; }
    } counter{&afterDelivery};
    N.AfterDelivery = Delegate<void(TVfcNotifier*)>::Bind<&TCounter::On>(&counter);
    Subscribe(raiser, nullptr, &TCircle::StaticClassInfo());
    TVfcSubscription lateSub = Subscribe(late, nullptr, &TCircle::StaticClassInfo());
    Subscribe(other, nullptr, &TSquare::StaticClassInfo());

    N.Post(Note(&C1));  // queue: raiser 0, late 1
    // The exception leaves Deliver only after the queue has been emptied and AfterDelivery has
    // been called, as the next lines check.
    EXPECT_THROW(N.Deliver(), std::runtime_error);
    EXPECT_EQ(Take(), (Lines{"raiser:c1:2"}));  // late's entry was dropped
    EXPECT_EQ(N.QueueCount(), 0);
    EXPECT_FALSE(N.Delivering());
    EXPECT_EQ(afterDelivery, 1);

    // The next pass reuses the queue; ending late's subscription must not void
    // entries that now belong to someone else.
    N.Post(Note(&S1));
    N.Post(Note(&S1));
    // The two notes for other now fill entries 0 and 1, and 1 was the index of late's dropped
    // entry. Had late's node kept that index, ending it would void other's second entry and a line
    // would be missing below.
    N.Unsubscribe(lateSub);
    N.Deliver();
    EXPECT_EQ(Take(), (Lines{"other:s1:2", "other:s1:2"}));
}

TEST_F(Notifier, HandlesIdsAndLocalSubscribers)
{
    auto& l = Listener("l");
    TVfcSubscription a = Subscribe(l, nullptr, &TShape::StaticClassInfo(), vfcInstanceChanged, 1);
    TVfcSubscription b = Subscribe(l, &C1, &TCircle::StaticClassInfo(), vfcInstanceChanged, 2);
    TVfcSubscription c = Subscribe(l, nullptr, &TShape::StaticClassInfo(), vfcInstanceChanged, 3);
    EXPECT_EQ(a.Key, &TShape::StaticClassInfo());
    EXPECT_EQ(b.Key, &C1);
    EXPECT_LT(a.Id, b.Id);
    EXPECT_LT(b.Id, c.Id);
    // Masks 1 and 3 have bit 0 set and mask 2 does not, so a and c count and b does not.
    EXPECT_EQ(N.LocalSubscribers(), 2);
    N.Unsubscribe(a);
    EXPECT_EQ(N.LocalSubscribers(), 1);
    EXPECT_EQ(a.Id, 0u);
    N.Unsubscribe(a);  // an empty handle: nothing

    // The key is one that b really uses, but the id is far above those drawn here, so a matching
    // key alone must not be enough.
    TVfcSubscription bogus{&C1, 0, 0xFFFFFFFFFFull};
    try {
        N.Unsubscribe(bogus);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(e.Message().find("SubscriptionId not found"), std::string::npos);
    }
    // The handle is emptied before the assertion is raised.
    EXPECT_EQ(bogus.Id, 0u);
    EXPECT_EQ(bogus.Key, nullptr);
    // The failed call removed nothing: b and c are still there.
    EXPECT_EQ(N.NodeCount(), 2);
    // The destructor frees the rest (LeakSanitizer watches).
}

TEST_F(Notifier, QueueGrowsPastItsFirstLength)
{
    auto& l = Listener("l");
    Subscribe(l, nullptr, &TShape::StaticClassInfo());
    // One match per note makes 1000 entries, so the queue doubles twice, from 256 to 512 and then
    // 1024. The node's links are indexes, which stay right when the entries move.
    TVfcNotificationDynArray many(1000, Note(&C1));
    N.PostAndDeliver(many);
    EXPECT_EQ(Take().size(), 1000u);
}

TEST(NotifierIds, UniqueAcrossThreads)
{
    // Each thread has its own notifier (notifiers belong to one thread), but
    // they all draw from the one id counter.
    constexpr int Threads = 4, PerThread = 2000;
    // Sized before the threads start, so each thread appends to its own inner vector and the outer
    // one never changes.
    std::vector<std::vector<std::uint64_t>> ids(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&ids, t] {
            // The notifier is made and destroyed inside the thread, taking its 2000 subscriptions
            // with it. Nothing is posted, so the empty handler is never called.
            TVfcNotifier n;
            for (int i = 0; i < PerThread; ++i) {
                TVfcSubscription s;
                n.Subscribe(TVfcSubscriptionParameters::Create(nullptr, &TObject::StaticClassInfo(),
                                                               vfcInstanceChanged, 1, false, nullptr, {}),
                            s);
                ids[t].push_back(s.Id);
            }
        });
    for (auto& w : workers) w.join();
    std::set<std::uint64_t> all;
    for (auto& v : ids) {
        // The counter only rises, so the ids one thread draws rise too, whatever the other threads
        // take in between.
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
        all.insert(v.begin(), v.end());
    }
    // A set drops duplicates, so a size of 8000 means that no id was given out twice.
    EXPECT_EQ(all.size(), static_cast<size_t>(Threads * PerThread));
    // 0 must never be drawn, because Unsubscribe takes it for an empty handle.
    EXPECT_EQ(all.count(0), 0u);
}

} // namespace
} // namespace Vek
