/*
 * Drives tool bars and actions by playing three parties: the domain store that holds shortcut
 * lists, the server that owns the controls, and the renderer that posts events. Tests build
 * controls in a Server transaction, post a click, an answer or a changed value in a Renderer
 * transaction, then check handler counts and the model objects left behind. Handlers have run by
 * the time the renderer's transaction returns, so the checks follow at once. Teardown expects an
 * empty presentation model, so a test must free whatever the form does not own.
 */
#include "Frameworks/PresentationServer/ToolBars.h"

#include <gtest/gtest.h>

#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

// Counts handler calls and keeps the latest sender. Handler() binds this object's address, so it
// must stay in place for as long as a control can still call it.
struct TCalls {
    int Count = 0;
    TObject* Sender = nullptr;
    void On(TObject* sender)
    {
        ++Count;
        Sender = sender;
    }
    TVpsNotifyEvent Handler() { return TVpsNotifyEvent::Bind<&TCalls::On>(this); }
};

// Builds a main form for a user with a shortcut list, with a tooled control as its child. The raw
// pointers are borrowed: the form owns the tooled control and what is built into its tool bar, and
// the store holds the domain objects.
class ServerToolBars : public Testing::PresentationFixture {
protected:
    void SetUp() override
    {
        // The current user's shortcut list holds id 101 as "Ctrl+S".
        VfcInTransaction(DomainClient, [&] {
            List = DomainClient.AddInstance(std::make_unique<TVfaShortCutList>("Основной"));
            // The second list holds the same id 101 with another key, F2, so the text alone shows
            // which list an item was resolved from.
            Other = DomainClient.AddInstance(std::make_unique<TVfaShortCutList>("Другой"));
            Save = DomainClient.AddInstance(std::make_unique<TVfaShortCut>(List, "Сохранить", 101, "Ctrl+S"));
            DomainClient.AddInstance(std::make_unique<TVfaShortCut>(Other, "Сохранить", 101, "F2"));
            Current->ShortCutList = List;
            DomainClient.UpdateInstance(Current);
        });
        Form = MakeMainForm(DomainClient);
        Tooled = VfcInTransaction(Server, [&] {
            Form->SetChild(std::make_unique<TVpsTooledControl>(*Form->Application()));
            return static_cast<TVpsTooledControl*>(Form->Child());
        });
    }
    void TearDown() override
    {
        // The controls remove their model objects as they are destroyed, so the form must go
        // inside a Server transaction and not wait for its unique_ptr.
        VfcInTransaction(Server, [&] { Form.reset(); });
        EXPECT_EQ(CountModel(TVfpObject::StaticClassInfo()), 0u);
    }
    TVpsApplication& Application() { return *Form->Application(); }

    template <class T>
    T* Make(std::int32_t shortCutId, TVpsToolGroup* group = nullptr)
    {
        // Without a group, each call opens a new one in the tooled control's section, so items
        // from separate calls do not share a group. T can be a button, a boolean or an editor
        // because their constructors take the same parameters. The group owns the result.
        return VfcInTransaction(Server, [&] {
            TVpsToolGroup* target = group ? group : new TVpsToolGroup(Tooled->Section());
            return new T(*target, "Кнопка", nullptr, "Подсказка", shortCutId, true);
        });
    }
    void Click(TVpsToolButton* button)
    {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        });
    }
    // Answers message and save dialogs. Open-file dialogs report through an event of their own,
    // which also carries the file's bytes.
    void Answer(TVfpDialog* dialog, std::uint8_t result)
    {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(dialog, result, nullptr));
        });
    }

    TVfaShortCutList* List = nullptr;
    TVfaShortCutList* Other = nullptr;
    TVfaShortCut* Save = nullptr;
    std::unique_ptr<TVpsMainForm> Form;
    TVpsTooledControl* Tooled = nullptr;
};

