#pragma once
// The stored layout settings of a store, looked up as the families' layout
// tests read them: the settings keys by configuration id, a grid definition
// (a unit-list view's own grid too) and its columns in column, then row order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "Frameworks/Application/Classes/Catalogs.h"
#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/UnitLists.h"

namespace Vek::Testing {

// The classes a domain store needs to hold a family's stored layouts (a
// family's layout tests register its model after them).
inline void RegisterLayoutClasses(TVfcMetadataCatalogue& catalogue)
{
    TVfaPerson::RegisterMetadata(catalogue);
    TVfaShortCut::RegisterMetadata(catalogue);
    TVfaShortCutList::RegisterMetadata(catalogue);
    TVfaUser::RegisterMetadata(catalogue);
    TVfaFilter::RegisterMetadata(catalogue);
    TVfaCatalog::RegisterMetadata(catalogue);
    TVfaCatalogStatic::RegisterMetadata(catalogue);
    TVfaCatalogStaticItem::RegisterMetadata(catalogue);
    TVfaGrid::RegisterMetadata(catalogue);
    TVfaGridColumn::RegisterMetadata(catalogue);
    RegisterConfigurationMetadata(catalogue);
}

// Each id stored once (a second one fails the test).
inline std::map<std::int32_t, TVpsConfigurationObjectId*> StoredLayoutKeys(
    TVfcStorageAbstractClient& client, std::int32_t from = std::numeric_limits<std::int32_t>::min(),
    std::int32_t to = std::numeric_limits<std::int32_t>::max())
{
    std::map<std::int32_t, TVpsConfigurationObjectId*> keys;
    for (TObject* k : client.GetInstances(TVpsConfigurationObjectId::StaticClassInfo())) {
        auto* key = static_cast<TVpsConfigurationObjectId*>(k);
        if (key->ConfigurationId < from || key->ConfigurationId > to) continue;
        EXPECT_TRUE(keys.emplace(key->ConfigurationId, key).second) << "twice: " << key->ConfigurationId;
    }
    return keys;
}

inline TVfaGrid* StoredGrid(TVfcStorageAbstractClient& client, std::int32_t id)
{
    TObject* instance = StoredLayoutKeys(client, id, id).at(id)->Instance;
    if (auto* list = dynamic_cast<TVpsSoConfigurationUnitList*>(instance)) return list->View->Grid;
    return dynamic_cast<TVfaGrid*>(instance);
}

inline std::vector<TVfaGridColumn*> StoredColumns(TVfcStorageAbstractClient& client, std::int32_t id)
{
    TVfaGrid* grid = StoredGrid(client, id);
    std::vector<TVfaGridColumn*> columns;
    for (TObject* c : client.GetInstances(TVfaGridColumn::StaticClassInfo()))
        if (static_cast<TVfaGridColumn*>(c)->Grid == grid) columns.push_back(static_cast<TVfaGridColumn*>(c));
    std::sort(columns.begin(), columns.end(), [](auto* a, auto* b) {
        return std::pair(a->ColIndex, a->RowIndex) < std::pair(b->ColIndex, b->RowIndex);
    });
    return columns;
}

} // namespace Vek::Testing
