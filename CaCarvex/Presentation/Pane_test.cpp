// The Carvex and Vossic panes: navigation, forms, the account count, the
// receiver's own actions and their controls, call statistics, and files
// saved and opened through the pane.
#include "CaCarvex/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "CaCarvex/IO.h"
#include "CaVossic/Presentation/Pane.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Classes.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Carvex/Presentation/So/Forms/Account.h"
#include "Native/Carvex/Presentation/So/Forms/CallStatistics.h"
#include "Native/Carvex/Presentation/So/Forms/Settings.h"
#include "Native/Carvex/Presentation/So/Forms/State.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/ReceiverAccounts.h"
#include "Testing/FirmwareFile.h"
#include "Testing/MainThreadPump.h"

namespace Vek::Testing {
namespace {

// Drives complete device panes in a test store and checks the controls, forms and dialogs they
// produce. Model objects change through InDomain, in a transaction of the pane's own client.
// Controls change in a transaction on Server, and user input goes in as events or edits on
// Renderer. Each change is closed in its own transaction before the assertions that depend on it.
// The fixture owns two panes: Pane, made afresh as a Carvex for each test, and Opened, a second
// one that some tests fill with a Vossic or with a pane read back from saved bytes.
class CarvexPane : public ServerFixture {
protected:
    TMainThreadPump Pump;

    // Runs once before the first SetUp, because SetUp already asks the pane factory for a receiver
    // by its type id.
    static void SetUpTestSuite()
    {
        RegisterCarvex();
        RegisterVossic();
    }
    void SetUp() override { Pane = Make(VfhCarvexTypeId); }
    // The panes go inside a Server transaction and while the base fixture still stands. Left to
    // the member destructors, they would be destroyed outside a transaction. Resetting Opened when
    // a test never filled it does nothing.
    void TearDown() override
    {
        for (auto* pane : {&Pane, &Opened}) VfcInTransaction(Server, [&] { pane->reset(); });
    }

    // Builds a pane through the factory, as the application's types are registered there by id, so
    // the concrete class depends on the id alone. The caller owns the result and must release it
    // inside a Server transaction.
    std::unique_ptr<TVfhSoCaDevicePane> Make(std::uint16_t type)
    {
        return VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(type, Root()); });
    }
    // Unchecked cast, valid because SetUp fills Pane with a Carvex pane. A pane held in Opened may
    // be a Vossic and must not be reached this way.
    TVfhSoCaCarvexPane& Carvex() { return static_cast<TVfhSoCaCarvexPane&>(*Pane); }
    // Also used with a Vossic pane, whose device is handled as a TVfhCarvex here; this is what
    // lets AddMain and AddAdditional serve both receivers.
    TVfhCarvex* Receiver(TVfhSoCaDevicePane& pane) { return static_cast<TVfhCarvex*>(pane.Device()); }

