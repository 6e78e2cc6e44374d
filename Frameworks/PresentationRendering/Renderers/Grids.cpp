/*
 * Shows a presentation grid as a Qt table or card view and carries the user's actions back to the
 * model. Init builds the columns and the view, then loads rows and cells from the client store
 * into one data model that the view reads. Later store notifications edit that model in place and
 * ask for a postponed update, which adds the cells of new rows, closes the update and then applies
 * search text, layout and focus. View callbacks go the other way: they write selection, sorting,
 * column state or cell values into the model objects and post them. Throughout, a record or column
 * index must mean the same thing in the data model and in the grid mapper, since code looks an
 * object up in one and uses its index in the other.
 */
#include "Frameworks/PresentationRendering/Renderers/Grids.h"

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/Presentation/Sounds.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/DurationEditor.h"
#include "Frameworks/PresentationRendering/Qt/GridExport.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Renderers/AudioQueue.h"
#include "Frameworks/PresentationRendering/Renderers/Dialogs.h"
#include "Frameworks/PresentationRendering/Renderers/Editors.h"

#include <QHeaderView>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

namespace Vek {

namespace {

// Margin in pixels on each of the four sides of the view while ApplySearch shows the frame;
// GetPreferredHeight picks it up through the layout margins.
constexpr int SearchFrame = 5;

// The grid control's own colour, seen around the view while a frame is drawn.
const QColor GridColor(0xF7, 0xBE, 0x57);

// The grid control: its colour shows only as the frame around the view, and
// its palette stays the views' own.
class TGridHost : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole widget, but the view covers everything inside the layout margins. With zero
    // margins nothing of the colour is seen, so the margins alone switch the frame on and off.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), GridColor);
    }
};

} // namespace

TVprGridRenderer::TVprGridRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model)
    : TVprAbstractRenderer(application, parent, model)
{
}

TVprGridRenderer::~TVprGridRenderer()
{
    // The views outlive this part of the renderer (the base frees the control):
    // what they report on the way out (an editor losing its focus) reaches nobody.
    DetachViewHandlers();
}

// The handlers capture this, so they must be gone before the renderer is. Every handler that
// BuildView sets has to be cleared here as well; a new one left out could be called on a destroyed
// renderer.
void TVprGridRenderer::DetachViewHandlers()
{
    if (FTable) {
        FTable->OnCreateEditor = nullptr;
        FTable->OnEditorData = nullptr;
        FTable->OnStoreEditor = nullptr;
        FTable->OnFocusedRecordChanged = nullptr;
        FTable->OnDoubleClick = nullptr;
        FTable->OnSortingChanged = nullptr;
        FTable->OnColumnMoved = nullptr;
        FTable->OnColumnResized = nullptr;
    }
    // Card views get no sorting, column move or column resize handlers in BuildView, so there are
    // fewer to clear.
    if (FCards) {
        FCards->OnCreateEditor = nullptr;
        FCards->OnEditorData = nullptr;
        FCards->OnStoreEditor = nullptr;
        FCards->OnFocusedRecordChanged = nullptr;
        FCards->OnDoubleClick = nullptr;
    }
}

// The cast is unchecked: this renderer must be created for a TVfpGrid model only.
TVfpGrid* TVprGridRenderer::Grid() const
{
    return static_cast<TVfpGrid*>(Model());
}

namespace {

// A cell's picture comes either as a model icon (resource icons and icons the
// server has mapped) or as the domain icon itself, carrying the icon bytes.
bool IsIconObject(const TObject* object)
{
    return object && (object->Is<TVfpIcon>() || object->Is<TVfaIcon>());
}

// What the cell's editor starts from: an address editor works on the dotted
// text, every other editor on the value itself.
TVfcVariant EditorValueOf(const TVfpGridItemField& cell, const TVfpEditor* descriptor)
{
    TVfcVariant value = cell.Value.ToVariant();
    if (dynamic_cast<const TVfpEditorIPAddress*>(descriptor) && value.IsInteger())
        value = TVfcVariant::FromString(
            TVprValuesValidator::FormatIPv4(static_cast<std::uint32_t>(cell.Value.ToInteger())));
    return value;
}

// Returns a null QIcon for a null object, for an object of another type and for an icon the
// manager gives a negative index. CellValue tests for that null icon to choose what to show
// instead.
QIcon IconOf(const TObject* object)
{
    if (!object) return {};
    TVprIconsManager* icons = TVprIconsManager::Instance();
    int index = -1;
    if (object->Is<TVfpIcon>()) index = icons->GetImageIndex(static_cast<const TVfpIcon*>(object));
    else if (object->Is<TVfaIcon>()) index = icons->GetImageIndexOfBytes(static_cast<const TVfaIcon*>(object)->Data);
    return index >= 0 ? icons->GetIcon(index) : QIcon();
}

} // namespace

