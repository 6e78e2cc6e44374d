// A Carvex receiver in the program's window, offscreen: made from "Новый",
// its state, accounts and forms; then a receiver on a pseudo-terminal and on
// UDP loopback read, edited, written, saved to a file and opened again, and a
// remote panel read through it into a remote configuration. Setting
// VEK_SCREENSHOT_DIR saves pictures of the forms (look at them under Xvfb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <map>
#include <fstream>
#include <iterator>

#include "Application/IOController.h"
#include "Application/IOScanner.h"
#include "CaCarvex/Presentation/Controller.h"
#include "CaCarvex/Presentation/Pane.h"
#include "CaVossic/Presentation/Pane.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Classes.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/GridModel.h"
#include "Frameworks/PresentationRendering/Qt/GridView.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Carvex/Presentation/So/Forms/Account.h"
#include "Native/Carvex/Presentation/So/Forms/CallStatistics.h"
#include "Native/Carvex/Presentation/So/Forms/Settings.h"
#include "Native/Carvex/Presentation/So/Forms/State.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Testing/FirmwareFile.h"
#include "Testing/SimulatedCarvex.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/Registration.h"
#include "UI/ReceiverWindowFixture_test.h"

namespace Vek::Testing {
namespace {

class CarvexWindow : public ReceiverWindow {
protected:
    TVfhSoCaCarvexPane& Create(std::uint16_t type) { return ReceiverWindow::Create<TVfhSoCaCarvexPane>(type); }
    void StartLine()
    {
        TSimulatedCarvex::TAccount account;
        account.Number = 0x20;
        account.Serial = {0x00, 0x0C, 0x18, 0x01, 0x02, 0x03};
        account.Phone1 = "+79001112233";
        account.Phone2 = "";
        ReceiverWindow::StartLine(VfhCarvexTypeId, {account});
    }
    static TVfhCarvexAccountSystem* Main(TVfhSoCaDevicePane& pane, std::uint16_t number)
    {
        for (TObject* o : pane.Client().GetInstances(TVfhCarvexAccountSystem::StaticClassInfo()))
            if (static_cast<TVfhCarvexAccountSystem*>(o)->Account == number)
                return static_cast<TVfhCarvexAccountSystem*>(o);
        return nullptr;
    }
    void AddAccount(TVfhSoCaCarvexPane& pane, std::uint16_t number, const char* description, const char* phone)
    {
        VfcInTransaction(pane.Client(), [&] {
            auto account = std::make_unique<TVfhCarvexAccountSystem>(pane.Receiver());
            account->Account = number;
            account->Description = description;
            account->PhoneNumber1 = phone;
            pane.Client().AddInstance(std::move(account));
        });
    }
    TVpsForm* OpenAccountForm(TVfhSoCaCarvexPane& pane, std::uint16_t number)
    {
        InPresentation([&] { pane.GetFormManager()->OpenFormFor(Main(pane, number)); });
        TVpsForm* form = nullptr;
        return pane.FindOpenForm(TVfhCarvexSoFormAccount::StaticClassInfo(), form) ? form : nullptr;
    }
    // Sets an attribute of the form's object as its editor does.
    static void Edit(TVpsForm* form, const char* name, const std::string& value)
    {
        TVfcStorageAbstractClient& client = *form->Application()->DomainClient();
        VfcInTransaction(client, [&] {
            TVfcMetadataAttribute* attribute = client.Catalogue().GetMetadata(form->Instance())->GetAttributeByName(name);
            ASSERT_NE(attribute, nullptr) << name;
            attribute->SetValue(&client, form->Instance(), TVfcDataAccessorString::FromValue(value));
        });
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    void Click(TVpsToolButton* button)
    {
        ASSERT_NE(button, nullptr);
        Window->Application()->PostEvent(
            std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    static bool ApplyOffered(TVpsForm* form)
    {
        return form->ApplyButton() && !form->ApplyButton()->GetHidden() && !form->ApplyButton()->Button()->Disabled;
    }
    static std::string Message(TVpsForm* form)
    {
        TVpsControl* area = form->MessageArea();
        return area && area->Is<TVpsStaticText>() ? static_cast<TVpsStaticText*>(area)->Model()->Text : std::string();
    }
    // Closes the form with its close tool, answering its question with the button.
    void CloseAnswering(TVpsForm* form, QMessageBox::StandardButton answer)
    {
        bool asked = false;
        AnswerModal<QMessageBox>([&](QMessageBox* box) {
            asked = true;
            box->button(answer)->click();
        });
        Click(form->CloseButton());
        EXPECT_TRUE(WaitUntil([&] { return asked; })) << "the form asks about its changes";
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
};

TEST_F(CarvexWindow, ANewReceiverShowsItsStateAccountsAndForms)
{
    // The receivers come first among the offered devices.
    const auto& offered = Window->MainForm()->CreateActions();
    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[0]->Descriptor().Descriptor->GetTypeId(), VfhCarvexTypeId);
    EXPECT_EQ(offered[1]->Descriptor().Descriptor->GetTypeId(), VfhVossicTypeId);

    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    TVfhCarvex* receiver = pane.Receiver();
    VfcInTransaction(pane.Client(), [&] {
        for (std::int32_t slot : {0, 6})
            pane.Client().AddInstance(std::make_unique<TVfhCarvexCommunicator>(&pane.Client(), slot, 40, receiver));
    });
    TVpsForm* open = nullptr;
    ASSERT_TRUE(pane.FindOpenForm(TVfhCarvexSoFormState::StaticClassInfo(), open));
    EXPECT_EQ(static_cast<TVfhCarvexSoFormState*>(open)->CardsGrid()->Rows()->Count(), 2u);
    Screenshot("carvex-state");

    VfcInTransaction(pane.Client(), [&] {
        for (std::uint16_t n : {0x20, 0x21}) {
            auto account = std::make_unique<TVfhCarvexAccountSystem>(receiver);
            account->Account = n;
            account->Serial = n == 0x20 ? "00:0C:18:01:02:03" : "00:0C:18:01:02:04";
            account->Description = n == 0x20 ? "Склад" : "Офис";
            account->PhoneNumber1 = "+7900111223" + std::to_string(n & 0xF);
            pane.Client().AddInstance(std::move(account));
        }
    });
    InPresentation([&] { pane.FolderTree()->SelectKind(1); });
    EXPECT_FALSE(pane.UnitList()->GetHidden());
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 2u);
    Screenshot("carvex-accounts");

    InPresentation([&] { pane.GetFormManager()->OpenFormFor(Main(pane, 0x20)); });
    EXPECT_EQ(pane.AccountControl()->Value.ToText(vfcTextDisplay), "0020");
    Screenshot("carvex-account-form");

    InPresentation([&] { pane.FolderTree()->SelectKind(16); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhCarvexSoFormSettings::StaticClassInfo(), open));
    Screenshot("carvex-settings");

    std::vector<TVfhCarvexMcCallStatisticsRecord> records(3);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].Kind = static_cast<std::uint8_t>(i + 1);
        records[i].Time = 46000.5 + static_cast<double>(i);
        records[i].Value16 = static_cast<std::uint16_t>(30 * (i + 1));
        records[i].PhoneNumber = "+7900111223" + std::to_string(i);
    }
    pane.CallStatisticsReceived(records);
    EXPECT_TRUE(pane.FindOpenForm(TVfhSoFormCallStatistics::StaticClassInfo(), open));
    Screenshot("carvex-call-statistics");
}

// The account form edits, then applies: "Применить" is offered once the form
// holds a change and only it hands the change to the configuration; closing
// without it drops the change, and a change a rule refuses stays on the form
// with the reason.
TEST_F(CarvexWindow, TheAccountFormKeepsItsEditsUntilApplied)
{
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    AddAccount(pane, 0x20, "Склад", "+79001112233");
    AddAccount(pane, 0x21, "Офис", "+79004445566");
    TVpsForm* form = OpenAccountForm(pane, 0x20);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Mode(), TVpsForm::ModeEdit);
    ASSERT_NE(form->ApplyButton(), nullptr);
    EXPECT_FALSE(ApplyOffered(form)) << "nothing to apply on opening";

