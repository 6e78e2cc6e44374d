#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;

namespace Vek {

class TVfpDialogExecuteEvent;
class TVfpDialogFile;
class TVfpDialogFileFilter;
class TVprApplication;

// Answer codes of dialogs, as the model's result events carry them.
inline constexpr std::uint8_t VprDialogResultOk = 0;
inline constexpr std::uint8_t VprDialogResultCancel = 1;
inline constexpr std::uint8_t VprDialogResultYes = 3;
inline constexpr std::uint8_t VprDialogResultNo = 4;
// What a window frame takes beside its title (icon, close and other buttons):
// a message box is at least its title's width plus this.
inline constexpr int VprTitleFrameAllowance = 140;
// What a window frame takes above and below a box: its title bar and edges.
inline constexpr int VprTitleBarAllowance = 48;

// A file-filter text "Описание|*.a;*.b|Все файлы (*.*)|*.*" as the name
// filters of a file dialog: one entry per description, its masks in
// parentheses at the end. A description without masks gets "*".
QStringList VprFileDialogFilters(std::string_view filterText);

// A file's size as the file dialogs show it: bytes below 1024, then КБ, МБ...
// (1024 to the next), with one decimal below 10.
QString VprFileSizeText(qint64 bytes);

// Qt's own texts (file dialog, edit menus) in Russian, from Qt's translations
// where they are installed. Once per application; later calls do nothing.
void VprInstallQtTranslations();

// The message box and the file dialogs of the program, with a memory of the
// last folder used for each file-filter text (kept until the program ends).
class TVprDialogs {
public:
    static TVprDialogs* Instance();

    TVprDialogs() = default;
    TVprDialogs(const TVprDialogs&) = delete;
    TVprDialogs& operator=(const TVprDialogs&) = delete;

    // A modal message box in front of the active window. Message type 0
    // information, 1 warning, 2 error; buttons 0 Yes/No, 1 OK/Cancel,
    // 2 Yes/No/Cancel, 3 OK; default button 0 Yes, 1 OK, 2 No, 3 Cancel.
    // Answers 0 for OK, 3 for Yes, 4 for No and 1 for anything else. The
    // caption is not shown: the box carries the program's title.
    std::uint8_t Confirm(std::string_view caption, std::string_view message, std::uint8_t messageType,
                         std::uint8_t buttons, std::uint8_t defaultButton);

    // Modal file dialogs. The dialog starts in the folder of `fileName`, else
    // in the folder last chosen with the same filter text. On acceptance
    // `fileName` becomes the chosen full path and `filterIndex` (1-based) the
    // chosen filter, and the folder is remembered; on cancel nothing changes.
    // A saved file's name ends in its filter's extension where the filter
    // names one; a filter the dialog does not know counts as the one given.
    bool OpenFile(std::string& fileName, int& filterIndex, std::string_view filterText, std::string_view title = {});
    bool SaveFile(std::string& fileName, int& filterIndex, std::string_view filterText, std::string_view title = {});

    // The folder remembered for a filter text (compared with case), empty when none.
    std::string RememberedFolder(std::string_view filterText) const;

    // The title of the message boxes: the program's, set at start-up (until
    // then Qt's application name).
    void SetProgramTitle(std::string title) { FProgramTitle = std::move(title); }
    const std::string& ProgramTitle() const noexcept { return FProgramTitle; }
    // Where a file dialog starts when neither the file name nor its filter
    // text names a folder: the folder chosen last, else the user's documents
    // folder, else the home folder; never the working directory.
    QString StartFolder() const;

    static constexpr const char* OpenTitle = "Открыть файл";
    static constexpr const char* SaveTitle = "Сохранить файл";

private:
    bool RunFileDialog(bool save, std::string& fileName, int& filterIndex, std::string_view filterText,
                       std::string_view title);

    std::vector<std::pair<std::string, std::string>> FFolders;   // filter text, folder
    std::string FLastFolder;
    std::string FProgramTitle;
};

// Shows the dialog a model execute event asks for (file open, file save or a
// question) as soon as it is made; WriteAnswer, run when the application frees
// it, puts the answer into the store as a result event and removes the request.
class TVprDialogsExecuteEvent {
public:
    TVprDialogsExecuteEvent(TVprApplication& application, TVfpDialogExecuteEvent* event);
    TVprDialogsExecuteEvent(const TVprDialogsExecuteEvent&) = delete;
    TVprDialogsExecuteEvent& operator=(const TVprDialogsExecuteEvent&) = delete;

    // Nothing while the application itself goes away, or when the request or
    // its dialog left the store meanwhile.
    void WriteAnswer();

    std::uint8_t Result() const noexcept { return FResult; }
    TVfpDialogFileFilter* ChosenFilter() const noexcept { return FFilter; }
    const std::string& FileName() const noexcept { return FFileName; }

    // The filters of a file dialog in their order.
    static std::vector<TVfpDialogFileFilter*> FiltersOf(TVprApplication& application, const TVfpDialogFile* dialog);

private:
    TVprApplication* FApplication;
    TVfpDialogExecuteEvent* FEvent;
    std::string FFileName;
    TVfpDialogFileFilter* FFilter = nullptr;
    std::uint8_t FResult = VprDialogResultCancel;
};

} // namespace Vek
