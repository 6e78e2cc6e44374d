/*
 * Connects the presentation model in a store to the widgets that show it. Notifications of new
 * forms, previews, dialogs, process starts and print requests arrive through a storage client;
 * forms get a renderer at once, while dialogs and process starts are queued until the notification
 * is over. User actions go back as transactions on the same client. Two queues, one of calls and
 * one of frees, are emptied by Flush from the event loop, and ForgetTarget cancels entries whose
 * object has gone. Losing the store drops the queued calls and releases the form's renderer.
 */
#include "Frameworks/PresentationRendering/Classes/Application.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Log.h"
#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Events.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/Presentation/Images.h"
#include "Frameworks/Presentation/Printing.h"
#include "Frameworks/PresentationRendering/Classes/Renderers.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Media/Images.h"
#include "Frameworks/PresentationRendering/Qt/StaticText.h"
#include "Frameworks/PresentationRendering/Renderers/ApplicationRenderer.h"
#include "Frameworks/PresentationRendering/Renderers/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <map>

namespace Vek {

namespace {

// The map is a local static, so it exists on first use even when a renderer is registered during
// static initialization. The key is the address of the class info, so a lookup matches the exact
// class.
std::map<const ClassInfo*, TVprRendererFactory>& Factories()
{
    static std::map<const ClassInfo*, TVprRendererFactory> factories;
    return factories;
}

// Kept in order of registration, which is the order in which the constructor creates the
// extensions.
std::vector<TVprApplicationExtensionFactory>& ExtensionFactories()
{
    static std::vector<TVprApplicationExtensionFactory> factories;
    return factories;
}

// Exceptions that leave a queued call end there: they are logged and shown,
// as the event loop cannot pass them on.
void ReportException(const char* what)
{
    // Logged first, so the message is kept even if the handler or the dialog fails.
    TVfcLog::Instance()->LogError(std::string("Rendering: ") + what);
    if (TVprApplication::OnError)
        TVprApplication::OnError(what);
    else
        TVprDialogs::Instance()->Confirm({}, what, 2, 3, 1);
}

// Writes the file beside its target and renames it over the target, so a
// failed write never leaves half a file; empty when written, else why not,
// in the user's words: what stands in the way where it can be seen (a
// missing folder, one without the right to write, a folder by the file's
// name), else what the system said.
std::string WriteWholeFile(const std::string& fileName, const TVfcByteDynArray& data)
{
    const QString name = QString::fromStdString(fileName);
    QSaveFile file(name);
    // Cleared so that a code left by some earlier call is not taken for the reason of this
    // failure.
    errno = 0;
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        const auto size = static_cast<qint64>(data.size());
        // A short write counts as a failure and skips commit, which leaves an existing target file
        // as it was.
        written = file.write(reinterpret_cast<const char*>(data.data()), size) == size && file.commit();
    }
    if (written) return {};
    // Saved at once, because the file checks below make system calls that can change errno.
    const int error = errno;
    const QFileInfo target(name);
    const QString folderPath = target.absolutePath();
    const QFileInfo folder(folderPath);
    const std::string folderName = "«" + QDir::toNativeSeparators(folderPath).toStdString() + "»";
    // The missing folder is tested first: isDir is also false for a folder that does not exist,
    // and the next line would then give the wrong reason.
    if (!folder.exists()) return "папка " + folderName + " не существует";
    if (!folder.isDir()) return folderName + " не папка";
    if (target.isDir()) return "под этим именем уже есть папка";
    if (target.exists() && !target.isWritable()) return "файл защищен от записи";
    if (!folder.isWritable()) return "нет права на запись в папку " + folderName;
    switch (error) {
    case ENOSPC: return "на диске нет места";
    case EDQUOT: return "превышена квота диска";
    case EROFS: return "диск доступен только для чтения";
    case EACCES:
    case EPERM: return "нет права на запись";
    case ENAMETOOLONG: return "слишком длинное имя файла";
    case EIO: return "ошибка ввода-вывода диска";
    default: break;
    }
    // Codes without a text of their own are shown as a number; zero means the system gave no
    // reason, so no number is added.
    return error ? "ошибка записи, код " + std::to_string(error) : std::string("ошибка записи");
}

} // namespace

