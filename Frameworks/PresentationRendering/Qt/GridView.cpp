/*
 * Draws and drives two Qt views of one kind of grid model: a table whose columns may be stacked in
 * header bands, and a card view showing records as caption and value lines. In the table,
 * ApplyLayout turns the column records into slots and ApplyWidths then sizes the sections, while
 * header, delegate and mouse code read those slots. In the cards, painting, hit testing and
 * keyboard movement work from the same line geometry. Editing goes through callbacks set by the
 * owner. FApplying and FFocusing tell the views' own changes from the user's.
 */
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/Splitter.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <QApplication>
#include <QIcon>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <map>

namespace Vek {

// ---------------------------------------------------------------------------
// Layout helpers

const TVprBandLayout::TPlace* TVprBandLayout::PlaceOf(int column) const
{
    // The result points into Places, so it holds only while that vector is unchanged. A column
    // that was given no place yields nullptr.
    for (const auto& p : Places)
        if (p.Column == column) return &p;
    return nullptr;
}

// Sorts the columns into header bands: runs of top-row columns that agree on FullHeight. With A at
// row 0, column 0, B at row 0, column 1 with FullHeight set, and C at row 1, column 0, the header
// has two rows. A opens band 0, B opens band 1 starting at 1, and C falls back into band 0 under
// A.
TVprBandLayout VprLayoutBands(const std::vector<TVprGridColumn>& columns)
{
    TVprBandLayout layout;
    std::vector<int> order;
    for (size_t i = 0; i < columns.size(); ++i) {
        // Section entries are no data columns and have no place in a table header; the card view
        // lays them out itself as caption lines.
        VFC_ASSERT(!columns[i].IsSection);
        order.push_back(static_cast<int>(i));
    }
    // Row comes before column in the order, so the whole top row is seen first and has opened its
    // bands before a lower row looks for the one it belongs to.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto& x = columns[static_cast<size_t>(a)];
        const auto& y = columns[static_cast<size_t>(b)];
        return x.RowIndex != y.RowIndex ? x.RowIndex < y.RowIndex : x.ColIndex < y.ColIndex;
    });
    // Leaves before order.front() is read; the caller gets a layout without bands or places.
    if (order.empty()) return layout;
    int32_t maxRow = 0;
    for (int i : order) maxRow = std::max(maxRow, columns[static_cast<size_t>(i)].RowIndex);
    layout.HeaderRows = maxRow + 1;
    // The first band starts at 0 whatever the first column's ColIndex is, so a lower-row column
    // left of the first top-row one still finds a band.
    layout.Bands.push_back({0, columns[static_cast<size_t>(order.front())].FullHeight});
    for (int i : order) {
        const auto& c = columns[static_cast<size_t>(i)];
        int band;
        if (c.RowIndex == 0) {
            // Neighbours with the same FullHeight stay in one band; a change of the flag is what
            // opens the next, at the ColIndex of the column that changed it.
            if (c.FullHeight != layout.Bands.back().FullHeight) layout.Bands.push_back({c.ColIndex, c.FullHeight});
            band = static_cast<int>(layout.Bands.size()) - 1;
        } else {
            // The last band has no successor to bound it, so it is the assumption, and the loop
            // below tests only the bands that end where another starts.
            band = static_cast<int>(layout.Bands.size()) - 1;
            for (size_t b = 0; b + 1 < layout.Bands.size(); ++b)
                if (c.ColIndex >= layout.Bands[b].Start && c.ColIndex < layout.Bands[b + 1].Start) {
                    band = static_cast<int>(b);
                    break;
                }
            VFC_ASSERT(c.ColIndex >= layout.Bands[static_cast<size_t>(band)].Start);
        }
        const auto& b = layout.Bands[static_cast<size_t>(band)];
        // The position counts from the band's own start, so a column at ColIndex 5 in a band
        // starting at 3 gets position 2. In a full-height band a place spans all header rows,
        // otherwise one.
        layout.Places.push_back({i, band, c.ColIndex - b.Start, c.RowIndex, b.FullHeight ? layout.HeaderRows : 1});
    }
    return layout;
}

// Gives what the visible fixed-width columns leave for the relative ones. A control of 500 with
// fixed columns of 120 and 80 leaves 300; fixed columns of 600 leave 0, not a negative width.
int VprWidthLeftOver(int controlWidth, const std::vector<TVprGridColumn>& columns)
{
    // The sum is kept in 64 bits so that large stored widths cannot overflow before the
    // comparison.
    int64_t absolute = 0;
    for (const auto& c : columns)
        if (c.Visible && c.WidthType == 1) absolute += c.Width;
    return absolute >= controlWidth ? 0 : static_cast<int>(controlWidth - absolute);
}

namespace {

// A short name that ends in its number ("Охранная зона №12"): cut, it would
// lose the number, which is what tells one such object from another.
bool NumberedName(const QString& text)
{
    // At least one character must stand before the sign, and at most one blank may stand between
    // it and the digits, which must end the text. Being static, the pattern is compiled once and
    // reused for each value measured.
    static const QRegularExpression numbered(QStringLiteral("^.{1,40}№ ?\\d+$"));
    return numbered.match(text).hasMatch();
}

// Whether a cell's value is read only whole: a date, a duration, a number,
// a code written without blanks in Latin letters, digits and signs (an
// account, a serial, a phone number, an address), or a numbered name. Words
// and sentences are text, which may be cut.
bool WholeValue(const QVariant& value)
{
    const int type = value.typeId();
    if (type == qMetaTypeId<TVprOrderedText>() || type == QMetaType::ULongLong || type == QMetaType::LongLong ||
        type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::UInt)
        return true;
    if (type != QMetaType::QString) return false;
    const QString text = value.toString();
    // The accepted range is 0x21 to 0x7E, so "AB-12" is whole and "AB 12" is text. An empty string
    // passes as well, since there is no character to fail the test, and so does not turn its
    // column into a text column.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; }) ||
           NumberedName(text);
}

// How wide a column of whole values must be for the widest of its first
// records; 0 when it holds text or nothing yet.
int WholeValuesFit(const TVprGridDataModel& model, int column, const QFontMetrics& metrics)
{
    int fit = 0;
    // The cap bounds the cost of measuring on a large model. The handlers for inserted rows and
    // changed data use the same 64 to decide whether to measure again, so the numbers must change
    // together.
    const int records = std::min(model.RecordCount(), 64);
    for (int r = 0; r < records; ++r) {
        const QVariant& value = model.Value(r, column);
        if (!value.isValid()) continue;
        // A single text value makes the whole column a text column, whatever was measured before
        // it. The 0 is unambiguous, because a measured value gives at least the 16 pixels of
        // padding.
        if (!WholeValue(value)) return 0;
        fit = std::max(fit, metrics.horizontalAdvance(TVprGridDataModel::DisplayText(value)) + 16);
    }
    return fit;
}

} // namespace

// A fixed column returns its stored width. A relative one takes its percentage of leftOver,
// rounded down: 25 of 300 gives 75. The product is formed in 64 bits to keep it from overflowing.
int VprColumnWidth(const TVprGridColumn& column, int leftOver)
{
    if (column.WidthType == 1) return column.Width;
    VFC_ASSERT(column.WidthType == 0);
    return static_cast<int>(static_cast<int64_t>(leftOver) * column.Width / 100);
}

// Shares leftOver among the relative sections, trying the tightest case first. If whole values
// alone fill the room they keep their fits; if all fits together fill it, the text sections
// shrink; otherwise there is room to spare, and it goes out by percentage. The result has one
// width per section, in the order given.
std::vector<int> VprShareRelativeWidths(int leftOver, const std::vector<TVprRelativeSection>& sections)
{
    const size_t n = sections.size();
    std::vector<int> widths(n, 0);
    if (n == 0) return widths;
    // A negative width would turn the shares below negative, so it counts as no room.
    leftOver = std::max(leftOver, 0);
    int64_t fits = 0;
    int64_t wholeFits = 0;
    for (const auto& s : sections) {
        // Negative fits count as 0 here and in the branches below, so the sums agree with the
        // widths handed out.
        fits += std::max(s.Fit, 0);
        if (s.Whole) wholeFits += std::max(s.Fit, 0);
    }
    // Not even the whole values fit: every section keeps what it needs, and
    // the grid scrolls sideways rather than cut a date or a number.
    if (wholeFits > 0 && wholeFits >= leftOver) {
        // The sum may exceed leftOver here: whole fits of 200 and 150 with 300 left stay 200 and
        // 150. Text sections keep their fits too.
        for (size_t i = 0; i < n; ++i) widths[i] = std::max(sections[i].Fit, 0);
        return widths;
    }
    // Too little room: whole values stay whole while the text gives way.
    if (fits >= leftOver && wholeFits < leftOver && fits > wholeFits) {
        // With 300 left, a whole fit of 100 and text fits of 150 and 250, the rest is 200 and the
        // text gets 75 and 125. The condition fits > wholeFits also keeps the divisor below from
        // being 0.
        const int64_t rest = leftOver - wholeFits;
        for (size_t i = 0; i < n; ++i)
            widths[i] = sections[i].Whole ? std::max(sections[i].Fit, 0)
                                          : static_cast<int>(rest * std::max(sections[i].Fit, 0) / (fits - wholeFits));
        return widths;
    }
    // After the two cases above this is reached just when leftOver and the whole fits are both 0,
    // so the widths come out as 0. The test of fits guards the division.
    if (fits >= leftOver) {
        for (size_t i = 0; i < n; ++i)
            widths[i] = fits == 0 ? 0 : static_cast<int>(int64_t{leftOver} * std::max(sections[i].Fit, 0) / fits);
        return widths;
    }
    // Sections held at their header's width leave the share of the others; a
    // section whose share would not hold its header joins them, and the rest
    // is shared again.
    std::vector<bool> held(n, false);
    // Whole values take what they need and leave the rest to the text.
    for (size_t i = 0; i < n; ++i) held[i] = sections[i].Percent <= 0 || sections[i].Whole;
    bool anyWeighted = false;
    for (size_t i = 0; i < n; ++i) anyWeighted = anyWeighted || !held[i];
    if (!anyWeighted) {
        // No section has a share to grow by, so the surplus is split evenly and the last one takes
        // the remainder. Fits of 100, 50 and 50 with 310 left have 110 to spare, giving 136, 86
        // and 88.
        const int64_t rest = leftOver - fits;
        for (size_t i = 0; i < n; ++i)
            widths[i] = std::max(sections[i].Fit, 0) + static_cast<int>(rest / static_cast<int64_t>(n)) +
                        (i + 1 == n ? static_cast<int>(rest % static_cast<int64_t>(n)) : 0);
        return widths;
    }
    // With 300 left, percentages 80 and 20 and fits 50 and 100, the first pass offers 240 and 60.
    // The second section is then held at 100, and the next pass gives the first all of the
    // remaining 200. A pass that repeats has held at least one more section, so the loop ends.
    for (;;) {
        int64_t rest = leftOver;
        int64_t weight = 0;
        for (size_t i = 0; i < n; ++i) {
            if (held[i]) rest -= std::max(sections[i].Fit, 0);
            else weight += sections[i].Percent;
        }
        bool changed = false;
        for (size_t i = 0; i < n; ++i) {
            if (held[i]) {
                widths[i] = std::max(sections[i].Fit, 0);
                continue;
            }
            // Dividing by the weight still in play means the percentages need not add up to 100.
            // Rounding down may lose a few pixels, which the header's stretched last section takes
            // up.
            widths[i] = weight > 0 ? static_cast<int>(rest * sections[i].Percent / weight) : 0;
            // Holding a section changes both rest and weight, so the widths already computed in
            // this pass are out of date and must be shared out again. The fits add up to less than
            // leftOver here, so at least one weighted section remains unheld.
            if (widths[i] < sections[i].Fit) {
                held[i] = true;
                changed = true;
            }
        }
        if (!changed) return widths;
    }
}

