#pragma once
#include <QDateTime>
#include <QString>

#include <vector>

namespace Vek {

class TVprGridDataModel;

// Export formats of a grid, numbered as the export button asks for them. The
// spreadsheet is written as Office Open XML (.xlsx): the older binary
// spreadsheet format has no maintained writer, and .xlsx is what spreadsheet
// programs open today.
enum TVprGridExportFormat : int {
    gefSpreadsheet = 0,
    gefXml = 1,
    gefHtml = 2,
    gefText = 3,
};

// File extension of a format ("xlsx", "xml", "html", "csv"); empty for a format
// that is not exported.
QString VprGridExportExtension(int format);

// Menu text of a format, as the export button offers it.
QString VprGridExportMenuText(int format);

// Where an export goes: <Documents>/VEK/<name> (yyyy_mm_dd_hh_nn_ss).<ext>. A
// name holding path separators or ".." is reduced to a plain file name.
QString VprGridExportPath(const QString& name, int format, const QDateTime& stamp);

// The columns an export writes, left to right: the visible model columns in
// ascending ColIndex, then RowIndex.
std::vector<int> VprGridExportColumns(const TVprGridDataModel& model);

// Writes every shown record of the grid in view order into the file: a caption
// line, then one line per record. The text format separates fields with ";"
// and writes nothing before or after a record; a field holding ";", a quote or
// a line break is quoted. The file is written beside the target under a
// temporary name and renamed over it, so a failed export leaves no partial
// file. Answers false with the reason in `error` (a format that is not exported
// writes nothing and answers false).
bool VprExportGrid(const TVprGridDataModel& model, const std::vector<int>& columns, int format,
                   const QString& fileName, QString* error = nullptr);

} // namespace Vek
