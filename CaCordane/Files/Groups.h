#pragma once
// Cordane file blocks of the panel's groups and the master/slave links
// between them, over the shapes the panel families share.
#include "Application/Files/PanelBlocks.h"
#include "CaCordane/Files/Files.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

#define VFH_CORDANE_FILES_GROUPS "Vek.Hardware.CaCordane.Files.Groups"

// Groups: Id, name, then account and the three delays.
class TVfhCaCordaneFileBlockGroups2 : public TVfhCaPanelFileBlockGroupsT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockGroups2, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_GROUPS)
public:
    using TVfhCaPanelFileBlockGroupsT::TVfhCaPanelFileBlockGroupsT;

protected:
    TVfhCaFileFields GetGroupFields() const override;
};

// Version 4 appends a reserved byte and the automatic arming and disarming.
class TVfhCaCordaneFileBlockGroups4 : public TVfhCaCordaneFileBlockGroups2 {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockGroups4, TVfhCaCordaneFileBlockGroups2, VFH_CORDANE_FILES_GROUPS)
public:
    using TVfhCaCordaneFileBlockGroups2::TVfhCaCordaneFileBlockGroups2;

protected:
    TVfhCaFileFields GetGroupFields() const override;
};

class TVfhCaCordaneFileBlockMasterGroups : public TVfhCaPanelFileBlockMasterGroupsT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockMasterGroups, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_GROUPS)
public:
    using TVfhCaPanelFileBlockMasterGroupsT::TVfhCaPanelFileBlockMasterGroupsT;
};

#undef VFH_CORDANE_FILES_GROUPS

} // namespace Vek
