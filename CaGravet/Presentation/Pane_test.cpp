#include "CaGravet/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Gravet/Presentation/So/Forms/Communication.h"
#include "Native/Gravet/Presentation/So/Forms/Group.h"
#include "Native/Gravet/Presentation/So/Forms/Keyboard.h"
#include "Native/Gravet/Presentation/So/Forms/Output.h"
#include "Native/Gravet/Presentation/So/Forms/Sensor.h"
#include "Native/Gravet/Presentation/So/Forms/State.h"
#include "Native/Gravet/Presentation/So/Forms/User.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/MemorySettings_test.h"
#include "Presentation/So/WirelessCards_test.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {
namespace {

// Reaches the pane's connection job for a channel the connect action of a
// real pane would not offer.
struct TConnectionOf : TVfhSoCaGravetPane {
    static TVfhCaDeviceIOControllerJob* Job(TVfhSoCaGravetPane& pane, TVfhSoActionDeviceConnect& action)
    {
        return (pane.*(&TConnectionOf::CreateConnectionJob))(action);
    }
};

using Base = PanelPaneFixture<TVfhSoCaGravetPane, TVfhSoCaGravetController, TVfhGravet, 148>;

class GravetPane : public Base {
protected:
    static void SetUpTestSuite() { RegisterGravet(); }
    void SetUp() override
    {
        TMemorySettings::Values().clear();
        VfhSetSettingsOpener(&TMemorySettings::Open);
        Base::SetUp();
    }
    void TearDown() override
    {
        Base::TearDown();
        VfhSetSettingsOpener(nullptr);
    }
    TVfcStorageCachingClient& C() { return Pane->Client(); }
    template <class F>
    auto Edit(F&& f)
    {
        return VfcInTransaction(C(), std::forward<F>(f));
    }

    void Select(std::uint8_t kind)
    {
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
    }
    TVpsForm* OpenById(std::int32_t kind)
    {
        return VfcInTransaction(Server, [&] { return Controller().Forms().OpenFormById(kind); });
    }
};

TEST_F(GravetPane, NewOffersTheGravetPanelAmongTheControlPanels)
{
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(148, entry));
    EXPECT_EQ(entry.Order, 9);
    EXPECT_EQ(entry.Kind, vfhPaneKindPanel);
    EXPECT_EQ(&Pane->GetClassInfo(), &TVfhSoCaGravetPane::StaticClassInfo());
    // A new panel's group 1 has no account, which the image refuses.
    Edit([&] {
        ById<TVfhGravetGroup>(*Pane, 1)->Account = 1234;
        C().UpdateInstance(ById<TVfhGravetGroup>(*Pane, 1));
    });
    EXPECT_EQ(Image(*Pane).size(), 3685u);
}

TEST_F(GravetPane, ANewPaneOpensOnTheStateWithTwelveFoldersTheModulesLast)
{
    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    ASSERT_NE(tree, nullptr);
    std::map<std::int32_t, std::string> byOrder;
    for (TVpsItem* item : tree->Nodes().GetItems()) {
        auto* node = static_cast<TVfhNativeSoTreePane::TNode*>(item);
        EXPECT_EQ(node->ModelNode()->Parent, nullptr);
        byOrder[node->ModelNode()->Order] = node->ModelNode()->Caption;
    }
    std::vector<std::string> captions;
    for (const auto& [order, caption] : byOrder) captions.push_back(caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Разделы (группы)", "Зоны", "Выходы",
                                                  "Пользователи и SMS информирование",
                                                  "Коммуникация (связь с пультом)", "Системные настройки",
                                                  "Состояние", "Датчики", "Брелоки", "Клавиатуры",
                                                  "Радиоретрансляторы", "Ethernet/WiFi модули"}));
    EXPECT_EQ(tree->GetSelectedKind(), 20);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    TVpsForm* form = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhGravetSoFormState::StaticClassInfo(), form));
    EXPECT_EQ(form->Mode(), TVpsForm::ModeView);
    auto* state = static_cast<TVfhGravetSoFormState*>(form);
    EXPECT_EQ(state->ExplorerBar()->Items().Count(), 5u);
}

