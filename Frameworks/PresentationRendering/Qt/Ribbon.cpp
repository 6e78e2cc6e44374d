/*
 * Implements the ribbon's items, the bars that hold them and the tabbed pages that hold the bars.
 * Items own their actions and widgets, a bar owns its items, and the ribbon owns its bars whether
 * or not they are on a tab. Callers set the sort keys and flags on the items, then ArrangeAll has
 * each bar sort its links, refresh its drop-downs and rebuild its row. The ribbon then settles the
 * order of the groups on each page and the height of the page row. Tabs, stacked pages and the
 * page list share one index.
 */
#include "Frameworks/PresentationRendering/Qt/Ribbon.h"

#include "Frameworks/Core/Containers/QuickSort.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace Vek {

namespace {

constexpr int LargeIcon = 32;
// The least width of a button; KeepWidth goes above it for longer captions.
constexpr int ButtonWidth = 56;
// Either side of a large button's caption: the frame and a little air.
constexpr int ButtonTextMargin = 4;
constexpr int FieldsPerColumn = 3;
// The page row without a scroll bar; FitPageHeight adds the bar's height when one is needed.
constexpr int PageHeight = 96;

QToolButton* MakeLargeButton()
{
    auto* b = new QToolButton;
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(LargeIcon, LargeIcon));
    b->setAutoRaise(true);
    b->setMinimumWidth(ButtonWidth);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // A click leaves the keyboard focus in the editor or view that had it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Lengths are counted in characters after the ampersands are doubled, not in pixels. A caption
// that already holds a line break keeps its own lines.
QString VprRibbonButtonText(const QString& caption)
{
    // Ampersands are shown, not taken as accelerators.
    QString text = caption;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (text.contains(QLatin1Char('\n'))) return text;
    // Broken at the blank that leaves the longer line shortest: a row of
    // buttons then fits a narrow screen without scrolling.
    qsizetype best = -1;
    qsizetype bestLonger = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char(' ')) continue;
        // For "Регистрация модулей и датчиков" (30 characters) the blanks at 11, 19 and 21 give
        // longer lines of 18, 19 and 21, so the break goes to 11. On a tie the strict comparison
        // below keeps the earlier blank.
        const qsizetype longer = std::max(i, text.size() - i - 1);
        if (longer < bestLonger) {
            bestLonger = longer;
            best = i;
        }
    }
    // A blank at either end is left alone, as breaking there would give an empty line.
    if (best > 0 && best + 1 < text.size()) text[best] = QLatin1Char('\n');
    return text;
}

// ---------------------------------------------------------------------------
// Items

TVprRibbonItem::~TVprRibbonItem() = default;

void TVprRibbonItem::SetCaption(const QString& caption)
{
    FCaption = caption;
}

void TVprRibbonItem::SetHint(const QString& hint)
{
    FHint = hint;
}

void TVprRibbonItem::SetIcon(const QIcon& icon)
{
    FIcon = icon;
}

void TVprRibbonItem::SetEnabled(bool enabled)
{
    FEnabled = enabled;
}

TVprRibbonButton::TVprRibbonButton(bool checkable)
    : TVprRibbonItem(checkable ? CheckButton : Button), FAction(new QAction)
{
    FAction->setCheckable(checkable);
    // triggered comes from a click or a menu choice but not from setChecked, so SetDown does not
    // call OnClick. By then a two-state action has already flipped, and the handler can read the
    // new state with Down().
    QObject::connect(FAction, &QAction::triggered, [this] {
        if (OnClick) OnClick();
    });
}

TVprRibbonButton::~TVprRibbonButton()
{
    // The pointer is null when the widget was never made or is already gone, and deleting null
    // does nothing. The action has no parent and is freed here.
    delete FButton.data();
    delete FAction;
}

void TVprRibbonButton::SetCaption(const QString& caption)
{
    TVprRibbonItem::SetCaption(caption);
    ShowCaption();
    KeepWidth();
}

