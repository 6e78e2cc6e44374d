// The Elvost pane: registration among the panels, the navigation with its
// type-filtered module folders, the stored views, saving a remote
// configuration, and the channels it connects over.
#include "CaElvost/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "CaElvost/Presentation/Controller.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Presentation/So/Actions.h"

namespace Vek::Testing {
namespace {

class ElvostPane : public ServerFixture {
protected:
    static void SetUpTestSuite() { RegisterElvost(); }

    void SetUp() override
    {
        Pane = VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(48, Root()); });
    }
    void TearDown() override
    {
        for (auto* pane : {&Pane, &Opened}) VfcInTransaction(Server, [&] { pane->reset(); });
    }

    TVfhElvost* Panel() const { return static_cast<TVfhElvost*>(Pane->Device()); }
    static std::vector<std::uint8_t> Image(TVfhSoCaDevicePane& pane)
    {
        TVfcByteDynArray image;
        static_cast<TVfhSoCaElvostPane&>(pane).GenerateMemoryImage(image);
        return image;
    }
    void Select(std::uint8_t kind)
    {
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
    }
    std::vector<TObject*> Listed()
    {
        std::vector<TObject*> rows;
        if (!Pane->UnitList()->Grid()) return rows;
        for (TVpsItem* item : Pane->UnitList()->Grid()->Rows()->GetItems()) rows.push_back(item->Instance());
        return rows;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

TEST_F(ElvostPane, IsAControlPanelOfOrderTenForType48)
{
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(48, entry));
    EXPECT_EQ(entry.Kind, vfhPaneKindPanel);
    EXPECT_EQ(entry.Order, 10);
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindPanelByMemorySize(7814, entry));
    EXPECT_EQ(entry.Descriptor->Type->TypeId, 48);
    ASSERT_EQ(&Pane->GetClassInfo(), &TVfhSoCaElvostPane::StaticClassInfo());
    EXPECT_EQ(Image(*Pane).size(), 7814u);
}

TEST_F(ElvostPane, ANewPaneStartsOnTheSystemSettingsWithTheSeventeenFolders)
{
    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetSelectedKind(), 18);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    EXPECT_EQ(std::popcount(TVfhSoCaElvostController::NodeMask), 17);
    EXPECT_EQ(TVfhSoCaElvostController::NodeMask, 0x66FBFCu);

    std::set<std::int32_t> ids;
    for (TObject* k : Pane->Client().GetInstances(TVpsConfigurationObjectId::StaticClassInfo()))
        ids.insert(static_cast<TVpsConfigurationObjectId*>(k)->ConfigurationId);
    for (std::int32_t id = 18100; id <= 18104; ++id) EXPECT_TRUE(ids.count(id)) << id;

    std::set<std::uint8_t> adding;
    for (const TVfhSoCaPanelFolder& folder : TVfhSoCaElvostController::Kinds().Folders)
        if (folder.CanAdd) adding.insert(folder.Kind);
    EXPECT_EQ(adding, (std::set<std::uint8_t>{11, 12, 14}));
    for (std::uint8_t kind : {15, 17, 18}) {
        Select(kind);
        EXPECT_TRUE(Pane->UnitList()->GetHidden()) << int(kind);
    }
}

TEST_F(ElvostPane, ModuleFoldersListTheirTypeOnly)
{
    VfcInTransaction(Pane->Client(), [&] {
        TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostWiredZones, 1);
        TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostWiredZones, 2);
        TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostRelay, 1);
        TVfhElvostExpansion::Create(&Pane->Client(), Panel(), vfhElvostGsmModule, 1);
    });
    const struct {
        std::uint8_t Kind;
        std::uint16_t Type;
        std::size_t Count;
    } folders[] = {{3, vfhElvostWiredZones, 2}, {5, vfhElvostRelay, 1}, {6, vfhElvostTransistor, 0},
                   {9, vfhElvostGsmModule, 1},  {7, vfhElvostKeypad, 1}};
    for (const auto& f : folders) {
        Select(f.Kind);
        EXPECT_FALSE(Pane->UnitList()->GetHidden());
        const std::vector<TObject*> rows = Listed();
        EXPECT_EQ(rows.size(), f.Count) << int(f.Kind);
        for (TObject* row : rows) EXPECT_EQ(static_cast<TVfhElvostExpansion*>(row)->TypeId, f.Type) << int(f.Kind);
    }
    Select(12);
    EXPECT_EQ(Listed().size(), 8u);
}

TEST_F(ElvostPane, ARemoteConfigurationHoldsTheWholeImage)
{
    VfcInTransaction(Pane->Client(), [&] {
        Panel()->Account = 0x1234;
        Panel()->Serial = "00:09:08:01:02:03";
        Pane->Client().UpdateInstance(Panel());
    });
    VfcInTransaction(Server, [&] { Pane->Save(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/elvost.dlrc"); });
    auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
    ASSERT_FALSE(saves.empty());
    const std::vector<std::uint8_t> file = static_cast<TVfpDialogSaveExecute*>(saves.back())->Data;
    TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
    EXPECT_EQ(eeprom.GetDeviceType(), 48);
    EXPECT_EQ(eeprom.GetImage(), Image(*Pane));

    Opened = VfcInTransaction(Server,
                              [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "r.dlrc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaElvostPane*>(Opened.get()), nullptr);
    EXPECT_EQ(Opened->Device()->Account, 0x1234);
}

// The pane's own connection choice, reached as the framework reaches it.
struct TConnectAccess : TVfhSoCaElvostPane {
    static TVfhCaDeviceIOControllerJob* Connect(TVfhSoCaElvostPane& pane, TVfhSoActionDeviceConnect& action)
    {
        return (pane.*(&TConnectAccess::CreateConnectionJob))(action);
    }
};

TEST_F(ElvostPane, UdpMakesNoConnectionJob)
{
    auto action = VfcInTransaction(Server, [&] {
        return std::make_unique<TVfhSoActionDeviceConnect>(Root(), 2, TVfhSoActionDeviceConnect::ChannelUdp, 0);
    });
    EXPECT_EQ(action->GetChannel(), 2);
    EXPECT_EQ(TConnectAccess::Connect(static_cast<TVfhSoCaElvostPane&>(*Pane), *action), nullptr);
    VfcInTransaction(Server, [&] { action.reset(); });
}

} // namespace
} // namespace Vek::Testing
