/*
 * Shows the model's edit controls and image lists as Qt widgets and carries the user's edits back
 * to the presentation model. An edit control is a container with a coloured message band and an
 * inner plain or rich text editor; the inner editor sets the value and posts the change, and
 * ModelChanged loads it back. An image list sends events instead, and its cards come and go with
 * storage notifications. Handlers that write to the model do nothing once the renderer is released
 * or while the application is not idle.
 */
#include "Frameworks/PresentationRendering/Renderers/Control/Editors.h"

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Events.h"
#include "Frameworks/Presentation/Images.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RichText.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Media/Images.h"
#include "Frameworks/PresentationRendering/Qt/ToolBar.h"
#include "Frameworks/PresentationRendering/Renderers/Dialogs.h"
#include "Frameworks/PresentationRendering/Renderers/Editors.h"
#include "Frameworks/PresentationRendering/Renderers/ToolBar.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace Vek {

namespace {

// The editors load this form and compare against it when storing, so both sides have to use the
// same text kind for an unchanged value to be recognised.
QString DisplayText(const TVfpEditControl* control)
{
    return QString::fromStdString(control->Value.ToText(vfcTextDisplay));
}

// The text as a value of the model value's kind (a string when it has none).
TVfcDataContainer TextValue(const TVfpEditControl* control, const std::string& text)
{
    const TVfcVariant value = TVfcVariant::FromString(text);
    if (control->Value.IsEmpty()) return TVfcDataAccessorString::FromValue(text);
    return control->Value.Accessor->MakeFromVariant(value);
}

} // namespace

QColor ValidationMessageColor(std::uint8_t severity)
{
    // Stored blue-first; shown here as red, green, blue.
    switch (severity) {
    case 1: return QColor(0xFC, 0xEB, 0xA2);
    case 2: return QColor(0xFE, 0xAB, 0xAB);
    // Covers 0 and the values from 3 up with a pale blue, against yellow for 1 and red for 2.
    default: return QColor(0xCD, 0xDD, 0xF3);
    }
}

// ---------------------------------------------------------------- edit control

TVprEditControlRenderer::TVprEditControlRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                                 TVfpControl* model)
    : TVprAbstractRenderer(application, parent, model), FEditControl(static_cast<TVfpEditControl*>(model))
{
}

TVprEditControlRenderer::~TVprEditControlRenderer() = default;

QWidget* TVprEditControlRenderer::CreateControl()
{
    // A renderer without a parent widget puts its container on the main window.
    return new TVprContainer(ParentControl() ? ParentControl() : Application().MainWindow());
}

void TVprEditControlRenderer::Init()
{
    TVprAbstractRenderer::Init();
    // The band joins the layout before the inner renderer is made, and stays hidden until a
    // validation message arrives.
    FPanel = new QFrame(Control());
    FPanel->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(FPanel);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    FLabel = new QLabel(FPanel);
    FLabel->setWordWrap(true);
    FLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    panelLayout->addWidget(FLabel);
    FPanel->hide();
    // Relies on TVprContainer having a box layout; the cast is not checked.
    static_cast<QBoxLayout*>(Control()->layout())->addWidget(FPanel);

    const TVfpEditor* editor = FEditControl->Editor;
    // Gives null for a missing editor as well as for one of another class. Both end in the
    // assertion below, as does an extended editor of another StringType.
    const auto* extended = dynamic_cast<const TVfpEditorStringExtended*>(editor);
    if (extended && extended->StringType == TVfpEditorStringExtended::MultiLine)
        FInner = TVprAbstractRenderer::Make<TVprTextEditRenderer>(Application(), this, FEditControl);
    else if (extended && extended->StringType == TVfpEditorStringExtended::RichText)
        FInner = TVprAbstractRenderer::Make<TVprRichEditRenderer>(Application(), this, FEditControl);
    else
        VFC_ASSERT_MSG(false, "unsupported editor of an edit control");
    // The inner renderer took the model's entry; the edit control keeps it.
    Application().InstanceMapper().Add(FEditControl, static_cast<TVprAbstractRenderer*>(this));
}

void TVprEditControlRenderer::Subscribe()
{
    TVprAbstractRenderer::Subscribe();
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    // One predicate serves both subscriptions. It matches messages whose EditControl attribute is
    // this model object, so messages of other edit controls are filtered out before the handlers.
    const TVfcScriptPredicateRef mine =
        TVfcScriptBuilder::EqualsInstance(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "EditControl"),
                                          FEditControl)
            .PreparePredicate(&client, TVfpEditControlValidationMessage::StaticClassInfo());
    TVfcSubscriptionRequest::ForClass<TVfpEditControlValidationMessage>()
        .From(&client)
        .OnState(vfcInstanceCreated)
        .Where(mine.Get())
        .SubscribeFiltered(TVfcNotificationHandler::Bind<&TVprEditControlRenderer::OnMessageInserted>(this), FInserted);
    TVfcSubscriptionRequest::ForClass<TVfpEditControlValidationMessage>()
        .From(&client)
        .OnState(vfcInstanceDestroyed)
        .Where(mine.Get())
        .SubscribeFiltered(TVfcNotificationHandler::Bind<&TVprEditControlRenderer::OnMessageRemoved>(this), FRemoved);
}

