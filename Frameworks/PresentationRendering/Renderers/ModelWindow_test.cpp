// A whole window rendered from presentation model objects, as the device pane
// makes them: the ribbon from actions, a splitter with a tree beside a page list
// whose first page holds a grid. Setting VEK_SCREENSHOT to a file name saves a
// picture of it (look at it under Xvfb as a user would).
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/Presentation/Pages.h"
#include "Frameworks/Presentation/Splitters.h"
#include "Frameworks/Presentation/Trees.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/PageControl.h"
#include "Frameworks/PresentationRendering/Qt/Ribbon.h"
#include "Frameworks/PresentationRendering/Qt/Splitter.h"
#include "Frameworks/PresentationRendering/Qt/TreeView.h"
#include "Frameworks/PresentationRendering/Renderers/Actions.h"
#include "Frameworks/PresentationRendering/Renderers/Grids.h"
#include "Frameworks/PresentationRendering/Renderers/Layouts.h"
#include "Frameworks/PresentationRendering/Renderers/Pages.h"
#include "Frameworks/PresentationRendering/Renderers/Splitters.h"
#include "Frameworks/PresentationRendering/Renderers/Trees.h"

#include <QLabel>
#include <QStatusBar>

#include <cstdlib>

namespace Vek {
namespace {

// The builders write model objects only. The test body asks for renderers after all of them have
// run, so what it checks is a finished model turned into widgets.
class ModelWindow : public Testing::RenderingFixture {
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        VprRegisterLayoutRenderers();
    }

    // Each call adds a new icon object, even for a resource already in use: the readlog resource
    // serves an action, a tree node and a page through three separate icons. Control and page call
    // this before they open their own transaction.
    TVfpIcon* Icon(const char* resource)
    {
        auto icon = std::make_unique<TVfpIcon>();
        icon->ResourceName = resource;
        return Add(std::move(icon));
    }

    // The editor is added first because the action control takes a pointer to it. Both go in
    // within one transaction, so neither is committed without the other.
    void Control(TVfpAction* action, const char* caption, const char* icon, std::uint8_t order, bool separated = false)
    {
        TVfpIcon* i = Icon(icon);
        VfcInTransaction(Server, [&] {
            TVfpEditor* editor = Server.AddInstance(std::make_unique<TVfpEditorButton>());
            Server.AddInstance(std::make_unique<TVfpActionControl>(action, TVfpActionControl::RunsAction, caption, editor,
                                                                   true, caption, i, order, separated, true, 0));
        });
    }

    // Seven actions share three group names, and the test expects one ribbon bar for each name,
    // three in all. A new group name here changes that count.
    void BuildActions()
    {
        auto action = [&](const char* group, std::uint8_t order, const char* category = "") {
            return Add(std::make_unique<TVfpAction>(category, true, group, "", order, true));
        };
        auto* file = action("Файл", 1);
        Control(file, "Создать", "vek.hardware.presentation.action.new", 0);
        Control(file, "Открыть", "vek.hardware.presentation.action.open", 1);
        Control(file, "Сохранить", "vek.hardware.presentation.action.save", 2);
        auto* connect = action("Соединение", 11);
        Control(connect, "Подключить", "vek.hardware.presentation.action.connect", 0);
        // The lookup, its items, the number editor and both action controls are added in one
        // transaction, because they refer to each other by pointer.
        VfcInTransaction(Server, [&] {
            auto* lookup = Server.AddInstance(std::make_unique<TVfpEditorLookup>(1));
            int order = 0;
            TVfpEditorLookupItem* first = nullptr;
            for (const char* port : {"ttyUSB0", "ttyUSB1", "ttyS0"}) {
                auto item = std::make_unique<TVfpEditorLookupItem>(lookup);
                item->Caption = port;
                item->Order = order++;
                auto* stored = Server.AddInstance(std::move(item));
                // Remembers the stored object, not the moved-from local, so that the first port,
                // ttyUSB0, can become the selected item once the loop has ended.
                if (!first) first = stored;
            }
            lookup->SelectedItem = first;
            Server.AddInstance(std::make_unique<TVfpActionControl>(connect, 2, "Порт", lookup, true, "", nullptr, 1, false,
                                                                   true, 110));
            auto* spin = Server.AddInstance(std::make_unique<TVfpEditorIntegerLine>());
            // The interval is an object of its own that points at the editor. The value 1 given to
            // the address control below is the lowest that it allows.
            Server.AddInstance(std::make_unique<TVfpEditorIntegerInterval>(spin, 1, 127));
            auto* address = Server.AddInstance(std::make_unique<TVfpActionControl>(connect, 2, "Адрес", spin, true, "",
                                                                                   nullptr, 2, false, true, 110));
            address->SetValue(TVfcDataAccessorOrdinal32S::FromValue(1));
        });
        // This action and the next share both the group and the category. The test expects the
        // first link of the device bar to be a drop-down, whereas the two actions after them have
        // an empty category.
        auto* read = action("Работа с устройством", 20, "Чтение");
        Control(read, "Вычитать конфигурацию", "vek.hardware.presentation.action.read", 0);
        auto* readLog = action("Работа с устройством", 21, "Чтение");
        Control(readLog, "Вычитать журнал", "vek.hardware.presentation.action.readlog", 0);
        auto* write = action("Работа с устройством", 22);
        Control(write, "Записать", "vek.hardware.presentation.action.write", 0);
        auto* clock = action("Работа с устройством", 23);
        Control(clock, "Часы", "vek.hardware.presentation.action.settime", 0, true);
        Control(clock, "Перезапуск", "vek.hardware.presentation.action.restart", 1);
    }

