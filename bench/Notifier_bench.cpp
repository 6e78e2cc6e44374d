// Dispatch of notifications to ten thousand subscriptions.
#include "Frameworks/Core/Containers/Notification.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Vek;

class TThing : public TObject {
    VEK_CLASS(TThing, TObject)
};
class TSubThing : public TThing {
    VEK_CLASS(TSubThing, TThing)
};

struct TSink {
    // Counts handler calls actually made, so a subscription that stopped matching would lower the
    // item rate instead of passing unnoticed.
    long long Calls = 0;
    void On(TObject*, const TVfcNotification&) { ++Calls; }
};

constexpr int Subscriptions = 10'000;

// One notification reaching every one of 10k class subscriptions (keyed by the
// instance's parent class).
void BM_NotifierClassFanOut(benchmark::State& state)
{
    TVfcNotifier notifier;
    TSink sink;
    // Sized once and never grown, so no subscription handle moves while it is in use.
    std::vector<TVfcSubscription> subs(Subscriptions);
    // The instance argument is null here, so the class and the state alone select what each
    // subscription hears.
    for (auto& s : subs)
        notifier.Subscribe(TVfcSubscriptionParameters::Create(nullptr, &TThing::StaticClassInfo(), vfcInstanceChanged,
                                                              3, false, nullptr,
                                                              TVfcNotificationHandler::Bind<&TSink::On>(&sink)),
                           s);
    TSubThing thing;
    TVfcNotification n;
    n.Instance = &thing;
    n.State = vfcInstanceChanged;
    for (auto _ : state) {
        notifier.Post(n);
        notifier.Deliver();
    }
    // The sink keeps its total across iterations: three iterations that reach all 10,000
    // subscriptions report 30,000 items.
    state.SetItemsProcessed(sink.Calls);
}

// 10k instance subscriptions, one notification per instance: each Post looks
// its instance up among all the subscriptions.
void BM_NotifierInstanceLookup(benchmark::State& state)
{
    TVfcNotifier notifier;
    TSink sink;
    std::vector<std::unique_ptr<TThing>> things;
    std::vector<TVfcSubscription> subs(Subscriptions);
    for (auto& s : subs) {
        // Each thing has its own heap allocation, so the raw pointer given to the subscription
        // stays valid when the vector reallocates.
        things.push_back(std::make_unique<TThing>());
        notifier.Subscribe(TVfcSubscriptionParameters::Create(things.back().get(), &TThing::StaticClassInfo(),
                                                              vfcInstanceChanged, 3, false, nullptr,
                                                              TVfcNotificationHandler::Bind<&TSink::On>(&sink)),
                           s);
    }
    // Built once outside the timed loop. The notifications hold raw pointers into things, which
    // must therefore stay alive through the last delivery.
    TVfcNotificationDynArray batch;
    for (auto& t : things) {
        TVfcNotification n;
        n.Instance = t.get();
        n.State = vfcInstanceChanged;
        batch.push_back(n);
    }
    for (auto _ : state) notifier.PostAndDeliver(batch);
    state.SetItemsProcessed(sink.Calls);
}

// Subscribing and unsubscribing 10k handlers.
void BM_NotifierSubscribeUnsubscribe(benchmark::State& state)
{
    TSink sink;
    std::vector<TVfcSubscription> subs(Subscriptions);
    for (auto _ : state) {
        // The notifier is made and destroyed inside the loop, so both costs are timed and every
        // iteration starts with no subscriptions.
        TVfcNotifier notifier;
        for (auto& s : subs)
            notifier.Subscribe(TVfcSubscriptionParameters::Create(nullptr, &TThing::StaticClassInfo(),
                                                                  vfcInstanceChanged, 3, false, nullptr,
                                                                  TVfcNotificationHandler::Bind<&TSink::On>(&sink)),
                               s);
        // Handles are released in the order they were taken, before the notifier goes out of
        // scope; the same vector then serves the next iteration.
        for (auto& s : subs) notifier.Unsubscribe(s);
    }
    // Nothing is posted here, so the sink stays at zero and the count comes from the iterations.
    // One item is a subscribe and unsubscribe pair.
    state.SetItemsProcessed(state.iterations() * Subscriptions);
}

} // namespace

// The time shown is for a whole iteration, not one handler: 500 microseconds over 10,000
// subscriptions is 50 nanoseconds each.
BENCHMARK(BM_NotifierClassFanOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NotifierInstanceLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NotifierSubscribeUnsubscribe)->Unit(benchmark::kMicrosecond);