// Turns a model value into what the data model stores. Numbers stay numbers and icons stay icons,
// while dates and durations pair their display text with a number to order by: as text alone, "10"
// would sort before "9".
QVariant TVprGridRenderer::CellValue(const TVfcDataContainer& value)
{
    switch (value.Kind) {
    case vfcKindEmpty:
        return {};
    case vfcKindOrdinal8U:
    case vfcKindOrdinal16U:
    case vfcKindOrdinal32U:
    case vfcKindOrdinal64U:
        return QVariant::fromValue<qulonglong>(std::get<std::uint64_t>(value.Value));
    case vfcKindOrdinal8S:
    case vfcKindOrdinal16S:
    case vfcKindOrdinal32S:
    case vfcKindOrdinal64S:
        // Signed kinds share the unsigned 64-bit slot of the variant, so the cast restores the
        // sign: a stored 18446744073709551615 comes back as -1.
        return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(std::get<std::uint64_t>(value.Value)));
    case vfcKindDouble:
        return std::get<double>(value.Value);
    case vfcKindBoolean:
        // Nil decides the text, so a boolean cell always shows one of the two words and is never
        // blank.
        return value.IsNil() ? QStringLiteral("Нет") : QStringLiteral("Да");
    case vfcKindDateTime:
        // Shown as the system writes dates, ordered by the moment.
        return QVariant::fromValue(TVprOrderedText{QString::fromStdString(value.ToText(vfcTextDisplay)),
                                                   std::get<double>(value.Value)});
    case vfcKindDuration: {
        const TVfcDuration duration = std::get<TVfcDuration>(value.Value);
        // The ordering key is the length in microseconds. A double holds whole numbers exactly up
        // to 2^53, which is about 285 years of microseconds, so durations below that keep their
        // exact order.
        return QVariant::fromValue(TVprOrderedText{VprDurationDisplayText(duration),
                                                   static_cast<double>(duration.ToInt64(TVfcDurationUnits::Microseconds))});
    }
    case vfcKindInstance:
        if (const QIcon icon = IconOf(std::get<TObject*>(value.Value)); !icon.isNull()) return icon;
        // An icon whose bytes draw nothing shows nothing rather than its class name.
        if (IsIconObject(std::get<TObject*>(value.Value))) return {};
        // Reached by instances that are not icons and also by a null pointer, which fails both
        // tests above.
        return QString::fromStdString(value.ToText(vfcTextDisplay));
    default:
        return QString::fromStdString(value.ToText(vfcTextDisplay));
    }
}

// The control is the Qt parent of the data model, so the model is freed together with the control
// and must not be deleted separately. The layout is left empty here; BuildView puts the view into
// it.
QWidget* TVprGridRenderer::CreateControl()
{
    auto* control = new TGridHost(ParentControl());
    auto* layout = new QVBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    FData = new TVprGridDataModel(control);
    return control;
}

// Columns are built before records are loaded, so cells find their column in the sorted order
// instead of adding it as they turn up. The load does not apply the search text, the frame or the
// selected row; the postponed update requested here does.
void TVprGridRenderer::Init()
{
    TVprAbstractRenderer::Init();
    BuildView();
    RequestPostponedUpdate();
    if (Grid()->Behaviour == TVfpGrid::TableAsCard) LoadTableAsCard();
    else LoadRecords();
}

// Takes a full snapshot of the field. FieldChanged replaces the whole column with a new snapshot,
// so a field property that the view needs must be copied here to be shown and kept up to date.
TVprGridColumn TVprGridRenderer::ColumnOf(const TVfpGridField& field) const
{
    TVprGridColumn c;
    c.Key = const_cast<TVfpGridField*>(&field);
    c.Caption = QString::fromStdString(field.Caption);
    c.RowIndex = field.RowIndex;
    c.ColIndex = field.ColIndex;
    c.SortingIndex = field.SortingIndex;
    c.SortingDirection = field.SortingDirection;
    c.GroupingIndex = field.GroupingIndex;
    c.WidthType = field.WidthType;
    c.Width = field.Width;
    c.ViewType = field.ViewType;
    c.IsSection = field.IsSection;
    c.FullHeight = field.FullHeight;
    c.HideCaption = field.HideCaption;
    c.Visible = field.Visible;
    // A column without an editor class opens no editor: its lines are drawn read-only.
    c.Editable = !Grid()->ReadOnly && !field.IsSection && field.EditorClass;
    return c;
}

int TVprGridRenderer::AddColumn(TVfpGridField* field)
{
    // A section belongs to card layouts only.
    VFC_ASSERT(!(field->IsSection && Grid()->Behaviour == TVfpGrid::Table));
    // The column is appended to the data model and to the mapper in the same step, and both must
    // give the same index. Everything else here relies on column i of FData being field i of
    // FGridMapper.
    const int index = FData->AddColumn(ColumnOf(*field));
    const int mapped = FGridMapper.AddField(field);
    VFC_ASSERT(index == mapped);
    return index;
}

