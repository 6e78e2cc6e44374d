/*
 * Drives a unit list, and then a tree, list and detail pane joined by a mode controller, through
 * three clients: the domain client holds the stored objects, the renderer client plays the user,
 * and the server side holds the objects under test. The first fixture stores the objects and
 * builds the form and list; the second derives from it and adds the tree, pane and controller.
 * User actions are written to model objects in a renderer transaction, and the server's answer is
 * then read from the list, tree and pane. Teardown must release the parts inside a server
 * transaction, because it ends by counting the remaining model objects.
 */
#include "Frameworks/PresentationServer/UnitLists.h"

#include <gtest/gtest.h>

#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

using Testing::TTestGroup;
using Testing::TTestItem;
using Testing::TTestSubItem;

class UnitListsAndPanes : public Testing::PresentationFixture {
protected:
    // The stored objects come first, so views and filters already exist when the list is built.
    // The form must precede the list, because Application() reads it through Form.
    void SetUp() override
    {
        A = AddItem("А", 1);
        B = AddItem("Б", 2);
        C = AddItem("В", 3);
        North = VfcInTransaction(DomainClient, [&] {
            auto group = std::make_unique<TTestGroup>();
            group->Name = "Север";
            return DomainClient.AddInstance(std::move(group));
        });
        ItemView = TVpsSoConfigurationUnitListView::Create(DomainClient, "Элементы", &TTestItem::StaticClassInfo(), 0,
                                                           "$.[Value]", 0, "");
        SubView = TVpsSoConfigurationUnitListView::Create(DomainClient, "Подэлементы",
                                                          &TTestSubItem::StaticClassInfo(), 0, "", 0, "");
        GroupView = TVpsSoConfigurationUnitListView::Create(DomainClient, "Группы", &TTestGroup::StaticClassInfo(), 0,
                                                            "", 0, "");
        // The predicate is strictly greater, so of the values 1, 2 and 3 it keeps B and C and
        // drops A.
        BigValues = VfcInTransaction(DomainClient, [&] {
            auto filter = std::make_unique<TVfaFilter>("Большие");
            filter->TargetClass = &TTestItem::StaticClassInfo();
            filter->PredicateText = "$.[Value] > 1";
            return DomainClient.AddInstance(std::move(filter));
        });
        Form = MakeMainForm(DomainClient);
        // The list's constructor needs an open presentation transaction, so the object is made
        // inside the lambda and handed out as its result.
        List = VfcInTransaction(Server, [&] {
            return std::make_unique<TVpsSoUnitList>(Application(), TVpsSoUnitList::ViewChoice |
                                                                       TVpsSoUnitList::FilterChoice |
                                                                       TVpsSoUnitList::FindText);
        });
    }
    void TearDown() override
    {
        // The list goes before the form that supplied its application, and both go inside a
        // transaction.
        VfcInTransaction(Server, [&] {
            List.reset();
            Form.reset();
        });
        // Zero here proves that the list and form took their model objects with them; a part left
        // alive by a test would show up as a failure in teardown.
        EXPECT_EQ(CountModel(TVfpObject::StaticClassInfo()), 0u);
    }
    TVpsApplication& Application() { return *Form->Application(); }

    // Rows are sorted by Position(), so the expected vectors state the order on screen and not the
    // order of GetItems(). A list without a grid gives an empty result.
    std::vector<TObject*> Shown() const
    {
        std::vector<TVpsItem*> rows;
        if (TVpsGrid* grid = List->Grid()) rows = grid->Rows()->GetItems();
        std::sort(rows.begin(), rows.end(), [](TVpsItem* a, TVpsItem* b) { return a->Position() < b->Position(); });
        std::vector<TObject*> shown;
        for (TVpsItem* row : rows) shown.push_back(row->Instance());
        return shown;
    }
    // The renderer picks a choice of a lookup (nil model: the empty choice).
    void Pick(TVpsToolEditor* editor, TObject* instance)
    {
        // The cast needs an editor that hosts a lookup, as the view and filter editors do. The
        // search starts from the empty choice, so an object that is not among the items also ends
        // as the empty choice.
        auto* lookup = static_cast<TVpsEditorLookup*>(editor->ServerEditor());
        TVfpEditorLookupItem* model = lookup->EmptyItem();
        for (TVpsItem* item : lookup->Items().GetItems())
            if (item->Instance() == instance) model = static_cast<TVpsEditorLookupItem*>(item)->ModelItem();
        VfcInTransaction(Renderer, [&] {
            lookup->Model()->SelectedItem = model;
            Renderer.UpdateInstance(lookup->Model());
        });
    }

