#pragma once
// The rendering side's one contact with the presentation store: its own client
// of the store, the renderer of the model form, the renderer factory, the queue
// of work that must not run inside a store notification, and the operations by
// which renderers post the user's input back into the store.
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/PresentationRendering/Mappers/Mappers.h"

class QWidget;

namespace Vek {

class TVfcStorage;
class TVfcStorageClient;
class TVfpControl;
class TVfpEvent;
class TVprAbstractRenderer;

class TVprApplication;

// Binds the core's main-thread queue to the Qt event loop: calls that other
// threads hand to the main thread run as queued calls of the application
// object. Call once at start-up, on the GUI thread, after the QApplication.
void VprBindMainThread();

// Something that lives as long as one rendering application and serves it
// (the audio queue, the plug-in calls): made by a registered factory when the
// application is made, freed before it.
class TVprApplicationExtension {
public:
    virtual ~TVprApplicationExtension() = default;
};
using TVprApplicationExtensionFactory = std::unique_ptr<TVprApplicationExtension> (*)(TVprApplication& application);

// Makes the renderer of one model control, or none (the control is then not
// shown). Registered per exact model class.
using TVprRendererFactory = TVprAbstractRenderer* (*)(TVprApplication& application, TVprAbstractRenderer* parent,
                                                       TVfpControl* model);

// Result codes of an open-file-or-program request.
inline constexpr std::uint8_t VprExecuteDone = 0;
inline constexpr std::uint8_t VprExecuteNotFound = 1;
inline constexpr std::uint8_t VprExecuteAccessDenied = 2;
inline constexpr std::uint8_t VprExecuteFailed = 3;

class TVprApplication : public QObject {
public:
    // `mainWindow` is the program's main window; it outlives the application.
    TVprApplication(QWidget* mainWindow, TVfcStorage& storage, std::string text);
    ~TVprApplication() override;

    // Renderer classes by the exact class of the model they show. A later
    // registration of the same class replaces the earlier one.
    static void RegisterRenderer(const ClassInfo& modelClass, TVprRendererFactory factory);
    static void UnregisterRenderers();
    static void RegisterExtension(TVprApplicationExtensionFactory factory);

    // Shows what a queued call failed with (a message box unless replaced;
    // tests replace it).
    static std::function<void(const std::string&)> OnError;

    QWidget* MainWindow() const noexcept { return FMainWindow; }
    TVfcStorage* Storage() const noexcept { return FStorage; }
    TVfcStorageClient& PresentationClient() const noexcept { return *FPresentationClient; }
    const std::string& Text() const noexcept { return FText; }
    TVprStyleMapper& StyleMapper() noexcept { return FStyleMapper; }
    TVprInstanceMapper& InstanceMapper() noexcept { return FInstanceMapper; }
    TVprAbstractRenderer* ApplicationRenderer() const noexcept { return FApplicationRenderer; }
    const std::vector<TVprAbstractRenderer*>& Renderers() const noexcept { return FRenderers; }
    bool HasRenderer(const TVprAbstractRenderer* renderer) const;

    // Run when the application's client lost its store (a renderer failed
    // while it was told of a commit): the main window then ends the program.
    std::function<void()> OnStoreLost;

    // ---- the user's input --------------------------------------------------
    void BeginChange();
    // Commits (the server's reaction included) with the busy cursor, then
    // gives the focus back to the widget that had it.
    void EndChange();
    void CancelChange();
    // Runs `body` as one change: commits it, or, when the body or the commit
    // fails, cancels it and passes the failure on. A commit that fails leaves
    // the transaction open; cancelling it is what frees the client for the
    // user's next change.
    template <class F>
    void InChange(F&& body)
    {
        BeginChange();
        try {
            body();
            EndChange();
        } catch (...) {
            CancelChange();
            throw;
        }
    }
    // Inserts the event in one change; a failure cancels it and is passed on.
    void PostEvent(std::unique_ptr<TVfpEvent> event);
    // Records a change the renderer already wrote into the model object.
    void PostModelChange(TObject* model);
    // The same without cursor and focus handling.
    void ApplyModelChange(TObject* model);
    // False while a commit of the presentation store is under way: renderers
    // then ignore the widget events their own updates cause.
    bool IsIdle() const noexcept { return !FCommitting; }