namespace {

// Paints one cell of a column by its view type: colour swatch, icon, ratio
// bar, hidden password, or text.
void PaintCellValue(QPainter* p, const QStyleOptionViewItem& base, const QModelIndex& index, const TVprGridColumn& column,
                    const QWidget* widget);

// Paints a cell, and marks it when its value fails its validation: a warm
// tint and a red frame, whatever the value's view.
void PaintCell(QPainter* p, const QStyleOptionViewItem& base, const QModelIndex& index, const TVprGridColumn& column,
               const QWidget* widget)
{
    // A model of another class, or a row that maps to no record, has no validation to ask for and
    // is painted plainly.
    const auto* model = dynamic_cast<const TVprGridDataModel*>(index.model());
    const int record = model ? model->RecordOfViewRow(index.row()) : -1;
    if (record < 0 || !model->Invalid(record, index.column())) {
        PaintCellValue(p, base, index, column, widget);
        return;
    }
    p->fillRect(base.rect, QColor(255, 228, 225));
    QStyleOptionViewItem opt = base;
    // The tint is already on the canvas, so the option's own background is dropped; otherwise the
    // style could fill the cell over it.
    opt.backgroundBrush = Qt::NoBrush;
    PaintCellValue(p, opt, index, column, widget);
    p->save();
    p->setPen(QPen(QColor(214, 48, 49), 1));
    p->setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel beyond its right and bottom edge, so the
    // rectangle is shrunk to keep the frame inside the cell. The frame comes last, on top of
    // whatever the view type painted.
    p->drawRect(base.rect.adjusted(0, 0, -1, -1));
    p->restore();
}

// View types with their own picture draw it and return; the others only adjust the option and
// share the text drawing at the end. base must already be filled for this cell, by initStyleOption
// or by hand as the cards do.
void PaintCellValue(QPainter* p, const QStyleOptionViewItem& base, const QModelIndex& index, const TVprGridColumn& column,
                    const QWidget* widget)
{
    QStyleOptionViewItem opt = base;
    // The edit role gives the raw value, which the colour, icon and ratio views need instead of
    // the formatted text.
    const QVariant value = index.data(Qt::EditRole);
    QStyle* style = widget ? widget->style() : QApplication::style();
    switch (column.ViewType) {
    case 1: { // colour: the stored value is 0x00BBGGRR
        // With the text removed the style still paints background and selection, and the swatch
        // goes over that. An absent value leaves just this empty cell.
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, widget);
        if (value.isValid() && !value.isNull()) {
            // Red sits in the low byte, so 0x000080FF is red 255, green 128, blue 0: orange.
            // QColor takes red first, hence the order of the shifts.
            const uint32_t bgr = value.toUInt();
            const QColor c(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                           static_cast<int>((bgr >> 16) & 0xFF));
            const QRect r = opt.rect.adjusted(3, 3, -3, -3);
            p->fillRect(r, c);
            p->setPen(QColor(120, 120, 120));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        return;
    }
    case 2: { // icon: the picture alone, centred, at the small icon size
        opt.text.clear();
        opt.icon = QIcon();
        // The style must not reserve room for or draw a text or icon of its own, since both are
        // painted by hand below.
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, widget);
        // A reading beside the icon (a signal level) puts the icon at the
        // left and the text after it.
        const QString reading = index.data(TVprGridDataModel::TextRole).toString();
        if (value.typeId() == QMetaType::QIcon) {
            // The icon shrinks with a small cell and keeps a pixel free on each side: a row 12
            // high gives an icon of 10. A cell too small for that gives 0 or less, and nothing is
            // drawn.
            const int side = std::min({16, opt.rect.width() - 2, opt.rect.height() - 2});
            if (side > 0) {
                const int left = reading.isEmpty() ? opt.rect.left() + (opt.rect.width() - side) / 2 : opt.rect.left() + 2;
                const QRect r(left, opt.rect.top() + (opt.rect.height() - side) / 2, side, side);
                value.value<QIcon>().paint(p, r, Qt::AlignCenter,
                                           opt.state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled);
            }
        }
        if (!reading.isEmpty()) {
            // The text starts 22 pixels in: 2 before the icon, 16 for the icon and 4 as a gap. The
            // offset stays the same when the value is no icon, so readings line up down the
            // column.
            const QRect r = opt.rect.adjusted(22, 0, -2, 0);
            p->save();
            p->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                        opt.fontMetrics.elidedText(reading, Qt::ElideRight, r.width()));
            p->restore();
        }
        return;
    }
    case 4: { // ratio 0..100
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, widget);
        // Values outside the range are held at its ends, so 150 paints a full bar and reads 100%.
        // A value that is no number converts to 0.
        const double v = std::clamp(value.toDouble(), 0.0, 100.0);
        const QRect r = opt.rect.adjusted(3, 3, -3, -3);
        p->fillRect(r, QColor(235, 238, 242));
        // The bar follows the exact value while the label drops the fraction: 37.5 in a bar 80
        // wide fills 30 pixels and reads 37%.
        p->fillRect(QRect(r.left(), r.top(), static_cast<int>(r.width() * v / 100.0), r.height()), QColor(96, 160, 220));
        p->setPen(opt.palette.color(QPalette::Text));
        p->drawText(r, Qt::AlignCenter, QString::number(static_cast<int>(v)) + QStringLiteral("%"));
        return;
    }
    case 5: // multi-line text: wrapped, as many lines as the row holds
        // The wrapping here goes with the delegate's sizeHint, which asks for a row tall enough
        // for the wrapped lines.
        opt.features |= QStyleOptionViewItem::WrapText;
        opt.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
        break;
    case 6: // password: dots, or what the cell says the value is (a code anyone may know)
        // The text already in the option is the readable value, so it has to be replaced before
        // the style draws it.
        opt.text = TVprGridView::PasswordText(index);
        break;
    default:
        break;
    }
    opt.textElideMode = Qt::ElideRight;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, widget);
}

// A table cell here stands for a whole slot. The delegate paints the slot's visible columns above
// one another in it, and hands editing to the owner's callbacks with record numbers in place of
// view rows.
class TGridDelegate : public QStyledItemDelegate {
public:
    // The view is the parent because setItemDelegate takes no ownership; this way the delegate
    // goes away with the view and FView does not outlive it.
    explicit TGridDelegate(TVprGridView* view)
        : QStyledItemDelegate(view), FView(view)
    {
    }

