// Typing into the cards the program's window shows, as a user types: a click
// on a line (or a character typed on it) opens its editor with the value
// selected, so that what is typed replaces it; and the settings card of every
// family "Новый" offers takes what is typed into its text, number and list
// lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include <cctype>
#include <map>
#include <string>
#include <utility>

#include "Frameworks/PresentationRendering/Qt/ApplicationHint.h"
#include "Frameworks/PresentationRendering/Qt/DurationEditor.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Presentation/So/CaDevicePanes.h"
#include "UI/OfferedTypes_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

class CardTyping : public PanelWindow {
protected:
    void SetUp() override
    {
        PanelWindow::SetUp();
        if (HasFatalFailure()) return;
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
    static void Settle()
    {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    // The card views on view, the largest first.
    std::vector<TVprCardView*> Cards() const
    {
        std::vector<TVprCardView*> cards;
        for (auto* widget : Window->findChildren<QWidget*>())
            if (auto* view = dynamic_cast<TVprCardView*>(widget); view && view->isVisible() && view->DataModel())
                cards.push_back(view);
        std::stable_sort(cards.begin(), cards.end(), [](TVprCardView* a, TVprCardView* b) {
            return a->ValueLines().size() > b->ValueLines().size();
        });
        return cards;
    }
    static QString Shown(TVprCardView* cards, const TVprCardView::TValueAt& line)
    {
        return TVprGridDataModel::DisplayText(cards->DataModel()->Value(line.Record, line.Column));
    }
    static QString CaptionOf(TVprCardView* cards, const TVprCardView::TValueAt& line)
    {
        return cards->DataModel()->Column(line.Column).Caption;
    }
    // The line as it is now drawn (opening an editor may scroll the card).
    static TVprCardView::TValueAt Now(TVprCardView* cards, const TVprCardView::TValueAt& line)
    {
        for (const auto& l : cards->ValueLines())
            if (l.Record == line.Record && l.Column == line.Column) return l;
        return line;
    }
    // A key to whatever has the keyboard, as the window delivers it.
    static void Key(QChar c)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c.toLatin1());
        Settle();
    }
    static void Key(Qt::Key k)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k);
        Settle();
    }
    static void Click(TVprCardView* cards, const TVprCardView::TValueAt& line)
    {
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, Now(cards, line).Rect.center());
        Settle();
    }
    // The card on view holding the line of the caption, and the line (the
    // card nil where none does).
    std::pair<TVprCardView*, TVprCardView::TValueAt> LineCaptioned(const QString& caption) const
    {
        for (TVprCardView* view : Cards())
            for (const auto& line : view->ValueLines())
                if (CaptionOf(view, line) == caption) return {view, line};
        return {nullptr, {}};
    }
    // The refusal the window's hint shows; empty where it shows none.
    static std::string Refused()
    {
        TVprApplicationHint* hint = TVprApplicationHint::Current();
        return hint && hint->ShowsRefusal() ? hint->Text().toStdString() : std::string();
    }
};

// "Пультовой номер (аккаунт)" of a new Elvost holds "0000", as long as its
// mask allows: typed digits replace it, whether the line was clicked or the
// first digit was typed on it.
TEST_F(CardTyping, AFullMaskedNumberIsReplacedByWhatIsTypedAfterAClickOrOnItsLine)
{
    NewPane(48);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    TVprCardView* cards = nullptr;
    TVprCardView::TValueAt account;
    for (TVprCardView* view : Cards())
        for (const auto& line : view->ValueLines())
            if (CaptionOf(view, line) == QStringLiteral("Пультовой номер (аккаунт)")) {
                cards = view;
                account = line;
            }
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(Shown(cards, account), QStringLiteral("0000"));

    Click(cards, account);
    ASSERT_TRUE(cards->Editing());
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0000"));
    for (QChar c : QStringLiteral("2580")) Key(c);
    EXPECT_EQ(edit->text(), QStringLiteral("2580"));
    Key(Qt::Key_Return);
    EXPECT_FALSE(cards->Editing());
    EXPECT_EQ(Shown(cards, account), QStringLiteral("2580"));

    // On the line, from the keyboard alone: the first digit opens the editor.
    ASSERT_TRUE(cards->SetCurrentLine(account.Record, account.Column));
    cards->setFocus();
    Settle();
    for (QChar c : QStringLiteral("1357")) Key(c);
    ASSERT_TRUE(cards->Editing());
    Key(Qt::Key_Return);
    EXPECT_EQ(Shown(cards, account), QStringLiteral("1357"));
}