void TVprEditControlRenderer::Unsubscribe()
{
    // Own subscriptions go first and the base's last, the reverse of Subscribe.
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    VfcUnsubscribe(FInserted, &client);
    VfcUnsubscribe(FRemoved, &client);
    TVprAbstractRenderer::Unsubscribe();
}

void TVprEditControlRenderer::OnMessageInserted(TObject*, const TVfcNotification& notification)
{
    const auto* message = static_cast<const TVfpEditControlValidationMessage*>(notification.Instance);
    // The control is compared again on the instance itself, in addition to the subscription's
    // filter, and a notification that comes after release is ignored.
    if (Released() || message->EditControl != FEditControl) return;
    // There is one label for the band, so a later message replaces the text and colour of an
    // earlier one.
    FLabel->setText(QString::fromStdString(message->Hint));
    QPalette palette = FPanel->palette();
    palette.setColor(QPalette::Window, ValidationMessageColor(message->Severity));
    FPanel->setPalette(palette);
    // The layout gives the band the wrapped label's height plus its margins.
    FPanel->show();
    RequestLayout();
}

void TVprEditControlRenderer::OnMessageRemoved(TObject*, const TVfcNotification&)
{
    if (Released()) return;
    FPanel->hide();
    RequestLayout();
}

void TVprEditControlRenderer::ReleaseChildren()
{
    if (FInner) FInner->Release();
    // With the pointer cleared a second call does nothing, and GetPreferredHeight falls back to
    // the base class.
    FInner = nullptr;
}

int TVprEditControlRenderer::GetPreferredHeight() const
{
    // The inner editor decides the height: 150 for plain text, the tool bar plus 60 for rich text,
    // or a negative base height passed through.
    return FInner ? FInner->GetPreferredHeight() : TVprAbstractRenderer::GetPreferredHeight();
}

// ---------------------------------------------------------------- multi-line text

class TVprTextEditRenderer::TKeys : public QObject {
public:
    explicit TKeys(TVprTextEditRenderer* owner) : FOwner(owner) {}
    bool FSwallowNext = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true keeps the key from the memo, which KeyPressed does for its two shortcuts;
        // other keys are typed as usual.
        if (event->type() == QEvent::KeyPress) return FOwner->KeyPressed(static_cast<QKeyEvent*>(event));
        // Leaving the memo commits its text. The event still goes on to the widget, which needs it
        // for its own focus handling.
        if (event->type() == QEvent::FocusOut) FOwner->Store();
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned. The renderer owns this filter through FKeys and so outlives it.
    TVprTextEditRenderer* FOwner;
};

TVprTextEditRenderer::TVprTextEditRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                           TVfpControl* model)
    : TVprAbstractRenderer(application, parent, model), FEditControl(static_cast<TVfpEditControl*>(model))
{
    // This editor reads and writes text, so the model value has to be a string or still empty.
    VFC_ASSERT(FEditControl->Value.IsEmpty() || FEditControl->Value.Kind == vfcKindString);
}

// Defined here, where TKeys is a complete type, because destroying FKeys has to delete it.
TVprTextEditRenderer::~TVprTextEditRenderer() = default;

QWidget* TVprTextEditRenderer::CreateControl()
{
    auto* memo = new QPlainTextEdit(ParentControl());
    // The Tab key types a tab character instead of moving to the next control.
    memo->setTabChangesFocus(false);
    return memo;
}

QPlainTextEdit* TVprTextEditRenderer::Memo() const { return static_cast<QPlainTextEdit*>(Control()); }

void TVprTextEditRenderer::Init()
{
    TVprAbstractRenderer::Init();
    Memo()->setReadOnly(FEditControl->ReadOnly);
    LoadText();
    // The filter belongs to the renderer and not to the memo, which is why Release has to detach
    // it.
    FKeys = std::make_unique<TKeys>(this);
    Memo()->installEventFilter(FKeys.get());
}

void TVprTextEditRenderer::LoadText()
{
    const QString text = DisplayText(FEditControl);
    // Setting the text resets the caret and the undo history, so a text that is already shown is
    // left alone.
    if (Memo()->toPlainText() != text) Memo()->setPlainText(text);
}

void TVprTextEditRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprAbstractRenderer::ModelChanged(notification);
    // Taken again with every change of the model, so a control can be locked or unlocked while it
    // is shown.
    Memo()->setReadOnly(FEditControl->ReadOnly);
    LoadText();
}

