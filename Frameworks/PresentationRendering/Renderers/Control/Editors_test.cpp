/*
 * Runs the edit control and image list renderers against a server store and real Qt widgets. The
 * tests put model instances into the store, show them on a form and find the renderer that belongs
 * to the model. From there they work in both directions: a change or deletion in the store must
 * appear in the widgets, and simulated typing, clicks and focus changes must come back as a
 * changed model or as an event instance. Models are filled in before they are shown, and the
 * renderers are registered before that.
 */
#include "Frameworks/PresentationRendering/Renderers/Control/Editors.h"

#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Events.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/RichText.h"
#include "Frameworks/PresentationRendering/Qt/ToolBar.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace Vek {
namespace {

// Counts notifications. The subscription keeps its address, so a counter has to outlive the
// subscription bound to it.
struct TCounter {
    int Count = 0;
    void On(TObject*, const TVfcNotification&) { ++Count; }
};

class EditControlRendererTest : public Testing::RenderingFixture {
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        RegisterEditorRenderers();
    }

    TVfpEditControl* Show(std::uint8_t stringType, const std::string& text, bool readOnly = false)
    {
        // The editor descriptor is stored first because the control is constructed with a pointer
        // to it; its string type decides which inner renderer appears, plain memo or rich text.
        auto* editor = Add(std::make_unique<TVfpEditorStringExtended>(0, stringType, 0));
        auto model = std::make_unique<TVfpEditControl>(editor);
        model->Value = TVfcDataAccessorString::FromValue(text);
        model->ReadOnly = readOnly;
        TVfpEditControl* stored = Add(std::move(model));
        ShowOnForm(stored);
        return stored;
    }
    TVprEditControlRenderer* RendererOf(TVfpEditControl* model) const
    {
        return RenderingFixture::RendererOf<TVprEditControlRenderer>(model);
    }
    // Delivers the focus loss directly, so whatever the editor stores on leaving is in the model
    // when this returns.
    static void Leave(QWidget* widget)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(widget, &out);
    }
};

TEST_F(EditControlRendererTest, MultiLineTextFollowsTheModelAndStoresOnLeaving)
{
    TVfpEditControl* model = Show(TVfpEditorStringExtended::MultiLine, "Первая строка");
    TVprEditControlRenderer* renderer = RendererOf(model);
    ASSERT_NE(renderer, nullptr);
    auto* text = dynamic_cast<TVprTextEditRenderer*>(renderer->InnerRenderer());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Memo()->toPlainText(), QStringLiteral("Первая строка"));
    EXPECT_EQ(renderer->GetPreferredHeight(), 150);

    // First direction: a change of the model replaces the memo's text without any user action.
    Change(model, [](TVfpEditControl& m) { m.Value = TVfcDataAccessorString::FromValue("От сервера"); });
    EXPECT_EQ(text->Memo()->toPlainText(), QStringLiteral("От сервера"));

    // Second direction: the typed text replaces the selection, and the model is checked only after
    // the focus has left.
    text->Memo()->selectAll();
    QTest::keyClicks(text->Memo(), QStringLiteral("typed"));
    Leave(text->Memo());
    EXPECT_EQ(model->Value.ToText(), "typed");
}

TEST_F(EditControlRendererTest, CtrlSpaceReachesTheServerAsAKeyPress)
{
    TVfpEditControl* model = Show(TVfpEditorStringExtended::MultiLine, "abc");
    auto* text = dynamic_cast<TVprTextEditRenderer*>(RendererOf(model)->InnerRenderer());
    // Puts the cursor behind the three characters, which is where the expected CurrentPosition of
    // 3 comes from.
    text->Memo()->moveCursor(QTextCursor::End);
    QTest::keyClick(text->Memo(), Qt::Key_Space, Qt::ControlModifier);
    const auto presses = Instances<TVfpKeyPressEvent>();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0]->Sender, model);
    EXPECT_TRUE(presses[0]->CtrlPressed);
    EXPECT_FALSE(presses[0]->ShiftPressed);
    // 32 is the character code of the space.
    EXPECT_EQ(presses[0]->Key, 32);
    EXPECT_EQ(presses[0]->CurrentText, "abc");
    EXPECT_EQ(presses[0]->CurrentPosition, 3);
    EXPECT_EQ(text->Memo()->toPlainText(), QStringLiteral("abc")); // the key went no further
}