// Stores the other caption and widens the button if it exists. Before that the text just waits,
// since Widget() calls KeepWidth when it makes the button.
void TVprRibbonButton::ReserveCaption(const QString& caption)
{
    if (FReserved == caption) return;
    FReserved = caption;
    KeepWidth();
}

void TVprRibbonButton::KeepWidth()
{
    // A button is as wide as its longer caption line and a narrow margin,
    // not the two blanks and the frame a tool button pads its text with: a
    // dozen buttons and the device's information then fit a 1280 pixel
    // window. It never narrows: a toggle whose caption changes with its
    // state stays where the pointer left it.
    if (!FButton) return;
    const QFontMetrics metrics(FButton->font());
    const auto needs = [&](const QString& caption) {
        int text = 0;
        // Measures what is painted: the doubled ampersands become single again and each line is
        // measured alone. A longest line of 70 pixels needs 70 + 2 * 4 = 78, while one of 30 gets
        // the least width, 56.
        for (const QString& line : VprRibbonButtonText(caption).replace(QStringLiteral("&&"), QStringLiteral("&")).split(u'\n'))
            text = std::max(text, metrics.horizontalAdvance(line));
        return std::max({ButtonWidth, LargeIcon + 2 * ButtonTextMargin, text + 2 * ButtonTextMargin});
    };
    // setFixedWidth also sets the minimum width, so reading it back here carries the widest size
    // so far into the next call.
    int width = std::max(FButton->minimumWidth(), needs(FCaption));
    if (!FReserved.isEmpty()) width = std::max(width, needs(FReserved));
    FButton->setFixedWidth(width);
}

void TVprRibbonButton::ShowCaption()
{
    // On the bar the caption may take two lines; as a menu entry one.
    QString text = FCaption;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Depends on the parent, so Add and Take must change FParent before they call this.
    FAction->setText(Parent() ? text : VprRibbonButtonText(FCaption));
}

void TVprRibbonButton::SetHint(const QString& hint)
{
    TVprRibbonItem::SetHint(hint);
    // Without a hint the tip falls back to the caption held at the time of this call.
    FAction->setToolTip(hint.isEmpty() ? FCaption : hint);
}

void TVprRibbonButton::SetIcon(const QIcon& icon)
{
    TVprRibbonItem::SetIcon(icon);
    FAction->setIcon(icon);
}

void TVprRibbonButton::SetEnabled(bool enabled)
{
    TVprRibbonItem::SetEnabled(enabled);
    FAction->setEnabled(enabled);
}

void TVprRibbonButton::SetDown(bool down)
{
    FAction->setChecked(down);
}

bool TVprRibbonButton::Down() const
{
    return FAction->isChecked();
}

// The button takes its text, icon, tip, enabled and checked state from the action, so the setters
// need only change the action. The caller gets a pointer it does not own.
QWidget* TVprRibbonButton::Widget()
{
    if (!FButton) {
        FButton = MakeLargeButton();
        FButton->setDefaultAction(FAction);
        KeepWidth();
    }
    return FButton;
}

TVprRibbonDropDown::TVprRibbonDropDown()
    : TVprRibbonItem(DropDown), FMenu(new QMenu)
{
}

TVprRibbonDropDown::~TVprRibbonDropDown()
{
    FItems.clear();
    // A tool button does not take ownership of the menu given to it, so the two are deleted
    // separately.
    delete FButton.data();
    delete FMenu;
}

void TVprRibbonDropDown::SetCaption(const QString& caption)
{
    TVprRibbonItem::SetCaption(caption);
    if (FButton) FButton->setText(VprRibbonButtonText(caption));
}

void TVprRibbonDropDown::SetHint(const QString& hint)
{
    TVprRibbonItem::SetHint(hint);
    if (FButton) FButton->setToolTip(hint);
}

void TVprRibbonDropDown::SetIcon(const QIcon& icon)
{
    TVprRibbonItem::SetIcon(icon);
    if (FButton) FButton->setIcon(icon);
}

