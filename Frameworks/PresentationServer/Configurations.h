#pragma once
// Layout settings a user can change (unit Vek.PresentationServer.Configurations):
// ordinary domain objects in the domain store, one set per user, each reached
// through a key that pairs a numeric configuration id and a user with it.
// Server controls find theirs with TVpsApplication::FindConfiguration and
// change it in place inside a domain transaction.
#include <cstdint>
#include <string>

#include "Frameworks/Application/Classes/Objects.h"

namespace Vek {

class TVfaFilter;
class TVfaGrid;
class TVfaGridColumn;
class TVfaUser;
class TVfcStorageAbstractClient;
class TVpsConfigurationObject;
class TVpsSoConfigurationUnitListView;

// The key of a stored setting. Deleting the key deletes the setting; deleting
// the user deletes the user's keys.
class TVpsConfigurationObjectId : public TVfaDomainObject {
    VEK_CLASS_IN(TVpsConfigurationObjectId, TVfaDomainObject, "Vek.PresentationServer.Configurations")
public:
    TVpsConfigurationObjectId() = default;

    // Stores a key for the setting (in a transaction of the client). A nil
    // user means the system user: the first account whose core user is a
    // system user.
    static TVpsConfigurationObjectId* Create(TVfcStorageAbstractClient& client, TVfaObject* instance,
                                             std::int32_t configurationId, std::string caption,
                                             std::string frameCaption, TVfaUser* user, bool migratable);
    // The first account whose core user is a system user; nil when none.
    static TVfaUser* FindSystemUser(TVfcStorageAbstractClient& client);