    Edit(form, "Description", "Гараж");
    EXPECT_TRUE(ApplyOffered(form)) << "the form holds a change";
    EXPECT_EQ(Main(pane, 0x20)->Description, "Склад") << "not applied yet";
    Screenshot("carvex-account-form-modified");
    Click(form->ApplyButton());
    EXPECT_EQ(Main(pane, 0x20)->Description, "Гараж");
    EXPECT_FALSE(ApplyOffered(form)) << "nothing left to apply";
    EXPECT_EQ(form->EditState(), TVpsForm::Unchanged);

    // Closed without saving: the change is dropped.
    Edit(form, "Description", "Гараж №2");
    CloseAnswering(form, QMessageBox::No);
    EXPECT_TRUE(pane.GetFormManager()->Forms().empty());
    EXPECT_EQ(Main(pane, 0x20)->Description, "Гараж");

    // Cancelled close keeps the form and its change; a phone number another
    // account has is refused on apply, says why, and stays on the form.
    form = OpenAccountForm(pane, 0x20);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(ApplyOffered(form));
    Edit(form, "Description", "Гараж №3");
    CloseAnswering(form, QMessageBox::Cancel);
    ASSERT_EQ(pane.GetFormManager()->Forms(), std::vector<TVpsForm*>{form});
    EXPECT_EQ(static_cast<TVfhCarvexAccountSystem*>(form->Instance())->Description, "Гараж №3");
    EXPECT_TRUE(ApplyOffered(form));
    EXPECT_EQ(Main(pane, 0x20)->Description, "Гараж");
    Edit(form, "PhoneNumber2", "+79004445566");
    Click(form->ApplyButton());
    EXPECT_EQ(Main(pane, 0x20)->PhoneNumber2, "");
    EXPECT_EQ(form->EditState(), TVpsForm::Invalid);
    EXPECT_NE(Message(form).find("Номер телефона должен быть уникальным"), std::string::npos) << Message(form);
    EXPECT_EQ(static_cast<TVfhCarvexAccountSystem*>(form->Instance())->PhoneNumber2, "+79004445566");
    EXPECT_TRUE(pane.ValidationMessages().empty()) << "the configuration holds nothing invalid";