// Runs on focus loss and on Ctrl+Enter. The memo's text passes through CorrectValue together with
// the editor and the old text, and the result is read back from `value`, so what reaches the model
// is the corrected text.
void TVprTextEditRenderer::Store()
{
    if (Released() || !Application().IsIdle() || FEditControl->ReadOnly) return;
    try {
        TVfcVariant value = TVfcVariant::FromString(Memo()->toPlainText().toStdString());
        CorrectValue(Application().PresentationClient(), Memo(), FEditControl->Editor,
                     TVfcVariant::FromString(FEditControl->Value.ToText(vfcTextDisplay)), value);
        const QString corrected = QString::fromStdString(value.AsString());
        // The memo is updated before the comparison below, so a correction back to the old value
        // is still shown. If the model holds \"abc\", the user types \"abcd\" and the correction
        // yields \"abc\", the memo returns to \"abc\" and nothing is posted.
        if (Memo()->toPlainText() != corrected) Memo()->setPlainText(corrected);
        if (corrected == DisplayText(FEditControl)) return;
        FEditControl->SetValue(TextValue(FEditControl, corrected.toStdString()));
        Application().PostModelChange(FEditControl);
    } catch (const std::exception& error) {
        // This runs inside Qt's event handling, which exceptions must not pass through, so they
        // end at the application's handler.
        TVprApplication::HandleException(error);
    }
}

bool TVprTextEditRenderer::KeyPressed(QKeyEvent* event)
{
    // While the application is busy the shortcuts are not taken and the key goes on to the memo.
    if (Released() || !Application().IsIdle()) return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl is tested as one bit because Enter on the numeric pad also carries the keypad modifier.
    // Ctrl+Shift+Enter therefore stores too, while Ctrl+Space below needs Ctrl alone.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (modifiers & Qt::ControlModifier)) {
        Store();
        return true;
    }
    if (event->key() == Qt::Key_Space && modifiers == Qt::ControlModifier) {
        try {
            // Sends the memo's current text, which may not be stored in the model yet. The text
            // goes out as UTF-8 but the caret position counts UTF-16 units: at the end of \"Да\"
            // it is 2, while the text has 4 bytes.
            Application().PostEvent(std::make_unique<TVfpKeyPressEvent>(
                FEditControl, false, true, false, std::uint16_t{32}, Memo()->toPlainText().toStdString(),
                static_cast<std::int32_t>(Memo()->textCursor().position())));
        } catch (const std::exception& error) {
            TVprApplication::HandleException(error);
        }
        // The key counts as handled even when posting failed, so no space is typed.
        return true;
    }
    return false;
}

int TVprTextEditRenderer::GetPreferredHeight() const
{
    const int base = TVprAbstractRenderer::GetPreferredHeight();
    // A negative base height is passed on as it is; any other is replaced by the fixed 150.
    return base < 0 ? base : 150;
}

void TVprTextEditRenderer::Release()
{
    // Either may be missing if Init has not run. The filter comes off before the base class
    // releases the control.
    if (FKeys && Control()) Control()->removeEventFilter(FKeys.get());
    TVprAbstractRenderer::Release();
}

// ---------------------------------------------------------------- tooled

TVprTooledRenderer::TVprTooledRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                       TVfpControl* model, bool readOnly)
    : TVprAbstractRenderer(application, parent, model), FReadOnly(readOnly)
{
}

QWidget* TVprTooledRenderer::CreateControl()
{
    return new TVprContainer(ParentControl() ? ParentControl() : Application().MainWindow());
}

void TVprTooledRenderer::Init()
{
    TVprAbstractRenderer::Init();
    // Without a tool bar there is nothing for AddTool to add to, so the derived classes skip their
    // tools under the same flag.
    if (FReadOnly) return;
    FToolBar = new TVprToolBar(Control());
    FToolBar->setFixedHeight(ToolBarHeight);
    static_cast<QBoxLayout*>(Control()->layout())->addWidget(FToolBar);
}

TVprToolItem* TVprTooledRenderer::AddTool(const char* icon, const QString& caption, const QString& hint,
                                          const QString& shortCut, QWidget* control, bool beginsGroup)
{
    // The icon may be unknown, which gives null; the item then gets an empty pixmap.
    const QPixmap* glyph = TVprIconsManager::Instance()->GetBitmap(0, icon);
    auto* item = new TVprToolItem(FToolBar, glyph ? *glyph : QPixmap(), caption, hint, beginsGroup, false);
    item->SetControl(control);
    // Without its icon a tool shows its caption.
    item->SetShowCaption(glyph ? 0 : 1);
    item->SetShortCut(shortCut);
    return item;
}

int TVprTooledRenderer::GetPreferredHeight() const
{
    const int base = TVprAbstractRenderer::GetPreferredHeight();
    if (base < 0) return base;
    // Counts the bar alone, or 0 when read-only; derived classes add the height of their own
    // content.
    return FToolBar ? FToolBar->height() : 0;
}

// ---------------------------------------------------------------- rich text

class TVprRichEditRenderer::TFocus : public QObject {
public:
    explicit TFocus(TVprRichEditRenderer* owner) : FOwner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            // Ends the editing session, so the first change after the user returns writes the text
            // at once again.
            FOwner->FEditing = false;
            FOwner->Store(false);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A click or a navigation key can move the caret into text of another format, which
            // the buttons and boxes then have to show.
            FOwner->RefreshTools();
        } else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End ||
                key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
                FOwner->RefreshTools();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TVprRichEditRenderer* FOwner;
};

TVprRichEditRenderer::TVprRichEditRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                           TVfpControl* model)
    : TVprTooledRenderer(application, parent, model, static_cast<TVfpEditControl*>(model)->ReadOnly),
      FEditControl(static_cast<TVfpEditControl*>(model))
{
    VFC_ASSERT(FEditControl->Value.IsEmpty() || FEditControl->Value.Kind == vfcKindString);
}

