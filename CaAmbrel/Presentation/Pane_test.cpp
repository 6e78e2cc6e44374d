#include "CaAmbrel/Presentation/Pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Presentation/So/Actions.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {
namespace {

// Reaches the pane's connection job for a channel the connect action of a
// real pane would not offer.
struct TConnectionOf : TVfhSoCaAmbrelPane {
    static TVfhCaDeviceIOControllerJob* Job(TVfhSoCaAmbrelPane& pane, TVfhSoActionDeviceConnect& action)
    {
        return (pane.*(&TConnectionOf::CreateConnectionJob))(action);
    }
};

class AmbrelPane : public ServerFixture {
protected:
    static void SetUpTestSuite() { RegisterAmbrel(); }

    void SetUp() override { Pane = Make(); }
    void TearDown() override
    {
        for (auto* pane : {&Pane, &Opened}) VfcInTransaction(Server, [&] { pane->reset(); });
    }

    std::unique_ptr<TVfhSoCaDevicePane> Make()
    {
        return VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(97, Root()); });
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
        static_cast<TVfhSoCaAmbrelPane&>(pane).GenerateMemoryImage(image);
        return image;
    }
    TVfhSoCaAmbrelController& Controller() { return static_cast<TVfhSoCaAmbrelController&>(*Pane->ModeController()); }
    TVpsForm* Open(TObject* instance)
    {
        return VfcInTransaction(Server, [&] { return Controller().Forms().OpenFormFor(instance); });
    }
    static bool DeleteShown(TVpsForm* form) { return form->DeleteButton() && !form->DeleteButton()->GetHidden(); }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

TEST_F(AmbrelPane, ANewPaneOpensOnTheSettingsCardWithTheUnitListHidden)
{
    ASSERT_EQ(&Pane->GetClassInfo(), &TVfhSoCaAmbrelPane::StaticClassInfo());
    EXPECT_FALSE(Pane->StateFlags() & TVfhSoCaDevicePane::StateModified);
    EXPECT_EQ(Image(*Pane).size(), 2673u);

    TVfhNativeSoTreePane* tree = Pane->FolderTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Nodes().Count(), 16u);
    EXPECT_EQ(tree->GetSelectedKind(), 18);
    EXPECT_TRUE(Pane->UnitList()->GetHidden());
    TVpsForm* form = nullptr;
    ASSERT_TRUE(Pane->FindOpenForm(TVfhNativeSoForm::StaticClassInfo(), form));
    EXPECT_FALSE(DeleteShown(form));
    std::vector<TVfpGridField*> lines;
    for (TVpsItem* item : static_cast<TVfhNativeSoForm*>(form)->Report()->Columns()->GetItems())
        lines.push_back(static_cast<TVpsGridColumn*>(item)->Column());
    std::sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->RowIndex < b->RowIndex; });
    std::vector<std::int32_t> rows;
    for (auto* line : lines) rows.push_back(line->RowIndex);
    EXPECT_EQ(rows, (std::vector<std::int32_t>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                               20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32}));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]->Caption, "Пультовой номер (аккаунт)");
    for (const char* heading : {"Доставка извещений: Настройки GSM", "Доставка тревожных извещений: Настройки GSM",
                                "Доставка нетревожных извещений: Настройки GSM", "Настройки канала сопряжения"})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](auto* l) { return l->Caption == heading; }), 1)
            << heading;
}

TEST_F(AmbrelPane, PopulateStoresTheLayoutsAndTheSevenViews)
{
    std::set<std::int32_t> ids;
    for (TObject* k : Pane->Client().GetInstances(TVpsConfigurationObjectId::StaticClassInfo())) {
        const std::int32_t id = static_cast<TVpsConfigurationObjectId*>(k)->ConfigurationId;
        if (id >= 19800 && id <= 19899) ids.insert(id);
    }
    for (std::int32_t id = 19800; id <= 19806; ++id) EXPECT_TRUE(ids.count(id)) << id;
    for (std::int32_t id : {19810, 19815, 19816, 19824, 19838, 19846, 19854, 19862, 19873, 19889, 19892})
        EXPECT_TRUE(ids.count(id)) << id;
}

TEST_F(AmbrelPane, OnlyGroupsAndZonesAreAddedFromTheUnitList)
{
    std::set<std::uint8_t> adding;
    for (const TVfhSoCaPanelFolder& folder : TVfhSoCaAmbrelController::Kinds().Folders)
        if (folder.CanAdd) adding.insert(folder.Kind);
    EXPECT_EQ(adding, (std::set<std::uint8_t>{11, 12}));
    for (std::uint8_t kind : {2, 15, 18}) {
        VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
        EXPECT_TRUE(Pane->UnitList()->GetHidden()) << int(kind);
    }
    VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(12); });
    EXPECT_FALSE(Pane->UnitList()->GetHidden());
    TVfcInstanceFactory* factory = Pane->UnitList()->InstanceFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(&factory->MetaClass().InstanceClass(), &TVfhAmbrelZone::StaticClassInfo());
    ASSERT_EQ(factory->Definitions().size(), 1u);
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(factory->Definitions()[0].Value), Pane->Device());
    VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(14); });
    EXPECT_EQ(Pane->UnitList()->InstanceFactory(), nullptr);
}