    // Mended and applied: the configuration takes it.
    Edit(form, "PhoneNumber2", "+79007778899");
    Click(form->ApplyButton());
    EXPECT_EQ(Main(pane, 0x20)->PhoneNumber2, "+79007778899");
    EXPECT_EQ(Main(pane, 0x20)->Description, "Гараж №3");
    EXPECT_EQ(Message(form), "");
    EXPECT_FALSE(ApplyOffered(form));
}

// A receiver tells a panel by its serial or by the phone it calls from: the
// account form takes an empty "Телефонный №1" only once a serial is given,
// and says why until then; accounts with neither, however they came into the
// configuration, are named in the strip and keep the write and the save back.
TEST_F(CarvexWindow, AnAccountWithNeitherSerialNorPhoneIsRefusedWithTheReason)
{
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    AddAccount(pane, 0x20, "Склад", "+79001112233");
    TVpsForm* form = OpenAccountForm(pane, 0x20);
    ASSERT_NE(form, nullptr);
    Edit(form, "PhoneNumber1", "");
    Click(form->ApplyButton());
    EXPECT_EQ(form->EditState(), TVpsForm::Invalid);
    EXPECT_NE(Message(form).find(SVfhCarvexAccountUnknown), std::string::npos) << Message(form);
    EXPECT_EQ(Main(pane, 0x20)->PhoneNumber1, "+79001112233") << "applied";
    Edit(form, "Serial", "00:0C:18:01:02:03");
    Click(form->ApplyButton());
    EXPECT_EQ(Message(form), "");
    EXPECT_EQ(Main(pane, 0x20)->PhoneNumber1, "") << "a panel on Ethernet or GPRS";
    EXPECT_EQ(Main(pane, 0x20)->Serial, "00:0C:18:01:02:03");
    InPresentation([&] { pane.GetFormManager()->CloseSilentForms(); });

    // Two made in the configuration itself, as a file or a script could.
    AddAccount(pane, 0x30, "Офис", "");
    AddAccount(pane, 0x31, "Гараж", "");
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    std::vector<std::string> reasons;
    for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages()) reasons.push_back(m.Text);
    EXPECT_EQ(reasons, (std::vector<std::string>{SVfhCarvexAccountUnknown, SVfhCarvexAccountUnknown}));
    EXPECT_FALSE(pane.SaveAction()->GetEnabled());
}

// The cells of the accounts list under the column of the caption, row by row.
std::vector<std::string> ListColumn(TVfhSoCaDevicePane& pane, TVfcStorageAbstractClient& client, const char* caption)
{
    std::vector<std::string> cells;
    TVpsGrid* grid = pane.UnitList()->Grid();
    if (!grid) return cells;
    for (TObject* o : client.GetInstances(TVfpGridItemField::StaticClassInfo())) {
        auto* cell = static_cast<TVfpGridItemField*>(o);
        if (cell->GridItem && cell->GridItem->Grid == grid->Model() && cell->GridField &&
            cell->GridField->Caption == caption)
            cells.push_back(cell->Value.IsEmpty() ? std::string() : cell->Value.ToText(vfcTextDisplay));
    }
    return cells;
}

// "Удалить" on the form of a stored account takes it out of the
// configuration at once, as from the list: the list no longer shows it, and
// the form offers nothing more to apply.
TEST_F(CarvexWindow, AnAccountDeletedOnItsFormLeavesTheListAtOnce)
{
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    AddAccount(pane, 0x20, "Склад", "+79001112233");
    AddAccount(pane, 0x21, "Офис", "+79004445566");
    InPresentation([&] { pane.FolderTree()->SelectKind(1); });
    ASSERT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 2u);
    TVpsForm* form = OpenAccountForm(pane, 0x20);
    ASSERT_NE(form, nullptr);
    Edit(form, "Description", "Гараж");
    ASSERT_NE(form->DeleteButton(), nullptr);
    AnswerModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, 3000);
    Click(form->DeleteButton());
    ASSERT_TRUE(WaitUntil([&] { return Main(pane, 0x20) == nullptr; })) << "gone from the configuration";
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 1u) << "and from the list";
    EXPECT_FALSE(ApplyOffered(form)) << "nothing is left to apply";
    EXPECT_NE(Main(pane, 0x21), nullptr);
}