// When set, it replaces the message box in ReportException; the log entry is written either way.
std::function<void(const std::string&)> TVprApplication::OnError;
// When not empty, Print writes a PDF to this path instead of using a printer.
std::string TVprApplication::PrintToFile;

void VprBindMainThread()
{
    // Must run on the thread that is to count as the main one. The hook posts to qApp, so a
    // QApplication has to exist by the time the first call is handed over.
    TVfcMainThread::BindMainThread();
    TVfcMainThread::Instance()->SetWakeUpHook([](TVfcMainThreadCall call) {
        QMetaObject::invokeMethod(
            qApp,
            [call] {
                try {
                    call();
                } catch (const std::exception& e) {
                    // The error is logged without a message box, and it must not travel further
                    // into the event loop.
                    TVfcLog::Instance()->LogError(std::string("Main-thread call failed: ") + e.what());
                }
            },
            Qt::QueuedConnection);
    });
}

void TVprApplication::HandleException(const std::exception& error) { ReportException(error.what()); }

void TVprApplication::RegisterRenderer(const ClassInfo& modelClass, TVprRendererFactory factory)
{
    // Registering the same class again replaces its earlier factory.
    Factories()[&modelClass] = factory;
}

void TVprApplication::UnregisterRenderers() { Factories().clear(); }

void TVprApplication::RegisterExtension(TVprApplicationExtensionFactory factory)
{
    if (factory) ExtensionFactories().push_back(factory);
}

TVprApplication::TVprApplication(QWidget* mainWindow, TVfcStorage& storage, std::string text)
    : FMainWindow(mainWindow), FStorage(&storage), FText(std::move(text))
{
    VFC_ASSERT(mainWindow != nullptr);
    FPostponedCalls.reserve(64);
    FDeferredFrees.reserve(256);
    FRenderers.reserve(16);
    // Bound before the client exists, which is why StorageCommitting checks FPresentationClient
    // for null.
    storage.AddCommittingHandler(TVfcStorageCommittingEvent::Bind<&TVprApplication::StorageCommitting>(this));
    FPresentationClient = std::make_unique<TVfcStorageClient>(storage);

    // Asks for newly created instances of one class and keeps the subscription, since the handlers
    // are bound to this object and must be cancelled before it goes.
    auto subscribe = [&](const ClassInfo& cls, TVfcNotificationHandler handler) {
        TVfcSubscription subscription;
        TVfcSubscriptionRequest::ForClass(cls)
            .From(FPresentationClient.get())
            .OnState(vfcInstanceCreated)
            .WithOrigins(2)
            .SubscribeWithOrigins(handler, subscription);
        FSubscriptions.push_back(subscription);
    };
    subscribe(TVfpForm::StaticClassInfo(), TVfcNotificationHandler::Bind<&TVprApplication::FormCreated>(this));
    subscribe(TVfpImagePreview::StaticClassInfo(),
              TVfcNotificationHandler::Bind<&TVprApplication::ImagePreviewRequested>(this));
    subscribe(TVfpDialogExecuteEvent::StaticClassInfo(),
              TVfcNotificationHandler::Bind<&TVprApplication::DialogRequested>(this));
    subscribe(TVfpDialogSaveExecute::StaticClassInfo(),
              TVfcNotificationHandler::Bind<&TVprApplication::DialogRequested>(this));
    subscribe(TVfpExecuteProcess::StaticClassInfo(),
              TVfcNotificationHandler::Bind<&TVprApplication::ExecuteRequested>(this));
    subscribe(TVfpPrintControlEvent::StaticClassInfo(),
              TVfcNotificationHandler::Bind<&TVprApplication::PrintRequested>(this));

    if (mainWindow->isMinimized()) mainWindow->showNormal();
    // Extensions come last, so a factory receives an application whose client and subscriptions
    // are ready. A factory may return null to add nothing.
    for (const TVprApplicationExtensionFactory& factory : ExtensionFactories())
        if (auto extension = factory(*this)) FExtensions.push_back(std::move(extension));
}

