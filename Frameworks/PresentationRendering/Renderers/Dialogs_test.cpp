/*
 * Checks message boxes and file dialogs by opening the real Qt windows and answering them from
 * handlers armed just before each call. A handler copies what it needs out of the window and then
 * presses a button, accepts or rejects, after which the blocked call returns and the test compares
 * the copies with the returned values. Two helpers that only make text, for filters and file
 * sizes, are checked without a window. Tests that depend on remembered folders either use filter
 * texts of their own or a separate TVprDialogs, because the instance from Instance() is shared by
 * the tests.
 */
#include "Frameworks/PresentationRendering/Renderers/Dialogs.h"

#include "Frameworks/PresentationRendering/Classes/TestModal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QTest>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QHeaderView>
#include <QLineEdit>

namespace Vek {
namespace {

using Testing::AnswerModal;

// The input is a chain of description|masks pairs. The masks are added in brackets even where the
// description already names them, and semicolons turn into spaces.
TEST(VprFileDialogFilters, DescriptionsKeepTheirTextAndGainTheirMasks)
{
    EXPECT_EQ(VprFileDialogFilters("Конфигурация (*.dlc)|*.dlc;*.old|Все файлы (*.*)|*.*"),
              (QStringList{"Конфигурация (*.dlc) (*.dlc *.old)", "Все файлы (*.*) (*.*)"}));
    EXPECT_EQ(VprFileDialogFilters("Файлы микропрограмм (*.bin)|*.bin"), QStringList{"Файлы микропрограмм (*.bin) (*.bin)"});
    // An empty text gives no filters at all, not one empty filter.
    EXPECT_EQ(VprFileDialogFilters(""), QStringList{});
    // A description without masks gets a star and so admits every file.
    EXPECT_EQ(VprFileDialogFilters("Без масок"), QStringList{"Без масок (*)"});
    // Blanks around a mask and empty masks between semicolons are dropped: " ; *.a ;" leaves only
    // *.a.
    EXPECT_EQ(VprFileDialogFilters("A| ; *.a ;|B|*.b"), (QStringList{"A (*.a)", "B (*.b)"}));
}

// One row of the box table. As the rows show, Type picks the icon (0 information, 1 warning, 2
// critical) and Buttons the set (0 Yes and No, 1 OK and Cancel, 2 Yes, No and Cancel, 3 OK alone).
struct TBoxCase {
    std::uint8_t Type, Buttons, Default;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Shown;
    QMessageBox::StandardButton Focused;
    QMessageBox::StandardButton Press;   // NoButton: close the window
    // The code Confirm returns: 0 for OK, 1 for Cancel or a closed window, 3 for Yes, 4 for No.
    std::uint8_t Answer;
};

// Sizes read in Russian units, never "KiB", and a small file in bytes.
TEST(VprFileDialogFilters, FileSizesReadInRussianUnits)
{
    // 1023 and 1024 stand on both sides of the first change of unit. 2739 / 1024 is about 2.67 and
    // reads as 2,7, while 20480 / 1024 is exactly 20 and shows no decimal. The last value is
    // widened before the shift, as 3 << 40 does not fit an int.
    const struct {
        qint64 bytes;
        const char* shown;
    } cases[] = {{0, "0 байт"}, {700, "700 байт"}, {1023, "1023 байт"}, {1024, "1,0 КБ"}, {2739, "2,7 КБ"},
                 {20480, "20 КБ"}, {5 * 1024 * 1024, "5,0 МБ"}, {qint64(3) << 40, "3,0 ТБ"}};
    for (const auto& c : cases) EXPECT_EQ(VprFileSizeText(c.bytes).toStdString(), c.shown) << c.bytes;
}

TEST(VprDialogs, ConfirmMapsCodesToTheBoxAndTheAnswerBack)
{
    // The default code names a button and not a position: 3 means Cancel even in a box with only
    // OK and Cancel, and 2 means No. Codes 0 and 1 both put the focus on the first button.
    const TBoxCase cases[] = {
        {0, 0, 0, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes, 3},
        {0, 0, 2, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No, 4},
        {1, 1, 1, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Ok, 0},
        {1, 1, 3, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Cancel, 1},
        {2, 2, 2, QMessageBox::Critical, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No,
         QMessageBox::NoButton, 1},
        {2, 3, 1, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, 0},
    };
    for (const TBoxCase& c : cases) {
        // Filled by the handler while the box is open; the box cannot be asked any more once
        // Confirm has returned.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons shown;
        QString text;
        QMessageBox::StandardButton focused = QMessageBox::NoButton;
        AnswerModal<QMessageBox>([&](QMessageBox* box) {
            icon = box->icon();
            shown = box->standardButtons();
            text = box->text();
            focused = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
            // The row with NoButton closes the window. Its default is No, yet the expected answer
            // is 1, the code of Cancel.
            if (c.Press == QMessageBox::NoButton)
                box->close();
            else
                box->button(c.Press)->click();
        });
        const std::uint8_t answer =
            TVprDialogs::Instance()->Confirm("Заголовок", "Конфигурация не сохранена.\n\rХотите выйти?", c.Type,
                                             c.Buttons, c.Default);
        EXPECT_EQ(answer, c.Answer) << int(c.Buttons) << "/" << int(c.Default);
        EXPECT_EQ(icon, c.Icon);
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(focused, c.Focused);
        EXPECT_EQ(text, QString("Конфигурация не сохранена.\nХотите выйти?"));
    }
}

// Prepares two folders with one file each, so that a test can tell in which of them a dialog
// started and which one it remembered.
class VprFileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FRoot.isValid());
        ASSERT_TRUE(QDir(FRoot.path()).mkdir("first"));
        ASSERT_TRUE(QDir(FRoot.path()).mkdir("second"));
        Touch("first/panel.dlc");
        Touch("second/remote.dlrc");
    }
    // One byte is enough, as the dialogs tested here only need the file to exist.
    void Touch(const QString& relative)
    {
        QFile f(FRoot.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Cleaned like the folders read from the dialogs, so that the two compare equal as text.
    QString Path(const QString& relative) const { return QDir::cleanPath(FRoot.filePath(relative)); }

    QTemporaryDir FRoot;
};

TEST_F(VprFileDialogsTest, OpenRemembersTheFolderPerFilterText)
{
    const std::string filter = "Конфигурация (*.dlc)|*.dlc|Удаленная конфигурация (*.dlrc)|*.dlrc|Все файлы (*.*)|*.*";
    std::string name;
    int index = 1;
    QString title;
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        // Position 2 in Qt's list counts from zero, while the index handed back by OpenFile counts
        // from one, hence the 3 expected below.
        dialog->selectNameFilter(dialog->nameFilters()[2]);
        dialog->selectFile(Path("first/panel.dlc"));
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(TVprDialogs::Instance()->OpenFile(name, index, filter));
    EXPECT_EQ(title, QString("Открыть файл"));
    EXPECT_EQ(QString::fromStdString(name), Path("first/panel.dlc"));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(QString::fromStdString(TVprDialogs::Instance()->RememberedFolder(filter)), Path("first"));

    // The same filter text and no folder in the name: the dialog starts there.
    QString startedIn;
    std::string again = "";
    int againIndex = 1;
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        // Where the dialog started has to be read inside the handler, before it is rejected.
        startedIn = QDir::cleanPath(dialog->directory().absolutePath());
        dialog->reject();
    });
    EXPECT_FALSE(TVprDialogs::Instance()->OpenFile(again, againIndex, filter));
    EXPECT_EQ(startedIn, Path("first"));
    EXPECT_EQ(again, "") << "a cancelled dialog changes nothing";
    EXPECT_EQ(againIndex, 1);

    // Another filter text does not start in that folder; a name with a folder
    // starts in its own folder.
    const std::string other = "Файлы микропрограмм (*.bin)|*.bin";
    // This name has a folder of its own, which decides the start even though nothing is remembered
    // for the other filter.
    std::string named = Path("second/remote.dlrc").toStdString();
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        startedIn = QDir::cleanPath(dialog->directory().absolutePath());
        dialog->reject();
    });
    EXPECT_FALSE(TVprDialogs::Instance()->OpenFile(named, againIndex, other));
    EXPECT_EQ(startedIn, Path("second"));
    // The dialog for this filter was cancelled, and a cancelled dialog leaves no folder behind.
    EXPECT_EQ(TVprDialogs::Instance()->RememberedFolder(other), "");
    // The same text except for a small first letter, so the lookup must find nothing.
    EXPECT_EQ(TVprDialogs::Instance()->RememberedFolder(
                  "конфигурация (*.dlc)|*.dlc|Удаленная конфигурация (*.dlrc)|*.dlrc|Все файлы (*.*)|*.*"),
              "")
        << "filter texts are compared with case";
}

