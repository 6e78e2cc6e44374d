/*
 * Exercises dialogs that are requested through model objects instead of direct calls. A test arms
 * AnswerModal with a handler for the window it expects, adds an execute event or a save request to
 * the store, and waits until a result event appears or the request is gone. It then checks the
 * answer, the request's fate and the files in a temporary folder. The handler has to be armed
 * before the request runs, because a modal window holds up the code that opened it.
 */
#include "Frameworks/PresentationRendering/Renderers/Dialogs.h"

#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstring>

namespace Vek {
namespace {

using Testing::AnswerModal;

// Gives each test a folder of its own on disk; Path, Write and Read all resolve short names
// against it, so no test touches real user files.
class VprDialogRequestTest : public Testing::RenderingFixture {
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        // Without a folder on disk the file checks below would mean nothing, so an invalid one
        // ends the test here.
        ASSERT_TRUE(FFolder.isValid());
    }

    void Execute(TVfpDialog* dialog) { Add(std::make_unique<TVfpDialogExecuteEvent>(dialog)); }
    // Cleaned so that it can be compared as text with the names the dialogs answer.
    QString Path(const char* name) const { return QDir::cleanPath(FFolder.filePath(name)); }
    void Write(const char* name, const QByteArray& bytes)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file and an empty one both read as an empty array, so absence has to be checked
    // with QFile::exists, as the save test does for other.dlc.
    QByteArray Read(const char* name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir FFolder;
};

TEST_F(VprDialogRequestTest, ClosingAYesNoCancelQuestionAnswersCancelled)
{
    auto question = std::make_unique<TVfpDialogConfirmation>();
    // The line break is written as \n\r here, while the box is expected to show a single \n, as
    // the last check of the test compares.
    question->Message = "Конфигурация не сохранена.\n\rХотите закрыть приложение без сохранения?";
    question->MessageType = vfpMessageWarning;
    question->Buttons = vfpButtonsYesNoCancel;
    question->DefaultButton = vfpDefaultNo;
    TVfpDialogConfirmation* stored = Add(std::move(question));
    QString shown;
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        // Closes the window without pressing a button. The default is No, so a result of Cancelled
        // proves that closing is not taken for the default button.
        box->close();
    });
    Execute(stored);
    ASSERT_TRUE(Testing::WaitUntil([&] { return !Instances<TVfpDialogResultEvent>().empty(); }));
    auto answers = Instances<TVfpDialogResultEvent>();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->Sender, stored);
    EXPECT_EQ(answers[0]->Result, vfpResultCancelled);
    EXPECT_EQ(answers[0]->Filter, nullptr);
    EXPECT_TRUE(Instances<TVfpDialogExecuteEvent>().empty()) << "the request is removed";
    EXPECT_EQ(shown, QString("Конфигурация не сохранена.\nХотите закрыть приложение без сохранения?"));
}

TEST_F(VprDialogRequestTest, ARequestTakenBackBeforeItRunsShowsNothing)
{
    TVfpDialogConfirmation* question = Add(std::make_unique<TVfpDialogConfirmation>());
    auto* request = Add(std::make_unique<TVfpDialogExecuteEvent>(question));
    // Taken back before the event loop runs again, so the request has had no chance to open its
    // box.
    Delete(request);
    bool shown = false;
    AnswerModal<QMessageBox>(
        [&](QMessageBox* box) {
            shown = true;
            box->close();
        },
        5);
    Flush();
    // The condition is never true, so this spends the whole 100 ms and gives a box opened by
    // mistake the time to show up.
    Testing::WaitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(Instances<TVfpDialogResultEvent>().empty());
}

TEST_F(VprDialogRequestTest, OpenDialogAnswersTheFileTheFilterAndTheBytes)
{
    // The length is passed because the bytes are data and not text.
    Write("panel.dlc", QByteArray("\x01\x02\x03", 3));
    TVfpDialogFileOpen* dialog = nullptr;
    std::vector<TVfpDialogFileFilter*> filters;
    // The dialog and its filters go in within one transaction, as the filters point at the dialog
    // and belong to the same request.
    VfcInTransaction(Server, [&] {
        dialog = Server.AddInstance(std::make_unique<TVfpDialogFileOpen>());
        // Stored out of order: the dialog lists them by Order.
        for (auto [caption, order] : {std::pair{"Все файлы (*.*)|*.*", 2}, std::pair{"Конфигурация (*.dlc)|*.dlc", 0},
                                      std::pair{"Удаленная конфигурация (*.dlrc)|*.dlrc", 1}})
            filters.push_back(Server.AddInstance(std::make_unique<TVfpDialogFileFilter>(dialog, caption, order)));
    });
    QString startFilter;
    AnswerModal<QFileDialog>([&](QFileDialog* box) {
        startFilter = box->selectedNameFilter();
        // Index 2 is the last filter by Order, the "all files" one. It was added first, so it is
        // filters[0] in the vector, and the answer is checked against that object below.
        box->selectNameFilter(box->nameFilters()[2]);
        box->selectFile(Path("panel.dlc"));
        // QFileDialog declares accept as protected; through QDialog it is public, and the virtual
        // call still runs the file dialog's own version.
        static_cast<QDialog*>(box)->accept();
    });
    Execute(dialog);
    ASSERT_TRUE(Testing::WaitUntil([&] { return !Instances<TVfpDialogOpenFileResultEvent>().empty(); }));
    EXPECT_TRUE(startFilter.startsWith("Конфигурация (*.dlc)")) << startFilter.toStdString();
    auto answer = Instances<TVfpDialogOpenFileResultEvent>().front();
    EXPECT_EQ(answer->Result, vfpResultAccepted);
    EXPECT_EQ(answer->Filter, filters[0]) << "the third filter by Order";
    EXPECT_EQ(answer->Data, (TVfcByteDynArray{1, 2, 3}));
    EXPECT_EQ(QString::fromStdString(dialog->Filename), Path("panel.dlc"));
}

