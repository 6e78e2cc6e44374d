/*
 * Checks the stored grid definitions behind the Fennik pages: their ids, captions, columns, widths
 * and predicates. The tests read the definitions from the fixture's domain and open no form.
 * Columns are first copied into plain values, and whole lists are compared in stored order, so an
 * added, dropped or moved column fails as surely as a changed one. Layout ids are written out as
 * numbers to pin the stored data itself.
 */
#include <gtest/gtest.h>

#include <set>

#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Fennik/Presentation/So/FennikUiFixture_test.h"
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {
namespace {

class FennikLayouts : public Testing::FennikUiFixture {
protected:
    // One stored column as plain values. The defaulted equality compares every field, so a field
    // added here joins each whole-line comparison.
    struct TLine {
        std::int32_t Col, Row;
        std::string Expression, Caption;
        std::uint8_t ViewType;
        std::int32_t Width;
        bool operator==(const TLine&) const = default;
    };
    // Keeps the order in which StoredColumns gives the columns; the tests rely on it when they
    // index the result or take its first or last line.
    std::vector<TLine> Lines(std::int32_t id)
    {
        std::vector<TLine> result;
        for (TVfaGridColumn* c : Testing::StoredColumns(Domain, id))
            result.push_back({c->ColIndex, c->RowIndex, c->ExpressionText, c->Caption, c->ViewType, c->Width});
        return result;
    }
    std::vector<std::string> Expressions(std::int32_t id)
    {
        std::vector<std::string> result;
        for (const TLine& line : Lines(id)) result.push_back(line.Expression);
        return result;
    }
};

TEST_F(FennikLayouts, EveryIdOfThePaneIsStoredOnceAndNoOther)
{
    const std::set<std::int32_t> expected = {
        20514, 20410, 20411, 20412, 20407, 20511, 20416, 20409, 20510, 20413, 20417, 20404, 20513, 20460,
        20403, 20512, 20450, 20451, 20452, 20453, 20454, 20401, 20420, 20421, 20423, 20424, 20408, 20430,
        20431, 20433, 20434, 20436, 20438, 20439, 20405, 20481, 20487, 20482, 20480, 20486, 20483, 20490,
        20488, 20484, 20489, 20485, 20406, 20500, 20501, 20502, 20503, 20504, 20505, 20470, 20471, 20473,
        20441, 20442, 20443, 20444, 20446, 20445, 20447};
    // Comparing whole sets works both ways: a missing id fails, and so does an id not listed
    // above. The order of the list above does not matter.
    std::set<std::int32_t> stored;
    for (const auto& [id, key] : Testing::StoredLayoutKeys(Domain)) stored.insert(id);
    EXPECT_EQ(stored, expected);
}

TEST_F(FennikLayouts, EveryColumnNamesAnAttributeOfItsClass)
{
    // A column whose path does not resolve gets no caption from the
    // catalogue: a misspelt attribute shows as an empty caption.
    std::size_t checked = 0;
    for (TObject* c : Domain.GetInstances(TVfaGridColumn::StaticClassInfo())) {
        auto* column = static_cast<TVfaGridColumn*>(c);
        EXPECT_FALSE(column->Caption.empty()) << column->ExpressionText;
        ++checked;
    }
    // A loop over no columns would pass without checking anything; this makes sure that the
    // layouts were really there.
    EXPECT_GT(checked, 200u);
}

TEST_F(FennikLayouts, CaptionsCarryTheModelNames)
{
    // The names come from the same sources as the product's, not from literals, so a renamed model
    // needs no change here.
    const std::string panel = TVfhFennikPresentation::PanelModel();
    // With an empty name the expected captions below would no longer show whether the model name
    // was put in.
    ASSERT_FALSE(panel.empty());
    const std::string corvand(GetDeviceDescriptor(146).GetModelName());
    const std::string repeater(GetDeviceDescriptor(139).GetModelName());
    struct TCase {
        std::int32_t Id;
        std::string Frame, Caption;
    };
    // The frame usually names the panel and the caption the page. For 20417 the frame holds the
    // keyboard's name followed by the panel's, while the caption holds the keyboard's name alone.
    const TCase cases[] = {
        {20514, panel, panel},
        {20513, "Датчики " + panel, "Датчики"},
        {20512, "Брелок " + panel, "Брелок"},
        {20417, corvand + " " + panel, corvand},
        {20416, repeater + " " + panel, repeater},
        {20460, "Датчик " + panel, "Общие"},
        {20420, "Раздел " + panel, "Раздел"},
        {20424, "Раздел " + panel, "Назначение ведущего раздела"},
        {20481, "Хозорган " + panel, "Хозорган PIN Код"},
        {20441, panel, "Коммуникация"},
        {20443, panel, "Коммуникация"},
        {20444, "База номеров " + panel, "GSM номера (только для дозвона на пульт)"},
        {20447, "База номеров " + panel,
         "GSM номера для обратных команд с пульта охраны (опрос состояния, подтверждение постановки и др.)"},
        {20473, panel, "Системные настройки"},
        {20409, "", "Модули расширения"},
    };
    auto keys = Testing::StoredLayoutKeys(Domain);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        TVpsConfigurationObjectId* key = keys.at(c.Id);
        EXPECT_EQ(key->FrameCaption, c.Frame);
        EXPECT_EQ(key->Caption, c.Caption);
    }
}

TEST_F(FennikLayouts, TheCardsLeaveOutWhatTheFennikPanelLacks)
{
    EXPECT_EQ(Expressions(20423), (std::vector<std::string>{"$.[Name]", "$.[EnterTimeout]", "$.[ExitTimeout]",
                                                            "$.[FireDelayedZoneTimeout]"}));
    // The second line sits in row 2: a line's row is stored with it and is not its position in the
    // list.
    EXPECT_EQ(Lines(20423)[1].Row, 2);
    const std::vector<std::string> output = Expressions(20436);
    EXPECT_EQ(output, (std::vector<std::string>{"$.[Name]", "$.[ReactionType]", "$.[Duration]", "$.[SignalType]",
                                                "$.[AllowUserEditing]", "$.[ReactionTroublesType]",
                                                "$.[ReactionZonesType]", "$.[Device]"}));
    EXPECT_EQ(Lines(20436).back().Caption, "Модуль");
    // For the longer keyboard cards the tests pin the number of lines, and here also the last
    // line, instead of the whole list.
    EXPECT_EQ(Lines(20417).size(), 12u);
    EXPECT_EQ(Lines(20417).back().Expression, "$.[Communicator].[Noise]");
    EXPECT_EQ(Lines(20413).size(), 10u);
    EXPECT_EQ(Expressions(20503), (std::vector<std::string>{"$.[Name]", "$.[Group]", "$.[ZoneType]"}));
}

TEST_F(FennikLayouts, ListsAndStatePagesShowNoDeviceDetails)
{
    struct TCase {
        std::int32_t Id;
        std::vector<std::string> Expressions;
    };
    // The expressions of each list from its first column to its last; the order is part of what is
    // checked.
    const TCase cases[] = {
        {20401, {"$.[Id]", "$.[Name]", "$.[EnterTimeout]", "$.[ExitTimeout]"}},
        {20404,
         {"$.[Id]", "$.[Zone]", "$.[FirmwareVersion]", "$.[Battery].[State].[Icon]", "$.[Tamper].[State].[Icon]",
          "$.[Communicator].[State].[Icon]"}},
        {20409,
         {"$.[Id]", "$.[FirmwareVersion]", "$.[Battery].[State].[Icon]", "$.[Communicator].[State].[Icon]"}},
        {20513,
         {"$.[Id]", "$.[FirmwareVersion]", "$.[Zone]", "$.[Tamper].[State].[Icon]", "$.[Battery].[State].[Icon]",
          "$.[Battery].[Voltage]", "$.[Communicator].[State].[Icon]", "$.[Communicator].[SignalNoiseText]"}},
        {20510,
         {"$.[Id]", "$.[FirmwareVersion]", "$.[Battery].[State].[Icon]", "$.[Battery].[Voltage]",
          "$.[Communicator].[State].[Icon]", "$.[Communicator].[SignalNoiseText]"}},
        {20511,
         {"$.[Id]", "$.[FirmwareVersion]", "$.[Power].[State].[Icon]", "$.[Tamper].[State].[Icon]",
          "$.[Battery].[State].[Icon]", "$.[Battery].[Voltage]", "$.[Communicator].[State].[Icon]",
          "$.[Communicator].[SignalNoiseText]"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        EXPECT_EQ(Expressions(c.Id), c.Expressions);
    }
    // The signal column keeps its place (10) for the signal/noise text.
    EXPECT_EQ(Lines(20404).back(), (TLine{10, 0, "$.[Communicator].[State].[Icon]", "Уровень сигнала", 2, 10}));
    // Index 1 is the firmware version, the second expression listed for 20510 above.
    EXPECT_EQ(Lines(20510)[1].Width, 25);
    // Every user is listed, the remote and system users too, with the code hidden.
    EXPECT_EQ(Testing::StoredGrid(Domain, 20405)->PredicateText, "");
    EXPECT_EQ(Expressions(20405), (std::vector<std::string>{"$.[Id]", "$.[Name]", "$.[Code]"}));
    // Device is the variable the state form sets for its device pages; the name in the predicate
    // and the name set there have to stay the same.
    EXPECT_EQ(Testing::StoredGrid(Domain, 20513)->PredicateText, "$.[Master] = @[Device]");
    EXPECT_EQ(Testing::StoredGrid(Domain, 20514)->PredicateText, "");
}

TEST_F(FennikLayouts, TheCommunicationCardKeepsItsViewsAndColumns)
{
    const std::vector<TLine> card = Lines(20443);
    ASSERT_EQ(card.size(), 39u);
    // The line's own caption is used as the expected one, so this pins every field but the
    // caption.
    EXPECT_EQ(card.front(), (TLine{0, 2, "$.[CommunicatorGsm].[Enabled]", card.front().Caption, 0, 0}));
    // Gives the first line in a row, whatever its column, or a line of zeros and empty texts when
    // the row is missing. Rows are not list positions: row 41 is asked for below on a card of 39
    // lines.
    auto at = [&](std::int32_t row) {
        for (const TLine& line : card)
            if (line.Row == row) return line;
        return TLine{};
    };
    // A line that carries a caption and no expression. A missing row would look the same here; the
    // caption checked next tells them apart.
    EXPECT_EQ(at(13).Expression, "");
    EXPECT_EQ(at(13).Caption, "Доставка тревожных извещений: Настройки GSM");
    EXPECT_EQ(at(22).ViewType, 7);
    EXPECT_EQ(at(22).Col, 1);
    EXPECT_EQ(at(30).Caption, "Адрес сервера");
    EXPECT_EQ(at(36).ViewType, 0);  // the SIM passwords show plainly
    EXPECT_EQ(at(41).Caption, "SIM2: Пароль");
    const std::vector<TLine> user = Lines(20483);
    EXPECT_EQ(user[1].ViewType, 6);
    // As above, the caption is taken from the line itself and so left open; column 1, row 11 and
    // the expression are what count.
    EXPECT_EQ(user.back(), (TLine{1, 11, "$.[OutputsControlType]", user.back().Caption, 0, 0}));
    EXPECT_EQ(Lines(20490).size(), 21u);
}

} // namespace
} // namespace Vek
