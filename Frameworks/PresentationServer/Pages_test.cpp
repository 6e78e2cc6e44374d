/*
 * Drives page lists, trees, splitters and dialogs from two sides and checks that control and model
 * end up in agreement. Work done in a Server transaction stands for the application; writes in a
 * Renderer transaction stand for the user, whose change reaches the controls through the shared
 * model. The reactions have run by the time VfcInTransaction returns, so the expectations follow
 * it directly. Counting model objects of a class afterwards shows whether a control took its model
 * and its contents with it. The last test builds dialog models and results directly, with no
 * storage around them.
 */
#include "Frameworks/PresentationServer/Pages.h"

#include <gtest/gtest.h>

#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Dialogs.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

// Form owns the control under test. SetChild takes a unique_ptr, so the tests keep raw pointers,
// which are good until that child is replaced or the form goes.
class LayoutControls : public Testing::PresentationFixture {
protected:
    void SetUp() override
    {
        Form = MakeMainForm(DomainClient);
    }
    // Destroying the form destroys the hosted controls and removes their models from the storage,
    // so it is done here in a Server transaction instead of being left to the member's destructor.
    void TearDown() override { VfcInTransaction(Server, [&] { Form.reset(); }); }
    TVpsApplication& Application() { return *Form->Application(); }

    // A page list of four pages (Orders 0..3) hosted by the form.
    TVpsPageList* FourPages(std::uint8_t options = 0)
    {
        return VfcInTransaction(Server, [&] {
            auto list = std::make_unique<TVpsPageList>(Application(), 0, options);
            TVpsPageList* raw = list.get();
            for (const char* caption : {"Первая", "Вторая", "Третья", "Четвёртая"}) {
                TVpsPage* page = TVpsPage::Create(*raw, caption, nullptr);
                // A grid in each page lets a test tell from the number of TVfpGrid models whether
                // a page's content was freed along with the page.
                page->SetChild(std::make_unique<Testing::TTestGridControl>(Application()));
            }
            // Ownership passes to the form here; raw stays valid because the list object itself
            // does not move.
            Form->SetChild(std::move(list));
            return raw;
        });
    }
    // Looks pages up by the Order in their models, not by position among the items, so a page
    // keeps its number after another one is deleted. The items are wrappers whose Control() is the
    // page; the casts are unchecked and rely on the list holding nothing else. Gives nullptr when
    // no page has the order, which callers dereference without a check, so they must ask for an
    // order that exists.
    static TVpsPage* PageByOrder(TVpsPageList& list, std::int32_t order)
    {
        for (TVpsItem* item : list.Pages().GetItems()) {
            auto* page = static_cast<TVpsPage*>(static_cast<TVpsItemControl*>(item)->Control());
            if (page->Model()->Order == order) return page;
        }
        return nullptr;
    }
    // Acts as the user's side: the field is written straight into the model, and UpdateInstance
    // reports the object as changed so that the server's list can react.
    void RendererHides(TVpsPage* page)
    {
        VfcInTransaction(Renderer, [&] {
            page->Model()->Hidden = true;
            Renderer.UpdateInstance(page->Model());
        });
    }

    std::unique_ptr<TVpsMainForm> Form;
};

TEST_F(LayoutControls, HidingTheActivePageHandsTheActivityToItsNeighbour)
{
    TVpsPageList* list = FourPages();
    VfcInTransaction(Server, [&] { list->SetActivePage(PageByOrder(*list, 1)); });
    EXPECT_EQ(list->Model()->ActivePage, PageByOrder(*list, 1)->Model());

    // The other visible pages have orders 0, 2 and 3. The smallest above 1 is 2, so that page
    // takes over rather than page 0.
    RendererHides(PageByOrder(*list, 1));
    EXPECT_EQ(list->ActivePage(), PageByOrder(*list, 2));
    EXPECT_EQ(list->Model()->ActivePage, PageByOrder(*list, 2)->Model());

    VfcInTransaction(Server, [&] { list->SetActivePage(PageByOrder(*list, 3)); });
    // Nothing lies above 3, so the search turns downwards. Page 1 is still hidden, which leaves 0
    // and 2, and the largest of them is 2.
    RendererHides(PageByOrder(*list, 3));
    EXPECT_EQ(list->ActivePage(), PageByOrder(*list, 2));

    // A page that becomes visible while none is active becomes active.
    VfcInTransaction(Server, [&] { list->SetActivePage(nullptr); });
    // Page 3 is still hidden from the step above, so clearing the flag is a real change, and it
    // comes while the list has no active page.
    VfcInTransaction(Renderer, [&] {
        PageByOrder(*list, 3)->Model()->Hidden = false;
        Renderer.UpdateInstance(PageByOrder(*list, 3)->Model());
    });
    EXPECT_EQ(list->ActivePage(), PageByOrder(*list, 3));
}

