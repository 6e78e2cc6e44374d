/*
 * Drives real forms, a detail pane and a form manager over a test domain store, and checks what
 * reaches the store, the tabs and the tools. The fixture builds two stored items and a main form
 * hosting the pane. Tests then open forms in Server transactions, edit through the form's client
 * and play the renderer by adding events to Renderer. An edit therefore travels from the form's
 * copy to the manager's client and from there to the store, and the assertions look at the level
 * in question. The removal plan tests add a group with two links referring to it, so that deleting
 * the group is refused. Presentation objects must be gone when a test ends, because the teardown
 * counts them.
 */
#include "Frameworks/PresentationServer/Forms.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"
#include "Frameworks/PresentationServer/SystemMessages.h"

namespace Vek {
namespace {

using Testing::TTestLink;

// What a family form's own release did, kept outside the form.
struct TReleaseLog {
    // Both counters belong to the test and not to the form, so they can still be read after the
    // form is freed.
    int Releases = 0;
    int Heard = 0;
};

// A family form: it hears its object's changes until its own release.
class TListeningForm : public TVpsForm {
public:
    TListeningForm(TVpsFormManager& manager, TObject* instance, std::uint8_t mode, TReleaseLog& log)
        : TVpsForm(manager, instance, mode), FLog(&log)
    {
        // Inside a form, the application's domain client is the client the form edits on. In
        // ModeEdit this subscribes to the form's copy, and a change in the store counts once it
        // arrives at that copy.
        VpsSubscribeInstance(*Application()->DomainClient(), Instance(), vfcInstanceChanged, 3,
                             TVfcNotificationHandler::Bind<&TListeningForm::Changed>(this), FChanged);
    }

protected:
    // Runs a second time when a form that already shows a deletion notice is closed or freed, so
    // ending the subscription has to work on one that has ended already. The base version comes
    // last, after this class has stopped listening.
    void ReleaseContent() override
    {
        ++FLog->Releases;
        VfcUnsubscribe(FChanged, Application()->DomainClient());
        TVpsForm::ReleaseContent();
    }

private:
    void Changed(TObject*, const TVfcNotification&) { ++FLog->Heard; }

    TReleaseLog* FLog;
    TVfcSubscription FChanged;
};

// Its settings are read while a form is being made, so a test sets Mode, Log and HideApply before
// opening. Forms already open keep what they were made with.
class TTestFormManager : public TVpsFormManager {
public:
    using TVpsFormManager::TVpsFormManager;
    std::uint8_t Mode = TVpsForm::ModeEdit;
    // Counts the forms asked of this family, not the openings: bringing an open form forward
    // leaves it alone.
    int Made = 0;
    // Set: the forms made are listening forms that log here.
    TReleaseLog* Log = nullptr;
    // Set: the forms made hide their apply tool, as some families' pages do.
    bool HideApply = false;

protected:
    TVpsForm* CreateFormFor(TObject* instance) override
    {
        // Counted before construction, so a form whose constructor throws counts too.
        ++Made;
        // Returns before HideApply is looked at, so the two settings do not combine: a listening
        // form keeps its apply tool visible.
        if (Log) return new TListeningForm(*this, instance, Mode, *Log);
        auto* form = new TVpsForm(*this, instance, Mode);
        // The button exists in ModeEdit only, hence the check. It is hidden here, before the
        // manager gets the form and opens it.
        if (HideApply && form->ApplyButton()) form->ApplyButton()->SetHidden(true);
        return form;
    }
};

// Common ground for the form tests: two stored items and a main form whose child is the pane. Pane
// and Manager are plain pointers into what Form owns, so they must not be used once Form is reset.
class ServerForms : public Testing::PresentationFixture {
protected:
    void SetUp() override
    {
        First = AddItem("Первый", 1);
        Second = AddItem("Второй", 2);
        Form = MakeMainForm(DomainClient);
        Pane = VfcInTransaction(Server, [&] {
            // The manager's address is kept before the pane takes it over; after the move the
            // local pointer is empty.
            auto manager = std::make_unique<TTestFormManager>(*Form);
            Manager = manager.get();
            Form->SetChild(std::make_unique<TVpsDetailPane>(*Form->Application(), std::move(manager)));
            return static_cast<TVpsDetailPane*>(Form->Child());
        });
    }
    void TearDown() override
    {
        // Frees the main form inside a Server transaction, then expects no presentation object at
        // all. A test that builds its own main form or plan must therefore free it before it ends,
        // or this count fails.
        VfcInTransaction(Server, [&] { Form.reset(); });
        EXPECT_EQ(CountModel(TVfpObject::StaticClassInfo()), 0u);
    }