    // ---- work after the current notification -------------------------------
    // Queues a call for the next flush; `target` names what the call belongs
    // to, so that it can be voided when the target goes first.
    void Postpone(const void* target, std::function<void()> call);
    // Frees the object after the current notification; the same object twice
    // is freed once.
    void FreeLater(TVprAbstractRenderer* renderer);
    template <class T>
    void FreeLater(T* object)
    {
        DeferFree(object, [object] { delete object; });
    }
    // The same with a free step of the caller's own (which may first write an
    // answer into the store; what it raises is reported like any failed
    // queued call).
    void DeferFree(const void* object, std::function<void()> free);
    // Reports an exception caught where it cannot be passed on (a widget's
    // event handler, a queued call).
    static void HandleException(const std::exception& error);
    // Drops every queued call that belongs to the target.
    void ForgetTarget(const void* target);
    // Runs the queued calls, then the queued frees (the flush the queueing posts).
    void Flush();
    bool FlushPosted() const noexcept { return FFlushPosted; }
    std::size_t PendingCalls() const noexcept { return FPostponedCalls.size(); }
    std::size_t PendingFrees() const noexcept { return FDeferredFrees.size(); }

    // ---- renderers ---------------------------------------------------------
    // The renderer of a model control by its exact class; none for a nil
    // model or a class without renderer.
    TVprAbstractRenderer* CreateRenderer(TVprAbstractRenderer* parent, TVfpControl* model);
    void ReleaseApplicationRenderer();

    bool Destroying() const noexcept { return FDestroying; }

    // Prints a rendered control at once, without a print dialog: a note as
    // its text, any other control as it is drawn. Into a PDF file instead of
    // the default printer when PrintToFile is set (tests).
    void Print(TVprAbstractRenderer& renderer);
    static std::string PrintToFile;

    // Starts a file or program as the request asks; answers its result code.
    static std::uint8_t ExecuteProcess(const std::string& path, const std::string& parameters);

private:
    friend class TVprAbstractRenderer;
    struct TItem {
        const void* Target = nullptr;   // nil once voided
        std::function<void()> Call;
    };

    void AddRenderer(TVprAbstractRenderer* renderer);
    void RemoveRenderer(TVprAbstractRenderer* renderer);
    void PostFlush();
    void StorageCommitting(TVfcStorage* storage, std::uint8_t phase, bool success);
    void StoreLost();

    void FormCreated(TObject* sender, const TVfcNotification& notification);
    void ImagePreviewRequested(TObject* sender, const TVfcNotification& notification);
    void DialogRequested(TObject* sender, const TVfcNotification& notification);
    void ExecuteRequested(TObject* sender, const TVfcNotification& notification);
    void PrintRequested(TObject* sender, const TVfcNotification& notification);
    void RunDialogRequest(TObject* request);
    void RunSaveRequest(TObject* request);
    void RunExecuteProcess(TObject* request);

    QWidget* FMainWindow;
    std::vector<TItem> FPostponedCalls;
    std::vector<TItem> FDeferredFrees;
    bool FFlushPosted = false;
    TVprStyleMapper FStyleMapper;
    TVprAbstractRenderer* FApplicationRenderer = nullptr;
    TVfcStorage* FStorage;
    std::unique_ptr<TVfcStorageClient> FPresentationClient;
    QPointer<QWidget> FSavedFocus;
    bool FCommitting = false;
    std::vector<TVprAbstractRenderer*> FRenderers;
    TVprInstanceMapper FInstanceMapper;
    std::string FText;
    std::vector<TVfcSubscription> FSubscriptions;
    bool FDestroying = false;
    bool FStoreLostPosted = false;
    std::vector<std::vector<TItem>*> FRunning;   // queues being run (flushes may nest)
    std::vector<std::unique_ptr<TVprApplicationExtension>> FExtensions;
};

} // namespace Vek