TEST_F(VprFileDialogsTest, WithoutAFolderTheDialogStartsInTheDocumentsOrTheLastFolderNeverTheWorkingOne)
{
    // A fresh object instead of the shared instance, whose folders may already be set by other
    // tests.
    TVprDialogs dialogs;
    const QString working = QDir::currentPath();
    // Makes the working folder a known one that the dialog must not pick.
    ASSERT_TRUE(QDir::setCurrent(Path("first")));
    QString startedIn;
    QString nameLabel;
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        startedIn = QDir::cleanPath(dialog->directory().absolutePath());
        nameLabel = dialog->labelText(QFileDialog::FileName);
        dialog->reject();
    });
    std::string name;
    int index = 1;
    EXPECT_FALSE(dialogs.OpenFile(name, index, "Конфигурация (*.dlc)|*.dlc"));
    // Put back before the checks, since the working folder belongs to the whole process and
    // "first" is deleted with the fixture.
    QDir::setCurrent(working);
    // Qt's own texts of the dialog are Russian too.
    EXPECT_EQ(nameLabel, QString("&Имя файла:"));
    // The dialog was rejected, so StartFolder still gives the folder the dialog used.
    EXPECT_EQ(startedIn, QDir::cleanPath(dialogs.StartFolder()));
    EXPECT_NE(startedIn, Path("first"));

    // A folder chosen with one filter is where a dialog of another starts.
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(Path("second/remote.dlrc"));
        static_cast<QDialog*>(dialog)->accept();
    });
    // The name is still empty after the cancelled dialog, so only the selected file supplies a
    // folder.
    ASSERT_TRUE(dialogs.OpenFile(name, index, "Удаленная конфигурация (*.dlrc)|*.dlrc"));
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        startedIn = QDir::cleanPath(dialog->directory().absolutePath());
        dialog->reject();
    });
    std::string other;
    // This filter has nothing remembered, so the start comes from the folder last chosen under the
    // other filter.
    EXPECT_FALSE(dialogs.OpenFile(other, index, "Файлы микропрограмм (*.bin)|*.bin"));
    EXPECT_EQ(startedIn, Path("second"));
}