// Takes ownership. Visible, Order and Separated should be set before the call, because the menu is
// rebuilt at its end; a later change shows after the next Rearrange.
void TVprRibbonDropDown::Add(std::unique_ptr<TVprRibbonButton> item)
{
    VFC_ASSERT(item);
    // In the list the button shows as a menu entry; its bar widget goes.
    delete item->FButton.data();
    item->FParent = this;
    // After FParent is set, so that the action gets its one-line text.
    item->ShowCaption();
    FItems.push_back(std::move(item));
    Rearrange();
}

// Only the item's own entry leaves the menu here; the separators are laid out anew by the next
// Rearrange.
std::unique_ptr<TVprRibbonButton> TVprRibbonDropDown::Take(TVprRibbonItem* item)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->get() == item) {
            auto taken = std::move(*it);
            FItems.erase(it);
            FMenu->removeAction(taken->Action());
            taken->FParent = nullptr;
            // With the parent cleared the caption goes back to its two-line form for the bar.
            taken->ShowCaption();
            return taken;
        }
    return nullptr;
}

void TVprRibbonDropDown::Rearrange()
{
    // Sorts a list of plain pointers and leaves FItems in the order of adding, which
    // VprBarOrderItem relies on to find the first image index. The stable sort keeps items with
    // equal keys in that order too.
    std::vector<TVprRibbonButton*> order;
    for (auto& i : FItems) order.push_back(i.get());
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->Order < b->Order; });
    // Deletes the separators, which belong to the menu. The items' actions were made without a
    // parent, so they are only taken out and can be added again.
    FMenu->clear();
    bool first = true;
    for (auto* i : order) {
        if (!i->Visible) continue;
        // Looks at visible entries only, so a separated item that comes first after hidden ones
        // does not open the menu with a line.
        if (i->Separated && !first) FMenu->addSeparator();
        FMenu->addAction(i->Action());
        first = false;
    }
}

QWidget* TVprRibbonDropDown::Widget()
{
    if (!FButton) {
        FButton = MakeLargeButton();
        // A press opens the list at once; the button has no action of its own.
        FButton->setPopupMode(QToolButton::InstantPopup);
        FButton->setMenu(FMenu);
        // The setters skip a button that does not exist yet, so the stored caption, icon and tip
        // are applied here.
        FButton->setText(VprRibbonButtonText(FCaption));
        FButton->setIcon(FIcon);
        FButton->setToolTip(FHint);
    }
    return FButton;
}

TVprRibbonField::TVprRibbonField(QWidget* editor)
    : TVprRibbonItem(Field), FEditor(editor)
{
    VFC_ASSERT(editor);
}

TVprRibbonField::~TVprRibbonField()
{
    // Once Widget() has run, the box is the parent of the label and the editor and frees both.
    // Before that the editor stands alone and is deleted directly.
    if (FBox) delete FBox.data();
    else delete FEditor;
}

void TVprRibbonField::SetCaption(const QString& caption)
{
    TVprRibbonItem::SetCaption(caption);
    if (FLabel) {
        FLabel->setText(caption);
        FLabel->setVisible(!caption.isEmpty());
    }
}

void TVprRibbonField::SetHint(const QString& hint)
{
    TVprRibbonItem::SetHint(hint);
    FEditor->setToolTip(hint);
}

void TVprRibbonField::SetEnabled(bool enabled)
{
    TVprRibbonItem::SetEnabled(enabled);
    FEditor->setEnabled(enabled);
}

// A width of zero or less changes nothing. Since setFixedWidth raises the minimum width as well,
// asking for 80 and later for 60 leaves the editor at 80 or more.
void TVprRibbonField::SetWidth(int width)
{
    // The width asked for is the least the editor gets; a value or choice
    // that needs more room (a speed of six digits beside its arrows) still
    // shows whole.
    // It never narrows either: what follows it in the bar stays in place.
    if (width > 0) FEditor->setFixedWidth(std::max({width, FEditor->sizeHint().width(), FEditor->minimumWidth()}));
}

