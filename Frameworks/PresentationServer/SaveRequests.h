#pragma once
// A file the server asks the rendering application to write, followed to its
// end. The rendering application writes it after the commit that made the
// request: it removes a request it carried out, and answers one it could not
// carry out with a TVfpDialogSaveFailedEvent, having told the user why.
#include <string>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Rtl/Delegate.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfpDialogSaveExecute;

class TVpsSaveRequest {
public:
    // Adds the request, overwriting without a question, in the caller's
    // transaction of the client.
    TVpsSaveRequest(TVfcStorageAbstractClient& client, const std::string& fileName, TVfcByteDynArray data);
    // Stops listening; a request still unanswered stays for the renderer.
    ~TVpsSaveRequest();
    TVpsSaveRequest(const TVpsSaveRequest&) = delete;
    TVpsSaveRequest& operator=(const TVpsSaveRequest&) = delete;

    TVfpDialogSaveExecute* Request() const noexcept { return FRequest; }
    bool Ended() const noexcept { return FRequest == nullptr; }
    // Heard once: written (the renderer removed the request), or not (the
    // request goes with the renderer's answer, whose reason is passed on).
    // The handler must not destroy this object (it is heard inside the
    // store's notification).
    Delegate<void(bool written, const std::string& reason)> OnEnded;

private:
    void Failed(TObject*, const TVfcNotification& notification);
    void Removed(TObject*, const TVfcNotification& notification);

    TVfcStorageAbstractClient& FClient;
    TVfpDialogSaveExecute* FRequest = nullptr;
    TVfcSubscription FFailed;
    TVfcSubscription FRemoved;
};

} // namespace Vek