// Starts from nothing: old views, mapped rows and fields, records and columns all go before the
// new columns are added. Afterwards exactly one of FTable and FCards is set, and the other methods
// choose their path by testing which one it is.
void TVprGridRenderer::BuildView()
{
    QWidget* control = Control();
    delete FTable;
    delete FCards;
    FTable = nullptr;
    FCards = nullptr;
    FGridMapper.ClearRows();
    FGridMapper.ClearFields();
    // Opens a load that the EndUpdate after the columns closes; the view is created only then,
    // over a model that already has its columns.
    FData->BeginLoad();
    FData->ClearRecords();
    FData->ClearColumns();
    FData->SetOrdered(Grid()->Ordered);

    std::vector<TVfpGridField*> fields;
    for (TObject* o : Application().PresentationClient().GetInstances(TVfpGridField::StaticClassInfo())) {
        auto* f = static_cast<TVfpGridField*>(o);
        // The store returns the fields of every grid, so each one is checked for belonging to this
        // grid.
        if (Ours(f->Grid)) fields.push_back(f);
    }
    const bool table = Grid()->Behaviour == TVfpGrid::Table;
    // A table reads its fields row by row, cards read them column by column. With A at row 0,
    // column 1 and B at row 1, column 0, a table gets A, B and cards get B, A. Fields at the same
    // position keep the order the store gave them.
    std::stable_sort(fields.begin(), fields.end(), [table](auto* a, auto* b) {
        if (table) return a->RowIndex != b->RowIndex ? a->RowIndex < b->RowIndex : a->ColIndex < b->ColIndex;
        return a->ColIndex != b->ColIndex ? a->ColIndex < b->ColIndex : a->RowIndex < b->RowIndex;
    });
    for (TVfpGridField* f : fields) AddColumn(f);
    FData->EndUpdate();

    QWidget* view = nullptr;
    switch (Grid()->Behaviour) {
    case TVfpGrid::Table: {
        FTable = new TVprGridView(control);
        FTable->SetMaxTextLines(Grid()->ItemTextMaxLineCount);
        FTable->SetReadOnly(Grid()->ReadOnly);
        FTable->SetDataModel(FData);
        // With no fixed height and no rest space to fill, GetPreferredHeight asks for the sum of
        // all rows, so there is nothing to scroll and the bar stays off.
        FTable->setVerticalScrollBarPolicy(Grid()->ItemsHeight == 0 && !Model()->OccupyRestSpace ? Qt::ScrollBarAlwaysOff
                                                                                                  : Qt::ScrollBarAsNeeded);
        FTable->OnFocusedRecordChanged = [this](int r) { FocusedRecordChanged(r); };
        FTable->OnDoubleClick = [this](int r) { DoubleClicked(r); };
        FTable->OnSortingChanged = [this] { SortingChanged(); };
        FTable->OnColumnMoved = [this] { ColumnMoved(); };
        FTable->OnColumnResized = [this](int c, int w) { ColumnResized(c, w); };
        if (!Grid()->ReadOnly) {
            FTable->OnCreateEditor = [this](QWidget* parent, int record, int column) { return CreateEditor(parent, record, column); };
            // The record and column are ignored because CreateEditor has already remembered the
            // cell in FEditingCell.
            FTable->OnEditorData = [this](QWidget* editor, int, int) { EditorData(editor); };
            FTable->OnStoreEditor = [this](QWidget* editor, int, int) { StoreEditor(editor); };
        }
        view = FTable;
        break;
    }
    case TVfpGrid::Card:
    case TVfpGrid::Cards:
    case TVfpGrid::TableAsCard: {
        const auto mode = Grid()->Behaviour == TVfpGrid::Card    ? TVprCardView::Single
                          : Grid()->Behaviour == TVfpGrid::Cards ? TVprCardView::Multiple
                                                                 : TVprCardView::TableAsCard;
        FCards = new TVprCardView(mode, control);
        FCards->SetDataModel(FData);
        FCards->OnFocusedRecordChanged = [this](int r) { FocusedRecordChanged(r); };
        FCards->OnDoubleClick = [this](int r) { DoubleClicked(r); };
        if (!Grid()->ReadOnly) {
            FCards->OnCreateEditor = [this](QWidget* parent, int record, int column) { return CreateEditor(parent, record, column); };
            FCards->OnEditorData = [this](QWidget* editor, int, int) { EditorData(editor); };
            FCards->OnStoreEditor = [this](QWidget* editor, int, int) { StoreEditor(editor); };
        }
        view = FCards;
        break;
    }
    default:
        VFC_ASSERT(false);
    }
    control->layout()->addWidget(view);
    ApplyWidths();
}

// Also refreshes FLeftOver, the width in pixels that columns with relative widths share.
// ColumnResized divides by it to turn pixels back into percentages, so it has to be current
// whenever the columns change.
void TVprGridRenderer::ApplyWidths()
{
    if (FTable) {
        FTable->ApplyWidths();
        FLeftOver = FTable->WidthLeftOver();
    } else {
        FLeftOver = Control()->width();
    }
}

// Each style is converted once, at its first use, and then shared by all records that have it. The
// slots are unique pointers, so the address handed to the data model stays valid when the map
// grows. A null style gives null, meaning a record without a look of its own.
const TVprGridRecordStyle* TVprGridRenderer::RecordStyleOf(TVprStyle* style)
{
    if (!style) return nullptr;
    auto& slot = FRecordStyles[style];
    if (!slot) {
        slot = std::make_unique<TVprGridRecordStyle>();
        slot->Background = style->Background();
        slot->Text = style->TextColor();
        slot->Font = style->Font();
    }
    return slot.get();
}

int TVprGridRenderer::AddRecord(TVfpGridItem* row)
{
    // The mapper takes the row first because the style is looked up by the row's new index. Both
    // sides append, so the record index equals the row index, as the assert below checks.
    const int index = FGridMapper.AddRow(row, Application().StyleMapper(), VprRowLook(*row));
    TVprStyle* style = nullptr;
    FGridMapper.StyleAt(index, style);
    const int record = FData->AppendRecord(row->Order, RecordStyleOf(style));
    VFC_ASSERT(record == index);
    return record;
}

