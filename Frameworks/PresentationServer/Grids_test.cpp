/*
 * Drives the server-side grid classes through whole transactions: a stored definition or a list of
 * custom columns builds a grid under the main form, one client changes something, and the test
 * reads rows, cells and tools back. The domain client changes the data, Setup the stored
 * definitions, and Renderer plays the user by editing models or adding event instances, while
 * Server transactions build and replace the widgets. The fixture keeps one form and the column
 * pointers of the latest definition, so making a second definition loses the columns of the first.
 * A new child of the form replaces the one before it.
 */
#include "Frameworks/PresentationServer/Grids.h"

#include <gtest/gtest.h>

#include "Frameworks/Application/Classes/AssociationEditors.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Core/Scripting/Parsers/Parser.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

using Testing::THeard;
using Testing::TTestGroup;
using Testing::TTestItem;

// Three items with the values 1, 2 and 3, of which A alone belongs to a group. This gives the
// ordering tests known places and the related-object test one row whose group name can change.
class ServerGrids : public Testing::PresentationFixture {
protected:
    void SetUp() override
    {
        VfcInTransaction(DomainClient, [&] {
            auto group = std::make_unique<TTestGroup>();
            group->Name = "Север";
            // The client takes the group over, so North is a plain pointer to an instance the
            // client owns.
            North = DomainClient.AddInstance(std::move(group));
        });
        A = AddItem("А", 1);
        B = AddItem("Б", 2);
        C = AddItem("В", 3);
        VfcInTransaction(DomainClient, [&] {
            // The link is set once both ends are in the store, and UpdateInstance reports the
            // changed item.
            A->Group = North;
            DomainClient.UpdateInstance(A);
        });
        Form = MakeMainForm(DomainClient);
    }
    void TearDown() override
    {
        // The form goes inside a Server transaction, before the count below, because its widgets
        // hold the models being counted.
        VfcInTransaction(Server, [&] { Form.reset(); });
        // A model still alive here means that some widget of the finished test did not take its
        // model with it, so each test also checks cleanup.
        EXPECT_EQ(CountModel(TVfpObject::StaticClassInfo()), 0u);
    }
    TVpsApplication& Application() { return *Form->Application(); }

    // A stored definition over the test items: name, group name and an empty section column.
    TVfaGrid* Definition(const char* order)
    {
        return VfcInTransaction(Setup, [&] {
            // The order text is handed to the definition as it stands. Callers pass "$.[Value]"
            // for a grid sorted by value, or an empty text for one without an order expression.
            auto grid = Setup.AddInstance(std::make_unique<TVfaGrid>(&TTestItem::StaticClassInfo(), 0, order, ""));
            // These members are overwritten on each call. After a second call, ColumnOf with Name
            // no longer matches a column of a grid built from the first definition.
            Name = AddGridColumnConfigurationSized(Setup, grid, 100, 1, 0, 0, "$.[Name]");
            GroupName = AddGridColumnConfigurationSized(Setup, grid, 100, 1, 1, 0, "$.[Group].[Name]");
            Section = AddGridColumnConfigurationSized(Setup, grid, 0, 0, 2, 0, "");
            return grid;
        });
    }
    TVpsGridReport* Report(TVfaGrid* definition, std::uint8_t options)
    {
        return VfcInTransaction(Server, [&] {
            // The form takes ownership of the grid, so the result is fetched back from the form
            // and is good until the next SetChild or the teardown.
            Form->SetChild(TVpsGridReport::CreateForDefinition(Application(), TTestItem::StaticClassInfo(), definition,
                                                               nullptr, nullptr, options));
            return static_cast<TVpsGridReport*>(Form->Child());
        });
    }
    static TVpsGridItem* RowOf(TVpsGrid& grid, TObject* instance)
    {
        // The lookup gives null for an instance without a row, and the cast keeps it null. Callers
        // that dereference the result must know the row is there.
        return static_cast<TVpsGridItem*>(grid.Rows()->FindItemByInstance(instance));
    }
    static TVfpGridField* ColumnOf(TVpsGrid& grid, TVfaGridColumn* definition)
    {
        // Columns are matched by the identity of their stored definition, not by place or caption,
        // so the search still works after a column has been moved or renamed.
        for (TVpsItem* item : grid.Columns()->GetItems())
            if (item->Instance() == definition) return static_cast<TVpsGridColumn*>(item)->Column();
        return nullptr;
    }
    static std::string Text(TVpsGrid& grid, TObject* instance, TVfpGridField* column)
    {
        // The row must exist, as it is dereferenced at once. A missing cell gives a marker text
        // instead, which keeps it apart from a cell whose value is empty.
        TVfpGridItemField* cell = RowOf(grid, instance)->Cell(column);
        return cell ? cell->Value.ToText() : "<no cell>";
    }

