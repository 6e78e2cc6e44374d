/*
 * Checks a radio panel's pane through its visible results: folders, forms, lists, saved files and
 * users made from cards. The fixture puts an in-memory settings store in place before the base
 * fixture starts and removes it after the base has finished. Tests change the model through Edit,
 * in a transaction of the pane's client, and drive the tree, list and forms in transactions of the
 * server. Panes opened from a saved file or from remembered settings go into Opened, beside the
 * fixture's own Pane. The tests are type-parameterised, so they run only where a family
 * instantiates the suite.
 */
#pragma once
// What every radio panel's pane does alike, as typed tests over a family
// record F (instantiate WirelessPaneTests with it):
//
//   using Pane, Controller, Panel, User, Group, Zone, CommunicationForm,
//   UserForm, StateForm; TypeId, Order (in "Новый"), ImageSize; the stored layout ids
//   LayoutFirst..LayoutLast and their number LayoutCount; Register() (the
//   family's start-up registration); MakeWritable(client, panel): what a
//   new panel needs before its image can be made (inside the transaction).
//
// The fixture (WirelessPane<F>) serves the family's own tests as well.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelPaneFixture_test.h"
#include "Native/Conventional/Presentation/So/StoredLayouts_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Conventional/Presentation/So/UserCodeTools.h"
#include "Presentation/So/MemorySettings_test.h"
#include "Presentation/So/WirelessCards_test.h"

namespace Vek::Testing {

// The base depends on F, so its members are reached through this-> or Base; a bare name such as
// Pane would not be looked up there.
template <class F>
class WirelessPane : public PanelPaneFixture<typename F::Pane, typename F::Controller, typename F::Panel, F::TypeId> {
    using Base = PanelPaneFixture<typename F::Pane, typename F::Controller, typename F::Panel, F::TypeId>;

protected:
    using User = typename F::User;

    // Runs once before the suite's first test, so the factory knows the family's pane before SetUp
    // asks for one.
    static void SetUpTestSuite() { F::Register(); }
    void SetUp() override
    {
        // The values are static and outlive a test, so a folder index remembered by one test would
        // otherwise steer the next. Clearing and binding come before Base::SetUp so that a pane
        // made there already reads the empty store.
        TMemorySettings::Values().clear();
        VfhSetSettingsOpener(&TMemorySettings::Open);
        Base::SetUp();
    }
    void TearDown() override
    {
        // The base goes first, while the opener is still bound, so anything saved as it closes
        // reaches the memory store. The null opener afterwards leaves no settings for code outside
        // this fixture.
        Base::TearDown();
        VfhSetSettingsOpener(nullptr);
    }
    TVfcStorageCachingClient& C() { return this->Pane->Client(); }
    template <class Fn>
    auto Edit(Fn&& f)
    {
        // Passes on what the function returns, so a test can create an object in the transaction
        // and keep the pointer.
        return VfcInTransaction(C(), std::forward<Fn>(f));
    }
    typename F::Pane& FamilyPane() { return static_cast<typename F::Pane&>(*this->Pane); }

    // Selects a folder by its kind, the number the tests pass: 14 lists the users, for example.
    // The change runs in a server transaction, not in the client's as Edit does.
    void Select(std::uint8_t kind)
    {
        VfcInTransaction(this->Server, [&] { this->Pane->FolderTree()->SelectKind(kind); });
    }
    void SelectRow(TObject* instance)
    {
        VfcInTransaction(this->Server, [&] { this->Pane->UnitList()->SelectInstance(instance); });
    }
    TVpsForm* OpenById(std::int32_t kind)
    {
        // Gives null when the controller opens no form for the kind, which the test of the
        // folders' forms relies on for 11.
        return VfcInTransaction(this->Server, [&] { return this->Controller().Forms().OpenFormById(kind); });
    }

