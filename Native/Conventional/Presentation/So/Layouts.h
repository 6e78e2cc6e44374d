#pragma once
// Default layouts of a device family's forms and unit lists as tables (unit
// Vek.Hardware.Native.Presentation.So.Layouts): every family stores the same
// kinds of settings (an explorer bar with its items, card and table grids
// with their columns, unit-list views), so a family writes rows of data and
// one routine stores them under their configuration ids.
//
// Captions may name model names: "{panel}" stands for the panel model name
// given to the routine, "{class}" for the catalogue caption of the grid's
// class (the model name of an expansion module).
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace Vek {

class ClassInfo;
class TVfcStorageAbstractClient;

// One column of a table, or one line of a card; without expression it is a
// section heading (a card line that heads the lines below it).
struct TVfhLayoutColumn {
    std::string Expression;
    std::int32_t Row = 0;
    std::int32_t Col = 0;
    // Nil: the caption of the attribute the expression names.
    const char* Caption = nullptr;
    std::uint8_t ViewType = 0;
    std::int32_t Width = 0;
    std::int32_t SortingIndex = -1;
    std::uint8_t SortingDirection = 0;
};

struct TVfhLayoutItem {
    std::int32_t Id = 0;
    const ClassInfo* IconClass = nullptr;
    const char* Caption = "";
    std::int32_t Order = 0;
    bool Collapsible = false;
    // Nil: the frame caption of the form.
    const char* Frame = nullptr;
};

struct TVfhLayoutGrid {
    std::int32_t Id = 0;
    const ClassInfo* Class = nullptr;
    const char* Caption = "";
    // 0 table, 1 card.
    std::uint8_t Behaviour = 0;
    const char* Filter = nullptr;
    const char* Order = nullptr;
    std::vector<TVfhLayoutColumn> Columns;
    // Nil: the frame caption of the form.
    const char* Frame = nullptr;
};

// The settings of one form: a bar (none with id 0), its items and the grids
// they host; items and grids share the form's frame caption unless a grid
// has its own.
struct TVfhLayoutForm {
    const char* Frame = "";
    std::int32_t BarId = 0;
    const char* BarCaption = "";
    std::vector<TVfhLayoutItem> Items;
    std::vector<TVfhLayoutGrid> Grids;
};

// A view of a unit list: a table of the class, each column in row 0 at the
// position of its place in the list (unless it gives its own column), the
// first sorted ascending.
struct TVfhLayoutViewColumn {
    const char* Expression = "";
    std::int32_t Width = 0;
    const char* Caption = nullptr;
    // A column of two lines: its column (-1: its place in the list) and line.
    std::int32_t Col = -1;
    std::int32_t Row = 0;
    // 2: an icon.
    std::uint8_t ViewType = 0;
};
struct TVfhLayoutView {
    std::int32_t Id = 0;
    const ClassInfo* Class = nullptr;
    const char* Caption = "";
    std::vector<TVfhLayoutViewColumn> Columns;
};

// Cards: one line per expression, rows 0, 1, 2 ... in column 0 from the
// first row given.
std::vector<TVfhLayoutColumn> VfhLayoutLines(std::initializer_list<const char*> expressions,
                                             std::int32_t firstRow = 0);
// A card's lines by row: an expression (nil: a section heading) and its
// caption (nil: the attribute's), for cards whose rows leave gaps.
struct TVfhLayoutRow {
    std::int32_t Row;
    const char* Path;
    const char* Caption;
};
std::vector<TVfhLayoutColumn> VfhLayoutRows(std::span<const TVfhLayoutRow> rows);
// The two columns of an association table: the associated object's "Id" (width
// 10, sorted ascending) and its "Name" (width 90), for a path such as "$.[Group]".
std::vector<TVfhLayoutColumn> VfhLayoutAssociation(const std::string& path);
// Tables: columns at 0, 1, 2 ... in row 0 from the first column given.
std::vector<TVfhLayoutColumn> VfhLayoutTableColumns(std::initializer_list<const char*> expressions,
                                                    std::int32_t firstCol = 0);

// The captions of a device's two GSM number lists, in every form that shows them.
inline constexpr const char* VfhGsmNumbersCaption = "GSM номера (только для дозвона на пульт)";
inline constexpr const char* VfhCallbackNumbersCaption =
    "GSM номера для обратных команд с пульта охраны (опрос состояния, подтверждение постановки и др.)";

// A table of the class's objects whose Device is the filter variable
// "Device", in Id order, its columns at 1, 2, 3 ... (the tables a device's
// form lists its numbers in).
TVfhLayoutGrid VfhLayoutDeviceTable(std::int32_t id, const ClassInfo* instanceClass, const char* caption,
                                    std::initializer_list<const char*> expressions, const char* frame = nullptr);

// The text with "{panel}" and "{class}" replaced.
std::string VfhLayoutText(const char* text, const std::string& panelModel, const std::string& classCaption);

// Stores the settings (in one transaction of the client).
void VfhStoreLayout(TVfcStorageAbstractClient& client, const TVfhLayoutForm& form, const std::string& panelModel);
void VfhStoreLayoutViews(TVfcStorageAbstractClient& client, const std::vector<TVfhLayoutView>& views);
// A view of only the objects of its class the filter admits.
void VfhStoreLayoutView(TVfcStorageAbstractClient& client, const TVfhLayoutView& view, const std::string& filter);

} // namespace Vek