    // The domain client owns these instances; the fixture just points at them.
    TTestGroup* North = nullptr;
    TTestItem* A = nullptr;
    TTestItem* B = nullptr;
    TTestItem* C = nullptr;
    // Null until Definition has run, then the columns of the latest definition.
    TVfaGridColumn* Name = nullptr;
    TVfaGridColumn* GroupName = nullptr;
    TVfaGridColumn* Section = nullptr;
    // Owns the grid under test through its child, and is released in TearDown rather than by the
    // destructor.
    std::unique_ptr<TVpsMainForm> Form;
};

TEST_F(ServerGrids, RowsFollowTheStoreAndAnEmptyExpressionMakesASection)
{
    TVpsGridReport* grid = Report(Definition("$.[Value]"), 0);
    EXPECT_EQ(grid->Rows()->Count(), 3u);
    EXPECT_TRUE(grid->Model()->Ordered);
    TVfpGridField* name = ColumnOf(*grid, Name);
    TVfpGridField* section = ColumnOf(*grid, Section);
    ASSERT_TRUE(name && section);
    EXPECT_TRUE(section->IsSection);
    EXPECT_FALSE(name->IsSection);
    // A section column still has a cell in the row; it is the value in it that is empty.
    EXPECT_TRUE(RowOf(*grid, A)->Cell(section)->Value.IsEmpty());
    EXPECT_EQ(Text(*grid, A, name), "А");
    // Order counts from zero, so C with the value 3, the highest of three, stands at 2.
    EXPECT_EQ(RowOf(*grid, C)->Row()->Order, 2);

    // One change reaches its own row only.
    THeard heard;
    // Listening starts after the grid is built, so notices from building it do not disturb the
    // counts below.
    heard.Listen(Renderer, 2);
    VfcInTransaction(DomainClient, [&] {
        B->Name = "Б2";
        DomainClient.UpdateInstance(B);
    });
    EXPECT_EQ(Text(*grid, B, name), "Б2");
    EXPECT_EQ(heard.Count(RowOf(*grid, B)->Cell(name), vfcInstanceChanged), 1);
    // A's cell in the same column stays silent, which shows that the column is not recomputed as a
    // whole when B changes.
    EXPECT_EQ(heard.Count(RowOf(*grid, A)->Cell(name), vfcInstanceChanged), 0);

    TTestItem* d = AddItem("Г", 0);
    // The value 0 sorts before A's 1, so the new row takes place 0 and A moves from 0 to 1 without
    // being changed itself.
    EXPECT_EQ(RowOf(*grid, d)->Row()->Order, 0);
    EXPECT_EQ(RowOf(*grid, A)->Row()->Order, 1);
    VfcInTransaction(DomainClient, [&] { DomainClient.DeleteInstance(d); });
    // Deleting the instance in the store is enough to remove its row; the grid is not told
    // separately.
    EXPECT_EQ(grid->Rows()->Count(), 3u);
}

TEST_F(ServerGrids, ARelatedObjectsChangeReachesTheRowOnlyWithDependencyTracking)
{
    TVfaGrid* definition = Definition("");
    const struct {
        std::uint8_t Options;
        // The group name expected in A's row after the group has been renamed.
        const char* Shown;
    } cases[] = {{0, "Юг"}, {TVpsGrid::NoDependencies, "Север"}};
    for (const auto& c : cases) {
        // The pass before left the group named "Юг", so the starting name is put back before the
        // next grid is built.
        VfcInTransaction(DomainClient, [&] {
            North->Name = "Север";
            DomainClient.UpdateInstance(North);
        });
        TVpsGridReport* grid = Report(definition, c.Options);
        TVfpGridField* group = ColumnOf(*grid, GroupName);
        EXPECT_EQ(Text(*grid, A, group), "Север");
        VfcInTransaction(DomainClient, [&] {
            North->Name = "Юг";
            DomainClient.UpdateInstance(North);
        });
        // Only North was updated, not A. With options 0 the path $.[Group].[Name] is followed and
        // the cell turns to "Юг"; with NoDependencies it keeps the text from when it was made. The
        // cast prints the options as a number, since a uint8_t would print as a character.
        EXPECT_EQ(Text(*grid, A, group), c.Shown) << int(c.Options);
        // The grid is dropped before the next pass renames the group again, so each grid sees one
        // rename.
        VfcInTransaction(Server, [&] { Form->SetChild(nullptr); });
    }
}