TEST_F(LayoutControls, ActivatingAHighlightedPageClearsTheHighlightAndTheRenderersChoiceIsFollowed)
{
    TVpsPageList* list = FourPages();
    struct TChanges {
        int Count = 0;
        void On(TVpsPageList*) { ++Count; }
    } changes;
    list->OnActivePageChanged = Delegate<void(TVpsPageList*)>::Bind<&TChanges::On>(&changes);
    TVpsPage* third = PageByOrder(*list, 2);
    // The highlight is set before the page is activated, so that the later check shows activation
    // taking it away.
    VfcInTransaction(Server, [&] {
        third->Model()->Highlighted = true;
        Server.UpdateInstance(third->Model());
    });
    // The choice is written into the model and SetActivePage is not called here; the list has to
    // pick it up from the change notification.
    VfcInTransaction(Renderer, [&] {
        list->Model()->ActivePage = third->Model();
        Renderer.UpdateInstance(list->Model());
    });
    EXPECT_EQ(list->ActivePage(), third);
    EXPECT_FALSE(third->Model()->Highlighted);
    // One choice gives one callback, even though following it also changes the page's own model by
    // clearing the highlight.
    EXPECT_EQ(changes.Count, 1);

    // Destroying the active page activates its neighbour.
    VfcInTransaction(Server, [&] { delete third; });
    // The deleted page had order 2, so the neighbour above it, 3, wins over 1. Deleting the page
    // directly also takes it out of the manager, whose count drops from 4 to 3, and its grid goes
    // with it.
    EXPECT_EQ(list->ActivePage(), PageByOrder(*list, 3));
    EXPECT_EQ(list->Pages().Count(), 3u);
    EXPECT_EQ(CountModel(TVfpPage::StaticClassInfo()), 3u);
    EXPECT_EQ(CountModel(TVfpGrid::StaticClassInfo()), 3u);
}

TEST_F(LayoutControls, ACloseRequestFreesThePageWhenTheListClosesPagesOnRequest)
{
    TVpsPageList* list = FourPages(TVpsPageList::ClosePagesOnRequest);
    // The options are bit flags: ClosePagesOnRequest is 0x08 and shares no bit with
    // AllowPagesReorder, 0x01, so asking for one must not switch on the other.
    EXPECT_TRUE(list->Model()->AllowPagesReorder == false);
    // Taken before the request because the page is gone afterwards; from then on the pointer
    // serves just for the lookup and must not be dereferenced.
    TVfpPage* closing = PageByOrder(*list, 0)->Model();
    VfcInTransaction(Renderer, [&] { Renderer.AddInstance(std::make_unique<TVfpCloseQueryEvent>(closing)); });
    EXPECT_EQ(list->Pages().Count(), 3u);
    EXPECT_FALSE(Renderer.ContainsInstance(closing));
    // The request is itself an object in the storage, so handling it has to remove it as well as
    // the page.
    EXPECT_EQ(CountModel(TVfpCloseQueryEvent::StaticClassInfo()), 0u);
}

