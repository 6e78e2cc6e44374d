/*
 * Runs static texts through a real window: a model goes into the store, its renderer builds the
 * control, and simulated mouse events must come back as click events in the store. Show puts up
 * the model, ControlOf finds the widget drawn for it and ClickAt plays the mouse. The tests cover
 * line splitting, the read-only and custom looks, printing, and clicks that arrive during a
 * commit.
 */
#include "Frameworks/PresentationRendering/Renderers/StaticText.h"

#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Printing.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Qt/StaticText.h"

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

namespace Vek {
namespace {

class VprStaticTextRendererTest : public Testing::RenderingFixture {
protected:
    // The renderers must be registered before Show adds a form, since the factory could not
    // otherwise make one for the text.
    void SetUp() override
    {
        RenderingFixture::SetUp();
        VprRegisterRenderers();
    }

    // The model is filled before it is added, so the first rendering already sees the final
    // values. The returned pointer is the one Add gave back; the local unique_ptr is empty by
    // then. Pending events are processed so that the control is shown before a test asks for line
    // positions.
    TVfpStaticText* Show(const char* text, std::uint8_t type, bool readOnly)
    {
        auto model = std::make_unique<TVfpStaticText>();
        model->Text = text;
        model->TextType = type;
        model->ReadOnly = readOnly;
        TVfpStaticText* stored = Add(std::move(model));
        AddForm("Окно", stored);
        Window.show();
        QCoreApplication::processEvents();
        return stored;
    }
    // Null when no renderer is mapped to the model, so the tests assert the result before using
    // it.
    TVprStaticText* ControlOf(TVfpStaticText* model)
    {
        TVprStaticTextRenderer* renderer = nullptr;
        return App->InstanceMapper().TryGetTarget(model, renderer) ? renderer->TextControl() : nullptr;
    }
    // A move to the same point goes first, so the control has seen the pointer there before the
    // button is pressed. sendEvent delivers it at once, ahead of the click.
    static void ClickAt(TVprStaticText* control, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, at, control->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &move);
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
    }
};

TEST_F(VprStaticTextRendererTest, AClickOnTheSecondLinePostsLineIndexOne)
{
    // "\n\r" separates lines, so this text has two, with indexes 0 and 1.
    TVfpStaticText* model = Show("Зона 1 не задана\n\rЗона 2 не задана", TVfpStaticText::Warning, false);
    TVprStaticText* control = ControlOf(model);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(control->Clickable());
    EXPECT_EQ(control->Lines().size(), 2);
    EXPECT_EQ(control->ColorTop(), QColor(252, 235, 162));
    EXPECT_EQ(control->Icon().width(), 24);

    ClickAt(control, control->LineRect(1).center());
    auto clicks = Instances<TVfpStaticTextClickEvent>();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]->Sender, model);
    EXPECT_EQ(clicks[0]->LineIndex, 1);
}

TEST_F(VprStaticTextRendererTest, CarriageReturnLineFeedStaysOneLine)
{
    // The same two characters the other way round, "\r\n", do not separate lines, so a click
    // anywhere in the text reports index 0.
    TVfpStaticText* model = Show("Одна строка\r\nвсё ещё та же", TVfpStaticText::Information, false);
    TVprStaticText* control = ControlOf(model);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Lines().size(), 1);
    ClickAt(control, control->LineRect(0).center());
    auto clicks = Instances<TVfpStaticTextClickEvent>();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]->LineIndex, 0);
}

TEST_F(VprStaticTextRendererTest, ReadOnlyTextsPostNothingAndEmptyTextsHide)
{
    TVfpStaticText* model = Show("Только для чтения\n\rВторая", TVfpStaticText::Error, true);
    TVprStaticText* control = ControlOf(model);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->ColorBottom(), QColor(254, 171, 171));
    ClickAt(control, QPoint(30, 12));
    EXPECT_TRUE(Instances<TVfpStaticTextClickEvent>().empty());

    // The control fetched earlier is checked again after the change: the renderer updates the same
    // widget and does not make a new one.
    Change(model, [](TVfpStaticText& t) {
        t.Text.clear();
        t.TextType = TVfpStaticText::Custom;
        t.CustomColorTop = 0x00FF0000;
    });
    EXPECT_TRUE(control->isHidden());
    EXPECT_EQ(control->height(), 0);
    // 0x00FF0000 has its 255 in bits 16 to 23, which is the blue part here: model colours hold red
    // in the lowest byte.
    EXPECT_EQ(control->ColorTop(), QColor(0, 0, 255));
    EXPECT_TRUE(control->Icon().isNull()) << "a custom text without icon has none";
}

TEST_F(VprStaticTextRendererTest, APrintRequestPrintsTheText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Must be set before the print event is added, since that event starts the printing. It is
    // static, so it is cleared straight afterwards and does not carry over into other tests.
    TVprApplication::PrintToFile = folder.filePath("note.pdf").toStdString();
    TVfpStaticText* model = Show("Печать заметки\n\rВторая строка", TVfpStaticText::Information, true);
    Add(std::make_unique<TVfpPrintControlEvent>(model));
    TVprApplication::PrintToFile.clear();
    // The file is there as soon as Add returns, and it has to be read while the temporary folder
    // object lives, which deletes its contents at the end.
    QFile pdf(folder.filePath("note.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 500);
}

TEST_F(VprStaticTextRendererTest, AClickWhileTheStoreCommitsPostsNothing)
{
    TVfpStaticText* model = Show("Первая\n\rВторая", TVfpStaticText::Information, false);
    TVprStaticText* control = ControlOf(model);
    ASSERT_NE(control, nullptr);
    // The point is taken and the pointer moved there before the commit, so the handler only needs
    // to click.
    const QPoint second = control->LineRect(1).center();
    QMouseEvent move(QEvent::MouseMove, second, control->mapToGlobal(second), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(control, &move);

    // A client told inside the commit clicks while the commit is under way.
    TVfcStorageClient inCommit(Presentation, TVfcStorageAbstractClient::vfcClientNotifiedInCommit);
    struct TClicker {
        TVprStaticText* Control;
        QPoint At;
        int Heard = 0;
        void On(TObject*, const TVfcNotification&)
        {
            ++Heard;
            QTest::mouseClick(Control, Qt::LeftButton, Qt::NoModifier, At);
        }
    } clicker{control, second};
    TVfcSubscription subscription;
    TVfcSubscriptionRequest::ForInstance(model)
        .From(&inCommit)
        .OnState(vfcInstanceChanged)
        .Subscribe(TVfcNotificationHandler::Bind<&TClicker::On>(&clicker), subscription);
    // The third line makes this a real change, so the store has something to notify about.
    Change(model, [](TVfpStaticText& t) { t.Text = "Первая\n\rВторая\n\rТретья"; });
    // Shows that the handler ran and clicked. Without this check the test would also pass if no
    // click had been made at all.
    EXPECT_EQ(clicker.Heard, 1);
    EXPECT_TRUE(Instances<TVfpStaticTextClickEvent>().empty());
    // The subscription points at the local clicker and client, so it ends before they do.
    VfcUnsubscribe(subscription, &inCommit);
}

} // namespace
} // namespace Vek