TVprRichEditRenderer::~TVprRichEditRenderer() = default;

void TVprRichEditRenderer::Init()
{
    TVprTooledRenderer::Init();
    FEdit = new QTextEdit(Control());
    FEdit->setAcceptRichText(true);
    FEdit->setReadOnly(FReadOnly);
    FEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    static_cast<QBoxLayout*>(Control()->layout())->addWidget(FEdit, 1);
    LoadText();
    // A read-only editor ends here: no tools, no event filter and no storing. FTools stays empty,
    // which RefreshTools tests for.
    if (FReadOnly) return;

    static const struct {
        const char* Icon;
        const char* Caption;
        const char* Hint;
        const char* ShortCut;
    } tools[] = {
        {"TOOLEDGRID.TEXTBOLD", "Полужирный", "Применение полужирного начертания к выделенному тексту", "Ctrl+B"},
        {"TOOLEDGRID.TEXTITALICS", "Курсив", "Применение курсивного начертания к выделенному тексту", "Ctrl+I"},
        {"TOOLEDGRID.TEXTUNDERLINED", "Подчёркнутый", "Подчёркивание выделенного текста", "Ctrl+U"},
        {"TOOLEDGRID.TEXTALIGNLEFT", "По левому краю", "Выравнивание текста по левому краю", "Ctrl+L"},
        {"TOOLEDGRID.TEXTALIGNCENTER", "По центру", "Выравнивание текста по центру", "Ctrl+E"},
        {"TOOLEDGRID.TEXTALIGNRIGHT", "По правому краю", "Выравнивание текста по правому краю", "Ctrl+R"},
    };
    FToolBar->BeginUpdate();
    // The index is the contract with ToolClicked and RefreshTools: 0 to 2 are bold, italic and
    // underline, 3 to 5 the alignments. Reordering the table means changing both. The alignments
    // begin a new group at 3.
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton;
        button->setFlat(true);
        button->setCheckable(true);
        // A click must leave the focus in the text, otherwise it would end the editing session and
        // store.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(22, 22);
        QObject::connect(button, &QPushButton::clicked, Control(), [this, i] { ToolClicked(i); });
        AddTool(tools[i].Icon, QString::fromUtf8(tools[i].Caption), QString::fromUtf8(tools[i].Hint),
                QString::fromLatin1(tools[i].ShortCut), button, i == 3);
        FTools.push_back(button);
    }
    FSizeBox = new QComboBox;
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FSizeBox->addItem(QString::number(size));
    // Sizes outside the list can be typed, so SizeChosen has to check the text. It is reached both
    // by picking an entry and by finishing the typing.
    FSizeBox->setEditable(true);
    FSizeBox->setFixedWidth(35 + 20);
    TVprAbstractRenderer::DisableMouseWheel(FSizeBox);
    QObject::connect(FSizeBox, &QComboBox::activated, Control(), [this] { SizeChosen(); });
    QObject::connect(FSizeBox->lineEdit(), &QLineEdit::editingFinished, Control(), [this] { SizeChosen(); });
    AddTool("TOOLEDGRID.TEXTSIZE", QStringLiteral("Размер шрифта"), QStringLiteral("Изменение размера шрифта"), {},
            FSizeBox);
    TVprCellEditorProperties colour;
    colour.Kind = TVprCellEditorKind::Color;
    // The cast relies on the colour cell editor being a combo box. Its entry 0 stands for no
    // colour of its own, and RefreshTools selects it by that index.
    FColorBox = static_cast<QComboBox*>(CreateCellEditorWidget(colour, nullptr));
    FColorBox->setItemText(0, QStringLiteral("Авто"));
    FColorBox->setFixedWidth(39 + 60);
    TVprAbstractRenderer::DisableMouseWheel(FColorBox);
    QObject::connect(FColorBox, &QComboBox::activated, Control(), [this] { ColorChosen(); });
    AddTool("TOOLEDGRID.TEXTCOLOR", QStringLiteral("Цвет текста"), QStringLiteral("Изменение цвета текста"), {},
            FColorBox);
    FToolBar->EndUpdate();

    FFocus = std::make_unique<TFocus>(this);
    FEdit->installEventFilter(FFocus.get());
    // Mouse events arrive at the viewport, key and focus events at the edit itself, so the filter
    // has to sit on both.
    FEdit->viewport()->installEventFilter(FFocus.get());
    // Starting to edit writes the current text once.
    QObject::connect(FEdit, &QTextEdit::textChanged, Control(), [this] {
        // FEditing stays set until the focus is lost, so later changes in the same session are
        // left to the focus loss or to a size or colour choice.
        if (FEditing || !Application().IsIdle() || Released()) return;
        FEditing = true;
        Store(true);
    });
    QObject::connect(FEdit, &QTextEdit::cursorPositionChanged, Control(), [this] { RefreshTools(); });
    RefreshTools();
}