    TVpsForm* Open(TObject* instance) { return VfcInTransaction(Server, [&] { return Manager->OpenFormFor(instance); }); }
    // Edits the object as the form sees it, through the form's own view of the domain client. With
    // a private client only the copy changes. The cast holds only for forms that show a TTestItem.
    void Rename(TVpsForm* form, const char* name)
    {
        TVfcStorageAbstractClient& client = *form->Application()->DomainClient();
        VfcInTransaction(client, [&] {
            static_cast<Testing::TTestItem*>(form->Instance())->Name = name;
            client.UpdateInstance(form->Instance());
        });
    }
    // Plays the renderer's side of a dialog: the requests to run a dialog are taken away and a
    // result is put in. It removes every pending execute event, not just this dialog's, so only
    // one question may be waiting when it is called.
    void Answer(TVfpDialog* dialog, std::uint8_t result)
    {
        VfcInTransaction(Renderer, [&] {
            for (TObject* e : Renderer.GetInstances(TVfpDialogExecuteEvent::StaticClassInfo())) Renderer.DeleteInstance(e);
            Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(dialog, result, nullptr));
        });
    }
    // Adds the click event directly, without looking at whether the button is disabled or hidden.
    // A test can thus send a click the user could not make, as with the close button of a pinned
    // form.
    void Click(TVpsToolButton* button)
    {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        });
    }
    // Gives an empty string both for an empty message area and for one that holds something other
    // than plain text, such as a removal plan. To tell these apart, ask MessageArea itself.
    std::string Notice(TVpsForm* form)
    {
        TVpsControl* area = form->MessageArea();
        return area && area->Is<TVpsStaticText>() ? static_cast<TVpsStaticText*>(area)->Model()->Text : std::string();
    }

    Testing::TTestItem* First = nullptr;
    Testing::TTestItem* Second = nullptr;
    std::unique_ptr<TVpsMainForm> Form;
    TVpsDetailPane* Pane = nullptr;
    TTestFormManager* Manager = nullptr;
};

TEST_F(ServerForms, EachModeHasItsTools)
{
    const struct {
        std::uint8_t Mode;
        bool Left, Apply, Delete, OwnClient;
    } cases[] = {
        {TVpsForm::ModeView, false, false, false, false},
        {TVpsForm::ModeEdit, true, true, true, true},
        {TVpsForm::ModeEditImmediate, true, false, true, true},
    };
    for (const auto& c : cases) {
        Manager->Mode = c.Mode;
        TVpsForm* form = Open(First);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->LeftGroup() != nullptr, c.Left) << int(c.Mode);
        EXPECT_EQ(form->ApplyButton() != nullptr, c.Apply) << int(c.Mode);
        EXPECT_EQ(form->DeleteButton() != nullptr, c.Delete) << int(c.Mode);
        EXPECT_EQ(form->OwnsClient(), c.OwnClient) << int(c.Mode);
        if (c.Apply) {
            EXPECT_EQ(form->ApplyButton()->Model()->Caption, "Применить");
            EXPECT_TRUE(form->ApplyButton()->GetDisabled());
        }
        EXPECT_EQ(form->CloseButton()->Model()->Hint, "Закрыть текущую вкладку");
        EXPECT_EQ(form->WatchedOriginal(), First);
        if (c.OwnClient) {
            EXPECT_NE(form->Instance(), First) << "a copy in the form's own client";
        }
        EXPECT_EQ(Pane->ActivePage(), Pane->PageOf(form));
        // Closes through the manager's delegate, past RequestClose and its question. The form has
        // to go before the next round, since opening First again would otherwise bring this form
        // forward instead of making one in the next mode.
        VfcInTransaction(Server, [&] { Manager->OnCloseForm(form); });
        EXPECT_EQ(Manager->Count(), 0u);
    }
    // A view-only form cannot take a new object.
    Manager->Mode = TVpsForm::ModeView;
    // A new object needs a client to be added to, which ModeView does not give, so construction
    // ends in an assertion. The exception has to come out through the transaction that Open runs
    // in.
    EXPECT_THROW(Open(Testing::MakeItem("Новый").release()), EAssertionFailed);
}

TEST_F(ServerForms, ApplyIsEnabledExactlyWhileEditsArePendingAndThePageIconShowsIt)
{
    TVpsForm* form = Open(First);
    TVfpPage* page = Pane->PageOf(form)->Model();
    Rename(form, "Изменён");
    EXPECT_EQ(form->EditState(), TVpsForm::Modified);
    EXPECT_FALSE(form->ApplyButton()->GetDisabled());
    EXPECT_EQ(First->Name, "Первый") << "nothing reaches the store before Apply";
    // The click leads to Submit, which passes the private client's edits on. Afterwards the form
    // holds nothing unapplied, so the state falls back to Unchanged and the tool is disabled
    // again.
    Click(form->ApplyButton());
    EXPECT_EQ(First->Name, "Изменён");
    EXPECT_EQ(form->EditState(), TVpsForm::Unchanged);
    EXPECT_TRUE(form->ApplyButton()->GetDisabled());
    EXPECT_EQ(page->Icon, form->GetIcon());
}