    // Nodes are added from the top down, since each one needs the pointer of its stored parent.
    // The tree is returned with its selection already set, which the test compares with the
    // widget's current item.
    TVfpTree* BuildTree()
    {
        auto* tree = Add(std::make_unique<TVfpTree>());
        Change(tree, [](TVfpTree& t) { t.Ordered = true; });
        // Order counts among siblings, not over the whole tree, so it starts again at 0 under each
        // parent. A node without a parent, here only the root, is highlighted.
        auto node = [&](const char* caption, int order, const char* icon, TVfpTreeNode* parent) {
            TVfpIcon* i = Icon(icon);
            auto n = std::make_unique<TVfpTreeNode>();
            n->Tree = tree;
            n->Parent = parent;
            n->Caption = caption;
            n->Order = order;
            n->Icon = i;
            n->Expanded = true;
            n->Highlighted = parent == nullptr;
            return Add(std::move(n));
        };
        auto* root = node("Кордан-8 (адрес 1)", 0, "vek.hardware.application.device", nullptr);
        node("Системные настройки", 0, "vek.hardware.presentation.common.settings", root);
        node("Разделы", 1, "vek.hardware.presentation.common.groups", root);
        auto* zones = node("Зоны", 2, "vek.hardware.presentation.common.zones", root);
        auto* wired = node("Проводные зоны", 0, "vek.hardware.presentation.common.modulewiredzones", zones);
        node("Радиозоны", 1, "vek.hardware.presentation.common.modulewirelesszones", zones);
        node("Выходы", 3, "vek.hardware.presentation.common.outputs", root);
        node("Пользователи", 4, "vek.hardware.presentation.common.users", root);
        node("Журнал событий", 5, "vek.hardware.presentation.action.readlog", root);
        // The selection can be set only after the node is stored. The chosen node lies two levels
        // below the root, and both of its ancestors were made expanded.
        Change(tree, [&](TVfpTree& t) { t.SelectedNode = wired; });
        return tree;
    }