void TVprGridRenderer::ShowCell(TVfpGridItemField* cell)
{
    // A cell whose row is not mapped is skipped without error, so rows must be added before their
    // cells are shown.
    const int record = FGridMapper.FindRow(cell->GridItem);
    int column = FGridMapper.IndexOfField(cell->GridField);
    if (record < 0) return;
    if (column < 0) {
        // A cell of a column not shown yet: the column comes first.
        if (!cell->GridField || !Ours(cell->GridField->Grid)) return;
        // This can run before the notification for the field itself arrives. FieldInserted then
        // finds the field already mapped and does not add it a second time.
        column = AddColumn(cell->GridField);
    }
    TVprGridItemFieldsRenderer::SetupCellView(record, *FData, column, *cell);
}

// Rows go in first and cells second, because ShowCell drops a cell whose row is unknown. All cells
// are handled in one pass over the store rather than one pass per row.
void TVprGridRenderer::LoadRecords()
{
    FData->BeginLoad();
    std::vector<TVfpGridItem*> rows;
    for (TObject* o : Application().PresentationClient().GetInstances(TVfpGridItem::StaticClassInfo())) {
        auto* r = static_cast<TVfpGridItem*>(o);
        if (Ours(r->Grid)) rows.push_back(r);
    }
    // The store hands rows out in no fixed order: records follow the server's order.
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->Order < b->Order; });
    FData->ReserveRecords(static_cast<int>(rows.size()));
    for (TVfpGridItem* r : rows) AddRecord(r);
    for (TObject* o : Application().PresentationClient().GetInstances(TVfpGridItemField::StaticClassInfo())) {
        auto* cell = static_cast<TVfpGridItemField*>(o);
        if (cell->GridItem && Ours(cell->GridItem->Grid)) ShowCell(cell);
    }
    FData->EndUpdate();
    // Cards are laid out only after EndUpdate, when all records and cells are in the model.
    if (FCards) FCards->ApplyLayout();
}

void TVprGridRenderer::LoadTableAsCard()
{
    // The same records as a table; the card shows each row's ColIndex 0 cell as the
    // caption and its ColIndex 1 cell as the value, in the rows' order.
    FData->SetOrdered(true);
    // Ordering is switched on before the load and overrides the grid's own Ordered setting that
    // BuildView applied.
    LoadRecords();
    int captionColumn = -1;
    int valueColumn = -1;
    for (int i = 0; i < FData->ColumnCount(); ++i) {
        // The first column with the index wins: for ColIndex values 0, 1, 1 the caption is column
        // 0 and the value is column 1. The two results serve only the assert below, and a grid
        // without records may lack both columns.
        if (FData->Column(i).ColIndex == 0 && captionColumn < 0) captionColumn = i;
        if (FData->Column(i).ColIndex == 1 && valueColumn < 0) valueColumn = i;
    }
    if (FData->RecordCount() > 0) VFC_ASSERT(captionColumn >= 0 && valueColumn >= 0);
}

void TVprGridRenderer::Subscribe()
{
    TVprAbstractRenderer::Subscribe();
    // A table shown as a card is loaded once by Init and gets no field, row or cell subscriptions,
    // only what the base class subscribes to.
    if (Grid()->Behaviour == TVfpGrid::TableAsCard) return;
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    auto subscribe = [&](const ClassInfo& cls, TVfcInstanceState state, TVfcNotificationHandler handler,
                         TVfcSubscription& subscription) {
        TVfcSubscriptionRequest::ForClass(cls).From(&client).OnState(state).WithOrigins(2).SubscribeWithOrigins(handler, subscription);
    };
    const ClassInfo& field = TVfpGridField::StaticClassInfo();
    const ClassInfo& item = TVfpGridItem::StaticClassInfo();
    subscribe(field, vfcInstanceChanged, TVfcNotificationHandler::Bind<&TVprGridRenderer::FieldChanged>(this), FFieldChanged);
    subscribe(field, vfcInstanceCreated, TVfcNotificationHandler::Bind<&TVprGridRenderer::FieldInserted>(this), FFieldInserted);
    subscribe(field, vfcInstanceDestroyed, TVfcNotificationHandler::Bind<&TVprGridRenderer::FieldRemoved>(this), FFieldRemoved);
    subscribe(item, vfcInstanceCreated, TVfcNotificationHandler::Bind<&TVprGridRenderer::ItemInserted>(this), FItemInserted);
    subscribe(item, vfcInstanceChanged, TVfcNotificationHandler::Bind<&TVprGridRenderer::ItemChanged>(this), FItemChanged);
    subscribe(item, vfcInstanceDestroyed, TVfcNotificationHandler::Bind<&TVprGridRenderer::ItemRemoved>(this), FItemRemoved);
    // Cells are followed for changes only. The cells of a new row are collected by ShowNewCells,
    // and those of a removed row disappear with its record.
    subscribe(TVfpGridItemField::StaticClassInfo(), vfcInstanceChanged,
              TVfcNotificationHandler::Bind<&TVprGridRenderer::CellChanged>(this), FCellChanged);
}

// Undoes Subscribe in reverse: the grid's own subscriptions end first, the base's last. A
// subscription added to Subscribe must be added to this list too.
void TVprGridRenderer::Unsubscribe()
{
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    for (TVfcSubscription* s : {&FFieldChanged, &FFieldInserted, &FFieldRemoved, &FItemInserted, &FItemChanged,
                                &FItemRemoved, &FCellChanged})
        VfcUnsubscribe(*s, &client);
    TVprAbstractRenderer::Unsubscribe();
}

