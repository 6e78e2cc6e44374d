/*
 * Tests stored layout settings from creation through lookup to deletion. Most tests create
 * settings through the Setup client and inspect the stored objects and their keys directly, while
 * the lookup checks go through an application made for a particular client. Deletions are done in
 * a Setup transaction and followed by ContainsInstance or a count of the keys, which shows how far
 * each one spreads. Texts meant for display are read through the metadata and not from the fields.
 */
#include "Frameworks/PresentationServer/Configurations.h"

#include <gtest/gtest.h>

#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

class LayoutConfigurations : public Testing::PresentationFixture {
protected:
    // Reads an attribute the way it is displayed: the raw value is fetched through the metadata
    // and then converted in place by the attribute's visualizer. Without the Visualize step the
    // text would come from the raw value, not from a wording such as "Да".
    std::string Shown(TObject* instance, const char* attribute)
    {
        TVfcMetadataAttribute* a = Domain.Catalogue().GetMetadata(instance)->GetAttributeByName(attribute);
        TVfcDataContainer value = a->Read(instance);
        a->Visualizer().Visualize(value);
        return value.ToText();
    }
};

TEST_F(LayoutConfigurations, SettingsAreFoundPerUserByIdAndAMissingOneIsAProgrammingError)
{
    // Defaults made in code belong to the system user; the operator has his own.
    TVpsConfigurationExplorerBar* systemBar =
        CreateExplorerBarConfiguration(Setup, 7, "Область", "Панель устройств");
    auto* ownBar = AddDomain(Setup, std::make_unique<TVpsConfigurationExplorerBar>());
    // This key uses id 7 again, as the system user's key does; the two differ in their user, so
    // the lookup has to consider both.
    TVpsConfigurationObjectId* key =
        TVpsConfigurationObjectId::Create(Setup, ownBar, 7, "Панель", "", Current, false);
    EXPECT_EQ(key->User, Current);
    // The store lists instances in no particular order: the system bar's key is found by its bar.
    TVpsConfigurationObjectId* systemKey = nullptr;
    for (TObject* k : Setup.GetInstances(TVpsConfigurationObjectId::StaticClassInfo()))
        if (static_cast<TVpsConfigurationObjectId*>(k)->Instance == systemBar)
            systemKey = static_cast<TVpsConfigurationObjectId*>(k);
    ASSERT_NE(systemKey, nullptr);
    EXPECT_EQ(systemKey->User, SystemUser);

    auto form = MakeMainForm(DomainClient);
    TVpsApplication& application = *form->Application();
    // The form was made for DomainClient, so the same id gives the operator's bar and not the
    // system user's.
    EXPECT_EQ(application.FindConfiguration(7), ownBar);
    // No key has id 8, and the lookup asserts instead of returning null.
    EXPECT_THROW(application.FindConfiguration(8), EAssertionFailed);

    TVfcStorageClient systemClient(Domain, 0, SystemUser->CoreUser);
    VfcInTransaction(Server, [&] {
        TVpsControl pane(&application);
        // The child application gets a client of its own, and its current user follows from that
        // client and not from the parent application. Id 7 now leads to the system user's bar.
        TVpsApplication* child = TVpsApplication::CreateChild(pane, application, systemClient, false);
        EXPECT_EQ(child->CurrentUser(), SystemUser);
        EXPECT_EQ(child->FindConfiguration(7), systemBar);
    });
    // The form is released inside a Server transaction, like the pane above, which is destroyed
    // when its lambda returns.
    VfcInTransaction(Server, [&] { form.reset(); });
}