TEST_F(LayoutControls, SelectingADeepNodeExpandsItsAncestorsAndWritesTheSelectionOnce)
{
    // The form takes the tree over, so the pointer is fetched back through Child(); the cast holds
    // because a TVpsTree was just placed there.
    auto* tree = VfcInTransaction(Server, [&] {
        Form->SetChild(std::make_unique<TVpsTree>(Application(), TVpsTreeNode::StaticClassInfo()));
        return static_cast<TVpsTree*>(Form->Child());
    });
    TVpsTreeNode *root = nullptr, *middle = nullptr, *leaf = nullptr, *other = nullptr;
    VfcInTransaction(Server, [&] {
        root = TVpsTreeNode::Create(*tree, nullptr, "Объект", nullptr, 0);
        middle = TVpsTreeNode::Create(*tree, root, "Раздел", nullptr, 0);
        leaf = TVpsTreeNode::Create(*tree, middle, "Зона", nullptr, 0);
        other = TVpsTreeNode::Create(*tree, nullptr, "Другой", nullptr, 1);
    });
    struct TSelections {
        int Count = 0;
        void On(TVpsTree*) { ++Count; }
    } selections;
    tree->OnSelectionChanged = Delegate<void(TVpsTree*)>::Bind<&TSelections::On>(&selections);
    // Listening starts after the nodes are built, so the notifications from creating them are not
    // counted.
    Testing::THeard renderer;
    renderer.Listen(Renderer, 2);

    VfcInTransaction(Server, [&] { tree->SelectNode(leaf); });
    EXPECT_EQ(tree->Model()->SelectedNode, leaf->ModelNode());
    EXPECT_TRUE(root->ModelNode()->Expanded);
    EXPECT_TRUE(middle->ModelNode()->Expanded);
    // Expansion covers the path above the selected node, root and middle, and leaves the node
    // itself as it was.
    EXPECT_FALSE(leaf->ModelNode()->Expanded);
    EXPECT_EQ(renderer.Count(tree->Model(), vfcInstanceChanged), 1);
    EXPECT_EQ(selections.Count, 1);
    VfcInTransaction(Server, [&] { tree->SelectNode(leaf); });
    EXPECT_EQ(selections.Count, 1);

    // The renderer's choice comes back as the server's selection.
    VfcInTransaction(Renderer, [&] {
        // The model already holds the new node when the server hears of it, so nothing is left to
        // write there, yet the selection callback still has to run, taking the count from 1 to 2.
        tree->Model()->SelectedNode = other->ModelNode();
        Renderer.UpdateInstance(tree->Model());
    });
    EXPECT_EQ(tree->SelectedNode(), other);
    EXPECT_EQ(selections.Count, 2);

    // A node goes with its subtree; the tree's nodes cleared leave no model node.
    VfcInTransaction(Server, [&] { tree->Nodes().FreeItem(middle); });
    // Freeing middle takes leaf with it: 4 nodes less 2 leaves root and other. Both pointers
    // dangle from here on.
    EXPECT_EQ(tree->Nodes().Count(), 2u);
    EXPECT_EQ(CountModel(TVfpTreeNode::StaticClassInfo()), 2u);
    // The selected node, other, is among those cleared, so the tree must also drop its selection
    // or it would keep a pointer to a freed node.
    VfcInTransaction(Server, [&] { tree->Nodes().Clear(); });
    EXPECT_EQ(tree->SelectedNode(), nullptr);
    EXPECT_EQ(CountModel(TVfpTreeNode::StaticClassInfo()), 0u);
}

TEST_F(LayoutControls, ASplitterReplacesAndFreesItsParts)
{
    auto* splitter = VfcInTransaction(Server, [&] {
        Form->SetChild(std::make_unique<TVpsSplitter>(Application(), TVfpSplitter::SideBySide,
                                                      TVfpSplitter::FirstFixed, true));
        return static_cast<TVpsSplitter*>(Form->Child());
    });
    VfcInTransaction(Server, [&] {
        splitter->SetFirstControl(std::make_unique<Testing::TTestGridControl>(Application()));
        splitter->SetSecondControl(std::make_unique<Testing::TTestGridControl>(Application()));
    });
    TVfpControl* firstModel = splitter->FirstControl()->GetModel();
    EXPECT_EQ(splitter->Model()->FirstControl, firstModel);
    EXPECT_EQ(firstModel->Parent, splitter->Model());
    // Two grids exist, a third comes in and the replaced one is freed, so the count below is 2
    // again.
    VfcInTransaction(Server, [&] { splitter->SetFirstControl(std::make_unique<Testing::TTestGridControl>(Application())); });
    EXPECT_FALSE(Renderer.ContainsInstance(firstModel));
    EXPECT_EQ(CountModel(TVfpGrid::StaticClassInfo()), 2u);

    // The user drags the splitter: only the model changes.
    Testing::THeard domain;
    // This splitter was made without a configuration id, so a drag must not cause any change on
    // the domain side.
    domain.Listen(DomainClient, 3);
    VfcInTransaction(Renderer, [&] {
        splitter->Model()->Position = -0.3;
        Renderer.UpdateInstance(splitter->Model());
    });
    EXPECT_TRUE(domain.Entries.empty());
    VfcInTransaction(Server, [&] { Form->SetChild(nullptr); });
    EXPECT_EQ(CountModel(TVfpGrid::StaticClassInfo()), 0u);
}