QWidget* TVprRibbonField::Widget()
{
    if (!FBox) {
        FBox = new QWidget;
        auto* row = new QHBoxLayout(FBox);
        row->setContentsMargins(2, 1, 2, 1);
        row->setSpacing(4);
        FLabel = new QLabel(FCaption);
        FLabel->setVisible(!FCaption.isEmpty());
        row->addWidget(FLabel);
        // Adding the editor to the layout makes the box its parent; the destructor counts on this.
        row->addWidget(FEditor);
    }
    return FBox;
}

// A drop-down without items keeps the record's defaults: key 0, no image and not visible, so its
// link is hidden.
TVprBarOrderItem VprBarOrderItem(TVprRibbonItem* item)
{
    TVprBarOrderItem r;
    r.Item = item;
    if (item->Kind() != TVprRibbonItem::DropDown) {
        r.Visible = item->Visible;
        r.Separated = item->Separated;
        r.ImageIndex = item->ImageIndex;
        r.Order = item->Order;
        return r;
    }
    auto* drop = static_cast<TVprRibbonDropDown*>(item);
    bool first = true;
    for (const auto& i : drop->Items()) {
        const auto sub = VprBarOrderItem(i.get());
        // The first item's key replaces the default 0, which would otherwise win over any positive
        // key. Items with keys 5 and 3 and images -1 and 7 give key 3 and image 7.
        if (first || sub.Order < r.Order) r.Order = sub.Order;
        if (r.ImageIndex == -1) r.ImageIndex = sub.ImageIndex;
        r.Visible = r.Visible || sub.Visible;
        r.Separated = r.Separated || sub.Separated;
        first = false;
    }
    return r;
}

// ---------------------------------------------------------------------------
// TVprRibbonBar

TVprRibbonBar::TVprRibbonBar(const QString& caption, QWidget* parent)
    : QFrame(parent), FCaptionText(caption)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(3, 3, 3, 2);
    column->setSpacing(1);
    FRow = new QHBoxLayout;
    FRow->setSpacing(2);
    FRow->setContentsMargins(0, 0, 0, 0);
    column->addLayout(FRow, 1);
    FCaption = new QLabel(caption);
    FCaption->setAlignment(Qt::AlignCenter);
    QPalette pal = FCaption->palette();
    pal.setColor(QPalette::WindowText, QColor(96, 104, 116));
    FCaption->setPalette(pal);
    column->addWidget(FCaption);
}

TVprRibbonBar::~TVprRibbonBar()
{
    // The items delete their widgets while the bar is still whole, so QFrame's destructor finds
    // none of them left among its children.
    FItems.clear();
}

int TVprRibbonBar::IndexOf(const TVprRibbonItem* item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item) return static_cast<int>(i);
    return -1;
}

// FItems, FVisible and FBeginGroup run in parallel and must grow and shrink together. The new link
// shows at once without a separator; its own flags and key take effect at the next Arrange.
void TVprRibbonBar::Append(std::unique_ptr<TVprRibbonItem> item)
{
    VFC_ASSERT(item);
    FItems.push_back(std::move(item));
    FVisible.push_back(true);
    FBeginGroup.push_back(false);
    Rebuild();
}

// The slot's visible and group flags stay as they were and apply to the new item until the next
// Arrange.
std::unique_ptr<TVprRibbonItem> TVprRibbonBar::Replace(int index, std::unique_ptr<TVprRibbonItem> item)
{
    VFC_ASSERT(index >= 0 && index < LinkCount() && item);
    auto old = std::move(FItems[static_cast<size_t>(index)]);
    if (QWidget* w = old->Widget()) {
        FRow->removeWidget(w);
        w->hide();
        // Without a parent the old widget belongs to its item alone, so the caller may keep the
        // item longer than the bar.
        w->setParent(nullptr);
    }
    // Must come before Rebuild, which calls every item in the list, while the move above has left
    // this slot null.
    FItems[static_cast<size_t>(index)] = std::move(item);
    Rebuild();
    return old;
}