// The list of a file dialog shows each file's date whole, beside its size
// and kind: the name gives way, the date never does.
TEST_F(VprFileDialogsTest, TheFileListShowsTheDateWhole)
{
    // A long name competes with the date for room, which is the situation the column widths have
    // to survive.
    Touch("first/Конфигурация объекта на первом этаже.dlc");
    std::string name = Path("first/panel.dlc").toStdString();
    int index = 1;
    QString date;
    int dateWidth = 0, sectionWidth = 0, sectionRight = 0, viewWidth = 0;
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setViewMode(QFileDialog::Detail);
        // Found by the object name Qt gives the detail view of its own dialog. If there is none,
        // the date stays empty and the test stops at the ASSERT instead of comparing zeros.
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (list) {
            (void)QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= 2; }, 5000);
            // The rows are there by now; the short wait lets the columns take their final widths
            // before they are measured.
            QTest::qWait(50);
            // Column 3 of Qt's file model is the modification date, after name, size and kind.
            const QModelIndex file = list->model()->index(0, 3, list->rootIndex());
            date = file.data().toString();
            dateWidth = list->fontMetrics().horizontalAdvance(date);
            sectionWidth = list->header()->sectionSize(3);
            // The right edge within the visible part of the list: a date can be wide enough and
            // still be scrolled out of view, so both are checked.
            sectionRight = list->header()->sectionViewportPosition(3) + sectionWidth;
            viewWidth = list->viewport()->width();
        }
        // Looked at under Xvfb where VEK_SCREENSHOT_DIR is set.
        if (const char* dir = std::getenv("VEK_SCREENSHOT_DIR"); dir && *dir)
            dialog->grab().save(QString::fromUtf8(dir) + QStringLiteral("/file-dialog-dates.png"));
        dialog->reject();
    });
    EXPECT_FALSE(TVprDialogs::Instance()->OpenFile(name, index, "Конфигурация (*.dlc)|*.dlc"));
    ASSERT_FALSE(date.isEmpty());
    EXPECT_GT(sectionWidth, dateWidth) << date.toStdString();
    EXPECT_LE(sectionRight, viewWidth) << "the date lies past the list's right edge";
}

TEST(VprDialogs, TheBoxCarriesTheProgramsTitle)
{
    TVprDialogs dialogs;
    dialogs.SetProgramTitle("Конфигуратор оборудования");
    QString title;
    int width = 0, needed = 0;
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        // A short message gives a narrow box, whose title a frame would cut.
        QFont bold = box->font();
        bold.setBold(true);
        // The title is measured in bold, with an allowance for the rest of the frame, since the
        // window title is not part of the box's own layout.
        needed = QFontMetrics(bold).horizontalAdvance(title) + VprTitleFrameAllowance;
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    // The empty caption makes the box fall back on the program's title; button set 3 is a single
    // OK.
    dialogs.Confirm("", "Готово", 0, 3, 1);
    EXPECT_EQ(title, QString("Конфигуратор оборудования"));
    EXPECT_GE(width, needed) << "the title does not fit";
}