    // A new pane: the folders in this order, all at the tree's root, and
    // the state selected with its five pages, the list hidden.
    void ExpectFoldersOpeningOnTheState(const std::vector<std::string>& captions)
    {
        // The nodes may come in any order, so the map sorts them by their Order before the
        // captions are compared. Two folders with the same Order would overwrite each other there,
        // leave fewer captions than expected and fail the comparison.
        TVfhNativeSoTreePane* tree = this->Pane->FolderTree();
        ASSERT_NE(tree, nullptr);
        std::map<std::int32_t, std::string> byOrder;
        for (TVpsItem* item : tree->Nodes().GetItems()) {
            auto* node = static_cast<TVfhNativeSoTreePane::TNode*>(item);
            EXPECT_EQ(node->ModelNode()->Parent, nullptr);
            byOrder[node->ModelNode()->Order] = node->ModelNode()->Caption;
        }
        std::vector<std::string> shown;
        for (const auto& [order, caption] : byOrder) shown.push_back(caption);
        EXPECT_EQ(shown, captions);
        EXPECT_EQ(tree->GetSelectedKind(), 20);
        EXPECT_TRUE(this->Pane->UnitList()->GetHidden());
        // FindOpenForm only looks for a form already open, so this proves that the new pane opened
        // the state form by itself.
        TVpsForm* form = nullptr;
        ASSERT_TRUE(this->Pane->FindOpenForm(F::StateForm::StaticClassInfo(), form));
        EXPECT_EQ(form->Mode(), TVpsForm::ModeView);
        EXPECT_EQ(static_cast<typename F::StateForm*>(form)->ExplorerBar()->Items().Count(), 5u);
    }

    // What a folder's list shows: hidden or not, its class, and whether its
    // add tool makes objects of the panel.
    struct TFolder {
        // Listed is compared only when the list has a factory, so it carries no check for a folder
        // with Adds false.
        std::uint8_t Kind;
        bool Hidden, Adds;
        const ClassInfo* Listed;
    };
    void ExpectFolderLists(std::initializer_list<TFolder> folders)
    {
        for (const TFolder& f : folders) {
            // The cast makes the trace print the kind as a number; an 8-bit value could be printed
            // as a character.
            SCOPED_TRACE(int(f.Kind));
            Select(f.Kind);
            TVpsSoUnitList& list = *this->Pane->UnitList();
            EXPECT_EQ(list.GetHidden(), f.Hidden);
            TVfcInstanceFactory* factory = list.InstanceFactory();
            EXPECT_EQ(factory != nullptr, f.Adds);
            if (factory) {
                EXPECT_EQ(&factory->MetaClass().InstanceClass(), f.Listed);
                // A failed ASSERT leaves only this helper, skipping the remaining folders, while
                // the calling test goes on. The size check also guards the index 0 below.
                ASSERT_EQ(factory->Definitions().size(), 1u);
                // The factory's one preset value is the device, which ties an added object to this
                // panel.
                EXPECT_EQ(TVfcDataAccessorInstance::GetValue(factory->Definitions()[0].Value), this->Pane->Device());
            }
        }
    }
    // The folder a new pane selects with the remembered one.
    void ExpectRememberedFolders(std::initializer_list<std::pair<std::uint32_t, std::uint8_t>> cases)
    {
        // The index has to be stored before Make, since the new pane picks its folder while being
        // built. Each pane is destroyed in a server transaction before the next case begins.
        for (auto [remembered, expected] : cases) {
            TMemorySettings::Values()["FolderTreeIndex"] = remembered;
            this->Opened = this->Make();
            EXPECT_EQ(this->Opened->FolderTree()->GetSelectedKind(), expected) << remembered;
            VfcInTransaction(this->Server, [&] { this->Opened.reset(); });
        }
    }