TEST_F(ServerToolBars, OrdersFollowCreationAndAPlacedLastGroupSortsAfterEveryOther)
{
    VfcInTransaction(Server, [&] {
        auto* second = new TVpsToolSection(Tooled->ToolBar(), "Вторая");
        EXPECT_EQ(Tooled->Section().Model()->Order, 0);
        EXPECT_EQ(second->Model()->Order, 1);
        auto* last = new TVpsToolGroup(*second, true);
        auto* first = new TVpsToolGroup(*second);
        EXPECT_EQ(last->Model()->Order, TVfpToolGroup::OrderLast);
        // The group placed last already occupies index 0, so this one gets 1, which still sorts
        // before OrderLast.
        EXPECT_EQ(first->Model()->Order, 1);
        auto* a = new TVpsToolButton(*first, "А", nullptr, "", 0, false);
        auto* b = new TVpsToolBoolean(*first, "Б", nullptr, "", 0, false);
        // Items count from 1, unlike sections and groups: an item is already in its group's list
        // when its order is taken from the list's size, so the first sees 1 and the second 2.
        EXPECT_EQ(a->Model()->Order, 1);
        EXPECT_EQ(b->Model()->Order, 2);
        // A child freed early leaves its parent's list; the parent frees the rest.
        delete a;
        EXPECT_EQ(first->Items().size(), 1u);
        EXPECT_EQ(CountModel(TVfpToolButton::StaticClassInfo()), 0u);
        delete second;
        EXPECT_EQ(Tooled->ToolBar().Sections().size(), 1u);
    });
    EXPECT_EQ(CountModel(TVfpToolGroup::StaticClassInfo()), 0u);
    EXPECT_EQ(CountModel(TVfpToolBoolean::StaticClassInfo()), 0u);
}

TEST_F(ServerToolBars, TheShortCutTextFollowsTheUsersShortCutList)
{
    // Three cases side by side: an id the user's list holds, 0 for no shortcut, and an id the list
    // lacks. The last two both give an empty text.
    auto* button = Make<TVpsToolButton>(101);
    auto* none = Make<TVpsToolButton>(0);
    auto* unknown = Make<TVpsToolButton>(999);
    EXPECT_EQ(button->Model()->ShortCut, "Ctrl+S");
    EXPECT_EQ(none->Model()->ShortCut, "");
    EXPECT_EQ(unknown->Model()->ShortCut, "");

    VfcInTransaction(DomainClient, [&] {
        Save->ShortCut = "Ctrl+Shift+S";
        DomainClient.UpdateInstance(Save);
    });
    EXPECT_EQ(button->Model()->ShortCut, "Ctrl+Shift+S");

    // The user moves to another list that holds the id.
    VfcInTransaction(DomainClient, [&] {
        Current->ShortCutList = Other;
        DomainClient.UpdateInstance(Current);
    });
    EXPECT_EQ(button->Model()->ShortCut, "F2");
    // The resolved object has to move along with the text, or later edits in the new list would be
    // missed. The deletion below therefore hits the F2 entry and leaves Save alone.
    EXPECT_EQ(button->ShortCut()->List, Other);

    // Deleting the user's shortcut clears the text.
    VfcInTransaction(DomainClient, [&] { DomainClient.DeleteInstance(button->ShortCut()); });
    EXPECT_EQ(button->Model()->ShortCut, "");
    EXPECT_EQ(button->ShortCut(), nullptr);
}

TEST_F(ServerToolBars, ItemsMadeWithoutAUserShowNoShortCut)
{
    // This client has no current user, so id 101, which the fixture's user does have, resolves to
    // nothing.
    TVfcStorageClient anonymous{Domain};
    auto form = MakeMainForm(anonymous);
    auto* button = VfcInTransaction(Server, [&] {
        // This bar is never placed in the form, so the form will not free it. The test deletes it
        // through the button's chain of parents, before the form whose application it was built
        // on.
        auto* group = new TVpsToolGroup(*new TVpsToolSection(*new TVpsToolBar(*form->Application()), ""));
        return new TVpsToolButton(*group, "Кнопка", nullptr, "", 101, false);
    });
    EXPECT_EQ(button->Model()->ShortCut, "");
    EXPECT_EQ(button->ShortCut(), nullptr);
    VfcInTransaction(Server, [&] { delete &button->Group().Section().Bar(); });
    VfcInTransaction(Server, [&] { form.reset(); });
}