TEST_F(GravetPane, FoldersShowTheirListsAndOnlyGroupsZonesAndUsersAreAdded)
{
    struct TCase {
        std::uint8_t Kind;
        bool Hidden, Adds;
        const ClassInfo* Listed;
    };
    const TCase cases[] = {
        {11, false, true, &TVfhGravetGroup::StaticClassInfo()},
        {12, false, true, &TVfhGravetZone::StaticClassInfo()},
        {13, false, false, &TVfhGravetOutput::StaticClassInfo()},
        {14, false, true, &TVfhGravetUser::StaticClassInfo()},
        {16, true, false, nullptr},
        {18, true, false, nullptr},
        {20, true, false, nullptr},
        {21, false, false, &TVfhGravetExpansionSensorWireless::StaticClassInfo()},
        {22, false, false, &TVfhGravetExpansionPendant::StaticClassInfo()},
        {23, false, false, &TVfhGravetExpansionKeyboard::StaticClassInfo()},
        {24, false, false, &TVfhGravetExpansionTavrik::StaticClassInfo()},
        {8, false, false, &TVfhGravetExpansionVesprin::StaticClassInfo()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Select(c.Kind);
        TVpsSoUnitList& list = *Pane->UnitList();
        EXPECT_EQ(list.GetHidden(), c.Hidden);
        TVfcInstanceFactory* factory = list.InstanceFactory();
        EXPECT_EQ(factory != nullptr, c.Adds);
        if (factory) {
            EXPECT_EQ(&factory->MetaClass().InstanceClass(), c.Listed);
            ASSERT_EQ(factory->Definitions().size(), 1u);
            EXPECT_EQ(TVfcDataAccessorInstance::GetValue(factory->Definitions()[0].Value), Pane->Device());
        }
    }
}

TEST_F(GravetPane, TheFoldersFormsOpenOnThePanel)
{
    auto* communication = dynamic_cast<TVfhGravetSoFormCommunication*>(OpenById(16));
    ASSERT_NE(communication, nullptr);
    EXPECT_FALSE(DeleteShown(communication));
    EXPECT_EQ(communication->Mode(), TVpsForm::ModeEditImmediate);
    auto* settings = dynamic_cast<TVfhNativeSoForm*>(OpenById(18));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(DeleteShown(settings));
    EXPECT_EQ(settings->Report()->Definition()->InstanceClass, &TVfhGravet::StaticClassInfo());
    EXPECT_EQ(OpenById(11), nullptr);
}

TEST_F(GravetPane, TheUsersListLeavesOutTheRemoteAndSystemUsers)
{
    VfcInTransaction(Pane->Client(), [&] { TVfhGravetUser::Create(&Pane->Client(), Panel(), 5); });
    Select(14);
    std::set<std::int32_t> listed;
    for (TVpsItem* row : Pane->UnitList()->Grid()->Rows()->GetItems())
        listed.insert(static_cast<TVfhGravetUser*>(row->Instance())->Id);
    EXPECT_EQ(listed, (std::set<std::int32_t>{5, 17, 18, 19}));
}

TEST_F(GravetPane, OnlyTheSerialChannelMakesAConnection)
{
    TVfhCaDeviceIOSerialPortsScanner scanner(std::make_unique<TTestSerialPortSource>());
    auto udp = VfcInTransaction(Server, [&] {
        return std::make_unique<TVfhSoActionDeviceConnect>(
            Root(), 2, TVfhSoActionDeviceConnect::ChannelSerial | TVfhSoActionDeviceConnect::ChannelUdp, 0,
            &scanner);
    });
    ASSERT_EQ(udp->GetChannel(), 2);
    EXPECT_EQ(TConnectionOf::Job(static_cast<TVfhSoCaGravetPane&>(*Pane), *udp), nullptr);
    EXPECT_EQ(Pane->ConnectionJob(), nullptr);
    VfcInTransaction(Server, [&] { udp.reset(); });
}

TEST_F(GravetPane, ARemoteConfigurationHoldsTheImageWrittenToThePanel)
{
    VfcInTransaction(Pane->Client(), [&] {
        TVfhGravetZone* zone = ById<TVfhGravetZone>(*Pane, 2);
        zone->Name = "Коридор";
        Pane->Client().UpdateInstance(zone);
        auto* user = TVfhGravetUser::Create(&Pane->Client(), Panel(), 3);
        user->Code = "123456";
        Pane->Client().UpdateInstance(user);
        ById<TVfhGravetGroup>(*Pane, 1)->Account = 4321;
        Pane->Client().UpdateInstance(ById<TVfhGravetGroup>(*Pane, 1));
        Panel()->Account = 0x1234;
        Panel()->Serial = "00:0C:08:01:02:03";
        Pane->Client().UpdateInstance(Panel());
    });
    const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/gravet.dlrc");
    TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
    EXPECT_EQ(eeprom.GetDeviceType(), 148);
    EXPECT_EQ(eeprom.GetImage(), Image(*Pane));

    Opened = VfcInTransaction(Server,
                              [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "r.dlrc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaGravetPane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhGravetZone>(*Opened, 2)->Name, "Коридор");
    ASSERT_NE(ById<TVfhGravetUser>(*Opened, 3), nullptr);
    EXPECT_EQ(ById<TVfhGravetUser>(*Opened, 3)->Code, "123456");
}

TEST_F(GravetPane, ASavedConfigurationOpensIntoANewPane)
{
    VfcInTransaction(Pane->Client(), [&] {
        TVfhGravetGroup* group = ById<TVfhGravetGroup>(*Pane, 1);
        group->Name = "Офис";
        Pane->Client().UpdateInstance(group);
    });
    const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/gravet.dlc");
    Opened = VfcInTransaction(Server,
                              [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "f.dlc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaGravetPane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhGravetGroup>(*Opened, 1)->Name, "Офис");
    std::set<std::int32_t> ids;
    for (const auto& [id, key] : StoredLayoutKeys(Opened->Client(), 20900, 21023)) ids.insert(id);
    EXPECT_EQ(ids.size(), 74u);
}

TEST_F(GravetPane, AFolderLeftByAnotherRadioPaneFallsBackToTheState)
{
    for (auto [remembered, expected] : {std::pair{2u, 20}, {8u, 8}, {11u, 11}, {24u, 24}}) {
        TMemorySettings::Values()["FolderTreeIndex"] = remembered;
        Opened = Make();
        EXPECT_EQ(Opened->FolderTree()->GetSelectedKind(), expected) << remembered;
        VfcInTransaction(Server, [&] { Opened.reset(); });
    }
}

// Cards presented while the panel registers devices.
class GravetCards : public GravetPane {
protected:
    void Registering(bool on) { SetRegistering(C(), Panel(), on); }
    void SelectRow(TObject* instance)
    {
        VfcInTransaction(Server, [&] { Pane->UnitList()->SelectInstance(instance); });
    }
    void Present(std::array<std::uint8_t, 5> code) { PresentCard(static_cast<TVfhSoCaGravetPane&>(*Pane), code); }
    std::vector<TVfhGravetUser*> WithCard(const std::string& code) { return UsersWithCard<TVfhGravetUser>(C(), code); }
    std::size_t UserCount() { return C().GetInstances(TVfhGravetUser::StaticClassInfo()).size(); }
    TVfhGravetSoFormUser* ShownUser()
    {
        TVpsForm* form = nullptr;
        return Pane->FindOpenForm(TVfhGravetSoFormUser::StaticClassInfo(), form)
                   ? static_cast<TVfhGravetSoFormUser*>(form)
                   : nullptr;
    }
};

TEST_F(GravetCards, ACardGoesToItsHolderTheListedUserOrANewUser)
{
    Registering(true);
    Select(14);
    const std::size_t before = UserCount();
    Present({0x00, 0xAB, 0x12, 0xCD, 0xEF});
    ASSERT_EQ(UserCount(), before + 1);
    auto holders = WithCard("00AB12CDEF");
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0]->CardCode, "00AB12CDEF");
    EXPECT_EQ(holders[0]->Id, 1);
    ASSERT_NE(ShownUser(), nullptr);
    EXPECT_EQ(ShownUser()->Instance(), holders[0]);
    Present({0x00, 0xAB, 0x12, 0xCD, 0xEF});
    EXPECT_EQ(UserCount(), before + 1);

    // An ordinary user chosen in the list takes a new card without a form;
    // an administrator does not.
    auto* fifth = Edit([&] { return TVfhGravetUser::Create(&C(), Panel(), 5); });
    SelectRow(fifth);
    Present({1, 2, 3, 4, 5});
    EXPECT_EQ(fifth->CardCode, "0102030405");
    EXPECT_EQ(UserCount(), before + 2);
    SelectRow(ById<TVfhGravetUser>(*Pane, 17));
    Present({6, 7, 8, 9, 10});
    EXPECT_EQ(ById<TVfhGravetUser>(*Pane, 17)->CardCode, "");
    ASSERT_EQ(WithCard("060708090A").size(), 1u);
    EXPECT_EQ(WithCard("060708090A")[0]->Id, 2);
}

TEST_F(GravetCards, OtherFoldersOrNoRegistrationChangeNothing)
{
    const std::size_t before = UserCount();
    Select(14);
    Present({1, 1, 1, 1, 1});
    Registering(true);
    Select(12);
    Present({2, 2, 2, 2, 2});
    EXPECT_EQ(UserCount(), before);
    EXPECT_TRUE(WithCard("0101010101").empty());
    EXPECT_TRUE(WithCard("0202020202").empty());
}

TEST_F(GravetCards, ACardWithoutAFreeUserNumberMakesNoUser)
{
    Edit([&] {
        for (std::int32_t id = 1; id <= 16; ++id) TVfhGravetUser::Create(&C(), Panel(), id);
    });
    Registering(true);
    Select(14);
    const std::size_t before = UserCount();
    Present({9, 9, 9, 9, 9});
    EXPECT_EQ(UserCount(), before);
    EXPECT_TRUE(WithCard("0909090909").empty());
    EXPECT_EQ(ShownUser(), nullptr);
}

// The forms the Gravet panel has beyond its smaller twin's: master groups and
// zones of a group, group reactions and inversion of outputs, the keypads'
// own form and the Ethernet/Wi-Fi module's card.
class GravetForms : public GravetPane {
protected:
    TVpsForm* Open(TObject* instance)
    {
        return VfcInTransaction(Server, [&] { return Controller().Forms().OpenFormFor(instance); });
    }
    static TVpsExplorerBar* Bar(TVpsForm* form) { return static_cast<TVpsExplorerBar*>(form->Content()); }
    static bool ItemShown(TVpsForm* form, std::int32_t item)
    {
        return !Bar(form)->ItemControlByConfigurationId(item)->GetHidden();
    }
    std::int32_t GridId(TVpsGridReport* report)
    {
        if (!report) return 0;
        for (const auto& [id, key] : StoredLayoutKeys(C(), 20900, 21023))
            if (key->Instance == report->Definition()) return id;
        return -1;
    }
    template <class T>
    T* Radio(std::int32_t id, std::uint16_t type = 0)
    {
        return Edit([&] {
            if constexpr (requires { T::FixedTypeId; })
                return TVfhGravetExpansion::Create<T>(&C(), id, Panel());
            else
                return TVfhGravetExpansion::Create<T>(&C(), id, Panel(), type);
        });
    }
    TVfhGravetOutput* OutputOf(TObject* device)
    {
        for (TObject* o : C().GetInstances(TVfhGravetOutput::StaticClassInfo()))
            if (static_cast<TVfhGravetOutput*>(o)->Device == device) return static_cast<TVfhGravetOutput*>(o);
        return nullptr;
    }
};

TEST_F(GravetForms, TheOutputCardFollowsItsReactionTypeAndOwnerAtOnce)
{
    auto* valve = Radio<TVfhGravetExpansionSensorPentwick>(1, 140);
    TVfhGravetOutput* output = OutputOf(valve);
    ASSERT_NE(output, nullptr);
    Edit([&] { output->SetReactionType(&C(), 7); });
    auto* form = dynamic_cast<TVfhGravetSoFormOutput*>(Open(output));
    ASSERT_NE(form, nullptr);
    TVpsGridReport& card = *form->Card();
    // A sensor's output has neither a signal type nor an inversion.
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[SignalType]"));
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[Inversed]"));
    EXPECT_TRUE(VfhCardLineVisible(card, "$.[ReactionTroublesType]"));
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[ReactionGroupsType]"));
    SetInt(output, "ReactionTroublesType", 1);
    EXPECT_TRUE(ItemShown(form, 20933));

    Edit([&] { output->SetReactionType(&C(), 8); });
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[ReactionTroublesType]"));
    EXPECT_FALSE(ItemShown(form, 20933));
    EXPECT_TRUE(VfhCardLineVisible(card, "$.[ReactionGroupsType]"));
    SetInt(output, "ReactionGroupsType", 2);
    EXPECT_TRUE(ItemShown(form, 20932));

    Edit([&] { output->SetReactionType(&C(), 13); });
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[Duration]"));
    EXPECT_FALSE(VfhCardLineVisible(card, "$.[ReactionGroupsType]"));
    EXPECT_TRUE(VfhCardLineVisible(card, "$.[ReactionZonesType]"));

    // The panel's own output has both.
    TVfhGravetOutput* own = OutputOf(Panel());
    ASSERT_NE(own, nullptr);
    auto* ownForm = dynamic_cast<TVfhGravetSoFormOutput*>(Open(own));
    ASSERT_NE(ownForm, nullptr);
    EXPECT_TRUE(VfhCardLineVisible(*ownForm->Card(), "$.[SignalType]"));
    EXPECT_TRUE(VfhCardLineVisible(*ownForm->Card(), "$.[Inversed]"));
}

TEST_F(GravetForms, TheGroupFormOffersNeitherTheGroupNorALinkedOneAsMaster)
{
    auto* g1 = ById<TVfhGravetGroup>(*Pane, 1);
    auto linkageOf = [&](TVpsForm* form) {
        return dynamic_cast<TVfhGravetSoFormGroup::TGroupsLinkage*>(
            Bar(form)->ItemControlByConfigurationId(20922)->Child());
    };
    // Alone on the panel, the group has no master to choose.
    auto* alone = linkageOf(Open(g1));
    ASSERT_NE(alone, nullptr);
    ASSERT_NE(alone->Lookup(), nullptr);
    EXPECT_TRUE(alone->Lookup()->GetDisabled());

    auto* g2 = Edit([&] { return TVfhGravetGroup::Create(&C(), Panel(), 2, "Склад"); });
    TVpsForm* form = Open(g1);
    EXPECT_EQ(Bar(form)->Items().Count(), 3u);
    EXPECT_TRUE(ItemShown(form, 20923));
    auto* linkage = linkageOf(form);
    ASSERT_NE(linkage, nullptr);
    EXPECT_FALSE(linkage->AcceptCandidate(&C(), g1));
    EXPECT_TRUE(linkage->AcceptCandidate(&C(), g2));
    // g2 is g1's slave already: linking it as master would make a loop.
    Edit([&] { return C().AddInstance(std::make_unique<TVfhGravetGroupsLinkage>(g1, g2)); });
    EXPECT_FALSE(linkage->AcceptCandidate(&C(), g2));
}

TEST_F(GravetForms, KeypadsShowTheirModelsCardAndTheirGroupsWhileListed)
{
    auto* corvand = Radio<TVfhGravetExpansionKeyboardCorvand>(1);
    auto* mildrew = Radio<TVfhGravetExpansionKeyboardMildrew>(2);
    for (auto [keypad, card] : {std::pair<TVfhGravetExpansionKeyboard*, std::int32_t>{corvand, 20917}, {mildrew, 20913}}) {
        SCOPED_TRACE(card);
        auto* form = dynamic_cast<TVfhGravetSoFormKeyboard*>(Open(keypad));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(GridId(dynamic_cast<TVpsGridReport*>(Bar(form)->ItemControlByConfigurationId(21021)->Child())),
                  card);
        for (std::uint8_t kind : {1, 2, 0, 3}) {
            Edit([&] { keypad->SetGroupsAssignmentType(&C(), kind); });
            EXPECT_EQ(ItemShown(form, 21022), kind == 1 || kind == 2) << int(kind);
        }
    }
}

TEST_F(GravetForms, RadioDevicesOpenTheirCards)
{
    struct TCase {
        TObject* Device;
        std::int32_t Card;
    };
    const TCase cases[] = {
        {Radio<TVfhGravetExpansionVesprin>(1), 20918},
        {Radio<TVfhGravetExpansionTavrik>(1), 20916},
        {Radio<TVfhGravetExpansionSensorGeneric>(1, 58), 20960},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Card);
        auto* form = dynamic_cast<TVfhNativeSoForm*>(Open(c.Device));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(GridId(form->Report()), c.Card);
    }
    EXPECT_TRUE(DeleteShown(Open(Radio<TVfhGravetExpansionPendant>(1, 131))));
}

TEST_F(GravetForms, ARadioDevicesListShowsSignalAndNoiseBesideTheIcon)
{
    auto* sensor = Radio<TVfhGravetExpansionSensorGeneric>(1, 58);
    Edit([&] {
        sensor->Communicator->Signal = -70;
        sensor->Communicator->Noise = 0;
        C().UpdateInstance(sensor->Communicator);
    });
    EXPECT_EQ(Controller().CellText(sensor, 10), "-70/0");
    EXPECT_EQ(Controller().CellText(sensor, 9), "");
    EXPECT_EQ(Controller().CellText(ById<TVfhGravetGroup>(*Pane, 1), 10), "");
}

} // namespace
} // namespace Vek::Testing
