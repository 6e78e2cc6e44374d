#include "CaDelvan/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CaDelvan/Presentation/Controller.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Delvan/Application/Delvan.h"

namespace Vek::Testing {
namespace {

class DelvanPane : public ServerFixture {
protected:
    static void SetUpTestSuite() { RegisterDelvan(); }

    void SetUp() override { Pane = Make(); }
    void TearDown() override
    {
        for (auto* pane : {&Pane, &Opened}) VfcInTransaction(Server, [&] { pane->reset(); });
    }

    std::unique_ptr<TVfhSoCaDevicePane> Make()
    {
        return VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(84, Root()); });
    }
    template <class T>
    static T* ById(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(T::StaticClassInfo()))
            if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id)
                return static_cast<T*>(o);
        return nullptr;
    }
    std::vector<std::uint8_t> Saved(const char* filter, const char* name)
    {
        VfcInTransaction(Server, [&] { Pane->Save(filter, name); });
        auto saves = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
        EXPECT_FALSE(saves.empty());
        return saves.empty() ? std::vector<std::uint8_t>{}
                             : static_cast<TVfpDialogSaveExecute*>(saves.back())->Data;
    }
    static std::vector<std::uint8_t> Image(TVfhSoCaDevicePane& pane)
    {
        TVfcByteDynArray image;
        static_cast<TVfhSoCaDelvanPane&>(pane).GenerateMemoryImage(image);
        return image;
    }
    TVfhSoCaDelvanController& Controller() { return static_cast<TVfhSoCaDelvanController&>(*Pane->ModeController()); }
    TVpsForm* Open(TObject* instance)
    {
        return VfcInTransaction(Server, [&] { return Controller().Forms().OpenFormFor(instance); });
    }
    static bool DeleteShown(TVpsForm* form) { return form->DeleteButton() && !form->DeleteButton()->GetHidden(); }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

TEST_F(DelvanPane, ANewPaneOpensOnTheSettingsCardWithTheUnitListHidden)
{
    ASSERT_EQ(&Pane->GetClassInfo(), &TVfhSoCaDelvanPane::StaticClassInfo());
    EXPECT_FALSE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified);
    EXPECT_EQ(Image(*Pane).size(), 2728u);

    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetSelectedKind(), 18);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    TVpsForm* form = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), form));
    EXPECT_FALSE(DeleteShown(form));
    std::vector<TVfpGridField*> lines;
    for (TVpsItem* item : static_cast<TVfhNativeSoForm*>(form)->Report()->Columns()->GetItems())
        lines.push_back(static_cast<TVpsGridColumn*>(item)->Column());
    std::sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->RowIndex < b->RowIndex; });
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0]->Caption, "Пультовой номер (аккаунт)");
    for (const char* heading : {"Счетчики событий", "Доставка извещений: Настройки GSM",
                                "Доставка тревожных извещений: Настройки GSM",
                                "Доставка нетревожных извещений: Настройки GSM"})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](auto* l) { return l->Caption == heading; }), 1)
            << heading;
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](auto* l) { return l->RowIndex == 29; }));
}

TEST_F(DelvanPane, PopulateStoresTheGenericLayoutsAndTheSevenViews)
{
    std::set<std::int32_t> ids;
    for (TObject* k : Pane->Client().GetInstances(TVpsConfigurationObjectId::StaticClassInfo())) {
        const std::int32_t id = static_cast<TVpsConfigurationObjectId*>(k)->ConfigurationId;
        if (id >= 19000 && id <= 19099) ids.insert(id);
    }
    for (std::int32_t id : {19000, 19001, 19002, 19003, 19004, 19005, 19006, 19010, 19011, 19012, 19013, 19014,
                            19016, 19060, 19061, 19062, 19070, 19071, 19072, 19081, 19082, 19087})
        EXPECT_TRUE(ids.count(id)) << id;
}

TEST_F(DelvanPane, OnlyGroupsZonesAndUsersAreAddedFromTheUnitList)
{
    std::set<std::uint8_t> adding;
    for (const TVfhSoCaPanelFolder& folder : TVfhSoCaDelvanController::Kinds().Folders)
        if (folder.CanAdd) adding.insert(folder.Kind);
    EXPECT_EQ(adding, (std::set<std::uint8_t>{11, 12, 14}));
    for (std::uint8_t kind : {2, 15, 18}) {
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
        EXPECT_TRUE(Pane->UnitList()->GetHidden()) << int(kind);
    }
    VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(12); });
    EXPECT_FALSE(Pane->UnitList()->GetHidden());
}

TEST_F(DelvanPane, SpecialUsersAndTheFirstGsmModuleKeepTheirDeleteToolHidden)
{
    EXPECT_EQ(Open(ById<TVfhDelvanUser>(*Pane, 20)), nullptr);
    EXPECT_EQ(Open(ById<TVfhDelvanUser>(*Pane, 21)), nullptr);
    for (std::int32_t id : {17, 18, 19}) {
        auto* form = dynamic_cast<TVfhNativeSoForm*>(Open(ById<TVfhDelvanUser>(*Pane, id)));
        ASSERT_NE(form, nullptr) << id;
        EXPECT_EQ(form->Report()->Columns()->GetItems().size(), 1u) << id;
        EXPECT_FALSE(DeleteShown(form)) << id;
    }

    auto* second = VfcInTransaction(Pane->Client(), [&] {
        return TVfhDelvanExpansion::Create<TVfhDelvanExpansionNorvath>(&Pane->Client(),
                                                                      static_cast<TVfhDelvan*>(Pane->Device()), 2);
    });
    TVpsForm* first = Open(ById<TVfhDelvanExpansionNorvath>(*Pane, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(DeleteShown(first));
    TVpsForm* other = Open(second);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(DeleteShown(other));
}

class DelvanPaneSaved : public DelvanPane, public ::testing::WithParamInterface<bool> {};

// Through the pane's save and the workbench's open, with validation on.
TEST_P(DelvanPaneSaved, OpensAsTheSameModel)
{
    const bool remote = GetParam();
    VfcInTransaction(Pane->Client(), [&] {
        TVfhDelvanZone* zone = ById<TVfhDelvanZone>(*Pane, 2);
        zone->Name = "Коридор 2";
        Pane->Client().UpdateInstance(zone);
        // A remote configuration names the panel by account and serial.
        Pane->Device()->Account = 0x1234;
        Pane->Device()->Serial = "00:0C:08:01:02:03";
        Pane->Client().UpdateInstance(Pane->Device());
    });
    const std::vector<std::uint8_t> file =
        remote ? Saved(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/delvan.dlrc")
               : Saved(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/delvan.dlc");
    if (remote) {
        // The image part is the whole generated image.
        TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
        EXPECT_EQ(eeprom.GetDeviceType(), 84);
        EXPECT_EQ(eeprom.GetImage(), Image(*Pane));
    }
    Opened = VfcInTransaction(
        Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, remote ? "r.dlrc" : "c.dlc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaDelvanPane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhDelvanZone>(*Opened, 2)->Name, "Коридор 2");
    EXPECT_EQ(Opened->Device()->Account, 0x1234);
    // The parser leaves the engineer's and administrator's codes of a new
    // pane as they are; a configuration file carries the whole model.
    if (!remote) {
        EXPECT_EQ(Image(*Opened), Image(*Pane));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DelvanPaneSaved, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Remote" : "Configuration"; });

} // namespace
} // namespace Vek::Testing
