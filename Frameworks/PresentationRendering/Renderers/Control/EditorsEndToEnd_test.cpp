// An edit control as the program runs it: a domain object in the domain store,
// the server's edit control showing one of its attributes, and the rendering
// application on a real window; typing goes the whole way and back.
#include "Frameworks/PresentationRendering/Renderers/Control/Editors.h"

#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Core/Metadata/Validation.h"
#include <QFrame>
#include <QLabel>

#include <algorithm>
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Registration.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>

namespace Vek {
namespace {

class EditControlEndToEnd : public Testing::PresentationFixture {
protected:
    // What the domain's validation reports, as the workbench hears it.
    struct TMessages {
        // Kept in order of arrival, so back() is the latest report.
        std::vector<std::string> Texts;
        void On(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage& m, TVfcInstanceState state)
        {
            // A message on its way out is also notified; counting it would make a withdrawn
            // complaint look like a new one.
            if (state != vfcInstanceDestroyed) Texts.push_back(m.Text);
        }
    };

    void SetUp() override
    {
        RegisterPresentationRendering();
        // The handler captures this and sits in a static, so TearDown has to clear it before the
        // fixture dies.
        TVprApplication::OnError = [this](const std::string& message) { Errors.push_back(message); };
        Window.resize(640, 400);
        App = std::make_unique<TVprApplication>(&Window, Presentation, std::string());
        Form = MakeMainForm(Validating);
        auto filter = std::make_unique<TVfaFilter>("Крупные");
        filter->TargetClass = &Testing::TTestItem::StaticClassInfo();
        Filter = AddDomain(Validating, std::move(filter));
        Control = VfcInTransaction(Server, [&] {
            auto control =
                std::make_unique<TVpsEditControl>(*Form->Application(), Filter, "$.[PredicateText]", false, true);
            // The raw pointer is taken before the move, because SetChild receives the ownership
            // and the test still needs the control.
            TVpsEditControl* raw = control.get();
            Form->SetChild(std::move(control));
            return raw;
        });
        Window.show();
        // No event loop runs in a test, so the events pending after show() are handled by hand
        // before a test looks for the memo.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The form goes first, in a server transaction, while the rendering application still
        // exists; OnError is cleared last, so errors raised on the way are still collected.
        VfcInTransaction(Server, [&] { Form.reset(); });
        App.reset();
        TVprApplication::OnError = nullptr;
    }
    void Leave(QWidget* widget)
    {
        // Sent straight to the widget, so the handler has run when Leave returns, whether or not
        // the window is active.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(widget, &out);
    }

    // Declared before App, which holds its address, so that it is destroyed after it.
    QMainWindow Window;
    std::unique_ptr<TVprApplication> App;
    std::unique_ptr<TVpsMainForm> Form;
    TVfaFilter* Filter = nullptr;
    TVpsEditControl* Control = nullptr;
    std::vector<std::string> Errors;
    // Has to precede Validating, whose callback is bound to this member's address.
    TMessages Messages;
    TVfcStorageClient Validating{Domain, 0, Current->CoreUser, nullptr,
                                 TVfcMetadataValidationTree::TChangeEvent::Bind<&TMessages::On>(&Messages)};
};

TEST_F(EditControlEndToEnd, TypedTextReachesTheDomainAndARefusedOneShowsTheEditorsMessage)
{
    auto* memo = Window.findChild<QPlainTextEdit*>();
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isVisible());

    QTest::keyClicks(memo, QStringLiteral("[Value] > 5"));
    Leave(memo);
    EXPECT_EQ(Filter->PredicateText, "[Value] > 5");
    EXPECT_TRUE(Errors.empty());

    // A text the domain's editor refuses: the domain reports the editor's
    // own message, and the control shows it once the workbench passes it on.
    memo->selectAll();
    // The selection makes the typing replace the old text; without it the memo would hold both
    // predicates in a row.
    QTest::keyClicks(memo, QStringLiteral("[Value] > (5"));
    Leave(memo);
    ASSERT_FALSE(Messages.Texts.empty());
    const std::string message = Messages.Texts.back();
    // Looks for a byte above 0x7F, as in UTF-8 Cyrillic (D0 9F for П), so a plain ASCII text would
    // fail here.
    EXPECT_TRUE(std::any_of(message.begin(), message.end(), [](char c) { return (c & 0x80) != 0; })) << message;
    EXPECT_TRUE(Errors.empty());

    TVprAbstractRenderer* found = nullptr;
    ASSERT_TRUE(App->InstanceMapper().TryGetTarget(Control->Model(), found));
    auto* renderer = dynamic_cast<TVprEditControlRenderer*>(found);
    ASSERT_NE(renderer, nullptr);
    // The refusal alone does not show the band; it waits for a message instance in the server's
    // store.
    EXPECT_TRUE(renderer->MessagePanel()->isHidden());
    // Plays the workbench's part. The band is checked without handling events in between, so the
    // renderer must react by the time the transaction returns.
    VfcInTransaction(Server, [&] {
        auto shown = std::make_unique<TVfpEditControlValidationMessage>();
        shown->EditControl = Control->Model();
        shown->Severity = TVfpEditControlValidationMessage::Error;
        shown->Hint = message;
        Server.AddInstance(std::move(shown));
    });
    EXPECT_FALSE(renderer->MessagePanel()->isHidden());
    EXPECT_EQ(renderer->MessageLabel()->text().toStdString(), message);
}

} // namespace
} // namespace Vek
