/*
 * Keeps the process's container infos ordered so that the first match is the nearest one, and
 * builds on them a monitor that passes a container's notifications on to its owner's handlers.
 * Init finds the info by the container's class and the setters subscribe through its callbacks;
 * notifications then come back through the Handle methods. A thread-local counter can keep the
 * setters from subscribing. A monitor holds a plain pointer to its info, so it must be finalized
 * before the repository frees that info.
 */
#include "Frameworks/Core/Containers/Info.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <vector>

namespace Vek {

namespace {

// Built on the first call, so a registration made during static initialization finds the list
// ready.
std::vector<std::unique_ptr<TVfcContainerInfo>>& Infos()
{
    static std::vector<std::unique_ptr<TVfcContainerInfo>> infos;
    return infos;
}

} // namespace

void TVfcContainerInfoRepository::Register(std::unique_ptr<TVfcContainerInfo> info)
{
    VFC_ASSERT(info && info->ContainerClass);
    auto& infos = Infos();
    for (const auto& existing : infos)
        if (existing->ContainerClass == info->ContainerClass) return;
    // Goes before the first ancestor in the list: with [B, A], a class C derived from B gives [C,
    // B, A]. Descendants already stand before that ancestor, so they stay ahead of the new info as
    // well.
    for (auto it = infos.begin(); it != infos.end(); ++it)
        if (info->ContainerClass->InheritsFrom((*it)->ContainerClass)) {
            infos.insert(it, std::move(info));
            return;
        }
    infos.push_back(std::move(info));
}

TVfcContainerInfo* TVfcContainerInfoRepository::GetInfoByContainerClass(const ClassInfo* containerClass)
{
    if (!containerClass) return nullptr;
    for (const auto& info : Infos())
        if (containerClass->InheritsFrom(info->ContainerClass)) return info.get();
    return nullptr;
}

void TVfcContainerInfoRepository::Finalize()
{
    Infos().clear();
}

void TVfcContainerInfoRepository::Swap(std::vector<std::unique_ptr<TVfcContainerInfo>>& infos)
{
    Infos().swap(infos);
}

// ---------------------------------------------------------------------------
// TVfcInstanceMonitor

TVfcInstanceMonitor::~TVfcInstanceMonitor()
{
    try {
        Finalize();
    } catch (...) {
        // A destructor must not raise.
    }
}

void TVfcInstanceMonitor::Init(TObject* container, const ClassInfo* instanceClass, std::uint8_t originMask)
{
    VFC_ASSERT(container != nullptr && instanceClass != nullptr);
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&container->GetClassInfo());
    VFC_ASSERT(info != nullptr && info->Subscribe && info->Unsubscribe);
    // Set only after both checks have passed, so a failed Init on a new monitor leaves Info null
    // and the setters without effect.
    Container = container;
    Info = info;
    InstanceClass = instanceClass;
    OriginMask = originMask;
}

namespace {

// A depth rather than a flag: when a nested scope ends, 2 falls to 1 and the outer one is still
// active.
thread_local int tSubscriptionFree = 0;

} // namespace

TVfcSubscriptionFreeScope::TVfcSubscriptionFreeScope() noexcept { ++tSubscriptionFree; }

TVfcSubscriptionFreeScope::~TVfcSubscriptionFreeScope() { --tSubscriptionFree; }

bool TVfcSubscriptionFreeScope::Active() noexcept { return tSubscriptionFree > 0; }

void TVfcInstanceMonitor::Resubscribe(TVfcSubscription& subscription, bool assigned, TVfcInstanceState state,
                                      TVfcNotificationHandler forward)
{
    // The old subscription ends first, even when a new handler replaces the old one. Under a
    // subscription-free scope the work stops there, and leaving the scope does not subscribe
    // later.
    if (subscription.Id != 0) Info->Unsubscribe(Container, subscription);
    if (!assigned || TVfcSubscriptionFreeScope::Active()) return;
    auto parameters =
        TVfcSubscriptionParameters::Create(nullptr, InstanceClass, state, OriginMask, false, nullptr, forward);
    Info->Subscribe(Container, parameters, subscription);
}

void TVfcInstanceMonitor::SetOnCreated(TInstanceHandler handler)
{
    if (!Info) return;
    OnCreated = handler;
    Resubscribe(CreatedSubscription, static_cast<bool>(handler), vfcInstanceCreated,
                TVfcNotificationHandler::Bind<&TVfcInstanceMonitor::HandleCreated>(this));
}

void TVfcInstanceMonitor::SetOnChanged(TChangedHandler handler)
{
    if (!Info) return;
    OnChanged = handler;
    Resubscribe(ChangedSubscription, static_cast<bool>(handler), vfcInstanceChanged,
                TVfcNotificationHandler::Bind<&TVfcInstanceMonitor::HandleChanged>(this));
}

void TVfcInstanceMonitor::SetOnDestroyed(TInstanceHandler handler)
{
    if (!Info) return;
    OnDestroyed = handler;
    Resubscribe(DestroyedSubscription, static_cast<bool>(handler), vfcInstanceDestroyed,
                TVfcNotificationHandler::Bind<&TVfcInstanceMonitor::HandleDestroyed>(this));
}

void TVfcInstanceMonitor::NotifyExisting()
{
    if (!OnCreated || !Info) return;
    VFC_ASSERT(Info->Enumerate != nullptr);
    // Calls the handler directly, so existing instances are told even if a subscription-free scope
    // kept the subscription from being made.
    auto e = Info->Enumerate(Container, TVfcEnumerationParameters::Create(Container, InstanceClass));
    while (e && e->MoveNext()) OnCreated(e->Current());
}

void TVfcInstanceMonitor::Finalize()
{
    if (!Info) return;
    TVfcContainerInfo* info = Info;
    // Cleared before the callbacks run, so a second call, such as the destructor's after an
    // explicit one, returns at once.
    Info = nullptr;
    for (TVfcSubscription* s : {&CreatedSubscription, &ChangedSubscription, &DestroyedSubscription})
        if (s->Id != 0) info->Unsubscribe(Container, *s);
}

void TVfcInstanceMonitor::HandleCreated(TObject*, const TVfcNotification& notification)
{
    if (OnCreated) OnCreated(notification.Instance);
}

void TVfcInstanceMonitor::HandleChanged(TObject*, const TVfcNotification& notification)
{
    if (OnChanged) OnChanged(notification.Instance, notification.OldCopy);
}

void TVfcInstanceMonitor::HandleDestroyed(TObject*, const TVfcNotification& notification)
{
    if (OnDestroyed) OnDestroyed(notification.Instance);
}

} // namespace Vek
