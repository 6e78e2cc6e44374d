/*
 * Writes the shown rows of a grid model to a spreadsheet, XML, HTML or text file. A caller picks
 * the columns with VprGridExportColumns and a target with VprGridExportPath, then passes both to
 * VprExportGrid, which checks them, creates the folder and hands over to one writer per format.
 * The writers walk the model's view rows, so they follow its sorting and search filter, and they
 * skip group rows. Output goes to a temporary file first and takes the target's name after the
 * writer has succeeded.
 */
#include "Frameworks/PresentationRendering/Qt/GridExport.h"

#include "Frameworks/PresentationRendering/Qt/GridModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace Vek {

namespace {

// Returns false in each case, so a failing caller can store the reason and leave with a single
// return statement. A null error pointer just drops the text.
bool Fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// Quotes a field when it holds the separator, a quote or a line break, and doubles inner quotes:
// a;"b" becomes "a;""b""". Other text, including text with spaces, is returned unchanged.
QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Takes a view row, not a record number. Records that are filtered out or lie under a collapsed
// group have no view row and so do not reach the file.
QString CellText(const TVprGridDataModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

bool WriteText(const TVprGridDataModel& model, const std::vector<int>& columns, QSaveFile& file)
{
    QByteArray out;
    auto line = [&](const QStringList& fields) {
        out += fields.join(QLatin1Char(';')).toUtf8();
        out += "\r\n";
    };
    QStringList fields;
    for (int c : columns) fields << CsvField(model.Column(c).Caption);
    line(fields);
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.IsGroupRow(r)) continue;
        fields.clear();
        for (int c : columns) fields << CsvField(CellText(model, r, c));
        line(fields);
        // Flushes once the buffer passes 1048576 bytes, so memory use stays near that size plus
        // one line however many records there are. What is left is written after the loop.
        if (out.size() > (1 << 20)) {
            if (file.write(out) != out.size()) return false;
            out.clear();
        }
    }
    return file.write(out) == out.size();
}

bool WriteXml(const TVprGridDataModel& model, const std::vector<int>& columns, QSaveFile& file)
{
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grid"));
    xml.writeStartElement(QStringLiteral("columns"));
    for (size_t i = 0; i < columns.size(); ++i) {
        xml.writeStartElement(QStringLiteral("column"));
        // The index is the position within the export, not the model column: with columns {4, 2},
        // model column 4 gets index 0. The "column" attribute of the cells below uses the same
        // numbering, which is how a reader joins the two.
        xml.writeAttribute(QStringLiteral("index"), QString::number(i));
        xml.writeCharacters(model.Column(columns[i]).Caption);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("records"));
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.IsGroupRow(r)) continue;
        xml.writeStartElement(QStringLiteral("record"));
        for (size_t i = 0; i < columns.size(); ++i) {
            xml.writeStartElement(QStringLiteral("cell"));
            xml.writeAttribute(QStringLiteral("column"), QString::number(i));
            xml.writeCharacters(CellText(model, r, columns[i]));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The stream writer remembers a failed write to the device, so one check at the end covers the
    // whole document.
    return !xml.hasError();
}

bool WriteHtml(const TVprGridDataModel& model, const std::vector<int>& columns, const QString& title, QSaveFile& file)
{
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + title.toHtmlEscaped() +
            QStringLiteral("</title>\n<style>\ntable { border-collapse: collapse; font-family: sans-serif; font-size: 10pt; }\n"
                           "th, td { border: 1px solid #b8c2cc; padding: 3px 6px; text-align: left; vertical-align: top; }\n"
                           "th { background: #e4ebf2; }\n</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>");
    for (int c : columns) html += QStringLiteral("<th>") + model.Column(c).Caption.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.IsGroupRow(r)) continue;
        // The group row test has to come first: RecordOfViewRow answers -1 for a group row, and
        // RecordStyle asserts on a negative record.
        const auto* style = model.RecordStyle(model.RecordOfViewRow(r));
        QString attributes;
        if (style) {
            QString css;
            // White background and black text are taken as the defaults and left out, so a record
            // with a plain style gets no style attribute.
            if (style->Background != QColor(255, 255, 255)) css += QStringLiteral("background:") + style->Background.name() + QLatin1Char(';');
            if (style->Text != QColor(0, 0, 0)) css += QStringLiteral("color:") + style->Text.name() + QLatin1Char(';');
            if (style->Font.bold()) css += QStringLiteral("font-weight:bold;");
            if (style->Font.italic()) css += QStringLiteral("font-style:italic;");
            if (!css.isEmpty()) attributes = QStringLiteral(" style=\"") + css + QLatin1Char('"');
        }
        html += QStringLiteral("<tr") + attributes + QLatin1Char('>');
        for (int c : columns) {
            // Escaping comes before the line break replacement; the other way round the inserted
            // tags would be escaped and shown as text.
            QString text = CellText(model, r, c).toHtmlEscaped();
            text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            html += QStringLiteral("<td>") + text + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    const QByteArray bytes = html.toUtf8();
    return file.write(bytes) == bytes.size();
}