// ---------------------------------------------------------------------------

struct TAnswers {
    // Must be set before an answer can arrive, since On dereferences it.
    TVfcStorageAbstractClient* Client = nullptr;
    std::vector<std::uint8_t> Results;
    std::vector<std::int32_t> Depths;
    // Notes the client's transaction depth at the moment of the call, because the test can no
    // longer observe it once the transaction has ended.
    void On(TVpsDialogConfirmation*, std::uint8_t result)
    {
        Results.push_back(result);
        Depths.push_back(Client->Depth());
    }
};

TEST_F(LayoutControls, ASplitterWithAStoredConfigurationKeepsItsPositionInTheUsersSetting)
{
    // The setting must exist before the splitter is made, since the constructor takes the starting
    // position from it. The id 31 given here is the one the splitter is created with.
    auto* setting = VfcInTransaction(DomainClient, [&] {
        auto owned = std::make_unique<Testing::TTestSplitterSetting>();
        owned->Position = -0.25;
        auto* stored = DomainClient.AddInstance(std::move(owned));
        TVpsConfigurationObjectId::Create(DomainClient, stored, 31, "Разделитель", "", Current, true);
        return stored;
    });
    auto* splitter = VfcInTransaction(Server, [&] {
        Form->SetChild(std::make_unique<TVpsSplitter>(Application(), 31, 0, 0, true));
        return static_cast<TVpsSplitter*>(Form->Child());
    });
    EXPECT_EQ(splitter->Setting(), setting);
    // Both positions used here, -0.25 and -0.5, are exact in binary floating point, so comparing
    // without a tolerance is sound.
    EXPECT_EQ(splitter->Model()->Position, -0.25);
    VfcInTransaction(Renderer, [&] {
        splitter->Model()->Position = -0.5;
        Renderer.UpdateInstance(splitter->Model());
    });
    EXPECT_EQ(setting->Position, -0.5);
    // Without a configuration nothing is bound.
    auto* plain = VfcInTransaction(Server, [&] {
        // The five-argument constructor is used again, now with id 0, which means no binding; the
        // position then stays at the model's default, 0.0. The new child takes the place of the
        // bound splitter.
        Form->SetChild(std::make_unique<TVpsSplitter>(Application(), 0, 0, 0, true));
        return static_cast<TVpsSplitter*>(Form->Child());
    });
    EXPECT_EQ(plain->Setting(), nullptr);
    EXPECT_EQ(plain->Model()->Position, 0.0);
}

