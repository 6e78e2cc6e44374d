/*
 * Checks the presentation model through its built catalogue and through live stores. The first
 * tests compare metadata with the C++ class tree and follow deletions along the references between
 * objects. The fixture tests write through one client and observe through another, which shows
 * what a transaction reports to other users of the store. The last test needs no store, as it
 * looks at constructor defaults and small setters on plain objects.
 */
#include "Frameworks/Presentation/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Bars.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Events.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/Presentation/Pages.h"
#include "Frameworks/Presentation/Splitters.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/Presentation/Trees.h"

namespace Vek {
namespace {

// Keeps the order in which the metadata lists its attributes, because the tests compare order as
// well as content.
std::vector<std::string> AttributeNames(const TVfcMetadataClass& c)
{
    std::vector<std::string> names;
    for (const TVfcMetadataAttribute* a : c.Attributes()) names.push_back(a->Name());
    return names;
}

// Walks the finished catalogue and checks that lookup by class, lookup by name and the parent
// links agree with the ClassInfo of each entry, then pins the full attribute lists of two classes.
TEST(PresentationCatalogue, AnswersEveryModelClassByClassAndByNameWithItsAncestorsAttributesFirst)
{
    auto catalogue = BuildPresentationCatalogue();
    EXPECT_EQ(catalogue->Version(), (TVfcVersion{3, 25, 5074}));
    // The catalogue's own root class comes first, then the 103 model classes.
    ASSERT_EQ(catalogue->Classes().size(), 104u);
    for (const TVfcMetadataClass* c : catalogue->Classes()) {
        const ClassInfo& cls = c->InstanceClass();
        EXPECT_EQ(catalogue->GetMetadataByInstanceClass(&cls), c) << cls.Name();
        TVfcMetadataClass* byName = nullptr;
        ASSERT_TRUE(catalogue->TryGetMetadataByName(cls.Name(), byName)) << cls.Name();
        EXPECT_EQ(byName, c);
        // Linked to the metadata of its parent class, whose attributes it lists first.
        if (&cls == &TObject::StaticClassInfo()) continue;
        ASSERT_TRUE(c->Parent()) << cls.Name();
        EXPECT_EQ(&c->Parent()->InstanceClass(), cls.Parent()) << cls.Name();
        // The parent's list has to be a prefix of the class's own list. The size check comes first
        // because std::equal with three iterators would read past the end of a shorter second
        // list.
        const auto own = AttributeNames(*c), inherited = AttributeNames(*c->Parent());
        ASSERT_GE(own.size(), inherited.size());
        EXPECT_TRUE(std::equal(inherited.begin(), inherited.end(), own.begin())) << cls.Name();
    }

    TVfcMetadataClass* form = catalogue->GetMetadataByInstanceClass(&TVfpForm::StaticClassInfo());
    // Five names come from TVfpControl, none from TVfpContainer, one (Control) from
    // TVfpSimpleContainer, and Caption and Icon complete the eight.
    EXPECT_EQ(AttributeNames(*form), (std::vector<std::string>{"Parent", "Hidden", "Locked", "Disabled",
                                                               "OccupyRestSpace", "Control", "Caption", "Icon"}));
    TVfcMetadataClass* item = catalogue->GetMetadataByInstanceClass(&TVfpToolItem::StaticClassInfo());
    EXPECT_EQ(AttributeNames(*item), (std::vector<std::string>{"Parent", "Hidden", "Locked", "Disabled",
                                                               "OccupyRestSpace", "Caption", "ShowCaption", "Hint",
                                                               "Icon", "Order", "ShortCut"}));
    TVfcMetadataClass* name = nullptr;
    // The name is written in lower case on purpose: lookup by name ignores case.
    EXPECT_TRUE(catalogue->TryGetMetadataByName("tvfpeditcontrolvalidationmessage", name));
    EXPECT_FALSE(catalogue->TryGetMetadataByName("TVfpNothing", name));
}

TEST(PresentationCatalogue, ReferenceKindsDecideWhatGoesWithADeletedObject)
{
    TVfcStorage store(BuildPresentationCatalogue());
    // Declared after the store it uses, so it is destroyed before the store.
    TVfcStorageClient client(store);
    TVfpForm* form = nullptr;
    TVfpSplitter* splitter = nullptr;
    TVfpGrid* grid = nullptr;
    TVfpIcon* icon = nullptr;
    VfcInTransaction(client, [&] {
        icon = client.AddInstance(std::make_unique<TVfpIcon>());
        auto owned = std::make_unique<TVfpForm>();
        // Set before the form is inserted, so the reference is part of the new instance and needs
        // no UpdateInstance.
        owned->Icon = icon;
        form = client.AddInstance(std::move(owned));
        splitter = client.AddInstance(std::make_unique<TVfpSplitter>());
        grid = client.AddInstance(std::make_unique<TVfpGrid>());
        auto* row = client.AddInstance(std::make_unique<TVfpGridItem>(grid));
        auto* column = client.AddInstance(std::make_unique<TVfpGridField>(grid));
        client.AddInstance(std::make_unique<TVfpGridItemField>(row, column));
        client.AddInstance(std::make_unique<TVfpGridDoubleClickEvent>(grid, row));
        form->SetControl(client, splitter);
        splitter->SetFirstControl(client, grid);
    });
    // Icon, form, splitter, grid, row, column, cell and double-click event make eight; asking for
    // the root model class also returns instances of derived classes.
    EXPECT_EQ(client.GetInstances(TVfpObject::StaticClassInfo()).size(), 8u);

    // The icon goes alone: the form's reference is cleared.
    VfcInTransaction(client, [&] { client.DeleteInstance(icon); });
    EXPECT_EQ(form->Icon, nullptr);
    // The form takes its content (owned), the content's parts and everything
    // that points to them through an owner link.
    VfcInTransaction(client, [&] { client.DeleteInstance(form); });
    // Seven objects were left after the icon. Deleting the form reaches the splitter and grid as
    // owned children, and the row, column, cell and event go with the grid they belong to.
    EXPECT_TRUE(client.GetInstances(TVfpObject::StaticClassInfo()).empty());
}

// Fixture with one store and two clients, so that a change made by Writer is seen by Reader the
// way another user of the store would see it.
class ModelBase : public ::testing::Test {
protected:
    // Has to stay the first member: the clients are constructed from it and, as members are
    // destroyed in reverse order, are gone before it.
    TVfcStorage Store{BuildPresentationCatalogue()};
    TVfcStorageClient Writer{Store};
    TVfcStorageClient Reader{Store};
    std::vector<TObject*> Changed;

