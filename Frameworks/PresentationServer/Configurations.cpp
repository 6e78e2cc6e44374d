/*
 * Describes the layout-setting classes to the metadata catalogue and creates settings in the
 * store. Registration runs from RegisterConfigurationMetadata through each class's
 * RegisterMetadata to RegisterClass, which attaches RegisterAttributes where the class has
 * attributes of its own. The creating functions add the setting first and then a
 * TVpsConfigurationObjectId pointing to it, inside one transaction of the client they are given.
 * The reference kinds chosen during registration decide what is deleted together, so they matter
 * as much as the creating code.
 */
#include "Frameworks/PresentationServer/Configurations.h"

#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Accessors.h"

namespace Vek {

namespace {

// The member pointer is a template argument, so the accessor is bound to its field at compile time
// and a wrong member fails to build. The name is a plain string that GetAttributeByName looks up
// at run time, so a renamed field does not rename its attribute.
template <auto Member>
TVfcMetadataAttribute* Plain(TVfcMetadataClass& c, const char* name, const char* caption)
{
    using TAccessor = TVfcMetadataAttributeAccessorField<Member>;
    TVfcMetadataAttribute* a =
        TVfcMetadataAttribute::Create(c, name, TAccessor::Create(), TAccessor::DefaultDataAccessor());
    a->Caption = caption;
    return a;
}

template <auto Member>
TVfcMetadataAttribute* Boolean(TVfcMetadataClass& c, const char* name, const char* caption)
{
    TVfcMetadataAttribute* a =
        TVfcMetadataAttribute::CreateBoolean(c, name, TVfcMetadataAttributeAccessorField<Member>::Create());
    a->Caption = caption;
    return a;
}

// The target class is derived from the field's own type: for a TVfaUser* field, TField is
// TVfaUser* and the attribute gets TVfaUser::StaticClassInfo(). The target must therefore be a
// complete type here, which is why the headers of filters, grids and users are included. The kind
// sets what a deletion does to the other end.
template <auto Member>
TVfcMetadataAttribute* Reference(TVfcMetadataClass& c, const char* name, const char* caption, std::uint8_t kind)
{
    using TField = typename Detail::TFieldOf<decltype(Member)>::Field;
    TVfcMetadataAttribute* a = TVfcMetadataObjectAttribute::Create(
        c, name, TVfcMetadataAttributeAccessorField<Member>::Create(),
        std::remove_pointer_t<TField>::StaticClassInfo(), kind);
    a->Caption = caption;
    return a;
}

// With WithAttributes false the registration event stays default-constructed, and the discarded if
// constexpr branch means T need not offer a RegisterAttributes. A class that gains its first
// attribute must also switch this argument to true, or its attributes are never registered.
template <class T, bool WithAttributes>
TVfcMetadataClass* RegisterClass(TVfcMetadataCatalogue& catalogue, const char* caption)
{
    TVfcMetadataRegistrationEvent registration;
    if constexpr (WithAttributes) registration = TVfcMetadataRegistrationEvent::FromFunction<&T::RegisterAttributes>();
    TVfcMetadataClass* c = TVfcMetadataClass::Create(catalogue, registration, T::StaticClassInfo(), 0);
    c->Caption = caption;
    return c;
}

} // namespace

// ---------------------------------------------------------------------------
// Keys

TVfaUser* TVpsConfigurationObjectId::FindSystemUser(TVfcStorageAbstractClient& client)
{
    for (TObject* instance : client.GetInstances(TVfaUser::StaticClassInfo())) {
        auto* user = static_cast<TVfaUser*>(instance);
        // Accounts without a core user are passed over before IsSystem is called on them.
        if (user->CoreUser && user->CoreUser->IsSystem()) return user;
    }
    return nullptr;
}

TVpsConfigurationObjectId* TVpsConfigurationObjectId::Create(TVfcStorageAbstractClient& client, TVfaObject* instance,
                                                             std::int32_t configurationId, std::string caption,
                                                             std::string frameCaption, TVfaUser* user,
                                                             bool migratable)
{
    // The key is filled completely before it enters the store, so no update has to follow. The
    // instance it points to is expected to be stored already, as the creating functions below do.
    auto key = std::make_unique<TVpsConfigurationObjectId>();
    key->Caption = std::move(caption);
    key->ConfigurationId = configurationId;
    key->Instance = instance;
    key->Migratable = migratable;
    key->FrameCaption = std::move(frameCaption);
    // An explicit user wins; null falls back to the system account. When there is no such account
    // either, User stays null.
    key->User = user ? user : FindSystemUser(client);
    // The creating functions call this inside their own transaction on the same client, so
    // VfcInTransaction has to work nested. Ownership of the key passes to the store, and the
    // returned pointer only refers to it.
    return VfcInTransaction(client, [&] { return client.AddInstance(std::move(key)); });
}

void TVpsConfigurationObjectId::RegisterAttributes(TVfcMetadataClass* c)
{
    Plain<&TVpsConfigurationObjectId::ConfigurationId>(*c, "ConfigurationId", "Идентификатор");
    // Owned: deleting the key deletes the setting. Together with the user reference below this
    // forms a chain, in which deleting a user removes the user's keys and each key removes its
    // setting.
    Reference<&TVpsConfigurationObjectId::Instance>(*c, "Instance", "Конфигурация", vfcRefOwned);
    // The two texts stand for false and true in that order, so a migratable key shows "Да". The
    // caption is set through the returned attribute because the helpers above do not cover this
    // kind.
    TVfcMetadataAttribute::CreateBooleanEnumeration(
        *c, "Migratable", TVfcMetadataAttributeAccessorField<&TVpsConfigurationObjectId::Migratable>::Create(), "Нет",
        "Да", vfcAttrNoDefaultEditor)
        ->Caption = "Требует миграции";
    Plain<&TVpsConfigurationObjectId::FrameCaption>(*c, "FrameCaption", "Область");
    Reference<&TVpsConfigurationObjectId::User>(*c, "User", "Владелец", vfcRefCascadeUp);
}

TVfcMetadataClass* TVpsConfigurationObjectId::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVpsConfigurationObjectId, true>(catalogue, "Идентификатор конфигурации");
}