    TTestItem* A = nullptr;
    TTestItem* B = nullptr;
    TTestItem* C = nullptr;
    TTestGroup* North = nullptr;
    TVpsSoConfigurationUnitListView* ItemView = nullptr;
    TVpsSoConfigurationUnitListView* SubView = nullptr;
    TVpsSoConfigurationUnitListView* GroupView = nullptr;
    TVfaFilter* BigValues = nullptr;
    std::unique_ptr<TVpsMainForm> Form;
    std::unique_ptr<TVpsSoUnitList> List;
};

TEST_F(UnitListsAndPanes, TheMostDerivedViewIsChosenWhenNoneIsGiven)
{
    // Both the item view and the sub-item view fit this class; the one made for the class itself
    // wins over the one for its ancestor.
    VfcInTransaction(Server, [&] { List->Configure(&TTestSubItem::StaticClassInfo(), nullptr, nullptr); });
    EXPECT_EQ(List->SelectedView(), SubView);
    VfcInTransaction(Server, [&] { List->Configure(&TTestItem::StaticClassInfo(), nullptr, nullptr); });
    EXPECT_EQ(List->SelectedView(), ItemView) << "a view of a descendant class is not offered";
    EXPECT_EQ(Shown(), (std::vector<TObject*>{A, B, C}));
    EXPECT_FALSE(List->FindEditor()->GetHidden());
    EXPECT_FALSE(List->ViewEditor()->GetDisabled());
    // The find text reaches the grid, and a new grid takes it over.
    VfcInTransaction(Renderer, [&] {
        List->FindEditor()->Editor()->Value = TVfcDataAccessorString::FromValue("Б");
        Renderer.UpdateInstance(List->FindEditor()->Editor());
    });
    EXPECT_EQ(List->Grid()->Model()->SearchText, "Б");
    Pick(List->ViewEditor(), ItemView);
    // Configuring again replaces the grid, so a matching search text afterwards shows that it was
    // carried over from the find field.
    VfcInTransaction(Server, [&] { List->Configure(&TTestItem::StaticClassInfo(), ItemView, nullptr); });
    EXPECT_EQ(List->Grid()->Model()->SearchText, "Б");
    EXPECT_TRUE(List->RemoveButton()->GetHidden());
    EXPECT_EQ(List->Grid()->Options(), TVpsGrid::ReadOnly);
    // The flag is a plain field and changes no existing grid; the next Configure builds one that
    // reads it. The options then go from 1 to 1 | 2 = 3.
    List->Ordered = true;
    VfcInTransaction(Server, [&] { List->Configure(&TTestItem::StaticClassInfo(), ItemView, nullptr); });
    EXPECT_EQ(List->Grid()->Options(), TVpsGrid::ReadOnly | TVpsGrid::StyledRows);
    // Nothing configured: no grid, no find field.
    VfcInTransaction(Server, [&] { List->Configure(nullptr, nullptr, nullptr); });
    EXPECT_EQ(List->Grid(), nullptr);
    EXPECT_TRUE(List->FindEditor()->GetHidden());
}

TEST_F(UnitListsAndPanes, AFilterNarrowsAndHighlightsTheListAndAllRemovesIt)
{
    VfcInTransaction(Server, [&] { List->Configure(&TTestItem::StaticClassInfo(), nullptr, nullptr); });
    EXPECT_FALSE(List->FilterEditor()->GetDisabled());
    // No explicit Configure follows: the pick alone has to select the filter, narrow the rows and
    // set the highlight.
    Pick(List->FilterEditor(), BigValues);
    EXPECT_EQ(List->SelectedFilter(), BigValues);
    EXPECT_EQ(Shown(), (std::vector<TObject*>{B, C}));
    EXPECT_TRUE(List->Grid()->Model()->Highlighted);
    // The filter follows the store: a value that grows joins the list.
    SetValue(A, 9);
    // With value 9 the first item now passes the filter. It joins behind the rows already shown,
    // hence B, C, A and not A, B, C.
    EXPECT_EQ(Shown(), (std::vector<TObject*>{B, C, A}));
    Pick(List->FilterEditor(), nullptr);
    EXPECT_EQ(List->SelectedFilter(), nullptr);
    // Only the count is compared, which leaves the row order after removing the filter open.
    EXPECT_EQ(Shown().size(), 3u);
    EXPECT_FALSE(List->Grid()->Model()->Highlighted);
}