TVprApplication::~TVprApplication()
{
    FDestroying = true;
    // The form's renderer goes first, while the client and the queues still work; whatever it
    // queues for freeing is run further down.
    ReleaseApplicationRenderer();
    while (!FExtensions.empty()) FExtensions.pop_back();
    // A client cut off from its store has nothing left to unsubscribe from.
    if (FPresentationClient->Storage())
        for (TVfcSubscription& s : FSubscriptions) VfcUnsubscribe(s, FPresentationClient.get());
    FSubscriptions.clear();
    TVprIconsManager::Instance()->Clear();
    // Queued calls are dropped; queued frees still run, so nothing is lost.
    FPostponedCalls.clear();
    // Repeated until the queue stays empty, because freeing one object may queue others. Each
    // round works on a swapped-out batch, so new entries do not disturb the loop.
    while (!FDeferredFrees.empty()) {
        std::vector<TItem> frees;
        frees.swap(FDeferredFrees);
        // Makes the batch visible to ForgetTarget and DeferFree while it runs.
        FRunning.push_back(&frees);
        for (TItem& item : frees)
            if (item.Target) {
                const std::function<void()> free = std::move(item.Call);
                item.Target = nullptr;
                free();
            }
        FRunning.pop_back();
    }
    // Renderers nobody released (none when every renderer hangs below the
    // form's) are freed last, while the client is still there; each ends its
    // subscriptions through its own class first, which its destructor cannot.
    while (!FRenderers.empty()) {
        // The loop ends only if deleting a renderer also removes it from FRenderers, which is what
        // RemoveRenderer does.
        TVprAbstractRenderer* renderer = FRenderers.back();
        if (renderer->Subscribed() && FPresentationClient->Storage()) {
            // An exception here is swallowed so that the renderer is still deleted and the
            // teardown goes on.
            try {
                renderer->Unsubscribe();
            } catch (...) {
            }
        }
        delete renderer;
    }
    FInstanceMapper.Clear(false);
    FPresentationClient.reset();
    FStorage->RemoveCommittingHandler(
        TVfcStorageCommittingEvent::Bind<&TVprApplication::StorageCommitting>(this));
}

bool TVprApplication::HasRenderer(const TVprAbstractRenderer* renderer) const
{
    // Compares addresses without touching the object, so a pointer kept from earlier can be
    // tested.
    return renderer && std::find(FRenderers.begin(), FRenderers.end(), renderer) != FRenderers.end();
}

void TVprApplication::AddRenderer(TVprAbstractRenderer* renderer) { FRenderers.push_back(renderer); }

void TVprApplication::RemoveRenderer(TVprAbstractRenderer* renderer)
{
    // Clears every place that could still lead to the renderer: the list, the form's renderer and
    // the queued work aimed at it.
    std::erase(FRenderers, renderer);
    if (FApplicationRenderer == renderer) FApplicationRenderer = nullptr;
    ForgetTarget(renderer);
}

// ---------------------------------------------------------------------------

void TVprApplication::BeginChange() { FPresentationClient->BeginTransaction(); }

void TVprApplication::CancelChange() { FPresentationClient->CancelTransaction(); }