    // Cards presented while the panel registers devices.
    void Registering(bool on) { SetRegistering(C(), this->Panel(), on); }
    // The five bytes end up in CardCode as ten hexadecimal digits: {1, 2, 3, 4, 5} is found as
    // "0102030405".
    void Present(std::array<std::uint8_t, 5> code) { PresentCard(FamilyPane(), code); }
    std::vector<User*> WithCard(const std::string& code) { return UsersWithCard<User>(C(), code); }
    std::size_t UserCount() { return C().GetInstances(User::StaticClassInfo()).size(); }
    // Returns the open user form, or null when there is none, without opening one.
    typename F::UserForm* ShownUser()
    {
        TVpsForm* form = nullptr;
        return this->Pane->FindOpenForm(F::UserForm::StaticClassInfo(), form)
                   ? static_cast<typename F::UserForm*>(form)
                   : nullptr;
    }
};

template <class F>
class WirelessPaneTests : public WirelessPane<F> {};

// Declares the suite without types. The tests below are templates until a family's own test source
// instantiates them with its record F.
TYPED_TEST_SUITE_P(WirelessPaneTests);

TYPED_TEST_P(WirelessPaneTests, NewOffersThePanelAmongTheControlPanels)
{
    using F = TypeParam;
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(F::TypeId, entry));
    EXPECT_EQ(entry.Order, F::Order);
    EXPECT_EQ(entry.Kind, vfhPaneKindPanel);
    EXPECT_EQ(&this->Pane->GetClassInfo(), &F::Pane::StaticClassInfo());
    // A new panel may lack what its image needs, so MakeWritable comes before Image; the image's
    // length must then equal the family's ImageSize.
    this->Edit([&] { F::MakeWritable(this->C(), this->Panel()); });
    EXPECT_EQ(this->Image(*this->Pane).size(), F::ImageSize);
}

TYPED_TEST_P(WirelessPaneTests, TheFoldersFormsOpenOnThePanel)
{
    using F = TypeParam;
    // The forms are opened by folder kind and identified by dynamic_cast, so a form of the wrong
    // class gives null and stops the test. Neither form may offer deletion, as they edit the panel
    // itself, and kind 11 has no form at all.
    auto* communication = dynamic_cast<typename F::CommunicationForm*>(this->OpenById(16));
    ASSERT_NE(communication, nullptr);
    EXPECT_FALSE(this->DeleteShown(communication));
    EXPECT_EQ(communication->Mode(), TVpsForm::ModeEditImmediate);
    auto* settings = dynamic_cast<TVfhNativeSoForm*>(this->OpenById(18));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(this->DeleteShown(settings));
    EXPECT_EQ(settings->Report()->Definition()->InstanceClass, &F::Panel::StaticClassInfo());
    EXPECT_EQ(this->OpenById(11), nullptr);
}

// Every user is listed, the remote and system users too (they open no form),
// with the code column hidden, and the list's code tool beside it.
TYPED_TEST_P(WirelessPaneTests, TheUsersListShowsEveryUserAndItsCodeTool)
{
    using User = typename TypeParam::User;
    // Only user 5 is made here; 17, 18, 19, Remote and System are expected to come with a new
    // panel.
    this->Edit([&] { User::Create(&this->C(), this->Panel(), 5); });
    this->Select(14);
    std::set<std::int32_t> listed;
    for (TVpsItem* row : this->Pane->UnitList()->Grid()->Rows()->GetItems())
        listed.insert(static_cast<User*>(row->Instance())->Id);
    EXPECT_EQ(listed, (std::set<std::int32_t>{5, 17, 18, 19, User::Remote, User::System}));
    bool hidden = false;
    // One row is enough, because the view type belongs to the column and not to the cell. The flag
    // stays false if no column has this caption, so a missing column fails as well.
    auto* row = static_cast<TVpsGridItem*>(this->Pane->UnitList()->Grid()->Rows()->GetItems().front());
    for (const auto& [column, cell] : row->Cells())
        if (column->Caption == "PIN Код") hidden = column->ViewType == TVfpGridField::ViewPassword;
    EXPECT_TRUE(hidden) << "the code column shows dots";
    bool tools = false;
    // The tool group must be both present and visible; a hidden one does not count.
    for (TVpsToolGroup* group : this->Pane->UnitList()->Section().Groups())
        tools = tools || (dynamic_cast<TVfhSoUserCodeTools*>(group) && !group->GetHidden());
    EXPECT_TRUE(tools) << "the code tool";
}

TYPED_TEST_P(WirelessPaneTests, OnlyTheSerialChannelMakesAConnection)
{
    ExpectOnlySerialConnects(this->Server, this->Root(), this->FamilyPane());
}