    // The grid comes first, then its columns, then the rows: a cell is built from a stored row and
    // a stored column, so both must exist before it.
    TVfpGrid* BuildGrid()
    {
        auto* grid = Add(std::make_unique<TVfpGrid>(true));
        Change(grid, [](TVfpGrid& g) { g.Ordered = true; });
        // Cells look up their column here by position. That works because the columns are added in
        // the order of their ColIndex, 0 to 5; keep the two in step when inserting one.
        std::vector<TVfpGridField*> columns;
        auto column = [&](const char* caption, int col, std::uint8_t type, int width, std::uint8_t view = 0) {
            auto f = std::make_unique<TVfpGridField>(grid);
            f->Caption = caption;
            f->ColIndex = col;
            f->WidthType = type;
            f->Width = width;
            f->ViewType = view;
            columns.push_back(Add(std::move(f)));
        };
        // The two absolute widths, 44 and 90, stand beside four relative ones of 30, 22, 14 and
        // 18, which add up to 84.
        column("№", 0, TVfpGridField::Absolute, 44);
        column("Название", 1, TVfpGridField::Relative, 30);
        column("Тип зоны", 2, TVfpGridField::Relative, 22);
        column("Раздел", 3, TVfpGridField::Relative, 14);
        column("Задержка, с", 4, TVfpGridField::Absolute, 90);
        column("Сопротивление", 5, TVfpGridField::Relative, 18, TVfpGridField::ViewRatio);
        // Names and types are parallel arrays of ten entries read with the same index. Another row
        // needs an entry in both, a higher loop bound and a new row count in the test.
        const char* names[] = {"Входная дверь", "Окно кухни", "Коридор (ИК)", "Спальня", "Гараж, ворота",
                               "Подвал", "Датчик дыма", "Тревожная кнопка", "Периметр, север", "Периметр, юг"};
        const char* types[] = {"Входная", "Охранная", "Проходная", "Охранная", "Охранная",
                               "Охранная", "Пожарная", "Тревожная", "Охранная", "Охранная"};
        for (int i = 0; i < 10; ++i) {
            // A row and its six cells share one transaction, so a row is not committed half
            // filled.
            VfcInTransaction(Server, [&] {
                auto row = std::make_unique<TVfpGridItem>(grid);
                row->Order = i;
                // Only the third row has colours of its own and a highlight, which makes it stand
                // out from the plain rows in the picture.
                if (i == 2) {
                    row->BackgroundColor = 0xDEE2FD;
                    row->TextColor = 0x141496;
                    row->Highlighted = true;
                }
                TVfpGridItem* stored = Server.AddInstance(std::move(row));
                auto cell = [&](int c, TVfcDataContainer value) {
                    auto f = std::make_unique<TVfpGridItemField>(stored, columns[static_cast<size_t>(c)]);
                    f->SetValue(value);
                    Server.AddInstance(std::move(f));
                };
                cell(0, TVfcDataAccessorOrdinal32S::FromValue(i + 1));
                cell(1, TVfcDataAccessorString::FromValue(names[i]));
                cell(2, TVfcDataAccessorString::FromValue(types[i]));
                // Integer division puts four rows in a section: rows 0 to 3 give 1, rows 4 to 7
                // give 2, and rows 8 and 9 give 3.
                cell(3, TVfcDataAccessorString::FromValue("Раздел " + std::to_string(1 + i / 4)));
                cell(4, TVfcDataAccessorOrdinal32S::FromValue(i == 0 ? 30 : 0));
                // Spreads the ratio without random numbers, so every run draws the same picture:
                // row 0 gives 40, row 1 gives 77, and row 2 gives 40 + 74 % 55 = 59. The remainder
                // keeps values between 40 and 94.
                cell(5, TVfcDataAccessorOrdinal32S::FromValue(40 + (i * 37) % 55));
            });
        }
        return grid;
    }