// Walks the three answers to the unsaved-edits question. Cancel keeps the form and its edit, No
// closes and drops the edit so the store keeps "Первый", and Yes applies first and then closes,
// leaving "Изменён" in the store.
TEST_F(ServerForms, ClosingAModifiedFormAsksAndFollowsTheAnswer)
{
    const struct {
        std::uint8_t Answer;
        bool Closed;
        const char* Stored;
    } cases[] = {
        {vfpResultCancelled, false, "Первый"},
        {vfpResultNo, true, "Первый"},
        {vfpResultYes, true, "Изменён"},
    };
    for (const auto& c : cases) {
        TVpsForm* form = Open(First);
        Rename(form, "Изменён");
        VfcInTransaction(Server, [&] { form->RequestClose(); });
        TVfpDialogConfirmation* question = form->CloseQuestion();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->Message, "На форме есть несохраненные изменения.\n\rCохранить?");
        EXPECT_EQ(question->Buttons, vfpButtonsYesNoCancel);
        EXPECT_EQ(CountModel(TVfpDialogExecuteEvent::StaticClassInfo()), 1u);
        Answer(question, c.Answer);
        EXPECT_EQ(Manager->Count(), c.Closed ? 0u : 1u) << int(c.Answer);
        EXPECT_EQ(First->Name, c.Stored) << int(c.Answer);
        EXPECT_EQ(CountModel(TVfpDialogConfirmation::StaticClassInfo()), 0u);
        if (!c.Closed) {
            EXPECT_EQ(form->EditState(), TVpsForm::Modified);
            // After Cancel the modified form is still open. It is closed here without a question,
            // so that the next round starts with a fresh form and not with this one and its old
            // edit.
            VfcInTransaction(Server, [&] { Manager->OnCloseForm(form); });
        }
        // Puts the stored name back, so that each row starts from "Первый" whatever the row before
        // it saved.
        VfcInTransaction(DomainClient, [&] {
            First->Name = "Первый";
            DomainClient.UpdateInstance(First);
        });
    }
}

TEST_F(ServerForms, InvalidEditsKeepTheFormOpenWithTheirMessagesAndTheOverlayOnItsPage)
{
    using Testing::TTestDevice;
    // The icon id has to be registered before the form opens: GetIcon gives nil for a class
    // without one, and the overlay checks below would then have nothing to compare.
    TVfaClassIconIds::Register(TTestDevice::StaticClassInfo(), "Test.Device");
    auto device = std::make_unique<TTestDevice>();
    device->Name = "Пульт";
    TTestDevice* stored = AddDomain(DomainClient, std::move(device));
    TVpsForm* form = Open(stored);
    TVfpPage* page = Pane->PageOf(form)->Model();
    TVpsResourceIconManager& icons = form->Application()->ResourceIconManager();
    EXPECT_EQ(page->Icon, icons.GetIcon("Test.Device", false));

    TVfcStorageAbstractClient& own = *form->Application()->DomainClient();
    // An empty name is what validation refuses later. Until Apply is clicked the edit only counts
    // as modified, yet the page already carries the overlay, which stands for unsaved and invalid
    // edits alike.
    VfcInTransaction(own, [&] {
        static_cast<TTestDevice*>(form->Instance())->Name.clear();
        own.UpdateInstance(form->Instance());
    });
    EXPECT_EQ(page->Icon, icons.GetIcon("Test.Device", true));
    // Validation stops the submit: the state becomes Invalid, the message appears and the store
    // keeps "Пульт". The apply tool stays enabled so that it can be tried again after the value is
    // mended.
    Click(form->ApplyButton());
    EXPECT_EQ(form->EditState(), TVpsForm::Invalid);
    EXPECT_FALSE(form->ApplyButton()->GetDisabled());
    EXPECT_FALSE(Notice(form).empty()) << "the validation message is shown";
    EXPECT_EQ(stored->Name, "Пульт");
    EXPECT_EQ(page->Icon, icons.GetIcon("Test.Device", true));

    VfcInTransaction(Server, [&] { form->RequestClose(); });
    ASSERT_NE(form->CloseQuestion(), nullptr);
    EXPECT_EQ(form->CloseQuestion()->Message, "Некоторые некорректные данные не могут быть сохранены.\n\rЗакрыть форму?");
    EXPECT_EQ(form->CloseQuestion()->DefaultButton, vfpDefaultNo);
    // This question asks whether to close, so No keeps the form open. In the question about
    // unsaved edits No closes the form and drops the edits; the two must not be handled alike.
    Answer(form->CloseQuestion(), vfpResultNo);
    EXPECT_EQ(Manager->Count(), 1u);
    VfcInTransaction(Server, [&] { form->RequestClose(); });
    Answer(form->CloseQuestion(), vfpResultYes);
    EXPECT_EQ(Manager->Count(), 0u);
    EXPECT_EQ(stored->Name, "Пульт");
}

TEST_F(ServerForms, AnUnchangedFormClosesAtOnceFromItsToolOrItsPageButNotWhilePinned)
{
    TVpsForm* form = Open(First);
    VfcInTransaction(Server, [&] { form->PinToggle()->SetChecked(true); });
    // The event arrives although the tool is disabled while the form is pinned, so it is the close
    // request itself that has to respect the pin.
    Click(form->CloseButton());
    EXPECT_EQ(Manager->Count(), 1u) << "a pinned form stays";
    VfcInTransaction(Server, [&] { form->PinToggle()->SetChecked(false); });
    Click(form->CloseButton());
    EXPECT_EQ(Manager->Count(), 0u);
    EXPECT_EQ(Pane->ActivePage(), nullptr);

    form = Open(Second);
    // The second way to close: the renderer asks for the page to go, and the pane turns that into
    // a close request for the form on it.
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpCloseQueryEvent>(Pane->PageOf(form)->Model()));
    });
    EXPECT_EQ(Manager->Count(), 0u);
}

TEST_F(ServerForms, AnObjectDeletedElsewhereLeavesANotice)
{
    TVpsForm* form = Open(First);
    VfcInTransaction(DomainClient, [&] { DomainClient.DeleteInstance(First); });
    EXPECT_EQ(Notice(form), "Редактируемый объект удален");
    EXPECT_EQ(form->Instance(), nullptr);
    EXPECT_EQ(form->Content(), nullptr);
    EXPECT_TRUE(form->LeftGroup()->GetHidden()) << "not deleted from this form";
    EXPECT_FALSE(form->RightGroup()->GetHidden());
    EXPECT_EQ(Manager->Count(), 1u) << "the form stays until closed";
}