void TVprRichEditRenderer::LoadText()
{
    // Loading would otherwise emit textChanged, be taken for the user's typing and write the value
    // straight back.
    const QSignalBlocker block(FEdit);
    RichTextToDocument(ParseRtf(FEditControl->Value.ToText(vfcTextDisplay)), *FEdit->document());
}

void TVprRichEditRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprTooledRenderer::ModelChanged(notification);
    LoadText();
}

void TVprRichEditRenderer::Store(bool force)
{
    if (Released() || !Application().IsIdle() || FReadOnly) return;
    // The reverse of LoadText: the document is turned into rich text and then into RTF, the form
    // the model value holds.
    const std::string text = WriteRtf(RichTextFromDocument(*FEdit->document()));
    // Without force, a text equal to the model's or consisting of white space is not written. The
    // first change of an editing session forces the write and skips both tests.
    if (!force && (text == FEditControl->Value.ToText(vfcTextDisplay) || FEdit->toPlainText().trimmed().isEmpty()))
        return;
    try {
        FEditControl->SetValue(TextValue(FEditControl, text));
        Application().PostModelChange(FEditControl);
    } catch (const std::exception& error) {
        TVprApplication::HandleException(error);
    }
}

void TVprRichEditRenderer::ToolClicked(int index)
{
    if (!Application().IsIdle() || Released()) return;
    QTextCursor cursor = FEdit->textCursor();
    const QTextCharFormat current = cursor.charFormat();
    if (index < 3) {
        // Holds just the property being toggled, so merging it leaves the font, size and colour of
        // the text as they are.
        QTextCharFormat change;
        // A weight of Bold or heavier counts as bold and goes back to Normal.
        if (index == 0) change.setFontWeight(current.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
        if (index == 1) change.setFontItalic(!current.fontItalic());
        if (index == 2) change.setFontUnderline(!current.fontUnderline());
        cursor.mergeCharFormat(change);
        // Merging through the edit also sets the format for what is typed next when nothing is
        // selected; `cursor` is a copy.
        FEdit->mergeCurrentCharFormat(change);
    } else {
        static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        // The alignment tools start at 3, so tool 4 takes alignments[1], the centre; clicking it
        // on a centred paragraph gives left.
        Qt::Alignment wanted = alignments[index - 3];
        // Choosing the alignment the paragraph has already puts it back to the left.
        if ((FEdit->alignment() & Qt::AlignHorizontal_Mask) == wanted) wanted = Qt::AlignLeft;
        FEdit->setAlignment(wanted);
    }
    // Qt has already flipped the clicked button. Clicking left on a left-aligned paragraph would
    // leave it unchecked, so the buttons are set again from the actual format.
    RefreshTools();
}

void TVprRichEditRenderer::RefreshTools()
{
    if (FTools.empty()) return;
    const QTextCharFormat format = FEdit->currentCharFormat();
    FTools[0]->setChecked(format.fontWeight() >= QFont::Bold);
    FTools[1]->setChecked(format.fontItalic());
    FTools[2]->setChecked(format.fontUnderline());
    const Qt::Alignment alignment = FEdit->alignment() & Qt::AlignHorizontal_Mask;
    // Left is lit whenever the paragraph is neither centred nor right-aligned, justified text
    // included.
    FTools[3]->setChecked(!(alignment & (Qt::AlignHCenter | Qt::AlignRight)));
    FTools[4]->setChecked(alignment & Qt::AlignHCenter);
    FTools[5]->setChecked(alignment & Qt::AlignRight);
    // Showing the format at the caret must not look like a choice made by the user, so both boxes
    // are silenced while they are filled.
    const QSignalBlocker sizeBlock(FSizeBox);
    // Text without a size of its own reports 0 and takes the size of the edit's font.
    const double points = format.fontPointSize() > 0 ? format.fontPointSize() : FEdit->font().pointSizeF();
    // Rounds to a whole number: 10.5 points become 11.
    FSizeBox->setEditText(QString::number(static_cast<int>(points + 0.5)));
    const QSignalBlocker colourBlock(FColorBox);
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor c = format.foreground().color();
        // The box takes colours with red in the lowest byte: red 0x12, green 0x34 and blue 0x56
        // give 0x563412. ColorChosen unpacks them in the same order.
        SetCellEditorValue(FColorBox, TVfcVariant::FromInteger(c.red() | c.green() << 8 | c.blue() << 16));
    } else {
        FColorBox->setCurrentIndex(0);
    }
}

void TVprRichEditRenderer::SizeChosen()
{
    if (!Application().IsIdle() || Released()) return;
    bool ok = false;
    const int size = FSizeBox->currentText().toInt(&ok);
    // The box accepts free text. An entry such as \"abc\", \"10.5\" or \"0\" is refused, and
    // RefreshTools puts back the size at the caret.
    if (!ok || size <= 0 || size > 1638) {
        RefreshTools();
        return;
    }
    QTextCharFormat change;
    change.setFontPointSize(size);
    FEdit->mergeCurrentCharFormat(change);
    // Written right away, without waiting for the focus to leave; an unchanged result is dropped
    // by Store.
    Store(false);
}