TEST_F(AmbrelPane, PagesFollowTheObjectsClassAndNumber)
{
    EXPECT_EQ(Open(ById<TVfhAmbrelUser>(*Pane, 20)), nullptr);
    EXPECT_EQ(Open(ById<TVfhAmbrelUser>(*Pane, 21)), nullptr);
    for (std::int32_t id : {17, 18, 19}) {
        auto* form = dynamic_cast<TVfhNativeSoForm*>(Open(ById<TVfhAmbrelUser>(*Pane, id)));
        ASSERT_NE(form, nullptr) << id;
        EXPECT_EQ(form->Report()->Columns()->GetItems().size(), 1u) << id;
        EXPECT_FALSE(DeleteShown(form)) << id;
    }
    auto* panel = static_cast<TVfhAmbrel*>(Pane->Device());
    auto* second = VfcInTransaction(Pane->Client(), [&] {
        return TVfhAmbrelExpansion::Create<TVfhAmbrelExpansionNorvath>(&Pane->Client(), panel, 2);
    });
    TVpsForm* first = Open(ById<TVfhAmbrelExpansionNorvath>(*Pane, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(DeleteShown(first));
    TVpsForm* other = Open(second);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(DeleteShown(other));
    EXPECT_NE(Open(ById<TVfhAmbrelZone>(*Pane, 1)), nullptr);
    EXPECT_NE(Open(ById<TVfhAmbrelOutput>(*Pane, 2)), nullptr);
}

TEST_F(AmbrelPane, OnlyTheSerialChannelMakesAConnection)
{
    TVfhCaDeviceIOSerialPortsScanner scanner(std::make_unique<TTestSerialPortSource>());
    auto udp = VfcInTransaction(Server, [&] {
        return std::make_unique<TVfhSoActionDeviceConnect>(
            Root(), 2, TVfhSoActionDeviceConnect::ChannelSerial | TVfhSoActionDeviceConnect::ChannelUdp, 0,
            &scanner);
    });
    ASSERT_EQ(udp->GetChannel(), 2);
    EXPECT_EQ(TConnectionOf::Job(static_cast<TVfhSoCaAmbrelPane&>(*Pane), *udp), nullptr);
    EXPECT_EQ(Pane->ConnectionJob(), nullptr);
    VfcInTransaction(Server, [&] { udp.reset(); });
}

// A remote configuration carries the image without the user records; opened,
// it leaves the special users with hidden codes and no ordinary user.
TEST_F(AmbrelPane, ARemoteConfigurationCarriesNoUserRecords)
{
    auto* panel = static_cast<TVfhAmbrel*>(Pane->Device());
    VfcInTransaction(Pane->Client(), [&] {
        TVfhAmbrelZone* zone = ById<TVfhAmbrelZone>(*Pane, 2);
        zone->Name = "Коридор 2";
        Pane->Client().UpdateInstance(zone);
        auto* user = TVfhAmbrelUser::Create(&Pane->Client(), panel, 3, "Петров");
        user->Code = "123456";
        Pane->Client().UpdateInstance(user);
        panel->Account = 0x1234;
        panel->Serial = "00:0C:08:01:02:03";
        Pane->Client().UpdateInstance(panel);
    });
    const std::vector<std::uint8_t> file = Saved(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/ambrel.dlrc");
    TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
    EXPECT_EQ(eeprom.GetDeviceType(), 97);
    std::vector<std::uint8_t> expected = Image(*Pane);
    std::fill_n(expected.begin() + 152, 294, std::uint8_t(0));
    EXPECT_EQ(eeprom.GetImage(), expected);

    Opened = VfcInTransaction(Server,
                              [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "r.dlrc", false); });
    ASSERT_NE(dynamic_cast<TVfhSoCaAmbrelPane*>(Opened.get()), nullptr);
    EXPECT_EQ(ById<TVfhAmbrelZone>(*Opened, 2)->Name, "Коридор 2");
    EXPECT_EQ(ById<TVfhAmbrelUser>(*Opened, 3), nullptr);
    for (std::int32_t id = 17; id <= 21; ++id) {
        ASSERT_NE(ById<TVfhAmbrelUser>(*Opened, id), nullptr) << id;
        EXPECT_EQ(ById<TVfhAmbrelUser>(*Opened, id)->Code, "******") << id;
    }
}

} // namespace
} // namespace Vek::Testing