// However a form goes (closed by the opening of another, by its page, or
// with its pane), its own release runs once and its handlers hear no more.
TEST_F(ServerForms, AFormThatGoesRunsItsOwnReleaseOnceAndHearsNoMore)
{
    TReleaseLog log;
    Manager->Log = &log;
    auto rename = [&](Testing::TTestItem* item, const char* name) {
        VfcInTransaction(DomainClient, [&] {
            item->Name = name;
            DomainClient.UpdateInstance(item);
        });
    };
    for (std::uint8_t mode : {TVpsForm::ModeView, TVpsForm::ModeEdit}) {
        SCOPED_TRACE(int(mode));
        // Starts the counters again for each mode, so the expected numbers are the same in both:
        // one release when Second opens, two after its page closes, and one change heard.
        log = {};
        Manager->Mode = mode;
        Open(First);
        TVpsForm* second = Open(Second);
        EXPECT_EQ(log.Releases, 1) << "the first form closed silently";
        rename(First, "Первый снова");
        // The first form is gone and the second listens to its own object only, so renaming First
        // is heard by nobody.
        EXPECT_EQ(log.Heard, 0);
        rename(Second, "Второй снова");
        EXPECT_EQ(log.Heard, 1);
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpCloseQueryEvent>(Pane->PageOf(second)->Model()));
        });
        EXPECT_EQ(Manager->Count(), 0u);
        EXPECT_EQ(log.Releases, 2) << "closed from its page";
        rename(Second, "Второй");
        EXPECT_EQ(log.Heard, 1);
    }
    // A form that shows a deletion has released its content; it goes once more.
    Manager->Mode = TVpsForm::ModeView;
    Open(First);
    // Taken as a base because the loop has already counted. It is 2 here: the notice makes it 3
    // and freeing the pane makes it 4. Heard stays at the 1 of the last round, since a deletion is
    // not a change notification.
    const int open = log.Releases;
    VfcInTransaction(DomainClient, [&] { DomainClient.DeleteInstance(First); });
    EXPECT_EQ(log.Releases, open + 1) << "the notice frees the content";
    // The pane has to go inside the test. The log is a local of this test, and a form left for the
    // teardown would write its release into a log that no longer exists.
    VfcInTransaction(Server, [&] { Form.reset(); });
    EXPECT_EQ(log.Releases, open + 2) << "released with its pane";
    rename(Second, "Последний");
    EXPECT_EQ(log.Heard, 1);
}

// A new object added straight to the manager's client is watched like a
// stored one: deleted from its form (after the list's question, naming the
// object and asked as a question even where the class's text has no "?"),
// the form says so and offers no tool that acts on it.
TEST_F(ServerForms, ANewObjectDeletedFromItsFormLeavesANoticeAndNoTools)
{
    TVfaClassManagementStrings::Register(Testing::TTestItem::StaticClassInfo(), "Добавить", "Удалить элемент",
                                         "Вы действительно хотите удалить выбранный элемент");
    // The texts are the program's for good: the tests after this one see none.
    struct TForget {
        // Runs on every way out of the test, also when a failed ASSERT returns early.
        ~TForget() { TVfaClassManagementStrings::Clear(); }
    } forget;
    // This manager's client is itself a caching client. A ModeEditImmediate form over it makes no
    // private client and edits on it directly, while the same mode over DomainClient does get a
    // client of its own.
    TVfcStorageCachingClient caching(*DomainClient.Storage(), TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit,
                                     DomainClient.GetUser(), false, {}, nullptr);
    auto form = MakeMainForm(caching);
    TTestFormManager* manager = nullptr;
    auto* pane = VfcInTransaction(Server, [&] {
        auto owned = std::make_unique<TTestFormManager>(*form);
        manager = owned.get();
        form->SetChild(std::make_unique<TVpsDetailPane>(*form->Application(), std::move(owned)));
        return static_cast<TVpsDetailPane*>(form->Child());
    });
    ASSERT_NE(pane, nullptr);
    manager->Mode = TVpsForm::ModeEditImmediate;
    TVpsForm* edit = VfcInTransaction(Server, [&] { return manager->OpenFormFor(Testing::MakeItem("Новый").release()); });
    ASSERT_NE(edit, nullptr);
    ASSERT_FALSE(edit->OwnsClient());
    // Kept to ask the client by address after the deletion; from then on it must not be
    // dereferenced.
    TObject* item = edit->Instance();
    EXPECT_EQ(edit->WatchedOriginal(), item);
    // A pin holds back closing only. The deletion below goes through, and the form stays open with
    // its notice.
    VfcInTransaction(Server, [&] { edit->PinToggle()->SetChecked(true); });
    ASSERT_NE(edit->DeleteButton(), nullptr);
    ASSERT_NE(edit->DeleteButton()->Confirmation(), nullptr);
    EXPECT_EQ(edit->DeleteButton()->Confirmation()->Message, "Вы действительно хотите удалить выбранный элемент «Новый»?");
    Click(edit->DeleteButton());
    EXPECT_TRUE(caching.ContainsInstance(item)) << "nothing goes before the answer";
    Answer(edit->DeleteButton()->Confirmation(), vfpResultYes);
    EXPECT_FALSE(caching.ContainsInstance(item));
    EXPECT_EQ(Notice(edit), "Редактируемый объект удален");
    EXPECT_EQ(edit->Instance(), nullptr);
    EXPECT_TRUE(edit->LeftGroup()->GetHidden());
    EXPECT_EQ(manager->Forms(), std::vector<TVpsForm*>{edit});
    // Freed explicitly, because at the end of the scope it would go outside a Server transaction.
    // The caching client it works on must still be alive at this point.
    VfcInTransaction(Server, [&] { form.reset(); });
}