std::unique_ptr<TVprRibbonItem> TVprRibbonBar::Take(int index)
{
    VFC_ASSERT(index >= 0 && index < LinkCount());
    auto old = std::move(FItems[static_cast<size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    FVisible.erase(FVisible.begin() + index);
    FBeginGroup.erase(FBeginGroup.begin() + index);
    if (QWidget* w = old->Widget()) {
        w->hide();
        w->setParent(nullptr);
    }
    // The flags were erased at the same index, so the remaining links keep their own visibility
    // and separators.
    Rebuild();
    return old;
}

// Works on records rather than on the items, because a drop-down's key and flags are computed
// afresh from its items on each call.
bool TVprRibbonBar::Arrange()
{
    std::vector<TVprBarOrderItem> records;
    records.reserve(FItems.size());
    for (auto& i : FItems) records.push_back(VprBarOrderItem(i.get()));
    if (records.size() >= 2)
        VfcQuickSortRange(records.data(), 0, static_cast<int32_t>(records.size()) - 1,
                          [](const TVprBarOrderItem& a, const TVprBarOrderItem& b) {
                              // Compared rather than subtracted, as the difference of two distant
                              // 32-bit keys could overflow.
                              return a.Order < b.Order ? -1 : (a.Order > b.Order ? 1 : 0);
                          });
    // Write the items back in the sorted order.
    std::vector<std::unique_ptr<TVprRibbonItem>> sorted;
    sorted.reserve(FItems.size());
    for (const auto& r : records) {
        for (auto& owned : FItems)
            if (owned.get() == r.Item) {
                // The move leaves a null pointer behind, which matches no later record, so each
                // item is moved once. From here on records[i] and FItems[i] speak of the same
                // link.
                sorted.push_back(std::move(owned));
                break;
            }
    }
    FItems = std::move(sorted);
    bool any = false;
    for (size_t i = 0; i < records.size(); ++i) {
        FVisible[i] = records[i].Visible;
        // A hidden item asks for no separator, even when it is marked as separated.
        FBeginGroup[i] = records[i].Visible && records[i].Separated;
        any = any || records[i].Visible;
        if (FItems[i]->Kind() == TVprRibbonItem::DropDown) {
            // Only the image index is written back to the drop-down; its key and visibility live
            // in the record alone.
            FItems[i]->ImageIndex = records[i].ImageIndex;
            static_cast<TVprRibbonDropDown*>(FItems[i].get())->Rearrange();
        }
    }
    Rebuild();
    setVisible(any);
    return any;
}

std::vector<TVprRibbonBar::TLinkState> TVprRibbonBar::Links() const
{
    std::vector<TLinkState> out;
    for (size_t i = 0; i < FItems.size(); ++i) out.push_back({FItems[i].get(), FVisible[i], FBeginGroup[i]});
    return out;
}

// Empties the row and fills it again from FItems and the two flag lists. The items' widgets are
// reused, while separators, field columns and stretches are made anew each time.
void TVprRibbonBar::Rebuild()
{
    while (QLayoutItem* li = FRow->takeAt(0)) {
        // Layout items do not own their widgets, so the items' widgets survive this loop.
        // Separators have no other owner and are deleted here, known by the property set below.
        if (QWidget* w = li->widget(); w && w->property("vekSeparator").toBool()) delete w;
        if (QLayout* l = li->layout()) {
            while (QLayoutItem* sub = l->takeAt(0)) delete sub;
        }
        delete li;
    }
    QVBoxLayout* fields = nullptr;
    int inColumn = 0;
    bool first = true;
    for (size_t i = 0; i < FItems.size(); ++i) {
        QWidget* w = FItems[i]->Widget();
        if (!FVisible[i]) {
            // A hidden link's widget is still kept as a child of the bar, so that it never stands
            // as a window of its own.
            w->setParent(this);
            w->hide();
            continue;
        }
        if (FBeginGroup[i] && !first) {
            auto* line = new QFrame(this);
            line->setProperty("vekSeparator", true);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            FRow->addWidget(line);
            // A separator ends the current column, so fields after it start a new one.
            fields = nullptr;
        }
        first = false;
        if (FItems[i]->Kind() == TVprRibbonItem::Field) {
            // Edit fields stack up to three in a column.
            if (!fields || inColumn == FieldsPerColumn) {
                fields = new QVBoxLayout;
                fields->setSpacing(2);
                FRow->addLayout(fields);
                inColumn = 0;
            }
            fields->addWidget(w, 0, Qt::AlignRight);
            ++inColumn;
        } else {
            fields = nullptr;
            FRow->addWidget(w);
        }
        w->show();
    }
    // Stacked fields keep to the top of the group.
    for (int i = 0; i < FRow->count(); ++i)
        if (auto* l = qobject_cast<QVBoxLayout*>(FRow->itemAt(i)->layout())) l->addStretch(1);
}

void TVprRibbonBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(210, 216, 224));
    // The dividing line between groups, drawn in the bar's last pixel column with four pixels left
    // free above and below.
    p.drawLine(width() - 1, 4, width() - 1, height() - 5);
}