TEST_F(ServerGrids, MovingAColumnRewritesItsDefinitionWithoutASecondNotice)
{
    TVpsGridReport* grid = Report(Definition(""), 0);
    TVfpGridField* name = ColumnOf(*grid, Name);
    THeard heard;
    heard.Listen(Renderer, 2);
    // The change is made on the column's model from the renderer's side, as when a user drags or
    // resizes a column.
    VfcInTransaction(Renderer, [&] {
        name->ColIndex = 5;
        name->Width = 42;
        Renderer.UpdateInstance(name);
    });
    // The stored definition has taken the values over although the test opened no Setup
    // transaction for it.
    EXPECT_EQ(Name->ColIndex, 5);
    EXPECT_EQ(Name->Width, 42);
    // Rewriting the definition could come back as a change of the definition and update the column
    // again. A count of zero shows that the renderer does not get its own change echoed.
    EXPECT_EQ(heard.Count(name, vfcInstanceChanged), 0);

    // A definition changed in the store reaches its column.
    VfcInTransaction(Setup, [&] {
        Name->Caption = "Имя";
        Name->ExpressionText = "$.[Value]";
        Setup.UpdateInstance(Name);
    });
    EXPECT_EQ(name->Caption, "Имя");
    // The new expression recomputes the existing cells: B's cell goes from its name to its value,
    // 2.
    EXPECT_EQ(Text(*grid, B, name), "2");
    // A text that does not parse leaves an empty column without caption.
    VfcInTransaction(Setup, [&] {
        // The closing bracket is missing, so parsing fails. The stored caption is still "Имя", yet
        // the column is expected to lose it along with its values.
        Name->ExpressionText = "$.[Nothing";
        Setup.UpdateInstance(Name);
    });
    EXPECT_EQ(name->Caption, "");
    EXPECT_TRUE(RowOf(*grid, B)->Cell(name)->Value.IsEmpty());
}

TEST_F(ServerGrids, AnEditedCellIsWrittenToItsAttributeAndSelectionDropsTheEditor)
{
    using Testing::TTestDevice;
    auto* first = AddDomain(DomainClient, std::make_unique<TTestDevice>());
    auto* second = AddDomain(DomainClient, std::make_unique<TTestDevice>());
    auto* grid = VfcInTransaction(Server, [&] {
        Form->SetChild(std::make_unique<TVpsGridCustom>(Application(), 0, TTestDevice::StaticClassInfo(), 0));
        auto* g = static_cast<TVpsGridCustom*>(Form->Child());
        // The custom grids here get their columns first and their rows afterwards.
        TVpsGridColumnCustom::Create(*g, "$.[Name]", 0, 0, {});
        // With both arguments null, the stored devices become rows without being added one by one.
        g->SetMonitoredRows(nullptr, nullptr);
        return g;
    });
    TVfpGridField* name = static_cast<TVpsGridColumn*>(grid->Columns()->GetItems().front())->Column();
    TVfpGridItemField* cell = RowOf(*grid, second)->Cell(name);
    // The renderer selects the row, then starts editing the cell.
    VfcInTransaction(Renderer, [&] {
        // Selection and editing go in separate transactions, so the row is already selected when
        // the editor is asked for. Selecting a row drops a cell editor, as the end of this test
        // shows.
        grid->Model()->SelectedItem = RowOf(*grid, second)->Row();
        Renderer.UpdateInstance(grid->Model());
    });
    VfcInTransaction(Renderer, [&] {
        grid->Model()->EditingItemField = cell;
        Renderer.UpdateInstance(grid->Model());
    });
    EXPECT_EQ(grid->Selected(), RowOf(*grid, second));
    ASSERT_NE(grid->CellEditor(), nullptr);
    // The server's editor and the one named in the grid's model must be the same, since the model
    // is what the renderer sees.
    EXPECT_EQ(grid->Model()->Editor, grid->CellEditor()->GetModel());
    VfcInTransaction(Renderer, [&] {
        // SetValue touches the cell's model alone; the update that follows carries the text on to
        // the device's Name.
        cell->SetValue(TVfcDataAccessorString::FromValue("Новое"));
        Renderer.UpdateInstance(cell);
    });
    EXPECT_EQ(second->Name, "Новое");
    EXPECT_EQ(Text(*grid, second, name), "Новое");

    // A cell not being edited must not change.
    TVfpGridItemField* other = RowOf(*grid, first)->Cell(name);
    // The edited cell belongs to the second device, so a change to the first one's cell trips an
    // assertion, which leaves the transaction as an exception.
    EXPECT_THROW(VfcInTransaction(Renderer, [&] {
                     other->SetValue(TVfcDataAccessorString::FromValue("x"));
                     Renderer.UpdateInstance(other);
                 }),
                 EAssertionFailed);

    // This time the server selects the row. The editor must go on both sides, and the new
    // selection must appear in the model.
    VfcInTransaction(Server, [&] { grid->SelectRow(RowOf(*grid, first)); });
    EXPECT_EQ(grid->CellEditor(), nullptr);
    EXPECT_EQ(grid->Model()->Editor, nullptr);
    EXPECT_EQ(grid->Model()->SelectedItem, RowOf(*grid, first)->Row());
}

