#include "CaFennik/Presentation/Pane.h"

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
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Fennik/Presentation/So/Forms/Communication.h"
#include "Native/Fennik/Presentation/So/Forms/Group.h"
#include "Native/Fennik/Presentation/So/Forms/State.h"
#include "Native/Fennik/Presentation/So/Forms/User.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/MemorySettings_test.h"
#include "Presentation/So/WirelessCards_test.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {
namespace {

// Reaches the pane's connection job for a channel the connect action of a
// real pane would not offer.
struct TConnectionOf : TVfhSoCaFennikPane {
    static TVfhCaDeviceIOControllerJob* Job(TVfhSoCaFennikPane& pane, TVfhSoActionDeviceConnect& action)
    {
        return (pane.*(&TConnectionOf::CreateConnectionJob))(action);
    }
};

using Base = PanelPaneFixture<TVfhSoCaFennikPane, TVfhSoCaFennikController, TVfhFennik, 144>;

class FennikPane : public Base {
protected:
    static void SetUpTestSuite() { RegisterFennik(); }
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

TEST_F(FennikPane, NewOffersTheFennikPanelAmongTheControlPanels)
{
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(144, entry));
    EXPECT_EQ(entry.Order, 8);
    EXPECT_EQ(entry.Kind, vfhPaneKindPanel);
    EXPECT_EQ(&Pane->GetClassInfo(), &TVfhSoCaFennikPane::StaticClassInfo());
    EXPECT_EQ(Image(*Pane).size(), 2244u);
}

TEST_F(FennikPane, ANewPaneOpensOnTheStateWithElevenFoldersInKindOrder)
{
    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    ASSERT_NE(tree, nullptr);
    std::map<std::int32_t, std::string> byOrder;
    for (TVpsItem* item : tree->Nodes().GetItems()) {
        auto* node = static_cast<TVfhNativeSoTreePane::TNode*>(item);
        EXPECT_EQ(node->ModelNode()->Parent, nullptr);
        EXPECT_EQ(node->ModelNode()->Order, node->Kind());
        byOrder[node->ModelNode()->Order] = node->ModelNode()->Caption;
    }
    std::vector<std::string> captions;
    for (const auto& [order, caption] : byOrder) captions.push_back(caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Разделы (группы)", "Зоны", "Выходы",
                                                  "Пользователи и SMS информирование",
                                                  "Коммуникация (связь с пультом)", "Системные настройки",
                                                  "Состояние", "Датчики", "Брелоки", "Клавиатуры",
                                                  "Радиоретрансляторы"}));
    EXPECT_EQ(tree->GetSelectedKind(), 20);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    TVpsForm* form = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhFennikSoFormState::StaticClassInfo(), form));
    EXPECT_EQ(form->Mode(), TVpsForm::ModeView);
    auto* state = static_cast<TVfhFennikSoFormState*>(form);
    EXPECT_EQ(state->ExplorerBar()->Items().Count(), 5u);
}