TYPED_TEST_P(WirelessPaneTests, ARemoteConfigurationHoldsTheImageWrittenToThePanel)
{
    using F = TypeParam;
    auto& c = this->C();
    // MakeWritable comes first so that the values set after it are the ones that reach the image.
    // UpdateInstance follows the changes to each object so that the client learns of them.
    this->Edit([&] {
        F::MakeWritable(c, this->Panel());
        typename F::Zone* zone = this->template ById<typename F::Zone>(*this->Pane, 2);
        zone->Name = "Коридор";
        c.UpdateInstance(zone);
        auto* user = F::User::Create(&c, this->Panel(), 3);
        user->Code = "123456";
        c.UpdateInstance(user);
        this->Panel()->Account = 0x1234;
        this->Panel()->Serial = "00:0C:08:01:02:03";
        c.UpdateInstance(this->Panel());
    });
    const std::vector<std::uint8_t> file = this->Saved(TVfhSoCaDevicePane::FilterRemoteConfiguration, "/tmp/radio.dlrc");
    // The saved bytes are unpacked independently of the pane, then compared with the device type
    // and with the image the pane generates now. Nothing may change the model between saving and
    // this comparison.
    TVfhNativeMdRemoteEeprom eeprom = TVfhNativeMdRemoteEeprom::CreateFromBytes(file);
    EXPECT_EQ(eeprom.GetDeviceType(), F::TypeId);
    EXPECT_EQ(eeprom.GetImage(), this->Image(*this->Pane));

    // The second half reads the same bytes into another pane. The cast proves that the content led
    // to the family's own pane class, and zone 2 and user 3 show that names and codes survive the
    // image.
    this->Opened = VfcInTransaction(
        this->Server, [&] { return TVfhSoCaDevicePane::OpenByContent(this->Root(), file, "r.dlrc", false); });
    ASSERT_NE(dynamic_cast<typename F::Pane*>(this->Opened.get()), nullptr);
    EXPECT_EQ(this->template ById<typename F::Zone>(*this->Opened, 2)->Name, "Коридор");
    ASSERT_NE(this->template ById<typename F::User>(*this->Opened, 3), nullptr);
    EXPECT_EQ(this->template ById<typename F::User>(*this->Opened, 3)->Code, "123456");
}

TYPED_TEST_P(WirelessPaneTests, ASavedConfigurationOpensIntoANewPane)
{
    using F = TypeParam;
    // A changed group name is the marker: finding it in the second pane shows that the value came
    // from the file and not from a new panel's defaults.
    this->Edit([&] {
        typename F::Group* group = this->template ById<typename F::Group>(*this->Pane, 1);
        group->Name = "Офис";
        this->C().UpdateInstance(group);
    });
    const std::vector<std::uint8_t> file = this->Saved(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/radio.dlc");
    this->Opened = VfcInTransaction(
        this->Server, [&] { return TVfhSoCaDevicePane::OpenByContent(this->Root(), file, "f.dlc", false); });
    ASSERT_NE(dynamic_cast<typename F::Pane*>(this->Opened.get()), nullptr);
    EXPECT_EQ(this->template ById<typename F::Group>(*this->Opened, 1)->Name, "Офис");
    // The set counts distinct layout ids, so several keys under one id would count once. The
    // result is compared with LayoutCount, which need not equal the width of the range from
    // LayoutFirst to LayoutLast.
    std::set<std::int32_t> ids;
    for (const auto& [id, key] : StoredLayoutKeys(this->Opened->Client(), F::LayoutFirst, F::LayoutLast))
        ids.insert(id);
    EXPECT_EQ(ids.size(), F::LayoutCount);
}

TYPED_TEST_P(WirelessPaneTests, ACardGoesToItsHolderTheListedUserOrANewUser)
{
    using User = typename TypeParam::User;
    // Registration and the users' folder are both needed before a card has any effect;
    // OtherFoldersOrNoRegistrationChangeNothing takes away one at a time.
    this->Registering(true);
    this->Select(14);
    const std::size_t before = this->UserCount();
    this->Present({0x00, 0xAB, 0x12, 0xCD, 0xEF});
    ASSERT_EQ(this->UserCount(), before + 1);
    auto holders = this->WithCard("00AB12CDEF");
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0]->CardCode, "00AB12CDEF");
    // The first new user takes number 1. The later card gets 2, although user 5 exists by then.
    EXPECT_EQ(holders[0]->Id, 1);
    ASSERT_NE(this->ShownUser(), nullptr);
    EXPECT_EQ(this->ShownUser()->Instance(), holders[0]);
    // Held already, also when typed in lower case: its form opens again.
    this->Edit([&] {
        holders[0]->CardCode = "00ab12cdef";
        this->C().UpdateInstance(holders[0]);
    });
    this->Present({0x00, 0xAB, 0x12, 0xCD, 0xEF});
    // The stored code differs from the presented one only in case, so an unchanged count shows
    // that the holder was recognised.
    EXPECT_EQ(this->UserCount(), before + 1);

    // An ordinary user chosen in the list takes a new card without a form;
    // an administrator does not.
    auto* fifth = this->Edit([&] { return User::Create(&this->C(), this->Panel(), 5); });
    this->SelectRow(fifth);
    this->Present({1, 2, 3, 4, 5});
    EXPECT_EQ(fifth->CardCode, "0102030405");
    // One of the two additional users came from the first card and the other is the fifth, created
    // by hand; this card added none.
    EXPECT_EQ(this->UserCount(), before + 2);
    // User 17 is an administrator, so the selection is passed over: its code stays empty and the
    // card goes to a new user.
    this->SelectRow(this->template ById<User>(*this->Pane, 17));
    this->Present({6, 7, 8, 9, 10});
    EXPECT_EQ(this->template ById<User>(*this->Pane, 17)->CardCode, "");
    ASSERT_EQ(this->WithCard("060708090A").size(), 1u);
    EXPECT_EQ(this->WithCard("060708090A")[0]->Id, 2);
}