// Receives the validation changes of a caching client and ignores them; the tests read the result
// from the client and the forms. The client keeps a binding to it, so it is declared before the
// client.
struct TMessages {
    void On(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage&, TVfcInstanceState) {}
};

// A text means refusal, an untouched text means the value is accepted: -1 is refused, while 0 and
// 2 pass. The cast relies on the rule being attached to the item class alone.
void RefuseNegative(TObject*, TObject* instance, std::string& text)
{
    if (static_cast<Testing::TTestItem*>(instance)->Value < 0) text = "Значение должно быть положительным";
}

// Over a caching client that applies each change (as a device pane's), an
// edit-then-apply form keeps its edits until "Применить": enabled once it
// holds one, disabled again after; while that client holds a change a rule
// refused (the store lags behind it) the form applies nothing and says why,
// and a form opened then edits on that client at once.
TEST_F(ServerForms, AnEditThenApplyFormOverAnApplyingClientKeepsItsEditsUntilApplied)
{
    TVfcMetadataClass* items = Domain.Catalogue().GetMetadataByInstanceClass(&Testing::TTestItem::StaticClassInfo());
    TVfcMetadataAttributeValidation::Create(*items->GetAttributeByName("Value"), *items,
                                            TVfcAttributeValidationEvent::FromFunction<&RefuseNegative>());
    TMessages messages;
    TVfcStorageCachingClient caching(Domain, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit,
                                     Domain.GetSystemUser(true), true,
                                     TVfcMetadataValidationTree::TChangeEvent::Bind<&TMessages::On>(&messages));
    auto form = MakeMainForm(caching);
    TTestFormManager* manager = nullptr;
    VfcInTransaction(Server, [&] {
        auto owned = std::make_unique<TTestFormManager>(*form);
        manager = owned.get();
        form->SetChild(std::make_unique<TVpsDetailPane>(*form->Application(), std::move(owned)));
    });
    // The same item now exists at three levels: First in the store, first in the manager's client,
    // and a copy in the form's private client. The manager knows only its own client's objects, so
    // forms are opened for the translated ones.
    auto* first = static_cast<Testing::TTestItem*>(caching.TranslateInstance(First, &DomainClient));
    auto* second = static_cast<Testing::TTestItem*>(caching.TranslateInstance(Second, &DomainClient));
    TVpsForm* edit = VfcInTransaction(Server, [&] { return manager->OpenFormFor(first); });
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->OwnsClient());
    EXPECT_EQ(edit->Mode(), TVpsForm::ModeEdit);
    ASSERT_NE(edit->ApplyButton(), nullptr);
    EXPECT_TRUE(edit->ApplyButton()->Button()->Disabled);

    Rename(edit, "Изменённый");
    EXPECT_FALSE(edit->ApplyButton()->Button()->Disabled);
    EXPECT_EQ(first->Name, "Первый");
    Click(edit->ApplyButton());
    EXPECT_EQ(first->Name, "Изменённый");
    EXPECT_TRUE(edit->ApplyButton()->Button()->Disabled);

    // The manager's client holds a refused value: nothing the form holds goes.
    Rename(edit, "Ещё раз");
    // The value -1 breaks the rule, so the client holds a change it cannot pass on and becomes
    // vfcClientPendingInvalid. The form's own edit is valid and concerns another object, yet it
    // has to wait as well.
    VfcInTransaction(caching, [&] {
        second->Value = -1;
        caching.UpdateInstance(second);
    });
    ASSERT_EQ(caching.State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
    Click(edit->ApplyButton());
    EXPECT_EQ(caching.State(), TVfcStorageAbstractClient::vfcClientPendingInvalid) << "still in step";
    EXPECT_EQ(first->Name, "Изменённый");
    EXPECT_EQ(edit->EditState(), TVpsForm::Modified);
    EXPECT_NE(Notice(edit).find("Изменения не применены"), std::string::npos) << Notice(edit);
    // Asked on closing, "save" keeps the form open with its edits.
    VfcInTransaction(Server, [&] { edit->RequestClose(); });
    ASSERT_NE(edit->CloseQuestion(), nullptr);
    Answer(edit->CloseQuestion(), vfpResultYes);
    EXPECT_EQ(manager->Forms(), std::vector<TVpsForm*>{edit});
    EXPECT_EQ(static_cast<Testing::TTestItem*>(edit->Instance())->Name, "Ещё раз");

    // A form opened now edits on the manager's client, each change at once.
    TVpsForm* other = VfcInTransaction(Server, [&] { return manager->OpenFormFor(second); });
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->OwnsClient());
    // The manager still asks for ModeEdit. The form falls back to immediate editing because the
    // client below it holds a refused change, which a private client on top could not apply over.
    EXPECT_EQ(other->Mode(), TVpsForm::ModeEditImmediate);
    // The value 2 passes the rule, so the client applies it and is clean again. The edit the first
    // form has kept all along can now be applied by an ordinary click.
    VfcInTransaction(caching, [&] {
        second->Value = 2;
        caching.UpdateInstance(second);
    });
    ASSERT_EQ(caching.State(), TVfcStorageAbstractClient::vfcClientClean);
    Click(edit->ApplyButton());
    EXPECT_EQ(first->Name, "Ещё раз");
    EXPECT_EQ(Second->Value, 2);
    VfcInTransaction(Server, [&] { form.reset(); });
}

