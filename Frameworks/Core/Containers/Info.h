#pragma once
#include "Frameworks/Core/Containers/Enumeration.h"
#include "Frameworks/Core/Containers/Notification.h"

#include <memory>
#include <vector>

namespace Vek {

// Callbacks through which any container of instances is queried and watched,
// looked up by the container's class. A slot is nullptr when the container
// does not offer it.
class TVfcContainerInfo : public TObject {
    VEK_CLASS_IN(TVfcContainerInfo, TObject, "Vek.Core.Containers.Info")
public:
    using TEnumerate = std::unique_ptr<TVfcObjectEnumerationClass> (*)(TObject* container,
                                                                       const TVfcEnumerationParameters& parameters);
    using TDeleteMatching = void (*)(TObject* container, const ClassInfo* instanceClass,
                                     TVfcInstanceFilter* predicate);
    using TSubscribe = int (*)(TObject* container, const TVfcSubscriptionParameters& parameters,
                               TVfcSubscription& subscription);
    // True when a live subscription was ended.
    using TUnsubscribe = bool (*)(TObject* container, TVfcSubscription& subscription);
    using TInstanceChanged = void (*)(TObject* container, TObject* instance, TVfcInstanceState state);

    TVfcContainerInfo(const ClassInfo& containerClass, TEnumerate enumerate, TDeleteMatching deleteMatching,
                      TSubscribe subscribe, TUnsubscribe unsubscribe, TInstanceChanged instanceChanged)
        : ContainerClass(&containerClass), Enumerate(enumerate), DeleteMatching(deleteMatching),
          Subscribe(subscribe), Unsubscribe(unsubscribe), InstanceChanged(instanceChanged)
    {
    }

    const ClassInfo* ContainerClass;
    TEnumerate Enumerate;
    TDeleteMatching DeleteMatching;
    TSubscribe Subscribe;
    TUnsubscribe Unsubscribe;
    TInstanceChanged InstanceChanged;
};

// The process-wide list of container infos, a more derived container class
// before its ancestors. Filled at start-up, before other threads look infos up.
class TVfcContainerInfoRepository {
public:
    // The registry owns the info from then on; a second info for the same
    // container class is ignored.
    static void Register(std::unique_ptr<TVfcContainerInfo> info);
    // The info of the most derived registered class the given class inherits from.
    static TVfcContainerInfo* GetInfoByContainerClass(const ClassInfo* containerClass);
    // Frees every info (program end).
    static void Finalize();
    // Exchanges the registered infos with the list given, so a test of the
    // repository itself can set the process's registrations aside and put
    // them back.
    static void Swap(std::vector<std::unique_ptr<TVfcContainerInfo>>& infos);
};

// Marks the time a validation pass checks instances on this thread. Nothing
// changes in the containers while it runs and what the checks make (editors
// and their monitors) goes with the pass, so they follow no instance and
// watch nothing: subscriptions made then would only be ended unused.
class TVfcSubscriptionFreeScope {
public:
    TVfcSubscriptionFreeScope() noexcept;
    ~TVfcSubscriptionFreeScope();
    TVfcSubscriptionFreeScope(const TVfcSubscriptionFreeScope&) = delete;
    TVfcSubscriptionFreeScope& operator=(const TVfcSubscriptionFreeScope&) = delete;
    static bool Active() noexcept;
};

// Follows the created, changed and destroyed instances of one class in a
// container. It hands its own address to the container, so it stays where it
// was made; its subscriptions end when it is finalized or destroyed.
struct TVfcInstanceMonitor {
    using TInstanceHandler = Delegate<void(TObject* instance)>;
    using TChangedHandler = Delegate<void(TObject* instance, TObject* oldCopy)>;

    TObject* Container = nullptr;
    TVfcContainerInfo* Info = nullptr;
    const ClassInfo* InstanceClass = nullptr;
    TInstanceHandler OnCreated;
    TChangedHandler OnChanged;
    TInstanceHandler OnDestroyed;
    std::uint8_t OriginMask = 0;
    TVfcSubscription CreatedSubscription;
    TVfcSubscription ChangedSubscription;
    TVfcSubscription DestroyedSubscription;

    TVfcInstanceMonitor() = default;
    TVfcInstanceMonitor(const TVfcInstanceMonitor&) = delete;
    TVfcInstanceMonitor& operator=(const TVfcInstanceMonitor&) = delete;
    ~TVfcInstanceMonitor();

    // A container without subscription support is a programming error.
    void Init(TObject* container, const ClassInfo* instanceClass, std::uint8_t originMask);
    void SetOnCreated(TInstanceHandler handler);
    void SetOnChanged(TChangedHandler handler);
    void SetOnDestroyed(TInstanceHandler handler);
    // Tells the created handler of every instance already in the container.
    void NotifyExisting();
    void Finalize();

private:
    void Resubscribe(TVfcSubscription& subscription, bool assigned, TVfcInstanceState state,
                     TVfcNotificationHandler forward);
    void HandleCreated(TObject* sender, const TVfcNotification& notification);
    void HandleChanged(TObject* sender, const TVfcNotification& notification);
    void HandleDestroyed(TObject* sender, const TVfcNotification& notification);
};

} // namespace Vek