TEST_F(LayoutControls, EachConfirmationHearsOnlyItsOwnAnswerInsideATransactionOfItsClient)
{
    TAnswers first, second;
    first.Client = second.Client = &Server;
    std::unique_ptr<TVpsDialogConfirmation> a, b;
    VfcInTransaction(Server, [&] {
        a = std::make_unique<TVpsDialogConfirmation>(Application(), "Удалить?", vfpMessageInformation,
                                                     vfpButtonsYesNo, vfpDefaultNo,
                                                     TVpsDialogResultEvent::Bind<&TAnswers::On>(&first));
        b = std::make_unique<TVpsDialogConfirmation>(Application(), "Сохранить?", vfpMessageWarning,
                                                     vfpButtonsYesNoCancel, vfpDefaultYes,
                                                     TVpsDialogResultEvent::Bind<&TAnswers::On>(&second));
        // Only a is executed, which is why a single execute event is expected, but b exists too
        // and could wrongly react to the answer meant for a.
        a->Execute();
    });
    EXPECT_EQ(a->Model()->Message, "Удалить?");
    EXPECT_EQ(a->Model()->DefaultButton, vfpDefaultNo);
    EXPECT_EQ(CountModel(TVfpDialogExecuteEvent::StaticClassInfo()), 1u);

    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(a->Model(), vfpResultYes, nullptr));
    });
    EXPECT_EQ(first.Results, (std::vector<std::uint8_t>{vfpResultYes}));
    // A depth above 0 means the handler ran inside an open Server transaction, so it may change
    // models without opening its own.
    EXPECT_GT(first.Depths[0], 0);
    EXPECT_TRUE(second.Results.empty());
    EXPECT_EQ(CountModel(TVfpDialogResultEvent::StaticClassInfo()), 0u);

    // Without handler and without freeing nothing listens: the answer stays.
    auto silent = VfcInTransaction(Server, [&] {
        return std::make_unique<TVpsDialogConfirmation>(Application(), "Готово", vfpMessageInformation, vfpButtonsOk,
                                                        vfpDefaultOk);
    });
    EXPECT_FALSE(silent->Listening());
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(silent->Model(), vfpResultAccepted, nullptr));
    });
    EXPECT_EQ(CountModel(TVfpDialogResultEvent::StaticClassInfo()), 1u);

    // A dialog that frees itself on the answer leaves nothing behind.
    TVpsDialogConfirmation* once = VfcInTransaction(Server, [&] {
        // Created with plain new because the final true makes the dialog free itself on the
        // answer; a unique_ptr owner would delete it a second time.
        auto* dialog = new TVpsDialogConfirmation(Application(), "Ошибка связи", vfpMessageError, vfpButtonsOk,
                                                  vfpDefaultOk, {}, true);
        dialog->Execute();
        return dialog;
    });
    // Fetched while the dialog is alive: once dangles after the answer, and the model is needed
    // both to send it and to check that it has gone.
    TVfpDialogConfirmation* onceModel = once->Model();
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(onceModel, vfpResultAccepted, nullptr));
    });
    EXPECT_FALSE(Renderer.ContainsInstance(onceModel));
    // Reset by hand so that the dialogs remove their models inside a Server transaction, not when
    // the locals leave scope.
    VfcInTransaction(Server, [&] {
        a.reset();
        b.reset();
        silent.reset();
    });
    EXPECT_EQ(CountModel(TVfpDialog::StaticClassInfo()), 0u);
}

TEST(DialogModel, AnOpenFileResultCarriesTheWholeFileOnlyWhenAccepted)
{
    const std::string path = std::string(::testing::TempDir()) + "/config.dlc";
    {
        // Binary mode keeps the bytes exactly as written on every platform.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite("\x01\x02\x03", 1, 3, f);
        std::fclose(f);
    }
    TVfpDialogFileOpen dialog("Открыть");
    dialog.Filename = path;
    // The constructor of the result reads the file named in the dialog, so Data is complete as
    // soon as the event exists.
    EXPECT_EQ(TVfpDialogOpenFileResultEvent(&dialog, vfpResultAccepted, nullptr).Data,
              (TVfcByteDynArray{1, 2, 3}));
    // The file is still there, so the empty data comes from the cancelled result and not from a
    // failed read.
    EXPECT_TRUE(TVfpDialogOpenFileResultEvent(&dialog, vfpResultCancelled, nullptr).Data.empty());
    dialog.Filename = path + ".missing";
    // With an accepted result an unreadable file raises an error instead of passing for an empty
    // one.
    EXPECT_THROW(TVfpDialogOpenFileResultEvent(&dialog, vfpResultAccepted, nullptr), EOSError);
    // The dialog is required even for a cancelled result, where no file would be read.
    EXPECT_THROW(TVfpDialogOpenFileResultEvent(nullptr, vfpResultCancelled, nullptr), EAssertionFailed);
    TVfpDialogConfirmation confirmation;
    EXPECT_EQ(confirmation.MessageType, vfpMessageWarning);
    EXPECT_EQ(confirmation.Buttons, vfpButtonsOk);
    EXPECT_EQ(confirmation.DefaultButton, vfpDefaultOk);
}

} // namespace
} // namespace Vek