    // Editing goes through the view's handlers: the owner makes the editor for
    // the cell and stores what was entered.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Returning nullptr tells Qt to open no editor. That covers a view without a handler, a
        // row without a record, and a cell for which the owner makes none.
        auto* model = FView->DataModel();
        if (!model || !FView->OnCreateEditor) return nullptr;
        const int record = model->RecordOfViewRow(index.row());
        if (record < 0) return nullptr;
        return FView->OnCreateEditor(parent, record, index.column());
    }
    // The base class is not called, so Qt's way of filling the editor through its user property
    // does not apply; without a handler the editor stays as it was created.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* model = FView->DataModel();
        if (model && FView->OnEditorData) FView->OnEditorData(editor, model->RecordOfViewRow(index.row()), index.column());
    }
    // The model Qt passes is left alone: storing is up to the owner, who gets the record and
    // column and not a setData call on the view's model.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* model = FView->DataModel();
        if (model && FView->OnStoreEditor) FView->OnStoreEditor(editor, model->RecordOfViewRow(index.row()), index.column());
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        QRect r = option.rect;
        // An editor that needs more height than the row gets it and lies over the rows below,
        // which beats cutting its text.
        r.setHeight(std::max(r.height(), editor->sizeHint().height()));
        editor->setGeometry(r);
    }

    // Multi-line cells ask for the lines their text needs, at most the grid's
    // line limit; every other cell for one line per header row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The vertical header asks for this height when its rows resize to their contents. The
        // width is given as 0 because ApplyWidths alone decides the column widths.
        auto* model = FView->DataModel();
        const int base = FView->LineHeight() * FView->LineCount();
        if (!model || index.column() >= model->ColumnCount() || model->Column(index.column()).ViewType != 5)
            return QSize(0, base);
        const QString text = index.data().toString();
        // The text is measured at the column's current width less 8 pixels of margin, and at no
        // less than 20, so a very narrow column does not break it into countless lines.
        const int width = std::max(20, FView->columnWidth(index.column()) - 8);
        const QFontMetrics fm(option.font);
        const QRect needed = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
        // The division rounds up, so a partly used line counts: a height of 50 at a spacing of 16
        // gives 4 lines. The inner max keeps the upper bound from dropping below the lower one,
        // which std::clamp requires.
        const int lines = std::clamp((needed.height() + fm.lineSpacing() - 1) / std::max(1, fm.lineSpacing()), 1,
                                     std::max(1, FView->MaxTextLines()));
        // A short text still gets the height of the stacked header rows, so rows do not become
        // lower than base.
        return QSize(0, std::max(base, lines * fm.lineSpacing() + 6));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* model = FView->DataModel();
        if (!model) return;
        // A column alone in its slot, or one in a full-height band, fills the cell; just the
        // stacked ones share it by header row.
        const auto& slot = FView->SlotOf(index.column());
        if (slot.size() <= 1 || FView->IsFullHeight(index.column())) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            PaintCell(p, opt, index, model->Column(index.column()), FView);
            return;
        }
        const int lines = std::max(1, FView->LineCount());
        // The division drops a remainder, which the last line takes: a cell 50 high with 3 lines
        // gives 16, 16 and 18. Without that a strip at the bottom would stay unpainted.
        const int h = option.rect.height() / lines;
        for (int column : slot) {
            const int row = model->Column(column).RowIndex;
            QStyleOptionViewItem opt = option;
            // The columns under the lead have hidden sections, so Qt does not ask for them. Their
            // text, font and colours are fetched here through an index of the same row.
            const QModelIndex sub = index.siblingAtColumn(column);
            initStyleOption(&opt, sub);
            opt.rect = QRect(option.rect.left(), option.rect.top() + row * h, option.rect.width(),
                             row == lines - 1 ? option.rect.height() - row * h : h);
            PaintCell(p, opt, sub, model->Column(column), FView);
        }
    }

private:
    TVprGridView* FView;
};

// The row indicator: a narrow strip before the records that marks the focused one.
class TRowIndicator : public QHeaderView {
public:
    explicit TRowIndicator(QTableView* view)
        : QHeaderView(Qt::Vertical, view), FView(view)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }
    // The 14 pixels match the fixed width the view sets on this header in its constructor.
    QSize sizeHint() const override { return QSize(14, QHeaderView::sizeHint().height()); }

protected:
    // The base painting is replaced altogether, so no row numbers appear. The focused row comes
    // from the view's current index, which is why TVprGridView::currentChanged repaints this
    // header.
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override
    {
        const QPalette& pal = palette();
        p->fillRect(rect, pal.color(QPalette::Window));
        p->setPen(pal.color(QPalette::Midlight));
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        if (FView->currentIndex().row() != logicalIndex) return;
        const int cy = rect.center().y();
        const int cx = rect.center().x();
        const QPoint arrow[3] = {QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)};
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(pal.color(QPalette::WindowText));
        p->drawPolygon(arrow, 3);
    }

private:
    QTableView* FView;
};

} // namespace

// ---------------------------------------------------------------------------
// TVprBandedHeader

TVprBandedHeader::TVprBandedHeader(TVprGridView* view)
    : QHeaderView(Qt::Horizontal, view), FView(view)
{
    // Without clickable sections QHeaderView emits no sectionClicked, and sorting by a click on
    // the header would not start.
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

// One line per header row: with a font height of 16 and 3 rows the header is 72 high. The value
// depends on the view's layout, so ApplyLayout asks for it again after setting FLayout.
QSize TVprBandedHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    const int line = fontMetrics().height() + 8;
    s.setHeight(std::max(1, FView->Layout().HeaderRows) * line);
    return s;
}

// Finds the column under a point of the header, going by height within a stacked section. Returns
// -1 right of the last section.
int TVprBandedHeader::ColumnAt(const QPoint& pos) const
{
    const int section = logicalIndexAt(pos);
    if (section < 0) return -1;
    const auto& slot = FView->SlotOf(section);
    if (slot.size() <= 1 || FView->IsFullHeight(section)) return section;
    const int rows = std::max(1, FView->Layout().HeaderRows);
    // In a header 48 high with 2 rows, y = 30 gives 30 * 2 / 48 = 1, the lower row. The clamp
    // covers a point outside the header's height.
    const int row = std::clamp(pos.y() * rows / std::max(1, height()), 0, rows - 1);
    for (int c : slot)
        if (FView->DataModel()->Column(c).RowIndex == row) return c;
    // A stack may have no visible column in the row that was hit; the click then counts for the
    // section's lead.
    return section;
}

void TVprBandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    auto* model = FView->DataModel();
    // The header may be asked to paint before the layout has followed a change of columns, so the
    // index is checked against the model first.
    if (!model || logicalIndex >= model->ColumnCount()) return;
    auto paintOne = [&](int column, const QRect& r) {
        const auto& c = model->Column(column);
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = logicalIndex;
        opt.textAlignment = Qt::AlignCenter;
        if (c.HideCaption) {
            opt.text.clear();
        } else {
            // A caption wider than its section is cut at the end, never in the middle of a glyph.
            const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
            // The room left for the caption: the style's margin on both sides and 2 pixels spare.
            // A sorting mark takes more of it, but only where the same condition below draws one,
            // so the two tests must stay alike.
            int room = r.width() - 2 * margin - 2;
            if (c.SortingIndex >= 0 && !model->Ordered())
                room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this) + margin;
            opt.text = fontMetrics().elidedText(c.Caption, Qt::ElideRight, std::max(room, 0));
            // A caption that was cut is set to the left so that its beginning stays in place; a
            // complete one is centred.
            if (opt.text != c.Caption) opt.textAlignment = Qt::AlignVCenter | Qt::AlignLeft;
        }
        opt.position = QStyleOptionHeader::Middle;
        if (c.SortingIndex >= 0 && !model->Ordered())
            opt.sortIndicator = c.SortingDirection == 1 ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
        painter->save();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    };
    const auto& slot = FView->SlotOf(logicalIndex);
    if (slot.size() <= 1 || FView->IsFullHeight(logicalIndex)) {
        paintOne(logicalIndex, rect);
        return;
    }
    const int rows = std::max(1, FView->Layout().HeaderRows);
    // Rows are divided as in the delegate's paint, with the remainder going to the last one, so
    // the caption of a stacked column stands in the same order as its values.
    const int h = rect.height() / rows;
    for (int c : slot) {
        const int row = model->Column(c).RowIndex;
        paintOne(c, QRect(rect.left(), rect.top() + row * h, rect.width(), row == rows - 1 ? rect.height() - row * h : h));
    }
}

// sectionClicked tells just the section, not the height of the click, so the position is kept for
// ColumnAt to find the stacked column. FPressed must be set before the base handles the press, for
// resizes count as the user's only while it is set.
void TVprBandedHeader::mousePressEvent(QMouseEvent* event)
{
    FPressPos = event->position().toPoint();
    FPressed = true;
    FResized.clear();
    QHeaderView::mousePressEvent(event);
}

void TVprBandedHeader::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    // Cleared after the base has handled the release, so a last resize made there is still
    // recorded, and before the callbacks, so what they resize is not.
    FPressed = false;
    // A drag of a section edge is reported once, with the width it ended at.
    const auto resized = std::move(FResized);
    // The list has been taken out before the callbacks run, so nothing they do can alter it while
    // it is walked.
    FResized.clear();
    for (int section : resized)
        if (FView->OnColumnResized) FView->OnColumnResized(section, sectionSize(section));
}

// ---------------------------------------------------------------------------
// TVprGridView

TVprGridView::TVprGridView(QWidget* parent)
    : QTableView(parent), FHeader(new TVprBandedHeader(this))
{
    // The banded header must be in place before the settings and connections below, which act on
    // it through FHeader.
    setHorizontalHeader(FHeader);
    setItemDelegate(new TGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    // The columns fill the width; only whole values wider than the room
    // together make the grid scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The view starts out read-only, with whole rows selected and no trigger that opens an editor;
    // SetReadOnly(false) changes both together.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalHeader(new TRowIndicator(this));
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setDefaultSectionSize(LineHeight());
    FHeader->setSectionsMovable(true);
    // The last section takes whatever rounding has left over. This stretching also emits
    // sectionResized, which SectionResized has to tell from a drag.
    FHeader->setStretchLastSection(true);
    // The section passed by the signal is ignored: in a stack it would name the lead column even
    // when the click fell on a lower one.
    connect(FHeader, &QHeaderView::sectionClicked, this, [this](int) { HeaderClicked(FHeader->ColumnAt(FHeader->FPressPos)); });
    connect(FHeader, &QHeaderView::sectionMoved, this, [this](int, int, int) { SectionMoved(); });
    connect(FHeader, &QHeaderView::sectionResized, this,
            [this](int logical, int oldSize, int newSize) { SectionResized(logical, oldSize, newSize); });
}

TVprGridView::~TVprGridView() = default;

// Takes no ownership of the model. A change of columns rebuilds the layout, because the slots
// store column numbers; changes of rows at most alter the widths. The closing ApplyLayout replaces
// the slots of the previous model and does nothing when the model is null.
void TVprGridView::SetDataModel(TVprGridDataModel* model)
{
    FModel = model;
    setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { ApplyLayout(); });
        connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { ApplyLayout(); });
        // The first records bring the dates' widths as they are added, and as
        // their values come (dataChanged).
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
            // WholeValuesFit looks at no more than 64 records, so rows inserted further down start
            // no new measuring. This keeps a long log from measuring its columns on every append.
            if (first < 64 && !FApplying) ApplyWidths();
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            if (!FApplying) ApplyWidths();
        });
    }
    ApplyLayout();
}

int TVprGridView::LineHeight() const
{
    return fontMetrics().height() + 6;
}