// ---------------------------------------------------------------------------
// Settings

TVfcMetadataClass* TVpsConfigurationObject::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVpsConfigurationObject, false>(catalogue, "Конфигурационный идентификатор");
}

TVfcMetadataClass* TVpsConfigurationExplorerBar::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    // Registered without attributes, since the bar setting has no fields of its own; its caption
    // is kept in the key and its items refer to it.
    return RegisterClass<TVpsConfigurationExplorerBar, false>(catalogue, "Настройки панели");
}

void TVpsConfigurationExplorerBarItem::RegisterAttributes(TVfcMetadataClass* c)
{
    // Deleting a bar takes along the items that point to it, unless an item has a key of its own,
    // which then owns it.
    Reference<&TVpsConfigurationExplorerBarItem::ExplorerBar>(*c, "ExplorerBar", "Настройки панели", vfcRefCascadeUp);
    Plain<&TVpsConfigurationExplorerBarItem::Caption>(*c, "Caption", "Заголовок");
    Plain<&TVpsConfigurationExplorerBarItem::Order>(*c, "Order", "Порядковый номер");
    Reference<&TVpsConfigurationExplorerBarItem::Icon>(*c, "Icon", "Иконка", vfcRefOwned);
    Plain<&TVpsConfigurationExplorerBarItem::IconByClass>(*c, "IconByClass", "Класс иконки");
    Boolean<&TVpsConfigurationExplorerBarItem::Collapsible>(*c, "Collapsible", "Сворачивание");
    Boolean<&TVpsConfigurationExplorerBarItem::Collapsed>(*c, "Collapsed", "Свернут");
}

TVfcMetadataClass* TVpsConfigurationExplorerBarItem::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVpsConfigurationExplorerBarItem, true>(catalogue, "Настройки элемента панели");
}

