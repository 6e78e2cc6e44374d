/*
 * Checks the layouts a Cordane domain holds once the fixture has set it up. The tests read the
 * stored configuration keys, grids and columns back by configuration id and compare them with
 * literal expectations. They go from the whole to the detail: first the set of ids, then the
 * captions, then the columns at large, and last the lines of chosen cards and tables. A change to
 * a default layout therefore has to be matched here.
 */
#include "CaCordane/Presentation/Layouts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "CaCordane/Presentation/CordaneUiFixture_test.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Cordane/Presentation/So/Forms.h"

namespace Vek {
namespace {

class CordaneLayouts : public Testing::CordaneUiFixture {
protected:
    std::map<std::int32_t, TVpsConfigurationObjectId*> Keys() { return Testing::StoredLayoutKeys(Domain); }
    TVfaGrid* Grid(std::int32_t id) { return Testing::StoredGrid(Domain, id); }
    std::vector<TVfaGridColumn*> Columns(std::int32_t id) { return Testing::StoredColumns(Domain, id); }
};

TEST_F(CordaneLayouts, EveryIdOfTheFamilyIsStoredOnceAndNoOther)
{
    // Both ends of a range count, so 19200 to 19206 gives seven ids. All the ranges together, less
    // the one erased, make 72.
    std::set<std::int32_t> expected;
    auto range = [&](std::int32_t from, std::int32_t to) {
        for (std::int32_t id = from; id <= to; ++id) expected.insert(id);
    };
    range(19200, 19206);
    range(19210, 19216);
    range(19220, 19226);
    range(19230, 19238);
    range(19240, 19249);
    // The range 19240 to 19249 has a gap: 19242 belongs to no layout, which leaves nine ids there.
    expected.erase(19242);
    range(19250, 19254);
    range(19270, 19278);
    range(19280, 19282);
    range(19300, 19315);
    std::set<std::int32_t> stored;
    for (const auto& [id, key] : Keys()) stored.insert(id);
    // Comparing whole sets catches a missing id as well as a stray one.
    EXPECT_EQ(stored, expected);
}

TEST_F(CordaneLayouts, CaptionsCarryTheModelNames)
{
    // Most frame captions below are built from the model name. Were it empty, the expectations
    // would shrink to a bare prefix, so the test stops here.
    const std::string panel = VfhCordanePanelModel();
    ASSERT_FALSE(panel.empty());
    struct TCase {
        std::int32_t Id;
        std::string Frame;
        std::string Caption;
    };
    // Module names come from the device descriptors of types 47, 66 and 57, so the expected
    // captions follow those descriptors and are not spelt out twice.
    const std::string keypad(GetDeviceDescriptor(47).GetModelName());
    const std::string ethernet(GetDeviceDescriptor(66).GetModelName());
    const std::string radio(GetDeviceDescriptor(57).GetModelName());
    const TCase cases[] = {
        {19301, "Хозорган " + panel, "Хозорган PIN Код"},
        {19307, "Хозорган " + panel, "PIN Код"},
        {19210, "Модуль расширения " + panel, "Модуль расширения"},
        {19213, keypad + " " + panel, keypad},
        {19214, ethernet + " " + panel, ethernet},
        {19215, radio + " " + panel, radio},
        {19216, "Настройки GSM", "Настройки GPRS"},
        {19282, "Датчик " + panel, "Общие"},
        {19225, "Раздел " + panel, "Назначение ведущего раздела"},
        {19235, "Выход " + panel, "Общие"},
        {19243, "База номеров " + panel,
         "GSM номера для обратных команд с пульта охраны (опрос состояния, подтверждение постановки и др.)"},
        {19254, "Брелок " + panel, "Кнопка"},
        {19270, "Расписания", panel},
        {19277, "Расписания", "Праздники"},
        {19309, "Хозорган " + panel, "Назначение выхода хозоргану"},
        {19314, "Зона " + panel, "Атрибуты зоны постановки/снятия"},
        {19206, "", "Зоны"},
        {19205, "", "Пользователи и SMS информирование"},
    };
    auto keys = Keys();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        // An id that is not stored makes at() throw, which ends the test at that case; the trace
        // names the id.
        TVpsConfigurationObjectId* key = keys.at(c.Id);
        EXPECT_EQ(key->FrameCaption, c.Frame);
        EXPECT_EQ(key->Caption, c.Caption);
        EXPECT_TRUE(key->Migratable);
    }
}

TEST_F(CordaneLayouts, EveryColumnNamesAnAttributeOfItsClass)
{
    // A column whose path does not resolve gets no caption from the
    // catalogue: a misspelt attribute shows as an empty caption here.
    std::size_t checked = 0;
    for (TObject* c : Domain.GetInstances(TVfaGridColumn::StaticClassInfo())) {
        auto* column = static_cast<TVfaGridColumn*>(c);
        EXPECT_FALSE(column->Caption.empty()) << column->ExpressionText;
        ++checked;
    }
    // Without a lower bound the loop would pass on a storage that holds no columns at all.
    EXPECT_GT(checked, 190u);
}

TEST_F(CordaneLayouts, CardsAndTablesKeepTheirLinesAndLooks)
{
    struct TLine {
        std::int32_t Col, Row;
        std::string Expression, Caption;
        std::uint8_t ViewType;
    };
    // Copies the compared fields of a layout's columns into plain values, in the order Columns
    // returns them. The indexes below are places in that order, not row numbers.
    auto lines = [&](std::int32_t id) {
        std::vector<TLine> result;
        for (TVfaGridColumn* c : Columns(id))
            result.push_back({c->ColIndex, c->RowIndex, c->ExpressionText, c->Caption, c->ViewType});
        return result;
    };

    auto ethernet = lines(19214);
    ASSERT_EQ(ethernet.size(), 20u);
    // An entry with an empty expression is bound to no attribute but still takes a place in the
    // list: here it carries just the caption "Настройки сети".
    EXPECT_EQ(ethernet[4].Expression, "");
    EXPECT_EQ(ethernet[4].Caption, "Настройки сети");
    EXPECT_EQ(ethernet[5].ViewType, 7);
    EXPECT_EQ(ethernet[11].Caption, "Порт чтения");
    EXPECT_EQ(ethernet[19].Expression, "$.[ServerAddress2]");
    EXPECT_EQ(ethernet[19].ViewType, 7);

    auto gsm = lines(19216);
    ASSERT_EQ(gsm.size(), 37u);
    EXPECT_EQ(gsm[13].Expression, "$.[Master].[EventsDelivery].[AlarmEventStartedWithSms]");
    EXPECT_EQ(gsm[36].Caption, "SIM2: Пароль");

    auto user = lines(19303);
    ASSERT_EQ(user.size(), 14u);
    EXPECT_EQ(user[1].Expression, "$.[Code]");
    EXPECT_EQ(user[1].ViewType, 6);
    EXPECT_EQ(user[2].Col, 1);
    EXPECT_EQ(user[13].Expression, "$.[OutputsControlType]");
    // Place and row differ: entry 13 stands on row 11, and entry 2 above is in column 1.
    EXPECT_EQ(user[13].Row, 11);

    // Association tables: the key sorted and narrow, the name wide.
    auto masters = Columns(19225);
    // Two columns with widths 10 + 90. A SortingIndex of 0 makes the key the sort column, and -1
    // leaves the name out of the sorting.
    ASSERT_EQ(masters.size(), 2u);
    EXPECT_EQ(masters[0]->ExpressionText, "$.[Master].[Id]");
    EXPECT_EQ(masters[0]->SortingIndex, 0);
    EXPECT_EQ(masters[0]->Width, 10);
    EXPECT_EQ(masters[1]->SortingIndex, -1);
    EXPECT_EQ(masters[1]->Width, 90);
    EXPECT_EQ(Grid(19225)->PredicateText, "$.[Slave] = @[Slave]");

    // Phone numbers are ordered by Id without showing it.
    EXPECT_EQ(Columns(19248).size(), 9u);
    // The order comes from the grid's own expression, so no column for Id is needed and the first
    // one shown has index 1.
    EXPECT_EQ(Columns(19248).front()->ColIndex, 1);
    EXPECT_EQ(Grid(19248)->OrderExpressionText, "$.[Id]");

    // Unit-list views: row 0, the first column the sort key, own captions kept.
    auto zones = Columns(19206);
    ASSERT_EQ(zones.size(), 5u);
    EXPECT_EQ(zones[0]->SortingIndex, 0);
    EXPECT_EQ(zones[1]->SortingIndex, -1);
    // "Раздел" and "Модуль" are given in the layout itself. ZoneType has no caption there, so "Тип
    // охранной зоны" comes from the catalogue.
    EXPECT_EQ(zones[2]->Caption, "Раздел");
    EXPECT_EQ(zones[3]->Caption, "Тип охранной зоны");
    EXPECT_EQ(zones[4]->Caption, "Модуль");
    EXPECT_EQ(Grid(19200)->InstanceClass, &TVfhCordaneExpansion::StaticClassInfo());
    EXPECT_EQ(Grid(19201)->Behaviour, 0);
}

} // namespace
} // namespace Vek
