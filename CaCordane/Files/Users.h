#pragma once
// Cordane file blocks of the panel's users and of the outputs and groups each
// user controls, over the shapes the panel families share.
#include "Application/Files/PanelBlocks.h"
#include "CaCordane/Files/Files.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

#define VFH_CORDANE_FILES_USERS "Vek.Hardware.CaCordane.Files.Users"

// The byte a user record holds after the name: 1 for users 61 and 62, 2 for
// 63, 3 for 64, 4 for 65, 0 for the others. Readers drop it.
inline std::uint8_t VfhCordaneUserKind(std::int32_t userId) { return VfhPanelUserKind<TVfhCordaneTraits>(userId); }

class TVfhCaCordaneFileBlockUsers4 : public TVfhCaPanelFileBlockUsersT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockUsers4, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_USERS)
public:
    using TVfhCaPanelFileBlockUsersT::TVfhCaPanelFileBlockUsersT;
};

class TVfhCaCordaneFileBlockUserOutputControls
    : public TVfhCaPanelFileBlockUserControlsT<TVfhCordaneTraits, TVfhCordaneUserOutputControl, TVfhCordaneOutput,
                                               kVfhPanelUserOutputControlFields> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockUserOutputControls, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_USERS)
public:
    using TVfhCaPanelFileBlockUserControlsT::TVfhCaPanelFileBlockUserControlsT;
};

class TVfhCaCordaneFileBlockUserGroupControls
    : public TVfhCaPanelFileBlockUserControlsT<TVfhCordaneTraits, TVfhCordaneUserGroupControl, TVfhCordaneGroup,
                                               kVfhPanelUserGroupControlFields> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockUserGroupControls, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_USERS)
public:
    using TVfhCaPanelFileBlockUserControlsT::TVfhCaPanelFileBlockUserControlsT;
};

#undef VFH_CORDANE_FILES_USERS

} // namespace Vek