// Connected to a receiver and read: a phone number applied on the account's
// form shows in the list at once, the second as the first.
TEST_F(CarvexWindow, ThePhoneAppliedOnTheFormShowsInTheListAtOnce)
{
    StartLine();
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    ConnectSerial(pane, Line->PortNumber());
    RunJob(pane, pane.ReadAction(), [&] { return Main(pane, 0x20) != nullptr; });
    InPresentation([&] { pane.FolderTree()->SelectKind(1); });
    ASSERT_EQ(ListColumn(pane, *Window->Client(), "Телефонный №1"), std::vector<std::string>{"+79001112233"});
    const struct {
        const char* Attribute;
        const char* Caption;
        const char* Typed;
    } phones[] = {{"PhoneNumber1", "Телефонный №1", "+79005556677"}, {"PhoneNumber2", "Телефонный №2", "+79008889900"}};
    for (const auto& phone : phones) {
        // Opened as the user does, by choosing it in the list.
        InPresentation([&] { pane.UnitList()->Grid()->SelectInstance(Main(pane, 0x20)); });
        TVpsForm* form = nullptr;
        ASSERT_TRUE(pane.FindOpenForm(TVfhCarvexSoFormAccount::StaticClassInfo(), form));
        Edit(form, phone.Attribute, phone.Typed);
        ASSERT_TRUE(ApplyOffered(form)) << phone.Attribute;
        Click(form->ApplyButton());
        InPresentation([] {});
        EXPECT_FALSE(ApplyOffered(form)) << phone.Attribute;
        EXPECT_EQ(ListColumn(pane, *Window->Client(), phone.Caption), std::vector<std::string>{phone.Typed});
        // And on screen, in the drawn list.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        std::vector<std::string> drawn;
        for (auto* widget : Window->findChildren<QWidget*>()) {
            auto* grid = dynamic_cast<TVprGridView*>(widget);
            if (!grid || !grid->DataModel() || !grid->isVisible()) continue;
            TVprGridDataModel& data = *grid->DataModel();
            for (int c = 0; c < data.ColumnCount(); ++c)
                if (data.Column(c).Caption == QString::fromUtf8(phone.Caption))
                    for (int r = 0; r < data.RecordCount(); ++r)
                        drawn.push_back(data.Value(r, c).toString().toStdString());
        }
        EXPECT_EQ(drawn, std::vector<std::string>{phone.Typed}) << phone.Attribute;
    }
    EXPECT_EQ(Main(pane, 0x20)->PhoneNumber1, "+79005556677");
    EXPECT_EQ(Main(pane, 0x20)->PhoneNumber2, "+79008889900");
}

// The ribbon's count tells what the receiver holds: nothing before it is
// read, what a read brought, and what a write sent, whatever the
// configuration holds meanwhile.
TEST_F(CarvexWindow, TheAccountCountTellsWhatTheReceiverHolds)
{
    TSimulatedCarvex::TAccount first = TSimulatedCarvex::Account(0x20, {0x00, 0x0C, 0x18, 0x01, 0x02, 0x03});
    first.Phone1 = "+79001112233";
    TSimulatedCarvex::TAccount second = TSimulatedCarvex::Account(0x21, {0x00, 0x0C, 0x18, 0x01, 0x02, 0x04});
    second.Phone1 = "+79004445566";
    ReceiverWindow::StartLine(VfhCarvexTypeId, {first, second});
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    AddAccount(pane, 0x30, "Склад", "+79007778899");
    ConnectSerial(pane, Line->PortNumber());
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(AdditionalInfo(pane), "") << "the receiver's accounts are not known before a read";

    // The read over the account added asks first; "Нет" reads over it.
    AnswerModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    RunJob(pane, pane.ReadAction(), [&] { return Main(pane, 0x21) != nullptr; });
    EXPECT_EQ(AdditionalInfo(pane), "Аккаунты: 2");
    AddAccount(pane, 0x30, "Склад", "+79007778899");
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(AdditionalInfo(pane), "Аккаунты: 2") << "not written yet";
    RunJob(pane, pane.WriteAction(), [&] { return Line->Receiver.AccountRecords().size() == 3; });
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(AdditionalInfo(pane), "Аккаунты: 3");
}