// A stored text registered without an editor is shown, never typed: its
// column offers no editor class, and no editor is made for it when asked,
// while a text with an editor of its own keeps it.
TEST_F(ServerGrids, ATextRegisteredWithoutAnEditorIsShownOnly)
{
    using Testing::TTestDevice;
    using Testing::TTestLink;
    auto* link = AddDomain(DomainClient, std::make_unique<TTestLink>());
    auto* device = AddDomain(DomainClient, std::make_unique<TTestDevice>());
    // Builds a one-column grid over the given class and returns the editor class its Name column
    // offers. Each call replaces the form's child, so the returned value is used and not the grid.
    auto column = [&](const ClassInfo& cls, TObject* row) {
        auto* grid = VfcInTransaction(Server, [&] {
            Form->SetChild(std::make_unique<TVpsGridCustom>(Application(), 0, cls, 0));
            auto* g = static_cast<TVpsGridCustom*>(Form->Child());
            TVpsGridColumnCustom::Create(*g, "$.[Name]", 0, 0, {});
            g->SetMonitoredRows(nullptr, nullptr);
            return g;
        });
        EXPECT_NE(RowOf(*grid, row), nullptr);
        return static_cast<TVpsGridColumn*>(grid->Columns()->GetItems().front())->Column()->EditorClass;
    };
    EXPECT_EQ(column(TTestLink::StaticClassInfo(), link), nullptr);
    EXPECT_NE(column(TTestDevice::StaticClassInfo(), device), nullptr);

    TVfcMetadataClass& meta = *DomainClient.Catalogue().GetMetadata(link);
    std::unique_ptr<TVpsEditor> editor;
    VfcInTransaction(Server, [&] {
        // Asks for the editor directly, past any grid column, to show that the refusal comes from
        // the attribute's registration and not from the grid.
        editor = CreateServerEditorForAttribute(*Form, link, *meta.GetAttributeByName("Name"));
    });
    EXPECT_EQ(editor, nullptr);
}

TEST_F(ServerGrids, ADoubleClickSelectsTheRowBeforeTheHandlerRuns)
{
    TVpsGridReport* grid = Report(Definition(""), 0);
    struct TClicks {
        TVpsGrid* Grid = nullptr;
        TVpsGridItem* Selected = nullptr;
        TVpsGridItem* Row = nullptr;
        void On(TVpsGridItem* row)
        {
            // The selection is read during the call, because a look at it afterwards could not
            // tell whether it was made before or after the handler ran.
            Selected = Grid->Selected();
            Row = row;
        }
    } clicks{grid};
    grid->OnDoubleClick = Delegate<void(TVpsGridItem*)>::Bind<&TClicks::On>(&clicks);
    VfcInTransaction(Renderer, [&] {
        // The click is an event instance added to the renderer's store. No row was selected
        // beforehand, so the selection seen by the handler must come from the click.
        Renderer.AddInstance(std::make_unique<TVfpGridDoubleClickEvent>(grid->Model(), RowOf(*grid, C)->Row()));
    });
    EXPECT_EQ(clicks.Row, RowOf(*grid, C));
    EXPECT_EQ(clicks.Selected, RowOf(*grid, C));
    // The event is used up: none is left in the model once the transaction is done.
    EXPECT_EQ(CountModel(TVfpGridDoubleClickEvent::StaticClassInfo()), 0u);
}

