/*
 * The server objects are tested through three clients of the fixture: Server writes the models,
 * Renderer plays the user's side and DomainClient holds the domain data. A test builds a main
 * form, acts through one of the clients, and then checks the store's contents or the notifications
 * that a THeard collected. The mask given to Listen decides what is heard: 2 stands for commits of
 * other clients, 1 for the listening client's own. The form is freed inside a Server transaction
 * at the end, since its destruction deletes models.
 */
#include "Frameworks/PresentationServer/Objects.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/Pages.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

using Testing::THeard;

// ---------------------------------------------------------------------------
// A complete server object, written and observed through the store.
//
// A click counter owns one model object, a static text. The renderer shows
// the text and, when the user clicks it, inserts a click event. The server
// hears the event (it was committed by another client: origin mask 2),
// removes it and rewrites the text; that answer joins the renderer's own
// commit, after which the renderer hears the new text.
class TClickCounter : public TVpsControl {
public:
    explicit TClickCounter(TVpsApplication& application) : TVpsControl(&application)
    {
        // The client comes from the application passed to the base constructor, so it is available
        // before this control has a model.
        TVfcStorageAbstractClient& client = PresentationClient();
        // Created inside the caller's presentation transaction.
        FText = client.AddInstance(std::make_unique<TVfpStaticText>());
        FText->Text = "Нажатий: 0";
        // The base keeps the same pointer as FText, but as a plain control. Without this call
        // SetChild would put no control into the form's model, and the destructor would have no
        // model to delete.
        SetModel(FText);
        // The subscription covers a whole event class, so the predicate narrows it to clicks whose
        // Sender is this text. Two counters in one store would otherwise count each other's
        // clicks.
        TVfcScriptPredicateRef ofThisText =
            TVfcScriptBuilder::EqualsInstance(TVfcScriptBuilder::Attribute(TVfcScriptBuilder::Instance(), "Sender"),
                                              FText)
                .PreparePredicate(&client, TVfpStaticTextClickEvent::StaticClassInfo());
        TVfcSubscriptionRequest::ForClass<TVfpStaticTextClickEvent>()
            .From(&client)
            .OnState(vfcInstanceCreated)
            .WithOrigins(2)
            .WhereWithOrigins(ofThisText.Get())
            .SubscribeFiltered(TVfcNotificationHandler::Bind<&TClickCounter::OnClick>(this), FClicks);
    }
    ~TClickCounter() override
    {
        BeginDestroy();
        // The handler is bound to this object, so it must be gone before the object is. The base
        // destructor deletes the text afterwards.
        VfcUnsubscribe(FClicks, &PresentationClient());
    }

    TVfpStaticText* Text() const { return FText; }

private:
    void OnClick(TObject*, const TVfcNotification& notification)
    {
        // A handler that reacts to a notification opens its own transaction.
        TVfcStorageAbstractClient& client = PresentationClient();
        VfcInTransaction(client, [&] {
            // The event is consumed in the same transaction that changes the text, so no commit
            // shows the new count with the click still in the store.
            client.DeleteInstance(notification.Instance);
            // The count is raised before it is formatted: the first click turns FCount from 0 to 1
            // and the text ends in 1.
            FText->Text = "Нажатий: " + std::to_string(++FCount);
            client.UpdateInstance(FText);
        });
    }

    TVfpStaticText* FText;
    int FCount = 0;
    TVfcSubscription FClicks;
};

class ServerObjects : public Testing::PresentationFixture {};

TEST_F(ServerObjects, ARendererClickReachesTheServerWhoseAnswerJoinsTheSameCommit)
{
    auto form = MakeMainForm(DomainClient);
    // The control is built and hosted in one transaction. SetChild takes ownership, so the pointer
    // returned from the lambda is only borrowed and ends with the form.
    auto* counter = VfcInTransaction(Server, [&] {
        form->SetChild(std::make_unique<TClickCounter>(*form->Application()));
        return static_cast<TClickCounter*>(form->Child());
    });
    TVfpStaticText* text = counter->Text();
    // SetChild has also linked the models: the form's Control is the counter's text.
    EXPECT_EQ(form->Form()->Control, text);

    // The renderer listens to changes committed by the other clients only.
    THeard renderer;
    renderer.Listen(Renderer, 2);
    TVfpStaticTextClickEvent* click = VfcInTransaction(
        Renderer, [&] { return Renderer.AddInstance(std::make_unique<TVfpStaticTextClickEvent>(text, 0)); });

    // When the renderer's commit returns, the server has answered in it.
    EXPECT_EQ(text->Text, "Нажатий: 1");
    // The server deleted the click while the renderer's commit was still running, so none is left
    // when that commit returns.
    EXPECT_EQ(CountModel(TVfpStaticTextClickEvent::StaticClassInfo()), 0u);
    EXPECT_EQ(renderer.Count(text, vfcInstanceChanged), 1);
    // The renderer inserted the click itself, so mask 2 hides the creation. The deletion came from
    // the server and is therefore heard once.
    EXPECT_EQ(renderer.Count(click, vfcInstanceCreated), 0);
    EXPECT_EQ(renderer.Count(click, vfcInstanceDestroyed), 1);

    // The server's own writes do not come back to it: nothing loops.
    VfcInTransaction(Server, [&] {
        text->Text = "Нажатий: 1";
        Server.UpdateInstance(text);
    });
    EXPECT_EQ(text->Text, "Нажатий: 1");

    VfcInTransaction(Server, [&] { form.reset(); });
    // Freeing the form deletes its model, and the text goes with it, so no presentation object of
    // any class remains.
    EXPECT_EQ(CountModel(TVfpObject::StaticClassInfo()), 0u);
}