// A form that edits on the manager's client hears of no edit state: a new
// name, given in the form or anywhere else, still reaches its tab.
TEST_F(ServerForms, AnObjectRenamedUnderAFormThatEditsAtOnceRenamesItsTab)
{
    TMessages messages;
    TVfcStorageCachingClient caching(Domain, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit,
                                     Domain.GetSystemUser(true), true,
                                     TVfcMetadataValidationTree::TChangeEvent::Bind<&TMessages::On>(&messages));
    auto form = MakeMainForm(caching);
    TTestFormManager* manager = nullptr;
    auto* pane = VfcInTransaction(Server, [&] {
        auto owned = std::make_unique<TTestFormManager>(*form);
        manager = owned.get();
        form->SetChild(std::make_unique<TVpsDetailPane>(*form->Application(), std::move(owned)));
        return static_cast<TVpsDetailPane*>(form->Child());
    });
    manager->Mode = TVpsForm::ModeEditImmediate;
    auto* first = static_cast<Testing::TTestItem*>(caching.TranslateInstance(First, &DomainClient));
    TVpsForm* edit = VfcInTransaction(Server, [&] { return manager->OpenFormFor(first); });
    ASSERT_NE(edit, nullptr);
    ASSERT_FALSE(edit->OwnsClient());
    TVfpPage* page = pane->PageOf(edit)->Model();
    const std::string before = page->Caption;
    EXPECT_NE(before.find("Первый"), std::string::npos) << before;
    // Changes the object on the manager's client and not through the form, so the new caption can
    // only come from the form watching its object.
    VfcInTransaction(caching, [&] {
        first->Name = "Выход насоса";
        caching.UpdateInstance(first);
    });
    EXPECT_EQ(page->Caption, edit->GetTitle());
    EXPECT_NE(page->Caption.find("Выход насоса"), std::string::npos) << page->Caption;
    EXPECT_EQ(page->Hint, page->Caption);
    VfcInTransaction(Server, [&] { form.reset(); });
}

// A form that hides its apply tool offers no way to apply: each change
// reaches the store as it is made, never held until the form goes.
TEST_F(ServerForms, AFormWithoutItsApplyToolAppliesEachChange)
{
    Manager->HideApply = true;
    TVpsForm* edit = Open(First);
    ASSERT_NE(edit, nullptr);
    // Hiding the tool does not change the mode: the form still has its private client, and each
    // edit passes through the copy on its way to the store.
    ASSERT_TRUE(edit->OwnsClient());
    Rename(edit, "Сразу");
    EXPECT_EQ(First->Name, "Сразу");
    EXPECT_EQ(edit->EditState(), TVpsForm::Unchanged);
}

TEST_F(ServerForms, OpeningAnotherObjectClosesOnlyUnpinnedUnchangedForms)
{
    TVpsForm* first = Open(First);
    TVpsForm* second = Open(Second);
    EXPECT_EQ(Manager->Forms(), std::vector<TVpsForm*>{second}) << "the unchanged first form went";
    VfcInTransaction(Server, [&] { second->PinToggle()->SetChecked(true); });
    EXPECT_TRUE(second->CloseButton()->GetDisabled());
    first = Open(First);
    EXPECT_EQ(Manager->Forms().size(), 2u) << "the pinned form stays";
    Rename(first, "Изменён");
    EXPECT_EQ(Open(Second), second);
    EXPECT_EQ(Pane->ActivePage(), Pane->PageOf(second));
    EXPECT_EQ(Manager->Forms().size(), 2u) << "the modified form stays";
    // Three forms for four openings: First, Second, then First again because its unchanged form
    // had closed. The last opening finds the pinned form of Second and brings it forward.
    EXPECT_EQ(Manager->Made, 3);
}

TEST_F(ServerForms, ANewObjectIsAddedToTheFormsClientAndWatchedOnceApplied)
{
    // The address is kept because the form takes the object over. Instance() giving the same
    // address later shows that the form's client adopts a new object and does not copy it.
    auto fresh = Testing::MakeItem("Новый", 5);
    Testing::TTestItem* raw = fresh.get();
    fresh->Owner = First;
    TVpsForm* form = Open(fresh.release());
    EXPECT_TRUE(form->IsNew());
    EXPECT_EQ(form->Instance(), raw);
    EXPECT_NE(raw->Owner, First) << "the reference points at the form's copy";
    EXPECT_EQ(form->WatchedOriginal(), nullptr);
    // Applying creates the object's counterpart in the manager's client, which the form watches
    // from then on. The owner reference is translated back on the way, so the counterpart points
    // at First and not at the form's copy.
    Click(form->ApplyButton());
    EXPECT_FALSE(form->IsNew());
    ASSERT_NE(form->WatchedOriginal(), nullptr);
    EXPECT_EQ(static_cast<Testing::TTestItem*>(form->WatchedOriginal())->Owner, First);
}

