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

// Reaches the pane's connection job for a channel the connect action of a
// real pane would not offer.
struct TConnectionOf : TVfhSoCaWendalPane {
    static TVfhCaDeviceIOControllerJob* Job(TVfhSoCaWendalPane& pane, TVfhSoActionDeviceConnect& action)
    {
        return (pane.*(&TConnectionOf::CreateConnectionJob))(action);
    }
};

class WendalPane : public PanelPaneFixture<TVfhSoCaWendalPane, TVfhSoCaWendalController, TVfhWendal, 262> {
protected:
    static void SetUpTestSuite() { RegisterWendal(); }
    void Select(std::uint8_t kind)
    {
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
    }
};

TEST_F(WendalPane, ANewPaneOpensOnTheSettingsCardWithTheUnitListHidden)
{
    ASSERT_EQ(&Pane->GetClassInfo(), &TVfhSoCaWendalPane::StaticClassInfo());
    EXPECT_EQ(Pane->FolderTree()->GetSelectedKind(), 18);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    TVpsForm* form = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), form));
    EXPECT_FALSE(DeleteShown(form));
    std::vector<std::int32_t> rows;
    for (TVpsItem* item : static_cast<TVfhNativeSoForm*>(form)->Report()->Columns()->GetItems())
        rows.push_back(static_cast<TVpsGridColumn*>(item)->Column()->RowIndex);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::int32_t>{0, 11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST_F(WendalPane, PopulateStoresTheFamilysLayoutsAndFourViews)
{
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

    std::vector<std::int32_t> columns;
    for (TVfaGridColumn* c : StoredColumns(Pane->Client(), 20303)) columns.push_back(c->ColIndex);
    EXPECT_EQ(columns, (std::vector<std::int32_t>{0, 1, 3}));
    EXPECT_EQ(StoredColumns(Pane->Client(), 20313).size(), 34u);
    EXPECT_EQ(StoredColumns(Pane->Client(), 20312).size(), 20u);
    EXPECT_EQ(StoredColumns(Pane->Client(), 20334).size(), 7u);
    EXPECT_EQ(StoredColumns(Pane->Client(), 20342).size(), 3u);
    for (TObject* o : Pane->Client().GetInstances(TVfaGridColumn::StaticClassInfo())) {
        auto* column = static_cast<TVfaGridColumn*>(o);
        EXPECT_FALSE(column->Caption.empty()) << column->ExpressionText;
    }
}

TEST_F(WendalPane, OnlyZonesAreAddedAndTheFoldersWithoutAListHideIt)
{
    std::set<std::uint8_t> adding;
    for (const TVfhSoCaPanelFolder& folder : TVfhSoCaWendalController::Kinds().Folders)
        if (folder.CanAdd) adding.insert(folder.Kind);
    EXPECT_EQ(adding, std::set<std::uint8_t>{12});
    for (std::uint8_t kind : {2, 15, 18}) {
        Select(kind);
        EXPECT_TRUE(Pane->UnitList()->GetHidden()) << int(kind);
    }
    Select(15);
    TVpsForm* phones = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhWendalSoFormPhoneNumbers::StaticClassInfo(), phones));
    EXPECT_FALSE(DeleteShown(phones));
    Select(12);
    EXPECT_FALSE(Pane->UnitList()->GetHidden());
    ASSERT_NE(Pane->UnitList()->InstanceFactory(), nullptr);
}

TEST_F(WendalPane, FormsFollowTheClassAndNumber)
{
    EXPECT_EQ(Open(ById<TVfhWendalUser>(*Pane, 20)), nullptr);
    for (std::int32_t id : {17, 18, 19}) {
        auto* form = dynamic_cast<TVfhNativeSoForm*>(Open(ById<TVfhWendalUser>(*Pane, id)));
        ASSERT_NE(form, nullptr) << id;
        EXPECT_EQ(form->Report()->Columns()->GetItems().size(), 1u) << id;
        EXPECT_FALSE(DeleteShown(form)) << id;
    }
    auto* second = VfcInTransaction(Pane->Client(), [&] {
        return TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(&Pane->Client(),
                                                                      static_cast<TVfhWendal*>(Pane->Device()), 2);
    });
    TVpsForm* first = Open(ById<TVfhWendalExpansionNorvath>(*Pane, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(DeleteShown(first));
    TVpsForm* other = Open(second);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(DeleteShown(other));
    EXPECT_NE(dynamic_cast<TVfhNativeSoForm*>(Open(ById<TVfhWendalZone>(*Pane, 1))), nullptr);

    // Indication: no timing lines and no list.
    auto* output = dynamic_cast<TVfhWendalSoFormOutput*>(Open(ById<TVfhWendalOutput>(*Pane, 3)));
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
    auto hidden = [&](std::int32_t item) {
        return troubles->ExplorerBar()->ItemControlByConfigurationId(item)->GetHidden();
    };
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
    ASSERT_EQ(image.size(), 2728u);
    EXPECT_TRUE(std::all_of(image.begin() + 163, image.begin() + 457, [](std::uint8_t b) { return b == 0; }));
    EXPECT_NE(image[162], 0);

    Opened = VfcInTransaction(Server,
                              [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "w.dlrc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaWendalPane*>(Opened.get()), nullptr);
    std::vector<std::int32_t> users;
    for (TObject* o : Opened->Client().GetInstances(TVfhWendalUser::StaticClassInfo())) {
        users.push_back(static_cast<TVfhWendalUser*>(o)->Id);
        EXPECT_EQ(static_cast<TVfhWendalUser*>(o)->Code, "******");
    }
    std::sort(users.begin(), users.end());
    EXPECT_EQ(users, (std::vector<std::int32_t>{17, 18, 19, 20}));
}

TEST_F(WendalPane, OnlyTheSerialChannelMakesAConnection)
{
    TVfhCaDeviceIOSerialPortsScanner scanner(std::make_unique<TTestSerialPortSource>());
    auto udp = VfcInTransaction(Server, [&] {
        return std::make_unique<TVfhSoActionDeviceConnect>(
            Root(), 2, TVfhSoActionDeviceConnect::ChannelSerial | TVfhSoActionDeviceConnect::ChannelUdp, 0,
            &scanner);
    });
    ASSERT_EQ(udp->GetChannel(), 2);
    EXPECT_EQ(TConnectionOf::Job(static_cast<TVfhSoCaWendalPane&>(*Pane), *udp), nullptr);
    EXPECT_EQ(Pane->ConnectionJob(), nullptr);
    VfcInTransaction(Server, [&] { udp.reset(); });
}

} // namespace
} // namespace Vek::Testing