TEST_F(ServerToolBars, AConfirmedButtonRunsItsHandlerOnlyOnAnAffirmativeAnswer)
{
    auto* button = Make<TVpsToolButton>(0);
    TCalls calls;
    button->OnClick = calls.Handler();
    Click(button);
    EXPECT_EQ(calls.Count, 1);
    EXPECT_EQ(calls.Sender, button);
    EXPECT_EQ(CountModel(TVfpToolButtonClickEvent::StaticClassInfo()), 0u);

    button->SetConfirmation("Удалить?");
    TVfpDialogConfirmation* question = button->Confirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->MessageType, vfpMessageWarning);
    EXPECT_EQ(question->Buttons, vfpButtonsYesNo);
    EXPECT_EQ(question->DefaultButton, vfpDefaultNo);
    // Setting the same text again must keep the dialog object; the loop below goes on answering
    // the question fetched above.
    button->SetConfirmation("Удалить?");
    EXPECT_EQ(button->Confirmation(), question);

    // Yes and Accepted both count as consent, No and Cancelled run nothing. The click itself
    // leaves the count at 0, and only the answer can raise it to Runs.
    const struct {
        std::uint8_t Result;
        int Runs;
    } cases[] = {{vfpResultNo, 0}, {vfpResultCancelled, 0}, {vfpResultYes, 1}, {vfpResultAccepted, 1}};
    for (const auto& c : cases) {
        calls.Count = 0;
        Click(button);
        EXPECT_EQ(calls.Count, 0) << "the click only asks";
        EXPECT_EQ(CountModel(TVfpDialogExecuteEvent::StaticClassInfo()), 1u);
        VfcInTransaction(Server, [&] {
            // Nothing in the test consumes the request to show the dialog, so it is removed by
            // hand; otherwise the next round would count 2.
            for (TObject* e : Server.GetInstances(TVfpDialogExecuteEvent::StaticClassInfo())) Server.DeleteInstance(e);
        });
        Answer(question, c.Result);
        EXPECT_EQ(calls.Count, c.Runs) << int(c.Result);
        EXPECT_EQ(CountModel(TVfpDialogResultEvent::StaticClassInfo()), 0u);
    }

    // No question any more: clicks run the handler directly again.
    button->SetConfirmation("");
    EXPECT_EQ(button->Confirmation(), nullptr);
    EXPECT_EQ(CountModel(TVfpDialogConfirmation::StaticClassInfo()), 0u);
    calls.Count = 0;
    Click(button);
    EXPECT_EQ(calls.Count, 1);
}

TEST_F(ServerToolBars, BooleansAndEditorsReportTheUsersChangesAndOnlyRealOnes)
{
    auto* toggle = Make<TVpsToolBoolean>(0);
    TCalls changes;
    toggle->OnChange = changes.Handler();
    // A new toggle starts unchecked, so setting false changes nothing and the handler stays
    // silent.
    VfcInTransaction(Server, [&] { toggle->SetChecked(false); });
    EXPECT_EQ(changes.Count, 0);
    VfcInTransaction(Server, [&] { toggle->SetChecked(true); });
    EXPECT_EQ(changes.Count, 1);
    VfcInTransaction(Renderer, [&] {
        toggle->Boolean()->Value = false;
        Renderer.UpdateInstance(toggle->Boolean());
    });
    EXPECT_EQ(changes.Count, 2);
    EXPECT_FALSE(toggle->GetChecked());

    auto* field = Make<TVpsToolEditor>(0);
    EXPECT_EQ(field->GetValue().Kind, vfcKindString);
    TCalls edits;
    field->OnChange = edits.Handler();
    // Setting an editor changes the model object but not its value, so neither this call nor the
    // replacement below may count as an edit. The final count of 1 comes from the typed text
    // alone.
    VfcInTransaction(Server, [&] { field->SetEditor(std::make_unique<TVpsEditorString>(*field, std::uint8_t(0))); });
    TVfpEditor* descriptor = field->Editor()->Editor;
    ASSERT_NE(descriptor, nullptr);
    // Replacing the editor removes the old descriptor.
    VfcInTransaction(Server, [&] { field->SetEditor(std::make_unique<TVpsEditorString>(*field, std::uint8_t(0))); });
    EXPECT_NE(field->Editor()->Editor, descriptor);
    EXPECT_EQ(CountModel(TVfpEditorString::StaticClassInfo()), 1u);
    VfcInTransaction(Renderer, [&] {
        field->Editor()->Value = TVfcDataAccessorString::FromValue("текст");
        Renderer.UpdateInstance(field->Editor());
    });
    EXPECT_EQ(edits.Count, 1);
    EXPECT_EQ(field->GetValue().ToText(), "текст");
}

// ---------------------------------------------------------------------------
// Actions

class ServerActions : public ServerToolBars {
protected:
    void Use(TVpsAction& action)
    {
        VfcInTransaction(Renderer,
                         [&] { Renderer.AddInstance(std::make_unique<TVfpActionExecuteEvent>(action.Model())); });
    }
    TObject* Only(const ClassInfo& cls)
    {
        auto all = Renderer.GetInstances(cls);
        // Null unless exactly one instance exists, so a caller's null check also catches
        // duplicates.
        return all.size() == 1 ? all.front() : nullptr;
    }
};