// The band shows the message added last: severity 2 gives the red panel, then severity 1 replaces
// both text and colour. Removing the first message hides the band, even though the second is still
// stored.
TEST_F(EditControlRendererTest, ValidationMessagesShowAndHideTheBand)
{
    TVfpEditControl* model = Show(TVfpEditorStringExtended::MultiLine, "");
    TVprEditControlRenderer* renderer = RendererOf(model);
    auto message = std::make_unique<TVfpEditControlValidationMessage>();
    message->EditControl = model;
    message->Severity = 2;
    message->Hint = "Значение поля не может быть пустым";
    TVfpEditControlValidationMessage* first = Add(std::move(message));
    EXPECT_FALSE(renderer->MessagePanel()->isHidden());
    EXPECT_EQ(renderer->MessageLabel()->text(), QStringLiteral("Значение поля не может быть пустым"));
    EXPECT_EQ(renderer->MessagePanel()->palette().color(QPalette::Window), QColor(0xFE, 0xAB, 0xAB));

    auto second = std::make_unique<TVfpEditControlValidationMessage>();
    second->EditControl = model;
    second->Severity = 1;
    second->Hint = "Проверьте значение";
    Add(std::move(second));
    EXPECT_EQ(renderer->MessageLabel()->text(), QStringLiteral("Проверьте значение"));
    EXPECT_EQ(renderer->MessagePanel()->palette().color(QPalette::Window), QColor(0xFC, 0xEB, 0xA2));

    Delete(first);
    EXPECT_TRUE(renderer->MessagePanel()->isHidden());
}

// Pins down the number of writes: leaving an untouched editor gives 0, typing two characters gives
// 1 because only the start of editing writes, and leaving afterwards brings the total to 2.
TEST_F(EditControlRendererTest, RichTextWritesOnceWhenEditingStartsAndNotOnAnIdleLeave)
{
    TVprRichTextParagraph paragraph;
    paragraph.Runs.push_back({QStringLiteral("Жирный"), true});
    // The RTF comes from the project's own writer, so loading it also checks that the reader
    // accepts what the writer produces.
    const std::string rtf = WriteRtf(TVprRichText{{paragraph}});
    TVfpEditControl* model = Show(TVfpEditorStringExtended::RichText, rtf);
    auto* rich = dynamic_cast<TVprRichEditRenderer*>(RendererOf(model)->InnerRenderer());
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->Editor()->toPlainText(), QStringLiteral("Жирный"));
    ASSERT_NE(rich->ToolBar(), nullptr);
    // The tools reflect the format at the cursor. At the end of the only run, whose flag is set,
    // tool 0 must be checked.
    rich->Editor()->moveCursor(QTextCursor::End);
    rich->RefreshTools();
    EXPECT_TRUE(rich->Tool(0)->isChecked());

    TCounter writes;
    TVfcSubscription heard;
    // Subscribed only after the control is shown, so that writes made while loading are not
    // counted.
    TVfcSubscriptionRequest::ForInstance(model).From(&Server).OnState(vfcInstanceChanged).WithOrigins(2)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TCounter::On>(&writes), heard);
    Leave(rich->Editor());
    EXPECT_EQ(writes.Count, 0);
    QTest::keyClicks(rich->Editor(), QStringLiteral("xy"));
    EXPECT_EQ(writes.Count, 1);
    Leave(rich->Editor());
    EXPECT_EQ(writes.Count, 2);
    // Compares the parsed text, since the stored value is RTF with markup around it.
    EXPECT_EQ(ParseRtf(model->Value.ToText()).PlainText(), QStringLiteral("Жирныйxy"));
    // Ended by hand while the counter and the server are both still there.
    VfcUnsubscribe(heard, &Server);
}

} // namespace
} // namespace Vek

// ---------------------------------------------------------------- image lists

#include "Frameworks/Presentation/Images.h"
#include "Frameworks/PresentationRendering/Media/Images.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

namespace Vek {
namespace {

class ImageListRendererTest : public Testing::RenderingFixture {
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        RegisterEditorRenderers();
        // The list has to be stored before any item, as each item is constructed with a pointer to
        // it.
        List = Add(std::make_unique<TVfpImageList>());
    }
    void TearDown() override
    {
        // ChooseFile is static, and a test may have set it to a lambda that refers to its locals;
        // left in place, it would dangle in the next test.
        TVprImageListRenderer::ChooseFile = Saved;
        RenderingFixture::TearDown();
    }
    // Encodes a 40 by 20 picture in memory. Different colours give different bytes, so a test can
    // tell its added file from the stored image.
    static TVfcByteDynArray Jpeg(QColor color)
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return TVfcByteDynArray(bytes.begin(), bytes.end());
    }
    // Stores the image first, then the item that links it to the list. The order argument, not the
    // sequence of calls, decides the card's place.
    TVfpImageListItem* AddImage(const char* description, std::int32_t order)
    {
        auto image = std::make_unique<TVfpImage>();
        image->Data = Jpeg(Qt::red);
        image->Description = description;
        TVfpImage* stored = Add(std::move(image));
        return Add(std::make_unique<TVfpImageListItem>(List, stored, order));
    }
    TVprImageListRenderer* Render()
    {
        ShowOnForm(List);
        return RendererOf<TVprImageListRenderer>(List);
    }