TYPED_TEST_P(WirelessPaneTests, OtherFoldersOrNoRegistrationChangeNothing)
{
    // Two cards are tried, each with one condition missing: the first in folder 14 without
    // registration, the second with registration but in folder 12.
    const std::size_t before = this->UserCount();
    this->Select(14);
    this->Present({1, 1, 1, 1, 1});
    this->Registering(true);
    this->Select(12);
    this->Present({2, 2, 2, 2, 2});
    EXPECT_EQ(this->UserCount(), before);
    // The count alone would miss a card given to an existing user, so the codes are searched for
    // too.
    EXPECT_TRUE(this->WithCard("0101010101").empty());
    EXPECT_TRUE(this->WithCard("0202020202").empty());
}

TYPED_TEST_P(WirelessPaneTests, ACardWithoutAFreeUserNumberMakesNoUser)
{
    using User = typename TypeParam::User;
    this->Edit([&] {
        // Fills 1 to 16, the numbers of ordinary users, so the card finds no free one. Both
        // conditions for taking a card are met below, which leaves the full range as the reason
        // for the refusal.
        for (std::int32_t id = 1; id <= 16; ++id) User::Create(&this->C(), this->Panel(), id);
    });
    this->Registering(true);
    this->Select(14);
    const std::size_t before = this->UserCount();
    this->Present({9, 9, 9, 9, 9});
    EXPECT_EQ(this->UserCount(), before);
    EXPECT_TRUE(this->WithCard("0909090909").empty());
    // The refusal must not leave a form open for a user that was never made.
    EXPECT_EQ(this->ShownUser(), nullptr);
}

// A test written with TYPED_TEST_P has to be named here as well; gtest reports one that is defined
// but left out of the list.
REGISTER_TYPED_TEST_SUITE_P(WirelessPaneTests, NewOffersThePanelAmongTheControlPanels, TheFoldersFormsOpenOnThePanel,
                            TheUsersListShowsEveryUserAndItsCodeTool, OnlyTheSerialChannelMakesAConnection,
                            ARemoteConfigurationHoldsTheImageWrittenToThePanel, ASavedConfigurationOpensIntoANewPane,
                            ACardGoesToItsHolderTheListedUserOrANewUser, OtherFoldersOrNoRegistrationChangeNothing,
                            ACardWithoutAFreeUserNumberMakesNoUser);

} // namespace Vek::Testing