void TVprRichEditRenderer::ColorChosen()
{
    if (!Application().IsIdle() || Released()) return;
    QTextCharFormat change;
    const int value = FColorBox->currentData().toInt();
    // The entry without a colour applies the palette's text colour. The shifts bind tighter than
    // the masks, so 0x0000FF reads as pure red.
    if (value == NoColorValue) change.setForeground(FEdit->palette().color(QPalette::Text));
    else change.setForeground(QColor(value & 0xFF, value >> 8 & 0xFF, value >> 16 & 0xFF));
    FEdit->mergeCurrentCharFormat(change);
    Store(false);
}

int TVprRichEditRenderer::GetPreferredHeight() const
{
    const int base = TVprTooledRenderer::GetPreferredHeight();
    // A read-only editor has no tool bar and comes to 60.
    return base < 0 ? base : base + 60;
}

void TVprRichEditRenderer::Release()
{
    // FFocus is not created for a read-only editor, so there is nothing to detach then.
    if (FFocus && FEdit) {
        FEdit->removeEventFilter(FFocus.get());
        FEdit->viewport()->removeEventFilter(FFocus.get());
    }
    TVprTooledRenderer::Release();
}

// ---------------------------------------------------------------- image list

namespace {

// Pictures are scaled to this width less 8: a margin of 3 and a frame line of 1 on each side,
// leaving 292.
constexpr int CardWidth = 300;
constexpr int CardImageHeight = 110;
constexpr int CardIndent = 7;
constexpr int DescriptionMaxLength = 22;
// Keys of the data kept with each list entry: the item's Order for sorting, and the model item's
// address for finding it again.
constexpr int OrderRole = Qt::UserRole + 1;
constexpr int ItemRole = Qt::UserRole + 2;

} // namespace

// Held in a variable so that the dialog can be replaced. An empty result means that no file was
// chosen, and AddImage then stops.
std::function<QString(QWidget* parent)> TVprImageListRenderer::ChooseFile = [](QWidget* parent) {
    const QStringList filters = VprFileDialogFilters("Файлы JPG, JPEG|*.jpg;*.jpeg");
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filters.join(QStringLiteral(";;")));
};

TVprImageListRenderer::TVprImageListRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                             TVfpControl* model)
    : TVprTooledRenderer(application, parent, model, static_cast<TVfpImageList*>(model)->ReadOnly),
      FList(static_cast<TVfpImageList*>(model))
{
    VFC_ASSERT(model->Is<TVfpImageList>());
}

TVprImageListRenderer::~TVprImageListRenderer() = default;

void TVprImageListRenderer::Init()
{
    TVprTooledRenderer::Init();
    FCards = new QListWidget(Control());
    FCards->setFrameShape(QFrame::NoFrame);
    FCards->setFlow(QListView::LeftToRight);
    FCards->setWrapping(false);
    FCards->setSpacing(CardIndent);
    FCards->setSelectionMode(QAbstractItemView::SingleSelection);
    FCards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FCards->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TVprAbstractRenderer::DisableMouseWheel(FCards);
    static_cast<QBoxLayout*>(Control()->layout())->addWidget(FCards, 1);
    // Lies over the list outside any layout, so UpdateState has to size it. Mouse events pass
    // through to the list beneath.
    FEmpty = new QLabel(QStringLiteral("Пусто"), FCards->viewport());
    FEmpty->setAlignment(Qt::AlignCenter);
    FEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);

    std::vector<TVfpImageListItem*> items;
    // The storage returns the items of all image lists, so those of other lists are left out.
    for (TObject* object : Application().PresentationClient().GetInstances(TVfpImageListItem::StaticClassInfo())) {
        auto* item = static_cast<TVfpImageListItem*>(object);
        if (item->ImageList == FList) items.push_back(item);
    }
    // A stable sort keeps items of equal Order as the storage gave them, and AddCard preserves
    // that by inserting after equals.
    std::stable_sort(items.begin(), items.end(),
                     [](const TVfpImageListItem* a, const TVfpImageListItem* b) { return a->Order < b->Order; });
    for (TVfpImageListItem* item : items) AddCard(item);
    // No card is chosen until the user chooses one.
    FCards->setCurrentRow(-1);

    if (!FReadOnly) {
        auto makeTool = [this](const char* icon, const QString& caption, const QString& hint, const QString& shortCut) {
            auto* button = new QPushButton(caption);
            button->setFlat(true);
            button->setFocusPolicy(Qt::NoFocus);
            button->setFixedSize(button->fontMetrics().horizontalAdvance(caption) + 26, 22);
            TVprToolItem* item = AddTool(icon, caption, hint, shortCut, button);
            // AddTool hides the caption when it finds the icon; here it is shown in both cases.
            item->SetShowCaption(1);
            return button;
        };
        FToolBar->BeginUpdate();
        FAdd = makeTool("TOOLEDGRID.ADDIMAGE", QStringLiteral("Добавить"), QStringLiteral("Добавить изображение в список"),
                        QStringLiteral("Ctrl+P"));
        FRemove = makeTool("TOOLEDGRID.DELETEIMAGE", QStringLiteral("Удалить"),
                           QStringLiteral("Удалить изображение из списка"), QStringLiteral("Ctrl+Shift+P"));
        FToolBar->EndUpdate();
        QObject::connect(FAdd, &QPushButton::clicked, Control(), [this] { AddImage(); });
        QObject::connect(FRemove, &QPushButton::clicked, Control(), [this] { RemoveImage(); });
        QObject::connect(FCards, &QListWidget::currentRowChanged, Control(), [this] { UpdateState(); });
    }
    // Connected outside the block above, so pictures can be opened from a read-only list too.
    QObject::connect(FCards, &QListWidget::itemDoubleClicked, Control(),
                     [this](QListWidgetItem* entry) { Preview(FCards->row(entry)); });
    // Repeated at the end because the cards were added before the remove button existed.
    UpdateState();
}