// A spreadsheet cell holds at most 32767 characters.
QByteArray SpreadsheetText(const QString& text)
{
    return (text.size() > 32767 ? text.left(32767) : text).toUtf8();
}

// Copies the grid into a workbook held by libxlsxwriter, which produces the file in
// workbook_close. Errors on single cells are remembered instead of returned at once, so that every
// path after a successful workbook_new reaches that one close, which also frees the workbook with
// its sheet and formats.
bool WriteSpreadsheet(const TVprGridDataModel& model, const std::vector<int>& columns, const QString& fileName,
                      QString* error)
{
    // The extra 1 is the caption row. Group rows are counted here as well, although they are not
    // written.
    if (model.rowCount() + 1 > LXW_ROW_MAX) return Fail(error, QStringLiteral("Too many records for a spreadsheet"));
    if (static_cast<int64_t>(columns.size()) > LXW_COL_MAX) return Fail(error, QStringLiteral("Too many columns for a spreadsheet"));
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book) return Fail(error, QStringLiteral("Cannot create the spreadsheet"));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_bg_color(header, 0xE4EBF2);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_error status = LXW_NO_ERROR;
    // Column widths start at 8 and grow with the content plus 2: a caption of 10 characters gives
    // 12. Cell text counts up to 60, so one long text of 100 characters does not stretch the
    // column further, while a caption is not capped.
    std::vector<double> widths(columns.size(), 8.0);
    for (size_t i = 0; i < columns.size() && sheet; ++i) {
        const QString caption = model.Column(columns[i]).Caption;
        widths[i] = std::max(widths[i], static_cast<double>(caption.size()) + 2);
        const lxw_error e = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(i), SpreadsheetText(caption).constData(), header);
        if (e != LXW_NO_ERROR) status = e;
    }
    // Counts written rows separately from view rows. Row 0 holds the captions, and skipped group
    // rows leave no gap, so the first record lands in row 1.
    lxw_row_t line = 0;
    for (int r = 0; r < model.rowCount() && sheet; ++r) {
        if (model.IsGroupRow(r)) continue;
        ++line;
        for (size_t i = 0; i < columns.size(); ++i) {
            const QModelIndex index = model.index(r, columns[i]);
            const QVariant value = model.data(index, Qt::EditRole);
            const lxw_row_t row = line;
            const auto col = static_cast<lxw_col_t>(i);
            lxw_error e;
            // Numbers are written as numbers so that a spreadsheet can calculate with them. NaN
            // and infinity have no numeric cell form and take the text path.
            if (VprIsNumber(value) && std::isfinite(value.toDouble())) {
                e = worksheet_write_number(sheet, row, col, value.toDouble(), nullptr);
            } else {
                const QString text = model.data(index, Qt::DisplayRole).toString();
                // An empty cell is not written at all; the continue also passes over the status
                // check, as e has no value yet.
                if (text.isEmpty()) continue;
                widths[i] = std::max(widths[i], std::min(60.0, static_cast<double>(text.size()) + 2));
                e = worksheet_write_string(sheet, row, col, SpreadsheetText(text).constData(), nullptr);
            }
            if (e != LXW_NO_ERROR) status = e;
        }
    }
    for (size_t i = 0; i < columns.size() && sheet; ++i)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), widths[i], nullptr);
    if (sheet) worksheet_freeze_panes(sheet, 1, 0);
    // Closing comes before any of the error returns. The reasons are then reported in order: no
    // sheet, a failed cell, a failed write of the file.
    const lxw_error closed = workbook_close(book);
    if (!sheet) return Fail(error, QStringLiteral("Cannot create the spreadsheet"));
    if (status != LXW_NO_ERROR) return Fail(error, QString::fromUtf8(lxw_strerror(status)));
    if (closed != LXW_NO_ERROR) return Fail(error, QString::fromUtf8(lxw_strerror(closed)));
    return true;
}

} // namespace