// Returns the visible columns stacked in the section led by this column, top row first. An empty
// result means the column leads nothing: it is stacked under another, its slot is hidden, or the
// number is out of range.
const std::vector<int>& TVprGridView::SlotOf(int column) const
{
    // The shared empty vector lets the function return a reference in the out-of-range case too.
    static const std::vector<int> none;
    return column >= 0 && column < static_cast<int>(FSlots.size()) ? FSlots[static_cast<size_t>(column)] : none;
}

// The flag is stored just for the column that leads a slot; for one stacked beneath it the answer
// is false whatever its band.
bool TVprGridView::IsFullHeight(int column) const
{
    return column >= 0 && column < static_cast<int>(FFull.size()) && FFull[static_cast<size_t>(column)];
}

// Rebuilds the slots from the columns, then moves and hides header sections to match. It has to
// run when columns come, go or change place, since painting, hit testing and ApplyWidths rely on
// FSlots having one entry per column.
void TVprGridView::ApplyLayout()
{
    if (!FModel) return;
    // While this is above 0 the handlers for moved and resized sections ignore what happens. It is
    // a counter and not a flag, so a nested call that ends does not lift the guard of the outer
    // one.
    ++FApplying;
    std::vector<TVprGridColumn> columns;
    for (int i = 0; i < FModel->ColumnCount(); ++i) columns.push_back(FModel->Column(i));
    FLayout = VprLayoutBands(columns);
    FSlots.assign(columns.size(), {});
    FFull.assign(columns.size(), false);
    // Slot key: band, then position; its leading column is the one of the lowest row.
    std::map<std::pair<int, int32_t>, std::vector<int>> slotMap;
    // The map keeps its keys sorted by band and then position, so walking it visits the slots from
    // left to right, as the sections are to stand.
    for (const auto& p : FLayout.Places) slotMap[{p.Band, p.Position}].push_back(p.Column);
    int visual = 0;
    for (auto& [key, members] : slotMap) {
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
            return columns[static_cast<size_t>(a)].RowIndex < columns[static_cast<size_t>(b)].RowIndex;
        });
        // Hidden columns leave the stack; the first visible one leads.
        std::vector<int> shown;
        for (int c : members)
            if (columns[static_cast<size_t>(c)].Visible) shown.push_back(c);
        // A slot with no visible column still needs a lead to hold its place in the section order.
        // Its list of shown columns stays empty, which marks it as having nothing to paint.
        const int lead = shown.empty() ? members.front() : shown.front();
        FSlots[static_cast<size_t>(lead)] = shown;
        FFull[static_cast<size_t>(lead)] = FLayout.Bands[static_cast<size_t>(key.first)].FullHeight;
        // One section per slot stays visible. With members 2, 5 and 7 of which 2 is hidden, column
        // 5 leads, FSlots[5] holds 5 and 7, and sections 2 and 7 are hidden; 7 is then painted
        // inside 5.
        for (int c : members) setColumnHidden(c, c != lead || shown.empty());
        // Slots are placed from the left, so the sections before visual are final and the lead can
        // only come from further right. The index is read afresh because earlier moves have
        // shifted it.
        const int from = FHeader->visualIndex(lead);
        if (from != visual && from >= 0) FHeader->moveSection(from, visual);
        ++visual;
        // The hidden members follow directly behind their lead, which keeps the section order
        // fully determined and visual in step with the number of sections placed.
        for (int c : members)
            if (c != lead) {
                const int f = FHeader->visualIndex(c);
                if (f != visual && f >= 0) FHeader->moveSection(f, visual);
                ++visual;
            }
    }
    FLines = std::max(1, FLayout.HeaderRows);
    // Each record is as many lines high as the header has rows, giving each stacked value a line
    // of its own.
    verticalHeader()->setDefaultSectionSize(LineHeight() * FLines);
    // Rows grow with multi-line text only where there is some: measuring every row
    // of a large plain grid would cost more than it shows.
    bool multiLine = false;
    for (const auto& c : columns) multiLine = multiLine || (c.Visible && c.ViewType == 5);
    verticalHeader()->setSectionResizeMode(multiLine ? QHeaderView::ResizeToContents : QHeaderView::Fixed);
    // Has to follow the assignment of FLayout, from which sizeHint takes the number of rows.
    FHeader->setFixedHeight(FHeader->sizeHint().height());
    // The guard ends here because ApplyWidths raises its own.
    --FApplying;
    ApplyWidths();
    FHeader->viewport()->update();
}

// The least width at which a caption shows uncut. With a margin of 4, a caption of 60 and a
// sorting mark of 10 it is 8 + 8 + 60 + 10 + 4 = 90; a hidden caption adds nothing.
int TVprGridView::HeaderFit(const TVprGridColumn& column) const
{
    const int margin = FHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, FHeader);
    int fit = 2 * margin + 8;
    if (!column.HideCaption) fit += FHeader->fontMetrics().horizontalAdvance(column.Caption);
    if (column.SortingIndex >= 0) fit += FHeader->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, FHeader) + margin;
    return fit;
}

// Measures the columns, shares the room among the relative sections, reports a changed content
// width and at last resizes the sections. It needs the slots of the current columns, so
// ApplyLayout must have run for them.
void TVprGridView::ApplyWidths()
{
    if (!FModel) return;
    ++FApplying;
    std::vector<TVprGridColumn> columns;
    for (int i = 0; i < FModel->ColumnCount(); ++i) columns.push_back(FModel->Column(i));
    FLeftOver = VprWidthLeftOver(viewport()->width(), columns);
    // Each column's whole values are measured once: the shares and the
    // content width both need them.
    std::vector<int> wholeFits(columns.size(), 0);
    for (size_t c = 0; c < columns.size(); ++c) wholeFits[c] = WholeValuesFit(*FModel, static_cast<int>(c), fontMetrics());
    // Relative sections share the width left over between them; a section of
    // stacked columns is as wide as its widest.
    std::vector<int> relative;
    std::vector<TVprRelativeSection> sections;
    for (int i = 0; i < FModel->ColumnCount(); ++i) {
        const auto& slot = FSlots[static_cast<size_t>(i)];
        // The percentage starts at -1 to mark a slot in which no relative column has been found.
        // Whole starts as true and is cleared by the first column that holds text or nothing yet.
        TVprRelativeSection section{-1, 0, true};
        for (int c : slot) {
            const auto& column = columns[static_cast<size_t>(c)];
            VFC_ASSERT(column.WidthType <= 1);
            if (column.WidthType == 0) section.Percent = std::max(section.Percent, column.Width);
            const int whole = wholeFits[static_cast<size_t>(c)];
            if (whole == 0) section.Whole = false;
            // The section has to hold the widest of its stacked captions and whole values, so the
            // fit is the maximum over the slot and not the sum.
            section.Fit = std::max({section.Fit, HeaderFit(column), whole});
        }
        // Slots without a relative column, empty ones included, take no part in the sharing; their
        // width comes from the fixed columns further down.
        if (section.Percent < 0) continue;
        // relative and sections grow together, so entry k of shares belongs to the section
        // numbered relative[k].
        relative.push_back(i);
        sections.push_back(section);
    }
    const std::vector<int> shares = VprShareRelativeWidths(FLeftOver, sections);
    // The content width is what the grid would need to show its columns without squeezing: fixed
    // columns at their set width, relative ones at their fit and not at their present share.
    int content = 0;
    for (int i = 0; i < FModel->ColumnCount(); ++i) {
        const auto& slot = FSlots[static_cast<size_t>(i)];
        int w = 0;
        for (int c : slot) {
            const auto& column = columns[static_cast<size_t>(c)];
            if (!column.Visible) continue;
            w = std::max(w, column.WidthType == 1 ? column.Width
                                                  : std::max(HeaderFit(column), wholeFits[static_cast<size_t>(c)]));
        }
        content += w;
    }
    if (content > 0) {
        content += verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
        // The frame counts on both sides, and room for a vertical scroll bar is included whether
        // or not one is showing.
        content += 2 * (frameWidth() + FFrameWidth) + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    }
    if (content != FContentWidth) {
        // Stored before the notice goes out: if the notice leads to a resize and so back into this
        // method, the same content width is not reported a second time.
        FContentWidth = content;
        // The pane beside which the grid stands may now give it more room.
        VprContentWidthChanged(this);
    }
    for (int i = 0; i < FModel->ColumnCount(); ++i) {
        const auto& slot = FSlots[static_cast<size_t>(i)];
        if (slot.empty()) continue;
        // A slot may mix both kinds of column, so its width is the larger of the widest fixed one
        // and the share. A fixed 120 over a share of 90 gives 120.
        int w = 0;
        for (int c : slot)
            if (columns[static_cast<size_t>(c)].WidthType == 1) w = std::max(w, VprColumnWidth(columns[static_cast<size_t>(c)], FLeftOver));
        const auto at = std::find(relative.begin(), relative.end(), i);
        if (at != relative.end()) w = std::max(w, shares[static_cast<size_t>(at - relative.begin())]);
        // The floor of 8 pixels keeps a section with no share from vanishing, so its edge can
        // still be dragged.
        FHeader->resizeSection(i, std::max(w, 8));
    }
    --FApplying;
}