// A question of a hundred and twenty lines (57 users and many fields named
// one a line) scrolls inside a box that fits the screen, and a 1280x800 one,
// with its buttons on it; the box still says the whole text.
TEST(VprDialogs, ALongMessageScrollsInsideABoxThatFitsTheScreenWithItsButtons)
{
    std::string message = "Конфигурация получена из подключённого прибора, но с тех пор прибор изменился.\nНа приборе изменено:";
    // With the two lines before and the one after, the message has 123 lines, far more than a
    // screen of 800 pixels can show.
    for (int n = 1; n <= 120; ++n)
        message += "\n• пользователь " + std::to_string(n) + " «Польз. " + std::to_string(n) + "» добавлен на приборе";
    message += "\nОставить изменения, сделанные на приборе?";
    QRect area, box;
    QString text;
    bool scrolls = false;
    std::vector<std::pair<QString, QRect>> buttons;
    AnswerModal<QMessageBox>([&](QMessageBox* shown) {
        area = shown->screen()->availableGeometry();
        // Taken with the window frame, because the frame also has to lie on the screen.
        box = shown->frameGeometry();
        text = shown->text();
        // A hidden button is recorded with an empty caption, which the loop at the end reports.
        // Positions are mapped to the box, as buttons usually sit inside a container of their own.
        for (QAbstractButton* b : shown->buttons())
            buttons.emplace_back(b->isVisible() ? b->text() : QString(),
                                 QRect(b->mapTo(shown, QPoint(0, 0)), b->size()));
        // A scroll area alone proves nothing; a maximum above zero means that there is text out of
        // sight to scroll to.
        if (auto* scroll = shown->findChild<QAbstractScrollArea*>())
            scrolls = scroll->isVisible() && scroll->verticalScrollBar()->maximum() > 0;
        shown->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(TVprDialogs::Instance()->Confirm("", message, 1, 2, 0), VprDialogResultCancel);
    ASSERT_FALSE(area.isEmpty());
    EXPECT_TRUE(area.contains(box)) << "box " << box.width() << "x" << box.height() << " at " << box.x() << "," << box.y()
                                    << " on a screen of " << area.width() << "x" << area.height();
    EXPECT_LE(box.width(), 1280);
    EXPECT_LE(box.height(), 800);
    EXPECT_TRUE(scrolls) << "the text does not scroll";
    // The box must still answer the whole message, also when it shows it in a scroll area.
    EXPECT_EQ(text.toStdString(), message);
    ASSERT_EQ(buttons.size(), 3u);
    for (const auto& [caption, at] : buttons) {
        EXPECT_FALSE(caption.isEmpty()) << "a button hidden";
        EXPECT_TRUE(QRect(QPoint(0, 0), box.size()).contains(at)) << caption.toStdString() << " off the box";
    }
}

// A short message keeps the plain box: nothing scrolls.
TEST(VprDialogs, AShortMessageDoesNotScroll)
{
    // Starts as true, so a handler that never ran would make the test fail.
    bool scrolling = true;
    AnswerModal<QMessageBox>([&](QMessageBox* shown) {
        scrolling = shown->findChild<QAbstractScrollArea*>() != nullptr;
        shown->button(QMessageBox::Ok)->click();
    });
    TVprDialogs::Instance()->Confirm("", "Записать настройки?", 1, 1, 1);
    EXPECT_FALSE(scrolling);
}

TEST_F(VprFileDialogsTest, SaveAddsTheChosenFiltersExtensionToABareName)
{
    const std::string filter = "Карты памяти (*.map)|*.map|Все файлы (*.*)|*.*";
    // Accepted as it stands, so the extension in the result can only come from the filter.
    std::string name = Path("second/Панель").toStdString();
    int index = 1;
    QString title;
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(TVprDialogs::Instance()->SaveFile(name, index, filter, "Сохранить карту"));
    EXPECT_EQ(title, QString("Сохранить карту"));
    EXPECT_EQ(name, Path("second/Панель.map").toStdString());
    EXPECT_EQ(index, 1);
    EXPECT_EQ(QString::fromStdString(TVprDialogs::Instance()->RememberedFolder(filter)), Path("second"));

    // The second filter is *.*, which has no extension to add.
    name = Path("second/Панель").toStdString();
    index = 2;
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    ASSERT_TRUE(TVprDialogs::Instance()->SaveFile(name, index, filter));
    EXPECT_EQ(QString::fromStdString(name), Path("second/Панель")) << "all files: the name stays as typed";
}

// A saved file always ends in its filter's extension, however the name was
// typed. Keys typed while the dialog was opening may leave it answering a
// filter that is none of its own: the file then goes as the filter the
// dialog started with (the one reported back), under that filter's extension.
TEST_F(VprFileDialogsTest, ASavedFileAlwaysEndsInItsFiltersExtension)
{
    // The rows pair a typed name with the expected file. ".5" in "склад 2.5" does not count as an
    // extension, ".DLC" counts in capitals too, and ".dlc" under the second filter is kept as part
    // of the name, giving "склад.dlc.dlrc".
    const std::string filter = "Конфигурация (*.dlc)|*.dlc|Удаленная конфигурация (*.dlrc)|*.dlrc";
    const struct {
        int Index;
        const char* Typed;
        bool Foreign; // the dialog answers a filter it was not given
        const char* Saved;
    } cases[] = {
        {1, "склад", true, "склад.dlc"},
        {2, "склад", true, "склад.dlrc"},
        {1, "склад", false, "склад.dlc"},
        {1, "склад 2.5", false, "склад 2.5.dlc"},
        {1, "склад 2.5", true, "склад 2.5.dlc"},
        {1, "склад.DLC", false, "склад.DLC"},
        {2, "склад.dlc", false, "склад.dlc.dlrc"},
    };
    for (const auto& c : cases) {
        std::string name = Path("second/Панель").toStdString();
        int index = c.Index;
        AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
            // Replaces the dialog's filters with one that was not in the list passed to SaveFile,
            // so the selected filter cannot be matched to any of them.
            if (c.Foreign) dialog->setNameFilter(QStringLiteral("Набранное (*)"));
            // Qt's own name for the edit. Setting its text puts the name in just as typed;
            // selectFile is the fallback when the dialog has no such edit.
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(QString::fromUtf8(c.Typed));
            else
                dialog->selectFile(QString::fromUtf8(c.Typed));
            static_cast<QDialog*>(dialog)->accept();
        });
        ASSERT_TRUE(TVprDialogs::Instance()->SaveFile(name, index, filter)) << c.Typed;
        EXPECT_EQ(QString::fromStdString(name), Path(QStringLiteral("second/") + QString::fromUtf8(c.Saved)))
            << c.Typed << " " << c.Foreign;
        // The index must come back unchanged, also in the rows where the dialog answered a foreign
        // filter.
        EXPECT_EQ(index, c.Index) << c.Typed;
    }
}