    TVfpImageList* List = nullptr;
    // Initialised when the fixture is constructed, before a test body can replace the function.
    std::function<QString(QWidget*)> Saved = TVprImageListRenderer::ChooseFile;
};

// The items are added with orders 2 and 1, so the one added second must be the card in row 0.
TEST_F(ImageListRendererTest, CardsFollowTheItemsInOrderAndRemovingTheLastLeavesEmpty)
{
    AddImage("Вход", 2);
    TVfpImageListItem* first = AddImage("Склад", 1);
    TVprImageListRenderer* renderer = Render();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->Cards()->count(), 2);
    EXPECT_EQ(renderer->ItemOfCard(0), first);
    EXPECT_EQ(renderer->DescriptionOfCard(0)->text(), QStringLiteral("Склад"));
    EXPECT_EQ(renderer->DescriptionOfCard(0)->maxLength(), 22);
    EXPECT_TRUE(renderer->EmptyLabel()->isHidden());
    // Row -1 clears the choice, whatever row the list selected by itself.
    renderer->Cards()->setCurrentRow(-1);
    EXPECT_FALSE(renderer->RemoveButton()->isEnabled()); // no card chosen

    renderer->Cards()->setCurrentRow(0);
    EXPECT_TRUE(renderer->RemoveButton()->isEnabled());
    // The click does not delete anything in the model itself; it leaves a remove event that names
    // the item and the list, and the deletion below is done by the test in the server's place.
    renderer->RemoveButton()->click();
    const auto removals = Instances<TVfpImageListItemRemoveEvent>();
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0]->ImageListItem, first);
    EXPECT_EQ(removals[0]->Sender, List);

    // The server takes both away: the list is empty again.
    for (TVfpImageListItem* item : Instances<TVfpImageListItem>()) Delete(item);
    EXPECT_EQ(renderer->Cards()->count(), 0);
    EXPECT_FALSE(renderer->EmptyLabel()->isHidden());
    EXPECT_EQ(renderer->EmptyLabel()->text(), QStringLiteral("Пусто"));
    EXPECT_FALSE(renderer->RemoveButton()->isEnabled());

    // A list that has run empty must still take new cards, and an order of 5 needs no lower
    // neighbours.
    AddImage("Новый", 5);
    EXPECT_EQ(renderer->Cards()->count(), 1);
}

TEST_F(ImageListRendererTest, AddingReadsTheFileAndDescriptionsAreWrittenBack)
{
    TVfpImageListItem* item = AddImage("Склад", 0);
    TVprImageListRenderer* renderer = Render();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("план.jpg"));
    const TVfcByteDynArray bytes = Jpeg(Qt::blue);
    {
        // The inner scope closes the file, which flushes it, before the renderer reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    // Replaces the file dialog, which would otherwise wait for a user.
    TVprImageListRenderer::ChooseFile = [&](QWidget*) { return path; };
    renderer->AddButton()->click();
    const auto additions = Instances<TVfpImageListItemAddEvent>();
    ASSERT_EQ(additions.size(), 1u);
    // The event carries the file's bytes unchanged, not a picture encoded anew.
    EXPECT_EQ(additions[0]->Data, bytes);

    QLineEdit* description = renderer->DescriptionOfCard(0);
    description->setText(QStringLiteral("Склад 2"));
    // setText does not emit this signal, so the end of editing has to be signalled by hand.
    emit description->editingFinished();
    EXPECT_EQ(item->Image->Description, "Склад 2");

    // A double-click opens the picture in the desktop's viewer.
    const auto savedOpener = TVprImagePreview::Opener;
    QString opened;
    // Records the path instead of starting a viewer, and returns true to report success.
    TVprImagePreview::Opener = [&](const QString& file) {
        opened = file;
        return true;
    };
    qputenv("TEMP", folder.path().toUtf8());
    emit renderer->Cards()->itemDoubleClicked(renderer->Cards()->item(0));
    TVprImagePreview::Opener = savedOpener;
    qunsetenv("TEMP");
    ASSERT_FALSE(opened.isEmpty());
    // Read while the temporary folder still exists; only the length is compared with the stored
    // image.
    QFile shown(opened);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_EQ(shown.readAll().size(), static_cast<qsizetype>(item->Image->Data.size()));
}

TEST_F(ImageListRendererTest, AReadOnlyListHasNoTools)
{
    // Set before rendering, because the renderer takes the read-only state in its constructor and
    // builds its tool bar accordingly.
    Change(List, [](TVfpImageList& l) { l.ReadOnly = true; });
    AddImage("Склад", 0);
    TVprImageListRenderer* renderer = Render();
    EXPECT_EQ(renderer->ToolBar(), nullptr);
    EXPECT_TRUE(renderer->DescriptionOfCard(0)->isReadOnly());
}

} // namespace
} // namespace Vek