// Whatever happens to the account while its form holds a change, nothing
// applies what went: the account deleted from the list, the receiver read
// over the account, the pane closed with the form open.
TEST_F(CarvexWindow, AnAccountFormHoldingAChangeOutlivesWhatItShows)
{
    StartLine();
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    AddAccount(pane, 0x20, "Склад", "+79001112233");
    TVpsForm* form = OpenAccountForm(pane, 0x20);
    ASSERT_NE(form, nullptr);
    Edit(form, "Description", "Гараж");
    ConnectSerial(pane, Line->PortNumber());
    // The read over the unsaved work asks first; "Нет" reads over it.
    AnswerModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    RunJob(pane, pane.ReadAction(), [&] {
        TVfhCarvexAccountSystem* read = Main(pane, 0x20);
        return read && read->Serial == "00:0C:18:01:02:03";
    });
    // "Нет" gave the form's change up: the form shows the account as read,
    // and applying it changes nothing.
    form = OpenAccountForm(pane, 0x20);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->EditState(), TVpsForm::Modified);
    EXPECT_FALSE(ApplyOffered(form) && !form->LeftGroup()->GetHidden());
    InPresentation([&] { form->Submit(); });
    TVfhCarvexAccountSystem* read = Main(pane, 0x20);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Serial, "00:0C:18:01:02:03");
    EXPECT_NE(read->Description, "Гараж");

    // The account deleted from the list while a changed form shows it.
    InPresentation([&] { pane.GetFormManager()->CloseSilentForms(); });
    for (TVpsForm* open : pane.GetFormManager()->Forms()) InPresentation([&] { open->PinToggle()->SetChecked(false); });
    form = OpenAccountForm(pane, 0x20);
    ASSERT_NE(form, nullptr);
    Edit(form, "Description", "Гараж");
    VfcInTransaction(pane.Client(), [&] { pane.Client().DeleteInstance(Main(pane, 0x20)); });
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    InPresentation([&] { form->Submit(); });
    EXPECT_EQ(Main(pane, 0x20), nullptr);

    // The pane goes with a changed form open.
    AddAccount(pane, 0x21, "Офис", "+79004445566");
    form = OpenAccountForm(pane, 0x21);
    ASSERT_NE(form, nullptr);
    Edit(form, "Description", "Гараж");
    TVfhSoCaDevicePane* before = &pane;
    // The form's edit is unsaved work as well.
    ASSERT_TRUE(Window->MainForm()->Modified());
    AnswerModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    for (auto& a : Window->MainForm()->CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == VfhVossicTypeId)
            Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(a->Model()));
    EXPECT_TRUE(WaitUntil([&] { return Window->MainForm()->Pane() != before; }));
}

// The configuration comes to hold a value a rule refuses (kept in the pane,
// not yet in the store) while an account's form is open: the unchanged form
// shows what the pane shows, and a form holding a change applies nothing
// until the configuration is mended, and says why.
TEST_F(CarvexWindow, AnAccountFormFollowsAConfigurationHoldingARefusedValue)
{
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    AddAccount(pane, 0x20, "Склад", "+79001112233");
    AddAccount(pane, 0x21, "Офис", "+79004445566");
    TVpsForm* form = OpenAccountForm(pane, 0x20);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->OwnsClient());
    VfcInTransaction(pane.Client(), [&] {
        Main(pane, 0x20)->Description = "Гараж";
        pane.Client().UpdateInstance(Main(pane, 0x20));
        Main(pane, 0x21)->PhoneNumber1 = "+7900";  // too short: refused
        pane.Client().UpdateInstance(Main(pane, 0x21));
    });
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    ASSERT_FALSE(pane.ValidationMessages().empty());
    ASSERT_TRUE(pane.FindOpenForm(TVfhCarvexSoFormAccount::StaticClassInfo(), form));
    EXPECT_EQ(static_cast<TVfhCarvexAccountSystem*>(form->Instance())->Description, "Гараж") << "what the pane shows";
    Edit(form, "Description", "Гараж №2");
    EXPECT_EQ(Main(pane, 0x20)->Description, "Гараж №2") << "edited at once, as the pane's other forms";

    // Mended: the next form keeps its edits until applied again; while the
    // configuration holds a refused value once more, it applies nothing.
    VfcInTransaction(pane.Client(), [&] {
        Main(pane, 0x21)->PhoneNumber1 = "+79004445566";
        pane.Client().UpdateInstance(Main(pane, 0x21));
    });
    ASSERT_TRUE(pane.ValidationMessages().empty());
    InPresentation([&] { pane.GetFormManager()->CloseSilentForms(); });
    form = OpenAccountForm(pane, 0x21);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->OwnsClient());
    Edit(form, "Description", "Офис №2");
    VfcInTransaction(pane.Client(), [&] {
        Main(pane, 0x20)->PhoneNumber1 = "+7900";
        pane.Client().UpdateInstance(Main(pane, 0x20));
    });
    Click(form->ApplyButton());
    EXPECT_EQ(Main(pane, 0x21)->Description, "Офис");
    EXPECT_NE(Message(form).find("Изменения не применены"), std::string::npos) << Message(form);
    VfcInTransaction(pane.Client(), [&] {
        Main(pane, 0x20)->PhoneNumber1 = "+79001112233";
        pane.Client().UpdateInstance(Main(pane, 0x20));
    });
    Click(form->ApplyButton());
    EXPECT_EQ(Main(pane, 0x21)->Description, "Офис №2");
    EXPECT_FALSE(ApplyOffered(form));
}