TEST_F(VprDialogRequestTest, SaveRequestsAskBeforeReplacingAFile)
{
    Write("old.dlc", "old");
    // Mode is a plain integer so that a test can also pass a value outside the named modes. The
    // data is copied without the terminating zero, so the file's bytes equal the literal.
    auto request = [&](const char* name, std::uint8_t mode, const char* data) {
        auto r = std::make_unique<TVfpDialogSaveExecute>();
        r->Filename = Path(name).toStdString();
        r->Mode = mode;
        r->Data.assign(data, data + std::strlen(data));
        return Add(std::move(r));
    };

    QString question;
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        EXPECT_EQ(box->standardButton(box->defaultButton()), QMessageBox::No);
        box->button(QMessageBox::No)->click();
    });
    request("old.dlc", TVfpDialogSaveExecute::AskBeforeOverwrite, "new");
    // A handled save request disappears from the store, also when the user answered No, so an
    // empty list means that the work is finished.
    ASSERT_TRUE(Testing::WaitUntil([&] { return Instances<TVfpDialogSaveExecute>().empty(); }));
    EXPECT_EQ(question, QString("old.dlc уже существует.\nЗаменить его?"));
    EXPECT_EQ(Read("old.dlc"), QByteArray("old")) << "answered No: nothing written";

    AnswerModal<QMessageBox>([&](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    request("old.dlc", TVfpDialogSaveExecute::AskBeforeOverwrite, "newer");
    ASSERT_TRUE(Testing::WaitUntil([&] { return Instances<TVfpDialogSaveExecute>().empty(); }));
    EXPECT_EQ(Read("old.dlc"), QByteArray("newer"));

    // No handler is armed for these three: a new name and the Overwrite mode must go through
    // without a question.
    request("fresh.dlc", TVfpDialogSaveExecute::AskBeforeOverwrite, "fresh");
    request("old.dlc", TVfpDialogSaveExecute::Overwrite, "forced");
    // Mode 7 is neither of the modes used above: the request is still consumed, but no file may
    // appear.
    request("other.dlc", 7, "never");
    ASSERT_TRUE(Testing::WaitUntil([&] { return Instances<TVfpDialogSaveExecute>().empty(); }));
    EXPECT_EQ(Read("fresh.dlc"), QByteArray("fresh"));
    EXPECT_EQ(Read("old.dlc"), QByteArray("forced"));
    EXPECT_FALSE(QFile::exists(Path("other.dlc")));
}

// A file that cannot be written is reported once, in the user's words, with
// the one reason that stands in the way; the request stays, answered, for
// whoever made it, and a file in the way is left as it was.
TEST_F(VprDialogRequestTest, AFileThatCannotBeWrittenIsReportedWithItsReasonAndTheRequestIsAnswered)
{
    std::vector<std::string> reported;
    TVprApplication::OnError = [&](const std::string& message) { reported.push_back(message); };
    // A folder that bears the name of the file to be saved, for the second case.
    ASSERT_TRUE(QDir().mkpath(Path("folder.dlc")));
    // An ordinary file that the third case uses as if it were a folder.
    Write("plain", "file");
    const struct {
        const char* Name;
        QString Reason;
    } cases[] = {
        {"no/such/folder/file.dlc",
         QStringLiteral("Не удалось сохранить файл «file.dlc»: папка «%1» не существует.").arg(Path("no/such/folder"))},
        {"folder.dlc", QStringLiteral("Не удалось сохранить файл «folder.dlc»: под этим именем уже есть папка.")},
        {"plain/file.dlc", QStringLiteral("Не удалось сохранить файл «file.dlc»: «%1» не папка.").arg(Path("plain"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        reported.clear();
        auto r = std::make_unique<TVfpDialogSaveExecute>();
        r->Filename = Path(c.Name).toStdString();
        r->Mode = TVfpDialogSaveExecute::Overwrite;
        r->Data = {1};
        TVfpDialogSaveExecute* request = Add(std::move(r));
        ASSERT_TRUE(Testing::WaitUntil([&] { return !reported.empty(); }));
        // A few more rounds of events, so that a second report of the same failure would arrive
        // before the count is checked.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], c.Reason.toStdString());
        const auto answers = Instances<TVfpDialogSaveFailedEvent>();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]->Sender, request);
        // The event carries the part after the colon without its full stop. For folder.dlc the
        // message ends in ": под этим именем уже есть папка.", and the event's Reason is that tail
        // minus the stop.
        EXPECT_EQ(answers[0]->Reason + ".", c.Reason.mid(c.Reason.indexOf(": ") + 2).toStdString());
        EXPECT_EQ(Instances<TVfpDialogSaveExecute>().size(), 1u) << "the request stays for whoever made it";
        // The request outlives its failure, so it is removed by hand; otherwise the next case
        // would count two.
        Delete(request);
    }
    EXPECT_TRUE(QFileInfo(Path("folder.dlc")).isDir());
    EXPECT_EQ(Read("plain"), QByteArray("file"));
}

} // namespace
} // namespace Vek
