// The GPRS and Ethernet receivers' panes: navigation without a tree, the
// pinned journal and settings pages, the account count, the account page's
// tools, and the Ethernet receiver's settings rows that follow their flags.
#include "CaOstrel/Presentation/Pane.h"

#include <gtest/gtest.h>

#include "CaDunmar/Presentation/Pane.h"
#include "CaOstrel/Presentation/FormAccount.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Forms/Events.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Dunmar/Application/Dunmar.h"
#include "Presentation/So/Actions.h"
#include "Testing/NoFileSave.h"

namespace Vek::Testing {
namespace {

class OstrelPane : public ServerFixture {
protected:
    static void SetUpTestSuite()
    {
        RegisterOstrel();
        RegisterDunmar();
    }
    void TearDown() override { VfcInTransaction(Server, [&] { Pane.reset(); }); }

    TVfhSoCaOstrelPane& Make(std::uint16_t type)
    {
        Pane = VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(type, Root()); });
        return static_cast<TVfhSoCaOstrelPane&>(*Pane);
    }
    TVfhOstrel* Receiver() { return static_cast<TVfhOstrel*>(Pane->Device()); }
    template <class F>
    decltype(auto) InDomain(F&& f)
    {
        return VfcInTransaction(Pane->Client(), std::forward<F>(f));
    }
    TVfhOstrelAccount* Add(std::uint16_t number, const std::string& serial)
    {
        return InDomain([&] {
            auto account = std::make_unique<TVfhOstrelAccount>(Receiver());
            account->Account = number;
            account->SerialText = serial;
            return Pane->Client().AddInstance(std::move(account));
        });
    }
    template <class T>
    T* OpenForm()
    {
        TVpsForm* form = nullptr;
        return Pane->FindOpenForm(T::StaticClassInfo(), form) ? static_cast<T*>(form) : nullptr;
    }
    TVfhOstrelSoCaFormAccount* OpenAccount(TVfhOstrelAccount* account)
    {
        return dynamic_cast<TVfhOstrelSoCaFormAccount*>(
            VfcInTransaction(Server, [&] { return Pane->GetFormManager()->OpenFormFor(account); }));
    }
    void SetState(std::uint8_t flags)
    {
        VfcInTransaction(Server, [&] { Pane->SetState(flags, ""); });
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

TEST_F(OstrelPane, ANewPaneListsAccountsBesideThePinnedJournalAndSettings)
{
    for (std::uint16_t type : {VfhOstrelTypeId, VfhDunmarTypeId}) {
        SCOPED_TRACE(type);
        Make(type);
        EXPECT_TRUE(Pane->FolderTree()->GetHidden());
        TVpsSoUnitList* list = Pane->UnitList();
        EXPECT_FALSE(list->GetHidden());
        EXPECT_EQ(list->InstanceFactory(), nullptr) << "accounts come only from a Read";
        EXPECT_TRUE(list->AddButton() == nullptr || list->AddButton()->GetHidden() || list->AddButton()->GetDisabled());
        EXPECT_EQ(AdditionalInfo(), "");

        auto* journal = OpenForm<TVfhSoFormEvents>();
        ASSERT_NE(journal, nullptr);
        TVpsForm* settings = nullptr;
        ASSERT_TRUE(Pane->FindOpenForm(type == VfhDunmarTypeId ? TFormCommunicationSettings::StaticClassInfo()
                                                              : TVfhNativeSoForm::StaticClassInfo(),
                                       settings));
        for (TVpsForm* form : {static_cast<TVpsForm*>(journal), settings}) {
            EXPECT_TRUE(form->Pinned());
            EXPECT_TRUE(form->PinToggle()->GetHidden());
        }
        EXPECT_TRUE(settings->DeleteButton() == nullptr || settings->DeleteButton()->GetHidden());
        EXPECT_EQ(Pane->SaveAction(), nullptr);

        // Ostrel connects over a serial line only, Dunmar over UDP as well.
        EXPECT_EQ(Pane->ConnectAction()->IpAddressControl() != nullptr, type == VfhDunmarTypeId);
        VfcInTransaction(Server, [&] { Pane.reset(); });
    }
}

TEST_F(OstrelPane, TheAccountCountFollowsTheStore)
{
    Make(VfhOstrelTypeId);
    std::vector<TVfhOstrelAccount*> accounts;
    for (std::uint16_t n = 1; n <= 3; ++n) accounts.push_back(Add(n, VfhOstrelNoSerial));
    EXPECT_EQ(AdditionalInfo(), "Аккаунты: 3");
    InDomain([&] { Pane->Client().DeleteInstance(accounts[1]); });
    EXPECT_EQ(AdditionalInfo(), "Аккаунты: 2");
    InDomain([&] {
        Pane->Client().DeleteInstance(accounts[0]);
        Pane->Client().DeleteInstance(accounts[2]);
    });
    EXPECT_EQ(AdditionalInfo(), "");
}

TEST_F(OstrelPane, AnAccountPageFollowsThePanesStateAndItsAddress)
{
    Make(VfhOstrelTypeId);
    TVfhOstrelSoCaFormAccount* page = OpenAccount(Add(0x00AB, "01:02:03:04:05:06"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCaption(), "00AB");
    EXPECT_EQ(page->GroupEditor()->GetValue().ToInteger(), 1);
    EXPECT_EQ(page->AddressEditor()->GetValue().ToText(vfcTextDisplay), "ftp://");
    EXPECT_EQ(page->Card()->Grid()->Rows()->Count(), 1u);
    auto tools = [&] {
        return std::vector<TVpsControl*>{page->DeleteButton(), page->QueryButton(),   page->ArmButton(),
                                         page->GroupEditor(),  page->DownloadButton(), page->UploadButton(),
                                         page->AddressEditor(), page->FirmwareButton()};
    };
    for (TVpsControl* tool : tools()) EXPECT_TRUE(tool->GetDisabled());

    SetState(TVfhSoCaDevicePane::StateConnected);
    for (TVpsControl* tool : tools()) EXPECT_FALSE(tool->GetDisabled());

    // Clearing the address disables the firmware tool, never the address.
    auto type = [&](const std::string& text) {
        VfcInTransaction(Renderer, [&] {
            page->AddressEditor()->Editor()->Value = TVfcDataAccessorString::FromValue(text);
            Renderer.UpdateInstance(page->AddressEditor()->Editor());
        });
    };
    type("");
    EXPECT_TRUE(page->FirmwareButton()->GetDisabled());
    EXPECT_FALSE(page->AddressEditor()->GetDisabled());
    SetState(TVfhSoCaDevicePane::StateConnected | TVfhSoCaDevicePane::StateBusy);
    SetState(TVfhSoCaDevicePane::StateConnected);
    EXPECT_FALSE(page->AddressEditor()->GetDisabled());
    type("ftp://host/fw.bin");
    EXPECT_FALSE(page->FirmwareButton()->GetDisabled());

    // An address the parser refuses is told and starts nothing.
    type("ftp://host:99999/fw.bin");
    try {
        VfcInTransaction(Server, [&] { page->UpdateFirmware(); });
        ADD_FAILURE() << "started";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Неизвестный формат ftp-адреса");
    }
}

TEST_F(OstrelPane, AnAccountPageRefusesASerialThatFailsItsValidation)
{
    Make(VfhOstrelTypeId);
    TVfhOstrelAccount* account = Add(1, "01:02:03:04:05:06");
    Add(2, "01:02:03:04:05:06");
    TVfhOstrelSoCaFormAccount* page = OpenAccount(account);
    ASSERT_NE(page, nullptr);
    SetState(TVfhSoCaDevicePane::StateConnected);
    for (auto tool : {&TVfhOstrelSoCaFormAccount::QueryState, &TVfhOstrelSoCaFormAccount::Arm,
                      &TVfhOstrelSoCaFormAccount::DownloadPanel, &TVfhOstrelSoCaFormAccount::RemoveAccount}) {
        try {
            VfcInTransaction(Server, [&] { (page->*tool)(); });
            ADD_FAILURE() << "a job was built";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Значение серийного номера должно быть уникальным");
        }
    }
}

TEST_F(OstrelPane, TheEthernetReceiversSettingsRowsFollowTheirFlags)
{
    Make(VfhDunmarTypeId);
    auto* form = OpenForm<TFormCommunicationSettings>();
    ASSERT_NE(form, nullptr);
    TVpsGridReport& card = *form->Report();
    std::vector<std::string> captions;
    for (TVpsItem* item : card.Columns()->GetItems())
        captions.push_back(static_cast<TVpsGridColumn*>(item)->Column()->Caption);
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Связь с пультом"), captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Прием событий"), captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Адрес сервера"), captions.end());

    const struct {
        bool TVfhDunmar::*Flag;
        std::vector<const char*> Rows;
    } flags[] = {
        {&TVfhDunmar::UseEthernetServer, {"$.[EthernetServer]", "$.[EthernetServerPort]"}},
        {&TVfhDunmar::UseGprsReceiver,
         {"$.[GprsReceiverAccessPoint]", "$.[GprsReceiverAccessPointLogin]", "$.[GprsReceiverAccessPointPassword]"}},
        {&TVfhDunmar::UseAccountPrefix, {"$.[AccountPrefix]"}},
    };
    auto* dunmar = static_cast<TVfhDunmar*>(Receiver());
    for (const auto& f : flags)
        for (const char* row : f.Rows) EXPECT_FALSE(VfhCardLineVisible(card, row)) << row;
    for (const auto& f : flags) {
        InDomain([&] {
            dunmar->*f.Flag = true;
            Pane->Client().UpdateInstance(dunmar);
        });
        for (const char* row : f.Rows) EXPECT_TRUE(VfhCardLineVisible(card, row)) << row;
    }
    EXPECT_TRUE(VfhCardLineVisible(card, "$.[Ethernet].[Address]"));
    InDomain([&] {
        dunmar->UseGprsReceiver = false;
        Pane->Client().UpdateInstance(dunmar);
    });
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[GprsReceiverAccessPoint]"));
    EXPECT_TRUE(VfhCardLineVisible(card, "$.[EthernetServer]"));

    // Only this pane edits the receiver's own address.
    TVfcMetadataClass* ethernet = Pane->Client().Catalogue().GetMetadata(dunmar->Ethernet);
    TVfcAutoRef<TVfcEditor> editor(
        ethernet->GetAttributeByName("Address")->GetEditor(&Pane->Client(), dunmar->Ethernet, *ethernet));
    EXPECT_NE(editor.Get(), nullptr);
}

// The question before a write over a receiver never read names what the
// write sets as the cards show it: a flag as "Да" or "Нет" (never 1 or 0),
// a duration in its units. A new pane's blank bridge account (0000) is not
// sent and is named as the receiver's own; a typed one is shown.
TEST_F(OstrelPane, WhatAWriteWouldSetIsSaidAsTheCardsShowIt)
{
    const struct {
        std::uint16_t Type;
        bool ZeroEnded;
        bool UsePrefix;
        std::uint16_t BridgeAccount;
        std::vector<const char*> Says;
        std::vector<const char*> DoesNotSay;
    } cases[] = {
        {VfhOstrelTypeId, true, false, 0,
         {"Формат данных - с символом 0x0: Да", "Использовать префикс для аккаунтов: Нет",
          "Контроль доставки извещений: 1 мин", "Тестовый период RS232: 0 с",
          "Останутся как в приемнике (в конфигурации не заданы): Точка доступа, Пользователь, Пароль, Режим моста, "
          "Аккаунт моста."},
         {"Аккаунт: "}},
        // A new pane's empty access point texts are not sent either.
        {VfhOstrelTypeId, false, true, 0x1234,
         {"Формат данных - с символом 0x0: Нет", "Использовать префикс для аккаунтов: Да", "Аккаунт: 1234",
          "Останутся как в приемнике (в конфигурации не заданы): Точка доступа, Пользователь, Пароль, Режим моста."},
         {"Аккаунт моста", "Точка доступа: "}},
        // A new pane's blank address and server port are not sent: the
        // question names them as the receiver's own; the server not used is
        // sent, and the question says what that cuts off. Without the GSM
        // receiver only an empty access point name goes: the login and
        // password stay the receiver's, for that reason, not as unset.
        {VfhDunmarTypeId, true, false, 0,
         {"Использовать Ethernet для нотификации событий: Нет", "Использовать GSM-приемник: Нет",
          "Формат данных - с символом 0x0: Да", TVfhSoCaDunmarPane::SGsmOff,
          "Останутся как в приемнике (в конфигурации не заданы): IP адрес, Порт сервера, Режим моста, Аккаунт "
          "моста.",
          "Приемник перестанет отправлять события на сервер по Ethernet"},
         {"Аккаунт: ", "Точка доступа: ", "Пользователь, Пароль"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        TVfhSoCaOstrelPane& pane = Make(c.Type);
        InDomain([&] {
            Receiver()->UseZeroTerminatedMessages = c.ZeroEnded;
            Receiver()->UseAccountPrefix = c.UsePrefix;
            Receiver()->RS232->Account = c.BridgeAccount;
            Pane->Client().UpdateInstance(Receiver());
            Pane->Client().UpdateInstance(Receiver()->RS232);
        });
        const std::string said = pane.WriteConsequences();
        for (const char* text : c.Says) EXPECT_NE(said.find(text), std::string::npos) << text << "\n" << said;
        for (const char* text : c.DoesNotSay) EXPECT_EQ(said.find(text), std::string::npos) << text << "\n" << said;
        EXPECT_EQ(said.find("0.0.0.0"), std::string::npos) << said;
        const std::size_t point = said.find("Точка доступа");
        EXPECT_EQ(said.find("Точка доступа", point + 1), std::string::npos) << "named twice\n" << said;
        VfcInTransaction(Server, [&] { Pane.reset(); });
    }
}

// With the GSM receiver the Ethernet receiver's write sends its access
// point, login and password, and the question names all three, the password
// by dots; without it only an empty name goes, whatever the card still
// holds, and the question says so and that the login and password stay the
// receiver's, never that the configuration holds none.
TEST_F(OstrelPane, TheEthernetReceiversQuestionNamesWhatItSendsOfTheGsmReceiver)
{
    TVfhSoCaOstrelPane& pane = Make(VfhDunmarTypeId);
    auto* dunmar = static_cast<TVfhDunmar*>(Receiver());
    auto use = [&](bool gsm) {
        InDomain([&] {
            dunmar->GprsReceiverAccessPoint = "internet";
            dunmar->GprsReceiverAccessPointLogin = "user";
            dunmar->GprsReceiverAccessPointPassword = "secret";
            dunmar->UseGprsReceiver = gsm;
            Pane->Client().UpdateInstance(dunmar);
        });
        return pane.WriteConsequences();
    };
    std::string said = use(true);
    EXPECT_NE(said.find("Использовать GSM-приемник: Да, Точка доступа: internet, Пользователь: user, Пароль: ••••••."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("secret"), std::string::npos) << said;
    EXPECT_EQ(said.find("Пользователь, Пароль"), std::string::npos) << said;

    said = use(false);
    EXPECT_NE(said.find("Использовать GSM-приемник: Нет.\n• Точка доступа станет пустой"), std::string::npos) << said;
    EXPECT_EQ(said.find("internet"), std::string::npos) << said;
    EXPECT_NE(said.find(TVfhSoCaDunmarPane::SGsmOff), std::string::npos) << said;
    EXPECT_EQ(said.find("Пользователь, Пароль"), std::string::npos) << said;
    EXPECT_EQ(said.find("user"), std::string::npos) << said;
}

// Neither receiver has a configuration file: a user who answers that a
// changed configuration be saved before it is replaced hears why it cannot be.
TEST_F(OstrelPane, ASaveAskedForSaysWhyThereIsNoFile)
{
    for (std::uint16_t type : {VfhOstrelTypeId, VfhDunmarTypeId}) ExpectSaveRefusedWithItsReason(type);
}

} // namespace
} // namespace Vek::Testing