// A Cordane user read with a code shows it hidden ("••••••"). Its editor
// opens without a word of refusal, and the code cleared is taken, never put
// back unsaid: an ordinary user, whom the panel keeps only with a code, is
// then named by a message that says how his access is revoked (deleting the
// user); the administrator may be left without one.
TEST_F(CardTyping, ACodeReadHiddenIsClearedAndAnOrdinaryUserWithoutOneIsNamed)
{
    TVfhSoCaDevicePane& pane = NewPane(85);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    TVfhCordaneUser* ordinary = nullptr;
    InPresentation([&] {
        VfcInTransaction(pane.Client(), [&] {
            ordinary = TVfhCordaneUser::Create(&pane.Client(), pane.Device(), 1);
            for (TObject* o : pane.Client().GetInstances(TVfhCordaneUser::StaticClassInfo())) {
                // As a read of a panel holding every user's code leaves them.
                static_cast<TVfhCordaneUser*>(o)->Code = "******";
                pane.Client().UpdateInstance(o);
            }
        });
    });
    TVfhCordaneUser* admin = nullptr;
    for (TObject* o : pane.Client().GetInstances(TVfhCordaneUser::StaticClassInfo()))
        if (static_cast<TVfhCordaneUser*>(o)->Id == TVfhCordaneUser::Admin) admin = static_cast<TVfhCordaneUser*>(o);
    ASSERT_NE(admin, nullptr);
    const auto messages = [&](TObject* user) {
        std::vector<std::string> texts;
        for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages())
            if (m.Instance == user) texts.push_back(m.Text);
        return texts;
    };
    for (TVfhCordaneUser* user : {ordinary, admin}) {
        SCOPED_TRACE(user->Id);
        InPresentation([&] { pane.FolderTree()->SelectKind(14); });
        InPresentation([&] { pane.GetFormManager()->OpenFormFor(user); });
        Settle();
        const auto [cards, code] = LineCaptioned(QStringLiteral("PIN Код"));
        ASSERT_NE(cards, nullptr);
        EXPECT_EQ(Shown(cards, code), QStringLiteral("******"));
        Click(cards, code);
        ASSERT_TRUE(cards->Editing());
        EXPECT_EQ(Refused(), "") << "nothing was typed";
        Key(Qt::Key_Backspace);
        EXPECT_EQ(Refused(), "");
        Key(Qt::Key_Return);
        Settle();
        EXPECT_FALSE(cards->Editing());
        EXPECT_EQ(user->Code, "") << "the code cleared is taken";
        EXPECT_EQ(Shown(cards, code), QString());
        EXPECT_EQ(messages(user), user == ordinary ? std::vector<std::string>{SVfhUserCodeMissing}
                                                   : std::vector<std::string>{});
        Screenshot(QStringLiteral("cleared-code-user-%1").arg(user->Id));
    }
}