TEST_F(ServerGrids, MoveToolsFollowTheSelectedRowsPlaceAndTheOrderExpression)
{
    auto* tooled = VfcInTransaction(Server, [&] {
        Form->SetChild(std::make_unique<TVpsTooledGrid>(Application()));
        auto* t = static_cast<TVpsTooledGrid*>(Form->Child());
        t->SetGrid(TVpsGridReport::CreateForDefinition(Application(), TTestItem::StaticClassInfo(),
                                                       Definition("$.[Value]"), nullptr, nullptr, 0));
        return t;
    });
    TVpsGrid& grid = *tooled->Grid();
    // The definition has an order expression, so there is a value the move tools can swap and they
    // are shown.
    EXPECT_FALSE(tooled->UpButton()->GetHidden());
    EXPECT_EQ(tooled->RemoveButton()->Model()->Hint, "Удалить выбранную запись из таблицы");
    EXPECT_EQ(tooled->RemoveButton()->Confirmation(), nullptr) << "no texts for the class: no question";
    const struct {
        TTestItem* Row;
        // Expected state of the move tools: the first row cannot go up, the last cannot go down,
        // and B in the middle can do both.
        bool Up, Down;
    } cases[] = {{A, false, true}, {B, true, true}, {C, true, false}};
    for (const auto& c : cases) {
        VfcInTransaction(Server, [&] { grid.SelectInstance(c.Row); });
        EXPECT_EQ(!tooled->UpButton()->GetDisabled(), c.Up) << c.Row->Name;
        EXPECT_EQ(!tooled->DownButton()->GetDisabled(), c.Down) << c.Row->Name;
        EXPECT_FALSE(tooled->RemoveButton()->GetDisabled());
    }
    // Up on the last row swaps its order value with the one above.
    VfcInTransaction(Renderer, [&] {
        // C, selected last in the loop above, is the row that moves.
        Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(tooled->UpButton()->Button(),
                                                                        tooled->UpButton()->Button(), nullptr));
    });
    // C had 3 and B had 2. After the swap C stands in the middle, which is why Down is enabled for
    // it now.
    EXPECT_EQ(C->Value, 2);
    EXPECT_EQ(B->Value, 3);
    EXPECT_FALSE(tooled->DownButton()->GetDisabled());

    // Without an order expression both are hidden.
    VfcInTransaction(Server, [&] {
        tooled->SetGrid(TVpsGridReport::CreateForDefinition(Application(), TTestItem::StaticClassInfo(), Definition(""),
                                                            nullptr, nullptr, 0));
    });
    EXPECT_TRUE(tooled->UpButton()->GetHidden());
    EXPECT_TRUE(tooled->DownButton()->GetHidden());
    VfcInTransaction(Server, [&] { tooled->SetReadOnly(true); });
    EXPECT_TRUE(tooled->AddButton()->GetHidden());
}

TEST_F(ServerGrids, TheAddToolTakesTheFactorysInstanceAndTheRemoveToolAsksTheClassQuestion)
{
    TVfaClassManagementStrings::Register(Testing::TTestDevice::StaticClassInfo(), "Добавить подэлемент",
                                         "Удалить подэлемент", "Удалить выбранный подэлемент?");
    // The texts are the program's for good: the tests after this one see none.
    struct TForget {
        // A destructor does the clearing so that it also happens when a failed ASSERT returns
        // early from the test.
        ~TForget() { TVfaClassManagementStrings::Clear(); }
    } forget;
    auto* tooled = VfcInTransaction(Server, [&] {
        Form->SetChild(std::make_unique<TVpsTooledGrid>(Application()));
        auto* t = static_cast<TVpsTooledGrid*>(Form->Child());
        auto grid = std::make_unique<TVpsGridCustom>(Application(), 0, Testing::TTestDevice::StaticClassInfo(), 0);
        TVpsGridColumnCustom::Create(*grid, "$.[Name]", 0, 0, {});
        grid->SetMonitoredRows(nullptr, nullptr);
        t->SetGrid(std::move(grid));
        return t;
    });
    EXPECT_EQ(tooled->AddButton()->Model()->Hint, "Добавить подэлемент");
    EXPECT_EQ(tooled->RemoveButton()->Model()->Hint, "Удалить подэлемент");
    ASSERT_NE(tooled->RemoveButton()->Confirmation(), nullptr);
    EXPECT_EQ(tooled->RemoveButton()->Confirmation()->Message, "Удалить выбранный подэлемент?");
    EXPECT_FALSE(tooled->AddButton()->GetDisabled()) << "no factory: adding is the handler's business";
    EXPECT_TRUE(tooled->RemoveButton()->GetDisabled()) << "nothing selected";

    // A factory whose instance lacks a required reference is not ready.
    VfcInTransaction(Server, [&] {
        // The remaining checks depend on the factory and not on the grid's class: an item cannot
        // be made ready here, so the add tool is disabled.
        tooled->SetInstanceFactory(std::make_unique<TVfcInstanceFactory>(&DomainClient, TTestItem::StaticClassInfo()));
    });
    EXPECT_TRUE(tooled->AddButton()->GetDisabled());
    VfcInTransaction(Server, [&] {
        auto factory = std::make_unique<TVfcInstanceFactory>(&DomainClient, Testing::TTestDevice::StaticClassInfo());
        // The name is preset, so the device made by a click has everything it needs and the tool
        // becomes enabled.
        factory->AddAttributeDefinition("Name", TVfcDataAccessorString::FromValue("Новое"));
        tooled->SetInstanceFactory(std::move(factory));
    });
    ASSERT_FALSE(tooled->AddButton()->GetDisabled());
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(tooled->AddButton()->Button(),
                                                                        tooled->AddButton()->Button(), nullptr));
    });
    // The new device reaches the grid through its monitored rows and is selected at once, and that
    // selection is what enables the remove tool below.
    EXPECT_EQ(tooled->Grid()->Rows()->Count(), 1u);
    TObject* added = tooled->Grid()->GetSelectedInstance();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(DomainClient.ContainsInstance(added));
    EXPECT_FALSE(tooled->RemoveButton()->GetDisabled());
    EXPECT_FALSE(tooled->AddButton()->GetDisabled()) << "the factory is armed again";
    // The question names what goes, as the list shows it.
    ASSERT_NE(tooled->RemoveButton()->Confirmation(), nullptr);
    const std::string name = added->ToString();
    EXPECT_EQ(tooled->RemoveButton()->Confirmation()->Message,
              name == added->ClassName() ? "Удалить выбранный подэлемент?"
                                         : "Удалить выбранный подэлемент «" + name + "»?");

    // A list that takes nothing says why on its tool and in its empty grid;
    // adding again brings the tool's own hint back.
    VfcInTransaction(Server, [&] { tooled->SetCanAdd(false, "Добавляются вычиткой из прибора."); });
    // The ban wins over the factory, which was ready a moment ago.
    EXPECT_TRUE(tooled->AddButton()->GetDisabled());
    EXPECT_EQ(tooled->AddButton()->Model()->Hint, "Добавляются вычиткой из прибора.");
    EXPECT_EQ(tooled->Grid()->Model()->EmptyText, "Добавляются вычиткой из прибора.");
    VfcInTransaction(Server, [&] { tooled->SetCanAdd(true); });
    EXPECT_EQ(tooled->AddButton()->Model()->Hint, "Добавить подэлемент");
    EXPECT_EQ(tooled->Grid()->Model()->EmptyText, "");
}