    // Runs f in one transaction of the pane's client and hands back exactly what f returns, so a
    // helper can create an object inside and pass its pointer out. Reactions of the pane are
    // checked after this returns.
    template <class F>
    decltype(auto) InDomain(TVfhSoCaDevicePane& pane, F&& f)
    {
        return VfcInTransaction(pane.Client(), std::forward<F>(f));
    }
    // The fields are set before AddInstance, so the transaction brings in a finished account and
    // not an empty one that changes later. The client takes ownership and the returned pointer is
    // borrowed; it is dead once the account is deleted or the pane is reset. The number is binary
    // and shown as four hex digits: 0x2A appears as 002A.
    TVfhCarvexAccountSystem* AddMain(TVfhSoCaDevicePane& pane, std::uint16_t number, const std::string& serial,
                                     const std::string& phone1 = {}, const std::string& phone2 = {})
    {
        return InDomain(pane, [&] {
            auto account = std::make_unique<TVfhCarvexAccountSystem>(Receiver(pane));
            account->Account = number;
            account->Serial = serial;
            account->PhoneNumber1 = phone1;
            account->PhoneNumber2 = phone2;
            return pane.Client().AddInstance(std::move(account));
        });
    }
    // The main account must belong to the same pane, since the new account is tied both to that
    // pane's receiver and to main.
    TVfhCarvexAccountAdditional* AddAdditional(TVfhSoCaDevicePane& pane, TVfhCarvexAccountSystem* main,
                                               std::uint16_t number)
    {
        return InDomain(pane, [&] {
            auto account = std::make_unique<TVfhCarvexAccountAdditional>(Receiver(pane), main);
            account->Account = number;
            return pane.Client().AddInstance(std::move(account));
        });
    }
    // The store holds the lookup items of many controls together, so items are picked by the
    // editor they belong to. Sorting frees the tests from the store's order; digits sort before
    // Cyrillic letters, which puts "6" ahead of the host entry.
    std::vector<std::string> LookupCaptions(TVfpActionControl* control)
    {
        std::vector<std::string> captions;
        for (TObject* o : Server.GetInstances(TVfpEditorLookupItem::StaticClassInfo())) {
            auto* item = static_cast<TVfpEditorLookupItem*>(o);
            if (item->Editor == control->Editor) captions.push_back(item->Caption);
        }
        std::sort(captions.begin(), captions.end());
        return captions;
    }
    // Looks up a form that is already open and opens nothing itself. Null means that no form of
    // class T is open, so callers assert on the result before using it.
    template <class T>
    T* OpenForm(TVfhSoCaDevicePane& pane)
    {
        TVpsForm* form = nullptr;
        return pane.FindOpenForm(T::StaticClassInfo(), form) ? static_cast<T*>(form) : nullptr;
    }
    void SelectKind(TVfhSoCaDevicePane& pane, std::uint8_t kind)
    {
        VfcInTransaction(Server, [&] { pane.FolderTree()->SelectKind(kind); });
    }
    // Returns the bytes the pane would save without reading a file: the pane posts a save request
    // to the renderer, and the last such request carries the data. A function that returns a value
    // can't use ASSERT, so the check is an EXPECT and the empty case is guarded again in the
    // return.
    std::vector<std::uint8_t> Saved(TVfhSoCaDevicePane& pane, const char* name)
    {
        VfcInTransaction(Server, [&] { pane.Save(TVfhSoCaDevicePane::FilterConfiguration, name); });
        auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
        EXPECT_FALSE(saves.empty());
        return saves.empty() ? std::vector<std::uint8_t>{} : static_cast<TVfpDialogSaveExecute*>(saves.back())->Data;
    }
    // Keeps the captions in the grid's own order, unlike LookupCaptions, so a comparison also
    // fails when columns are swapped.
    static std::vector<std::string> ColumnCaptions(TVpsGrid& grid)
    {
        std::vector<std::string> captions;
        for (TVpsItem* item : grid.Columns()->GetItems())
            captions.push_back(static_cast<TVpsGridColumn*>(item)->Column()->Caption);
        return captions;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    // Empty unless a test fills it. TearDown releases it, and a test that wants to fill it twice
    // resets it first in a transaction of its own.
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

TEST_F(CarvexPane, ANewPaneOpensOnTheStateWithTheCardsAndTheAccountsListOnlyUnderAccounts)
{
    ASSERT_EQ(&Pane->GetClassInfo(), &TVfhSoCaCarvexPane::StaticClassInfo());
    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    // Goes through every kind from 1 up, so a folder that should not be there fails as surely as a
    // missing one. Folders exist for kinds 1, 16 and 20. The cast to int makes the message print a
    // number, as a uint8_t would print as a character.
    for (std::uint8_t kind = 1; kind < VfhNativeSoTreeKindCount; ++kind)
        EXPECT_EQ(tree->FindKind(kind) != nullptr, kind == 1 || kind == 16 || kind == 20) << int(kind);
    EXPECT_EQ(tree->GetSelectedKind(), 20);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());

    auto* state = OpenForm<TVfhCarvexSoFormState>(*Pane);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(ColumnCaptions(*state->StateGrid()),
              (std::vector<std::string>{"Тип устройства", "Серийный №", "Версия", "Тампер", "Аккумулятор", "БП 220В",
                                        "Батарея 3.3В"}));
    EXPECT_EQ(state->StateGrid()->Rows()->Count(), 1u);
    // Only this receiver's cards, by slot.
    InDomain(*Pane, [&] {
        for (std::int32_t slot : {6, 2})
            Pane->Client().AddInstance(std::make_unique<TVfhCarvexCommunicator>(&Pane->Client(), slot, 40, Receiver(*Pane)));
        // A third card with no receiver goes into the same store. The grid must still count 2
        // rows, which shows that it filters by receiver and does not list every card.
        Pane->Client().AddInstance(std::make_unique<TVfhCarvexCommunicator>(&Pane->Client(), 3, 40, nullptr));
    });
    EXPECT_EQ(state->CardsGrid()->Rows()->Count(), 2u);

    SelectKind(*Pane, 1);
    EXPECT_FALSE(Pane->UnitList()->GetHidden());
    // The list's factory follows the selected folder: under kind 1 it makes main accounts, and
    // under kind 16, checked below, there is none and the list is hidden.
    ASSERT_NE(Pane->UnitList()->InstanceFactory(), nullptr);
    EXPECT_EQ(Pane->UnitList()->InstanceFactory()->GetInstanceClass(), &TVfhCarvexAccountSystem::StaticClassInfo());
    // The add tool makes a main account of this receiver and opens its form.
    VfcInTransaction(Server, [&] { Pane->UnitList()->OnAdd(Pane->UnitList()); });
    auto* added = OpenForm<TVfhCarvexSoFormAccount>(*Pane);
    ASSERT_NE(added, nullptr);
    ASSERT_NE(dynamic_cast<TVfhCarvexAccountSystem*>(added->Instance()), nullptr);
    // The new account is the form's until applied, of the form's copy of the receiver.
    EXPECT_EQ(Pane->Client().TranslateInstance(static_cast<TVfhCarvexAccountSystem*>(added->Instance())->Carvex,
                                               added->Application()->DomainClient()),
              Receiver(*Pane));
    SelectKind(*Pane, 16);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    EXPECT_EQ(Pane->UnitList()->InstanceFactory(), nullptr);
    EXPECT_NE(OpenForm<TVfhCarvexSoFormSettings>(*Pane), nullptr);
}

// The ribbon tells what the receiver holds: accounts added or deleted in the
// configuration change it only once read or written (the window's tests read
// and write); the pane keeps counting them meanwhile.
TEST_F(CarvexPane, TheAccountCountWaitsForTheReceiver)
{
    EXPECT_EQ(AdditionalInfo(), "");
    TVfhCarvexAccountSystem* first = AddMain(*Pane, 1, "01:02:03:04:05:06");
    TVfhCarvexAccountSystem* second = AddMain(*Pane, 2, "01:02:03:04:05:07");
    AddAdditional(*Pane, first, 3);
    AddAdditional(*Pane, first, 4);
    TVfhCarvexAccountAdditional* last = AddAdditional(*Pane, second, 5);
    EXPECT_EQ(AdditionalInfo(), "") << "nothing is known of the receiver";
    // Leaves two main accounts and, of the additional ones 3, 4 and 5, the first two. The counter
    // must follow deletions as well as additions.
    InDomain(*Pane, [&] { Pane->Client().DeleteInstance(last); });
    ASSERT_NE(Carvex().Accounts(), nullptr);
    EXPECT_EQ(Carvex().Accounts()->MainCount(), 2);
    EXPECT_EQ(Carvex().Accounts()->AdditionalCount(), 2);
    // The first number is the total, 2 + 3 = 5, and the second the additional accounts within it.
    // With no additional accounts the second part is dropped, and with no accounts at all the text
    // is empty.
    EXPECT_EQ(TVfhSoReceiverAccounts::Text(2, 3), "Аккаунты: 5, 3 дополнительных");
    EXPECT_EQ(TVfhSoReceiverAccounts::Text(1, 0), "Аккаунты: 1");
    EXPECT_EQ(TVfhSoReceiverAccounts::Text(0, 0), "");
}

// The strip under the pane tells what fails in the words of the window: the
// object as its list shows it (never a path of the model) and, for a value
// out of bounds, the values allowed.
TEST_F(CarvexPane, AFailingValueIsToldByItsObjectAsListedAndTheValuesAllowed)
{
    // The phone has its plus but just four digits after it, fewer than the nine required. The
    // expected text has no line about the serial, so this account adds one line.
    AddMain(*Pane, 0x2A, "FF:FF:FF:FF:FF:FF", "+7900");
    InDomain(*Pane, [&] {
        TVfhCarvex* receiver = Receiver(*Pane);
        // Two seconds is below the allowed minimum of 3, and the 1200 set below is under the
        // lowest rate, 2400. Each object is reported by UpdateInstance, as a plain field
        // assignment alone does not announce the change.
        receiver->Ethernet->HeartBeatPeriod = TVfcDuration::Create(2, TVfcDurationUnits::Seconds);
        Pane->Client().UpdateInstance(receiver->Ethernet);
        receiver->RS232->BaudRate = 1200;
        Pane->Client().UpdateInstance(receiver->RS232);
    });
    auto* strip = dynamic_cast<TVpsStaticText*>(Pane->SecondControl());
    ASSERT_NE(strip, nullptr);
    std::vector<std::string> lines;
    // Splits the strip's text at the two-character separator, line feed then carriage return,
    // hence the step of at + 2. When none is left, at is npos, substr takes the whole rest as the
    // last line and the loop ends. A text of "a\n\rb" gives "a" and "b"; an empty text gives one
    // empty line.
    for (std::string rest = strip->Model()->Text;;) {
        const auto at = rest.find("\n\r");
        lines.push_back(rest.substr(0, at));
        if (at == std::string::npos) break;
        rest = rest.substr(at + 2);
    }
    // Sorted so that the test fixes the wording of the lines and not the order in which the
    // objects are checked.
    std::sort(lines.begin(), lines.end());
    const std::vector<std::string> expected{
        "Аккаунт 002A, Телефонный №1: +7900 — Неправильный номер телефона. Он должен начинаться с \"+\", за которым "
        "следуют не менее девяти знаков",
        "Настройки Ethernet, Тестовый период: 2 с — Значение поля выходит за границы, допустимо от 3 с до 4 мин 15 с",
        "Настройки RS232, Скорость передачи данных: 1200 — Значение поля выходит за границы, допустимо от 2400 до 115200",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(CarvexPane, AnAccountsFormListsItsAdditionalAccountsAndPreparesTheRemoteActions)
{
    TVfhCarvexAccountSystem* main = AddMain(*Pane, 0x2A, "01:02:03:04:05:06");
    AddAdditional(*Pane, main, 0x31);
    AddAdditional(*Pane, main, 0x30);
    // Another main account with an additional one of its own. The form's grid must still have 2
    // rows, not 3, so it is shown to filter by main account.
    AddAdditional(*Pane, AddMain(*Pane, 0x40, "01:02:03:04:05:07"), 0x41);
    TVpsForm* form = VfcInTransaction(Server, [&] { return Pane->GetFormManager()->OpenFormFor(main); });
    auto* account = dynamic_cast<TVfhCarvexSoFormAccount*>(form);
    ASSERT_NE(account, nullptr);
    // Opening the form is enough to put its account's number into the ribbon control that the
    // remote actions use.
    EXPECT_EQ(Carvex().AccountControl()->Value.ToText(vfcTextDisplay), "002A");
    TVpsGrid* additional = account->Additional()->Grid();
    ASSERT_EQ(additional->Rows()->Count(), 2u);
    // The add tool makes an additional account of this main account.
    TVfcInstanceFactory* factory = account->Additional()->InstanceFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetInstanceClass(), &TVfhCarvexAccountAdditional::StaticClassInfo());
    // Not connected: the remote actions wait.
    EXPECT_FALSE(Carvex().RemoteReadAction()->GetEnabled());
    // Only main accounts have a form.
    EXPECT_EQ(VfcInTransaction(Server, [&] {
                  return Pane->GetFormManager()->OpenFormFor(
                      static_cast<TObject*>(Pane->Client().GetInstances(TVfhCarvexAccountAdditional::StaticClassInfo()).front()));
              }),
              nullptr);
}

// An account added from the list and deleted from its pinned form: the form
// says so and keeps no table of sub-accounts; in the next account's form a
// sub-account takes the number typed into its cell.
TEST_F(CarvexPane, ADeletedAccountsFormKeepsNothingAndTheNextAccountsSubAccountTakesItsTypedNumber)
{
    // Posts the click from the renderer's side, so the event takes the same way as a user's click
    // and no handler is called directly.
    auto click = [&](TVpsToolButton* button) {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        });
    };
    SelectKind(*Pane, 1);
    click(Pane->UnitList()->AddButton());
    auto* deleted = OpenForm<TVfhCarvexSoFormAccount>(*Pane);
    ASSERT_NE(deleted, nullptr);
    // Pinned before the deletion, so the form stays open afterwards and can be examined. It also
    // makes the next add open a second form instead of taking this one over.
    VfcInTransaction(Server, [&] { deleted->PinToggle()->SetChecked(true); });
    ASSERT_NE(deleted->DeleteButton(), nullptr);
    click(deleted->DeleteButton());
    // Confirmation() is null when no question was put, so the answer is sent only if there is one
    // to answer. The checks that follow hold either way.
    if (TVfpDialogConfirmation* question = deleted->DeleteButton()->Confirmation())
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(question, vfpResultYes, nullptr));
        });
    EXPECT_TRUE(Pane->Client().GetInstances(TVfhCarvexAccountSystem::StaticClassInfo()).empty());
    EXPECT_EQ(deleted->Instance(), nullptr);
    EXPECT_EQ(deleted->Additional(), nullptr);
    EXPECT_EQ(deleted->Content(), nullptr);
    EXPECT_TRUE(deleted->LeftGroup()->GetHidden());
    // Nothing was asked: the form says that the receiver keeps the account
    // until the settings are written.
    TVpsControl* area = deleted->MessageArea();
    ASSERT_TRUE(area && area->Is<TVpsStaticText>());
    const std::string notice = static_cast<TVpsStaticText*>(area)->Model()->Text;
    EXPECT_NE(notice.find("останется до записи настроек"), std::string::npos) << notice;
    EXPECT_NE(notice.find("\"Записать\""), std::string::npos) << notice;

    click(Pane->UnitList()->AddButton());
    // Two account forms are open now, so a search by class could return the emptied one. The loop
    // takes the form that is not the deleted account's.
    TVfhCarvexSoFormAccount* form = nullptr;
    for (TVpsForm* open : Pane->GetFormManager()->Forms())
        if (open != deleted) form = dynamic_cast<TVfhCarvexSoFormAccount*>(open);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->Additional(), nullptr);
    click(form->Additional()->AddButton());
    TVpsGrid* grid = form->Additional()->Grid();
    ASSERT_EQ(grid->Rows()->Count(), 1u);
    auto* row = static_cast<TVpsGridItem*>(grid->Rows()->GetItems().front());
    auto* sub = static_cast<TVfhCarvexAccountAdditional*>(row->Instance());
    // The new sub-account hangs on the very object the form is editing, not on a separate copy of
    // it.
    EXPECT_EQ(sub->SystemAccount, form->Instance());
    TVfpGridItemField* cell = nullptr;
    // The cell is found by its column's caption, so the test does not depend on the position of
    // the column.
    for (const auto& [column, field] : row->Cells())
        if (column->Caption == "Аккаунт") cell = field;
    ASSERT_NE(cell, nullptr);
    // The renderer selects the row, opens the cell's editor and writes what was typed.
    VfcInTransaction(Renderer, [&] {
        // Selecting the row and starting to edit are two transactions, as they are two separate
        // steps for the user. The cell editor must exist before the value is written, which the
        // assertion between them checks.
        grid->Model()->SelectedItem = row->Row();
        Renderer.UpdateInstance(grid->Model());
    });
    VfcInTransaction(Renderer, [&] {
        grid->Model()->EditingItemField = cell;
        Renderer.UpdateInstance(grid->Model());
    });
    ASSERT_NE(grid->CellEditor(), nullptr);
    VfcInTransaction(Renderer, [&] {
        // The typed text has to reach the model as the number 5 and come back into the cell as
        // four digits.
        cell->SetValue(TVfcDataAccessorString::FromValue("0005"));
        Renderer.UpdateInstance(cell);
    });
    EXPECT_EQ(sub->Account, 5);
    EXPECT_EQ(cell->Value.ToText(vfcTextDisplay), "0005");
}