    std::int32_t ConfigurationId = 0;
    TVfaObject* Instance = nullptr;
    // Set for every setting made in code.
    bool Migratable = false;
    // Caption of the screen area the setting belongs to.
    std::string FrameCaption;
    TVfaUser* User = nullptr;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

// Base of every setting object.
class TVpsConfigurationObject : public TVfaObject {
    VEK_CLASS_IN(TVpsConfigurationObject, TVfaObject, "Vek.PresentationServer.Configurations")
public:
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

// The items point to it.
class TVpsConfigurationExplorerBar : public TVpsConfigurationObject {
    VEK_CLASS_IN(TVpsConfigurationExplorerBar, TVpsConfigurationObject, "Vek.PresentationServer.Configurations")
public:
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVpsConfigurationExplorerBarItem : public TVpsConfigurationObject {
    VEK_CLASS_IN(TVpsConfigurationExplorerBarItem, TVpsConfigurationObject, "Vek.PresentationServer.Configurations")
public:
    TVpsConfigurationExplorerBarItem() = default;
    TVpsConfigurationExplorerBarItem(TVpsConfigurationExplorerBar* explorerBar, std::string caption, TVfaIcon* icon,
                                     const ClassInfo* iconClass, std::int32_t order, bool collapsible)
        : ExplorerBar(explorerBar), Caption(std::move(caption)), Order(order), Icon(icon), IconByClass(iconClass),
          Collapsible(collapsible)
    {
    }

    TVpsConfigurationExplorerBar* ExplorerBar = nullptr;
    std::string Caption;
    std::int32_t Order = 0;
    // Owned.
    TVfaIcon* Icon = nullptr;
    const ClassInfo* IconByClass = nullptr;
    bool Collapsible = false;
    bool Collapsed = false;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

class TVpsConfigurationNavigationBar : public TVpsConfigurationObject {
    VEK_CLASS_IN(TVpsConfigurationNavigationBar, TVpsConfigurationObject, "Vek.PresentationServer.Configurations")
public:
    enum : std::uint8_t { BehaviourDefault = 0, BehaviourCompact = 1 };

    std::uint8_t Behaviour = BehaviourDefault;
    bool Collapsed = false;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

// Which view and filter a unit list shows.
class TVpsSoConfigurationUnitList : public TVpsConfigurationObject {
    VEK_CLASS_IN(TVpsSoConfigurationUnitList, TVpsConfigurationObject, "Vek.PresentationServer.Configurations")
public:
    TVpsSoConfigurationUnitListView* View = nullptr;
    TVfaFilter* Filter = nullptr;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

// A named grid definition a unit list can show; owns its grid.
class TVpsSoConfigurationUnitListView : public TVfaDomainObject {
    VEK_CLASS_IN(TVpsSoConfigurationUnitListView, TVfaDomainObject, "Vek.PresentationServer.Configurations")
public:
    explicit TVpsSoConfigurationUnitListView(std::string caption = {}) : TVfaDomainObject(std::move(caption))
    {
        ApplyDefaultCaption();
    }
    std::string GetDefaultCaption() const override { return "Представление списка элементов"; }

    // Stores the view with a new grid definition (in a transaction of the
    // client); with a configuration id other than 0 also a unit-list setting
    // showing it and the setting's key (system user, migratable).
    static TVpsSoConfigurationUnitListView* Create(TVfcStorageAbstractClient& client, std::string caption,
                                                   const ClassInfo* instanceClass, std::uint8_t gridBehaviour,
                                                   std::string orderText, std::int32_t configurationId,
                                                   std::string filterText);

    TVfaGrid* Grid = nullptr;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    static void RegisterAttributes(TVfcMetadataClass* metaClass);

private:
    void InitializeInstance(TObject* client, bool added);
};

// Registers the classes above in a domain catalogue (the workbench's).
void RegisterConfigurationMetadata(TVfcMetadataCatalogue& catalogue);

// Default settings made in code by panes and families: each stores the
// setting and its key (migratable, the system user).
TVpsConfigurationExplorerBar* CreateExplorerBarConfiguration(TVfcStorageAbstractClient& client,
                                                             std::int32_t configurationId, std::string frameCaption,
                                                             std::string caption);
// Stores nothing for id 0.
TVpsConfigurationExplorerBarItem* CreateExplorerBarItemConfiguration(
    TVfcStorageAbstractClient& client, std::int32_t configurationId, bool collapsed, bool collapsible,
    std::int32_t order, const ClassInfo* iconClass, TVfaIcon* icon, std::string frameCaption, std::string caption,
    TVpsConfigurationExplorerBar* explorerBar);

// A stored grid definition of the class (filter and order texts may be
// empty) and its key.
TVfaGrid* CreateGridConfiguration(TVfcStorageAbstractClient& client, const ClassInfo* instanceClass,
                                  const char* filterText, const char* orderText, std::uint8_t behaviour,
                                  std::string frameCaption, std::string caption, std::int32_t configurationId);
// A column of a stored grid; a nil caption becomes the caption of the
// attribute the expression names.
TVfaGridColumn* AddGridColumnConfiguration(TVfcStorageAbstractClient& client, TVfaGrid* grid, bool hideCaption,
                                           bool visible, std::int32_t width, std::uint8_t widthType,
                                           std::int32_t groupingIndex, std::uint8_t sortingDirection,
                                           std::int32_t sortingIndex, std::uint8_t viewType, const char* caption,
                                           std::int32_t colIndex, std::int32_t rowIndex,
                                           const std::string& expressionText);
// Visible columns captioned by their attribute, not grouped, shown plainly;
// unsized columns are relative with width 0, unsorted ones ascending at -1.
TVfaGridColumn* AddGridColumnConfigurationSized(TVfcStorageAbstractClient& client, TVfaGrid* grid, std::int32_t width,
                                                std::uint8_t widthType, std::int32_t colIndex, std::int32_t rowIndex,
                                                const std::string& expressionText);
TVfaGridColumn* AddGridColumnConfigurationSorted(TVfcStorageAbstractClient& client, TVfaGrid* grid,
                                                 std::uint8_t sortingDirection, std::int32_t sortingIndex,
                                                 std::int32_t colIndex, std::int32_t rowIndex,
                                                 const std::string& expressionText);
TVfaGridColumn* AddGridColumnConfigurationSizedSorted(TVfcStorageAbstractClient& client, TVfaGrid* grid,
                                                      std::int32_t width, std::uint8_t widthType,
                                                      std::uint8_t sortingDirection, std::int32_t sortingIndex,
                                                      std::int32_t colIndex, std::int32_t rowIndex,
                                                      const std::string& expressionText);

} // namespace Vek