void TVprApplication::EndChange()
{
    // Noted before the commit, because handlers run by it may disable, hide or replace widgets and
    // so move the focus.
    FSavedFocus = QApplication::focusWidget();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Shared by the normal and the failing path: override cursors stack, so a missed restore would
    // leave the wait cursor on.
    auto restore = [this] {
        QApplication::restoreOverrideCursor();
        QWidget* focus = FSavedFocus.data();
        // The focus returns only to a widget that can still take it and does not have it already.
        if (focus && focus->isVisible() && focus->isEnabled() && focus->focusPolicy() != Qt::NoFocus &&
            QApplication::focusWidget() != focus)
            focus->setFocus(Qt::OtherFocusReason);
    };
    try {
        FPresentationClient->EndTransaction();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TVprApplication::PostEvent(std::unique_ptr<TVfpEvent> event)
{
    // The event is moved to the client, so the caller no longer owns it.
    InChange([&] { FPresentationClient->AddInstance(std::move(event)); });
}

void TVprApplication::PostModelChange(TObject* model)
{
    InChange([&] { FPresentationClient->UpdateInstance(model); });
}

void TVprApplication::ApplyModelChange(TObject* model)
{
    // Commits directly instead of through EndChange, so there is no wait cursor and no focus
    // handling. A failed update or commit cancels the transaction and reaches the caller.
    BeginChange();
    try {
        FPresentationClient->UpdateInstance(model);
        FPresentationClient->EndTransaction();
    } catch (...) {
        CancelChange();
        throw;
    }
}

// ---------------------------------------------------------------------------

void TVprApplication::PostFlush()
{
    // One posted flush serves everything queued before it runs, so further requests post nothing.
    if (FFlushPosted) return;
    FFlushPosted = true;
    QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
}

void TVprApplication::Postpone(const void* target, std::function<void()> call)
{
    // The target serves as the key by which ForgetTarget cancels the call; it must not be null, as
    // Flush skips such entries. One target may have several calls waiting.
    FPostponedCalls.push_back({target, std::move(call)});
    PostFlush();
}

void TVprApplication::FreeLater(TVprAbstractRenderer* renderer)
{
    DeferFree(renderer, [renderer] { delete renderer; });
}

void TVprApplication::DeferFree(const void* object, std::function<void()> free)
{
    VFC_ASSERT(object != nullptr);
    // An object must be freed once, so a second request is ignored whether the first one still
    // waits in the queue or sits in a batch being run.
    auto queued = [object](const std::vector<TItem>& items) {
        return std::any_of(items.begin(), items.end(), [object](const TItem& i) { return i.Target == object; });
    };
    if (queued(FDeferredFrees)) return;
    for (const std::vector<TItem>* running : FRunning)
        if (queued(*running)) return;
    FDeferredFrees.push_back({object, std::move(free)});
    PostFlush();
}

void TVprApplication::ForgetTarget(const void* target)
{
    if (!target) return;
    // Entries are blanked and not erased, because Flush or the destructor may be walking the same
    // vector further up the stack.
    auto forget = [target](std::vector<TItem>& items) {
        for (TItem& item : items)
            if (item.Target == target) item.Target = nullptr;
    };
    forget(FPostponedCalls);
    // A deferred free whose object is already being destroyed must not run again.
    forget(FDeferredFrees);
    // Batches can nest, for instance when a call opens a modal dialog whose event loop runs
    // another flush, so every active one is searched.
    for (std::vector<TItem>* running : FRunning) forget(*running);
}

void TVprApplication::Flush()
{
    // Reset before any work, so that whatever the calls queue can post a new flush.
    FFlushPosted = false;
    // Calls run before frees. The free queue is taken only after the calls are done, so an object
    // that a call hands to DeferFree is normally freed in the same flush.
    for (std::vector<TItem>* queue : {&FPostponedCalls, &FDeferredFrees}) {
        std::vector<TItem> items;
        items.swap(*queue);
        FRunning.push_back(&items);
        for (TItem& item : items) {
            if (!item.Target) continue;
            // Checked and moved out one by one, since an earlier item may have cancelled this one.
            // Clearing Target marks it as started before the call can lead back here.
            const std::function<void()> call = std::move(item.Call);
            item.Target = nullptr;
            try {
                call();
            } catch (const std::exception& e) {
                // A failure ends just its own call; the remaining items still run.
                ReportException(e.what());
            }
        }
        FRunning.pop_back();
    }
}

// ---------------------------------------------------------------------------

TVprAbstractRenderer* TVprApplication::CreateRenderer(TVprAbstractRenderer* parent, TVfpControl* model)
{
    if (!model) return nullptr;
    const auto& factories = Factories();
    // Looks up the model's exact class: a derived class without its own registration is not served
    // by its base's factory. The caller gets null and has to cope with a control that has no
    // renderer.
    auto it = factories.find(&model->GetClassInfo());
    if (it == factories.end() || !it->second) return nullptr;
    TVprAbstractRenderer* renderer = it->second(*this, parent, model);
    if (renderer) VFC_ASSERT(renderer->Control() != nullptr);
    return renderer;
}

void TVprApplication::ReleaseApplicationRenderer()
{
    if (TVprAbstractRenderer* renderer = FApplicationRenderer) {
        // Cleared before Release, so that code reached from there no longer finds the renderer or
        // releases it twice.
        FApplicationRenderer = nullptr;
        renderer->Release();
    }
}

void TVprApplication::FormCreated(TObject*, const TVfcNotification& notification)
{
    auto* form = dynamic_cast<TVfpForm*>(notification.Instance);
    if (!form) return;
    // One form is shown at a time: the old renderer is released before the new one is made.
    ReleaseApplicationRenderer();
    FApplicationRenderer = TVprAbstractRenderer::Make<TVprApplicationRenderer>(*this, nullptr, form);
}

void TVprApplication::ImagePreviewRequested(TObject*, const TVfcNotification& notification)
{
    auto* request = dynamic_cast<TVfpImagePreview*>(notification.Instance);
    if (!request) return;
    // A preview that cannot be written is reported after this notification:
    // raising inside it would cut the application off the store.
    try {
        auto* preview = new TVprImagePreview(*this, request);
        // The preview is its own key in the queue. The unique_ptr deletes it even when
        // RemoveRequest throws.
        DeferFree(preview, [preview] {
            std::unique_ptr<TVprImagePreview> owned(preview);
            owned->RemoveRequest();
        });
    } catch (const std::exception& e) {
        // Copied, because the exception is gone by the time the postponed call runs.
        const std::string message = e.what();
        Postpone(this, [message] { ReportException(message.c_str()); });
    }
}

void TVprApplication::DialogRequested(TObject*, const TVfcNotification& notification)
{
    TObject* request = notification.Instance;
    // A dialog must not run inside the store's notification. The request is the key, so forgetting
    // it cancels the call.
    Postpone(request, [this, request] { RunDialogRequest(request); });
}

void TVprApplication::ExecuteRequested(TObject*, const TVfcNotification& notification)
{
    TObject* request = notification.Instance;
    Postpone(request, [this, request] { RunExecuteProcess(request); });
}

void TVprApplication::PrintRequested(TObject*, const TVfcNotification& notification)
{
    auto* request = dynamic_cast<TVfpPrintControlEvent*>(notification.Instance);
    if (!request) return;
    TVprAbstractRenderer* renderer = nullptr;
    // The lookup that fills renderer is inside the assertion, so the macro has to evaluate its
    // argument in every build.
    VFC_ASSERT(FInstanceMapper.TryGetTarget(request->Sender, renderer) && renderer);
    Print(*renderer);
}

void TVprApplication::Print(TVprAbstractRenderer& renderer)
{
    QWidget* control = renderer.Control();
    VFC_ASSERT(control != nullptr);
    QPrinter printer(QPrinter::HighResolution);
    if (!PrintToFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(PrintToFile));
    }
    QPainter painter;
    // Without a usable printer the request ends with a log entry and no message box.
    if (!painter.begin(&printer)) {
        TVfcLog::Instance()->LogError("Printing: no printer could be opened");
        return;
    }
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    if (auto* note = dynamic_cast<TVprStaticText*>(control)) {
        // A note prints as its text, in the plain printing font.
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSize(11);
        painter.setFont(font);
        QString text = note->Text();
        // Model texts may break lines with the pair in this order; it becomes a single line feed
        // for drawing.
        text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
        painter.drawText(QRectF(0, 0, page.width(), page.height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         text);
    } else {
        const QPixmap image = control->grab();
        // The smaller ratio keeps the whole picture on the page in proportion: a 1000 by 500
        // picture on a 4000 by 6000 page gives min(4, 12), so 4. The lower bound of 1 avoids
        // dividing by zero for an empty picture.
        const double scale = std::min(page.width() / std::max(1, image.width()), page.height() / std::max(1, image.height()));
        painter.scale(scale, scale);
        painter.drawPixmap(0, 0, image);
    }
    painter.end();
}

void TVprApplication::RunDialogRequest(TObject* request)
{
    // The server may have taken the request back before it could be shown.
    if (!FPresentationClient->Storage() || !FPresentationClient->ContainsInstance(request)) return;
    if (auto* execute = dynamic_cast<TVfpDialogExecuteEvent*>(request)) {
        // The answer is written from the free queue, after this call has returned, and the
        // executor is deleted there even if writing it fails.
        auto* executor = new TVprDialogsExecuteEvent(*this, execute);
        DeferFree(executor, [executor] {
            std::unique_ptr<TVprDialogsExecuteEvent> owned(executor);
            owned->WriteAnswer();
        });
        return;
    }
    VFC_ASSERT(dynamic_cast<TVfpDialogSaveExecute*>(request) != nullptr);
    RunSaveRequest(request);
}

void TVprApplication::RunSaveRequest(TObject* object)
{
    auto* request = static_cast<TVfpDialogSaveExecute*>(object);
    // Whoever made the request may take it back as soon as it is answered:
    // the name told in the box is copied first.
    const QString name = QFileInfo(QString::fromStdString(request->Filename)).fileName();
    std::string failure;
    // The question, the writing and the answer form one change. The failure text lives outside it,
    // so it can be shown once the change is over.
    InChange([&] {
        bool write = false;
        if (request->Mode == TVfpDialogSaveExecute::Overwrite) {
            write = true;
        } else if (request->Mode == TVfpDialogSaveExecute::AskBeforeOverwrite) {
            const QFileInfo target(QString::fromStdString(request->Filename));
            // A target that does not exist needs no question. If the user declines, write stays
            // false and failure stays empty, so the request is deleted and no file is touched.
            write = !target.exists();
            if (!write) {
                const std::string question =
                    target.fileName().toStdString() + " уже существует.\n\rЗаменить его?";
                write = TVprDialogs::Instance()->Confirm("Подтверждение записи файла", question, 0, 0, 2) ==
                        VprDialogResultYes;
            }
        }
        if (write) failure = WriteWholeFile(request->Filename, request->Data);
        // A request carried out (or given up by the user) goes; one that
        // failed stays, answered, for whoever made it.
        if (failure.empty())
            FPresentationClient->DeleteInstance(request);
        else
            FPresentationClient->AddInstance(std::make_unique<TVfpDialogSaveFailedEvent>(request, failure));
    });
    if (!failure.empty())
        ReportException(("Не удалось сохранить файл «" + name.toStdString() + "»: " + failure + ".").c_str());
}

std::uint8_t TVprApplication::ExecuteProcess(const std::string& path, const std::string& parameters)
{
    const QString target = QString::fromStdString(path);
    if (target.contains(QLatin1String("://")))
        return QDesktopServices::openUrl(QUrl(target)) ? VprExecuteDone : VprExecuteFailed;
    const QFileInfo info(target);
    if (target.isEmpty() || !info.exists()) return VprExecuteNotFound;
    if (!info.isReadable()) return VprExecuteAccessDenied;
    // Programs are started directly with their parameters. Other files and folders are opened by
    // the desktop's handler, and the parameters are then unused.
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(QString::fromStdString(parameters)))
                   ? VprExecuteDone
                   : VprExecuteFailed;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? VprExecuteDone : VprExecuteFailed;
}

void TVprApplication::RunExecuteProcess(TObject* object)
{
    // The request may have been withdrawn while the call waited, so membership is checked before
    // the pointer is used.
    if (!FPresentationClient->Storage() || !FPresentationClient->ContainsInstance(object)) return;
    auto* request = static_cast<TVfpExecuteProcess*>(object);
    const std::uint8_t result = ExecuteProcess(request->ExecutableFilePath, request->Parameters);
    // The transaction opens after the start attempt and records its outcome, success or not; the
    // request itself is left in place.
    VfcInTransaction(*FPresentationClient, [&] {
        FPresentationClient->AddInstance(std::make_unique<TVfpExecuteProcessResultEvent>(request, result));
    });
}

// ---------------------------------------------------------------------------

void TVprApplication::StorageCommitting(TVfcStorage*, std::uint8_t phase, bool)
{
    // FCommitting is true from phase 0 until phase 3; the phases between leave it alone.
    if (phase == 0) FCommitting = true;
    if (phase == 3) FCommitting = false;
    // The flag keeps later phases and commits from posting the loss a second time.
    if (FPresentationClient && !FPresentationClient->Storage() && !FStoreLostPosted) {
        // A renderer failed while it was told of this commit and the store
        // cut the client off: nothing queued may run against it any more.
        FStoreLostPosted = true;
        // Queued frees stay: they free released renderers and lose nothing.
        FPostponedCalls.clear();
        // Queued, so renderers are released after the commit has unwound and not from inside it.
        QMetaObject::invokeMethod(this, [this] { StoreLost(); }, Qt::QueuedConnection);
    }
}

void TVprApplication::StoreLost()
{
    // Released first, so the callback meets an application that no longer shows the form.
    ReleaseApplicationRenderer();
    if (OnStoreLost) OnStoreLost();
}

} // namespace Vek