TEST_F(ServerActions, AnActionRunsOnUseAndAnEmptyMenuIsTheMainTab)
{
    auto action = VfcInTransaction(Server, [&] {
        return std::make_unique<TVpsActionButton>(Application(), TVpsAction::TAppearance{"", "Устройство", 2, ""},
                                                  TVpsAction::TButton{"Открыть", "Открыть файл", "Open", 1, true});
    });
    EXPECT_EQ(action->Model()->Menu, "Главная");
    EXPECT_TRUE(action->Model()->Enabled);
    TVfpActionControl* control = action->Control();
    EXPECT_EQ(control->Behaviour, TVfpActionControl::RunsAction);
    EXPECT_EQ(control->Width, 100);
    EXPECT_TRUE(control->Editor && control->Editor->Is<TVfpEditorButton>());
    ASSERT_NE(control->Icon, nullptr);
    TCalls runs;
    action->OnExecute = runs.Handler();
    Use(*action);
    EXPECT_EQ(runs.Count, 1);
    EXPECT_EQ(CountModel(TVfpActionExecuteEvent::StaticClassInfo()), 0u);
    // The form does not own actions, so the test frees this one before teardown counts the model.
    // Its control and editor descriptor must go with it.
    VfcInTransaction(Server, [&] { action.reset(); });
    EXPECT_EQ(CountModel(TVfpAction::StaticClassInfo()), 0u);
    EXPECT_EQ(CountModel(TVfpActionControl::StaticClassInfo()), 0u);
    EXPECT_EQ(CountModel(TVfpEditor::StaticClassInfo()), 0u);
}

TEST_F(ServerActions, AConfirmationActionRunsOnYesOnly)
{
    auto action = VfcInTransaction(Server, [&] {
        return std::make_unique<TVpsActionButtonConfirmation>(Application(), TVpsAction::TAppearance{},
                                                              TVpsAction::TButton{"Стереть", "", "", 0, false}, "Стереть всё?");
    });
    TCalls runs;
    action->OnExecute = runs.Handler();
    // Each use may put up a new question, so it is fetched inside the loop and not kept from an
    // earlier round. Of the three answers only Yes runs the handler, hence a total of 1.
    for (std::uint8_t result : {vfpResultNo, vfpResultCancelled, vfpResultYes}) {
        Use(*action);
        TVfpDialogConfirmation* question = action->Confirmation();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->MessageType, vfpMessageInformation);
        EXPECT_EQ(question->Message, "Стереть всё?");
        Answer(question, result);
    }
    EXPECT_EQ(runs.Count, 1);
    // Only the latest question stays.
    EXPECT_EQ(CountModel(TVfpDialogConfirmation::StaticClassInfo()), 1u);
    VfcInTransaction(Server, [&] { action.reset(); });
    EXPECT_EQ(CountModel(TVfpDialogConfirmation::StaticClassInfo()), 0u);
}

TEST_F(ServerActions, ATwoStateButtonShowsTheLookOfItsStateAndRunsOnEveryUse)
{
    auto action = VfcInTransaction(Server, [&] {
        return std::make_unique<TVpsActionButtonBoolean>(
            Application(), TVpsAction::TAppearance{}, TVpsAction::TButton{"Звук выключен", "Включить", "SoundOff", 1, false},
            TVpsAction::TButton{"Звук включен", "Выключить", "SoundOn", 2, true});
    });
    TCalls runs;
    action->OnExecute = runs.Handler();
    TVfpActionControl* control = action->Control();
    // Kept to check that switching back shows this very icon object again.
    TVfpIcon* offIcon = control->Icon;
    // The first use switches to the second look and the next one returns to the first. The handler
    // runs both times, so a full cycle counts 2.
    Use(*action);
    EXPECT_TRUE(action->GetChecked());
    EXPECT_EQ(control->Caption, "Звук включен");
    EXPECT_TRUE(control->Separated);
    EXPECT_TRUE(TVfcDataAccessorBoolean::GetValue(control->Value));
    Use(*action);
    EXPECT_EQ(runs.Count, 2);
    EXPECT_EQ(control->Caption, "Звук выключен");
    EXPECT_EQ(control->Hint, "Включить");
    EXPECT_EQ(control->Icon, offIcon);
    EXPECT_FALSE(TVfcDataAccessorBoolean::GetValue(control->Value));
    VfcInTransaction(Server, [&] { action.reset(); });
}

