/*
 * Starts, restarts and tears down the program's main form inside its window, shows the key help
 * and holds back a close while changes are unsaved. A start builds a chain in which each link uses
 * the one before: store, application, client, main form. The release takes it apart with the store
 * last, and serves the destructor, an exit request and a failed start alike. A start that fails
 * reports its error and posts a message for another one.
 */
#include "UI/MainForm.h"

#include <QKeySequence>
#include <QMessageBox>
#include <QShortcut>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Log.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Dialogs.h"
#include "Frameworks/PresentationRendering/Renderers/Dialogs.h"
#include "Presentation/MainForm.h"
#include "UI/Registration.h"

namespace Vek {

TVfhDelmaroUIMainForm::TVfhDelmaroUIMainForm(std::vector<std::string> parameters,
                                             TVfhCaDeviceIOSerialPortsScanner* scanner)
    : FParameters(std::move(parameters)), FScanner(scanner)
{
    // The program's message boxes carry its title, not the name of its file,
    // and Qt's own dialogs speak its language.
    TVprDialogs::Instance()->SetProgramTitle(TVfhDelmaroMainForm::TitleText({}, {}));
    VprInstallQtTranslations();
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(); });
}

// The key names are looked up as the text is built, so the help shows the bindings in force on
// this platform.
std::string TVfhDelmaroUIMainForm::HelpText()
{
    // Several bindings are joined, so Ctrl+O and F3 would read "Ctrl+O, F3"; an empty list gives
    // an empty string.
    auto keys = [](const QList<QKeySequence>& list) {
        QStringList names;
        for (const QKeySequence& k : list) names << k.toString(QKeySequence::NativeText);
        return names.join(QStringLiteral(", ")).toStdString();
    };
    auto standard = [&](QKeySequence::StandardKey key) { return keys(QKeySequence::keyBindings(key)); };
    // Creation is looked up by the action's category with a blank control, the other commands by
    // the control's caption with a blank action.
    TVfpAction create;
    create.Category = "Новый";
    auto command = [&](const char* caption) {
        TVfpAction action;
        TVfpActionControl control;
        control.Caption = caption;
        return keys(VfhWorkbenchShortcuts(action, control));
    };
    TVfpActionControl none;
    return "Подключите устройство: когда программа найдёт его на линии, в списке «Новый» появится кнопка "
           "с его названием и портом. Вычитайте настройки из устройства, измените их на страницах "
           "(изменения на странице принимаются кнопкой «Применить») и запишите в устройство. "
           "Настройки можно сохранить в файл и открыть из файла.\n\n"
           "Клавиши:\n" +
           keys(VfhWorkbenchShortcuts(create, none)) + " — новое устройство\n" + command("Открыть") +
           " — открыть настройки из файла\n" + command("Сохранить шаблон") + " — сохранить настройки в файл\n" +
           command("Вычитать") + " — вычитать настройки из устройства\n" + command("Записать") +
           " — записать настройки в устройство\n" + standard(QKeySequence::HelpContents) + " — эта справка";
}

void TVfhDelmaroUIMainForm::ShowHelp()
{
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Справка"),
                                QString::fromStdString(HelpText()), QMessageBox::Close, this);
    box->setObjectName(QStringLiteral("vekHelp"));
    // Nobody keeps the pointer: the box deletes itself once closed, or goes with this window, its
    // parent.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

TVfhDelmaroUIMainForm::~TVfhDelmaroUIMainForm()
{
    // An exception leaving a destructor would end the program, so it is logged instead.
    try {
        ReleaseMainForm();
    } catch (const std::exception& e) {
        TVfcLog::Instance()->LogError(std::string("Releasing the main form failed: ") + e.what());
    }
}

void TVfhDelmaroUIMainForm::Initialize()
{
    // Counts attempts, failed ones included.
    ++FStartCount;
    try {
        FStore = std::make_unique<TVfcStorage>(BuildPresentationCatalogue());
        CreateApplication(*FStore);
        FClient = std::make_unique<TVfcStorageClient>(*FStore, TVfcStorageAbstractClient::vfcClientReacting);
        VfcInTransaction(*FClient, [&] {
            FMainForm = std::make_unique<TVfhDelmaroMainForm>(*FClient, FParameters, FScanner);
        });
    } catch (const Exception& e) {
        // The failure may have come at any step, so whatever was built goes first, before the
        // message box runs an event loop of its own over a half-made form.
        ReleaseMainForm();
        // A file named on the command line that failed to open fails the
        // same way every time: the next start goes without it.
        FParameters.clear();
        if (OnStartError)
            OnStartError(e.Message());
        else
            QMessageBox::critical(this, QString::fromStdString(TVprDialogs::Instance()->ProgramTitle()),
                                  QString::fromStdString(e.Message()));
        PostStartMessage();
    }
}

// May be called repeatedly or after a partial start: each member is tested or may be null. A form
// implies a client, since the client is made first.
void TVfhDelmaroUIMainForm::ReleaseMainForm()
{
    // No renderer may outlive the store.
    ReleaseApplication();
    if (FMainForm) {
        VfcInTransaction(*FClient, [&] {
            // Moving it out empties the member before the destructor runs, so code called
            // meanwhile finds no form rather than a dying one.
            std::unique_ptr<TVfhDelmaroMainForm> form = std::move(FMainForm);
            form.reset();
        });
    }
    std::unique_ptr<TVfcStorageClient> client = std::move(FClient);
    client.reset();
    std::unique_ptr<TVfcStorage> store = std::move(FStore);
    store.reset();
}

void TVfhDelmaroUIMainForm::ExitRequested() { ReleaseMainForm(); }

// With unsaved changes the first query answers no and asks the user; the confirmed answer sets the
// flag and queues a second close, which the flag lets through.
void TVfhDelmaroUIMainForm::FormCloseQuery(bool& canClose)
{
    canClose = FCloseConfirmed || !FMainForm || !FMainForm->Modified();
    if (canClose) return;
    // Asked as before the configuration is replaced: kept first (saved, or
    // written to a device that keeps no file), dropped, or the window stays.
    VfcInTransaction(*FClient, [&] {
        // If the callback is not run, the flag stays unset and the next close asks again.
        FMainForm->ReplacePane([this] {
            FCloseConfirmed = true;
            // The window closes once the answer's own commit is over.
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        });
    });
}

} // namespace Vek
