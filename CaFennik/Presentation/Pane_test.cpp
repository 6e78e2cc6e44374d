/*
 * Runs the tests shared by the radio panes over the Fennik family and adds checks that depend on
 * its own folders, lists and group card. TFennikPaneFamily is the single hook: its types and
 * figures feed both typed suites, and the FennikPane fixture is built from the same struct. The
 * tests at the end drive that fixture, so they exercise the folder table, node mask and fallback
 * kind the pane is defined with.
 */
#include "CaFennik/Presentation/Pane.h"

#include <gtest/gtest.h>


#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Fennik/Presentation/So/Forms/Communication.h"
#include "Native/Fennik/Presentation/So/Forms/Group.h"
#include "Native/Fennik/Presentation/So/Forms/State.h"
#include "Native/Fennik/Presentation/So/Forms/User.h"
#include "Native/Conventional/Presentation/So/WirelessTexts_test.h"
#include "Presentation/So/WirelessPaneTests_test.h"

namespace Vek::Testing {
namespace {

// The Fennik pane as the radio panes' shared tests take it.
struct TFennikPaneFamily {
    using Pane = TVfhSoCaFennikPane;
    using Controller = TVfhSoCaFennikController;
    using Panel = TVfhFennik;
    using User = TVfhFennikUser;
    using Group = TVfhFennikGroup;
    using Zone = TVfhFennikZone;
    using CommunicationForm = TVfhFennikSoFormCommunication;
    using UserForm = TVfhFennikSoFormUser;
    using StateForm = TVfhFennikSoFormState;
    static constexpr std::uint16_t TypeId = 144;
    static constexpr std::int32_t Order = 8;
    static constexpr std::size_t ImageSize = 2244;
    // The count is a figure of its own: 20400 to 20514 spans more numbers than 63, so it cannot be
    // worked out from the bounds.
    static constexpr std::int32_t LayoutFirst = 20400, LayoutLast = 20514;
    static constexpr std::size_t LayoutCount = 63;
    static void Register() { RegisterFennik(); }
    static void MakeWritable(TVfcStorageAbstractClient&, TVfhFennik*) {}
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fennik, WirelessPaneTests, TFennikPaneFamily);
INSTANTIATE_TYPED_TEST_SUITE_P(Fennik, WirelessPaneTexts, TFennikPaneFamily);

using FennikPane = WirelessPane<TFennikPaneFamily>;

TEST_F(FennikPane, ANewPaneOpensOnTheStateWithItsFolders)
{
    // Captions follow the rising folder kind: 11 to 14, 16, 18, then 20 to 24, one for each bit
    // set in the controller's NodeMask.
    ExpectFoldersOpeningOnTheState({"Разделы (группы)", "Зоны", "Выходы", "Пользователи и SMS информирование",
                                    "Коммуникация (связь с пультом)", "Системные настройки", "Состояние", "Датчики",
                                    "Брелоки", "Клавиатуры", "Радиоретрансляторы"});
}

TEST_F(FennikPane, FoldersShowTheirListsAndOnlyGroupsZonesAndUsersAreAdded)
{
    // The first flag marks the kinds with a form of their own, which have no class to list; the
    // second marks the lists that allow adding.
    ExpectFolderLists({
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
    });
}

TEST_F(FennikPane, AFolderLeftByAnotherRadioPaneFallsBackToTheState)
{
    // Each pair is the remembered kind and the kind opened. Bit 8 is clear in NodeMask, so 8 gives
    // way to 20; 11 and 24, the mask's lowest and highest bits, are kept.
    ExpectRememberedFolders({{8u, 20}, {11u, 11}, {24u, 24}});
}

// The strip lists one object's failing values in the order its card shows
// them, whatever order they failed in: Раздел 1's delays read entry, exit,
// then the fire delay, as on the group's card.
TEST_F(FennikPane, TheStripListsAGroupsDelaysInItsCardsOrder)
{
    TVfhFennikGroup* group = nullptr;
    for (TObject* o : C().GetInstances(TVfhFennikGroup::StaticClassInfo()))
        if (static_cast<TVfhFennikGroup*>(o)->Id == 1) group = static_cast<TVfhFennikGroup*>(o);
    if (!group) group = Edit([&] { return TVfhFennikGroup::Create(&C(), this->Pane->Device(), 1); });
    ASSERT_NE(group, nullptr);
    // The reverse of the expected order, so a strip that merely kept the order of failure would
    // not pass.
    TVfcDuration TVfhFennikGroup::*const failed[] = {&TVfhFennikGroup::FireDelayedZoneTimeout,
                                                     &TVfhFennikGroup::ExitTimeout, &TVfhFennikGroup::EnterTimeout};
    for (TVfcDuration TVfhFennikGroup::*delay : failed)
        Edit([&] {
            group->*delay = MakeDuration(255, TVfcDurationUnits::Seconds);
            C().UpdateInstance(group);
        });
    std::vector<std::string> listed;
    // Messages without an attribute are skipped because the name is read through that pointer.
    for (const TVfcMetadataValidationMessage& m : this->Pane->ValidationMessages())
        if (m.Instance == group && m.Attribute) listed.push_back(m.Attribute->Name());
    EXPECT_EQ(listed, (std::vector<std::string>{"EnterTimeout", "ExitTimeout", "FireDelayedZoneTimeout"}));
}

} // namespace
} // namespace Vek::Testing
