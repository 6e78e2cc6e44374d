#pragma once
// Cordane file blocks of the zones and the per-type attribute objects of the
// zones, over the shapes the panel families share.
#include "Application/Files/PanelBlocks.h"
#include "CaCordane/Files/Files.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

#define VFH_CORDANE_FILES_ZONES "Vek.Hardware.CaCordane.Files.Zones"

// Zone types as the pair (type code, sub-code) a file holds: the writer's
// pair of a type, and the reader's type of a pair (-1: none). A sub-code is
// read with its top bit cleared. The table is the families' shared one.
using TVfhCordaneZoneTypeCode = TVfhPanelZoneTypeCode;
inline TVfhCordaneZoneTypeCode VfhCordaneZoneTypeToCode(std::uint8_t zoneType)
{
    return VfhPanelZoneTypeToCode(zoneType);
}
inline std::int32_t VfhCordaneZoneTypeFromCode(std::uint8_t type, std::uint8_t subCode)
{
    return VfhPanelZoneTypeFromCode(type, subCode);
}

class TVfhCaCordaneFileBlockZones2 : public TVfhCaPanelFileBlockZonesT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockZones2, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZonesT::TVfhCaPanelFileBlockZonesT;
};

class TVfhCaCordaneFileBlockZoneParametersArm
    : public TVfhCaPanelFileBlockZoneParametersT<TVfhCordaneTraits, TVfhCordaneZoneAttributesArm,
                                                 kVfhPanelZoneArmFields, 6> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockZoneParametersArm, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZoneParametersT::TVfhCaPanelFileBlockZoneParametersT;
};

class TVfhCaCordaneFileBlockZoneParametersGeneric
    : public TVfhCaPanelFileBlockZoneParametersT<TVfhCordaneTraits, TVfhCordaneZoneAttributesCommon,
                                                 kVfhPanelZoneCommonFields, 3> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZoneParametersT::TVfhCaPanelFileBlockZoneParametersT;
};

#undef VFH_CORDANE_FILES_ZONES

} // namespace Vek
