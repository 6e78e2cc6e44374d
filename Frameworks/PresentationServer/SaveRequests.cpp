/*
 * Follows one stored save request until the renderer deletes it or answers with a failure event.
 * FRequest is the state: set while waiting, null once ended. Failed and Removed both clear it
 * before calling OnEnded, so whichever comes first ends the request and the other returns at once.
 */
#include "Frameworks/PresentationServer/SaveRequests.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

TVpsSaveRequest::TVpsSaveRequest(TVfcStorageAbstractClient& client, const std::string& fileName,
                                 TVfcByteDynArray data)
    : FClient(client)
{
    FRequest = client.AddInstance(
        std::make_unique<TVfpDialogSaveExecute>(fileName, std::move(data), TVfpDialogSaveExecute::Overwrite));
    // Only the renderer's doing counts: origin 1, a change passed on through the storage.
    VpsSubscribeCreated(client, TVfpDialogSaveFailedEvent::StaticClassInfo(), "Sender", FRequest, 2,
                        TVfcNotificationHandler::Bind<&TVpsSaveRequest::Failed>(this), FFailed);
    VpsSubscribeInstance(client, FRequest, vfcInstanceDestroyed, 2,
                         TVfcNotificationHandler::Bind<&TVpsSaveRequest::Removed>(this), FRemoved);
}

TVpsSaveRequest::~TVpsSaveRequest()
{
    // Without a store there is nothing left to unsubscribe from.
    if (!FClient.Storage()) return;
    VfcUnsubscribe(FFailed, &FClient);
    VfcUnsubscribe(FRemoved, &FClient);
}

void TVpsSaveRequest::Failed(TObject*, const TVfcNotification& notification)
{
    if (!FRequest) return;
    // Copied, because the event is gone by the time OnEnded is called.
    const std::string reason = static_cast<TVfpDialogSaveFailedEvent*>(notification.Instance)->Reason;
    TVfpDialogSaveExecute* request = FRequest;
    // Cleared before the deletion, so that Removed, if it hears of it, does not report the file as
    // written.
    FRequest = nullptr;
    // The answer goes with the request.
    VfcInTransaction(FClient, [&] {
        if (FClient.ContainsInstance(request)) FClient.DeleteInstance(request);
    });
    if (OnEnded) OnEnded(false, reason);
}

void TVpsSaveRequest::Removed(TObject*, const TVfcNotification&)
{
    if (!FRequest) return;
    FRequest = nullptr;
    if (OnEnded) OnEnded(true, std::string());
}

} // namespace Vek