// The Elvost and Farrin users' code editors, and the Farrin SMS users' code,
// over a code a read shows hidden ("******"): clicked, the editor opens
// without a word of refusal, and Enter with nothing typed takes the stars
// back, which leave the code as the panel holds it (no validation message).
TEST_F(CardTyping, EveryCodeEditorOpensOverACodeReadHiddenAndTakesItBack)
{
    const struct {
        std::uint16_t Type;
        const char* Caption;
        std::uint8_t Folder;
        // The object holding the code, made to hold the stars as a read
        // leaves it; it shows in the folder's page or its own form.
        TObject* (*ReadHidden)(TVfhSoCaDevicePane& pane);
        bool OwnForm;
    } cases[] = {
        {TVfhElvostTraits::PanelTypeId, "PIN Код", 14,
         [](TVfhSoCaDevicePane& pane) -> TObject* {
             auto* user = TVfhElvostUser::Create(&pane.Client(), pane.Device(), 1);
             user->Code = "******";
             pane.Client().UpdateInstance(user);
             return user;
         },
         true},
        {VfhFarrin::TypeId, "PIN Код", 14,
         [](TVfhSoCaDevicePane& pane) -> TObject* {
             auto* user = ById<TVfhFarrinUser>(pane, 1);
             user->Code = "******";
             pane.Client().UpdateInstance(user);
             return user;
         },
         true},
        {VfhFarrin::TypeId, "Код SMS-пользователей", 18 /* settings */,
         [](TVfhSoCaDevicePane& pane) -> TObject* {
             TVfhFarrinGsm* gsm = static_cast<TVfhFarrin*>(pane.Device())->Gsm;
             gsm->SmsAccessCode = "******";
             pane.Client().UpdateInstance(gsm);
             return gsm;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Caption) + " of type " + std::to_string(c.Type));
        TVfhSoCaDevicePane& pane = NewPane(c.Type);
        ASSERT_FALSE(HasFatalFailure());
        // The unsaved-changes question of the pane before took the focus.
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        Settle();
        TObject* holder = nullptr;
        InPresentation([&] { holder = VfcInTransaction(pane.Client(), [&] { return c.ReadHidden(pane); }); });
        ASSERT_NE(holder, nullptr);
        InPresentation([&] { pane.FolderTree()->SelectKind(c.Folder); });
        if (c.OwnForm) InPresentation([&] { pane.GetFormManager()->OpenFormFor(holder); });
        Settle();
        const auto [cards, code] = LineCaptioned(QString::fromUtf8(c.Caption));
        ASSERT_NE(cards, nullptr);
        EXPECT_EQ(Shown(cards, code), QStringLiteral("******"));
        Click(cards, code);
        ASSERT_TRUE(cards->Editing());
        EXPECT_EQ(Refused(), "") << "opened";
        Key(Qt::Key_Return);
        Settle();
        EXPECT_EQ(Refused(), "") << "taken back";
        EXPECT_FALSE(cards->Editing());
        EXPECT_EQ(Shown(cards, code), QStringLiteral("******"));
        TVfcMetadataAttribute* attribute = nullptr;
        for (const char* name : {"Code", "SmsAccessCode"})
            if (pane.Client().Catalogue().GetMetadata(holder)->TryGetAttributeByName(name, attribute)) break;
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->ReadFor(&pane.Client(), holder).ToText(0), "******") << "the code as the panel holds it";
        for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages())
            EXPECT_NE(m.Instance, holder) << m.Text;
        Screenshot(QStringLiteral("hidden-code-%1-%2").arg(c.Type).arg(c.OwnForm ? "user" : "sms"));
    }
}

class SettingsCardTyping : public CardTyping, public ::testing::WithParamInterface<std::uint16_t> {
protected:
    // The settings folder of the panes that open on another page: the
    // receivers' and the radio panels'.
    inline static const std::map<std::uint16_t, std::uint8_t> SettingsFolder = {
        {37, 16}, {261, 16}, {144, 18}, {148, 18}, {147, 18}};
};