    void OnChanged(TObject*, const TVfcNotification& n) { Changed.push_back(n.Instance); }
    // Subscribes to changes of model objects, not to insertions. Tests call it after their setup,
    // so that Changed holds just the step under test.
    void Listen()
    {
        TVfcSubscription subscription;
        Reader.Notifier().Subscribe(
            TVfcSubscriptionParameters::Create(nullptr, &TVfpObject::StaticClassInfo(), vfcInstanceChanged, 2, false,
                                               nullptr, TVfcNotificationHandler::Bind<&ModelBase::OnChanged>(this)),
            subscription);
    }
    // Inserts a default-constructed object in a transaction of its own. The store owns it; the
    // returned pointer is for use by the test.
    template <class T>
    T* Add()
    {
        return VfcInTransaction(Writer, [&] { return Writer.AddInstance(std::make_unique<T>()); });
    }
};

TEST_F(ModelBase, ReplacingAChildRecordsBothChildrenAndTheContainerInOneTransaction)
{
    auto* page = Add<TVfpPage>();
    auto* first = Add<TVfpGrid>();
    auto* second = Add<TVfpTree>();
    VfcInTransaction(Writer, [&] { page->SetControl(Writer, first); });
    Listen();

    // Setting the same child again returns before any UpdateInstance call, so Reader hears
    // nothing.
    VfcInTransaction(Writer, [&] { page->SetControl(Writer, first); });
    EXPECT_TRUE(Changed.empty());

    VfcInTransaction(Writer, [&] { page->SetControl(Writer, second); });
    EXPECT_EQ(first->Parent, nullptr);
    EXPECT_EQ(second->Parent, page);
    EXPECT_EQ(page->Control, second);
    // Sorting both lists leaves the order of notifications out of the comparison, while still
    // requiring exactly one record per object: the old child, the new child and the page.
    std::sort(Changed.begin(), Changed.end());
    std::vector<TObject*> expected{page, first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Changed, expected);

    // A control that still has a parent must be detached first; the failed
    // transaction leaves the model as it was.
    auto* other = Add<TVfpPage>();
    // The assertion fires before any field is written, which is why both pointers checked below
    // still have their earlier values.
    EXPECT_THROW(VfcInTransaction(Writer, [&] { other->SetControl(Writer, second); }), EAssertionFailed);
    EXPECT_EQ(other->Control, nullptr);
    EXPECT_EQ(second->Parent, page);
}

TEST_F(ModelBase, ControlsAndTheirPartsLieInsideEveryContainerAboveThem)
{
    auto* form = Add<TVfpForm>();
    auto* splitter = Add<TVfpSplitter>();
    auto* page = Add<TVfpPage>();
    auto* tree = Add<TVfpTree>();
    auto* sibling = Add<TVfpGrid>();
    // Builds the chain form, splitter, page, tree, with the grid as the second child of the
    // splitter. The grid is therefore beside the tree's path to the form, not on it.
    VfcInTransaction(Writer, [&] {
        form->SetControl(Writer, splitter);
        splitter->SetFirstControl(Writer, page);
        splitter->SetSecondControl(Writer, sibling);
        page->SetControl(Writer, tree);
    });
    auto* node = VfcInTransaction(Writer, [&] {
        auto n = std::make_unique<TVfpTreeNode>();
        n->Tree = tree;
        return Writer.AddInstance(std::move(n));
    });

    // A new grid has no parent, so the walk ends at once.
    EXPECT_FALSE(Add<TVfpGrid>()->IsChildOf(form));
    for (const TObject* ancestor : {static_cast<const TObject*>(page), static_cast<const TObject*>(splitter),
                                    static_cast<const TObject*>(form)})
        EXPECT_TRUE(tree->IsChildOf(ancestor));
    EXPECT_FALSE(tree->IsChildOf(sibling));
    EXPECT_TRUE(node->IsChildOf(tree));
    EXPECT_TRUE(node->IsChildOf(form));
    // An object does not count as lying inside itself; the form has no parent to ask.
    EXPECT_FALSE(form->IsChildOf(form));

    // Tool groups and items skip their direct parent.
    TVfpToolSection section(page, 0, true);
    TVfpToolGroup group(&section, 1);
    TVfpToolItem button(&group);
    EXPECT_TRUE(section.IsChildOf(page));
    // The section is the group's direct parent, yet the answer is no, while the page above it
    // answers yes.
    EXPECT_FALSE(group.IsChildOf(&section));
    EXPECT_TRUE(group.IsChildOf(page));
    EXPECT_FALSE(button.IsChildOf(&group));
    EXPECT_TRUE(button.IsChildOf(form));
    // These three live on the stack, outside the store, and are unlinked before they are
    // destroyed.
    section.Parent = group.Parent = button.Parent = nullptr;
}

TEST(ModelClasses, ConstructorsSetTheDocumentedDefaults)
{
    TVfpGridField column;
    EXPECT_EQ(column.SortingIndex, -1);
    EXPECT_EQ(column.GroupingIndex, -1);
    EXPECT_TRUE(column.Visible);
    EXPECT_EQ(column.EditorClass, &TVfpEditorString::StaticClassInfo());
    TVfpGridItem row;
    EXPECT_EQ(row.BackgroundColor, 0xFFFFFF);
    EXPECT_EQ(row.TextColor, 0);
    EXPECT_EQ(row.FontSize, 8);
    EXPECT_FALSE(row.Highlighted || row.Italic);
    EXPECT_EQ(TVfpGrid().ItemTextMaxLineCount, 4);
    EXPECT_EQ(TVfpPage().Color, 0x20000000);
    EXPECT_EQ(TVfpTreeNode().Color, 0xFFFFFF);
    EXPECT_TRUE(TVfpExplorerBarItem().Collapsable);

    TVfpToolButtonSaveAs save;
    // The button's Disabled flag follows its control: set while there is none, cleared once one is
    // assigned, set again when it is removed.
    EXPECT_TRUE(save.Disabled);
    TVfpGrid grid;
    save.SetControl(&grid);
    EXPECT_FALSE(save.Disabled);
    save.SetControl(nullptr);
    EXPECT_TRUE(save.Disabled);

    // A quarter of 60 is 15 and double is 120.
    EXPECT_EQ(TVfpToolEditor::ScaledWidth(60, TVfpToolEditor::SizeQuarter), 15);
    EXPECT_EQ(TVfpToolEditor::ScaledWidth(60, TVfpToolEditor::SizeDouble), 120);

    TVfpAction action("", false, "Группа", "Главная", 1, true);
    // Both controls are enabled themselves but share a disabled action. OwnEnabled looks at the
    // control's own flag and gives true; RunsAction needs both flags and gives false.
    TVfpActionControl own(&action, TVfpActionControl::OwnEnabled, "", nullptr, true, "", nullptr, 0, false, true, 100);
    TVfpActionControl follows(&action, TVfpActionControl::RunsAction, "", nullptr, true, "", nullptr, 0, false, true,
                              100);
    EXPECT_TRUE(own.IsEnabled());
    EXPECT_FALSE(follows.IsEnabled());
    EXPECT_THROW(TVfpActionControl(nullptr, 1, "", nullptr, true, "", nullptr, 0, false, true, 0), EAssertionFailed);
}

} // namespace
} // namespace Vek