TEST_F(CarvexWindow, AReceiverOnALineIsReadEditedWrittenSavedAndOpenedAgain)
{
    StartLine();
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    ConnectSerial(pane, Line->PortNumber());
    RunJob(pane, pane.ReadAction(), [&] { return Main(pane, 0x20) != nullptr; });
    TVfhCarvexAccountSystem* main = Main(pane, 0x20);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->PhoneNumber1, "+79001112233");

    VfcInTransaction(pane.Client(), [&] {
        main->Description = "Склад №2";
        main->PhoneNumber2 = "84951234567";
        pane.Client().UpdateInstance(main);
    });
    RunJob(pane, pane.WriteAction(), [&] {
        auto written = Line->Receiver.AccountRecords();
        return written.size() == 1 && written[0].Phone2 == "84951234567";
    });
    auto records = Line->Receiver.AccountRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Phone2, "84951234567");

    // Saved through the save action's dialog, and opened again.
    const QString path = Folder.path() + "/receiver.dlc";
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    Press(pane.SaveAction());
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(path); }, std::chrono::seconds(30)));
    std::ifstream in(path.toStdString(), std::ios::binary);
    const TVfcByteDynArray bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    InPresentation([&] { Window->MainForm()->OpenFile(path.toStdString(), bytes); });
    TVfhSoCaDevicePane* reopened = Window->MainForm()->Pane();
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, &pane);
    TVfhCarvexAccountSystem* back = Main(*reopened, 0x20);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Description, "Склад №2");
    EXPECT_EQ(back->PhoneNumber2, "84951234567");
}

// Settings that need setup mode are refused before anything is sent: the
// user hears why and what to do, never of a write cut off half way.
TEST_F(CarvexWindow, AWriteOutsideSetupModeSaysSoAndThatNothingWasWritten)
{
    StartLine();
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    ConnectSerial(pane, Line->PortNumber());
    RunJob(pane, pane.ReadAction(), [&] { return Main(pane, 0x20) != nullptr; });
    // A receiver's read is told as a panel's is.
    EXPECT_EQ(Window->MainForm()->StatusTextItem()->Value.ToText(vfcTextDisplay), "Настройки вычитаны из устройства");
    const auto before = Line->Receiver.ReceiverSettings();
    VfcInTransaction(pane.Client(), [&] {
        pane.Receiver()->Ethernet->Server1 = 0x0A000005;
        pane.Client().UpdateInstance(pane.Receiver()->Ethernet);
    });
    EXPECT_EQ(WriteOutsideSetupMode(pane), NothingWrittenOutsideSetupMode);
    EXPECT_EQ(Line->Receiver.ReceiverSettings(), before);

    // In setup mode the same write goes through.
    Line->Receiver.SetupMode = true;
    if (!Has(pane, TVfhSoCaDevicePane::StateConnected)) ConnectSerial(pane, Line->PortNumber());
    RunJob(pane, pane.WriteAction(), [&] { return Line->Receiver.ReceiverSettings() != before; });
}

