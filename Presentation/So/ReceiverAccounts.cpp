/*
 * Keeps a pane's additional information in step with the number of stored accounts. The
 * constructor counts once and subscribes to creations and destructions; after that the handlers
 * move the counts by one and Show rewrites the text. With heldByDevice the counts still follow the
 * store, but after construction the text changes only through DeviceHolds and DeviceUnknown. The
 * pane must outlive this object, whose destructor asks it for the client.
 */
#include "Presentation/So/ReceiverAccounts.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

namespace {

std::int32_t CountOf(TVfcStorageAbstractClient& client, const ClassInfo& cls)
{
    std::int32_t count = 0;
    for (TObject* o : client.GetInstances(cls))
        if (o->InheritsFrom(cls)) ++count;
    return count;
}

} // namespace

TVfhSoReceiverAccounts::TVfhSoReceiverAccounts(TVfhSoCaDevicePane& pane, const ClassInfo& main,
                                               const ClassInfo* additional, bool heldByDevice)
    : FPane(pane), FHeldByDevice(heldByDevice)
{
    TVfcStorageAbstractClient& client = pane.Client();
    auto on = [&](const ClassInfo& cls, TVfcInstanceState state, TVfcNotificationHandler handler,
                  TVfcSubscription& subscription) {
        TVfcSubscriptionRequest::ForClass(cls).From(&client).OnState(state).WithOrigins(3).SubscribeWithOrigins(
            handler, subscription);
    };
    // Counted before subscribing: the assignment would overwrite whatever a handler had already
    // added.
    FMain = CountOf(client, main);
    on(main, vfcInstanceCreated, TVfcNotificationHandler::Bind<&TVfhSoReceiverAccounts::MainAdded>(this), FMainAdded);
    on(main, vfcInstanceDestroyed, TVfcNotificationHandler::Bind<&TVfhSoReceiverAccounts::MainRemoved>(this),
       FMainRemoved);
    // Without an additional class its count stays 0, so the text shows the main accounts alone.
    if (additional) {
        FAdditional = CountOf(client, *additional);
        on(*additional, vfcInstanceCreated,
           TVfcNotificationHandler::Bind<&TVfhSoReceiverAccounts::AdditionalAdded>(this), FAdditionalAdded);
        on(*additional, vfcInstanceDestroyed,
           TVfcNotificationHandler::Bind<&TVfhSoReceiverAccounts::AdditionalRemoved>(this), FAdditionalRemoved);
    }
    // Set directly, inside the caller's transaction; Show, run from notifications, wraps its own.
    FPane.SetAdditionalInfo(FHeldByDevice ? std::string() : Text(FMain, FAdditional));
}

TVfhSoReceiverAccounts::~TVfhSoReceiverAccounts()
{
    // All four are passed, also the additional pair that the constructor may have left
    // unsubscribed.
    TVfcStorageAbstractClient* client = &FPane.Client();
    for (TVfcSubscription* s : {&FMainAdded, &FMainRemoved, &FAdditionalAdded, &FAdditionalRemoved})
        VfcUnsubscribe(*s, client);
}

std::string TVfhSoReceiverAccounts::Text(std::int32_t main, std::int32_t additional)
{
    if (main + additional <= 0) return {};
    std::string text = "Аккаунты: " + std::to_string(main + additional);
    // The additional accounts are part of the total: 2 main and 3 additional read "Аккаунты: 5, 3
    // дополнительных".
    if (additional > 0) text += ", " + std::to_string(additional) + " дополнительных";
    return text;
}

void TVfhSoReceiverAccounts::Show()
{
    // The configuration's count changes what the receiver holds only once
    // written.
    if (FHeldByDevice) return;
    VfcInTransaction(FPane.PresentationClient(), [&] { FPane.SetAdditionalInfo(Text(FMain, FAdditional)); });
}

void TVfhSoReceiverAccounts::DeviceHolds()
{
    // The counts followed the store even while Show returned early, so no recount is needed here.
    if (FHeldByDevice) FPane.SetAdditionalInfo(Text(FMain, FAdditional));
}

void TVfhSoReceiverAccounts::DeviceUnknown()
{
    if (FHeldByDevice) FPane.SetAdditionalInfo(std::string());
}

void TVfhSoReceiverAccounts::MainAdded(TObject*, const TVfcNotification&)
{
    ++FMain;
    Show();
}
void TVfhSoReceiverAccounts::MainRemoved(TObject*, const TVfcNotification&)
{
    --FMain;
    Show();
}
void TVfhSoReceiverAccounts::AdditionalAdded(TObject*, const TVfcNotification&)
{
    ++FAdditional;
    Show();
}
void TVfhSoReceiverAccounts::AdditionalRemoved(TObject*, const TVfcNotification&)
{
    --FAdditional;
    Show();
}

} // namespace Vek
