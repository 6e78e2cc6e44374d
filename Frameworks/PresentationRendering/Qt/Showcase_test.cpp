// A whole window built from the own controls, as the device pane puts them
// together: ribbon, tree and pages in a split panel, a grid with a card of the
// selected row below it. Setting VEK_SCREENSHOT to a file name saves a picture
// of it (look at it under Xvfb to judge the result as a user would).
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/NavBar.h"
#include "Frameworks/PresentationRendering/Qt/PageControl.h"
#include "Frameworks/PresentationRendering/Qt/Ribbon.h"
#include "Frameworks/PresentationRendering/Qt/Splitter.h"
#include "Frameworks/PresentationRendering/Qt/TreeView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdlib>

namespace Vek {
namespace {

// Makes distinct non-null keys from addresses inside one static array. No TObject lives there, so
// a key serves as an identity only and must not be dereferenced. The index has to stay within 0 to
// 15; the zone grid takes 0 to 5 and the property card 8 and 9.
TObject* ShowcaseKey(int i)
{
    static char keys[16];
    return reinterpret_cast<TObject*>(&keys[i]);
}

// The program's own icons, by resource name.
QIcon Icon(const char* name)
{
    // A negative index means the name is not known; the control then gets an empty icon and the
    // window is still built.
    const int index = TVprIconsManager::Instance()->GetImageIndex(name);
    return index >= 0 ? TVprIconsManager::Instance()->GetIcon(index) : QIcon();
}

std::unique_ptr<TVprRibbonButton> RibbonButton(const QString& caption, const char* icon, int32_t order)
{
    auto b = std::make_unique<TVprRibbonButton>();
    b->SetCaption(caption);
    b->SetIcon(Icon(icon));
    b->Order = order;
    return b;
}

// Builds the window and keeps what the test looks at. The raw widget pointers do not own anything:
// the widgets end up in the Qt parent tree below Window. The data models and the record styles are
// members, because the views and records refer to them by plain pointer.
struct TShowcase {
    QMainWindow Window;
    TVprRibbon* Ribbon = nullptr;
    TVprTreeWidget* Tree = nullptr;
    TVprSplitPanel* Split = nullptr;
    TVprPageControl* Pages = nullptr;
    TVprGridDataModel Zones;
    TVprGridDataModel Properties;
    TVprGridView* Grid = nullptr;
    std::vector<std::unique_ptr<TVprGridRecordStyle>> Styles;

    // Each Build method creates its widget and sets the member pointer, so it has to run before
    // that pointer is handed to the layout or the split panel.
    TShowcase()
    {
        Window.setWindowTitle(QStringLiteral("Delmaro"));
        auto* central = new QWidget;
        auto* column = new QVBoxLayout(central);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        BuildRibbon();
        column->addWidget(Ribbon);
        Split = new TVprSplitPanel;
        BuildTree();
        BuildPages();
        Split->SetFixed(Tree, TVprSplitSide::Left);
        Split->SetFill(Pages);
        auto* bar = new TVprSplitter(Split);
        // The sign says whose share it is: for a left pane a position of zero or less is the fixed
        // part's own. At a panel width of 1280 the tree gets 1280 * 0.24 = 307.2, cut to 307
        // pixels.
        bar->SetPosition(-0.24);
        bar->SetProportional(true);
        // SetBar computes the fixed size from the bar at once, so position and proportional flag
        // are set before it. Without the flag 0.24 would count as pixels and be cut to 0, leaving
        // just the bar's minimum size.
        Split->SetBar(bar);
        // The stretch factor gives the split panel the height that the ribbon leaves over.
        column->addWidget(Split, 1);
        Window.setCentralWidget(central);
        Window.statusBar()->addWidget(new QLabel(QStringLiteral("Панель «Кордан-8», ttyUSB0, 115200 бит/с")));
        Window.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Связь установлена")));
        Window.resize(1280, 800);
    }