// ---------------------------------------------------------------------------
// TVprRibbon

TVprRibbon::TVprRibbon(QWidget* parent)
    : QWidget(parent), FTabs(new QTabBar), FPages(new QStackedWidget)
{
    setObjectName(QStringLiteral("VekRibbon"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FHeaderRow = new QWidget;
    auto* header = new QHBoxLayout(FHeaderRow);
    header->setContentsMargins(6, 2, 6, 0);
    FTabs->setDrawBase(false);
    FTabs->setExpanding(false);
    FTabs->setDocumentMode(true);
    // The bar takes the row's width: held to its first size hint, a second
    // tab added later was cut behind scroll arrows.
    header->addWidget(FTabs, 1);
    column->addWidget(FHeaderRow);
    FPages->setObjectName(QStringLiteral("VekRibbonPages"));
    FPages->setFixedHeight(PageHeight);
    column->addWidget(FPages);
    setAutoFillBackground(true);
    FPages->setAutoFillBackground(true);
    QPalette pal = FPages->palette();
    pal.setColor(QPalette::Window, QColor(250, 251, 253));
    FPages->setPalette(pal);
    QObject::connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
        // Works only while pages and tabs are added and removed at the same index.
        FPages->setCurrentIndex(index);
        FitPageHeight();
    });
    // There are no tabs yet, so the header row starts hidden.
    UpdateHeaders();
}

TVprRibbon::~TVprRibbon()
{
    // Bars not placed on a tab have no parent to free them.
    for (auto* bar : FBars) delete bar;
    FBars.clear();
}

int TVprRibbon::TabCount() const
{
    return static_cast<int>(FPageList.size());
}

QString TVprRibbon::TabCaption(int index) const
{
    VFC_ASSERT(index >= 0 && index < TabCount());
    return FPageList[static_cast<size_t>(index)].Caption;
}

int TVprRibbon::FindTab(const QString& caption) const
{
    for (size_t i = 0; i < FPageList.size(); ++i)
        if (FPageList[i].Caption == caption) return static_cast<int>(i);
    return -1;
}

int TVprRibbon::AddTab(const QString& caption)
{
    TPage page;
    page.Caption = caption;
    page.Widget = new QWidget;
    page.Layout = new QHBoxLayout(page.Widget);
    page.Layout->setContentsMargins(4, 2, 4, 2);
    page.Layout->setSpacing(2);
    // The stretch pushes the groups to the left. The code that inserts bars counts on it being the
    // last item of the layout.
    page.Layout->addStretch(1);
    page.Area = new QScrollArea;
    page.Area->setFrameShape(QFrame::NoFrame);
    page.Area->setWidgetResizable(true);
    page.Area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    page.Area->setWidget(page.Widget);
    // The row's own background shows through, as it did without the area.
    page.Area->viewport()->setAutoFillBackground(false);
    // setWidget turns this property on, so it has to be cleared after that call.
    page.Widget->setAutoFillBackground(false);
    // The page goes in before its tab, because adding the first tab emits currentChanged at once.
    // FPageList is still one short at that moment, and the range check in FitPageHeight then falls
    // back to the plain height.
    FPages->addWidget(page.Area);
    FTabs->addTab(caption);
    FPageList.push_back(page);
    UpdateHeaders();
    return TabCount() - 1;
}