void TVprGridRenderer::Release()
{
    if (Released()) return;
    // A release can come between BeginPostponedUpdate and PostponedUpdate. The open update is
    // closed here so that each BeginUpdate on the data model still gets its EndUpdate.
    if (FViewUpdating) {
        FViewUpdating = false;
        FData->EndUpdate();
    }
    // An open editor is dropped, not stored.
    DetachViewHandlers();
    TVprAbstractRenderer::Release();
}

// May run several times before the update comes: FViewUpdating lets only the first call open an
// update on the data model, to match the single EndUpdate later.
void TVprGridRenderer::BeginPostponedUpdate()
{
    if (!FViewUpdating) {
        FViewUpdating = true;
        FData->BeginUpdate();
    }
    // While records are being added, moved or removed, the view's focus may jump. With this flag
    // off FocusedRecordChanged ignores such jumps, so they are not posted as a selection by the
    // user.
    FFocusHandler = false;
}

// The order matters. New cells are added while the update is still open, search and card layout
// then work on the complete data, and the selected row is focused last, when the record indexes
// are settled.
void TVprGridRenderer::PostponedUpdate()
{
    ShowNewCells();
    if (FViewUpdating) {
        FViewUpdating = false;
        FData->EndUpdate();
    }
    ApplySearch();
    if (FCards) FCards->ApplyLayout();
    RequestLayout();
    FocusSelected();
    // Switched on only after FocusSelected, whose own focus change must not come back as a
    // selection made by the user.
    FFocusHandler = true;
}

void TVprGridRenderer::ApplySearch()
{
    const QString text = QString::fromStdString(Grid()->SearchText);
    FData->SetSearchText(text);
    // The viewport is repainted only when the hint has really changed, as this runs with every
    // postponed update.
    if (FData->EmptyHint() != QString::fromStdString(Grid()->EmptyText)) {
        FData->SetEmptyHint(QString::fromStdString(Grid()->EmptyText));
        if (FTable) FTable->viewport()->update();
        if (FCards) FCards->viewport()->update();
    }
    // Either a search text or Highlighted shows the frame. The view then loses 10 pixels in width
    // and in height, and PostponedUpdate requests a layout afterwards so that the preferred height
    // can take this in.
    const int frame = !text.isEmpty() || Grid()->Highlighted ? SearchFrame : 0;
    Control()->layout()->setContentsMargins(frame, frame, frame, frame);
}

void TVprGridRenderer::FocusSelected()
{
    // Record -1 stands for no focus. It is used when nothing is selected, and a selected row that
    // is not mapped yields a negative index as well.
    const int record = Grid()->SelectedItem ? FGridMapper.FindRow(Grid()->SelectedItem) : -1;
    if (FTable) FTable->FocusRecord(record);
    if (FCards) FCards->FocusRecord(record);
}

void TVprGridRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprAbstractRenderer::ModelChanged(notification);
    // The search text, the selected row or the frame may have changed: one update
    // applies them all.
    RequestPostponedUpdate();
}

// ---------------------------------------------------------------------------
// Store notifications

void TVprGridRenderer::FieldChanged(TObject*, const TVfcNotification& notification)
{
    auto* field = static_cast<TVfpGridField*>(notification.Instance);
    if (!Ours(field->Grid)) return;
    RequestPostponedUpdate();
    const int column = FGridMapper.IndexOfField(field);
    if (column < 0) return;
    FData->SetColumn(column, ColumnOf(*field));
    if (FTable) FTable->ApplyLayout();
    if (FCards) FCards->ApplyLayout();
    // Widths come last: they depend on the new column data, and the call also renews FLeftOver.
    ApplyWidths();
}

void TVprGridRenderer::FieldInserted(TObject*, const TVfcNotification& notification)
{
    auto* field = static_cast<TVfpGridField*>(notification.Instance);
    if (!Ours(field->Grid)) return;
    RequestPostponedUpdate();
    // The column may exist already, because ShowCell adds one for a cell that arrives before its
    // field.
    if (FGridMapper.IndexOfField(field) < 0) AddColumn(field);
    if (FCards) FCards->ApplyLayout();
}

void TVprGridRenderer::FieldRemoved(TObject*, const TVfcNotification& notification)
{
    // The column may be gone already: it is found by its address only.
    const auto* field = static_cast<const TVfpGridField*>(notification.Instance);
    const int column = FGridMapper.IndexOfField(field);
    // Being in the mapper takes the place of the Ours check here, so the field is never read, only
    // compared.
    if (column < 0) return;
    RequestPostponedUpdate();
    // The index was looked up before either list changed. Both lists must drop the same position,
    // or every later column would be paired with the wrong field.
    FData->RemoveColumn(column);
    FGridMapper.RemoveField(field);
    if (FCards) FCards->ApplyLayout();
}

void TVprGridRenderer::ItemInserted(TObject*, const TVfcNotification& notification)
{
    auto* row = static_cast<TVfpGridItem*>(notification.Instance);
    // A row already mapped is left alone, so a repeated notification makes no second record.
    if (!Ours(row->Grid) || FGridMapper.FindRow(row) >= 0) return;
    RequestPostponedUpdate();
    AddRecord(row);
    // Its cells, stored in the same commit, are shown by the update: one pass over
    // the cells for every row that came with the commit.
    FNewRows.insert(row);
}

