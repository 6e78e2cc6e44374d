// A tool bar as the program runs it: the server's tool bar objects on a main
// form, the rendering application on a real window, and the question a
// confirmed button asks answered in the message box the user sees.
#include "Frameworks/PresentationRendering/Renderers/ToolBar.h"

#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Qt/ToolBar.h"
#include "Frameworks/PresentationRendering/Registration.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"
#include "Frameworks/PresentationServer/ToolBars.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMessageBox>

#include <chrono>
#include <thread>

namespace Vek {
namespace {

// Counts the calls that reach the server's click handler, which is how the test sees whether a
// click got past the question.
struct TClicks {
    int Count = 0;
    void On(TObject*) { ++Count; }
};

// Joins both sides in one process: the server objects are created in a transaction, and the
// rendering application shows them in Window. Events must be pumped before a change on one side
// can be seen on the other.
class ToolBarEndToEnd : public Testing::PresentationFixture {
protected:
    void SetUp() override
    {
        RegisterPresentationRendering();
        // The handler is static and captures this fixture, so TearDown has to clear it before the
        // fixture is gone.
        TVprApplication::OnError = [this](const std::string& message) { Errors.push_back(message); };
        Window.resize(640, 400);
        App = std::make_unique<TVprApplication>(&Window, Presentation, std::string());
        Form = MakeMainForm(DomainClient);
        Button = VfcInTransaction(Server, [&] {
            auto bar = std::make_unique<TVpsToolBar>(*Form->Application());
            auto* section = new TVpsToolSection(*bar, "Правка");
            auto* group = new TVpsToolGroup(*section);
            auto* button = new TVpsToolButton(*group, "Удалить", nullptr, "Удалить выбранное", 0, true);
            button->OnClick = TVpsNotifyEvent::Bind<&TClicks::On>(&Clicks);
            button->SetConfirmation("Удалить выбранные объекты?");
            Form->SetChild(std::move(bar));
            return button;
        });
        Window.show();
        Pump();
    }
    void TearDown() override
    {
        // The form is removed in a transaction while the rendering application still exists, and
        // only then is the application destroyed.
        VfcInTransaction(Server, [&] { Form.reset(); });
        App.reset();
        TVprApplication::OnError = nullptr;
    }
    static void Pump()
    {
        // Handling one event may queue another, so a single pass could leave work undone.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // Searches the window again on each call instead of keeping a pointer, since the control may
    // be replaced. Null means that no item has the caption.
    QAbstractButton* RenderedButton()
    {
        for (auto* bar : Window.findChildren<TVprToolBar*>())
            for (int i = 0; i < bar->ItemCount(); ++i)
                if (bar->Item(i)->Caption() == QStringLiteral("Удалить"))
                    return qobject_cast<QAbstractButton*>(bar->Item(i)->Control());
        return nullptr;
    }
    // Clicks the button and answers the question; true when the box showed.
    bool ClickAndAnswer(QMessageBox::StandardButton answer)
    {
        bool asked = false;
        // The answer is arranged before the click, so it is ready whenever the box opens. The box
        // is answered even if its text is wrong, but asked then stays false and the test fails.
        Testing::AnswerModal<QMessageBox>([&](QMessageBox* box) {
            asked = box->text() == QStringLiteral("Удалить выбранные объекты?");
            box->button(answer)->click();
        });
        RenderedButton()->click();
        // The question runs as a queued call; wait, bounded, for its answer.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!asked && std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::yield();
        }
        // Lets the effect of the answer reach the server before the caller reads the click count.
        Pump();
        return asked;
    }

    QMainWindow Window;
    std::unique_ptr<TVprApplication> App;
    std::unique_ptr<TVpsMainForm> Form;
    TVpsToolButton* Button = nullptr;
    TClicks Clicks;
    std::vector<std::string> Errors;
};

// Refusing first and agreeing second shows that the refused click is not kept: the count goes from
// 0 to exactly 1.
TEST_F(ToolBarEndToEnd, AConfirmedButtonRunsOnlyWhenTheUserSaysYes)
{
    ASSERT_NE(RenderedButton(), nullptr);
    EXPECT_EQ(RenderedButton()->text(), QStringLiteral("Удалить"));

    ASSERT_TRUE(ClickAndAnswer(QMessageBox::No));
    EXPECT_EQ(Clicks.Count, 0);
    ASSERT_TRUE(ClickAndAnswer(QMessageBox::Yes));
    EXPECT_EQ(Clicks.Count, 1);
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace Vek
