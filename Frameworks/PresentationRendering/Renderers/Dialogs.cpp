/*
 * Shows modal message boxes and file dialogs with Russian texts, and carries their answers back
 * into the model's store. TVprDialogsExecuteEvent turns a model request into a call on the one
 * TVprDialogs instance, blocks in its constructor until the user answers, and keeps the answer
 * until WriteAnswer stores it. Open and save share RunFileDialog, which picks the start folder,
 * translates the filter text into Qt name filters and lets ChosenPath settle the final path. The
 * folders remembered there per filter text feed the next dialog. Filter positions are 1-based in
 * the interface and 0-based in the lists, so each crossing adds or subtracts one.
 */
#include "Frameworks/PresentationRendering/Renderers/Dialogs.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Synchronization.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTranslator>

#include <algorithm>

namespace Vek {

namespace {

TVfcSingletonSlot GDialogsSlot;

QString ToQString(std::string_view text)
{
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Line breaks in the system's messages are LF CR; the box wants plain LF.
QString MessageText(std::string_view message)
{
    QString text = ToQString(message);
    // A blank line in a message, LF CR LF CR, comes out as two plain LFs. The second replacement
    // takes texts that use CR LF instead, so neither form leaves a stray CR in the box.
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

// The file list of the file dialog with sizes and dates in Russian: Qt writes
// them in the system's locale, which is often not.
} // namespace

// Divides by 1024 until the value drops below 1024 or the last unit is reached, so very large
// sizes stay in ТБ. 1536 bytes give 1.5 and read "1,5 КБ"; 10240 bytes give 10 and read "10 КБ",
// without a decimal. The comma comes from the Russian locale.
QString VprFileSizeText(qint64 bytes)
{
    // In the units a Russian desktop shows, 1024 to the next.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (bytes < 1024) return QStringLiteral("%1 байт").arg(bytes);
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    double size = static_cast<double>(bytes);
    int unit = -1;
    // The body runs at least once, since sizes below 1024 have already returned; that lifts unit
    // from -1 to a valid index. The limit of 3 keeps it inside the four units.
    do {
        size /= 1024.0;
        ++unit;
    } while (size >= 1024.0 && unit < 3);
    return russian.toString(size, 'f', size < 10 ? 1 : 0) + u' ' + QString::fromUtf8(units[unit]);
}

namespace {

// Sits between Qt's file system model and the dialog's views and rewrites just the displayed text
// of columns 1 to 3 (size, kind, date). Names, icons and every other role pass through unchanged.
class TRussianFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The source is looked up on each call because the dialog sets it, not this class. Sizes
        // and dates can be asked only of a QFileSystemModel, so with another source the plain
        // proxy answer is used.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
        // The file system model understands its own indexes only, so the proxy's index has to be
        // mapped before isDir, size or fileInfo is asked.
        const QModelIndex source = mapToSource(index);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        switch (index.column()) {
        case 1:
            if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
            return VprFileSizeText(files->size(source));
        case 2: {
            // Qt names the kinds it knows in English and the rest "unknown".
            if (files->isDir(source)) return QStringLiteral("Папка");
            const QString suffix = files->fileInfo(source).suffix();
            // The kind is built from the last suffix: "report.pdf" reads "Файл PDF", and a name
            // without a suffix reads just "Файл".
            return suffix.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл %1").arg(suffix.toUpper());
        }
        case 3:
            return russian.toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// The result may be null when the application has no active window. The dialogs then open without
// a parent, and FitOnScreen falls back to the primary screen.
QWidget* DialogParent()
{
    QWidget* parent = QApplication::activeWindow();
    if (!parent) parent = QApplication::activeModalWidget();
    return parent;
}

// A message taller than the screen, scrolling at a width the box keeps: the
// box sizes itself by its items' heights for its width, and this one's is
// never more than the screen leaves beside the box's buttons.
class TScrolledMessage : public QScrollArea {
public:
    TScrolledMessage(QLabel* text, int width, int tallest) : FWidth(width), FTallest(tallest)
    {
        // The scroll area takes ownership of the label here, so the label lives exactly as long as
        // the area does.
        setWidget(text);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The vertical bar is permanent so that the width left for the text does not depend on its
        // height; heightForWidth subtracts the bar in every case and would measure wrongly if it
        // came and went.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    // The layout asks for heightForWidth only when this says true.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int frame = 2 * frameWidth();
        const int inner = std::max(1, width - frame - verticalScrollBar()->sizeHint().width());
        // A text shorter than the limit gets just its own height plus the frame; a longer one is
        // capped at FTallest and scrolls.
        return std::min(FTallest, widget()->heightForWidth(inner) + frame);
    }
    QSize sizeHint() const override { return {FWidth, heightForWidth(FWidth)}; }
    QSize minimumSizeHint() const override { return {FWidth, std::min(FTallest, 4 * fontMetrics().lineSpacing())}; }

private:
    int FWidth;
    int FTallest;
};

// A box whose message would push its buttons off the screen shows the
// message in a scrolling area that leaves them on it. The box keeps its own
// text (hidden), so that what it says reads the same.
void FitOnScreen(QMessageBox& box, const QString& text)
{
    // The label is found by the object name Qt gives it inside a message box. Should that name or
    // the grid layout differ, the function returns below and the box stays as Qt laid it out.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* buttons = box.findChild<QDialogButtonBox*>();
    QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !buttons || !screen) return;
    const QRect area = screen->availableGeometry();
    // As wide as a box with a long message is; as tall as the screen leaves
    // beside the window's title, the margins and the buttons.
    const int width = std::clamp(area.width() / 2, 240, 640);
    const QMargins margins = grid->contentsMargins();
    const int beside = buttons->sizeHint().height() + margins.top() + margins.bottom() +
                       3 * std::max(0, grid->verticalSpacing()) + VprTitleBarAllowance;
    // At least four lines stay visible even when the screen leaves less than that beside the
    // buttons.
    const int tallest = std::max(4 * box.fontMetrics().lineSpacing(), area.height() - beside);
    // The height is measured on a throwaway label with the box's font, so a message that fits
    // leaves the box untouched.
    QLabel probe(text);
    probe.setFont(box.font());
    probe.setWordWrap(true);
    if (probe.heightForWidth(width) <= tallest) return;

    int index = grid->indexOf(label);
    int row = 0, column = 0, rows = 1, columns = 1;
    if (index < 0) return;
    // The scrolling area goes into the very cells the hidden label occupies, keeping its place
    // beside the icon and above the buttons. A hidden widget takes no room in a layout, so the two
    // do not compete.
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    auto* shown = new QLabel(text);
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Whatever selecting or copying the box allowed on its own label stays possible on the
    // replacement.
    shown->setTextInteractionFlags(label->textInteractionFlags());
    auto* scrolled = new TScrolledMessage(shown, width, tallest);
    scrolled->setObjectName(QStringLiteral("vek_scrolled_message"));
    label->hide();
    grid->addWidget(scrolled, row, column, rows, columns);
}

} // namespace

// Reads the text as pairs of description and masks, splitting on '|'. "Текст|*.txt;*.md|Все файлы"
// becomes "Текст (*.txt *.md)" and "Все файлы (*)". RunFileDialog uses positions in this list as
// filter indexes, so the order of the pairs must be kept.
QStringList VprFileDialogFilters(std::string_view filterText)
{
    QStringList filters;
    if (filterText.empty()) return filters;
    const QStringList parts = ToQString(filterText).split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // With an odd number of parts the last description has no partner; its masks are then
        // empty and turn into "*" below.
        QString masks = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        QStringList patterns;
        for (const QString& m : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!m.trimmed().isEmpty()) patterns << m.trimmed();
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        // This drops the empty pair a trailing '|' leaves behind. A pair with masks but no
        // description is kept and shows its masks as the description.
        if (description.isEmpty() && patterns.size() == 1 && patterns[0] == QLatin1String("*")) continue;
        filters << (description.isEmpty() ? patterns.join(QLatin1Char(' ')) : description) + QLatin1String(" (") +
                       patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

void VprInstallQtTranslations()
{
    auto* application = QCoreApplication::instance();
    // The mark is a property of the application object rather than a static variable, so it lasts
    // as long as that object. It is set before loading, so a failed load is not tried again.
    if (!application || application->property("vekQtTranslations").toBool()) return;
    application->setProperty("vekQtTranslations", true);
    // The application owns the translator as its parent, which keeps it alive while installed; one
    // that fails to load is deleted at once.
    auto* translator = new QTranslator(application);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

TVprDialogs* TVprDialogs::Instance() { return EnsureSingleton<TVprDialogs>(GDialogsSlot); }

// Maps the model's numbers to Qt's buttons, runs the box and maps the clicked button back. Numbers
// outside the known ranges are tolerated: an unknown message type shows no icon, an unknown button
// set shows OK alone. OK is answered as 0, so the result must be compared with the constants and
// not tested as a boolean.
std::uint8_t TVprDialogs::Confirm(std::string_view, std::string_view message, std::uint8_t messageType,
                                  std::uint8_t buttons, std::uint8_t defaultButton)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (messageType) {
    case 0: icon = QMessageBox::Information; break;
    case 1: icon = QMessageBox::Warning; break;
    case 2: icon = QMessageBox::Critical; break;
    default: break;
    }
    QMessageBox::StandardButtons shown;
    switch (buttons) {
    case 0: shown = QMessageBox::Yes | QMessageBox::No; break;
    case 1: shown = QMessageBox::Ok | QMessageBox::Cancel; break;
    case 2: shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    default: shown = QMessageBox::Ok; break;
    }
    const QString title = FProgramTitle.empty() ? QApplication::applicationDisplayName() : ToQString(FProgramTitle);
    QMessageBox box(icon, title, MessageText(message), shown, DialogParent());
    // Without this Qt would guess the format, and a message containing tags could be rendered as
    // rich text.
    box.setTextFormat(Qt::PlainText);
    // A window manager cuts a title wider than its box ("Конфигура…"): the
    // box is made as wide as its title (in the frame's bold type) and the
    // frame's own buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        const int width = QFontMetrics(bold).horizontalAdvance(title) + VprTitleFrameAllowance;
        // A spacer without height in a new last row, spanning all columns, forces the minimum
        // width without adding visible space. The grid takes ownership of it.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Yes, "Да"}, {QMessageBox::No, "Нет"}, {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "Отмена"}};
    for (const auto& [which, text] : texts)
        if (QAbstractButton* b = box.button(which)) b->setText(QString::fromUtf8(text));
    QMessageBox::StandardButton preferred = QMessageBox::NoButton;
    switch (defaultButton) {
    case 0: preferred = QMessageBox::Yes; break;
    case 1: preferred = QMessageBox::Ok; break;
    case 2: preferred = QMessageBox::No; break;
    case 3: preferred = QMessageBox::Cancel; break;
    default: break;
    }
    // A default that is not among the shown buttons is ignored: button set 1 (OK, Cancel) with
    // default 2 (No) leaves the choice to Qt.
    if (preferred != QMessageBox::NoButton && (shown & preferred)) box.setDefaultButton(preferred);
    FitOnScreen(box, MessageText(message));
    box.exec();
    // Cancel and an answer that matches no standard button both end in the default branch and
    // count as Cancel.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return VprDialogResultOk;
    case QMessageBox::Yes: return VprDialogResultYes;
    case QMessageBox::No: return VprDialogResultNo;
    default: return VprDialogResultCancel;
    }
}

std::string TVprDialogs::RememberedFolder(std::string_view filterText) const
{
    // RunFileDialog updates an existing entry before it would add one, so a filter text occurs at
    // most once and the first match is the only one.
    for (const auto& [filter, folder] : FFolders)
        if (filter == filterText) return folder;
    return {};
}

QString TVprDialogs::StartFolder() const
{
    // The last folder may have been removed or unmounted since it was chosen, so it is checked on
    // each call before being offered again.
    if (!FLastFolder.empty() && QFileInfo(ToQString(FLastFolder)).isDir()) return ToQString(FLastFolder);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

bool TVprDialogs::OpenFile(std::string& fileName, int& filterIndex, std::string_view filterText,
                           std::string_view title)
{
    return RunFileDialog(false, fileName, filterIndex, filterText, title);
}

bool TVprDialogs::SaveFile(std::string& fileName, int& filterIndex, std::string_view filterText,
                           std::string_view title)
{
    return RunFileDialog(true, fileName, filterIndex, filterText, title);
}

namespace {

// The path the user chose and which filter it was. A saved file always ends
// in its filter's extension, when that filter names exactly one: a name typed
// without it, or with another, gets it. Should the dialog answer a filter
// that is none of its own (keys typed while it was opening), the file is
// still saved as the filter the dialog started with, the one reported back.
QString ChosenPath(const QFileDialog& dialog, QString path, const QStringList& filters, bool save, int startFilter,
                   qsizetype& chosenFilter)
{
    // With the masks hidden, the dialog may answer the shown text only.
    const QString selected = dialog.selectedNameFilter();
    chosenFilter = filters.indexOf(selected);
    // The mask part is cut at the last " (", because a description may hold parentheses itself:
    // "Все файлы (*.*) (*.*)" is compared as "Все файлы (*.*)".
    for (qsizetype i = 0; chosenFilter < 0 && i < filters.size(); ++i)
        if (filters[i].left(filters[i].lastIndexOf(QLatin1String(" ("))) == selected) chosenFilter = i;
    // kind decides the extension and may fall back to the starting filter or to a sole filter.
    // chosenFilter stays -1 in those cases, which tells the caller to leave its filter index
    // alone.
    qsizetype kind = chosenFilter;
    if (kind < 0 && startFilter >= 1 && startFilter <= filters.size()) kind = startFilter - 1;
    if (kind < 0 && filters.size() == 1) kind = 0;
    if (save && kind >= 0) {
        const QString entry = filters[kind];
        const QString masks = entry.mid(entry.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
        const QStringList patterns = masks.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Only a single mask of the form "*.ext" gives an extension; several masks, or wildcards
        // within the extension, leave the name as typed. With "*.txt", "a" becomes "a.txt",
        // "a.doc" becomes "a.doc.txt", and "a.TXT" stays, as case is ignored.
        const QString extension = patterns.size() == 1 && patterns[0].startsWith(QLatin1String("*."))
                                      ? patterns[0].mid(2)
                                      : QString();
        if (!extension.isEmpty() && !extension.contains(QLatin1Char('*')) && !extension.contains(QLatin1Char('?')) &&
            QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
            path += QLatin1Char('.') + extension;
    }
    return path;
}

} // namespace

// Runs one dialog for both modes. The caller's fileName and filterIndex and the remembered folders
// are written only after the loop has ended with an accepted path, so each cancel returns with
// them untouched.
bool TVprDialogs::RunFileDialog(bool save, std::string& fileName, int& filterIndex, std::string_view filterText,
                                std::string_view title)
{
    const QString given = QString::fromStdString(fileName);
    const QFileInfo givenInfo(given);
    QString folder;
    // For a bare name QFileInfo::path() answers ".", which would start the dialog in the working
    // directory; hence the test for a slash first.
    if (given.contains(QLatin1Char('/'))) folder = givenInfo.path();
    if (folder.isEmpty()) folder = QString::fromStdString(RememberedFolder(filterText));
    if (folder.isEmpty()) folder = StartFolder();

    // Has to precede the dialog's construction, since its labels and buttons take their texts
    // while being created.
    VprInstallQtTranslations();
    QFileDialog dialog(DialogParent(), title.empty() ? QString::fromUtf8(save ? SaveTitle : OpenTitle) : ToQString(title));
    // The proxy model and the search for the tree view below work only with Qt's own widget
    // dialog, not with the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The descriptions already name their masks; showing Qt's own copy too
    // would double them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Parented to the dialog, which keeps the proxy alive as long as the views use it and deletes
    // it afterwards.
    dialog.setProxyModel(new TRussianFileList(&dialog));
    // Sizes, kinds and dates read whole, however narrow Qt would make their
    // columns: the name takes what is left, and the list scrolls sideways
    // sooner than cut a date.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column : {1, 2, 3}) header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setMinimumSectionSize(std::max(header->minimumSectionSize(), 120));
    }
    // Room for a name beside its size, kind and date.
    dialog.resize(std::max(dialog.width(), 820), std::max(dialog.height(), 480));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // When opening, the user can only pick a file: renaming, deleting and creating folders are
        // switched off.
        dialog.setOption(QFileDialog::ReadOnly);
    }
    const QStringList filters = VprFileDialogFilters(filterText);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex is 1-based; a value outside the list is skipped and the dialog keeps its
        // first filter.
        if (filterIndex >= 1 && filterIndex <= filters.size()) dialog.selectNameFilter(filters[filterIndex - 1]);
    }
    // The folder is set before the name, because the bare name is then looked up in it.
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (!givenInfo.fileName().isEmpty()) dialog.selectFile(givenInfo.fileName());

    QString path;
    qsizetype chosenFilter = -1;
    // Repeats only when the user refuses to overwrite. Example: "a" is typed with filter "*.txt"
    // and a.txt exists. The dialog has checked "a" alone, so the question is put here. After "Нет"
    // the same dialog returns with "a.txt" filled in.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return false;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return false;
        path = ChosenPath(dialog, chosen.first(), filters, save, filterIndex, chosenFilter);
        // The dialog asks about the name as typed; a name that took the
        // filter's extension here is asked about here.
        if (!save || path == chosen.first() || !QFileInfo::exists(path)) break;
        QMessageBox question(QMessageBox::Warning, dialog.windowTitle(),
                             QStringLiteral("%1 уже существует.\nЗаменить его?").arg(QFileInfo(path).fileName()),
                             QMessageBox::Yes | QMessageBox::No, &dialog);
        // Enter pressed without reading must not replace a file, so "Нет" is the default.
        question.setDefaultButton(QMessageBox::No);
        question.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
        question.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
        if (question.exec() == QMessageBox::Yes) break;
        dialog.selectFile(QFileInfo(path).fileName());
    }
    if (chosenFilter >= 0) filterIndex = static_cast<int>(chosenFilter) + 1;

    fileName = path.toStdString();
    const std::string chosenFolder = QFileInfo(path).path().toStdString();
    FLastFolder = chosenFolder;
    bool found = false;
    for (auto& [filter, remembered] : FFolders)
        if (filter == filterText) {
            remembered = chosenFolder;
            found = true;
            break;
        }
    // The filter text itself is the key, so dialogs without filters share the entry for the empty
    // text.
    if (!found) FFolders.emplace_back(std::string(filterText), chosenFolder);
    return true;
}

// ---------------------------------------------------------------------------

std::vector<TVfpDialogFileFilter*> TVprDialogsExecuteEvent::FiltersOf(TVprApplication& application,
                                                                      const TVfpDialogFile* dialog)
{
    std::vector<TVfpDialogFileFilter*> filters;
    // Filters are found by scanning the store for those that point back at this dialog. The stable
    // sort keeps filters of equal Order in the sequence the store returned them, so their
    // positions do not change between runs over the same sequence.
    for (TObject* instance :
         application.PresentationClient().GetInstances(TVfpDialogFileFilter::StaticClassInfo()))
        if (auto* filter = dynamic_cast<TVfpDialogFileFilter*>(instance); filter && filter->DialogFile == dialog)
            filters.push_back(filter);
    std::stable_sort(filters.begin(), filters.end(),
                     [](const TVfpDialogFileFilter* a, const TVfpDialogFileFilter* b) { return a->Order < b->Order; });
    return filters;
}

// Blocks while the dialog is open. Events go on being handled meanwhile, so the model may change
// underneath; the answer is therefore only kept in fields here, and WriteAnswer checks the store
// again. A sender that is neither a file dialog nor a confirmation leaves the result at Cancel.
TVprDialogsExecuteEvent::TVprDialogsExecuteEvent(TVprApplication& application, TVfpDialogExecuteEvent* event)
    : FApplication(&application), FEvent(event)
{
    TVfpObject* sender = event->Sender;
    if (auto* dialog = dynamic_cast<TVfpDialogFile*>(sender)) {
        FFileName = dialog->Filename;
        // Order counts from 0 and the index from 1. The answer is read back by position in the
        // sorted list, so the two agree when orders run 0, 1, 2 without gaps.
        int index = dialog->Filter ? dialog->Filter->Order + 1 : 1;
        const std::vector<TVfpDialogFileFilter*> filters = FiltersOf(application, dialog);
        std::string filterText;
        for (const TVfpDialogFileFilter* f : filters) {
            if (!filterText.empty()) filterText += '|';
            // Each caption has to be one "description|masks" pair. "Текст|*.txt" and "Все|*" join
            // into two entries, and a returned index of 2 then means filters[1].
            filterText += f->Caption;
        }
        const bool open = dynamic_cast<TVfpDialogFileOpen*>(dialog) != nullptr;
        const bool accepted = open ? TVprDialogs::Instance()->OpenFile(FFileName, index, filterText, dialog->Caption)
                                   : TVprDialogs::Instance()->SaveFile(FFileName, index, filterText, dialog->Caption);
        FResult = accepted ? VprDialogResultOk : VprDialogResultCancel;
        // On cancel the index still holds its starting value, so the result event carries the
        // filter the dialog began with.
        if (index >= 1 && static_cast<std::size_t>(index) <= filters.size())
            FFilter = filters[static_cast<std::size_t>(index) - 1];
    } else if (auto* question = dynamic_cast<TVfpDialogConfirmation*>(sender)) {
        FResult = TVprDialogs::Instance()->Confirm(question->Caption, question->Message, question->MessageType,
                                                   question->Buttons, question->DefaultButton);
    }
}

void TVprDialogsExecuteEvent::WriteAnswer()
{
    TVprApplication& application = *FApplication;
    if (application.Destroying()) return;
    TVfcStorageClient& client = application.PresentationClient();
    // The request may have been deleted while the dialog was open, so its presence is checked
    // before Sender is read through it. The sender and the filter get the same check; a vanished
    // filter is merely dropped, whereas a vanished sender ends the call.
    if (!client.Storage() || !client.ContainsInstance(FEvent)) return;
    TVfpObject* sender = FEvent->Sender;
    if (!sender || !client.ContainsInstance(sender)) return;
    if (FFilter && !client.ContainsInstance(FFilter)) FFilter = nullptr;
    auto* dialog = dynamic_cast<TVfpDialog*>(sender);
    // The new file name, the removal of the request and the result event are made within one
    // InChange call. FEvent is not read after its deletion: the sender was fetched beforehand.
    application.InChange([&] {
        auto* file = dynamic_cast<TVfpDialogFile*>(sender);
        if (file && file->Filename != FFileName) {
            file->Filename = FFileName;
            client.UpdateInstance(file);
        }
        client.DeleteInstance(FEvent);
        // Opening a file has a result event type of its own; saving and confirmations share the
        // general one.
        if (auto* open = dynamic_cast<TVfpDialogFileOpen*>(sender))
            client.AddInstance(std::make_unique<TVfpDialogOpenFileResultEvent>(open, FResult, FFilter));
        else
            client.AddInstance(std::make_unique<TVfpDialogResultEvent>(dialog, FResult, FFilter));
    });
}

} // namespace Vek