// The groups a group may be linked to: every other group, by number.
class TGroupLinks : public TVfaEditorLookupAssociationItemInstance {
public:
    // Tells the base how a link is made: a TTestLink whose Fixed is the owner and whose Target is
    // the chosen group.
    TGroupLinks(TObject* client, TTestGroup* owner)
        : TVfaEditorLookupAssociationItemInstance(client, owner, Testing::TTestLink::StaticClassInfo(), "Fixed",
                                                  "Target", TTestGroup::StaticClassInfo(), 1),
          FOwner(owner)
    {
    }
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override
    {
        // The cast relies on the target class given to the constructor, which lets nothing but
        // groups come here.
        return static_cast<TTestGroup*>(TVfcDataAccessorInstance::GetValue(target))->Number;
    }
    // Keeps the owner from being linked to itself. Groups that are already linked are not filtered
    // here; the test below shows them leaving the list all the same.
    bool AcceptInstance(TObject* instance) override { return instance != FOwner; }

private:
    // Not owned; the group must outlive this editor.
    TTestGroup* FOwner;
};

TEST_F(ServerGrids, AnAssociationsGridLinksTheChosenCandidateAndFollowsItsOwner)
{
    auto group = [&](const char* name, std::int32_t number) {
        return VfcInTransaction(DomainClient, [&] {
            auto owned = std::make_unique<TTestGroup>();
            owned->Name = name;
            owned->Number = number;
            return DomainClient.AddInstance(std::move(owned));
        });
    };
    TTestGroup* owner = group("Владелец", 1);
    TTestGroup* south = group("Юг", 5);
    VfcInTransaction(DomainClient, [&] {
        // With North at 4 and "Юг" at 5, the candidates have distinct numbers to be ordered by.
        North->Number = 4;
        DomainClient.UpdateInstance(North);
    });
    // The test holds its own reference, since the grid is given a plain pointer to the editor.
    TVfcAutoRef<TGroupLinks> editor(TVfaEditorLookupAssociationItem::Create<TGroupLinks>(&DomainClient, owner));
    auto* tooled = VfcInTransaction(Server, [&] {
        // "Number" names the owner's attribute that governs whether the tools show, as tried out
        // at the end of the test.
        Form->SetChild(std::make_unique<TVpsTooledGridAssociations>(Application(), "Number", editor.Get()));
        auto* t = static_cast<TVpsTooledGridAssociations*>(Form->Child());
        auto grid = std::make_unique<TVpsGridCustom>(Application(), 0, Testing::TTestLink::StaticClassInfo(), 0);
        TVpsGridColumnCustom::Create(*grid, "$.[Target].[Name]", 0, 0, {});
        grid->SetMonitoredRows(nullptr, nullptr);
        t->SetGrid(std::move(grid));
        return t;
    });
    EXPECT_EQ(tooled->NewItemEditor()->Model()->Caption, "Новый элемент");
    auto* lookup = static_cast<TVpsEditorLookup*>(tooled->NewItemEditor()->ServerEditor());
    ASSERT_NE(lookup, nullptr);
    // Three groups are stored, but the owner is refused by AcceptInstance, which leaves North and
    // "Юг".
    EXPECT_EQ(lookup->Items().Count(), 2u);
    EXPECT_FALSE(tooled->AddButton()->GetDisabled());

    // Picks the candidate by its caption and clicks the add tool, with the choice made in a
    // transaction of its own so that it is in place before the click. A failed ASSERT in here
    // leaves the lambda, not the test.
    auto link = [&](TTestGroup* target) {
        TVpsEditorLookupItem* choice = nullptr;
        for (TVpsItem* item : lookup->Items().GetItems())
            if (static_cast<TVpsEditorLookupItem*>(item)->ModelItem()->Caption == target->Name)
                choice = static_cast<TVpsEditorLookupItem*>(item);
        ASSERT_NE(choice, nullptr);
        VfcInTransaction(Renderer, [&] {
            lookup->Model()->SelectedItem = choice->ModelItem();
            Renderer.UpdateInstance(lookup->Model());
        });
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(tooled->AddButton()->Button(),
                                                                            tooled->AddButton()->Button(), nullptr));
        });
    };
    link(south);
    ASSERT_EQ(tooled->Grid()->Rows()->Count(), 1u);
    // The grid selects the link it has just made, so the new instance can be read from the
    // selection.
    auto* made = static_cast<Testing::TTestLink*>(tooled->Grid()->GetSelectedInstance());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Fixed, owner);
    EXPECT_EQ(made->Target, south);
    EXPECT_EQ(lookup->Items().Count(), 1u) << "a linked group is not offered again";
    link(North);
    EXPECT_TRUE(tooled->AddButton()->GetDisabled()) << "nothing left to link";

    // The owner's governing value decides whether the tools show.
    for (std::int32_t number : {0, 3, 2}) {
        // The values run hidden, hidden, shown: 0 and 3 must hide the tools and 2 must bring them
        // back, so the grid follows the owner in both directions.
        VfcInTransaction(DomainClient, [&] {
            owner->Number = number;
            DomainClient.UpdateInstance(owner);
        });
        const bool hidden = number == 0 || number > 2;
        EXPECT_EQ(tooled->EditGroup()->GetHidden(), hidden) << number;
        EXPECT_EQ(tooled->NewItemEditor()->Group().GetHidden(), hidden) << number;
    }
    // The grid goes first, because it still points at the editor that is detached next.
    VfcInTransaction(Server, [&] { Form->SetChild(nullptr); });
    editor->Detach();
}