// Read-only grids select whole records; editable ones select single cells, since the triggers act
// on the current cell. A click on a cell already selected, the edit key or typing then opens an
// editor.
void TVprGridView::SetReadOnly(bool readOnly)
{
    setSelectionBehavior(readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

void TVprGridView::SetFrameWidth(int width)
{
    if (FFrameWidth == width) return;
    // Set before the margins change, because the resize that follows runs ApplyWidths, which
    // counts the frame in the content width.
    FFrameWidth = width;
    setViewportMargins(width, width, width, width);
    viewport()->update();
    update();
}

// Moves the focus on the owner's behalf. FFocusing keeps currentChanged from reporting the move
// back through OnFocusedRecordChanged.
void TVprGridView::FocusRecord(int record)
{
    FFocusing = true;
    // A record with no row in the view is treated like no record: the selection and the current
    // index are cleared.
    if (record < 0 || !FModel || FModel->ViewRowOfRecord(record) < 0) {
        selectionModel()->clear();
        setCurrentIndex({});
    } else {
        const int row = FModel->ViewRowOfRecord(record);
        // The current column is kept, so changing the record does not throw the user back to the
        // first field.
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        // The first pass sets column to 0, and the walk goes on until it meets a visible one. A
        // hidden column as current would leave scrolling and keyboard movement without a cell.
        for (int i = 0; isColumnHidden(column) && i < FModel->ColumnCount(); ++i) column = i;
        const QModelIndex index = FModel->index(row, column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    FFocusing = false;
}

int TVprGridView::FocusedRecord() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() && FModel ? FModel->RecordOfViewRow(i.row()) : -1;
}

void TVprGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The relative widths depend on the viewport's width, so they are shared out again after the
    // base has settled its geometry.
    ApplyWidths();
}

void TVprGridView::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    if (FModel && event->button() == Qt::LeftButton && FModel->IsGroupRow(row)) {
        // The press ends here without reaching the base, so folding a group leaves the selection
        // and the focused record as they were.
        FModel->ToggleGroup(row);
        return;
    }
    QTableView::mousePressEvent(event);
}

void TVprGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The cell is looked up before the base handles the event, while the row under the mouse is
    // still the one that was clicked. A double click outside the cells reports -1.
    const QModelIndex i = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (OnDoubleClick) OnDoubleClick(i.isValid() && FModel ? FModel->RecordOfViewRow(i.row()) : -1);
}

// The base paints all rows as ordinary cells first; the group rows are then covered with a band of
// their own, and an empty model gets its text.
void TVprGridView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (FModel) {
        // Group rows span the whole width: an arrow, the column and the value, the count.
        QPainter p(viewport());
        const int first = std::max(0, rowAt(0));
        // rowAt gives -1 when the rows end above the bottom edge; the last row of the model is
        // then the last to look at.
        const int last = rowAt(viewport()->height() - 1) < 0 ? FModel->rowCount() - 1 : rowAt(viewport()->height() - 1);
        for (int row = first; row <= last && row < FModel->rowCount(); ++row) {
            const auto* g = FModel->GroupOfViewRow(row);
            if (!g) continue;
            // The band starts at 0 of the viewport and not at the first section, so it stays in
            // view when the grid is scrolled sideways.
            const QRect r(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
            p.fillRect(r, palette().color(QPalette::Window).darker(103));
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            // Each level moves the arrow and text in by 16 pixels: level 0 starts at 6, level 2 at
            // 38.
            const int indent = 6 + g->Level * 16;
            // The arrow is centred on the first text line and not on the row, which may be several
            // lines high.
            const int cy = r.top() + LineHeight() / 2;
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::WindowText));
            if (g->Collapsed) {
                const QPoint a[3] = {QPoint(indent, cy - 4), QPoint(indent + 5, cy), QPoint(indent, cy + 4)};
                p.drawPolygon(a, 3);
            } else {
                const QPoint a[3] = {QPoint(indent - 1, cy - 2), QPoint(indent + 7, cy - 2), QPoint(indent + 3, cy + 3)};
                p.drawPolygon(a, 3);
            }
            p.restore();
            QFont bold = font();
            bold.setBold(true);
            p.setFont(bold);
            p.setPen(palette().color(QPalette::WindowText));
            const QString text = FModel->data(FModel->index(row, 0)).toString() +
                                 QStringLiteral(" (%1)").arg(g->Count);
            p.drawText(QRect(r.left() + indent + 14, r.top(), r.width() - indent - 14, LineHeight()),
                       Qt::AlignVCenter | Qt::AlignLeft, text);
            p.setFont(font());
        }
    }
    if (FModel && FModel->rowCount() == 0) {
        // The painter used for the groups has gone out of scope by now; two painters must not be
        // active on one widget at the same time.
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(8, 8, -8, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   FModel->EmptyText());
    }
}

void TVprGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    // Without two valid corners there is no range of cells to check below.
    if (!topLeft.isValid() || !bottomRight.isValid()) return;
    // A value of the first records may widen its column (a log fills a
    // record cell by cell): measured once per turn of the event loop,
    // however many cells changed.
    if (FModel && topLeft.row() < 64 && !FApplying && !FWidthsPending) {
        // Set until the queued call runs, so a burst of changes leads to one measuring and not one
        // per cell.
        FWidthsPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before measuring, so a change that arrives meanwhile can queue the next
                // call.
                FWidthsPending = false;
                if (!FApplying) ApplyWidths();
            },
            Qt::QueuedConnection);
    }
    // A column stacked under another has no section of its own: the table
    // repaints only visible sections, so its row would keep showing the old
    // value until something else painted it.
    bool stacked = false;
    for (int c = topLeft.column(); c <= bottomRight.column() && !stacked; ++c)
        stacked = c >= 0 && static_cast<size_t>(c) < FSlots.size() && FSlots[static_cast<size_t>(c)].empty();
    if (!stacked) return;
    // The whole width of the row is repainted because the changed value is drawn inside the lead's
    // cell, whose place is not looked up here.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void TVprGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The arrow in the row indicator is drawn from the current index, and the header does not
    // repaint by itself when that moves.
    verticalHeader()->viewport()->update();
    // A move between cells of one row leaves the record the same, so the owner hears nothing;
    // neither does it when FocusRecord caused the change.
    if (FFocusing || !FModel || current.row() == previous.row()) return;
    if (OnFocusedRecordChanged) OnFocusedRecordChanged(current.isValid() ? FModel->RecordOfViewRow(current.row()) : -1);
}

// The model decides whether the click changes the sorting, and the owner is told only if it did.
// The header is repainted either way to show the current marks.
void TVprGridView::HeaderClicked(int column)
{
    if (!FModel || column < 0) return;
    if (FModel->SortByColumnClick(column) && OnSortingChanged) OnSortingChanged();
    FHeader->viewport()->update();
}

// Turns a dragged section order back into ColIndex values. If the slots led by columns 0, 1 and 2
// are reordered so that 2 comes first, the columns of slot 2 get ColIndex 0, those of slot 0 get 1
// and those of slot 1 get 2.
void TVprGridView::SectionMoved()
{
    if (FApplying || !FModel) return;
    // Each slot's columns take the slot's visual position as their ColIndex; the
    // bands are then found again from those positions.
    std::vector<std::pair<int, int>> leads;
    for (int i = 0; i < FModel->ColumnCount(); ++i)
        if (!FSlots[static_cast<size_t>(i)].empty()) leads.emplace_back(FHeader->visualIndex(i), i);
    // Sorting the pairs by visual index puts the leads in their order on screen; the place in this
    // list, and not the visual index itself, becomes the ColIndex, as hidden stacked sections take
    // up visual indexes too.
    std::sort(leads.begin(), leads.end());
    bool changed = false;
    for (size_t pos = 0; pos < leads.size(); ++pos)
        for (int c : FSlots[static_cast<size_t>(leads[pos].second)]) {
            // The column record is copied, changed and handed back through SetColumn. Records
            // whose position stays the same are not written, and then OnColumnMoved stays silent.
            TVprGridColumn d = FModel->Column(c);
            if (d.ColIndex != static_cast<int32_t>(pos)) {
                d.ColIndex = static_cast<int32_t>(pos);
                FModel->SetColumn(c, d);
                changed = true;
            }
        }
    if (changed && OnColumnMoved) OnColumnMoved();
}

void TVprGridView::SectionResized(int logical, int, int)
{
    // Only the user's drags count; the view's own sizing (stretching the last
    // section, applying widths) does not.
    if (FApplying || !FModel || logical >= FModel->ColumnCount() || !FHeader->FPressed) return;
    // Dragging an edge sends this signal many times; the section is noted once, and the header
    // reports it on release with its final width.
    if (std::find(FHeader->FResized.begin(), FHeader->FResized.end(), logical) == FHeader->FResized.end())
        FHeader->FResized.push_back(logical);
}

// ---------------------------------------------------------------------------
// TVprCardView

namespace {
// The gap between cards and around them; CardPadding is the inset of the lines inside a card.
// Painting and hit testing both compute with them, so a value drawn and the rectangle that takes
// its click stay together.
constexpr int CardIndent = 6;
constexpr int CardPadding = 4;
} // namespace

TVprCardView::TVprCardView(TMode mode, QWidget* parent)
    : QAbstractScrollArea(parent), FMode(mode)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Just the mode with many cards scrolls. The other two have no scroll bar, and ContentHeight
    // tells how tall the view has to be to show them whole.
    setVerticalScrollBarPolicy(mode == Multiple ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
}

TVprCardView::~TVprCardView() = default;

void TVprCardView::SetDataModel(TVprGridDataModel* model)
{
    FModel = model;
    if (model) {
        // Changes of rows and values need just the scroll range and a repaint; the layers are made
        // from the column records, so they are rebuilt only when the header data changes.
        auto refresh = [this] {
            UpdateScrollBars();
            viewport()->update();
        };
        connect(model, &QAbstractItemModel::dataChanged, this, refresh);
        connect(model, &QAbstractItemModel::modelReset, this, refresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, refresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, refresh);
        connect(model, &QAbstractItemModel::layoutChanged, this, refresh);
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { ApplyLayout(); });
    }
    ApplyLayout();
}

