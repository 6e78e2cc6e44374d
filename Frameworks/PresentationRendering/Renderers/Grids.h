#pragma once
#include "Frameworks/PresentationRendering/Classes/Renderers.h"
#include "Frameworks/PresentationRendering/Mappers/Grid.h"
#include "Frameworks/PresentationRendering/Renderers/ToolBar.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Vek {

struct TVfcDataContainer;
class TVfpGrid;
class TVfpGridField;
class TVfpGridItem;
class TVfpGridItemField;
class TVprCardView;
class TVprGridDataModel;
class TVprAudioQueue;
class TVprGridView;
struct TVprGridColumn;
struct TVprGridRecordStyle;

// Shows a model grid in a table (banded headers) or in card layouts, follows
// its columns, rows and cells through store subscriptions (one view update per
// batch of changes), writes back what the user changes (focused row, sorting,
// column order and widths) and posts double-clicks; exports the grid to files.
class TVprGridRenderer : public TVprAbstractRenderer {
public:
    TVprGridRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    ~TVprGridRenderer() override;

    TVfpGrid* Grid() const;
    TVprGridDataModel& Data() const { return *FData; }
    TVprGridMapper& GridMapper() noexcept { return FGridMapper; }
    TVprGridView* Table() const { return FTable; }
    TVprCardView* Cards() const { return FCards; }
    int WidthLeftOver() const noexcept { return FLeftOver; }

    // Exports every record, groups expanded: format 0 spreadsheet (.xlsx), 1 XML,
    // 2 HTML, 3 text (";"-separated, .csv). Other formats do nothing. False with
    // the reason when the file could not be written.
    bool ExportToFile(int format, const QString& fileName, QString* error = nullptr) const;

    // A cell's value as the grid shows it.
    static QVariant CellValue(const TVfcDataContainer& value);

    int GetPreferredHeight() const override;
    void Release() override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void BeginPostponedUpdate() override;
    void PostponedUpdate() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    void BuildView();
    void LoadRecords();
    void LoadTableAsCard();
    int AddColumn(TVfpGridField* field);
    TVprGridColumn ColumnOf(const TVfpGridField& field) const;
    int AddRecord(TVfpGridItem* row);
    void ShowCell(TVfpGridItemField* cell);
    void ShowNewCells();
    const TVprGridRecordStyle* RecordStyleOf(TVprStyle* style);
    void ApplyWidths();
    void ApplySearch();
    void FocusSelected();
    bool Ours(const TVfpGrid* grid) const { return grid == Grid(); }

    void FieldChanged(TObject* sender, const TVfcNotification& notification);
    void FieldInserted(TObject* sender, const TVfcNotification& notification);
    void FieldRemoved(TObject* sender, const TVfcNotification& notification);
    void ItemInserted(TObject* sender, const TVfcNotification& notification);
    void ItemChanged(TObject* sender, const TVfcNotification& notification);
    void ItemRemoved(TObject* sender, const TVfcNotification& notification);
    void CellChanged(TObject* sender, const TVfcNotification& notification);

    void FocusedRecordChanged(int record);
    void SortingChanged();
    void ColumnMoved();
    // Copies what the view's columns now hold onto the fields (`take` says
    // whether a field changed) and writes the changed ones in one change.
    void TakeColumnState(bool (*take)(TVfpGridField& field, const TVprGridColumn& column));
    void ColumnResized(int column, int width);
    void DoubleClicked(int record);
    // Writes the changed model objects in one change of the application.
    void PostChanges(const std::vector<TObject*>& changed);
    void DetachViewHandlers();
    TVfpGridItemField* CellAt(int record, int column) const;
    QWidget* CreateEditor(QWidget* parent, int record, int column);
    void EditorData(QWidget* editor);
    void StoreEditor(QWidget* editor);
    void EditorButtonClicked(TVfpGridItemField* cell, int index);

    TVprGridDataModel* FData = nullptr; // owned by the control
    TVprGridView* FTable = nullptr;
    TVprCardView* FCards = nullptr;
    TVprGridMapper FGridMapper;
    std::unordered_map<const TVprStyle*, std::unique_ptr<TVprGridRecordStyle>> FRecordStyles;
    std::unordered_set<const TVfpGridItem*> FNewRows; // inserted rows whose cells are not shown yet
    TVfpGridItemField* FEditingCell = nullptr; // the cell whose editor is open
    QPointer<QWidget> FOpenEditor;
    bool FButtonEditor = false;
    std::unique_ptr<TVprAudioQueue> FAudio; // plays a sound cell, made on first use
    int FLeftOver = 0;
    bool FViewUpdating = false;
    bool FFocusHandler = true;
    TVfcSubscription FFieldChanged;
    TVfcSubscription FFieldInserted;
    TVfcSubscription FFieldRemoved;
    TVfcSubscription FItemInserted;
    TVfcSubscription FItemChanged;
    TVfcSubscription FItemRemoved;
    TVfcSubscription FCellChanged;
};

} // namespace Vek
