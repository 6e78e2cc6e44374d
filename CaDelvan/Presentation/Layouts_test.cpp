// The stored layouts and unit-list views a Delvan pane holds once populated.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "CaDelvan/Presentation/Pane.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/PanelPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Delvan/Presentation/So/Forms.h"

namespace Vek::Testing {
namespace {

// Binds the shared stored-layout lookups to the client of the fixture's pane, so the tests need to
// name only a configuration id.
class DelvanLayouts : public PanelPaneFixture<84, &RegisterDelvan> {
protected:
    // Only ids 19000 to 19099 are asked for, so the set comparison below says nothing about
    // layouts stored outside that band.
    std::map<std::int32_t, TVpsConfigurationObjectId*> Keys() { return StoredLayoutKeys(Pane->Client(), 19000, 19099); }
    TVfaGrid* Grid(std::int32_t id) { return StoredGrid(Pane->Client(), id); }
    std::vector<TVfaGridColumn*> Columns(std::int32_t id) { return StoredColumns(Pane->Client(), id); }
};

// Builds the full set of expected ids and compares it with the stored one, so a missing id and an
// extra one both fail.
TEST_F(DelvanLayouts, TheFiftyFiveLayoutsAndSevenViewsAreStoredOnce)
{
    std::set<std::int32_t> expected;
    // Both ends are included: 19000 to 19006 adds seven ids, the unit-list views.
    auto range = [&](std::int32_t from, std::int32_t to) {
        for (std::int32_t id = from; id <= to; ++id) expected.insert(id);
    };
    range(19000, 19006);
    range(19010, 19016);
    range(19020, 19024);
    range(19030, 19038);
    // 19042 and 19046 are not expected, so this group cannot be a range; storing either one would
    // fail the comparison.
    for (std::int32_t id : {19040, 19041, 19043, 19044, 19045, 19047, 19048}) expected.insert(id);
    range(19050, 19054);
    range(19060, 19062);
    range(19070, 19072);
    range(19080, 19095);
    std::set<std::int32_t> stored;
    for (const auto& [id, key] : Keys()) stored.insert(id);
    EXPECT_EQ(stored, expected);
    // The layouts add up as 7 + 5 + 9 + 7 + 5 + 3 + 3 + 16 = 55. Checking the size apart from the
    // set catches a mistaken range above even when the stored ids agree with it.
    EXPECT_EQ(stored.size(), 55u + 7u);
}

// The expected captions take the model names at run time, so only the fixed wording is pinned
// here.
TEST_F(DelvanLayouts, CaptionsCarryTheModelNames)
{
    const std::string panel = VfhDelvanPanelModel();
    // With an empty name the expected frame captions would shrink to the bare prefix and might
    // still match, so the test stops here.
    ASSERT_FALSE(panel.empty());
    const std::string keypad(GetDeviceDescriptor(47).GetModelName());
    const std::string ethernet(GetDeviceDescriptor(66).GetModelName());
    const std::string radio(GetDeviceDescriptor(57).GetModelName());
    struct TCase {
        std::int32_t Id;
        std::string Frame;
        std::string Caption;
    };
    // Layouts can share a frame caption and differ in their own: 19030, 19033 and 19035 have the
    // same frame but three captions. The unit-list views 19000, 19005 and 19006 expect an empty
    // frame caption.
    const TCase cases[] = {
        {19010, "Модуль расширения " + panel, "Модуль расширения"},
        {19013, keypad + " " + panel, keypad},
        {19014, ethernet + " " + panel, ethernet},
        {19015, radio + " " + panel, radio},
        {19016, "Настройки GSM", "Настройки GPRS"},
        {19020, "Раздел " + panel, "Раздел"},
        {19022, "Раздел " + panel, "Назначение ведущего раздела"},
        {19024, "Раздел " + panel, "Назначение ведущего раздела"},
        {19030, "Выход " + panel, "Выход"},
        {19033, "Выход " + panel, "Реакция на неисправности"},
        {19035, "Выход " + panel, "Общие"},
        {19040, "База номеров " + panel, "GSM номера (только для дозвона на пульт)"},
        {19047, "База номеров " + panel,
         "GSM номера для обратных команд с пульта охраны (опрос состояния, подтверждение постановки и др.)"},
        {19048, "База номеров " + panel, "SMS номера"},
        {19054, "Брелок " + panel, "Кнопка"},
        {19062, "Датчик " + panel, "Общие"},
        {19070, panel, panel},
        {19072, panel, "Общие"},
        {19080, "Хозорган " + panel, "Хозорган"},
        {19081, "Хозорган " + panel, "Хозорган PIN Код"},
        {19085, "Хозорган " + panel, "Назначение выхода хозоргану"},
        {19094, "Зона " + panel, "Атрибуты зоны постановки/снятия"},
        {19095, "Зона " + panel, "Атрибуты обычной зоны"},
        {19000, "", "Модули расширения"},
        {19005, "", "Пользователи и SMS информирование"},
        {19006, "", "Зоны"},
    };
    auto keys = Keys();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        // For a missing id, at throws and the test fails there; operator[] would insert a null
        // pointer that the next line dereferences.
        TVpsConfigurationObjectId* key = keys.at(c.Id);
        EXPECT_EQ(key->FrameCaption, c.Frame);
        EXPECT_EQ(key->Caption, c.Caption);
    }
}

TEST_F(DelvanLayouts, CardsAndTablesKeepTheirLinesAndLooks)
{
    // A column whose path does not resolve gets no caption from the catalogue.
    for (TObject* c : Pane->Client().GetInstances(TVfaGridColumn::StaticClassInfo())) {
        // The cast relies on GetInstances returning only objects of the class it was asked for.
        auto* column = static_cast<TVfaGridColumn*>(c);
        // The expression is printed because a column that fails here has no caption to identify it
        // by.
        EXPECT_FALSE(column->Caption.empty()) << column->ExpressionText;
    }

    struct TCase {
        std::int32_t Id;
        const ClassInfo* Class;
        std::uint8_t Behaviour;
        std::size_t Columns;
        std::string Predicate;
    };
    // Each row with Behaviour 1 expects an empty predicate. The rows with Behaviour 0 carry one,
    // except the view 19006, which is a plain list of zones.
    const TCase cases[] = {
        {19015, &TVfhDelvanExpansionIstrin::StaticClassInfo(), 1, 5, ""},
        {19023, &TVfhDelvanGroup::StaticClassInfo(), 1, 5, ""},
        {19024, &TVfhDelvanGroupsLinkage::StaticClassInfo(), 0, 2, "$.[Slave] = @[Slave]"},
        {19035, &TVfhDelvanOutput::StaticClassInfo(), 1, 10, ""},
        {19036, &TVfhDelvanOutputReactionGroup::StaticClassInfo(), 0, 2, "$.[Output] = @[Output]"},
        {19037, &TVfhDelvanOutputReactionTrouble::StaticClassInfo(), 0, 1, "$.[Output] = @[Output]"},
        {19038, &TVfhDelvanOutputReactionZone::StaticClassInfo(), 0, 2, "$.[Output] = @[Output]"},
        {19045, &TVfhDelvanPhoneNumberGsm::StaticClassInfo(), 0, 3, "$.[Device] = @[Device]"},
        {19047, &TVfhDelvanPhoneNumberCallback::StaticClassInfo(), 0, 2, "$.[Device] = @[Device]"},
        {19048, &TVfhDelvanPhoneNumberSms::StaticClassInfo(), 0, 9, "$.[Device] = @[Device]"},
        {19053, &TVfhDelvanRemoteControl::StaticClassInfo(), 1, 2, ""},
        {19054, &TVfhDelvanRemoteControlKey::StaticClassInfo(), 0, 3, "$.[Device] = @[Device]"},
        {19083, &TVfhDelvanUser::StaticClassInfo(), 1, 14, ""},
        {19084, &TVfhDelvanUserGroupControl::StaticClassInfo(), 0, 2, "$.[User] = @[User]"},
        {19085, &TVfhDelvanUserOutputControl::StaticClassInfo(), 0, 2, "$.[User] = @[User]"},
        {19093, &TVfhDelvanZone::StaticClassInfo(), 1, 4, ""},
        {19094, &TVfhDelvanZoneAttributesArm::StaticClassInfo(), 1, 6, ""},
        {19095, &TVfhDelvanZoneAttributesCommon::StaticClassInfo(), 1, 3, ""},
        {19006, &TVfhDelvanZone::StaticClassInfo(), 0, 5, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        TVfaGrid* grid = Grid(c.Id);
        // A missing grid ends the whole test, because the checks after this one dereference the
        // pointer.
        ASSERT_NE(grid, nullptr);
        // This compares addresses, so the grid must refer to the ClassInfo object of exactly this
        // class; one of a base class would fail.
        EXPECT_EQ(grid->InstanceClass, c.Class);
        EXPECT_EQ(grid->Behaviour, c.Behaviour);
        EXPECT_EQ(Columns(c.Id).size(), c.Columns);
        // The predicate is compared as text, so even a change of spacing in an equivalent
        // expression fails.
        EXPECT_EQ(grid->PredicateText, c.Predicate);
    }

    // The user card: name and hidden code on the left, the rights on the right.
    auto user = Columns(19083);
    EXPECT_EQ(user[1]->ExpressionText, "$.[Code]");
    EXPECT_EQ(user[1]->ViewType, 6);
    EXPECT_EQ(user[2]->ColIndex, 1);
    // Index 13 is the last of the 14 columns the table above expects for 19083. Leaving out the
    // two columns before user[2] gives 13 - 2 = 11, the row expected below.
    EXPECT_EQ(user[13]->ExpressionText, "$.[OutputsControlType]");
    EXPECT_EQ(user[13]->RowIndex, 11);
    // Association tables: the key sorted and narrow, the name wide.
    auto masters = Columns(19024);
    EXPECT_EQ(masters[0]->ExpressionText, "$.[Master].[Id]");
    EXPECT_EQ(masters[0]->SortingIndex, 0);
    // The two widths, 10 here and 90 for the name, add up to 100, so a change to one calls for a
    // change to the other.
    EXPECT_EQ(masters[0]->Width, 10);
    EXPECT_EQ(masters[1]->ExpressionText, "$.[Master].[Name]");
    EXPECT_EQ(masters[1]->Width, 90);
    // Phone numbers and keys are ordered by Id; phones do not show it.
    EXPECT_EQ(Columns(19048).front()->ColIndex, 1);
    // The order is set on the grid itself, so the rows can follow Id without a column that
    // displays it.
    EXPECT_EQ(Grid(19048)->OrderExpressionText, "$.[Id]");
    EXPECT_EQ(Columns(19054).front()->ExpressionText, "$.[Id]");
    // The last column is checked through back(), so this also fails if a column is added after the
    // module.
    EXPECT_EQ(Columns(19035).back()->Caption, "Модуль");
    EXPECT_EQ(Columns(19093).back()->Caption, "Модуль");
    // This is the list view of zones, not the card 19093 checked just above; both use the same
    // class, but the list has five columns and the card four.
    auto zones = Columns(19006);
    EXPECT_EQ(zones[0]->SortingIndex, 0);
    EXPECT_EQ(zones[2]->Caption, "Раздел");
    EXPECT_EQ(zones[4]->Caption, "Модуль");
}

} // namespace
} // namespace Vek::Testing