// Builds the layers, which stand side by side in a card and each hold a column of lines. Painting
// and ValueLines read them, so the method has to run whenever the columns change.
void TVprCardView::ApplyLayout()
{
    FLayers.clear();
    FCardWidth = 0;
    if (!FModel) return;
    const QFontMetrics fm(font());
    if (FMode == TableAsCard) {
        // This mode paints rows straight from the model; its single empty layer carries no lines.
        FLayers.push_back({});
        viewport()->update();
        return;
    }
    std::vector<int> order;
    for (int i = 0; i < FModel->ColumnCount(); ++i) order.push_back(i);
    // The order is by ColIndex first, then RowIndex, the reverse of the table's, so that a layer's
    // lines come one after another from top to bottom.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto& x = FModel->Column(a);
        const auto& y = FModel->Column(b);
        return x.ColIndex != y.ColIndex ? x.ColIndex < y.ColIndex : x.RowIndex < y.RowIndex;
    });
    for (int i : order) {
        const auto& c = FModel->Column(i);
        // A column opens a new layer when no other with its ColIndex stands higher. Columns at
        // (0,0), (0,1) and (1,0), written as ColIndex and RowIndex, give two layers: the first two
        // stacked, the third beside them.
        bool begins = true;
        for (int j = 0; j < FModel->ColumnCount(); ++j) {
            const auto& o = FModel->Column(j);
            if (o.ColIndex == c.ColIndex && o.RowIndex < c.RowIndex) begins = false;
        }
        if (begins || FLayers.empty()) FLayers.push_back({});
        auto& layer = FLayers.back();
        // Checked after the layer was opened, so a hidden column at the top still separates the
        // columns under it from the layer before.
        if (!c.Visible) continue;
        // Column -1 marks a section heading, which has a caption but no value; the code that looks
        // for values skips such lines.
        layer.Lines.push_back({c.IsSection ? -1 : i, c.Caption, c.IsSection || !c.HideCaption});
        if (!c.IsSection && !c.HideCaption)
            layer.CaptionWidth = std::max(layer.CaptionWidth, fm.horizontalAdvance(c.Caption + QStringLiteral(":")) + 8);
        // Percentages count from the full viewport here, with no fixed widths taken off first, and
        // the layer is as wide as its widest column.
        if (FMode == Multiple && !c.IsSection) layer.Width = std::max(layer.Width, VprColumnWidth(c, viewport()->width()));
    }
    if (FMode == Multiple) {
        for (const auto& l : FLayers) FCardWidth += l.Width;
        if (FCardWidth == 0) {
            // No widths given: the card grows to fit the cell texts.
            for (auto& l : FLayers) {
                int w = l.CaptionWidth;
                for (const auto& line : l.Lines) {
                    if (line.Column < 0) continue;
                    // All records are measured here, unlike in the table with its cap of 64,
                    // because the cards of one view share a single width and a longer text further
                    // down would be cut.
                    for (int r = 0; r < FModel->RecordCount(); ++r)
                        w = std::max(w, l.CaptionWidth + fm.horizontalAdvance(
                                                            TVprGridDataModel::DisplayText(FModel->Value(r, line.Column))) + 12);
                }
                l.Width = w;
                FCardWidth += w;
            }
        }
    }
    UpdateScrollBars();
    viewport()->update();
}

void TVprCardView::SetFrameWidth(int width)
{
    FFrameWidth = width;
    setViewportMargins(width, width, width, width);
    viewport()->update();
}

int TVprCardView::TableRows() const
{
    return FModel ? FModel->rowCount() : 0;
}

// All cards are equally high, set by the layer with the most lines. Layers of 3 and 5 lines with a
// line height of 22 give 5 * 22 + 8 = 118. The position of a card can therefore be computed from
// its number.
int TVprCardView::CardHeight() const
{
    const int line = fontMetrics().height() + 6;
    size_t lines = 0;
    if (FMode == TableAsCard) lines = static_cast<size_t>(TableRows());
    else
        for (const auto& l : FLayers) lines = std::max(lines, l.Lines.size());
    return static_cast<int>(lines) * line + 2 * CardPadding;
}

// One gap is taken off for the left edge, and each card brings its own on the right. A viewport of
// 640 with cards 200 wide holds (640 - 6) / 206 = 3. A viewport too narrow for one card still gets
// one per row.
int TVprCardView::CardsPerRow() const
{
    if (FMode != Multiple) return 1;
    const int w = std::max(1, FCardWidth + CardIndent);
    return std::max(1, (viewport()->width() - CardIndent) / w);
}

// Gives the card's place in viewport coordinates, with scrolling already taken off. With 3 cards
// per row, 200 by 118, view row 4 is the second card of the second row: x = 6 + 206 = 212 and y =
// 6 + 124 = 130 less the scroll position.
QRect TVprCardView::CardRect(int viewRow) const
{
    const int h = CardHeight();
    if (FMode == TableAsCard) return QRect(0, 0, viewport()->width(), h);
    if (FMode == Single) return QRect(0, viewRow * h, viewport()->width(), h);
    const int per = CardsPerRow();
    const int x = CardIndent + (viewRow % per) * (FCardWidth + CardIndent);
    const int y = CardIndent + (viewRow / per) * (h + CardIndent) - verticalScrollBar()->value();
    return QRect(x, y, FCardWidth, h);
}

int TVprCardView::ContentHeight() const
{
    if (!FModel) return 0;
    const int cards = FMode == TableAsCard ? (TableRows() > 0 ? 1 : 0) : FModel->rowCount();
    // With no cards there is still some height, so the text for an empty model has room.
    if (cards == 0) return 48;
    const QRect last = CardRect(cards - 1);
    // CardRect has the scroll position taken off, so it is added back; the height then does not
    // depend on how far the view is scrolled.
    return last.bottom() + verticalScrollBar()->value() + 2;
}

void TVprCardView::UpdateScrollBars()
{
    if (FMode != Multiple || !FModel) return;
    const int per = CardsPerRow();
    // Rounded up so that a last row that is not full counts: 7 cards at 3 per row make 3 rows.
    const int rows = (FModel->rowCount() + per - 1) / per;
    const int total = CardIndent + rows * (CardHeight() + CardIndent);
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(CardHeight() / 2 + 1);
}

// Paints one card in the mode's own manner. TableAsCard passes record -1, since its card holds all
// the records as lines. The positions computed here have to match those in ValueLines, which serve
// clicks, editors and the keyboard.
void TVprCardView::PaintCard(QPainter& p, const QRect& card, int record, bool focused) const
{
    const int line = fontMetrics().height() + 6;
    const QPalette& pal = palette();
    const TVprGridRecordStyle* style = FMode == TableAsCard || record < 0 ? nullptr : FModel->RecordStyle(record);
    p.fillRect(card, style ? style->Background : pal.color(QPalette::Base));
    if (FMode == Multiple) {
        p.setPen(focused ? pal.color(QPalette::Highlight) : QColor(190, 196, 204));
        p.drawRect(card.adjusted(0, 0, -1, -1));
    }
    const QColor captionColor = pal.color(QPalette::PlaceholderText).darker(130);
    const QColor textColor = style ? style->Text : pal.color(QPalette::Text);
    if (FMode == TableAsCard) {
        int nameCol = -1;
        int valueCol = -1;
        TableColumns(nameCol, valueCol);
        const QFontMetrics fm(font());
        const int captionWidth = TableCaptionWidth(card.width(), nameCol);
        for (int r = 0; r < TableRows(); ++r) {
            const QRect row(card.left() + CardPadding, card.top() + CardPadding + r * line, card.width() - 2 * CardPadding, line);
            const int rec = FModel->RecordOfViewRow(r);
            if (rec < 0) continue;
            // The focus tint goes down before the record's own background, so a styled value keeps
            // its colour and the tint stays visible behind the caption.
            if (rec == FFocused) p.fillRect(row, pal.color(QPalette::Highlight).lighter(170));
            // A white background counts as none, so it does not wipe out the tint of the focused
            // line.
            if (const auto* rs = FModel->RecordStyle(rec); rs && rs->Background != QColor(255, 255, 255))
                p.fillRect(row.adjusted(captionWidth, 0, 0, 0), rs->Background);
            p.setPen(captionColor);
            if (nameCol >= 0)
                p.drawText(row.adjusted(4, 0, 0, 0).left(), row.top(), captionWidth - 8, line, Qt::AlignVCenter | Qt::AlignLeft,
                           fm.elidedText(FModel->data(FModel->index(r, nameCol)).toString(), Qt::ElideRight, captionWidth - 8));
            p.setPen(textColor);
            if (valueCol >= 0)
                p.drawText(row.adjusted(captionWidth, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           fm.elidedText(FModel->data(FModel->index(r, valueCol)).toString(), Qt::ElideRight,
                                         row.width() - captionWidth));
            p.setPen(QColor(232, 235, 239));
            p.drawLine(row.bottomLeft(), row.bottomRight());
        }
        return;
    }
    int x = card.left() + CardPadding;
    const int totalWidth = card.width() - 2 * CardPadding;
    for (size_t li = 0; li < FLayers.size(); ++li) {
        const auto& layer = FLayers[li];
        // Several cards use the measured layer widths; a single card splits its whole width evenly
        // among the layers.
        const int w = FMode == Multiple ? layer.Width
                                        : totalWidth / static_cast<int>(FLayers.size());
        int y = card.top() + CardPadding;
        for (const auto& l : layer.Lines) {
            const QRect row(x, y, w, line);
            if (l.Column < 0) {
                QFont bold = font();
                bold.setBold(true);
                p.setFont(bold);
                p.setPen(pal.color(QPalette::Text));
                p.drawText(row.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, l.Caption);
                p.setFont(font());
                p.setPen(QColor(200, 205, 212));
                p.drawLine(row.left() + 4, row.bottom(), row.right() - 4, row.bottom());
            } else {
                const int cw = l.ShowCaption ? layer.CaptionWidthIn(w) : 0;
                p.setPen(captionColor);
                if (l.ShowCaption)
                    p.drawText(row.adjusted(4, 0, 0, 0).left(), row.top(), cw - 4, line, Qt::AlignVCenter,
                               fontMetrics().elidedText(l.Caption + QStringLiteral(":"), Qt::ElideRight, cw - 4));
                // The model is addressed by view row, so the record has to be translated back
                // first.
                const QModelIndex index = FModel->index(FModel->ViewRowOfRecord(record), l.Column);
                // There is no delegate here to fill the option, so text, font, alignment and the
                // display feature are set by hand before PaintCell gets it.
                QStyleOptionViewItem opt;
                opt.initFrom(this);
                opt.rect = row.adjusted(cw, 1, -2, -1);
                opt.text = index.data().toString();
                opt.font = style ? style->Font : font();
                opt.displayAlignment = Qt::AlignVCenter | Qt::AlignLeft;
                opt.features |= QStyleOptionViewItem::HasDisplay;
                opt.palette.setColor(QPalette::Text, textColor);
                // In a card that takes edits, a value that opens no editor
                // looks read-only, as a disabled field does.
                if (OnCreateEditor && !FModel->Column(l.Column).Editable) {
                    p.fillRect(opt.rect, pal.color(QPalette::Window));
                    opt.palette.setColor(QPalette::Text, pal.color(QPalette::Disabled, QPalette::Text));
                }
                // The keyboard's line is marked once, not each value with a focus frame.
                opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
                PaintCell(&p, opt, index, FModel->Column(l.Column), this);
            }
            y += line;
        }
        x += w;
    }
    if (focused && FMode == Single) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(card.adjusted(0, 0, -1, -1));
    }
}