struct TRefuseB : TVpsSoUnitListController {
    bool AcceptInstance(TObject* instance, TObject*) override
    {
        // The class test comes first so that the cast is reached only for test items; objects of
        // other classes are accepted.
        return !instance->Is<TTestItem>() || static_cast<TTestItem*>(instance)->Name != "Б";
    }
    void Update() override {}
};

TEST_F(UnitListsAndPanes, AControllerKeepsRefusedObjectsOutAndTheSettingFollowsTheChoice)
{
    // The controller lives on the stack while the list belongs to the fixture and outlives it, so
    // it is detached before the test body ends.
    TRefuseB controller;
    VfcInTransaction(Server, [&] {
        // Attached before Configure, so the first grid is already built with the controller's
        // refusals.
        List->SetController(&controller);
        List->Configure(&TTestItem::StaticClassInfo(), nullptr, nullptr);
    });
    EXPECT_EQ(Shown(), (std::vector<TObject*>{A, C}));

    auto* setting = VfcInTransaction(DomainClient, [&] {
        return DomainClient.AddInstance(std::make_unique<TVpsSoConfigurationUnitList>());
    });
    // The new setting names no view. The list falls back to the item view and writes that choice
    // into the setting.
    VfcInTransaction(Server, [&] { List->SetView(&TTestItem::StaticClassInfo(), setting); });
    EXPECT_EQ(setting->View, ItemView) << "the view shown is saved";
    Pick(List->FilterEditor(), BigValues);
    EXPECT_EQ(setting->Filter, BigValues);
    // The filter and the controller both have to accept a row: the filter leaves B and C, the
    // controller refuses B, and C remains.
    EXPECT_EQ(Shown(), (std::vector<TObject*>{C}));
    VfcInTransaction(Server, [&] { List->SetController(nullptr); });
    EXPECT_EQ(controller.UnitList(), nullptr);
}

// ---------------------------------------------------------------------------
// The pane manager

class TUnitListFormManager : public TVpsFormManager {
public:
    using TVpsFormManager::TVpsFormManager;

protected:
    TVpsForm* CreateFormFor(TObject* instance) override { return new TVpsForm(*this, instance, TVpsForm::ModeEdit); }
};

// Maps the selected folder to the class the list shows and counts the calls, so a test can tell
// how often a folder change got through.
class TTestModeController : public TVpsSoModeController {
public:
    using TVpsSoModeController::TVpsSoModeController;
    // Both nodes have to be set before Start(): while Items is null, an empty tree selection would
    // compare equal to it and show the items.
    TVpsTreeNode* Items = nullptr;
    TVpsTreeNode* Groups = nullptr;
    int Changes = 0;

protected:
    void TreeNodeChanged() override
    {
        ++Changes;
        TVpsTreeNode* node = Tree().SelectedNode();
        // A node other than these two gives a null class, which empties the list.
        const ClassInfo* cls = node == Items    ? &TTestItem::StaticClassInfo()
                               : node == Groups ? &TTestGroup::StaticClassInfo()
                                                : nullptr;
        UnitList().Configure(cls, nullptr, nullptr);
    }
};