TEST_F(ServerActions, FileDialogsSelectFiltersAndHandOverTheAcceptedFile)
{
    auto open = VfcInTransaction(Server, [&] {
        return std::make_unique<TVpsActionFileOpen>(Application(), std::vector<std::string>{"Образы|*.bin", "Все|*.*"},
                                                    TVpsAction::TAppearance{}, TVpsAction::TButton{"Открыть", "", "", 0, false});
    });
    TCalls runs;
    open->OnExecute = runs.Handler();
    EXPECT_EQ(open->GetFilterIndex(), 0);
    // With two filters the valid indexes are 0 and 1. Index 0 is reported even while the dialog's
    // Filter is nil, and setting 0 in that state leaves it nil. Index 7 is out of range and
    // selects nothing either.
    VfcInTransaction(Server, [&] { open->SetFilterIndex(0); });
    EXPECT_EQ(open->Dialog()->Filter, nullptr);
    VfcInTransaction(Server, [&] { open->SetFilterIndex(7); });
    EXPECT_EQ(open->Dialog()->Filter, nullptr);
    VfcInTransaction(Server, [&] { open->SetFilterIndex(1); });
    EXPECT_EQ(open->GetFilterIndex(), 1);

    // A cancelled dialog hands over nothing.
    Use(*open);
    EXPECT_EQ(CountModel(TVfpDialogExecuteEvent::StaticClassInfo()), 1u);
    VfcInTransaction(Renderer, [&] {
        auto result = std::make_unique<TVfpDialogOpenFileResultEvent>();
        result->Sender = open->Dialog();
        result->Result = vfpResultCancelled;
        Renderer.AddInstance(std::move(result));
    });
    EXPECT_EQ(runs.Count, 0);
    EXPECT_TRUE(open->Data().empty());
    VfcInTransaction(Renderer, [&] {
        auto result = std::make_unique<TVfpDialogOpenFileResultEvent>();
        result->Sender = open->Dialog();
        // Result keeps its default here, which the action takes as accepted.
        result->Data = {1, 2, 3};
        Renderer.AddInstance(std::move(result));
    });
    EXPECT_EQ(runs.Count, 1);
    EXPECT_EQ(open->Data(), (TVfcByteDynArray{1, 2, 3}));
    // An accepted event replaces the dialog's filter even when it names none, so the choice of
    // index 1 made above is gone.
    EXPECT_EQ(open->Dialog()->Filter, nullptr) << "the event named no filter";

    auto save = VfcInTransaction(Server, [&] {
        return std::make_unique<TVpsActionFileSave>(Application(), std::vector<std::string>{"Образы|*.bin"},
                                                    "device.bin", TVpsAction::TAppearance{},
                                                    TVpsAction::TButton{"Сохранить", "", "", 0, false});
    });
    // Neither handler: accepting is a programming error and nothing is written.
    Use(*save);
    // The assertion comes out of the renderer's transaction that posts the answer, so the throw is
    // expected around Answer and not around Use.
    EXPECT_THROW(Answer(save->Dialog(), vfpResultAccepted), EAssertionFailed);
    EXPECT_EQ(CountModel(TVfpDialogSaveExecute::StaticClassInfo()), 0u);
    struct TData {
        std::string Filter;
        void Fill(const std::string& filter, TVfcByteDynArray& data)
        {
            Filter = filter;
            data = {9, 8};
        }
    } source;
    // Once a handler supplies the bytes, accepting the same dialog works, and the write request
    // carries what Fill put into data under the name set last.
    save->OnGetData = decltype(save->OnGetData)::Bind<&TData::Fill>(&source);
    VfcInTransaction(Server, [&] { save->SetFileName("other.bin"); });
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(
            save->Dialog(), vfpResultAccepted, nullptr));
    });
    auto* write = static_cast<TVfpDialogSaveExecute*>(Only(TVfpDialogSaveExecute::StaticClassInfo()));
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->Filename, "other.bin");
    EXPECT_EQ(write->Mode, TVfpDialogSaveExecute::Overwrite);
    EXPECT_EQ(write->Data, (TVfcByteDynArray{9, 8}));
    VfcInTransaction(Server, [&] {
        Server.DeleteInstance(write);
        // Requests to show a dialog are still in the model because no renderer consumed them. They
        // and the write request would fail the count in teardown.
        for (TObject* e : Server.GetInstances(TVfpEvent::StaticClassInfo())) Server.DeleteInstance(e);
        open.reset();
        save.reset();
    });
}

} // namespace
} // namespace Vek