// ---------------------------------------------------------------------------

// A container whose model is a page, and a leaf control over a grid.
class TTestPanel : public TVpsContainer {
public:
    // The panel only supplies a model; hosting, replacing and freeing the child come from
    // TVpsContainer. The caller must hold a presentation transaction open, as the page is inserted
    // here.
    explicit TTestPanel(TVpsApplication& application) : TVpsContainer(&application)
    {
        SetModel(PresentationClient().AddInstance(std::make_unique<TVfpPage>()));
    }
};


TEST_F(ServerObjects, ModelFlagsRecordAChangeOnlyWhenTheValueDiffers)
{
    auto form = MakeMainForm(DomainClient);
    Testing::TTestGridControl* leaf = VfcInTransaction(Server, [&] {
        form->SetChild(std::make_unique<Testing::TTestGridControl>(*form->Application()));
        return static_cast<Testing::TTestGridControl*>(form->Child());
    });
    THeard renderer;
    // Listening starts after the form and the grid were committed, so their creation is not among
    // the entries.
    renderer.Listen(Renderer, 2);
    VfcInTransaction(Server, [&] {
        // Both flags are still false, so SetFlag returns before UpdateInstance and the commit has
        // nothing to report.
        leaf->SetHidden(false);
        leaf->SetDisabled(false);
    });
    EXPECT_TRUE(renderer.Entries.empty());
    VfcInTransaction(Server, [&] {
        leaf->SetHidden(true);
        leaf->SetOccupyRestSpace(true);
    });
    // Two flags changed, but in one transaction on one object, so the renderer hears a single
    // change.
    EXPECT_EQ(renderer.Count(leaf->GetModel(), vfcInstanceChanged), 1);
    EXPECT_TRUE(leaf->GetHidden());
    EXPECT_TRUE(leaf->GetModel()->OccupyRestSpace);
    VfcInTransaction(Server, [&] { form.reset(); });
}

TEST_F(ServerObjects, DestroyingANestedContainerDeletesOneModelThroughTheServerAndLeavesNoneOfTheSubtree)
{
    auto form = MakeMainForm(DomainClient);
    VfcInTransaction(Server, [&] {
        auto outer = std::make_unique<TTestPanel>(*form->Application());
        auto middle = std::make_unique<TTestPanel>(*form->Application());
        auto inner = std::make_unique<TTestPanel>(*form->Application());
        // The subtree is built from the inside out: each panel receives its child before it is
        // moved into the next one. The result is form, outer, middle, inner, grid.
        inner->SetChild(std::make_unique<Testing::TTestGridControl>(*form->Application()));
        middle->SetChild(std::move(inner));
        outer->SetChild(std::move(middle));
        form->SetChild(std::move(outer));
    });
    // Outer, middle and inner have one page each; the grid at the bottom is of another class.
    EXPECT_EQ(CountModel(TVfpPage::StaticClassInfo()), 3u);

    // Only the top of the subtree is deleted by hand; the store takes its
    // parts along (owned children), reported as cascaded deletions.
    THeard server;
    // The deletions are committed by Server itself, so its own commits must be heard here, hence
    // mask 1.
    server.Listen(Server, 1);
    // The form is alive, so the outer panel deletes its page. The middle and inner panels and the
    // grid see a dying parent and leave their models to that one deletion.
    VfcInTransaction(Server, [&] { form->SetChild(nullptr); });
    EXPECT_EQ(CountModel(TVfpPage::StaticClassInfo()), 0u);
    EXPECT_EQ(CountModel(TVfpGrid::StaticClassInfo()), 0u);
    EXPECT_EQ(form->Form()->Control, nullptr);
    int destroyed = 0;
    for (const TVfcNotification& n : server.Entries)
        if (n.State == vfcInstanceDestroyed) ++destroyed;
    // Three pages and one grid make four destroyed objects, though only the outer page was deleted
    // explicitly.
    EXPECT_EQ(destroyed, 4);
    VfcInTransaction(Server, [&] { form.reset(); });
}

