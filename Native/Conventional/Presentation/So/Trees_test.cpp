/*
 * Drives the navigation tree through a server and a renderer and checks the outcome on the model
 * nodes: which kinds a mask yields, where each node hangs, its order and caption, and how a
 * selection travels in both directions. A test calls Make before it touches Tree, which is null
 * until then; Node and Select look kinds up in that tree. Changes counts the selection
 * notifications since the tree was made.
 */
#include "Native/Conventional/Presentation/So/Trees.h"

#include <gtest/gtest.h>

#include <map>

#include "Frameworks/Presentation/Icons.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"

namespace Vek::Testing {
namespace {

class TreePane : public ServerFixture {
protected:
    std::unique_ptr<TVfhNativeSoTreePane> Tree;
    int Changes = 0;

    void OnChanged(TVpsTree*) { ++Changes; }

    void Make(std::uint32_t mask, const TVfhNativeSoTreePane::TOrderValues* orders = nullptr)
    {
        // Server controls are built inside an open transaction. The handler is bound only after
        // the constructor returns, so a notification raised while building would not be counted.
        VfcInTransaction(Server, [&] {
            Tree = orders ? std::make_unique<TVfhNativeSoTreePane>(Root(), *orders, mask)
                          : std::make_unique<TVfhNativeSoTreePane>(Root(), mask);
            Tree->OnSelectionChanged = Delegate<void(TVpsTree*)>::Bind<&TreePane::OnChanged>(this);
        });
    }
    ~TreePane() override
    {
        // The pane is destroyed in a transaction as well, so it goes here, while the base
        // fixture's Server still exists, and not with the implicit destruction of the member.
        VfcInTransaction(Server, [&] { Tree.reset(); });
    }
    TVfpTreeNode* Node(std::uint8_t kind) const
    {
        auto* node = Tree->FindKind(kind);
        return node ? node->ModelNode() : nullptr;
    }
    void Select(std::uint8_t kind)
    {
        VfcInTransaction(Server, [&] { Tree->SelectKind(kind); });
    }
};

TEST_F(TreePane, BuildsTheFoldersOfTheMaskUnderTheirParents)
{
    // The mask sets bits 2 to 8, 10 to 15, 18, 19, 21 and 22: 7 + 6 + 2 + 2 = 17 nodes. Bit 9 is
    // clear, so other tests with this mask use 9 as a kind not shown.
    Make(0x006CFDFC);
    EXPECT_EQ(Tree->Nodes().Count(), 17u);
    EXPECT_EQ(CountModel<TVfpTreeNode>(), 17u);
    EXPECT_TRUE(Tree->Model()->Ordered);

    TVfpTreeNode* modules = Node(2);
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(modules->Caption, "Модули расширения");
    EXPECT_TRUE(modules->Expanded);
    EXPECT_EQ(modules->Parent, nullptr);
    std::map<std::uint8_t, bool> underModules;
    for (TVpsItem* item : Tree->Nodes().GetItems()) {
        auto* node = static_cast<TVfhNativeSoTreePane::TNode*>(item);
        TVfpTreeNode* model = node->ModelNode();
        // Kind 2 has no parent and so gets false here, like the other top-level kinds.
        underModules[node->Kind()] = model->Parent == modules;
        EXPECT_EQ(model->Order, node->Kind());
        EXPECT_EQ(model->Color, 0x20000000);
        EXPECT_EQ(model->Tree, Tree->Model());
        ASSERT_NE(model->Icon, nullptr);
        EXPECT_EQ(model->Icon->ResourceName, VfhNativeSoTreeKind(node->Kind()).IconId);
        EXPECT_FALSE(model->Icon->Modified);
    }
    const std::map<std::uint8_t, bool> expected = {
        {2, false}, {3, true},   {4, true},   {5, true},   {6, true},   {7, true},
        {8, true},  {10, true},  {11, false}, {12, false}, {13, false}, {14, false},
        {15, false}, {18, false}, {19, false}, {21, false}, {22, false}};
    EXPECT_EQ(underModules, expected);
    // Only a parent with children is expanded.
    EXPECT_FALSE(Node(11)->Expanded);
    EXPECT_EQ(Node(10)->Caption, "GSM/GPRS модули");
    EXPECT_EQ(Node(22)->Caption, "Брелоки");
}

TEST_F(TreePane, SharedCaptionsAndAChildWithoutItsParent)
{
    // Kind 7 and 23 share caption and icon, 9 and 10 too; kind 26 uses the
    // keyboards' icon. Without kind 2 its children stand at the top level.
    Make((1u << 7) | (1u << 9) | (1u << 10) | (1u << 23) | (1u << 26));
    EXPECT_EQ(Tree->Nodes().Count(), 5u);
    for (std::uint8_t kind : {7, 9, 10, 23, 26}) EXPECT_EQ(Node(kind)->Parent, nullptr) << int(kind);
    EXPECT_EQ(Node(7)->Caption, Node(23)->Caption);
    EXPECT_EQ(Node(7)->Icon, Node(23)->Icon);
    EXPECT_EQ(Node(9)->Caption, Node(10)->Caption);
    EXPECT_EQ(Node(26)->Caption, "Считыватели");
    EXPECT_EQ(Node(26)->Icon, Node(7)->Icon);
}

TEST_F(TreePane, BitsOutsideTheCatalogueMakeNoNode)
{
    // Seven bits are set: 0, 25 and 27 to 31. Kind 0 means no node and the catalogue ends at 26,
    // so only 25 is left.
    Make(0xF8000001u | (1u << 25));
    EXPECT_EQ(Tree->Nodes().Count(), 1u);
    EXPECT_EQ(Node(25)->Caption, "Журнал событий");
}

TEST_F(TreePane, OrderValuesSetTheSiblingOrderButNotTheParents)
{
    TVfhNativeSoTreePane::TOrderValues orders{};
    orders.fill(-99); // not read outside the mask
    // The values reverse the catalogue's order: 4 (1) goes before 3 (2) among the children, and 12
    // (10) before 2 (30) at the top. Kind 2 must still become the parent although its value is the
    // highest.
    orders[2] = 30;
    orders[3] = 2;
    orders[4] = 1;
    orders[12] = 10;
    Make((1u << 2) | (1u << 3) | (1u << 4) | (1u << 12), &orders);
    EXPECT_EQ(Node(2)->Order, 30);
    EXPECT_EQ(Node(3)->Order, 2);
    EXPECT_EQ(Node(4)->Order, 1);
    EXPECT_EQ(Node(12)->Order, 10);
    EXPECT_EQ(Node(3)->Parent, Node(2));
    EXPECT_EQ(Node(4)->Parent, Node(2));
}

TEST_F(TreePane, SelectingAKindAndClearingTheSelection)
{
    Make(0x006CFDFC);
    EXPECT_EQ(Tree->GetSelectedKind(), 0);
    // Collapse the parent first: selecting a child opens it again.
    VfcInTransaction(Server, [&] { Tree->FindKind(2)->SetExpanded(false); });

    Select(5);
    EXPECT_EQ(Tree->GetSelectedKind(), 5);
    EXPECT_EQ(Tree->Model()->SelectedNode, Node(5));
    EXPECT_TRUE(Node(2)->Expanded);
    EXPECT_EQ(Changes, 1);

    Select(5);
    EXPECT_EQ(Changes, 1);

    // A kind without a node clears the selection, and going from 5 to nothing counts as a change.
    Select(9); // not in the mask
    EXPECT_EQ(Tree->GetSelectedKind(), 0);
    EXPECT_EQ(Tree->Model()->SelectedNode, nullptr);
    EXPECT_EQ(Changes, 2);

    // Nothing to 12 and back to nothing makes two changes, from 2 to 4; the next Select(0) finds
    // nothing selected and adds none.
    Select(12);
    Select(0);
    EXPECT_EQ(Tree->GetSelectedKind(), 0);
    EXPECT_EQ(Tree->Model()->SelectedNode, nullptr);
    EXPECT_EQ(Changes, 4);
    Select(0);
    EXPECT_EQ(Changes, 4);
}

TEST_F(TreePane, TheRenderersSelectionReachesTheServer)
{
    Make(0x006CFDFC);
    // The selection is written in the renderer's transaction, so the server's tree has to take it
    // over from the updated model and notify once.
    VfcInTransaction(Renderer, [&] {
        Tree->Model()->SelectedNode = Node(13);
        Renderer.UpdateInstance(Tree->Model());
    });
    EXPECT_EQ(Tree->GetSelectedKind(), 13);
    EXPECT_EQ(Changes, 1);
}

TEST_F(TreePane, RenamingAKind)
{
    Make(0x006CFDFC);
    // Kinds 0 and 9 have no node here, so these two calls must leave the other captions as the
    // catalogue has them, which the loop below checks.
    VfcInTransaction(Server, [&] {
        Tree->SetKindCaption(14, "Пользователи");
        Tree->SetKindCaption(0, "Никто");
        Tree->SetKindCaption(9, "Не показан");
    });
    EXPECT_EQ(Node(14)->Caption, "Пользователи");
    EXPECT_EQ(Tree->FindKind(9), nullptr);
    for (TVpsItem* item : Tree->Nodes().GetItems()) {
        auto* node = static_cast<TVfhNativeSoTreePane::TNode*>(item);
        if (node->Kind() != 14) {
            EXPECT_EQ(node->ModelNode()->Caption, VfhNativeSoTreeKind(node->Kind()).Caption);
        }
    }
}

} // namespace
} // namespace Vek::Testing