TEST_F(FennikPane, FoldersShowTheirListsAndOnlyGroupsZonesAndUsersAreAdded)
{
    struct TCase {
        std::uint8_t Kind;
        bool Hidden, Adds;
        const ClassInfo* Listed;
    };
    const TCase cases[] = {
        {11, false, true, &TVfhFennikGroup::StaticClassInfo()},
        {12, false, true, &TVfhFennikZone::StaticClassInfo()},
        {13, false, false, &TVfhFennikOutput::StaticClassInfo()},
        {14, false, true, &TVfhFennikUser::StaticClassInfo()},
        {16, true, false, nullptr},
        {18, true, false, nullptr},
        {20, true, false, nullptr},
        {21, false, false, &TVfhFennikExpansionSensorWireless::StaticClassInfo()},
        {22, false, false, &TVfhFennikExpansionPendant::StaticClassInfo()},
        {23, false, false, &TVfhFennikExpansionKeyboard::StaticClassInfo()},
        {24, false, false, &TVfhFennikExpansionTavrik::StaticClassInfo()},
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

TEST_F(FennikPane, TheFoldersFormsOpenOnThePanel)
{
    auto* communication = dynamic_cast<TVfhFennikSoFormCommunication*>(OpenById(16));
    ASSERT_NE(communication, nullptr);
    EXPECT_FALSE(DeleteShown(communication));
    EXPECT_EQ(communication->Mode(), TVpsForm::ModeEditImmediate);
    auto* settings = dynamic_cast<TVfhNativeSoForm*>(OpenById(18));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(DeleteShown(settings));
    EXPECT_EQ(settings->Report()->Definition()->InstanceClass, &TVfhFennik::StaticClassInfo());
    EXPECT_EQ(OpenById(11), nullptr);
}

TEST_F(FennikPane, TheUsersListLeavesOutTheRemoteAndSystemUsers)
{
    VfcInTransaction(Pane->Client(), [&] { TVfhFennikUser::Create(&Pane->Client(), Panel(), 5); });
    Select(14);
    std::set<std::int32_t> listed;
    for (TVpsItem* row : Pane->UnitList()->Grid()->Rows()->GetItems())
        listed.insert(static_cast<TVfhFennikUser*>(row->Instance())->Id);
    EXPECT_EQ(listed, (std::set<std::int32_t>{5, 17, 18, 19}));
}

TEST_F(FennikPane, OnlyTheSerialChannelMakesAConnection)
{
    TVfhCaDeviceIOSerialPortsScanner scanner(std::make_unique<TTestSerialPortSource>());
    auto udp = VfcInTransaction(Server, [&] {
        return std::make_unique<TVfhSoActionDeviceConnect>(
            Root(), 2, TVfhSoActionDeviceConnect::ChannelSerial | TVfhSoActionDeviceConnect::ChannelUdp, 0,
            &scanner);
    });
    ASSERT_EQ(udp->GetChannel(), 2);
    EXPECT_EQ(TConnectionOf::Job(static_cast<TVfhSoCaFennikPane&>(*Pane), *udp), nullptr);
    EXPECT_EQ(Pane->ConnectionJob(), nullptr);
    VfcInTransaction(Server, [&] { udp.reset(); });
}

TEST_F(FennikPane, ARemoteConfigurationHoldsTheImageWrittenToThePanel)
{
    VfcInTransaction(Pane->Client(), [&] {
        TVfhFennikZone* zone = ById<TVfhFennikZone>(*Pane, 2);
        zone->Name = "Коридор";
        Pane->Client().UpdateInstance(zone);
        auto* user = TVfhFennikUser::Create(&Pane->Client(), Panel(), 3);
        user->Code = "123456";
        Pane->Client().UpdateInstance(user);
        Panel()->Account = 0x1234;
        Panel()->Serial = "00:0C:08:01:02:03";
        Pane->Client().UpdateInstance(Panel());
    });
    const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/fennik.dlrc");
    TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
    EXPECT_EQ(eeprom.GetDeviceType(), 144);
    EXPECT_EQ(eeprom.GetImage(), Image(*Pane));

    Opened = VfcInTransaction(Server,
                              [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "r.dlrc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaFennikPane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhFennikZone>(*Opened, 2)->Name, "Коридор");
    ASSERT_NE(ById<TVfhFennikUser>(*Opened, 3), nullptr);
    EXPECT_EQ(ById<TVfhFennikUser>(*Opened, 3)->Code, "123456");
}

TEST_F(FennikPane, ASavedConfigurationOpensIntoANewPane)
{
    VfcInTransaction(Pane->Client(), [&] {
        TVfhFennikGroup* group = ById<TVfhFennikGroup>(*Pane, 1);
        group->Name = "Офис";
        Pane->Client().UpdateInstance(group);
    });
    const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/fennik.dlc");
    Opened = VfcInTransaction(Server,
                              [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "f.dlc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaFennikPane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhFennikGroup>(*Opened, 1)->Name, "Офис");
    std::set<std::int32_t> ids;
    for (const auto& [id, key] : StoredLayoutKeys(Opened->Client(), 20400, 20514)) ids.insert(id);
    EXPECT_EQ(ids.size(), 63u);
}

TEST_F(FennikPane, AFolderLeftByAnotherRadioPaneFallsBackToTheState)
{
    for (auto [remembered, expected] : {std::pair{8u, 20}, {11u, 11}, {24u, 24}}) {
        TMemorySettings::Values()["FolderTreeIndex"] = remembered;
        Opened = Make();
        EXPECT_EQ(Opened->FolderTree()->GetSelectedKind(), expected) << remembered;
        VfcInTransaction(Server, [&] { Opened.reset(); });
    }
}

// Cards presented while the panel registers devices.
class FennikCards : public FennikPane {
protected:
    void Registering(bool on) { SetRegistering(C(), Panel(), on); }
    void SelectRow(TObject* instance)
    {
        VfcInTransaction(Server, [&] { Pane->UnitList()->SelectInstance(instance); });
    }
    void Present(std::array<std::uint8_t, 5> code) { PresentCard(static_cast<TVfhSoCaFennikPane&>(*Pane), code); }
    std::vector<TVfhFennikUser*> WithCard(const std::string& code) { return UsersWithCard<TVfhFennikUser>(C(), code); }
    std::size_t UserCount() { return C().GetInstances(TVfhFennikUser::StaticClassInfo()).size(); }
    TVfhFennikSoFormUser* ShownUser()
    {
        TVpsForm* form = nullptr;
        return Pane->FindOpenForm(TVfhFennikSoFormUser::StaticClassInfo(), form)
                   ? static_cast<TVfhFennikSoFormUser*>(form)
                   : nullptr;
    }
};

TEST_F(FennikCards, ACardGoesToItsHolderTheListedUserOrANewUser)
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
    auto* fifth = Edit([&] { return TVfhFennikUser::Create(&C(), Panel(), 5); });
    SelectRow(fifth);
    Present({1, 2, 3, 4, 5});
    EXPECT_EQ(fifth->CardCode, "0102030405");
    EXPECT_EQ(UserCount(), before + 2);
    SelectRow(ById<TVfhFennikUser>(*Pane, 17));
    Present({6, 7, 8, 9, 10});
    EXPECT_EQ(ById<TVfhFennikUser>(*Pane, 17)->CardCode, "");
    ASSERT_EQ(WithCard("060708090A").size(), 1u);
    EXPECT_EQ(WithCard("060708090A")[0]->Id, 2);
}

TEST_F(FennikCards, OtherFoldersOrNoRegistrationChangeNothing)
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

TEST_F(FennikCards, ACardWithoutAFreeUserNumberMakesNoUser)
{
    Edit([&] {
        for (std::int32_t id = 1; id <= 16; ++id) TVfhFennikUser::Create(&C(), Panel(), id);
    });
    Registering(true);
    Select(14);
    const std::size_t before = UserCount();
    Present({9, 9, 9, 9, 9});
    EXPECT_EQ(UserCount(), before);
    EXPECT_TRUE(WithCard("0909090909").empty());
    EXPECT_EQ(ShownUser(), nullptr);
}

} // namespace
} // namespace Vek::Testing