// The empty answer doubles as the test for an unknown format in VprExportGrid, so a new format
// needs its case here before it can be exported.
QString VprGridExportExtension(int format)
{
    switch (format) {
    case gefSpreadsheet: return QStringLiteral("xlsx");
    case gefXml: return QStringLiteral("xml");
    case gefHtml: return QStringLiteral("html");
    case gefText: return QStringLiteral("csv");
    default: return {};
    }
}

QString VprGridExportMenuText(int format)
{
    switch (format) {
    case gefSpreadsheet: return QStringLiteral("Excel (*.xlsx, Office Open XML)");
    case gefXml: return QStringLiteral("XML (*.xml)");
    case gefHtml: return QStringLiteral("HTML (*.html)");
    case gefText: return QStringLiteral("Текст (*.csv)");
    default: return {};
    }
}

QString VprGridExportPath(const QString& name, int format, const QDateTime& stamp)
{
    // Keeps what follows the last slash, so "reports/May" becomes "May". The dot names are tested
    // afterwards because "a/.." is itself reduced to "..".
    QString base = QFileInfo(name).fileName();
    if (base == QStringLiteral("..") || base == QStringLiteral(".")) base.clear();
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) documents = QDir::homePath();
    // Just composes the path; the VEK folder is created by VprExportGrid when the export runs.
    return QDir(documents).filePath(QStringLiteral("VEK/") + base + QStringLiteral(" (") +
                                    stamp.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) + QStringLiteral(").") +
                                    VprGridExportExtension(format));
}

std::vector<int> VprGridExportColumns(const TVprGridDataModel& model)
{
    std::vector<int> columns;
    for (int i = 0; i < model.ColumnCount(); ++i) {
        const auto& c = model.Column(i);
        // Hidden columns, section columns and columns without a key are not exported.
        if (c.Visible && !c.IsSection && c.Key) columns.push_back(i);
    }
    // Positions compare by ColIndex first: (1,0), (0,1), (0,0) come out as (0,0), (0,1), (1,0).
    // Columns with the same position keep their model order because the sort is stable.
    std::stable_sort(columns.begin(), columns.end(), [&](int a, int b) {
        const auto& x = model.Column(a);
        const auto& y = model.Column(b);
        return x.ColIndex != y.ColIndex ? x.ColIndex < y.ColIndex : x.RowIndex < y.RowIndex;
    });
    return columns;
}

// Format and columns are checked before the disk is touched, so a bad request creates neither a
// folder nor a file. The column list is used in the order given and is not sorted again.
bool VprExportGrid(const TVprGridDataModel& model, const std::vector<int>& columns, int format, const QString& fileName,
                   QString* error)
{
    if (VprGridExportExtension(format).isEmpty()) return Fail(error, QStringLiteral("Unknown export format"));
    for (int c : columns)
        if (c < 0 || c >= model.ColumnCount()) return Fail(error, QStringLiteral("Unknown column"));
    const QFileInfo target(fileName);
    if (!QDir().mkpath(target.absolutePath())) return Fail(error, QStringLiteral("Cannot create the folder ") + target.absolutePath());

    if (format == gefSpreadsheet) {
        // The writer makes the file itself: a temporary name in the same folder is
        // renamed over the target only when the whole workbook was written.
        const QString temporary = target.absoluteFilePath() + QStringLiteral(".part");
        // A file left under this name by an interrupted export is removed first.
        QFile::remove(temporary);
        if (!WriteSpreadsheet(model, columns, temporary, error)) {
            QFile::remove(temporary);
            return false;
        }
        // QFile::rename does not replace an existing file, so the old target has to go before the
        // rename.
        QFile::remove(target.absoluteFilePath());
        if (!QFile::rename(temporary, target.absoluteFilePath())) {
            QFile::remove(temporary);
            return Fail(error, QStringLiteral("Cannot write ") + fileName);
        }
        return true;
    }

    // QSaveFile collects the output in a temporary file, and commit() moves it to the target name.
    // Until then an existing target keeps its content.
    QSaveFile file(target.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly)) return Fail(error, file.errorString());
    bool ok = false;
    switch (format) {
    case gefXml: ok = WriteXml(model, columns, file); break;
    case gefHtml: ok = WriteHtml(model, columns, target.completeBaseName(), file); break;
    case gefText: ok = WriteText(model, columns, file); break;
    // Spreadsheets returned above and unknown formats were refused at the top; ok would stay false
    // here.
    default: break;
    }
    if (!ok) {
        file.cancelWriting();
        return Fail(error, QStringLiteral("Cannot write ") + fileName);
    }
    if (!file.commit()) return Fail(error, file.errorString());
    return true;
}

} // namespace Vek