class PaneManager : public UnitListsAndPanes {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the controller below takes its list and the
        // pane its form.
        UnitListsAndPanes::SetUp();
        VfcInTransaction(Server, [&] {
            Tree = std::make_unique<TVpsTree>(Application(), TVpsTreeNode::StaticClassInfo());
            Pane = std::make_unique<TVpsDetailPane>(Application(), std::make_unique<TUnitListFormManager>(*Form));
            Controller = std::make_unique<TTestModeController>(Application(), Tree.get(), List.get(), Pane.get(), 1);
            Controller->Items = TVpsTreeNode::Create(*Tree, nullptr, "Элементы", nullptr, 0);
            Controller->Groups = TVpsTreeNode::Create(*Tree, nullptr, "Группы", nullptr, 1);
            // Selecting before Start() lets the controller begin with a folder, so the tests find
            // three rows without choosing one.
            Tree->SelectNode(Controller->Items);
            Controller->Start();
        });
    }
    void TearDown() override
    {
        VfcInTransaction(Server, [&] {
            // The controller holds plain pointers to the tree, list and pane, so it is released
            // before them.
            Controller.reset();
            Pane.reset();
            Tree.reset();
        });
        // Comes last because it releases the list and form and then expects no model objects at
        // all.
        UnitListsAndPanes::TearDown();
    }
    // The renderer selects the row of the object (nil: none).
    void Choose(TObject* instance)
    {
        // Needs a configured list, as the grid is used unchecked. A null row clears the selection,
        // which is how the tests empty the pane.
        TVpsGrid* grid = List->Grid();
        TVpsItem* row = instance ? grid->Rows()->FindItemByInstance(instance) : nullptr;
        VfcInTransaction(Renderer, [&] {
            grid->Model()->SelectedItem = row ? static_cast<TVpsGridItem*>(row)->Row() : nullptr;
            Renderer.UpdateInstance(grid->Model());
        });
    }
    void ChooseFolder(TVpsTreeNode* node)
    {
        VfcInTransaction(Renderer, [&] {
            Tree->Model()->SelectedNode = node->ModelNode();
            Renderer.UpdateInstance(Tree->Model());
        });
    }
    // The result follows the order of Forms(), so tests with two open forms compare only the size.
    std::vector<TObject*> OpenObjects() const
    {
        std::vector<TObject*> open;
        for (TVpsForm* form : Pane->FormManager().Forms()) open.push_back(form->WatchedOriginal());
        return open;
    }

    std::unique_ptr<TVpsTree> Tree;
    std::unique_ptr<TVpsDetailPane> Pane;
    std::unique_ptr<TTestModeController> Controller;
};

TEST_F(PaneManager, SelectingRowsOpensTheirFormsAndClosesUnpinnedUnchangedOnes)
{
    EXPECT_EQ(Shown().size(), 3u);
    Choose(A);
    EXPECT_EQ(OpenObjects(), std::vector<TObject*>{A});
    // The first form is neither pinned nor changed, so opening the second one closes it.
    Choose(B);
    EXPECT_EQ(OpenObjects(), std::vector<TObject*>{B});
    Choose(nullptr);
    EXPECT_EQ(Pane->ActivePage(), nullptr);
    EXPECT_TRUE(OpenObjects().empty()) << "clearing the pane closes what can close";
}

TEST_F(PaneManager, ActivatingAFormsPageReselectsItsFolderAndRow)
{
    Choose(B);
    TVpsForm* form = Pane->FormManager().Forms().front();
    // The pin keeps this form open when another row is chosen; without it the later page
    // activation would have no page to return to.
    VfcInTransaction(Server, [&] { form->PinToggle()->SetChecked(true); });
    ChooseFolder(Controller->Groups);
    EXPECT_EQ(Shown(), std::vector<TObject*>{North});
    Choose(North);
    EXPECT_EQ(OpenObjects().size(), 2u) << "the pinned form stays";
    // Taken just before the activation, so the check below counts only the folder change that the
    // activation causes.
    const int changes = Controller->Changes;

    // The user clicks the page of the pinned form while the other folder is selected; the tree and
    // list have to follow the form.
    VfcInTransaction(Renderer, [&] {
        Pane->Model()->ActivePage = Pane->PageOf(form)->Model();
        Renderer.UpdateInstance(Pane->Model());
    });
    EXPECT_EQ(Tree->SelectedNode(), Controller->Items);
    // Exactly one more call: the way back to the folder must not trigger a second round of tree
    // changes.
    EXPECT_EQ(Controller->Changes, changes + 1);
    EXPECT_EQ(List->GetSelectedInstance(), B);
    EXPECT_EQ(OpenObjects().size(), 2u) << "nothing reopened or closed";
    // The form remembers the folder it was opened from, even though another folder was selected in
    // between.
    EXPECT_EQ(Controller->FolderOf(form), Controller->Items->ModelNode());
}

} // namespace
} // namespace Vek
