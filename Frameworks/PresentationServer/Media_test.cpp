/*
 * Tests the icons and sounds that the server mirrors or loads into the model store. The MediaItems
 * tests reach the managers through the application of a main form and change the domain and model
 * stores around them. The ResourceIcons tests instead set up a bare store with one client and keep
 * the manager in an inner scope, so that the store can be counted once the manager's destructor
 * has run.
 */
#include "Frameworks/PresentationServer/Media.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Presentation/IconFiles_test.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/Presentation/Sounds.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

class MediaItems : public Testing::PresentationFixture {
protected:
    void SetUp() override
    {
        Form = MakeMainForm(DomainClient);
    }
    void TearDown() override { VfcInTransaction(Server, [&] { Form.reset(); }); }
    TVpsApplication& Application() { return *Form->Application(); }

    std::unique_ptr<TVpsMainForm> Form;
};

TEST_F(MediaItems, DomainIconsAndSoundsAreMirroredIntoModelObjectsWhileTheirItemsLive)
{
    auto domainIcon = std::make_unique<TVfaIcon>();
    domainIcon->Data = Testing::MakeIconFile({{16, 32, 1}, {24, 32, 2}, {32, 32, 3}});
    TVfaIcon* icon = AddDomain(DomainClient, std::move(domainIcon));
    auto domainSound = std::make_unique<TVfaSound>();
    // Not a whole sound file: the test only checks that the bytes arrive unchanged in the model.
    domainSound->Data = {'R', 'I', 'F', 'F'};
    TVfaSound* sound = AddDomain(DomainClient, std::move(domainSound));

    // Both models are made in one transaction of Server, and the checks run after its commit, when
    // Renderer can see them too.
    auto [iconModel, soundModel] = VfcInTransaction(Server, [&] {
        return std::make_pair(static_cast<TVfpIcon*>(Application().IconManager()->Add(icon)->Model()),
                              static_cast<TVfpSound*>(Application().SoundManager()->Add(sound)->Model()));
    });
    EXPECT_EQ(iconModel->Data, icon->Data);
    EXPECT_EQ(soundModel->Data, sound->Data);
    EXPECT_TRUE(Renderer.ContainsInstance(iconModel));

    VfcInTransaction(Server, [&] { Application().IconManager()->Remove(icon); });
    EXPECT_EQ(CountModel(TVfpIcon::StaticClassInfo()), 0u);
    // Deleting the domain sound takes its model sound along.
    VfcInTransaction(DomainClient, [&] { DomainClient.DeleteInstance(sound); });
    EXPECT_EQ(CountModel(TVfpSound::StaticClassInfo()), 0u);
}

TEST_F(MediaItems, ResourceIconsAreMadeOncePerIdWhateverTheLetterCaseAndPerOverlayFlag)
{
    // The first call creates the icon, the second finds it under another spelling, and the third
    // needs a new one because the flag is part of the key.
    TVfpIcon* save = VfcInTransaction(Server, [&] {
        return Application().ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Action.Save");
    });
    TVfpIcon* again = VfcInTransaction(Server, [&] {
        return Application().ResourceIconManager().GetIcon("VEK.HARDWARE.PRESENTATION.ACTION.SAVE");
    });
    TVfpIcon* modified = VfcInTransaction(Server, [&] {
        return Application().ResourceIconManager().GetIcon("vek.hardware.presentation.action.save", true);
    });
    EXPECT_EQ(save, again);
    EXPECT_NE(modified, save);
    // The spelling of the call that created the icon is kept; the later hit in capitals does not
    // change it.
    EXPECT_EQ(save->ResourceName, "Vek.Hardware.Presentation.Action.Save");
    EXPECT_FALSE(save->Modified);
    EXPECT_TRUE(modified->Modified);
    // No icon file of that name in this program: the icon names the id alone.
    EXPECT_TRUE(save->Data.empty());
    EXPECT_EQ(Application().ResourceIconManager().Count(), 2u);
    // The plain and the marked icon. The overlay icon that the manager holds for drawing is not in
    // the store.
    EXPECT_EQ(CountModel(TVfpIcon::StaticClassInfo()), 2u);
}