void TVprRibbon::RemoveTab(int index)
{
    VFC_ASSERT(index >= 0 && index < TabCount());
    auto& page = FPageList[static_cast<size_t>(index)];
    // The bars outlive the tab: without a parent they are not deleted with the page. They stay in
    // FBars, and PlaceBar can put them on another tab.
    for (auto* bar : page.Bars) {
        bar->hide();
        bar->setParent(nullptr);
    }
    FPages->removeWidget(page.Area);
    delete page.Area;
    FTabs->removeTab(index);
    FPageList.erase(FPageList.begin() + index);
    UpdateHeaders();
}

int TVprRibbon::FirstEmptyTab() const
{
    for (size_t i = 0; i < FPageList.size(); ++i)
        if (FPageList[i].Bars.empty()) return static_cast<int>(i);
    return -1;
}

TVprRibbonBar* TVprRibbon::FindBar(const QString& caption) const
{
    for (auto* b : FBars)
        if (b->Caption() == caption) return b;
    return nullptr;
}

TVprRibbonBar* TVprRibbon::AddBar(const QString& caption)
{
    // Made without a parent and on no tab; FBars keeps it until RemoveBar or the ribbon's
    // destructor, and PlaceBar gives it a page.
    auto* bar = new TVprRibbonBar(caption);
    bar->hide();
    FBars.push_back(bar);
    return bar;
}

// Deletes the bar together with its items, so pointers to either are invalid afterwards. The bar
// must be one that AddBar returned.
void TVprRibbon::RemoveBar(TVprRibbonBar* bar)
{
    auto it = std::find(FBars.begin(), FBars.end(), bar);
    VFC_ASSERT(it != FBars.end());
    FBars.erase(it);
    // The list compares addresses, and a later bar could be given the same one and pass for a
    // group already shown.
    FShown.erase(std::remove(FShown.begin(), FShown.end(), bar), FShown.end());
    for (auto& page : FPageList) {
        auto b = std::find(page.Bars.begin(), page.Bars.end(), bar);
        if (b != page.Bars.end()) {
            page.Layout->removeWidget(bar);
            page.Bars.erase(b);
        }
    }
    delete bar;
    FitPageHeight();
}

// A bar already on the tab keeps its place. Otherwise it goes after the tab's other bars: on an
// empty page the layout holds only the stretch, so count() - 1 is 0 and the bar goes in front of
// it.
void TVprRibbon::PlaceBar(TVprRibbonBar* bar, int tab)
{
    VFC_ASSERT(tab >= 0 && tab < TabCount());
    const int current = TabOfBar(bar);
    if (current == tab) return;
    if (current >= 0) {
        auto& from = FPageList[static_cast<size_t>(current)];
        from.Layout->removeWidget(bar);
        from.Bars.erase(std::find(from.Bars.begin(), from.Bars.end(), bar));
    }
    auto& to = FPageList[static_cast<size_t>(tab)];
    to.Bars.push_back(bar);
    // Groups line up from the left; the stretch stays last.
    to.Layout->insertWidget(to.Layout->count() - 1, bar);
    FitPageHeight();
}

int TVprRibbon::TabOfBar(const TVprRibbonBar* bar) const
{
    for (size_t i = 0; i < FPageList.size(); ++i)
        if (std::find(FPageList[i].Bars.begin(), FPageList[i].Bars.end(), bar) != FPageList[i].Bars.end())
            return static_cast<int>(i);
    return -1;
}

void TVprRibbon::SetGroupsVisible(bool visible)
{
    FGroupsVisible = visible;
    // Hides the page row only; the tab headers follow the number of tabs.
    FPages->setVisible(visible);
}

void TVprRibbon::SetCurrentTab(int index)
{
    FTabs->setCurrentIndex(index);
}