void TVpsConfigurationNavigationBar::RegisterAttributes(TVfcMetadataClass* c)
{
    // The texts are listed in value order: BehaviourDefault (0) shows the first and
    // BehaviourCompact (1) the second. Reordering the enum or this list alone would show the wrong
    // text for stored values.
    TVfcMetadataAttribute::CreateEnumeration(
        *c, "Behaviour", TVfcMetadataAttributeAccessorField<&TVpsConfigurationNavigationBar::Behaviour>::Create(), 1, 0,
        1, {"По умолчанию", "Компактный вид"}, vfcAttrNoDefaultEditor)
        ->Caption = "Поведение";
    Boolean<&TVpsConfigurationNavigationBar::Collapsed>(*c, "Collapsed", "Свернут");
}

TVfcMetadataClass* TVpsConfigurationNavigationBar::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVpsConfigurationNavigationBar, true>(catalogue, "Настройки навигационной панели");
}

void TVpsSoConfigurationUnitList::RegisterAttributes(TVfcMetadataClass* c)
{
    // The setting refers to a view and a filter without owning them, unlike the owned references
    // elsewhere in these classes. A view can exist without any setting, as Create with id 0 shows.
    Reference<&TVpsSoConfigurationUnitList::View>(*c, "View", "Представление списка элементов", vfcRefClear);
    Reference<&TVpsSoConfigurationUnitList::Filter>(*c, "Filter", "Фильтр", vfcRefClear);
}

TVfcMetadataClass* TVpsSoConfigurationUnitList::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVpsSoConfigurationUnitList, true>(catalogue, "Настройки представления списка элементов");
}

// ---------------------------------------------------------------------------
// Unit-list views

TVpsSoConfigurationUnitListView* TVpsSoConfigurationUnitListView::Create(
    TVfcStorageAbstractClient& client, std::string caption, const ClassInfo* instanceClass, std::uint8_t gridBehaviour,
    std::string orderText, std::int32_t configurationId, std::string filterText)
{
    // Objects are stored from the inside out, so that each one can point to something already in
    // the store: grid, view, setting, key. Id 42 stores all four, while id 0 stops after the grid
    // and the view.
    return VfcInTransaction(client, [&] {
        TVfaGrid* grid = client.AddInstance(
            std::make_unique<TVfaGrid>(instanceClass, gridBehaviour, std::move(orderText), std::move(filterText)));
        // The caption is copied and not moved, because the key further down needs it again.
        auto owned = std::make_unique<TVpsSoConfigurationUnitListView>(caption);
        owned->Grid = grid;
        TVpsSoConfigurationUnitListView* view = client.AddInstance(std::move(owned));
        if (configurationId != 0) {
            auto setting = std::make_unique<TVpsSoConfigurationUnitList>();
            setting->View = view;
            TVpsSoConfigurationUnitList* stored = client.AddInstance(std::move(setting));
            // The key points to the setting, not to the view, so deleting the key removes the
            // setting. The empty frame caption and null user give a key without a screen area that
            // belongs to the system user.
            TVpsConfigurationObjectId::Create(client, stored, configurationId, caption, {}, nullptr, true);
        }
        return view;
    });
}

// Gives a view added through its metadata the grid it would otherwise lack. It leaves at once for
// a view that is not newly added or already has a grid, so a grid supplied by the creator is kept.
void TVpsSoConfigurationUnitListView::InitializeInstance(TObject* client, bool added)
{
    if (!added || Grid) return;
    // The static_cast below performs no check of its own; this assertion makes sure that the
    // object really is one of the storage clients before it is used as one.
    VFC_ASSERT(client && (client->Is<TVfcStorageClient>() || client->Is<TVfcStorageCachingClient>()));
    auto* storage = static_cast<TVfcStorageAbstractClient*>(client);
    // The definition starts out with TVfaDomainObject as its class and with empty order and filter
    // texts.
    Grid = storage->AddInstance(std::make_unique<TVfaGrid>(&TVfaDomainObject::StaticClassInfo(), 0, "", ""));
    // The view is already in the store at this point, so the new Grid reference has to be reported
    // as a change.
    storage->InstanceChanged(this);
}

void TVpsSoConfigurationUnitListView::RegisterAttributes(TVfcMetadataClass* c)
{
    Reference<&TVpsSoConfigurationUnitListView::Grid>(*c, "Grid", "Таблица", vfcRefOwned);
}

