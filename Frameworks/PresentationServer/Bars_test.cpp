/*
 * Checks that an explorer bar control builds its groups from stored settings and that changes
 * travel both ways between store and model. SetUp stores a bar setting with three item settings,
 * and MakeBar then makes the control for a configuration id as the child of the main form. The
 * tests change stored settings through SystemClient and model objects through Renderer, then read
 * the other side once that transaction has ended. A bar made with id 0 shows the contrast: its
 * groups live in the model alone.
 */
#include "Frameworks/PresentationServer/Bars.h"

#include <gtest/gtest.h>

#include "Frameworks/Presentation/IconFiles_test.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

// Stored settings belong to the system user: the bars read them through a
// client of that user.
class ExplorerBars : public Testing::PresentationFixture {
protected:
    void SetUp() override
    {
        auto icon = std::make_unique<TVfaIcon>();
        icon->Data = Testing::MakeIconFile({{16, 32, 1}});
        Icon = AddDomain(Setup, std::move(icon));
        Bar = CreateExplorerBarConfiguration(Setup, 10, "Форма", "Панель");
        // The three items cover the icon cases: this one has both a class and an icon, the second
        // only a class, the third neither. Their orders 1, 0 and 2 differ from the order in which
        // they are created.
        First = CreateExplorerBarItemConfiguration(Setup, 11, false, true, 1, &TVfaFilter::StaticClassInfo(), Icon, "",
                                                   "Первая", Bar);
        Second = CreateExplorerBarItemConfiguration(Setup, 12, true, true, 0, &TVfaFilter::StaticClassInfo(),
                                                    nullptr, "", "Вторая", Bar);
        Third = CreateExplorerBarItemConfiguration(Setup, 13, false, false, 2, nullptr, nullptr, "", "Третья", Bar);
        Form = MakeMainForm(SystemClient);
    }
    void TearDown() override
    {
        // The form is destroyed inside a Server transaction because its model objects leave the
        // model with it; the count of 0 then proves that none is left behind.
        VfcInTransaction(Server, [&] { Form.reset(); });
        EXPECT_EQ(CountModel(TVfpObject::StaticClassInfo()), 0u);
    }
    TVpsApplication& Application() { return *Form->Application(); }
    TVpsExplorerBar* MakeBar(std::int32_t id)
    {
        return VfcInTransaction(Server, [&] {
            Form->SetChild(std::make_unique<TVpsExplorerBar>(Application(), id));
            return static_cast<TVpsExplorerBar*>(Form->Child());
        });
    }

    // Initialised while the fixture is constructed, before SetUp runs, so the base class must
    // already have provided Domain and SystemUser.
    TVfcStorageClient SystemClient{Domain, 0, SystemUser->CoreUser};
    TVfaIcon* Icon = nullptr;
    TVpsConfigurationExplorerBar* Bar = nullptr;
    TVpsConfigurationExplorerBarItem* First = nullptr;
    TVpsConfigurationExplorerBarItem* Second = nullptr;
    TVpsConfigurationExplorerBarItem* Third = nullptr;
    std::unique_ptr<TVpsMainForm> Form;
};

TEST_F(ExplorerBars, GroupsFollowTheirSettingsAndTheIconOfTheDomainComesFirst)
{
    TVpsExplorerBar* bar = MakeBar(10);
    EXPECT_EQ(bar->Items().Count(), 3u);
    TVfpExplorerBarItem* first = bar->ItemControlByConfigurationId(11)->Model();
    TVfpExplorerBarItem* second = bar->ItemControlByConfigurationId(12)->Model();
    TVfpExplorerBarItem* third = bar->ItemControlByConfigurationId(13)->Model();
    EXPECT_EQ(first->Caption, "Первая");
    EXPECT_EQ(first->Icon, Application().IconManager()->Add(Icon)->Model());
    EXPECT_EQ(second->Icon, Application().ResourceIconManager().GetIcon("Vek.Application.Filter"));
    EXPECT_EQ(third->Icon, nullptr);
    EXPECT_TRUE(second->Collapsed);
    EXPECT_FALSE(third->Collapsable);
    EXPECT_EQ(first->Parent, bar->Model());

    // A setting changed in the store reaches its group.
    VfcInTransaction(SystemClient, [&] {
        // The group's model object was fetched before this change, so the check afterwards also
        // proves that the same object is updated and not replaced.
        Third->Caption = "Третья группа";
        SystemClient.UpdateInstance(Third);
    });
    EXPECT_EQ(third->Caption, "Третья группа");
}

TEST_F(ExplorerBars, CollapsingAndReorderingInTheWindowIsStored)
{
    TVpsExplorerBar* bar = MakeBar(10);
    TVfpExplorerBarItem* first = bar->ItemControlByConfigurationId(11)->Model();
    TVfpExplorerBarItem* second = bar->ItemControlByConfigurationId(12)->Model();
    VfcInTransaction(Renderer, [&] {
        first->Collapsed = true;
        // The stored orders are 1 for the first and 0 for the second; both are swapped in one
        // transaction.
        first->Order = 0;
        second->Order = 1;
        Renderer.UpdateInstance(first);
        Renderer.UpdateInstance(second);
    });
    EXPECT_TRUE(First->Collapsed);
    EXPECT_EQ(First->Order, 0);
    EXPECT_EQ(Second->Order, 1);
}

TEST_F(ExplorerBars, ABarMadeInCodeHasNoSettings)
{
    TVpsExplorerBar* bar = MakeBar(0);
    EXPECT_THROW(bar->ItemControlByConfigurationId(11), EAssertionFailed);
    auto* items = VfcInTransaction(Server, [&] {
        TVpsExplorerBarItem::Create(*bar, "Одна", nullptr);
        return TVpsExplorerBarItem::CreateForClass(*bar, "Фильтры", TVfaFilter::StaticClassInfo());
    });
    // Orders count on from the group created just before, so the second group gets 1.
    EXPECT_EQ(items->Model()->Order, 1);
    EXPECT_EQ(items->Model()->Icon, Application().ResourceIconManager().GetIcon("Vek.Application.Filter"));
    EXPECT_EQ(bar->Items().Count(), 2u);
    // A group made in code keeps what the renderer does to it in the model alone.
    VfcInTransaction(Renderer, [&] {
        items->Model()->Collapsed = true;
        Renderer.UpdateInstance(items->Model());
    });
    EXPECT_TRUE(items->Model()->Collapsed);
}

} // namespace
} // namespace Vek