TEST_F(CarvexPane, TheSettingsFormShowsTheBridgeOfTheProtocol)
{
    SelectKind(*Pane, 16);
    auto* settings = OpenForm<TVfhCarvexSoFormSettings>(*Pane);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(!settings->ApplyButton() || settings->ApplyButton()->GetHidden());
    auto hidden = [&](std::int32_t item) { return settings->ExplorerBar()->ItemControlByConfigurationId(item)->GetHidden(); };
    // Each tuple is a protocol, then whether the RS232 card is hidden, then whether the dial-up
    // card is. Protocol 2 shows RS232, 1 shows dial-up and 0 shows neither.
    for (auto [protocol, rs232, dialup] : {std::tuple<int, bool, bool>{2, false, true}, {1, true, false}, {0, true, true}}) {
        SCOPED_TRACE(protocol);
        // The capture by protocol = protocol makes a plain copy, because C++17 does not let a
        // lambda capture a structured binding directly.
        InDomain(*Pane, [&, protocol = protocol] {
            Receiver(*Pane)->Protocol = static_cast<std::uint8_t>(protocol);
            Pane->Client().UpdateInstance(Receiver(*Pane));
        });
        EXPECT_EQ(hidden(TVfhCarvexSoFormSettings::RS232Item), rs232);
        EXPECT_EQ(hidden(TVfhCarvexSoFormSettings::DialupItem), dialup);
    }
    // The general card has no row of the second server.
    auto* general = static_cast<TVpsGridReport*>(
        settings->ExplorerBar()->ItemControlByConfigurationId(TVfhCarvexSoFormSettings::GeneralItem)->Child());
    std::size_t rows = 0;
    // The rows of a report grid are defined as its columns, mixed with items of other kinds that
    // are skipped. Counting the rows guards the search: with no rows found, the check for Server2
    // would pass without testing anything.
    for (TVpsItem* item : general->Columns()->GetItems()) {
        auto* c = dynamic_cast<TVpsGridColumnReport*>(item);
        if (!c) continue;
        ++rows;
        EXPECT_EQ(c->Definition()->ExpressionText.find("Server2"), std::string::npos);
    }
    EXPECT_EQ(rows, 15u);
}