TVfcMetadataClass* TVpsSoConfigurationUnitListView::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c =
        RegisterClass<TVpsSoConfigurationUnitListView, true>(catalogue, "Представление списка элементов");
    // The callback receives the instance as its first argument, and Bind turns that into the
    // object InitializeInstance is called on; the client and the added flag follow. Without this
    // line a view added through metadata would keep a null Grid.
    c->InitializeCallback =
        VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVpsSoConfigurationUnitListView::InitializeInstance>();
    return c;
}

void RegisterConfigurationMetadata(TVfcMetadataCatalogue& catalogue)
{
    // A new setting class needs its own line here to become known to the catalogue.
    // TVpsSoConfigurationUnitList can precede the view class it refers to, because Reference
    // passes a ClassInfo and not a metadata class.
    TVpsConfigurationObjectId::RegisterMetadata(catalogue);
    TVpsConfigurationObject::RegisterMetadata(catalogue);
    TVpsConfigurationExplorerBar::RegisterMetadata(catalogue);
    TVpsConfigurationExplorerBarItem::RegisterMetadata(catalogue);
    TVpsConfigurationNavigationBar::RegisterMetadata(catalogue);
    TVpsSoConfigurationUnitList::RegisterMetadata(catalogue);
    TVpsSoConfigurationUnitListView::RegisterMetadata(catalogue);
}

// ---------------------------------------------------------------------------
// Defaults made in code

TVpsConfigurationExplorerBar* CreateExplorerBarConfiguration(TVfcStorageAbstractClient& client,
                                                             std::int32_t configurationId, std::string frameCaption,
                                                             std::string caption)
{
    return VfcInTransaction(client, [&] {
        auto* bar = client.AddInstance(std::make_unique<TVpsConfigurationExplorerBar>());
        // This function takes the frame caption before the caption, while the key takes them the
        // other way round. Both are strings, so a mix-up would compile and merely store the texts
        // in the wrong fields.
        TVpsConfigurationObjectId::Create(client, bar, configurationId, std::move(caption), std::move(frameCaption),
                                          nullptr, true);
        return bar;
    });
}

TVpsConfigurationExplorerBarItem* CreateExplorerBarItemConfiguration(
    TVfcStorageAbstractClient& client, std::int32_t configurationId, bool collapsed, bool collapsible,
    std::int32_t order, const ClassInfo* iconClass, TVfaIcon* icon, std::string frameCaption, std::string caption,
    TVpsConfigurationExplorerBar* explorerBar)
{
    // Id 0 is refused before a transaction is opened, so callers must be ready for a null result.
    if (configurationId == 0) return nullptr;
    return VfcInTransaction(client, [&] {
        // The caption is copied here and moved into the key below; moving it here would leave the
        // key with an empty one. Collapsed is no constructor argument and is therefore set before
        // the item is added.
        auto owned = std::make_unique<TVpsConfigurationExplorerBarItem>(explorerBar, caption, icon, iconClass, order,
                                                                         collapsible);
        owned->Collapsed = collapsed;
        auto* item = client.AddInstance(std::move(owned));
        TVpsConfigurationObjectId::Create(client, item, configurationId, std::move(caption), std::move(frameCaption),
                                          nullptr, true);
        return item;
    });
}

TVfaGrid* CreateGridConfiguration(TVfcStorageAbstractClient& client, const ClassInfo* instanceClass,
                                  const char* filterText, const char* orderText, std::uint8_t behaviour,
                                  std::string frameCaption, std::string caption, std::int32_t configurationId)
{
    return VfcInTransaction(client, [&] {
        // Null texts become empty strings, since a std::string must not be built from a null
        // pointer. The grid takes the order text before the filter text, the reverse of this
        // function's parameters: a null filter with order "$.[Value]" ends up as an empty
        // predicate and that order expression.
        TVfaGrid* grid = client.AddInstance(std::make_unique<TVfaGrid>(
            instanceClass, behaviour, orderText ? orderText : "", filterText ? filterText : ""));
        TVpsConfigurationObjectId::Create(client, grid, configurationId, std::move(caption), std::move(frameCaption),
                                          nullptr, true);
        return grid;
    });
}