TEST_F(ServerObjects, AnItemLinkAndItsControlGoTogetherWhicheverIsFreedFirst)
{
    auto form = MakeMainForm(DomainClient);
    VfcInTransaction(Server, [&] {
        // The manager lives on the stack of this lambda, so its items must be gone, or go with it,
        // before the transaction ends.
        TVpsItemManagerWrapper pages(*form, TVpsItemControl::StaticClassInfo(), 0);
        // The controls are held by plain pointers because ownership passes to the item once
        // CreateItemLink has run; a unique_ptr kept here would free them a second time.
        auto* first = new Testing::TTestGridControl(*form->Application());
        auto* second = new Testing::TTestGridControl(*form->Application());
        TVpsItemControl* firstItem = first->CreateItemLink(pages);
        second->CreateItemLink(pages);
        EXPECT_EQ(pages.Count(), 2u);
        // The manager finds an item by the model of its control, which is the same object GetModel
        // returns.
        EXPECT_EQ(pages.GetItem(first->GetModel()), firstItem);
        // A control that already has an item fails the assertion before a second item is made, so
        // the count stays at two.
        EXPECT_THROW(first->CreateItemLink(pages), EAssertionFailed);

        // From here on the first control is deleted and its pointer must not be used. It has no
        // parent, so it deletes its own grid, leaving one of the two.
        pages.FreeItem(firstItem);  // frees the control and its model
        EXPECT_EQ(CountModel(TVfpGrid::StaticClassInfo()), 1u);
        // This is the opposite direction: the control's destructor asks the manager to free the
        // item, and the item sees a control in destruction and does not delete it again.
        delete second;               // takes its item out of the manager
        EXPECT_EQ(pages.Count(), 0u);
        EXPECT_EQ(CountModel(TVfpGrid::StaticClassInfo()), 0u);
    });
    VfcInTransaction(Server, [&] { form.reset(); });
}

TEST_F(ServerObjects, ACloseRequestOfAnotherClientIsAnsweredOnce)
{
    auto form = MakeMainForm(DomainClient);
    THeard renderer;
    renderer.Listen(Renderer, 2);
    VfcInTransaction(Renderer, [&] { Renderer.AddInstance(std::make_unique<TVfpCloseQueryEvent>(form->Form())); });

    const auto events = Renderer.GetInstances(TVfpCloseQueryEvent::StaticClassInfo());
    // One event remains after the request was deleted and the answer inserted. A server that heard
    // its own answer would keep replacing it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(static_cast<TVfpCloseQueryEvent*>(events[0])->Sender, form->Form());
    // The renderer does not hear its own request under mask 2, so this creation can only be the
    // server's answer.
    EXPECT_EQ(renderer.Count(events[0], vfcInstanceCreated), 1);
    // The request of another form is not this form's business.
    auto* otherForm = VfcInTransaction(Renderer, [&] { return Renderer.AddInstance(std::make_unique<TVfpForm>()); });
    // The Sender is another form, so the predicate of the main form's subscription does not match
    // and the handler is not called.
    VfcInTransaction(Renderer, [&] { Renderer.AddInstance(std::make_unique<TVfpCloseQueryEvent>(otherForm)); });
    // The two events are the answer to the first request and the request for the other form.
    EXPECT_EQ(CountModel(TVfpCloseQueryEvent::StaticClassInfo()), 2u);
    VfcInTransaction(Server, [&] { form.reset(); });
}