// The first user of an icon makes it in its own transaction; when that
// transaction is refused the icon is undone with it, and the manager must
// neither hand it out again nor delete it a second time when it goes.
TEST(ResourceIcons, AnIconUndoneWithARefusedTransactionIsMadeAgainAndNeverDeletedTwice)
{
    TVfcStorage store(BuildPresentationCatalogue());
    TVfcStorageClient client(store, TVfcStorageAbstractClient::vfcClientReacting);
    {
        TVpsResourceIconManager icons(client);
        // Committed before the refused transaction starts, so the rollback below must leave it
        // cached.
        TVfpIcon* kept = VfcInTransaction(client, [&] { return icons.GetIcon("Test.Kept"); });
        // Two icons are new here, the plain and the modified "Test.Refused", while "Test.Kept" is
        // a cache hit. The cache grows from one entry to three, and the rollback takes it back to
        // one.
        EXPECT_THROW(VfcInTransaction(client,
                                      [&] {
                                          icons.GetIcon("Test.Refused");
                                          icons.GetIcon("Test.Kept");
                                          icons.GetIcon("Test.Refused", true);
                                          throw Exception("refused");
                                      }),
                     Exception);
        EXPECT_EQ(icons.Count(), 1u);
        // Another transaction commits in between, as the window's next pane does.
        VfcInTransaction(client, [&] { client.AddInstance(std::make_unique<TVfpIcon>()); });
        TVfpIcon* again = VfcInTransaction(client, [&] { return icons.GetIcon("test.refused"); });
        EXPECT_TRUE(client.ContainsInstance(again));
        // The lower-case spelling shows that the icon was loaded anew: an entry left in the cache
        // would have matched regardless of case and still carried "Test.Refused".
        EXPECT_EQ(again->ResourceName, "test.refused");
        // No transaction is open here, and a hit needs none.
        EXPECT_EQ(icons.GetIcon("Test.Kept"), kept);
        EXPECT_EQ(icons.Count(), 2u);
        // The kept icon, the one made again and the nameless one, which the manager knows nothing
        // of.
        EXPECT_EQ(client.GetInstances(TVfpIcon::StaticClassInfo()).size(), 3u);
    }
    // The destructor deletes its two icons and leaves the nameless one, which it did not make.
    EXPECT_EQ(client.GetInstances(TVfpIcon::StaticClassInfo()).size(), 1u);
}

TEST(ResourceIcons, AnIconFileOfTheProgramIsLoadedAndDrawnOverWithTheModifiedIcon)
{
    // Static, so the bytes outlast their registration, which lasts until Clear.
    static const std::vector<std::uint8_t> plain = Testing::MakeIconFile({{16, 32, 0x11}, {24, 32, 0x22}});
    static const std::vector<std::uint8_t> overlay = Testing::MakeIconFile({{16, 32, 0xFF}, {24, 32, 0}});
    TVfaResources::Register(nullptr, "Test.Plain", plain);
    // Must be registered before the manager is made: its constructor loads the overlay icon once
    // and uses it for every modified icon.
    TVfaResources::Register(nullptr, TVpsResourceIconManager::ModifiedIconId, overlay);

    TVfcStorage store(BuildPresentationCatalogue());
    TVfcStorageClient client(store, TVfcStorageAbstractClient::vfcClientReacting);
    {
        TVpsResourceIconManager icons(client);
        // Called with no transaction open, so GetIcon inserts each icon in one of its own.
        TVfpIcon* icon = icons.GetIcon("test.plain");
        TVfpIcon* marked = icons.GetIcon("Test.Plain", true);
        EXPECT_EQ(icon->Data, plain);
        // In the first image the overlay's 0xFF replaces 0x11; in the second its 0 lets 0x22 show
        // through. The plain icon above is untouched, since the marked one was loaded separately.
        EXPECT_EQ(Testing::FirstPixel(marked->Data, 0), 0xFFu);
        EXPECT_EQ(Testing::FirstPixel(marked->Data, 1), 0x22u);
        EXPECT_EQ(client.GetInstances(TVfpIcon::StaticClassInfo()).size(), 2u);
    }
    // The manager takes its icons out of the store when it goes.
    EXPECT_TRUE(client.GetInstances(TVfpIcon::StaticClassInfo()).empty());
    // The registrations are not tied to this test's objects, so they are dropped here to keep them
    // from later tests.
    TVfaResources::Clear();
}

} // namespace
} // namespace Vek