TEST_F(CarvexPane, TheRibbonActionsAndTheirControls)
{
    TVfhSoCaCarvexPane& pane = Carvex();
    ASSERT_NE(pane.CallStatisticsAction(), nullptr);
    EXPECT_EQ(pane.CallStatisticsAction()->Control()->Caption, "Статистика звонков");
    EXPECT_EQ(pane.RemoteReadAction()->Control()->Caption, "Вычитать ППК");
    EXPECT_EQ(pane.RemoteWriteAction()->Control()->Caption, "Записать ППК");
    EXPECT_EQ(pane.RemoteFirmwareAction()->Model()->Group, "Удалённая работа с ППК");
    EXPECT_EQ(pane.FirmwareFileAction()->Model()->Group, "Обновление микропрограммы");
    // Without a connection these actions stay disabled. The casts give the list a single element
    // type, which the braces need.
    for (TVpsAction* a : {static_cast<TVpsAction*>(pane.CallStatisticsAction()), static_cast<TVpsAction*>(pane.RemoteReadAction()),
                          static_cast<TVpsAction*>(pane.FirmwareFileAction())})
        EXPECT_FALSE(a->GetEnabled());
    EXPECT_EQ(LookupCaptions(pane.FtpModeControl()), (std::vector<std::string>{"Активный", "Пасcивный"}));
    EXPECT_EQ(pane.FtpModeControl()->Value.ToText(vfcTextDisplay), "Пасcивный");
    EXPECT_EQ(pane.BusIdControl()->Value.ToText(vfcTextDisplay), "Хост");
    EXPECT_EQ(pane.WaitControl()->Value.ToInteger(), 10);

    // A line card in slot 6 can be chosen; when it goes while chosen, the host is back.
    pane.LineCardChanged(true, 6);
    EXPECT_EQ(LookupCaptions(pane.BusIdControl()), (std::vector<std::string>{"6", "Хост"}));
    VfcInTransaction(Server, [&] {
        pane.BusIdControl()->SetValue(TVfcDataAccessorString::FromValue(std::string("6")));
        Server.UpdateInstance(pane.BusIdControl());
    });
    // A receiver's firmware for a line card is refused before anything starts.
    std::vector<std::uint8_t> file = MakeFirmwareFile();
    // Byte 8 holds the type id and bytes 22 and 23 the CRC16 of the 22 bytes before them. The id
    // must be changed first and the sum calculated after it; with a stale sum the file could be
    // refused for its checksum and not for its type.
    StoreLE16(file.data() + 8, VfhCarvexTypeId);
    StoreLE16(file.data() + 22, TVfcHashCrc16::Instance().Calculate(file.data(), 22));
    try {
        pane.FirmwareFileChosen(file);
        // Reached only if nothing was thrown. The try block is used in place of EXPECT_THROW
        // because the text of the message is checked too.
        ADD_FAILURE() << "started";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), TVfhSoCaCarvexPane::SWrongFirmware);
    }
    pane.LineCardChanged(false, 6);
    EXPECT_EQ(LookupCaptions(pane.BusIdControl()), (std::vector<std::string>{"Хост"}));
    EXPECT_EQ(pane.BusIdControl()->Value.ToText(vfcTextDisplay), "Хост");

    // An FTP address the parser refuses is the user's error; no job starts.
    VfcInTransaction(Server, [&] {
        // The port is over 65535, the largest a TCP port can be, so the address is malformed
        // although its general shape is right.
        pane.FtpAddressControl()->SetValue(TVfcDataAccessorString::FromValue(std::string("ftp://host:99999/fw.bin")));
        Server.UpdateInstance(pane.FtpAddressControl());
    });
    try {
        pane.RemoteFirmwareUpdate();
        ADD_FAILURE() << "started";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Неизвестный формат ftp-адреса");
    }
}