TEST_F(ServerGrids, ASoundCellShowsTheModelSoundAndHintsComeFromTheHandler)
{
    using Testing::TTestDevice;
    auto sound = std::make_unique<TVfaSound>();
    sound->Data = {'R', 'I', 'F', 'F'};
    TVfaSound* stored = AddDomain(DomainClient, std::move(sound));
    auto device = std::make_unique<TTestDevice>();
    device->Name = "Сирена";
    device->Sound = stored;
    TTestDevice* siren = AddDomain(DomainClient, std::move(device));
    struct THints {
        // The handler answers through the reference, building the hint from the row's instance.
        void On(TVpsGridItem* row, TVpsGridColumn*, std::string& hint) { hint = "о " + row->Instance()->ToString(); }
    } hints;
    auto* grid = VfcInTransaction(Server, [&] {
        Form->SetChild(std::make_unique<TVpsGridCustom>(Application(), 0, TTestDevice::StaticClassInfo(), 0));
        auto* g = static_cast<TVpsGridCustom*>(Form->Child());
        // Set before the columns and rows are made, so the handler is there when the cells are
        // first filled.
        g->OnGetCellHint =
            Delegate<void(TVpsGridItem*, TVpsGridColumn*, std::string&)>::Bind<&THints::On>(&hints);
        TVpsGridColumnCustom::Create(*g, "$.[Sound]", 0, 0, {});
        g->SetMonitoredRows(nullptr, nullptr);
        return g;
    });
    TVfpGridField* column = static_cast<TVpsGridColumn*>(grid->Columns()->GetItems().front())->Column();
    TVfpGridItemField* cell = RowOf(*grid, siren)->Cell(column);
    // The kind is checked first, because std::get throws if the value does not hold an object.
    ASSERT_EQ(cell->Value.Kind, vfcKindInstance);
    // The cell refers to the sound manager's model and not to the stored sound. The comparison
    // relies on Add giving the same model again for a sound it already has.
    EXPECT_EQ(std::get<TObject*>(cell->Value.Value), Application().SoundManager()->Add(stored)->Model());
    EXPECT_EQ(cell->Hint, "о Сирена");
}

