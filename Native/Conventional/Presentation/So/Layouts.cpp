/*
 * Turns compact layout descriptions into stored configurations of explorer bars, grids and list
 * views. Small builders produce column lists, either stacked in rows or side by side in columns,
 * and VfhLayoutText fills the panel model and class caption into texts. The store functions then
 * walk a description inside a transaction and create the parent configuration before the children
 * that refer to it.
 */
#include "Native/Conventional/Presentation/So/Layouts.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/PresentationServer/Configurations.h"

namespace Vek {

// Stacks the expressions one to a row: three of them with firstRow 2 get rows 2, 3 and 4.
std::vector<TVfhLayoutColumn> VfhLayoutLines(std::initializer_list<const char*> expressions, std::int32_t firstRow)
{
    std::vector<TVfhLayoutColumn> lines;
    std::int32_t row = firstRow;
    for (const char* e : expressions) lines.push_back({.Expression = e, .Row = row++});
    return lines;
}

std::vector<TVfhLayoutColumn> VfhLayoutRows(std::span<const TVfhLayoutRow> rows)
{
    std::vector<TVfhLayoutColumn> lines;
    // A null path becomes an empty expression, since a string must not be built from a null
    // pointer; the row keeps its caption.
    for (const TVfhLayoutRow& row : rows)
        lines.push_back({.Expression = row.Path ? row.Path : "", .Row = row.Row, .Caption = row.Caption});
    return lines;
}

std::vector<TVfhLayoutColumn> VfhLayoutAssociation(const std::string& path)
{
    // Extends the path to the linked object's two attributes: $.[Zone] gives $.[Zone].[Id] and
    // $.[Zone].[Name]. The narrow Id column carries the sorting.
    return {{.Expression = path + ".[Id]", .Col = 0, .Width = 10, .SortingIndex = 0},
            {.Expression = path + ".[Name]", .Col = 1, .Width = 90}};
}

std::vector<TVfhLayoutColumn> VfhLayoutTableColumns(std::initializer_list<const char*> expressions,
                                                    std::int32_t firstCol)
{
    // The counterpart of VfhLayoutLines for tables: the column number grows and the row is left at
    // its default.
    std::vector<TVfhLayoutColumn> columns;
    std::int32_t col = firstCol;
    for (const char* e : expressions) columns.push_back({.Expression = e, .Col = col++});
    return columns;
}

TVfhLayoutGrid VfhLayoutDeviceTable(std::int32_t id, const ClassInfo* instanceClass, const char* caption,
                                    std::initializer_list<const char*> expressions, const char* frame)
{
    // Columns are numbered from 1, so the expressions passed in leave column 0 free.
    return {.Id = id,
            .Class = instanceClass,
            .Caption = caption,
            .Filter = "$.[Device] = @[Device]",
            .Order = "$.[Id]",
            .Columns = VfhLayoutTableColumns(expressions, 1),
            .Frame = frame};
}

std::string VfhLayoutText(const char* text, const std::string& panelModel, const std::string& classCaption)
{
    std::string result = text ? text : "";
    auto replace = [&](const std::string& token, const std::string& by) {
        // The search resumes behind the inserted text, so a replacement that itself contains the
        // token cannot loop forever. With the model M1, "{panel}: {panel}" becomes "M1: M1".
        for (std::size_t at = result.find(token); at != std::string::npos; at = result.find(token, at + by.size()))
            result.replace(at, token.size(), by);
    };
    // The panel goes first, so a {class} inside the model's name would be replaced as well. An
    // empty replacement simply removes its token.
    replace("{panel}", panelModel);
    replace("{class}", classCaption);
    return result;
}

namespace {

std::string ClassCaption(TVfcStorageAbstractClient& client, const ClassInfo* cls)
{
    // A missing class and a class without metadata both give an empty caption, which makes {class}
    // vanish from the text.
    if (!cls) return {};
    TVfcMetadataClass* meta = client.Catalogue().FindMetadataByInstanceClass(cls);
    return meta ? meta->Caption : std::string();
}

} // namespace

void VfhStoreLayout(TVfcStorageAbstractClient& client, const TVfhLayoutForm& form, const std::string& panelModel)
{
    VfcInTransaction(client, [&] {
        // The form's frame is the fallback for items and grids that name none. No class is known
        // at this level, so {class} is replaced by nothing.
        const std::string frame = VfhLayoutText(form.Frame, panelModel, {});
        TVpsConfigurationExplorerBar* bar = nullptr;
        // A BarId of 0 means a form without a bar: its items are skipped too, but its grids are
        // still stored.
        if (form.BarId != 0) {
            bar = CreateExplorerBarConfiguration(client, form.BarId, frame,
                                                 VfhLayoutText(form.BarCaption, panelModel, {}));
            for (const TVfhLayoutItem& item : form.Items)
                CreateExplorerBarItemConfiguration(
                    client, item.Id, false, item.Collapsible, item.Order, item.IconClass, nullptr,
                    item.Frame ? VfhLayoutText(item.Frame, panelModel, {}) : frame,
                    VfhLayoutText(item.Caption, panelModel, {}), bar);
        }
        for (const TVfhLayoutGrid& grid : form.Grids) {
            // Looked up for each grid, since only grids have a class to put in place of {class}.
            const std::string classCaption = ClassCaption(client, grid.Class);
            TVfaGrid* stored = CreateGridConfiguration(
                client, grid.Class, grid.Filter, grid.Order, grid.Behaviour,
                grid.Frame ? VfhLayoutText(grid.Frame, panelModel, classCaption) : frame,
                VfhLayoutText(grid.Caption, panelModel, classCaption), grid.Id);
            for (const TVfhLayoutColumn& c : grid.Columns)
                AddGridColumnConfiguration(client, stored, false, true, c.Width, 0, -1, c.SortingDirection,
                                           c.SortingIndex, c.ViewType, c.Caption, c.Col, c.Row,
                                           c.Expression);
        }
    });
}

void VfhStoreLayoutView(TVfcStorageAbstractClient& client, const TVfhLayoutView& view, const std::string& filter)
{
    VfcInTransaction(client, [&] {
        TVpsSoConfigurationUnitListView* stored =
            TVpsSoConfigurationUnitListView::Create(client, view.Caption, view.Class, 0, {}, view.Id, filter);
        std::int32_t col = 0;
        for (const TVfhLayoutViewColumn& c : view.Columns) {
            // The first column in the list is the key and gets sorting index 0; the others get -1.
            const bool key = col == 0;
            AddGridColumnConfiguration(client, stored->Grid, false, true, c.Width, 0, -1, 0, key ? 0 : -1, c.ViewType,
                                       c.Caption, c.Col < 0 ? col : c.Col, c.Row, c.Expression);
            // Counts list positions even where a column sets its own place. A negative Col takes
            // the position: in a list with Col -1, 5, -1 the columns land at 0, 5 and 2.
            ++col;
        }
    });
}

void VfhStoreLayoutViews(TVfcStorageAbstractClient& client, const std::vector<TVfhLayoutView>& views)
{
    // The outer transaction spans the whole list, and each view is stored in list order.
    VfcInTransaction(client, [&] {
        for (const TVfhLayoutView& view : views) VfhStoreLayoutView(client, view, {});
    });
}

} // namespace Vek