int TVprRibbon::CurrentTab() const
{
    return FTabs->currentIndex();
}

void TVprRibbon::ShowInBar(const TVprRibbonBar* bar, QWidget* widget)
{
    const int tab = TabOfBar(bar);
    // A bar that is on no tab has nothing to show, and the current tab stays.
    if (tab < 0) return;
    if (tab != CurrentTab()) SetCurrentTab(tab);
    // After the tab switch, so that the scrolling acts on the page that is now in front.
    if (widget) FPageList[static_cast<size_t>(tab)].Area->ensureWidgetVisible(widget);
}

void TVprRibbon::ArrangeAll()
{
    bool any = false;
    std::vector<const TVprRibbonBar*> appearing;
    for (auto* bar : FBars) {
        const bool visible = bar->Arrange();
        // Arrange has already run for this bar, so a bar found visible earlier does not cut short
        // the work on the rest.
        any = visible || any;
        if (visible && std::find(FShown.begin(), FShown.end(), bar) == FShown.end()) appearing.push_back(bar);
    }
    if (!appearing.empty()) {
        for (auto& page : FPageList) {
            auto shownBefore = [this](const TVprRibbonBar* b) {
                return std::find(FShown.begin(), FShown.end(), b) != FShown.end();
            };
            auto isAppearing = [&](const TVprRibbonBar* b) {
                return std::find(appearing.begin(), appearing.end(), b) != appearing.end();
            };
            // Three passes: groups shown before, groups appearing now, groups not shown yet. With
            // bars A, B, C on the page and A and C shown before, the first showing of B gives A,
            // C, B. A group that was shown and is now hidden still counts in the first pass and
            // keeps its place.
            std::vector<TVprRibbonBar*> order;
            for (auto* b : page.Bars)
                if (shownBefore(b)) order.push_back(b);
            for (auto* b : page.Bars)
                if (isAppearing(b)) order.push_back(b);
            for (auto* b : page.Bars)
                if (!shownBefore(b) && !isAppearing(b)) order.push_back(b);
            if (order == page.Bars) continue;
            // All are taken out first, then each goes in just before the stretch, which leaves
            // them in the new order.
            for (auto* b : order) page.Layout->removeWidget(b);
            for (auto* b : order) page.Layout->insertWidget(page.Layout->count() - 1, b);
            page.Bars = std::move(order);
        }
        // Only after every page is sorted, as shownBefore would otherwise take the appearing
        // groups for old ones. A bar leaves this list only in RemoveBar.
        FShown.insert(FShown.end(), appearing.begin(), appearing.end());
    }
    SetGroupsVisible(any);
    FitPageHeight();
}

void TVprRibbon::BeginUpdate()
{
    // Calls nest: only the outermost pair stops and resumes painting, so each BeginUpdate needs
    // its own EndUpdate.
    if (FUpdating++ == 0) setUpdatesEnabled(false);
}

void TVprRibbon::EndUpdate()
{
    VFC_ASSERT(FUpdating > 0);
    if (--FUpdating == 0) setUpdatesEnabled(true);
}

void TVprRibbon::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitPageHeight();
}

void TVprRibbon::FitPageHeight()
{
    const int index = FPages->currentIndex();
    int height = PageHeight;
    if (index >= 0 && index < TabCount()) {
        const auto& page = FPageList[static_cast<size_t>(index)];
        // Brings the layout up to date first, so that the width below counts bars just added,
        // removed or resized.
        page.Layout->activate();
        if (page.Widget->minimumSizeHint().width() > FPages->width())
            height += page.Area->horizontalScrollBar()->sizeHint().height();
    }
    // Nothing is set when the height already fits, so a resize that changes nothing here starts no
    // further round of layout.
    if (FPages->height() != height || FPages->minimumHeight() != height) FPages->setFixedHeight(height);
}

void TVprRibbon::UpdateHeaders()
{
    FHeadersVisible = TabCount() > 1;
    FHeaderRow->setVisible(FHeadersVisible);
}

} // namespace Vek