// Used both for the items found by Init and for those that arrive later. The card is a frame set
// as the widget of a list entry, which carries the model item's address.
void TVprImageListRenderer::AddCard(TVfpImageListItem* item)
{
    auto* card = new QFrame;
    card->setFrameShape(QFrame::Box);
    card->setLineWidth(1);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(3, 3, 3, 3);
    auto* image = new QLabel(card);
    image->setAlignment(Qt::AlignCenter);
    image->setFixedHeight(CardImageHeight);
    QImage picture;
    // An item may lack the image or its bytes. Its card then stands with an empty picture, as it
    // does when the bytes cannot be decoded.
    if (item->Image && !item->Image->Data.empty())
        picture.loadFromData(item->Image->Data.data(),
                             static_cast<int>(std::min<std::size_t>(item->Image->Data.size(), INT32_MAX)));
    if (!picture.isNull())
        image->setPixmap(QPixmap::fromImage(picture.scaled(CardWidth - 8, CardImageHeight, Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation)));
    layout->addWidget(image);
    layout->addWidget(new QLabel(QStringLiteral("Описание"), card));
    auto* description = new QLineEdit(card);
    description->setMaxLength(DescriptionMaxLength);
    description->setReadOnly(FReadOnly);
    description->setText(item->Image ? QString::fromStdString(item->Image->Description) : QString());
    // The handler keeps the item's address along with the field, so a card must not outlive its
    // item; RemoveCard sees to that.
    QObject::connect(description, &QLineEdit::editingFinished, Control(),
                     [this, item, description] { DescriptionEdited(item, description->text()); });
    layout->addWidget(description);

    // Cards stand in ascending Order.
    int row = 0;
    while (row < FCards->count() && FCards->item(row)->data(OrderRole).toInt() <= item->Order) ++row;
    // The search passes equal orders, so a new card lands behind them: with cards of order 1, 2, 2
    // and 3, an item of order 2 goes into row 3.
    auto* entry = new QListWidgetItem;
    entry->setData(OrderRole, item->Order);
    entry->setData(ItemRole, QVariant::fromValue(static_cast<void*>(item)));
    entry->setSizeHint(QSize(CardWidth, card->sizeHint().height()));
    FCards->insertItem(row, entry);
    FCards->setItemWidget(entry, card);
    UpdateState();
}

void TVprImageListRenderer::RemoveCard(TVfpImageListItem* item)
{
    for (int row = 0; row < FCards->count(); ++row) {
        // Compares addresses without reading the item, which is being destroyed.
        if (FCards->item(row)->data(ItemRole).value<void*>() != item) continue;
        // takeItem hands the entry over to the caller, so it has to be deleted here. The rows
        // shift afterwards, and the loop ends.
        delete FCards->takeItem(row);
        break;
    }
    UpdateState();
}

TVfpImageListItem* TVprImageListRenderer::ItemOfCard(int row) const
{
    // Null for a row outside the list, including the -1 that currentRow gives when nothing is
    // chosen; callers test the result.
    QListWidgetItem* entry = FCards->item(row);
    return entry ? static_cast<TVfpImageListItem*>(entry->data(ItemRole).value<void*>()) : nullptr;
}

QLineEdit* TVprImageListRenderer::DescriptionOfCard(int row) const
{
    QListWidgetItem* entry = FCards->item(row);
    QWidget* card = entry ? FCards->itemWidget(entry) : nullptr;
    return card ? card->findChild<QLineEdit*>() : nullptr;
}

void TVprImageListRenderer::UpdateState()
{
    FEmpty->setVisible(FCards->count() == 0);
    FEmpty->resize(FCards->viewport()->size());
    // FRemove does not exist in a read-only list, nor while Init adds the first cards.
    if (FRemove) FRemove->setEnabled(FCards->currentRow() >= 0 && FCards->count() > 0);
}

void TVprImageListRenderer::AddImage()
{
    if (!Application().IsIdle() || Released() || FReadOnly) return;
    const QString path = ChooseFile(Control());
    if (path.isEmpty()) return;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception("Не удалось открыть файл " + path.toStdString() + ": " + file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        // No card is added here: the file's bytes go out undecoded in an event, and the card
        // appears through OnItemInserted once the item is in the storage.
        Application().PostEvent(std::make_unique<TVfpImageListItemAddEvent>(
            FList, TVfcByteDynArray(bytes.begin(), bytes.end())));
    } catch (const std::exception& error) {
        TVprApplication::HandleException(error);
    }
}