TEST_F(CarvexPane, CallStatisticsShowTheCallingAccountAndArePinned)
{
    // One record of an unknown kind, 5, which is shown with its number in brackets, and one of
    // kind 1, shown as a voice call. The numbers differ so that an account can match just one of
    // them.
    std::vector<TVfhCarvexMcCallStatisticsRecord> records(2);
    records[0].Kind = 5;
    records[0].PhoneNumber = "+70000000001";
    records[1].Kind = 1;
    records[1].PhoneNumber = "89001112233";
    Carvex().CallStatisticsReceived(records);
    auto* form = OpenForm<TVfhSoFormCallStatistics>(*Pane);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Pinned());
    EXPECT_EQ(form->SaveAs()->FileName, "Статистика звонков");
    auto cells = [&](TVfhSoCallStatistics& table) {
        std::vector<std::string> texts;
        for (TObject* o : Server.GetInstances(TVfpGridItemField::StaticClassInfo())) {
            auto* cell = static_cast<TVfpGridItemField*>(o);
            // Cells of every grid share one store, so they are picked by the grid they belong to.
            // Keeping string values alone leaves out the cells of other kinds, and the expected
            // lists name just the texts.
            if (cell->GridField->Grid == table.Model() && cell->Value.Kind == vfcKindString)
                texts.push_back(cell->Value.ToText(vfcTextDisplay));
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    auto columns = [&](TVfhSoCallStatistics& table) {
        std::size_t n = 0;
        // The comparison counts as 1 or 0, so the sum is the number of fields that belong to this
        // table.
        for (TObject* o : Server.GetInstances(TVfpGridField::StaticClassInfo()))
            n += static_cast<TVfpGridField*>(o)->Grid == table.Model();
        return n;
    };
    EXPECT_EQ(columns(*form->Table()), 6u);
    EXPECT_EQ(cells(*form->Table()),
              (std::vector<std::string>{"+70000000001", "89001112233", "<Неизвестный> (5)", "Голос"}));

    // The second record's number is this account's second phone, so the match must not stop at the
    // first. Two columns join the six, for the number and the serial; the record without a match
    // adds no text to them.
    AddMain(*Pane, 0x1F, "0A:0B:0C:0D:0E:0F", "111", "89001112233");
    Carvex().CallStatisticsReceived(records);
    EXPECT_EQ(OpenForm<TVfhSoFormCallStatistics>(*Pane), form) << "the same form, refreshed";
    EXPECT_EQ(columns(*form->Table()), 8u);
    EXPECT_EQ(cells(*form->Table()), (std::vector<std::string>{"+70000000001", "001F", "0A:0B:0C:0D:0E:0F",
                                                                "89001112233", "<Неизвестный> (5)", "Голос"}));
}

TEST_F(CarvexPane, CallStatisticsShowTheLineCardAndTheLogRecordsInTheirColumns)
{
    // The wire record: line card 3 in byte 4, a voice call with 17 log
    // records in byte 5 (kind in bits 0 to 2, the count in bits 3 to 7).
    std::uint8_t wire[16] = {};
    wire[4] = 3;
    // 17 << 3 is 136, and with kind 1 the byte is 137. Decoding reverses it: 137 & 7 is 1 and 137
    // >> 3 is 17. Five bits hold a count up to 31.
    wire[5] = std::uint8_t(17 << 3 | 1);
    std::fill(std::begin(wire) + 8, std::end(wire), 0xFF);
    std::vector<TVfhCarvexMcCallStatisticsRecord> records(1);
    ASSERT_TRUE(TVfhCarvexMcProtocol::DecodeCallStatistics(wire, records[0]));
    Carvex().CallStatisticsReceived(records);
    auto* form = OpenForm<TVfhSoFormCallStatistics>(*Pane);
    ASSERT_NE(form, nullptr);
    // One record means one cell per column, so the caption is enough as a key. A missing column
    // yields an empty string from operator[], and the comparison then fails.
    std::map<std::string, std::string> row;
    for (TObject* o : Server.GetInstances(TVfpGridItemField::StaticClassInfo())) {
        auto* cell = static_cast<TVfpGridItemField*>(o);
        if (cell->GridField->Grid == form->Table()->Model())
            row[cell->GridField->Caption] = cell->Value.ToText(vfcTextDisplay);
    }
    EXPECT_EQ(row["Тип звонка"], "Голос");
    EXPECT_EQ(row["Линейная карта"], "3");
    EXPECT_EQ(row["Количество журнальных записей в сеансе"], "17");
}

TEST_F(CarvexPane, AConfigurationFileOpensInThePaneOfItsType)
{
    // A receiver has no memory image: only the configuration is offered.
    std::vector<std::string> filters;
    for (TObject* o : Server.GetInstances(TVfpDialogFileFilter::StaticClassInfo()))
        if (static_cast<TVfpDialogFileFilter*>(o)->DialogFile == Pane->SaveAction()->Dialog())
            filters.push_back(static_cast<TVfpDialogFileFilter*>(o)->Caption);
    EXPECT_EQ(filters, std::vector<std::string>{TVfhSoCaDevicePane::FilterConfiguration});
    TVfhCarvexAccountSystem* main = AddMain(*Pane, 0x20, "01:02:03:04:05:06", "1", "2");
    InDomain(*Pane, [&] {
        main->Description = "Склад";
        Pane->Client().UpdateInstance(main);
    });
    AddAdditional(*Pane, main, 0x21);
    std::vector<std::uint8_t> bytes = Saved(*Pane, "/tmp/carvex.dlc");
    // The pane's class is chosen from the bytes: no type is passed in, and the next line checks
    // which class came out.
    Opened = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), bytes, "c.dlc", false); });
    ASSERT_EQ(&Opened->GetClassInfo(), &TVfhSoCaCarvexPane::StaticClassInfo());
    auto mains = Opened->Client().GetInstances(TVfhCarvexAccountSystem::StaticClassInfo());
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_EQ(static_cast<TVfhCarvexAccountSystem*>(mains[0])->Description, "Склад");
    EXPECT_EQ(Opened->Client().GetInstances(TVfhCarvexAccountAdditional::StaticClassInfo()).size(), 1u);
    // Leaves Opened null, which the last check of this test relies on.
    VfcInTransaction(Server, [&] { Opened.reset(); });

    // Two main accounts of one serial are not saved.
    AddMain(*Pane, 0x22, "01:02:03:04:05:06");
    // The earlier save has left its request in the store, so the number is taken beforehand and
    // compared; a refused save must add none.
    const std::size_t saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()).size();
    EXPECT_THROW(VfcInTransaction(Server, [&] { Pane->Save(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/x.dlc"); }),
                 Exception);
    EXPECT_EQ(Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()).size(), saves);

    // A remote configuration naming a receiver type is no file a pane opens.
    TVfhNativeMdRemoteEeprom remote(VfhCarvexTypeId, 1, {1, 2, 3, 4, 5, 6}, std::vector<std::uint8_t>(16, 0), {});
    const std::vector<std::uint8_t> dlrc = remote.SaveToBytes();
    try {
        // When OpenByContent throws, the assignment never happens and Opened keeps its null.
        VfcInTransaction(Server, [&] { Opened = TVfhSoCaDevicePane::OpenByContent(Root(), dlrc, "r.dlrc", false); });
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Неизвестный формат файла");
    }
    EXPECT_EQ(Opened, nullptr);
}

TEST_F(CarvexPane, TheVossicPaneIsTheReceiverWithoutItsOwnActions)
{
    Opened = Make(VfhVossicTypeId);
    ASSERT_EQ(&Opened->GetClassInfo(), &TVfhSoCaVossicPane::StaticClassInfo());
    auto& vossic = static_cast<TVfhSoCaVossicPane&>(*Opened);
    EXPECT_EQ(Opened->Device()->Descriptor->GetTypeId(), VfhVossicTypeId);
    // The Vossic pane has the same accessors, but they return null. Code that works with both
    // panes has to test these pointers before use, while ReadAction and WriteAction exist on both.
    EXPECT_EQ(vossic.CallStatisticsAction(), nullptr);
    EXPECT_EQ(vossic.RemoteReadAction(), nullptr);
    EXPECT_EQ(vossic.FirmwareFileAction(), nullptr);
    EXPECT_NE(Opened->ReadAction(), nullptr);
    EXPECT_NE(Opened->WriteAction(), nullptr);
    EXPECT_EQ(Opened->FolderTree()->GetSelectedKind(), 20);
    TVfhCarvexAccountSystem* main = AddMain(*Opened, 7, "01:02:03:04:05:06");
    EXPECT_NE(VfcInTransaction(Server, [&] { return Opened->GetFormManager()->OpenFormFor(main); }), nullptr);

    std::vector<std::uint8_t> bytes = Saved(*Opened, "/tmp/vossic.dlc");
    // The first pane is gone before the bytes are opened, so what the new pane shows can come from
    // the saved data alone.
    VfcInTransaction(Server, [&] { Opened.reset(); });
    Opened = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), bytes, "v.dlc", false); });
    EXPECT_EQ(&Opened->GetClassInfo(), &TVfhSoCaVossicPane::StaticClassInfo());
    EXPECT_EQ(Opened->Client().GetInstances(TVfhCarvexAccountSystem::StaticClassInfo()).size(), 1u);
}

TEST_F(CarvexPane, TheNewOfferHasBothReceiversFirst)
{
    const auto& entries = TVfhSoDevicePaneFactory::Instance()->GetDescriptors();
    // An ASSERT, because the lines below index the first two entries. More may follow, but the two
    // receivers must lead, Carvex before Vossic.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].Descriptor->GetTypeId(), VfhCarvexTypeId);
    EXPECT_EQ(entries[0].Kind, vfhPaneKindReceiver);
    EXPECT_EQ(entries[0].Order, 1);
    EXPECT_EQ(entries[1].Descriptor->GetTypeId(), VfhVossicTypeId);
    EXPECT_EQ(entries[1].Order, 2);
}

} // namespace
} // namespace Vek::Testing