TVfaGridColumn* AddGridColumnConfiguration(TVfcStorageAbstractClient& client, TVfaGrid* grid, bool hideCaption,
                                           bool visible, std::int32_t width, std::uint8_t widthType,
                                           std::int32_t groupingIndex, std::uint8_t sortingDirection,
                                           std::int32_t sortingIndex, std::uint8_t viewType, const char* caption,
                                           std::int32_t colIndex, std::int32_t rowIndex,
                                           const std::string& expressionText)
{
    return VfcInTransaction(client, [&] {
        auto owned = std::make_unique<TVfaGridColumn>(grid);
        owned->HideCaption = hideCaption;
        owned->Visible = visible;
        owned->Width = width;
        owned->WidthType = widthType;
        owned->GroupingIndex = groupingIndex;
        owned->SortingDirection = sortingDirection;
        owned->SortingIndex = sortingIndex;
        owned->ViewType = viewType;
        owned->ColIndex = colIndex;
        owned->RowIndex = rowIndex;
        // The column is stored before its expression is set, because SetValue works with the
        // client and the column together. Going through the attribute instead of the field is what
        // lets the caption rule run.
        TVfaGridColumn* column = client.AddInstance(std::move(owned));
        // The column's own rule gives a column without caption the caption of
        // the attribute its expression names.
        client.Catalogue()
            .GetMetadata(column)
            ->GetAttributeByName("ExpressionText")
            ->SetValue(&client, column, TVfcDataAccessorString::FromValue(expressionText));
        // Runs after the expression so that an explicit caption has the last word: "Пароль" with
        // "$.[Name]" stays "Пароль" instead of becoming the attribute's "Имя". Only null asks for
        // the attribute's caption; an empty string would be stored as it is. The update is needed
        // because the column is already in the store.
        if (caption) {
            column->Caption = caption;
            client.UpdateInstance(column);
        }
        return column;
    });
}

TVfaGridColumn* AddGridColumnConfigurationSized(TVfcStorageAbstractClient& client, TVfaGrid* grid, std::int32_t width,
                                                std::uint8_t widthType, std::int32_t colIndex, std::int32_t rowIndex,
                                                const std::string& expressionText)
{
    // The fixed arguments are positional: caption not hidden, visible, grouping index -1, sorting
    // direction 0 at index -1, view type 0 and no caption. Width 120 with type 1 therefore gives a
    // column of that size which is neither grouped nor sorted.
    return AddGridColumnConfiguration(client, grid, false, true, width, widthType, -1, 0, -1, 0, nullptr, colIndex,
                                      rowIndex, expressionText);
}

TVfaGridColumn* AddGridColumnConfigurationSorted(TVfcStorageAbstractClient& client, TVfaGrid* grid,
                                                 std::uint8_t sortingDirection, std::int32_t sortingIndex,
                                                 std::int32_t colIndex, std::int32_t rowIndex,
                                                 const std::string& expressionText)
{
    // The two zeros after the flags are width and width type, and the -1 after them is the
    // grouping index; only the sorting values come from the caller.
    return AddGridColumnConfiguration(client, grid, false, true, 0, 0, -1, sortingDirection, sortingIndex, 0, nullptr,
                                      colIndex, rowIndex, expressionText);
}

TVfaGridColumn* AddGridColumnConfigurationSizedSorted(TVfcStorageAbstractClient& client, TVfaGrid* grid,
                                                      std::int32_t width, std::uint8_t widthType,
                                                      std::uint8_t sortingDirection, std::int32_t sortingIndex,
                                                      std::int32_t colIndex, std::int32_t rowIndex,
                                                      const std::string& expressionText)
{
    // Takes both size and sorting from the caller and fixes just the grouping index, view type and
    // caption.
    return AddGridColumnConfiguration(client, grid, false, true, width, widthType, -1, sortingDirection, sortingIndex,
                                      0, nullptr, colIndex, rowIndex, expressionText);
}

} // namespace Vek