// A bare name whose file with the filter's extension exists is asked about
// before it is overwritten; "Нет" (the default) goes back to the dialog.
TEST_F(VprFileDialogsTest, SavingOverAnExistingFileAsksFirstAndEnterKeepsIt)
{
    const std::string filter = "Конфигурация (*.dlc)|*.dlc|Все файлы (*.*)|*.*";
    std::string name = Path("first/panel").toStdString();
    int index = 1;
    int dialogs = 0;
    QStringList asked;
    // The handlers are nested because the windows follow one another: each arms the next one
    // before it lets its own window go on. The sequence is dialog, question, dialog, question.
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        ++dialogs;
        // Asked, and answered with Enter: the file stays, the dialog comes back.
        AnswerModal<QMessageBox>([&](QMessageBox* box) {
            asked << box->text();
            // Return presses the default button, so this also proves that the default is No: the
            // dialog opens a second time.
            QTest::keyClick(box, Qt::Key_Return);
            // The dialog again: the name is kept this time.
            AnswerModal<QFileDialog>([&](QFileDialog* again) {
                ++dialogs;
                AnswerModal<QMessageBox>([&](QMessageBox* box2) {
                    asked << box2->text();
                    box2->button(QMessageBox::Yes)->click();
                });
                static_cast<QDialog*>(again)->accept();
            });
        });
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(TVprDialogs::Instance()->SaveFile(name, index, filter));
    // One dialog for each answer: No brought it back once, Yes ended it.
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("panel.dlc уже существует.\nЗаменить его?"));
    EXPECT_EQ(name, Path("first/panel.dlc").toStdString());

    // A new name is not asked about.
    name = Path("first/new").toStdString();
    asked.clear();
    // No handler for a question is armed here, and the list of questions must stay empty.
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    ASSERT_TRUE(TVprDialogs::Instance()->SaveFile(name, index, filter));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(name, Path("first/new.dlc").toStdString());
}

} // namespace
} // namespace Vek
