#pragma once
// A presentation store with the server's reacting client and a rendering
// application on a real main window, for the tests of the renderers: the test
// plays the server, writing model objects through its client, and watches the
// widgets and the events the renderers post back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Registration.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

namespace Vek::Testing {

// Processes events until the condition holds or the time is up. Between
// events the thread sleeps: a wait that spun took a whole core from the test
// running beside it, which on a two-core machine doubled both. The tick wakes
// it for conditions that other threads change without posting an event.
//
// A modal window opened during the wait runs its own loop under it, and one
// that nobody answers would hold the wait past its time until the test
// program is killed: once the time is up, each modal window still open is
// named as a failure and closed, and the wait goes on to its end.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    QTimer tick;
    tick.start(2);
    // A wait made from inside a modal window's loop leaves that window to
    // whoever made it.
    const QPointer<QWidget> outer = QApplication::activeModalWidget();
    QTimer overdue;
    QObject::connect(&overdue, &QTimer::timeout, [&] {
        if (std::chrono::steady_clock::now() <= until) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == outer) return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        ADD_FAILURE() << "a modal window was left open past a wait of " << limit.count() << " ms, closed: \""
                      << modal->windowTitle().toStdString() << "\" "
                      << (box ? box->text().toStdString() : std::string(modal->metaObject()->className()));
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
    });
    overdue.start(50);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

class RenderingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCore();
        Window.resize(640, 400);
        App = std::make_unique<TVprApplication>(&Window, Presentation, std::string());
    }
    void TearDown() override
    {
        App.reset();
        TVprApplication::OnError = nullptr;
    }

    // Adds a model object as the server does, in one commit.
    template <class T>
    T* Add(std::unique_ptr<T> instance)
    {
        return VfcInTransaction(Server, [&] { return Server.AddInstance(std::move(instance)); });
    }
    // Changes a model object as the server does, in one commit.
    template <class T, class F>
    void Change(T* instance, F&& change)
    {
        VfcInTransaction(Server, [&] {
            change(*instance);
            Server.UpdateInstance(instance);
        });
    }
    void Delete(TObject* instance)
    {
        VfcInTransaction(Server, [&] { Server.DeleteInstance(instance); });
    }

    // A form with the given content, as the server's main form makes it.
    TVfpForm* AddForm(const char* caption, TVfpControl* content = nullptr)
    {
        return VfcInTransaction(Server, [&] {
            auto form = std::make_unique<TVfpForm>();
            form->Caption = caption;
            TVfpForm* stored = Server.AddInstance(std::move(form));
            if (content) stored->SetControl(Server, content);
            return stored;
        });
    }

    // The renderer the application keeps for `model`; nil when it has none of class R.
    template <class R>
    R* RendererOf(const void* model) const
    {
        TVprAbstractRenderer* renderer = nullptr;
        return App->InstanceMapper().TryGetTarget(model, renderer) ? dynamic_cast<R*>(renderer) : nullptr;
    }
    // Shows `model` as the content of a form in the shown main window.
    void ShowOnForm(TVfpControl* model)
    {
        AddForm("Окно", model);
        Window.show();
        Flush();
    }

    // Runs the flushes the renderers queued.
    static void Flush()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    template <class T>
    std::vector<T*> Instances()
    {
        std::vector<T*> found;
        for (TObject* o : Server.GetInstances(T::StaticClassInfo()))
            if (auto* t = dynamic_cast<T*>(o)) found.push_back(t);
        return found;
    }

    TVfcStorage Presentation{BuildPresentationCatalogue()};
    TVfcStorageClient Server{Presentation, TVfcStorageAbstractClient::vfcClientReacting};
    QMainWindow Window;
    std::unique_ptr<TVprApplication> App;
};

} // namespace Vek::Testing