void TVprGridRenderer::ShowNewCells()
{
    // Most updates bring no new rows, and leaving here spares them a walk over all the cells in
    // the store. When 100 rows arrive together, their cells still cost one walk, not 100.
    if (FNewRows.empty()) return;
    for (TObject* o : Application().PresentationClient().GetInstances(TVfpGridItemField::StaticClassInfo())) {
        auto* cell = static_cast<TVfpGridItemField*>(o);
        if (FNewRows.count(cell->GridItem)) ShowCell(cell);
    }
    FNewRows.clear();
}

void TVprGridRenderer::ItemChanged(TObject*, const TVfcNotification& notification)
{
    auto* row = static_cast<TVfpGridItem*>(notification.Instance);
    if (!Ours(row->Grid)) return;
    const int record = FGridMapper.FindRow(row);
    if (record < 0) return;
    RequestPostponedUpdate();
    // RestyleRow tells whether the row's look has changed; if not, the record keeps its style
    // pointer. The order is passed on in either case.
    if (FGridMapper.RestyleRow(row, Application().StyleMapper(), VprRowLook(*row))) {
        TVprStyle* style = nullptr;
        FGridMapper.StyleAt(record, style);
        FData->SetRecordStyle(record, RecordStyleOf(style));
    }
    FData->SetOrder(record, row->Order);
}

void TVprGridRenderer::ItemRemoved(TObject*, const TVfcNotification& notification)
{
    const auto* row = static_cast<const TVfpGridItem*>(notification.Instance);
    const int record = FGridMapper.FindRow(row);
    if (record < 0) return;
    RequestPostponedUpdate();
    // The set holds plain pointers, so a row removed before the update must leave it, or
    // ShowNewCells would compare cells against a dead row.
    FNewRows.erase(row);
    // If the open editor belongs to this row, its cell is forgotten. EditorData and StoreEditor
    // then do nothing and no value is stored into a removed cell.
    if (FEditingCell && FEditingCell->GridItem == row) {
        FEditingCell = nullptr;
        FOpenEditor = nullptr;
    }
    FGridMapper.RemoveRow(row);
    // Uses the index found before the mapper dropped the row; afterwards the mapper could no
    // longer give it.
    FData->RemoveRecord(record);
}

void TVprGridRenderer::CellChanged(TObject*, const TVfcNotification& notification)
{
    auto* cell = static_cast<TVfpGridItemField*>(notification.Instance);
    if (!cell->GridItem || !Ours(cell->GridItem->Grid)) return;
    RequestPostponedUpdate();
    ShowCell(cell);
    // The open editor of that cell shows the new value.
    if (cell == FEditingCell && FOpenEditor) SetCellEditorValue(FOpenEditor, EditorValueOf(*cell, Grid()->Editor));
}

// ---------------------------------------------------------------------------
// The user's changes

