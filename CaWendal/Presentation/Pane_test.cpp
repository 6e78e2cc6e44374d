/*
 * Drives the Wendal pane through the shared panel fixture, which supplies the pane, node
 * selection, form opening and file saving. The cases go from the opening view and the stored
 * layouts to the choice of forms, and then send a configuration out as a remote file and open it
 * again. Expected ids, rows and offsets are written as literals, so a change to the layouts or the
 * memory map has to be repeated here.
 */
#include "CaWendal/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Application/IOScanner.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Native/Wendal/Presentation/So/Forms/Output.h"
#include "Native/Wendal/Presentation/So/Forms/PhoneNumbers.h"
#include "Presentation/So/Actions.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {
namespace {

class WendalPane : public PanelPaneFixture<TVfhSoCaWendalPane, TVfhSoCaWendalController, TVfhWendal, 262> {
protected:
    // Runs once before the suite's first pane is made. It takes the full family registration
    // rather than RegisterWendalPane, so the file blocks are in place as well.
    static void SetUpTestSuite() { RegisterWendal(); }
};

TEST_F(WendalPane, ANewPaneOpensOnTheSettingsCardWithTheUnitListHidden)
{
    // The rows are compared in the order the card yields them, so a reordered line fails as well
    // as a missing one. The indexes jump from 0 to 11.
    std::vector<std::int32_t> rows;
    for (auto* line : OpeningSettingsLines(TVfhNativeSoForm::StaticClassInfo())) rows.push_back(line->RowIndex);
    EXPECT_EQ(rows, (std::vector<std::int32_t>{0, 11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST_F(WendalPane, PopulateStoresTheFamilysLayoutsAndFourViews)
{
    // The ranges add up to 27 ids. Everything stored from 20300 to 20399 is compared with them as
    // a set, so a stray layout fails the test just as a missing one does.
    std::set<std::int32_t> expected;
    auto range = [&](std::int32_t from, std::int32_t to) {
        for (std::int32_t id = from; id <= to; ++id) expected.insert(id);
    };
    range(20300, 20303);
    range(20310, 20313);
    range(20320, 20322);
    range(20330, 20336);
    range(20340, 20342);
    range(20350, 20352);
    range(20360, 20362);
    std::set<std::int32_t> stored;
    for (const auto& [id, key] : StoredLayoutKeys(Pane->Client(), 20300, 20399)) stored.insert(id);
    EXPECT_EQ(stored, expected);

    // Index 2 is absent because the zone view places its type column at 3 explicitly.
    std::vector<std::int32_t> columns;
    for (TVfaGridColumn* c : StoredColumns(Pane->Client(), 20303)) columns.push_back(c->ColIndex);
    EXPECT_EQ(columns, (std::vector<std::int32_t>{0, 1, 3}));
    EXPECT_EQ(StoredColumns(Pane->Client(), 20313).size(), 34u);
    EXPECT_EQ(StoredColumns(Pane->Client(), 20312).size(), 20u);
    EXPECT_EQ(StoredColumns(Pane->Client(), 20334).size(), 7u);
    EXPECT_EQ(StoredColumns(Pane->Client(), 20342).size(), 3u);
    // Goes through every grid column the client holds, not just the layouts counted above. The
    // unit-list views name only expressions and widths, so an empty caption means none was filled
    // in for the expression printed.
    for (TObject* o : Pane->Client().GetInstances(TVfaGridColumn::StaticClassInfo())) {
        auto* column = static_cast<TVfaGridColumn*>(o);
        EXPECT_FALSE(column->Caption.empty()) << column->ExpressionText;
    }
}

TEST_F(WendalPane, OnlyZonesAreAddedAndTheFoldersWithoutAListHideIt)
{
    // Zones are the one kind that can be added to, and 2, 15 and 18 are the kinds that hide the
    // list.
    ExpectUnitListFolders({12}, {2, 15, 18}, 12);
    // Kind 15 has no list, so selecting the node is enough to open its form, which comes from
    // FormById.
    Select(15);
    TVpsForm* phones = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhWendalSoFormPhoneNumbers::StaticClassInfo(), phones));
    EXPECT_FALSE(DeleteShown(phones));
    // Back on a folder that allows adding, the list must have a factory again after the node that
    // hid it.
    Select(12);
    ASSERT_NE(Pane->UnitList()->InstanceFactory(), nullptr);
}

TEST_F(WendalPane, FormsFollowTheClassAndNumber)
{
    ExpectSpecialUsersAndTheFirstGsmModuleStay<TVfhWendalUser, TVfhWendalExpansion, TVfhWendalExpansionNorvath>(
        {20});
    EXPECT_NE(dynamic_cast<TVfhNativeSoForm*>(Open(ById<TVfhWendalZone>(*Pane, 1))), nullptr);

    // Indication: no timing lines and no list.
    auto* output = dynamic_cast<TVfhWendalSoFormOutput*>(Open(ById<TVfhWendalOutput>(*Pane, 3)));
    // Stops the test here if another form was opened, because the checks below dereference the
    // pointer.
    ASSERT_NE(output, nullptr);
    EXPECT_FALSE(DeleteShown(output));
    for (const char* line : {"$.[Duration]", "$.[Inversed]", "$.[SignalType]", "$.[ReactionTroublesType]",
                             "$.[ReactionZonesType]"})
        EXPECT_FALSE(VfhCardLineVisible(*output->Card(), line)) << line;
    // Troubles listed: the trouble line and list.
    auto* troubles = dynamic_cast<TVfhWendalSoFormOutput*>(Open(ById<TVfhWendalOutput>(*Pane, 1)));
    ASSERT_NE(troubles, nullptr);
    EXPECT_TRUE(VfhCardLineVisible(*troubles->Card(), "$.[ReactionTroublesType]"));
    EXPECT_FALSE(VfhCardLineVisible(*troubles->Card(), "$.[ReactionZonesType]"));
    // Looks the bar item up by its configuration id at each call, so it reads the present state of
    // the form.
    auto hidden = [&](std::int32_t item) {
        return troubles->ExplorerBar()->ItemControlByConfigurationId(item)->GetHidden();
    };
    // The lists must agree with the card lines checked above: output 1 shows its troubles and
    // hides its zones.
    EXPECT_FALSE(hidden(TVfhWendalSoFormOutput::TroublesItem));
    EXPECT_TRUE(hidden(TVfhWendalSoFormOutput::ZonesItem));
}

// The remote image carries no user records; opened, it masks the codes and
// adds or removes no user.
TEST_F(WendalPane, ARemoteConfigurationCarriesNoUsers)
{
    VfcInTransaction(Pane->Client(), [&] {
        // A remote configuration names the panel by account and serial.
        Pane->Device()->Account = 0x1234;
        Pane->Device()->Serial = "00:0C:20:01:02:03";
        Pane->Client().UpdateInstance(Pane->Device());
    });
    const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/wendal.dlrc");
    ASSERT_FALSE(file.empty());
    TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
    EXPECT_EQ(eeprom.GetDeviceType(), 262);
    const auto image = eeprom.GetImage();
    // The size has to be settled first, since the next checks index into the image.
    ASSERT_EQ(image.size(), 2728u);
    // The end is exclusive, so this covers the 294 bytes from 163 to 456. The non-zero byte at 162
    // shows that blanking does not start too early and that the image is not simply empty.
    EXPECT_TRUE(std::all_of(image.begin() + 163, image.begin() + 457, [](std::uint8_t b) { return b == 0; }));
    EXPECT_NE(image[162], 0);

    Opened = VfcInTransaction(Server,
                              [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "w.dlrc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaWendalPane*>(Opened.get()), nullptr);
    std::vector<std::int32_t> users;
    // The masked text stands in each user's code, because the file has no user records to read a
    // code from.
    for (TObject* o : Opened->Client().GetInstances(TVfhWendalUser::StaticClassInfo())) {
        users.push_back(static_cast<TVfhWendalUser*>(o)->Id);
        EXPECT_EQ(static_cast<TVfhWendalUser*>(o)->Code, "******");
    }
    // Sorted so that the comparison does not depend on the order in which the store yields
    // instances.
    std::sort(users.begin(), users.end());
    // Only numbers 17 to 20 are present, so the zeroed records were not turned into users.
    EXPECT_EQ(users, (std::vector<std::int32_t>{17, 18, 19, 20}));
}

TEST_F(WendalPane, OnlyTheSerialChannelMakesAConnection)
{
    ExpectOnlySerialConnects(Server, Root(), static_cast<TVfhSoCaWendalPane&>(*Pane));
}

} // namespace
} // namespace Vek::Testing