void TVprCardView::TableColumns(int& nameColumn, int& valueColumn) const
{
    // Name and value lines: the column of ColIndex 0 names, ColIndex 1 holds the value.
    nameColumn = -1;
    valueColumn = -1;
    // When several columns share a ColIndex the first one in model order is taken. An output stays
    // at -1 if none matches, and the callers test for that.
    for (int i = 0; i < FModel->ColumnCount(); ++i) {
        if (FModel->Column(i).ColIndex == 0 && nameColumn < 0) nameColumn = i;
        if (FModel->Column(i).ColIndex == 1 && valueColumn < 0) valueColumn = i;
    }
}

// The names' column is as wide as the longest name plus 16, up to half the card: a name of 180 in
// a card of 300 is held to 150. Painting and ValueLines both call this, so the values start at the
// same x in both.
int TVprCardView::TableCaptionWidth(int cardWidth, int nameColumn) const
{
    const QFontMetrics fm(font());
    int captionWidth = 0;
    for (int r = 0; r < TableRows() && nameColumn >= 0; ++r)
        captionWidth = std::max(captionWidth, fm.horizontalAdvance(FModel->data(FModel->index(r, nameColumn)).toString()) + 16);
    return std::min(captionWidth, cardWidth / 2);
}

// Lists the values on screen with their rectangles in viewport coordinates, card by card, layer by
// layer, top to bottom. MoveCurrentLine steps through this order. The list is computed anew on
// each call, so it follows scrolling and resizing but should not be kept across either.
std::vector<TVprCardView::TValueAt> TVprCardView::ValueLines() const
{
    std::vector<TValueAt> lines;
    if (!FModel) return lines;
    const int line = fontMetrics().height() + 6;
    if (FMode == TableAsCard) {
        int nameCol = -1;
        int valueCol = -1;
        TableColumns(nameCol, valueCol);
        if (TableRows() == 0 || valueCol < 0) return lines;
        const QRect card = CardRect(0);
        const int captionWidth = TableCaptionWidth(card.width(), nameCol);
        for (int r = 0; r < TableRows(); ++r) {
            const int record = FModel->RecordOfViewRow(r);
            if (record < 0) continue;
            const QRect row(card.left() + CardPadding, card.top() + CardPadding + r * line, card.width() - 2 * CardPadding, line);
            lines.push_back({record, valueCol, row.adjusted(captionWidth, 0, 0, 0)});
        }
        return lines;
    }
    for (int r = 0; r < FModel->rowCount(); ++r) {
        const int record = FModel->RecordOfViewRow(r);
        if (record < 0) continue;
        const QRect card = CardRect(r);
        int x = card.left() + CardPadding;
        const int totalWidth = card.width() - 2 * CardPadding;
        for (const auto& layer : FLayers) {
            const int w = FMode == Multiple ? layer.Width : totalWidth / static_cast<int>(FLayers.size());
            int y = card.top() + CardPadding;
            for (const auto& l : layer.Lines) {
                if (l.Column >= 0)
                    lines.push_back({record, l.Column, QRect(x, y, w, line).adjusted(l.ShowCaption ? layer.CaptionWidthIn(w) : 0, 1, -2, -1)});
                // Headings add no entry but still take up a line, so the values below them keep
                // the position at which they are painted.
                y += line;
            }
            x += w;
        }
    }
    return lines;
}

// Returns a default value when the point is on no value, for example on a caption or between
// cards; callers check Record for that.
TVprCardView::TValueAt TVprCardView::ValueAt(const QPoint& pos) const
{
    for (const auto& value : ValueLines())
        if (value.Rect.contains(pos)) return value;
    return {};
}

// Only record and column are remembered, and the rectangle is looked up each time, because
// scrolling or a new layout would make a stored one stale. A line that is no longer shown comes
// back as none.
TVprCardView::TValueAt TVprCardView::CurrentLine() const
{
    if (FCurrentRecord < 0) return {};
    for (const auto& value : ValueLines())
        if (value.Record == FCurrentRecord && value.Column == FCurrentColumn) return value;
    return {};
}

// Makes a value the keyboard's line, scrolls to it and moves the record focus along. Returns false
// and changes nothing if no such line is shown.
bool TVprCardView::SetCurrentLine(int record, int column)
{
    const auto lines = ValueLines();
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [&](const TValueAt& v) { return v.Record == record && v.Column == column; });
    if (it == lines.end()) return false;
    FCurrentRecord = record;
    FCurrentColumn = column;
    if (FMode == Multiple) {
        // The line comes into view.
        QScrollBar* bar = verticalScrollBar();
        // With the bar at 100 and the line's top at -20, the new position is 100 - 20 - 6 = 74,
        // which leaves a small gap above the line. The lower edge works the same way in the other
        // direction.
        if (it->Rect.top() < 0) bar->setValue(bar->value() + it->Rect.top() - CardIndent);
        else if (it->Rect.bottom() > viewport()->height())
            bar->setValue(bar->value() + it->Rect.bottom() - viewport()->height() + CardIndent);
    }
    if (record != FFocused) {
        // Stored before the callback, so an owner that answers by calling FocusRecord with the
        // same record finds the focus already there.
        FFocused = record;
        if (OnFocusedRecordChanged) OnFocusedRecordChanged(record);
    }
    viewport()->update();
    return true;
}

// Returns false at either end without wrapping round, which is how Tab handling learns that the
// focus should leave the cards.
bool TVprCardView::MoveCurrentLine(int step)
{
    const auto lines = ValueLines();
    if (lines.empty()) return false;
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const TValueAt& v) { return v.Record == FCurrentRecord && v.Column == FCurrentColumn; });
    std::ptrdiff_t at;
    if (it == lines.end()) {
        // No line yet: the first line of the focused card, or the first of all.
        auto first = std::find_if(lines.begin(), lines.end(), [&](const TValueAt& v) { return v.Record == FFocused; });
        at = first == lines.end() ? 0 : first - lines.begin();
        // Coming in backwards starts from the very last line, so Shift+Tab enters the cards at
        // their end.
        if (step < 0) at = static_cast<std::ptrdiff_t>(lines.size()) - 1;
    } else {
        at = (it - lines.begin()) + step;
        if (at < 0 || at >= static_cast<std::ptrdiff_t>(lines.size())) return false;
    }
    const auto& value = lines[static_cast<size_t>(at)];
    return SetCurrentLine(value.Record, value.Column);
}

// Walks up the parents from the widget to the editor. A null widget, or no open editor, gives
// false.
bool TVprCardView::InEditor(const QWidget* widget) const
{
    // A list or calendar the editor drops down is a window of its own, but its
    // parent is still the editor.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == FEditor) return true;
    return false;
}

// Opens the owner's editor over a value. An editor already open is stored and closed first, even
// if this call then opens none. Returns false when the line is absent, the column is not editable
// or the owner makes no editor.
bool TVprCardView::EditValue(const TValueAt& value)
{
    CloseEditor(true);
    if (value.Record < 0 || value.Column < 0 || !OnCreateEditor) return false;
    if (!FModel->Column(value.Column).Editable) return false;
    SetCurrentLine(value.Record, value.Column);
    // Bringing the line into view may have moved it.
    const TValueAt line = CurrentLine();
    // The viewport is the parent because the lines' rectangles are in its coordinates.
    QWidget* editor = OnCreateEditor(viewport(), value.Record, value.Column);
    if (!editor) return false;
    FEditor = editor;
    FEditRecord = value.Record;
    FEditColumn = value.Column;
    QRect r = line.Record >= 0 ? line.Rect : value.Rect;
    r.setHeight(std::max(r.height(), editor->sizeHint().height()));
    editor->setGeometry(r);
    // The value is filled in before the editor is shown and before its text is selected further
    // down, so the selection covers the loaded value.
    if (OnEditorData) OnEditorData(editor, value.Record, value.Column);
    editor->installEventFilter(this);
    // Keys go to whichever inner widget has the focus, such as the line edit inside a spin box, so
    // the filter has to sit on the children as well.
    for (QWidget* child : editor->findChildren<QWidget*>()) child->installEventFilter(this);
    editor->show();
    editor->setFocus();
    // As in a table: what is typed replaces the value, whether the editor was
    // opened by a click or a key (a full masked number would refuse any more
    // digits); the arrows or a second click place the cursor.
    QWidget* typed = editor;
    while (typed->focusProxy()) typed = typed->focusProxy();
    // The chain of focus proxies above leads to the widget that really receives the typing; just
    // the kinds listed here have a text to select.
    if (auto* line = qobject_cast<QLineEdit*>(typed)) line->selectAll();
    else if (auto* spin = qobject_cast<QSpinBox*>(typed)) spin->selectAll();
    else if (auto* real = qobject_cast<QDoubleSpinBox*>(typed)) real->selectAll();
    // Leaving the editor for another widget stores what was entered.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null widget means that no widget of the application has the focus now, as when the
        // user switches to another program; the editor then stays open.
        if (FEditor && now && !InEditor(now))
            QMetaObject::invokeMethod(this, [this] {
                // The focus may have come back (a list closed) before this ran.
                if (FEditor && !InEditor(QApplication::focusWidget())) CloseEditor(true);
            }, Qt::QueuedConnection);
    });
    return true;
}

void TVprCardView::StoreOpenEditors(QWidget* root)
{
    if (!root) return;
    // The class declares no meta-object of its own: its parent's finds it.
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>())
        if (auto* view = dynamic_cast<TVprCardView*>(area); view && view->Editing()) view->CloseEditor(true);
}