// ---------------------------------------------------------------------------
// The removal plan

class RemovalPlan : public ServerForms {
protected:
    // Gives the group one referrer of each kind: A through Target, which may be cleared, and B
    // through Fixed, which may not. Each link sets only one of the two attributes, so deleting the
    // group meets exactly two references.
    void SetUp() override
    {
        ServerForms::SetUp();
        VfcInTransaction(DomainClient, [&] {
            auto group = std::make_unique<Testing::TTestGroup>();
            group->Name = "Группа";
            Group = DomainClient.AddInstance(std::move(group));
            auto a = std::make_unique<TTestLink>();
            a->Name = "А";
            a->Target = Group;
            A = DomainClient.AddInstance(std::move(a));
            auto b = std::make_unique<TTestLink>();
            b->Name = "Б";
            b->Fixed = Group;
            B = DomainClient.AddInstance(std::move(b));
        });
    }
    Testing::TTestGroup* Group = nullptr;
    TTestLink* A = nullptr;
    TTestLink* B = nullptr;
};

TEST_F(RemovalPlan, EachRowStartsWithWhatItsReferenceAllowsAndOffersOnlyThat)
{
    auto plan = VfcInTransaction(Server, [&] {
        TObject* refused[] = {Group};
        // Each entry names the object referred to, the referring object and the attribute that
        // holds the reference. The attribute decides which actions the row offers.
        TVfcReferenceDynArray references{{Group, A, DomainClient.Catalogue().GetMetadata(A)->GetAttributeByName("Target")},
                                         {Group, B, DomainClient.Catalogue().GetMetadata(B)->GetAttributeByName("Fixed")}};
        return std::make_unique<TVpsTooledGridRemovalPlan>(*Form->Application(), refused, references);
    });
    // The rows are taken once and the lookup below searches this list. After A is deleted its
    // entry is out of date, so the check at the end asks the grid again.
    auto rows = plan->Plan()->PlanRows();
    ASSERT_EQ(rows.size(), 2u);
    auto rowOf = [&](TObject* source) {
        for (auto* row : rows)
            if (row->Subject() == source) return row;
        // The cast gives this return the same type as the one in the loop; a lambda without a
        // declared return type needs both to agree.
        return static_cast<TVpsGridRemovalPlanItem*>(nullptr);
    };
    EXPECT_EQ(rowOf(A)->Action(), TVpsGridRemovalPlanItem::ClearReference);
    EXPECT_EQ(rowOf(B)->Action(), TVpsGridRemovalPlanItem::DeleteElement);
    TVpsGridRemovalPlan& grid = *plan->Plan();
    EXPECT_EQ(TVfcDataAccessorString::GetValue(rowOf(B)->Cell(grid.ActionColumn())->Value), "Удалить элемент");
    EXPECT_EQ(TVfcDataAccessorString::GetValue(rowOf(A)->Cell(grid.ElementColumn())->Value), "А");

    // Editing the action of the fixed reference offers its one choice.
    auto edit = [&](TVpsGridRemovalPlanItem* row) {
        // Moves the grid's editing cell as the renderer would, which makes the server offer a
        // lookup for that cell. The captions are gathered from all lookup items in the renderer,
        // so the result is right only if the previous cell's lookup is gone. They are sorted
        // because the order of the instances is not part of the check.
        VfcInTransaction(Renderer, [&] {
            grid.Grid()->EditingItemField = row->Cell(grid.ActionColumn());
            Renderer.UpdateInstance(grid.Grid());
        });
        std::vector<std::string> captions;
        for (TObject* o : Renderer.GetInstances(TVfpEditorLookupItem::StaticClassInfo()))
            captions.push_back(static_cast<TVfpEditorLookupItem*>(o)->Caption);
        std::sort(captions.begin(), captions.end());
        return captions;
    };
    EXPECT_EQ(edit(rowOf(B)), std::vector<std::string>{"Удалить элемент"});
    EXPECT_EQ(edit(rowOf(A)), (std::vector<std::string>{"Очистить ссылку", "Удалить элемент"}));
    EXPECT_EQ(CountModel(TVfpEditorLookup::StaticClassInfo()), 1u) << "the earlier lookup went";

    // A reference that may not be cleared keeps its action whatever the cell says.
    edit(rowOf(B));
    VfcInTransaction(Renderer, [&] {
        TVfpGridItemField* cell = rowOf(B)->Cell(grid.ActionColumn());
        // Writes a caption that the lookup for B does not offer. The row must hold to what the
        // reference allows and not to the text in the cell, so its action stays DeleteElement.
        cell->SetValue(TVfcDataAccessorString::FromValue("Очистить ссылку"));
        Renderer.UpdateInstance(cell);
    });
    EXPECT_EQ(rowOf(B)->Action(), TVpsGridRemovalPlanItem::DeleteElement);
    edit(rowOf(A));

    // The renderer picks "Удалить элемент" for A.
    VfcInTransaction(Renderer, [&] {
        TVfpGridItemField* cell = rowOf(A)->Cell(grid.ActionColumn());
        cell->SetValue(TVfcDataAccessorString::FromValue("Удалить элемент"));
        Renderer.UpdateInstance(cell);
    });
    EXPECT_EQ(rowOf(A)->Action(), TVpsGridRemovalPlanItem::DeleteElement);

    // Renaming a referring object updates its row; deleting it removes the row.
    VfcInTransaction(DomainClient, [&] {
        A->Name = "А2";
        DomainClient.UpdateInstance(A);
    });
    EXPECT_EQ(TVfcDataAccessorString::GetValue(rowOf(A)->Cell(grid.ElementColumn())->Value), "А2");
    VfcInTransaction(DomainClient, [&] { DomainClient.DeleteInstance(A); });
    EXPECT_EQ(grid.PlanRows().size(), 1u);
    VfcInTransaction(Server, [&] { plan.reset(); });
}