// Every family's first card (its settings, as a new pane opens on it): a
// click on each editable text, number or list line opens an editor, what is
// typed shows in it, and Enter keeps it in the card. A line that highlights
// and takes nothing fails here.
TEST_P(SettingsCardTyping, EveryLineTakesWhatIsTyped)
{
    const std::uint16_t type = GetParam();
    SCOPED_TRACE(GetDeviceDescriptor(type).GetModelName());
    QElapsedTimer clock;
    clock.start();
    TVfhSoCaDevicePane& pane = NewPane(type);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    // A pane that opens on its accounts or its state shows its settings in a
    // folder of their own.
    if (const auto folder = SettingsFolder.find(type); Cards().empty() && folder != SettingsFolder.end())
        InPresentation([&] { pane.FolderTree()->SelectKind(folder->second); });
    Settle();
    // A pane whose page of settings is a tab beside its log shows it when asked.
    if (Cards().empty() && pane.GetFormManager() && pane.Device())
        InPresentation([&] { pane.GetFormManager()->OpenFormFor(pane.Device()); });
    Settle();
    const auto cards = Cards();
    // The module's pane shows no form at all; every other pane a card.
    if (cards.empty() && type == 770) GTEST_SKIP() << "the module's pane shows no form";
    ASSERT_FALSE(cards.empty());
    TVprCardView* card = cards.front();
    std::string untypable;
    std::string lost;
    int typed = 0;
    for (const auto& line : card->ValueLines()) {
        if (!card->DataModel()->Column(line.Column).Editable) continue;
        const std::string where = CaptionOf(card, line).toStdString();
        const QString before = Shown(card, line);
        Click(card, line);
        if (!card->Editing()) {
            untypable += where + " (no editor)\n";
            continue;
        }
        QWidget* editor = card->Editor();
        QWidget* focus = QApplication::focusWidget();
        QString expected;
        bool exact = true;
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            if (!list->isEnabled() || list->count() < 2) {
                card->CloseEditor(false);
                continue;
            }
            Key(list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
            expected = list->currentText();
        } else if (auto* edit = qobject_cast<QLineEdit*>(focus); edit && card->Editor() && !edit->isReadOnly()) {
            // As many characters as the value has, so that a mask of a fixed
            // length is met; a duration is typed in its own units.
            exact = !qobject_cast<TVprDurationEdit*>(editor) && edit->echoMode() == QLineEdit::Normal;
            const QChar c = before.startsWith(u'1') ? u'2' : u'1';
            QString text = QString(std::max<qsizetype>(1, std::min<qsizetype>(edit->text().size(), 4)), c);
            // An address is typed as one.
            static const QRegularExpression address(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
            if (address.match(edit->text()).hasMatch()) text = before == QStringLiteral("10.1.2.3") ? QStringLiteral("10.1.2.4") : QStringLiteral("10.1.2.3");
            const QString was = edit->text();
            for (QChar k : text) Key(k);
            if (edit->text() == was || edit->text().isEmpty()) {
                // A mask that holds a fixed start ("ftp://") takes what
                // follows it.
                Key(Qt::Key_End);
                Key(c);
            }
            if (edit->text() == was || edit->text().isEmpty()) {
                untypable += where + " (\"" + text.toStdString() + "\" not taken)\n";
                card->CloseEditor(false);
                continue;
            }
            expected = edit->text();
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor); spin && !spin->isReadOnly()) {
            const QString was = spin->text();
            Key(spin->minimum() <= 1 && spin->maximum() >= 1 && spin->value() != 1 ? u'1' : u'2');
            if (spin->text() == was) {
                untypable += where + " (no digit taken)\n";
                card->CloseEditor(false);
                continue;
            }
            expected = spin->text();
        } else {
            // Check boxes, dates and buttons are not typed into.
            card->CloseEditor(false);
            continue;
        }
        ++typed;
        Key(Qt::Key_Return);
        Settle();
        const QString now = Shown(card, line);
        if (exact ? now != expected : now == before)
            lost += where + ": typed \"" + expected.toStdString() + "\", shows \"" + now.toStdString() + "\"\n";
    }
    EXPECT_GT(typed, 0);
    EXPECT_EQ(untypable, "") << "lines that take no typing";
    EXPECT_EQ(lost, "") << "lines that lost what was typed";
    RecordProperty("lines", typed);
    RecordProperty("ms", static_cast<int>(clock.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(Families, SettingsCardTyping, ::testing::ValuesIn(Offered), TOfferedTypeName());

} // namespace
} // namespace Vek::Testing