void TVprImageListRenderer::Preview(int row)
{
    TVfpImageListItem* item = ItemOfCard(row);
    if (!item || !item->Image || item->Image->Data.empty()) return;
    // The picture goes to the previews' folder under its description and
    // opens in the desktop's viewer, as server-requested previews do.
    try {
        const QString path = QDir(TVprImagePreview::Folder())
                                 .filePath(QString::fromStdString(TVprImagePreview::FileNameFor(item->Image->Description)));
        QFile file(path);
        // A short write counts as a failure like a file that cannot be opened. An earlier preview
        // under the same name is overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(item->Image->Data.data()),
                       static_cast<qint64>(item->Image->Data.size())) != static_cast<qint64>(item->Image->Data.size()))
            throw Exception("Не удалось записать файл " + path.toStdString() + ": " + file.errorString().toStdString());
        // Closing flushes the bytes, so the viewer started next finds the whole picture.
        file.close();
        if (TVprImagePreview::Opener) TVprImagePreview::Opener(path);
    } catch (const std::exception& error) {
        TVprApplication::HandleException(error);
    }
}

void TVprImageListRenderer::RemoveImage()
{
    if (!Application().IsIdle() || Released() || FReadOnly) return;
    TVfpImageListItem* item = ItemOfCard(FCards->currentRow());
    if (!item) return;
    try {
        // The card stays until the storage reports the item destroyed and OnItemRemoved takes it
        // away.
        Application().PostEvent(std::make_unique<TVfpImageListItemRemoveEvent>(FList, item));
    } catch (const std::exception& error) {
        TVprApplication::HandleException(error);
    }
}

void TVprImageListRenderer::DescriptionEdited(TVfpImageListItem* item, const QString& text)
{
    // The description belongs to the image object, so without one there is nowhere to store it.
    if (!Application().IsIdle() || Released() || FReadOnly || !item->Image) return;
    const std::string description = text.toStdString();
    // editingFinished also comes when the field is left untouched, so an equal text posts nothing.
    if (description == item->Image->Description) return;
    try {
        item->Image->Description = description;
        Application().PostModelChange(item->Image);
    } catch (const std::exception& error) {
        TVprApplication::HandleException(error);
    }
}

void TVprImageListRenderer::Subscribe()
{
    TVprTooledRenderer::Subscribe();
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    // Unlike the edit control's, these subscriptions carry no filter: items of other lists are
    // reported too, and the handlers have to cope with them.
    TVfcSubscriptionRequest::ForClass<TVfpImageListItem>().From(&client).OnState(vfcInstanceCreated)
        .Subscribe(TVfcNotificationHandler::Bind<&TVprImageListRenderer::OnItemInserted>(this), FInserted);
    TVfcSubscriptionRequest::ForClass<TVfpImageListItem>().From(&client).OnState(vfcInstanceDestroyed)
        .Subscribe(TVfcNotificationHandler::Bind<&TVprImageListRenderer::OnItemRemoved>(this), FRemoved);
}

void TVprImageListRenderer::Unsubscribe()
{
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    VfcUnsubscribe(FInserted, &client);
    VfcUnsubscribe(FRemoved, &client);
    TVprTooledRenderer::Unsubscribe();
}

void TVprImageListRenderer::OnItemInserted(TObject*, const TVfcNotification& notification)
{
    auto* item = static_cast<TVfpImageListItem*>(notification.Instance);
    // Other lists' items are turned away here, since AddCard does not check.
    if (!Released() && item->ImageList == FList) AddCard(item);
}

void TVprImageListRenderer::OnItemRemoved(TObject*, const TVfcNotification& notification)
{
    // The list is not compared: an item of another list matches no card, and RemoveCard leaves the
    // cards as they are.
    if (!Released()) RemoveCard(static_cast<TVfpImageListItem*>(notification.Instance));
}

int TVprImageListRenderer::GetPreferredHeight() const
{
    const int base = TVprTooledRenderer::GetPreferredHeight();
    // The 165 is for the row of cards; a read-only list, having no tool bar, comes to just that.
    return base < 0 ? base : base + 165;
}

// ---------------------------------------------------------------- registration

namespace {

TVprAbstractRenderer* MakeEditControlRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                              TVfpControl* model)
{
    return TVprAbstractRenderer::Make<TVprEditControlRenderer>(application, parent, model);
}

TVprAbstractRenderer* MakeImageListRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                            TVfpControl* model)
{
    return TVprAbstractRenderer::Make<TVprImageListRenderer>(application, parent, model);
}

} // namespace

// Ties model classes to the functions that make their renderers. The plain and rich text editors
// are absent because TVprEditControlRenderer::Init creates them itself, according to the model's
// editor.
void RegisterEditorRenderers()
{
    TVprApplication::RegisterRenderer(TVfpEditControl::StaticClassInfo(), &MakeEditControlRenderer);
    TVprApplication::RegisterRenderer(TVfpImageList::StaticClassInfo(), &MakeImageListRenderer);
    TVprApplication::RegisterRenderer(TVfpToolBar::StaticClassInfo(), &CreateToolBarRenderer);
}

} // namespace Vek