TEST_F(RemovalPlan, ASecondRefusalRebuildsThePlanAndClearingEveryReferenceDeletesOnlyTheRefused)
{
    TTestLink* c = VfcInTransaction(DomainClient, [&] {
        // Takes B out of play: its fixed reference would otherwise refuse the deletion too and add
        // a row that cannot be cleared.
        B->Fixed = nullptr;
        DomainClient.UpdateInstance(B);
        auto link = std::make_unique<TTestLink>();
        link->Name = "В";
        link->Target = Group;
        return DomainClient.AddInstance(std::move(link));
    });
    TObject* refused[] = {Group};
    const TVfcMetadataAttribute* target = DomainClient.Catalogue().GetMetadata(A)->GetAttributeByName("Target");
    // The plan knows A's reference only; C's refuses the first run.
    auto plan = VfcInTransaction(Server, [&] {
        return std::make_unique<TVpsTooledGridRemovalPlan>(*Form->Application(), refused,
                                                           TVfcReferenceDynArray{{Group, A, target}});
    });
    struct TFinished {
        int Calls = 0;
        bool Done = false;
        void On(TObject*, bool done)
        {
            ++Calls;
            Done = done;
        }
    } finished;
    plan->OnFinished = Delegate<void(TObject*, bool)>::Bind<&TFinished::On>(&finished);
    // The first run fails on the link the plan does not know. Nothing of it may remain: A keeps
    // its reference, the group stays and OnFinished is not called. The plan then holds a row for A
    // and one for the new link.
    Click(plan->ApplyButton());
    EXPECT_EQ(finished.Calls, 0);
    EXPECT_TRUE(DomainClient.ContainsInstance(Group));
    EXPECT_EQ(A->Target, Group) << "the refused run cleared nothing";
    std::vector<TObject*> sources;
    for (auto* row : plan->Plan()->PlanRows()) {
        sources.push_back(row->Subject());
        EXPECT_EQ(row->Action(), TVpsGridRemovalPlanItem::ClearReference);
    }
    // Both lists are sorted by address, so only the set of rows is compared and not their order.
    std::sort(sources.begin(), sources.end());
    std::vector<TObject*> expected{A, c};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sources, expected) << "the earlier row with the new refusal";

    Click(plan->ApplyButton());
    EXPECT_EQ(finished.Calls, 1);
    EXPECT_TRUE(finished.Done);
    EXPECT_FALSE(DomainClient.ContainsInstance(Group));
    EXPECT_TRUE(DomainClient.ContainsInstance(A));
    EXPECT_TRUE(DomainClient.ContainsInstance(c));
    EXPECT_EQ(A->Target, nullptr);
    EXPECT_EQ(c->Target, nullptr);
    // The plan is declared before the object its OnFinished is bound to and would outlive it at
    // the end of the scope. It is freed here, in a Server transaction.
    VfcInTransaction(Server, [&] { plan.reset(); });
}

TEST_F(RemovalPlan, ARefusedDeletionFromAFormShowsThePlanAndCancelRestoresTheForm)
{
    Manager->Mode = TVpsForm::ModeEditImmediate;
    TVpsForm* form = Open(Group);
    ASSERT_NE(form->DeleteButton(), nullptr);
    // No question comes first here, as this test registers no deletion text for the group's class.
    // The click goes straight to the deletion, which the references of A and B refuse.
    Click(form->DeleteButton());
    TVpsControl* area = form->MessageArea();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(form->LeftGroup()->GetHidden());
    EXPECT_EQ(CountModel(TVfpExplorerBarItem::StaticClassInfo()), 1u);
    TVpsTooledGridRemovalPlan* plan = nullptr;
    auto* bar = static_cast<TVpsExplorerBar*>(static_cast<TVpsSplitter*>(area)->SecondControl());
    // Walks down from the message area: the second part of its splitter is an explorer bar, and
    // the child of its item is the plan. The casts are unchecked and follow exactly this nesting,
    // so a change to how the form builds the area has to be made here too.
    for (TVpsItem* item : bar->Items().GetItems())
        plan = static_cast<TVpsTooledGridRemovalPlan*>(
            static_cast<TVpsExplorerBarItem*>(static_cast<TVpsItemControl*>(item)->Control())->Child());
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->Plan()->PlanRows().size(), 2u);
    // Cancelling reports the plan as not done. The form then empties its message area, shows its
    // tools again and leaves the deleting state.
    Click(plan->CancelButton());
    EXPECT_EQ(form->MessageArea(), nullptr);
    EXPECT_FALSE(form->LeftGroup()->GetHidden());
    EXPECT_FALSE(form->Deleting());
}

} // namespace
} // namespace Vek