    void BuildRibbon()
    {
        Ribbon = new TVprRibbon;
        // The index is kept because each bar below is placed on this tab; the second tab stays
        // empty.
        const int home = Ribbon->AddTab(QStringLiteral("Главная"));
        Ribbon->AddTab(QStringLiteral("Вид"));
        auto* file = Ribbon->AddBar(QStringLiteral("Файл"));
        Ribbon->PlaceBar(file, home);
        file->Append(RibbonButton(QStringLiteral("Создать"), "vek.hardware.presentation.action.new", 256));
        file->Append(RibbonButton(QStringLiteral("Открыть"), "vek.hardware.presentation.action.open", 257));
        file->Append(RibbonButton(QStringLiteral("Сохранить"), "vek.hardware.presentation.action.save", 258));
        auto* link = Ribbon->AddBar(QStringLiteral("Соединение"));
        Ribbon->PlaceBar(link, home);
        link->Append(RibbonButton(QStringLiteral("Подключить"), "vek.hardware.presentation.action.connect", 11 * 256));
        auto* port = new QComboBox;
        port->addItems({QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1"), QStringLiteral("ttyS0")});
        auto portField = std::make_unique<TVprRibbonField>(port);
        portField->SetCaption(QStringLiteral("Порт"));
        portField->SetWidth(110);
        // Continues the numbering of the button before it: 11 * 256 is 2816, so the port field
        // gets 2817 and the address field 2818.
        portField->Order = 11 * 256 + 1;
        // The move leaves portField null, so caption, width and order have to be set before this
        // line.
        link->Append(std::move(portField));
        auto* address = new QSpinBox;
        address->setRange(1, 127);
        address->setValue(1);
        auto addressField = std::make_unique<TVprRibbonField>(address);
        addressField->SetCaption(QStringLiteral("Адрес"));
        addressField->SetWidth(110);
        addressField->Order = 11 * 256 + 2;
        link->Append(std::move(addressField));
        auto* device = Ribbon->AddBar(QStringLiteral("Работа с устройством"));
        Ribbon->PlaceBar(device, home);
        auto read = std::make_unique<TVprRibbonDropDown>();
        read->SetCaption(QStringLiteral("Чтение"));
        read->SetIcon(Icon("vek.hardware.presentation.action.read"));
        read->Add(RibbonButton(QStringLiteral("Вычитать конфигурацию"), "vek.hardware.presentation.action.read", 20 * 256));
        read->Add(RibbonButton(QStringLiteral("Вычитать журнал"), "vek.hardware.presentation.action.readlog", 20 * 256 + 1));
        device->Append(std::move(read));
        device->Append(RibbonButton(QStringLiteral("Записать"), "vek.hardware.presentation.action.write", 21 * 256));
        auto clock = RibbonButton(QStringLiteral("Часы"), "vek.hardware.presentation.action.settime", 22 * 256);
        clock->Separated = true;
        device->Append(std::move(clock));
        device->Append(RibbonButton(QStringLiteral("Перезапуск"), "vek.hardware.presentation.action.restart", 23 * 256));
        // Called last, when the bars have their items and their tab, so that the arrangement
        // covers the whole content.
        Ribbon->ArrangeAll();
    }

    void BuildTree()
    {
        Tree = new TVprTreeWidget;
        Tree->SetOrdered(true);
        // Adds an item below the given parent, or at the top level when the parent is null, and
        // returns it so that it can serve as a parent in turn. The parent item or the tree then
        // owns it. The order numbers count from 0 separately under each parent.
        auto add = [&](QTreeWidgetItem* parent, const QString& caption, int order, const char* icon) {
            auto* item = new TVprTreeItem;
            item->setText(TVprTreeWidget::CaptionColumn, caption);
            item->SetOrder(order);
            item->setIcon(TVprTreeWidget::CaptionColumn, Icon(icon));
            if (parent) parent->addChild(item);
            else Tree->addTopLevelItem(item);
            return item;
        };
        auto* root = add(nullptr, QStringLiteral("Кордан-8 (адрес 1)"), 0, "vek.hardware.application.device");
        add(root, QStringLiteral("Системные настройки"), 0, "vek.hardware.presentation.common.settings");
        add(root, QStringLiteral("Разделы"), 1, "vek.hardware.presentation.common.groups");
        auto* zones = add(root, QStringLiteral("Зоны"), 2, "vek.hardware.presentation.common.zones");
        auto* wired = add(zones, QStringLiteral("Проводные зоны"), 0, "vek.hardware.presentation.common.modulewiredzones");
        add(zones, QStringLiteral("Радиозоны"), 1, "vek.hardware.presentation.common.modulewirelesszones");
        add(root, QStringLiteral("Выходы"), 3, "vek.hardware.presentation.common.outputs");
        add(root, QStringLiteral("Пользователи"), 4, "vek.hardware.presentation.common.users");
        add(root, QStringLiteral("Журнал событий"), 5, "vek.hardware.presentation.action.readlog");
        // Expands only the items that exist at this moment, so it has to follow the last add.
        Tree->expandAll();
        // Selects the entry that matches the page opened first, the wired zones.
        Tree->setCurrentItem(wired);
        // font() returns a copy, so the bold version has to be set back on the item.
        QFont bold = root->font(0);
        bold.setBold(true);
        root->setFont(0, bold);
    }

    void BuildPages()
    {
        Pages = new TVprPageControl;
        Pages->SetCloseButtonVisible(true);
        auto* zonesPage = new TVprSplitPanel;
        // Grid is null until this has run, and SetFill below needs it.
        BuildGrid();
        auto* details = new TVprNavBar(TVprNavBar::ExplorerBar);
        auto* group = details->AddGroup();
        group->SetCaption(QStringLiteral("Свойства зоны 3"));
        group->SetIcon(Icon("vek.hardware.presentation.common.zones"));
        group->SetContentHeight(-1);
        auto* card = new TVprCardView(TVprCardView::TableAsCard, group->Control());
        // The group's control has no layout of its own making the card follow its size, so one is
        // added here with the card as its single widget.
        auto* cardLayout = new QVBoxLayout(group->Control());
        cardLayout->setContentsMargins(0, 0, 0, 0);
        cardLayout->addWidget(card);
        BuildProperties();
        card->SetDataModel(&Properties);
        zonesPage->SetFixed(details, TVprSplitSide::Bottom);
        zonesPage->SetFill(Grid);
        // Created after SetFixed, since the splitter's constructor picks its cursor from the
        // direction the panel has by then.
        auto* bar = new TVprSplitter(zonesPage);
        // For a bottom pane a positive position is the fixed part's share, the reverse of the left
        // pane above. A panel 620 pixels high gives the details 620 * 0.34 = 210.8, cut to 210.
        // The widening for list contents does not apply, as it is limited to horizontal panels.
        bar->SetPosition(0.34);
        bar->SetProportional(true);
        zonesPage->SetBar(bar);
        Pages->addTab(zonesPage, Icon("vek.hardware.presentation.common.modulewiredzones"), QStringLiteral("Проводные зоны"));
        Pages->addTab(new QWidget, Icon("vek.hardware.presentation.common.groups"), QStringLiteral("Разделы"));
        Pages->addTab(new QWidget, Icon("vek.hardware.presentation.action.readlog"), QStringLiteral("Журнал событий"));
        // Tabs are addressed by index in the order they were added: 1 is the partitions page, 2
        // the event log.
        Pages->SetTabColor(1, 0x00E6F0D8);
        Pages->SetTabHighlighted(2, true);
        Pages->setCurrentIndex(0);
    }

    void BuildGrid()
    {
        // Adds one column to the zone model. The key number, ColIndex and the order of the calls
        // all run from 0 to 5, so the column numbers passed to SetValue below mean the same
        // columns.
        auto column = [&](int key, const QString& caption, int col, uint8_t widthType, int width, uint8_t view = 0) {
            TVprGridColumn c;
            c.Key = ShowcaseKey(key);
            c.Caption = caption;
            c.ColIndex = col;
            c.WidthType = widthType;
            c.Width = width;
            c.ViewType = view;
            Zones.AddColumn(c);
        };
        column(0, QStringLiteral("№"), 0, 1, 44);
        column(1, QStringLiteral("Название"), 1, 0, 30);
        column(2, QStringLiteral("Тип зоны"), 2, 0, 22);
        column(3, QStringLiteral("Раздел"), 3, 0, 14);
        column(4, QStringLiteral("Задержка, с"), 4, 1, 90);
        column(5, QStringLiteral("Сопротивление"), 5, 0, 18, 4);
        Zones.SetOrdered(true);
        auto plain = std::make_unique<TVprGridRecordStyle>();
        auto alarm = std::make_unique<TVprGridRecordStyle>();
        alarm->Background = QColor(253, 226, 222);
        alarm->Text = QColor(150, 20, 20);
        alarm->Font.setBold(true);
        const QStringList names = {QStringLiteral("Входная дверь"), QStringLiteral("Окно кухни"), QStringLiteral("Коридор (ИК)"),
                                   QStringLiteral("Спальня"), QStringLiteral("Гараж, ворота"), QStringLiteral("Подвал"),
                                   QStringLiteral("Датчик дыма"), QStringLiteral("Тревожная кнопка"),
                                   QStringLiteral("Периметр, север"), QStringLiteral("Периметр, юг")};
        // Runs parallel to names: the loop below counts by names and reads types at the same
        // index, so a zone added to one list needs its entry in the other.
        const QStringList types = {QStringLiteral("Входная"), QStringLiteral("Охранная"), QStringLiteral("Проходная"),
                                   QStringLiteral("Охранная"), QStringLiteral("Охранная"), QStringLiteral("Охранная"),
                                   QStringLiteral("Пожарная"), QStringLiteral("Тревожная"), QStringLiteral("Охранная"),
                                   QStringLiteral("Охранная")};
        for (int i = 0; i < names.size(); ++i) {
            // The record keeps a plain pointer to its style. Index 2 gets the alarm look; it is
            // the zone numbered 3, the one the property card describes and the test focuses.
            const int r = Zones.AppendRecord(i, i == 2 ? alarm.get() : plain.get());
            Zones.SetValue(r, 0, i + 1);
            Zones.SetValue(r, 1, names[i]);
            Zones.SetValue(r, 2, types[i]);
            // Integer division puts four zones in a section: indexes 0 to 3 give 1, 4 to 7 give 2,
            // 8 and 9 give 3.
            Zones.SetValue(r, 3, QStringLiteral("Раздел %1").arg(1 + i / 4));
            Zones.SetValue(r, 4, i == 0 ? 30 : 0);
            // Spreads the values without randomness, so each run shows the same picture: index 0
            // gives 40, index 1 gives 77, index 2 gives 40 + 74 % 55 = 59. The results stay within
            // 40 to 94.
            Zones.SetValue(r, 5, 40 + (i * 37) % 55);
        }
        // Moving the unique_ptr hands over ownership but leaves the style at its address, so the
        // pointers taken by the records above stay valid.
        Styles.push_back(std::move(plain));
        Styles.push_back(std::move(alarm));
        Grid = new TVprGridView;
        Grid->SetDataModel(&Zones);
    }

    void BuildProperties()
    {
        for (int i = 0; i < 2; ++i) {
            TVprGridColumn c;
            c.Key = ShowcaseKey(8 + i);
            c.ColIndex = i;
            Properties.AddColumn(c);
        }
        // Fixed text that repeats the third zone of the grid, not a link to the focused row. A
        // change to that zone's name, type, section or delay in BuildGrid has to be made here too.
        const std::vector<std::pair<QString, QString>> lines = {
            {QStringLiteral("Номер"), QStringLiteral("3")},
            {QStringLiteral("Название"), QStringLiteral("Коридор (ИК)")},
            {QStringLiteral("Тип зоны"), QStringLiteral("Проходная")},
            {QStringLiteral("Раздел"), QStringLiteral("Раздел 1")},
            {QStringLiteral("Задержка на вход"), QStringLiteral("0 с")},
            {QStringLiteral("Состояние"), QStringLiteral("Тревога")}};
        int order = 0;
        for (const auto& [name, value] : lines) {
            const int r = Properties.AppendRecord(order++);
            Properties.SetValue(r, 0, name);
            Properties.SetValue(r, 1, value);
        }
    }
};

// Needs a running QApplication. Events are processed after show() so that the resize and layout
// are done before geometry is read, and again after the focus change.
TEST(Showcase, WindowWithRibbonTreeSplitterAndGrid)
{
    TShowcase s;
    s.Window.show();
    QApplication::processEvents();
    s.Grid->FocusRecord(2);
    QApplication::processEvents();

    // The parts are where a user expects them.
    EXPECT_EQ(s.Ribbon->geometry().top(), 0);
    // Truncates as the splitter does, so both sides agree for each panel width. It holds while the
    // tree's captions fit into this share; wider ones would make the splitter enlarge the pane, up
    // to 55 % of the panel.
    EXPECT_EQ(s.Tree->width(), static_cast<int>(s.Split->width() * 0.24));
    EXPECT_GT(s.Grid->width(), s.Tree->width());
    EXPECT_EQ(s.Zones.rowCount(), 10);
    EXPECT_EQ(s.Grid->FocusedRecord(), 2);

    // Without the variable the test ends here. The picture format follows from the file name's
    // extension, and a picture that cannot be saved fails the test.
    if (const char* file = std::getenv("VEK_SCREENSHOT")) {
        ASSERT_TRUE(s.Window.grab().save(QString::fromLocal8Bit(file)));
    }
}

} // namespace
} // namespace Vek