// Closes the open editor, storing its value if asked, and does nothing when none is open. The
// steps are ordered so that callbacks and focus changes on the way cannot close the same editor
// twice.
void TVprCardView::CloseEditor(bool store)
{
    if (!FEditor) return;
    QWidget* editor = FEditor;
    // Asked before FEditor is cleared, since InEditor compares against it and would answer false
    // afterwards.
    const bool hadFocus = InEditor(QApplication::focusWidget());
    // Cleared first of all the state, so a nested call made from the store callback or the focus
    // change returns at once.
    FEditor = nullptr;
    disconnect(FFocusWatch);
    editor->removeEventFilter(this);
    for (QWidget* child : editor->findChildren<QWidget*>()) child->removeEventFilter(this);
    // The callback reads the editor while it still exists and needs the record and column, which
    // is why those are reset only at the end.
    if (store && OnStoreEditor) OnStoreEditor(editor, FEditRecord, FEditColumn);
    // The focus comes back to the card before the editor hides, or hiding it
    // would hand the focus on to the next widget of the window.
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    editor->hide();
    // The call may come from the event filter while the editor is still handling a key, so it is
    // deleted later by the event loop and not on the spot.
    editor->deleteLater();
    FEditRecord = -1;
    FEditColumn = -1;
    viewport()->update();
}

bool TVprCardView::eventFilter(QObject* watched, QEvent* event)
{
    if (FEditor && event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        InEditor(static_cast<QWidget*>(watched))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter stores the value and goes on to the next line without opening it. Returning
            // true keeps the key from the editor, which has already been closed.
            CloseEditor(true);
            MoveCurrentLine(1);
            return true;
        case Qt::Key_Escape:
            CloseEditor(false);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // With Ctrl or Alt held the key is not meant for moving between fields and goes on to
            // the editor.
            if (!plain) break;
            CloseEditor(true);
            // Shift+Tab may arrive as Backtab or as Tab with Shift, so both count as backwards.
            // When there is no further line the base's focus step is called directly, since this
            // class's own override would try the lines once more.
            if (!MoveCurrentLine(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ? -1 : 1))
                QAbstractScrollArea::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TVprCardView::keyPressEvent(QKeyEvent* event)
{
    // A key the editor did not take comes back as its parent's: it goes on
    // past the card, never into a new editor (which would send it back
    // again, without end).
    if (FForwardingKey) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        // Without a current line the first step only picks one, on the focused record if it has
        // any; the editor then opens there. If the cards have no lines, EditValue refuses the
        // empty one.
        if (CurrentLine().Record < 0) MoveCurrentLine(1);
        EditValue(CurrentLine());
        return;
    case Qt::Key_Down:
        MoveCurrentLine(1);
        return;
    case Qt::Key_Up:
        MoveCurrentLine(-1);
        return;
    default:
        break;
    }
    // A character typed on a line opens its editor and is the first of the
    // new value.
    const QString text = event->text();
    // EditValue stands last because it opens the editor as a side effect, so it must run only when
    // the other conditions hold. A blank or a key with Ctrl, Alt or Meta starts no editing.
    if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        CurrentLine().Record >= 0 && EditValue(CurrentLine())) {
        QWidget* target = QApplication::focusWidget();
        FForwardingKey = true;
        // The editor's text was selected on opening, so the forwarded character replaces it. The
        // event goes to the inner widget with the focus, or to the editor itself if the focus did
        // not arrive there.
        QCoreApplication::sendEvent(target && InEditor(target) ? target : FEditor.data(), event);
        FForwardingKey = false;
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Returning true tells Qt that the step is done and the focus stays here. With an editor open the
// event filter handles Tab instead.
bool TVprCardView::focusNextPrevChild(bool next)
{
    // Tab walks the lines of the cards; past the last one it leaves them.
    if (!FEditor && hasFocus() && MoveCurrentLine(next ? 1 : -1)) return true;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TVprCardView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (CurrentLine().Record < 0 && !FEditor) {
        auto first = ValueLines();
        auto it = std::find_if(first.begin(), first.end(), [&](const TValueAt& v) { return v.Record == FFocused; });
        if (it == first.end() && !first.empty()) it = first.begin();
        if (it != first.end()) {
            // Set directly and not through SetCurrentLine, so that merely entering the view
            // neither scrolls it nor reports a new focused record.
            FCurrentRecord = it->Record;
            FCurrentColumn = it->Column;
        }
    }
    viewport()->update();
}

void TVprCardView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The mark of the current line is drawn only while the view has the focus, so losing it needs
    // a repaint.
    viewport()->update();
}

void TVprCardView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    if (!FModel) return;
    if (FFrameWidth > 0) {
        // The frame lies in the margins; the viewport shows a thin accent instead.
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
    }
    if (FMode == TableAsCard) {
        // All records are lines of this one card, so there is no single record to pass.
        if (TableRows() > 0) PaintCard(p, CardRect(0), -1, false);
        PaintCurrentLine(p);
        return;
    }
    const int rows = FModel->rowCount();
    if (rows == 0) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(8, 8, -8, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   FModel->EmptyText());
        return;
    }
    for (int r = 0; r < rows; ++r) {
        const QRect card = CardRect(r);
        // Tops do not decrease from card to card, so the first one below the viewport ends the
        // loop; those above it are merely skipped.
        if (card.top() > viewport()->height()) break;
        if (card.bottom() < 0) continue;
        const int record = FModel->RecordOfViewRow(r);
        if (record < 0) continue;
        PaintCard(p, card, record, record == FFocused);
    }
    // Drawn after all the cards, or their backgrounds would cover the mark.
    PaintCurrentLine(p);
}

void TVprCardView::PaintCurrentLine(QPainter& p) const
{
    // The keyboard's line, while the card has the focus and no editor is open.
    if (!hasFocus() || FEditor) return;
    const TValueAt line = CurrentLine();
    if (line.Record < 0) return;
    QColor mark = palette().color(QPalette::Highlight);
    p.setPen(QPen(mark, 1));
    // The alpha is lowered after the pen was made, so the outline stays solid while the fill is
    // faint enough for the value to be read through it.
    mark.setAlpha(40);
    p.setBrush(mark);
    p.drawRect(line.Rect.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
}

void TVprCardView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Percentage widths count from the viewport's width, so the layers have to be built again; the
    // other modes take their widths at painting time.
    if (FMode == Multiple) ApplyLayout();
    UpdateScrollBars();
}

// Finds the record at a point of the viewport, or -1 when the point is on none. In a card,
// captions and blank parts count as well, unlike in ValueAt.
int TVprCardView::RecordAt(const QPoint& pos) const
{
    if (!FModel) return -1;
    if (FMode == TableAsCard) {
        const int line = fontMetrics().height() + 6;
        const int r = (pos.y() - CardPadding) / line;
        // The top padding is tested on its own because integer division rounds towards 0: at y = 2
        // the row comes out as 0 although the point lies above the first line.
        return pos.y() >= CardPadding && r < TableRows() ? FModel->RecordOfViewRow(r) : -1;
    }
    for (int r = 0; r < FModel->rowCount(); ++r)
        if (CardRect(r).contains(pos)) return FModel->RecordOfViewRow(r);
    return -1;
}

// Sets the focus for the owner and does not call OnFocusedRecordChanged back. It does not scroll
// to the record either.
void TVprCardView::FocusRecord(int record)
{
    FFocused = record;
    // The keyboard's line follows to the same field of the record.
    if (record >= 0 && record != FCurrentRecord && FCurrentRecord >= 0) {
        const auto lines = ValueLines();
        const bool has = std::any_of(lines.begin(), lines.end(),
                                     [&](const TValueAt& v) { return v.Record == record && v.Column == FCurrentColumn; });
        // If the record shows no such field there is no keyboard line, while FCurrentColumn is
        // kept. The next arrow key then starts at the first line of the focused record.
        FCurrentRecord = has ? record : -1;
    }
    viewport()->update();
}

void TVprCardView::mousePressEvent(QMouseEvent* event)
{
    // What was being entered is stored before the focus moves, so the owner's handlers below
    // already find the new value.
    CloseEditor(true);
    const QPoint pos = event->position().toPoint();
    const int record = RecordAt(pos);
    if (record != FFocused) {
        FFocused = record;
        viewport()->update();
        if (OnFocusedRecordChanged) OnFocusedRecordChanged(record);
    }
    // Looked up after the callback, since the owner may have changed the cards in it. A press on a
    // caption or a blank part focuses the record but opens no editor.
    const TValueAt value = ValueAt(pos);
    if (value.Record >= 0) SetCurrentLine(value.Record, value.Column);
    if (event->button() == Qt::LeftButton) EditValue(value);
}

bool TVprCardView::viewportEvent(QEvent* event)
{
    // Events other than tooltips go to the base, which also passes the viewport's painting and
    // mouse events on to the handlers here.
    if (event->type() != QEvent::ToolTip || !FModel) return QAbstractScrollArea::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const TValueAt value = ValueAt(help->pos());
    QString hint;
    if (value.Record >= 0) {
        const int row = FModel->ViewRowOfRecord(value.Record);
        if (row >= 0) hint = FModel->data(FModel->index(row, value.Column), Qt::ToolTipRole).toString();
    }
    if (hint.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        // Given the value's rectangle, Qt hides the tip once the mouse leaves it, so the next
        // value can show its own.
        QToolTip::showText(help->globalPos(), hint, viewport(), value.Rect);
    }
    return true;
}

void TVprCardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnDoubleClick) OnDoubleClick(RecordAt(event->position().toPoint()));
}

// A text the model supplies for the cell is shown as it is; otherwise each character becomes one
// bullet, so "1234" shows four. An empty value stays empty, which lets the user see that nothing
// is set.
QString TVprGridView::PasswordText(const QModelIndex& index)
{
    const QString said = index.data(TVprGridDataModel::TextRole).toString();
    if (!said.isEmpty()) return said;
    const QString value = index.data(Qt::DisplayRole).toString();
    return value.isEmpty() ? value : QString(value.size(), QChar(0x2022));
}

} // namespace Vek