void TVprGridRenderer::PostChanges(const std::vector<TObject*>& changed)
{
    // The callers have already written the new values into the objects, so this only reports them.
    // An empty list opens no change at all.
    if (changed.empty()) return;
    TVprApplication& app = Application();
    try {
        // All objects go into one change, so a resize that touches several columns is posted as a
        // whole. An exception is handed to the application's handler and does not reach the view's
        // callback.
        app.InChange([&] {
            for (TObject* o : changed) app.PresentationClient().UpdateInstance(o);
        });
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

// Acts only on a focus change made by the user: not during an update, not after release and not
// while the application is busy.
void TVprGridRenderer::FocusedRecordChanged(int record)
{
    if (!FFocusHandler || Released() || !Application().IsIdle()) return;
    // A record outside the mapped rows, such as -1, gives a null row and so clears the selection.
    TVfpGridItem* row = record >= 0 && record < FGridMapper.RowCount() ? FGridMapper.RowAt(record) : nullptr;
    // Stops the echo: focusing the row that is already selected posts nothing.
    if (Grid()->SelectedItem == row) return;
    Grid()->SelectedItem = row;
    PostChanges({Grid()});
}

// Walks all columns and lets take compare the view's state with the field, copy what differs and
// return true if it copied anything. Only those fields are posted. As take is a plain function
// pointer, the lambdas passed in cannot capture.
void TVprGridRenderer::TakeColumnState(bool (*take)(TVfpGridField& field, const TVprGridColumn& column))
{
    std::vector<TObject*> changed;
    for (int i = 0; i < FData->ColumnCount(); ++i) {
        TVfpGridField* field = FGridMapper.FieldAt(i);
        if (field && take(*field, FData->Column(i))) changed.push_back(field);
    }
    PostChanges(changed);
}

void TVprGridRenderer::SortingChanged()
{
    if (Released() || !Application().IsIdle()) return;
    TakeColumnState([](TVfpGridField& field, const TVprGridColumn& c) {
        // Direction 1 stays 1 and any other value becomes 0. The comparison uses this reduced
        // value, so a column that differs only in such a value is not reported as changed.
        const std::uint8_t direction = c.SortingDirection == 1 ? 1 : 0;
        if (field.SortingIndex == c.SortingIndex && field.SortingDirection == direction) return false;
        field.SortingIndex = c.SortingIndex;
        field.SortingDirection = direction;
        return true;
    });
}

void TVprGridRenderer::ColumnMoved()
{
    if (Released() || !Application().IsIdle()) return;
    TakeColumnState([](TVfpGridField& field, const TVprGridColumn& c) {
        if (field.ColIndex == c.ColIndex && field.RowIndex == c.RowIndex) return false;
        field.ColIndex = c.ColIndex;
        field.RowIndex = c.RowIndex;
        return true;
    });
    RequestLayout();
}

// The new width passed in is not used: a resize can shift the neighbours too, so the widths are
// read from the table for the whole header row.
void TVprGridRenderer::ColumnResized(int column, int)
{
    if (Released() || !Application().IsIdle() || !FTable) return;
    TVfpGridField* resized = FGridMapper.FieldAt(column);
    if (!resized) return;
    // Every visible column of the resized one's header row takes the width it now
    // shows: absolute ones first, as they change what the relative ones share.
    std::vector<int> columns;
    for (int i = 0; i < FData->ColumnCount(); ++i) {
        TVfpGridField* f = FGridMapper.FieldAt(i);
        if (f && f->Visible && f->RowIndex == resized->RowIndex && !FTable->SlotOf(i).empty()) columns.push_back(i);
    }
    // The larger WidthType goes first, which puts absolute columns ahead only as long as Absolute
    // has the greater value in the enum.
    std::stable_sort(columns.begin(), columns.end(), [&](int a, int b) {
        return FGridMapper.FieldAt(a)->WidthType > FGridMapper.FieldAt(b)->WidthType;
    });
    std::vector<TObject*> changed;
    for (int i : columns) {
        TVfpGridField* f = FGridMapper.FieldAt(i);
        const int shown = FTable->columnWidth(i);
        if (f->WidthType == TVfpGridField::Absolute) {
            if (shown == f->Width) continue;
            // Growth of an absolute column is taken from the shared width. With 400 pixels left
            // over, a column going from 100 to 150 leaves 350 for the relative ones handled after
            // it.
            FLeftOver -= shown - f->Width;
            f->Width = shown;
        } else {
            // With no shared width a percentage cannot be computed, so the relative column keeps
            // its old one. This also keeps the division below from dividing by zero.
            if (FLeftOver <= 0) continue;
            // Converts pixels to a whole percentage, rounded down: 175 of 350 pixels gives 50, and
            // 100 of 300 gives 33. The 64-bit product cannot overflow.
            const int width = static_cast<int>(static_cast<int64_t>(shown) * 100 / FLeftOver);
            if (width == f->Width) continue;
            f->Width = width;
        }
        // The model's column is brought in line with the field at once, without waiting for the
        // change notification.
        auto c = FData->Column(i);
        c.Width = f->Width;
        FData->SetColumn(i, c);
        changed.push_back(f);
    }
    PostChanges(changed);
    RequestLayout();
}

void TVprGridRenderer::DoubleClicked(int record)
{
    if (Released() || !Application().IsIdle()) return;
    // A double click outside the mapped rows is still posted, with a null row.
    TVfpGridItem* row = record >= 0 && record < FGridMapper.RowCount() ? FGridMapper.RowAt(record) : nullptr;
    try {
        Application().PostEvent(std::make_unique<TVfpGridDoubleClickEvent>(Grid(), row));
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

// ---------------------------------------------------------------------------
// Editing a cell

TVfpGridItemField* TVprGridRenderer::CellAt(int record, int column) const
{
    // Searches all cells in the store for the one that joins this row and field, and gives null if
    // the row has no cell there. The cost grows with the whole store, which is acceptable for
    // opening an editor but not for drawing.
    if (record < 0 || record >= FGridMapper.RowCount()) return nullptr;
    TVfpGridItem* row = FGridMapper.RowAt(record);
    TVfpGridField* field = FGridMapper.FieldAt(column);
    if (!field) return nullptr;
    for (TObject* o : Application().PresentationClient().GetInstances(TVfpGridItemField::StaticClassInfo())) {
        auto* cell = static_cast<TVfpGridItemField*>(o);
        if (cell->GridItem == row && cell->GridField == field) return cell;
    }
    return nullptr;
}

// First step of an edit: it picks the cell and builds the widget, EditorData then fills it and
// StoreEditor takes the result. Returning null means that no editor opens.
QWidget* TVprGridRenderer::CreateEditor(QWidget* parent, int record, int column)
{
    if (Released() || !Application().IsIdle()) return nullptr;
    TVfpGridItemField* cell = CellAt(record, column);
    if (!cell) return nullptr;
    try {
        if (Grid()->EditingItemField != cell) {
            // The server answers at once with the cell's editor descriptor.
            Grid()->EditingItemField = cell;
            Application().PostModelChange(Grid());
        }
        // Grid()->Editor is read only after the change above has been posted, since the answer to
        // it supplies the descriptor for this cell. Read earlier, it could still describe the cell
        // edited before.
        TVprCellEditorProperties properties;
        if (!TVprGridItemFieldsRenderer::CreateCellEditor(Application().PresentationClient(), *cell, Grid()->Editor,
                                                          properties))
            return nullptr;
        QWidget* editor = CreateCellEditorWidget(properties, parent);
        DisableMouseWheel(editor);
        // The editing state is set only once the widget exists, so a refusal or an exception up to
        // here leaves the previous state as it was.
        FEditingCell = cell;
        FOpenEditor = editor;
        // Image and sound cells change through their buttons, never by what is typed.
        FButtonEditor = properties.Kind == TVprCellEditorKind::Image || properties.Kind == TVprCellEditorKind::Sound;
        // The editor is also the context object of the connection, so Qt drops the connection when
        // the widget is destroyed. The captured cell lets EditorButtonClicked notice that editing
        // has moved on.
        if (auto* buttons = qobject_cast<TVprEditorButtons*>(editor))
            QObject::connect(buttons, &TVprEditorButtons::ButtonClicked, buttons,
                             [this, cell](int index) { EditorButtonClicked(cell, index); });
        return editor;
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
        return nullptr;
    }
}

void TVprGridRenderer::EditorData(QWidget* editor)
{
    if (FEditingCell) SetCellEditorValue(editor, EditorValueOf(*FEditingCell, Grid()->Editor));
}

void TVprGridRenderer::EditorButtonClicked(TVfpGridItemField* cell, int index)
{
    // The cell is compared with FEditingCell before it is used. ItemRemoved clears FEditingCell,
    // so a click that comes after the row has gone stops here.
    if (Released() || !Application().IsIdle() || cell != FEditingCell) return;
    TVfpEditor* descriptor = Grid()->Editor;
    try {
        std::string fileName;
        int filterIndex = 1;
        // Buttons 1 and 2 set and remove an icon, 3 plays the sound, 4 and 5 set and remove a
        // sound. The cell is not changed here: an event is posted for each change, and a dialog
        // that returns false posts nothing.
        switch (index) {
        case 1:
            if (TVprDialogs::Instance()->OpenFile(fileName, filterIndex, "(*.ico)|*.ico"))
                Application().PostEvent(std::make_unique<TVfpIconAddEvent>(cell, descriptor, fileName));
            break;
        case 2:
            Application().PostEvent(std::make_unique<TVfpIconRemoveEvent>(cell, descriptor));
            break;
        case 3:
            if (cell->Value.Kind == vfcKindByteDynArray) {
                // The audio queue is created at the first sound played, so grids without sounds
                // never have one.
                if (!FAudio) FAudio = std::make_unique<TVprAudioQueue>();
                FAudio->Play(cell, cell, std::get<TVfcByteDynArray>(cell->Value.Value), VprPlayWhenIdle);
            }
            break;
        case 4:
            if (TVprDialogs::Instance()->OpenFile(fileName, filterIndex, "(*.wav)|*.wav"))
                Application().PostEvent(std::make_unique<TVfpSoundAddEvent>(cell, descriptor, fileName));
            break;
        case 5:
            Application().PostEvent(std::make_unique<TVfpSoundRemoveEvent>(cell, descriptor));
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

void TVprGridRenderer::StoreEditor(QWidget* editor)
{
    TVfpGridItemField* cell = FEditingCell;
    const TVfpEditor* descriptor = Grid()->Editor;
    // Button editors are left out because their changes have already gone out as events. Without a
    // cell or a descriptor there is nothing to store into or to check the value against.
    if (!cell || !descriptor || FButtonEditor || Released() || !Application().IsIdle()) return;
    try {
        TVfcVariant entered = GetCellEditorValue(editor);
        // Out-of-range values are brought into range; nonsense gives the old value back.
        CorrectValue(Application().PresentationClient(), editor, descriptor, EditorValueOf(*cell, descriptor), entered);
        // The cell is redrawn only when StoreCellValue reports success.
        if (TVprGridItemFieldsRenderer::StoreCellValue(Application(), entered, descriptor, *cell)) ShowCell(cell);
    } catch (const std::exception& e) {
        TVprApplication::HandleException(e);
    }
}

// ---------------------------------------------------------------------------

int TVprGridRenderer::GetPreferredHeight() const
{
    const int base = TVprAbstractRenderer::GetPreferredHeight();
    // A base height of -1 is passed on unchanged. Any other base value is only a sign to go on,
    // and the height is worked out from the view's content.
    if (base == -1) return -1;
    const auto margins = Control()->layout()->contentsMargins();
    // Used only while neither view exists.
    int height = 48;
    if (FCards) {
        height = FCards->ContentHeight();
    } else if (FTable) {
        if (Grid()->ItemsHeight > 0) {
            height = Grid()->ItemsHeight;
        } else {
            // A hidden header takes no room. Rows can differ in height, so they are summed one by
            // one: a header of 24 and three rows of 20 give 84, or 94 with the search frame.
            const int header = FTable->horizontalHeader()->isHidden() ? 0 : FTable->horizontalHeader()->height();
            int rows = 0;
            for (int r = 0; r < FData->rowCount(); ++r) rows += FTable->rowHeight(r);
            // An empty table keeps room for one line of text plus 5 pixels below the header.
            height = FData->rowCount() > 0 ? header + rows : header + FTable->fontMetrics().height() + 5;
        }
    }
    return height + margins.top() + margins.bottom();
}

// Works from the data model rather than the view, so tables and cards export in the same way.
bool TVprGridRenderer::ExportToFile(int format, const QString& fileName, QString* error) const
{
    // A format without a known extension is refused before anything is written, and error is left
    // untouched, so a caller cannot count on a message whenever the result is false.
    if (VprGridExportExtension(format).isEmpty()) return false;
    return VprExportGrid(*FData, VprGridExportColumns(*FData), format, fileName, error);
}

} // namespace Vek