TEST_F(ServerGrids, ReportGridsFindTheirDefinitionByConfigurationId)
{
    TVfaGrid* definition = Definition("$.[Value]");
    VfcInTransaction(Setup, [&] {
        // Of the values 1, 2 and 3 this keeps B and C, so a filtered grid shows two rows.
        definition->PredicateText = "$.[Value] > 1";
        Setup.UpdateInstance(definition);
    });
    // Ties the number 41 to the definition; from here on the grids are given the number alone.
    TVpsConfigurationObjectId::Create(DomainClient, definition, 41, "Таблица", "", Current, true);
    // By hand: only the rows added.
    auto* manual = VfcInTransaction(Server, [&] {
        Form->SetChild(std::make_unique<TVpsGridReport>(Application(), 41, TVpsGrid::ReadOnly));
        auto* g = static_cast<TVpsGridReport*>(Form->Child());
        // A has the value 1 and fails the definition's filter, yet it gets its row: rows added by
        // hand are not filtered.
        g->Rows()->Add(A);
        return g;
    });
    EXPECT_EQ(manual->Definition(), definition);
    EXPECT_TRUE(manual->Model()->ReadOnly);
    EXPECT_EQ(manual->Rows()->Count(), 1u);
    EXPECT_EQ(manual->Columns()->Count(), 3u);
    // Monitored without a predicate: the definition's own filter.
    auto* monitored = VfcInTransaction(Server, [&] {
        Form->SetChild(TVpsGridReport::CreateMonitored(Application(), 41, nullptr, nullptr, 0));
        return static_cast<TVpsGridReport*>(Form->Child());
    });
    EXPECT_EQ(monitored->Rows()->Count(), 2u);
    EXPECT_EQ(monitored->Rows()->FindItemByInstance(A), nullptr);
    // No configuration was made under 42, so the constructor itself fails with an assertion.
    EXPECT_THROW(VfcInTransaction(Server, [&] { TVpsGridReport(Application(), 42, 0); }), EAssertionFailed);
}

TEST_F(ServerGrids, ACustomGridTakesRowsByHandAndCaptionsColumnsByTheirAttribute)
{
    auto* grid = VfcInTransaction(Server, [&] {
        Form->SetChild(std::make_unique<TVpsGridCustom>(Application(), TVpsGrid::NoDependencies,
                                                        TTestItem::StaticClassInfo(), TVfpGrid::Card));
        auto* g = static_cast<TVpsGridCustom*>(Form->Child());
        TVpsGridColumnCustom::Create(*g, "$.[Value]", 0, 0, {});
        // Binds the rows without watching the store, so the grid stays empty until a row is added
        // by hand.
        g->SetManualRows(nullptr);
        g->Rows()->Add(B);
        return g;
    });
    EXPECT_EQ(grid->Model()->Behaviour, TVfpGrid::Card);
    EXPECT_EQ(grid->Rows()->Count(), 1u);
    TVpsGridColumn* column = static_cast<TVpsGridColumn*>(grid->Columns()->GetItems().front());
    // The column was created without a caption and takes the one registered for the attribute its
    // expression reads.
    EXPECT_EQ(column->Column()->Caption,
              DomainClient.Catalogue().GetMetadataByInstanceClass(&TTestItem::StaticClassInfo())->GetAttributeByName("Value")->Caption);
    EXPECT_EQ(Text(*grid, B, column->Column()), "2");
    SetValue(B, 7);
    // NoDependencies cuts off changes of related objects; a change of the row's own instance still
    // reaches its cell, even in a grid filled by hand.
    EXPECT_EQ(Text(*grid, B, column->Column()), "7");
    // Binding rows twice is a programming error.
    EXPECT_THROW(VfcInTransaction(Server, [&] { grid->SetManualRows(nullptr); }), EAssertionFailed);
}

} // namespace
} // namespace Vek