    // Only the first page gets content, the grid; the other two pass null and stay without a
    // control.
    TVfpPageList* BuildPages(TVfpGrid* grid)
    {
        auto* list = Add(std::make_unique<TVfpPageList>());
        auto page = [&](const char* caption, int order, const char* icon, TVfpControl* content) {
            TVfpIcon* i = Icon(icon);
            return VfcInTransaction(Server, [&] {
                auto p = std::make_unique<TVfpPage>();
                p->Parent = list;
                p->Caption = caption;
                p->Order = order;
                p->Icon = i;
                TVfpPage* stored = Server.AddInstance(std::move(p));
                // The content is attached to the stored page inside the transaction that adds it,
                // so the page is committed together with its control.
                if (content) stored->SetControl(Server, content);
                return stored;
            });
        };
        auto* zones = page("Проводные зоны", 0, "vek.hardware.presentation.common.modulewiredzones", grid);
        page("Разделы", 1, "vek.hardware.presentation.common.groups", nullptr);
        auto* log = page("Журнал событий", 2, "vek.hardware.presentation.action.readlog", nullptr);
        // The log page has order 2, and its highlight is what the test later expects to see as
        // blinking on tab 2.
        Change(log, [](TVfpPage& p) { p.Highlighted = true; });
        Change(list, [&](TVfpPageList& l) {
            l.ActivePage = zones;
            l.AllowMarkActivePage = true;
        });
        return list;
    }
};

// Builds the model, renders it through the action manager and one splitter renderer, then walks
// down from the splitter to the widgets. Each renderer is checked for null before use, so a wrong
// renderer type ends the test there.
TEST_F(ModelWindow, RibbonTreeSplitterAndGridFromTheModel)
{
    BuildActions();
    TVfpTree* tree = BuildTree();
    TVfpGrid* grid = BuildGrid();
    TVfpPageList* pages = BuildPages(grid);
    auto* splitter = Add(std::make_unique<TVfpSplitter>(TVfpSplitter::SideBySide, TVfpSplitter::FirstFixed, true));
    Change(splitter, [&](TVfpSplitter& s) {
        s.SetFirstControl(Server, tree);
        s.SetSecondControl(Server, pages);
        // A negative position is a share of the panel's width, not a pixel count. The test expects
        // the fixed side to be the truncated product: a panel 1280 pixels wide would give 307.
        s.Position = -0.24;
    });

    // The ribbon comes from this manager, apart from the splitter, which is created without a
    // parent renderer and becomes the window's central widget.
    TVprActionManager actions(*App, &Window);
    auto* split = dynamic_cast<TVprSplitterRenderer*>(App->CreateRenderer(nullptr, splitter));
    ASSERT_NE(split, nullptr);
    Window.setCentralWidget(split->Control());
    Window.statusBar()->addWidget(new QLabel(QStringLiteral("Панель «Кордан-8», ttyUSB0, 115200 бит/с")));
    Window.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Связь установлена")));
    Window.resize(1280, 800);
    Window.show();
    // The width and visibility checks below need a window that has been resized, shown and laid
    // out, so they must stay after this point.
    Flush();

    // The parts a user expects, where they expect them.
    TVprRibbon* ribbon = actions.Ribbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->Bars().size(), 3u);
    auto* device = ribbon->FindBar(QStringLiteral("Работа с устройством"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Link(0)->Kind(), TVprRibbonItem::DropDown);
    auto* treeRenderer = dynamic_cast<TVprTreeRenderer*>(split->FixedRenderer());
    ASSERT_NE(treeRenderer, nullptr);
    EXPECT_EQ(treeRenderer->Control()->width(), static_cast<int>(split->Panel()->width() * 0.24));
    EXPECT_EQ(TVprTreeRenderer::NodeOf(treeRenderer->TreeControl()->currentItem()), tree->SelectedNode);
    auto* list = dynamic_cast<TVprPageListRenderer*>(split->FillRenderer());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->PageControl()->count(), 3);
    EXPECT_TRUE(list->PageControl()->TabBlinking(2));
    TVprGridRenderer* gridRenderer = nullptr;
    // The grid's renderer sits inside a page, so it is searched for among all of the application's
    // renderers. The loop keeps the last match, which is enough as the model holds one grid.
    for (TVprAbstractRenderer* r : App->Renderers())
        if (auto* g = dynamic_cast<TVprGridRenderer*>(r)) gridRenderer = g;
    ASSERT_NE(gridRenderer, nullptr);
    EXPECT_EQ(gridRenderer->Data().rowCount(), 10);
    EXPECT_TRUE(gridRenderer->Table()->isVisible());

    // Qt chooses the image format from the suffix of the file name. With the variable unset no
    // picture is taken.
    if (const char* file = std::getenv("VEK_SCREENSHOT")) {
        ASSERT_TRUE(Window.grab().save(QString::fromLocal8Bit(file)));
    }
    // Released while the window, the application and the action manager still exist.
    split->Release();
    Flush();
}

} // namespace
} // namespace Vek