TEST_F(ServerObjects, AChildApplicationSharesTheRootsManagersUnlessOneOfTheTwoClientsCaches)
{
    auto form = MakeMainForm(DomainClient);
    TVpsApplication& root = *form->Application();
    // The application created by the main form has no parent and is its own root.
    EXPECT_EQ(&root.Root(), &root);
    EXPECT_EQ(root.CurrentUser(), Current);
    ASSERT_TRUE(root.IconManager());

    TVfcStorageClient other(Domain);
    TVfcStorageCachingClient caching(Domain, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit, nullptr, false);
    // Only the caching client is expected to bring managers of its own. With either plain client,
    // even one that is not the root's, the child uses the root's managers.
    const struct {
        const char* What;
        TVfcStorageAbstractClient* Client;
        bool OwnManagers;
    } cases[] = {
        {"the root's client", &DomainClient, false},
        {"another plain client", &other, false},
        {"a caching client", &caching, true},
    };
    for (const auto& c : cases) {
        VfcInTransaction(Server, [&] {
            // The panel starts on the root application and CreateChild makes it the owner of the
            // new one. When the panel leaves the scope it deletes its model and then the child
            // application.
            TTestPanel owner(root);
            TVpsApplication* child = TVpsApplication::CreateChild(owner, root, *c.Client, false);
            EXPECT_EQ(owner.Application(), child);
            EXPECT_EQ(&child->Root(), &root);
            EXPECT_EQ(&child->ResourceIconManager(), &root.ResourceIconManager());
            EXPECT_EQ(child->OwnsItemManagers(), c.OwnManagers) << c.What;
            // The comparison holds in both directions: without own managers the two pointers must
            // be equal, with own managers they must differ.
            EXPECT_EQ(child->IconManager() == root.IconManager(), !c.OwnManagers) << c.What;
            EXPECT_EQ(child->IsCaching(), c.Client == &caching);
        });
    }

    // An object seen through the caching client is its private copy, and back.
    Testing::TTestItem* item = AddItem("Зона", 1);
    VfcInTransaction(Server, [&] {
        TTestPanel owner(root);
        TVpsApplication* child = TVpsApplication::CreateChild(owner, root, caching, false);
        // The translation is checked as a round trip: the copy is a different object of the same
        // class, and translating it back gives the original item.
        TObject* copy = root.TranslateInstance(item, *child);
        EXPECT_NE(copy, item);
        EXPECT_TRUE(copy->Is<Testing::TTestItem>());
        EXPECT_EQ(child->TranslateInstance(copy, root), item);
    });

    // Under a root without domain data (the workbench's), a child mirrors
    // icons and sounds itself rather than sharing managers that do not exist.
    TVfcStorage otherPresentation(BuildPresentationCatalogue());
    // A second presentation store keeps this root apart from the fixture's, so it has its own
    // server client and its transactions are opened on that client.
    TVfcStorageClient otherServer(otherPresentation, TVfcStorageAbstractClient::vfcClientReacting);
    // No domain client is passed, which is why both the icon manager and the current user are null
    // below.
    auto bare = VfcInTransaction(otherServer, [&] { return std::make_unique<TVpsMainForm>(otherServer); });
    EXPECT_EQ(bare->Application()->IconManager(), nullptr);
    EXPECT_EQ(bare->Application()->CurrentUser(), nullptr);
    VfcInTransaction(otherServer, [&] {
        TTestPanel owner(*bare->Application());
        TVpsApplication* child = TVpsApplication::CreateChild(owner, *bare->Application(), DomainClient, false);
        EXPECT_TRUE(child->OwnsItemManagers());
        EXPECT_NE(child->IconManager(), nullptr);
        bare.reset();
    });
    VfcInTransaction(Server, [&] { form.reset(); });
}

TEST_F(ServerObjects, ADeletionRefusedByReferencesGoesToTheHandlerOrIsRaisedAfterTheTransactionWasCancelled)
{
    auto form = MakeMainForm(DomainClient);
    TVpsApplication& application = *form->Application();
    auto* group = AddDomain(DomainClient, std::make_unique<Testing::TTestGroup>());
    auto* item = AddItem("Зона", 1);
    // The item now refers to the group, and this reference is what makes the store refuse to
    // delete the group.
    VfcInTransaction(DomainClient, [&] {
        item->Group = group;
        DomainClient.UpdateInstance(item);
    });
    TObject* const refused[] = {group};

    // No handler is set yet, so the refusal reaches the caller as an exception.
    EXPECT_THROW(application.DeleteInstances(refused), EVfcReferenceRestriction);
    // Depth 0 shows that the exception left no transaction open on the domain client; an open one
    // would swallow the later work of this test.
    EXPECT_EQ(DomainClient.Depth(), 0);
    EXPECT_TRUE(DomainClient.ContainsInstance(group));

    struct TRecorder {
        std::size_t Instances = 0, References = 0;
        void On(TObject*, std::span<TObject* const> instances, const TVfcReferenceDynArray& references)
        {
            Instances = instances.size();
            References = references.size();
        }
    } recorder;
    // The handler is bound to a local object, so the application must not raise the event after
    // the recorder has left its scope.
    application.OnReferenceRestriction = TVpsReferenceRestrictionEvent::Bind<&TRecorder::On>(&recorder);
    // The same refusal now goes to the handler and the call returns normally. The handler sees one
    // refused instance, the group, and one reference, the item's; the group stays in the store.
    application.DeleteInstances(refused);
    EXPECT_EQ(recorder.Instances, 1u);
    EXPECT_EQ(recorder.References, 1u);
    EXPECT_TRUE(DomainClient.ContainsInstance(group));

    // The reference runs from the item to the group, so it does not stand in the way of deleting
    // the item.
    TObject* const allowed[] = {item};
    application.DeleteInstances(allowed);
    EXPECT_FALSE(DomainClient.ContainsInstance(item));
    VfcInTransaction(Server, [&] { form.reset(); });
}

} // namespace
} // namespace Vek