// "Обновить ПО": the line drops while the file dialog is open, and the file
// chosen then goes nowhere; the technician hears that nothing was sent.
TEST_F(CarvexWindow, AFirmwareFileChosenAfterTheLineWentSendsNothingAndSaysSo)
{
    StartLine();
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    ConnectSerial(pane, Line->PortNumber());
    ASSERT_NE(pane.FirmwareFileAction(), nullptr);
    // The receiver's own firmware, for the host bus the action offers first.
    std::vector<std::uint8_t> file = MakeFirmwareFile();
    StoreLE16(file.data() + 8, VfhCarvexTypeId);
    StoreLE16(file.data() + 22, TVfcHashCrc16::Instance().Calculate(file.data(), 22));
    const std::string path = Folder.filePath("carvex.bin").toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }

    auto [seen, told] = AnswerOnceTheLineWentAndHear(pane, [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(WaitUntil([&] { return pane.FirmwareFileAction()->GetEnabled(); }, std::chrono::seconds(30)));
    Press(pane.FirmwareFileAction());
    ASSERT_TRUE(WaitUntil([seen = seen] { return seen->Answered; }, std::chrono::seconds(60))) << pane.StatusText();
    EXPECT_EQ(seen->Lost.rfind("Соединение с устройством потеряно", 0), 0u) << seen->Lost;
    ASSERT_TRUE(WaitUntil([told = told] { return !told->empty(); }, std::chrono::seconds(10))) << pane.StatusText();
    EXPECT_EQ(*told, NothingSentOverALostLine);
    EXPECT_TRUE(Line->Receiver.FirmwarePieces().empty());
    EXPECT_FALSE(Has(pane, TVfhSoCaDevicePane::StateBusy));
}

// What the receiver's state replies hold reaches the state page as the user
// sees it: the receiver's tamper, battery, mains and 3.3 V battery, and each
// line card's state, drawn with the icon of the state reported.
TEST_F(CarvexWindow, TheStatePageShowsWhatTheReceiverReports)
{
    StartLine();
    Line->Receiver.ReceiverFlags = 0x01 | 0x02 | 0x08 | 0x10; // off mains, battery low, tamper open, 3.3 V low
    Line->Receiver.SetCommunicator(0, 38);
    Line->Receiver.SetCommunicator(2, 38);
    Line->Receiver.SetCommunicatorFault(2, true);
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    TVpsForm* open = nullptr;
    ASSERT_TRUE(pane.FindOpenForm(TVfhCarvexSoFormState::StaticClassInfo(), open));
    InPresentation([&] { open->Activate(); });

    const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const auto ofState = [&](const std::string& state) {
        TVprIconsManager& icons = *TVprIconsManager::Instance();
        return picture(icons.GetIcon(icons.GetImageIndex("Vek.Hardware.Application." + state)));
    };
    // The rendered grid with columns of the captions.
    const auto find = [&](const std::vector<QString>& captions, std::vector<int>& columns) -> TVprGridDataModel* {
        for (auto* widget : Window->findChildren<QWidget*>()) {
            auto* grid = dynamic_cast<TVprGridView*>(widget);
            if (!grid || !grid->DataModel()) continue;
            columns.clear();
            for (const QString& caption : captions)
                for (int c = 0; c < grid->DataModel()->ColumnCount(); ++c)
                    if (grid->DataModel()->Column(c).Caption == caption) columns.push_back(c);
            if (columns.size() == captions.size()) return grid->DataModel();
        }
        return nullptr;
    };
    // The icon drawn in the row (the receiver's, or a card's by its slot) of
    // the column; a null image when the cell draws none.
    const auto shown = [&](const char* caption, int slot) {
        std::vector<int> c;
        TVprGridDataModel* data = slot < 0 ? find({QString::fromUtf8(caption)}, c)
                                           : find({QString::fromUtf8(caption), QStringLiteral("№")}, c);
        if (!data) return QImage();
        for (int r = 0; r < data->RecordCount(); ++r) {
            if (slot >= 0 && data->Value(r, c[1]).toInt() != slot) continue;
            const QVariant value = data->Value(r, c[0]);
            return value.typeId() == QMetaType::QIcon ? picture(value.value<QIcon>()) : QImage();
        }
        return QImage();
    };
    struct TExpected {
        const char* Caption;
        int Slot; // -1: the receiver's row
        const char* State;
    };
    // A card in order shows its signal level, the faulty one its lost line.
    const TExpected expected[] = {
        {"Тампер", -1, "State.TamperViolated"},   {"Аккумулятор", -1, "State.BatteryLow"},
        {"БП 220В", -1, "State.Trouble"},         {"Батарея 3.3В", -1, "State.BatteryLow"},
        {"Состояние", 0, "SignalLevel.Top"},      {"Состояние", 2, "State.CommunicationTrouble"},
    };
    // Before any reply the page says it does not know.
    for (const TExpected& e : expected) {
        if (e.Slot >= 0) continue;
        EXPECT_EQ(shown(e.Caption, e.Slot), ofState("State.Unknown")) << e.Caption;
    }

    ConnectSerial(pane, Line->PortNumber());
    const auto allShown = [&] {
        for (const TExpected& e : expected)
            if (shown(e.Caption, e.Slot) != ofState(e.State)) return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(allShown, std::chrono::seconds(30)));
    for (const TExpected& e : expected)
        EXPECT_EQ(shown(e.Caption, e.Slot), ofState(e.State)) << e.Caption << " " << e.Slot << " " << e.State;
    Screenshot("carvex-state-reported");

    // The tamper closed again is shown so.
    Line->Receiver.ReceiverFlags = 0x00;
    EXPECT_TRUE(WaitUntil([&] { return shown("Тампер", -1) == ofState("State.Normal"); }, std::chrono::seconds(30)));
}

// The receiver's log read into its live log: a panel's Contact ID event
// shows its text beside its code, the receiver's own record of a kind the
// table of event texts does not know says so.
TEST_F(CarvexWindow, TheLogShowsEachEventsTextBesideItsCode)
{
    StartLine();
    TSimulatedCarvex::TBytes alarm = TSimulatedCarvex::LogRecord(7);
    alarm[5] = 0x36;             // a panel's Contact ID event
    alarm[6] = 0x30;             // 1130: an alarm in an instant zone
    alarm[7] = 0x11;
    alarm[8] = 2;                // partition
    alarm[10] = 5;               // zone
    Line->Receiver.AddLogRecord(alarm);
    Line->Receiver.AddLogRecord(TSimulatedCarvex::LogRecord(8));
    Line->Receiver.SetStateReport({15, 2, 0, 0, 0});
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    ConnectSerial(pane, Line->PortNumber());
    ASSERT_TRUE(WaitUntil([&] { return pane.EventsLogAction()->GetEnabled(); }, std::chrono::seconds(30)));
    Press(pane.EventsLogAction());

    // The rows of the rendered log: record number to code and text.
    const auto rows = [&] {
        std::map<QString, std::pair<QString, QString>> out;
        for (auto* widget : Window->findChildren<QWidget*>()) {
            auto* grid = dynamic_cast<TVprGridView*>(widget);
            if (!grid || !grid->DataModel()) continue;
            TVprGridDataModel& data = *grid->DataModel();
            int number = -1, code = -1, text = -1;
            for (int c = 0; c < data.ColumnCount(); ++c) {
                if (data.Column(c).Caption == QStringLiteral("№ записи")) number = c;
                if (data.Column(c).Caption == QStringLiteral("Код")) code = c;
                if (data.Column(c).Caption == QStringLiteral("Событие")) text = c;
            }
            if (number < 0 || code < 0 || text < 0) continue;
            for (int r = 0; r < data.RecordCount(); ++r)
                out[data.Value(r, number).toString()] = {data.Value(r, code).toString(), data.Value(r, text).toString()};
        }
        return out;
    };
    ASSERT_TRUE(WaitUntil([&] { return rows().size() == 2; }, std::chrono::seconds(30)));
    InPresentation([] {});
    Screenshot("carvex-log");
    const auto shown = rows();
    EXPECT_EQ(shown.at("7"), std::make_pair(QStringLiteral("3001130"), QStringLiteral("Тревога в немедленной зоне")));
    EXPECT_EQ(shown.at("8"), std::make_pair(QStringLiteral("2004100"), QStringLiteral("Неизвестное событие")));
}

TEST_F(CarvexWindow, OverUdpARemotePanelIsReadIntoARemoteConfiguration)
{
    StartLine();
    const std::vector<std::uint8_t> image(6882, 0x5A);
    Line->Receiver.BusId = 0x20;
    Line->Receiver.SetRemote(85, {0x00, 0x0C, 0x18, 0x01, 0x02, 0x03}, image);
    TVfhSoCaCarvexPane& pane = Create(VfhCarvexTypeId);
    ConnectUdp(pane, Line->UdpPort());

    pane.AccountSelected(0x20);
    EXPECT_TRUE(pane.RemoteReadAction()->GetEnabled());
    const QString path = Folder.path() + "/remote.dlrc";
    AnswerModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        },
        3000);
    Press(pane.RemoteReadAction());
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(path); }, std::chrono::seconds(60)));
    std::ifstream in(path.toStdString(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const TVfhNativeMdRemoteEeprom remote = TVfhNativeMdRemoteEeprom::CreateFromBytes(bytes);
    EXPECT_EQ(remote.GetDeviceType(), 85);
    EXPECT_EQ(remote.GetAccount(), 0x20);
}

// The Vossic's settings page is named after the Vossic, not the Carvex
// whose settings it shares.
TEST_F(CarvexWindow, TheVossicsSettingsTabNamesTheVossic)
{
    TVfhSoCaDevicePane& pane = ReceiverWindow::Create<TVfhSoCaVossicPane>(VfhVossicTypeId);
    InPresentation([&] { pane.FolderTree()->SelectKind(TVfhSoCaCarvexController::SettingsKind); });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QStringList tabs;
    for (QTabBar* bar : Window->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).startsWith(QStringLiteral("Настройки устройства"))) tabs.push_back(bar->tabText(i));
    EXPECT_EQ(tabs, QStringList{QStringLiteral("Настройки устройства Vossic")});
}

} // namespace
} // namespace Vek::Testing