TEST_F(LayoutConfigurations, KeysOwnTheirSettingsAndGoWithTheirUser)
{
    TVpsConfigurationExplorerBar* bar = CreateExplorerBarConfiguration(Setup, 1, "", "Панель");
    TVpsConfigurationExplorerBarItem* item =
        CreateExplorerBarItemConfiguration(Setup, 2, false, true, 3, nullptr, nullptr, "", "Группа", bar);
    // Id 0 yields null and stores nothing, so the key count below is 2: one for the bar and one
    // for the item.
    EXPECT_EQ(CreateExplorerBarItemConfiguration(Setup, 0, false, true, 3, nullptr, nullptr, "", "Нет", bar), nullptr);
    EXPECT_EQ(item->ExplorerBar, bar);
    EXPECT_TRUE(item->Collapsible);
    EXPECT_FALSE(item->Collapsed);
    auto keys = [&] { return Setup.GetInstances(TVpsConfigurationObjectId::StaticClassInfo()).size(); };
    EXPECT_EQ(keys(), 2u);
    // An item with a key of its own belongs to that key: its bar cannot take it along.
    TObject* itemKey = nullptr;
    for (TObject* k : Setup.GetInstances(TVpsConfigurationObjectId::StaticClassInfo()))
        if (static_cast<TVpsConfigurationObjectId*>(k)->Instance == item) itemKey = k;
    // Deletion runs from the key to its setting, so the item goes while the bar and its key stay.
    VfcInTransaction(Setup, [&] { Setup.DeleteInstance(itemKey); });
    EXPECT_FALSE(Setup.ContainsInstance(item));
    // The replacement item is added directly and has no key, so its bar is the one thing its
    // lifetime depends on.
    item = AddDomain(Setup, std::make_unique<TVpsConfigurationExplorerBarItem>(bar, "Без ключа", nullptr, nullptr, 1,
                                                                               false));

    // The bar's key goes: the bar goes with it, and its item with the bar.
    TObject* barKey = nullptr;
    for (TObject* k : Setup.GetInstances(TVpsConfigurationObjectId::StaticClassInfo()))
        if (static_cast<TVpsConfigurationObjectId*>(k)->Instance == bar) barKey = k;
    VfcInTransaction(Setup, [&] { Setup.DeleteInstance(barKey); });
    EXPECT_FALSE(Setup.ContainsInstance(bar));
    EXPECT_FALSE(Setup.ContainsInstance(item));
    // Both keys have been deleted by now, the item's first and then the bar's.
    EXPECT_EQ(keys(), 0u);

    TVfaUser* leaving = AddUser("Уходящий", false);
    auto* own = AddDomain(Setup, std::make_unique<TVpsConfigurationNavigationBar>());
    TVpsConfigurationObjectId::Create(Setup, own, 5, "", "", leaving, false);
    // Only the account is deleted here. Its key follows through the User reference, and the
    // navigation setting follows the key.
    VfcInTransaction(Setup, [&] { Setup.DeleteInstance(leaving); });
    EXPECT_EQ(keys(), 0u);
    EXPECT_FALSE(Setup.ContainsInstance(own));
}

TEST_F(LayoutConfigurations, UnitListViewsOwnAGridDefinitionAndAKeyOnlyWithAnId)
{
    // Id 0 stores the grid and the view alone, which the two empty lists below confirm.
    TVpsSoConfigurationUnitListView* bare = TVpsSoConfigurationUnitListView::Create(
        Setup, "Все", &Testing::TTestItem::StaticClassInfo(), 0, "$.[Value]", 0, "");
    ASSERT_TRUE(bare->Grid);
    EXPECT_EQ(bare->Grid->InstanceClass, &Testing::TTestItem::StaticClassInfo());
    EXPECT_EQ(bare->Grid->OrderExpressionText, "$.[Value]");
    EXPECT_TRUE(Setup.GetInstances(TVpsSoConfigurationUnitList::StaticClassInfo()).empty());
    EXPECT_TRUE(Setup.GetInstances(TVpsConfigurationObjectId::StaticClassInfo()).empty());

    // The last two arguments are the id and the filter text, with the empty order text before
    // them. Id 42 adds exactly one setting and one key.
    TVpsSoConfigurationUnitListView* keyed = TVpsSoConfigurationUnitListView::Create(
        Setup, "Зоны", &Testing::TTestItem::StaticClassInfo(), 1, "", 42, "$.[Value] > 0");
    const auto settings = Setup.GetInstances(TVpsSoConfigurationUnitList::StaticClassInfo());
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(static_cast<TVpsSoConfigurationUnitList*>(settings[0])->View, keyed);
    const auto keys = Setup.GetInstances(TVpsConfigurationObjectId::StaticClassInfo());
    ASSERT_EQ(keys.size(), 1u);
    auto* key = static_cast<TVpsConfigurationObjectId*>(keys[0]);
    // The key leads to the setting and the setting to the view, so the view is reached in two
    // steps.
    EXPECT_EQ(key->Instance, settings[0]);
    EXPECT_EQ(key->User, SystemUser);
    EXPECT_EQ(key->Caption, "Зоны");
    EXPECT_EQ(Shown(key, "Migratable"), "Да");

    // A view a user adds through its metadata gets an empty grid definition.
    auto* added = VfcInTransaction(Setup, [&] {
        auto* view = Setup.AddInstance(std::make_unique<TVpsSoConfigurationUnitListView>());
        // Adding the view and initialising it are separate steps; this one leads to
        // InitializeInstance, which creates the missing grid. Both happen in the same transaction,
        // so the view is not committed without its grid.
        TVfcInstanceFactory::InitializeAddedInstance(&Setup, view);
        return view;
    });
    ASSERT_TRUE(added->Grid);
    EXPECT_EQ(added->Grid->InstanceClass, &TVfaDomainObject::StaticClassInfo());
    EXPECT_EQ(added->Caption, "Представление списка элементов");
    // Deleting the view deletes its grid definition.
    TVfaGrid* grid = added->Grid;
    // The grid pointer was copied out first, because the view must not be read once it is deleted.
    VfcInTransaction(Setup, [&] { Setup.DeleteInstance(added); });
    EXPECT_FALSE(Setup.ContainsInstance(grid));
}

TEST_F(LayoutConfigurations, GridDefinitionsMadeInCodeTakeTheirColumnCaptionsFromTheAttributes)
{
    // The filter is null and arrives as an empty predicate, while the order text is taken over
    // unchanged.
    TVfaGrid* grid = CreateGridConfiguration(Setup, &Testing::TTestItem::StaticClassInfo(), nullptr, "$.[Value]", 0,
                                             "Область", "Элементы", 11);
    EXPECT_EQ(grid->OrderExpressionText, "$.[Value]");
    EXPECT_EQ(grid->PredicateText, "");
    // The numbers are width 120, width type 1, column 0 and row 0. The caption "Имя" comes from
    // the attribute that "$.[Name]" names.
    TVfaGridColumn* sized = AddGridColumnConfigurationSized(Setup, grid, 120, 1, 0, 0, "$.[Name]");
    // Here the numbers are sorting direction 1, sorting index 0, column 1 and row 0; the width is
    // left at 0.
    TVfaGridColumn* sorted = AddGridColumnConfigurationSorted(Setup, grid, 1, 0, 1, 0, "$.[Value]");
    // Uses the full form to set what the shorter ones fix: hidden caption, invisible, grouping
    // index 2 and view type 6. It names the same attribute as the first column, so its caption
    // proves that an explicit text wins over the attribute's.
    TVfaGridColumn* named = AddGridColumnConfiguration(Setup, grid, true, false, 10, 0, 2, 0, -1, 6, "Пароль", 2, 0,
                                                       "$.[Name]");
    EXPECT_EQ(sized->Caption, "Имя");
    EXPECT_EQ(sized->Width, 120);
    EXPECT_EQ(sized->WidthType, 1);
    EXPECT_EQ(sized->SortingIndex, -1);
    EXPECT_EQ(sized->GroupingIndex, -1);
    EXPECT_TRUE(sized->Visible);
    EXPECT_EQ(sorted->Caption, "Значение");
    EXPECT_EQ(sorted->SortingDirection, 1);
    EXPECT_EQ(sorted->SortingIndex, 0);
    EXPECT_EQ(sorted->Width, 0);
    EXPECT_EQ(named->Caption, "Пароль");
    EXPECT_EQ(named->ViewType, 6);
    EXPECT_TRUE(named->HideCaption);
    EXPECT_FALSE(named->Visible);
    EXPECT_EQ(named->GroupingIndex, 2);
    EXPECT_EQ(named->Grid, grid);

    auto form = MakeMainForm(Setup);
    // Setup works for no account: the settings of the system user are not its own.
    EXPECT_THROW(form->Application()->FindConfiguration(11), EAssertionFailed);
    VfcInTransaction(Server, [&] { form.reset(); });
}

TEST_F(LayoutConfigurations, EnumeratedSettingsShowTheirRussianTexts)
{
    auto* navigation = AddDomain(Setup, std::make_unique<TVpsConfigurationNavigationBar>());
    EXPECT_EQ(Shown(navigation, "Behaviour"), "По умолчанию");
    // The field is changed directly on the stored object, and UpdateInstance reports the change
    // before the transaction ends.
    VfcInTransaction(Setup, [&] {
        navigation->Behaviour = TVpsConfigurationNavigationBar::BehaviourCompact;
        Setup.UpdateInstance(navigation);
    });
    EXPECT_EQ(Shown(navigation, "Behaviour"), "Компактный вид");
    TVfcMetadataClass* key = Domain.Catalogue().GetMetadataByInstanceClass(&TVpsConfigurationObjectId::StaticClassInfo());
    EXPECT_EQ(key->Caption, "Идентификатор конфигурации");
    EXPECT_EQ(key->GetAttributeByName("Migratable")->Caption, "Требует миграции");
    EXPECT_EQ(key->GetAttributeByName("User")->Caption, "Владелец");
    std::string iconId;
    // The lookup reports success through its result and writes the id to the second argument, so
    // both are checked.
    EXPECT_TRUE(TVfaClassIconIds::FindIconId(TVpsSoConfigurationUnitList::StaticClassInfo(), iconId));
    EXPECT_EQ(iconId, "Vek.PresentationServer.UnitList.View");
}

} // namespace
} // namespace Vek
