/*
 * Binds the shared panel block templates to Cordane. Each module class picks the Cordane traits, a
 * module type and, where the kind has settings of its own, a field table with the number of
 * leading entries its version uses. The record handling comes from the template bases, and the
 * classes add only their registered identity and the inherited constructors. Versions of one block
 * can thus share a table and differ by a count.
 */
#pragma once
// Cordane file blocks of the devices on the panel's bus and radio channel:
// the seven kinds of expansion module, radio sensors, remote controls and the
// action of each remote-control key, over the shapes the panel families share.
#include "Application/Files/PanelBlocks.h"
#include "CaCordane/Files/Files.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

// The unit name given to every class below. It is undefined again at the end, so that it doesn't
// reach the files that include this header.
#define VFH_CORDANE_FILES_EXPANSIONS "Vek.Hardware.CaCordane.Files.Expansions"

// Three flags and the keypad's group make up the 4 fields.
class TVfhCaCordaneFileBlockExtensionsJorral3
    : public TVfhCaPanelFileBlockExtensionsT<TVfhCordaneTraits, TVfhCordaneExpansionJorral, kVfhPanelJorralFields, 4> {
    // The macro is given the block base that the class is filed under, not the template it derives
    // from directly.
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsJorral3, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// No field table is given, as this kind has no settings beyond what every module record carries.
class TVfhCaCordaneFileBlockExtensionsLormand2
    : public TVfhCaPanelFileBlockExtensionsT<TVfhCordaneTraits, TVfhCordaneExpansionLormand> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsLormand2, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// Like Lormand, a module without a table of its own.
class TVfhCaCordaneFileBlockExtensionsMirvane2
    : public TVfhCaPanelFileBlockExtensionsT<TVfhCordaneTraits, TVfhCordaneExpansionMirvane> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsMirvane2, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// All 14 network fields are used: the addresses, server names, ports and periods.
class TVfhCaCordaneFileBlockExtensionsKalvet3
    : public TVfhCaPanelFileBlockExtensionsT<TVfhCordaneTraits, TVfhCordaneExpansionKalvet, kVfhPanelKalvetFields, 14> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsKalvet3, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// The radio expander: reading its zone range sets its use option.
class TVfhCaCordaneFileBlockExtensionsIstrin2
    : public TVfhCaPanelFileBlockExtensionsT<TVfhCordaneTraits, TVfhCordaneExpansionIstrin, kVfhPanelIstrinFields, 2> {
    // The 2 fields above are the first and last zone number.
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsIstrin2, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// GSM/GPRS modules; each record also carries the panel's GSM test period and
// event-delivery settings, which only the built-in module's record sets.
// Version 2 adds the heartbeat settings, version 3 the internet protocol.
class TVfhCaCordaneFileBlockExtensionsNorvath
    : public TVfhCaPanelFileBlockExtensionsT<TVfhCordaneTraits, TVfhCordaneExpansionNorvath, kVfhPanelNorvathFields,
                                             26> {
    // 26 entries end with the settings of the second SIM.
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsNorvath, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// Same table as version 1, taken two entries further. The count must keep matching what version 2
// files hold, so a new field belongs at the end of the table under a new version.
class TVfhCaCordaneFileBlockExtensionsNorvath2
    : public TVfhCaPanelFileBlockExtensionsT<TVfhCordaneTraits, TVfhCordaneExpansionNorvath, kVfhPanelNorvathFields,
                                             28> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsNorvath2, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// 29 entries: the 28 of version 2 and one more.
class TVfhCaCordaneFileBlockExtensionsNorvath3
    : public TVfhCaPanelFileBlockExtensionsT<TVfhCordaneTraits, TVfhCordaneExpansionNorvath, kVfhPanelNorvathFields,
                                             29> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsNorvath3, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// The last of the kinds that need no field table.
class TVfhCaCordaneFileBlockExtensionsPardel2
    : public TVfhCaPanelFileBlockExtensionsT<TVfhCordaneTraits, TVfhCordaneExpansionPardel> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsPardel2, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockExtensionsT::TVfhCaPanelFileBlockExtensionsT;
};

// Needs only the traits, since the panel family has a single sensor class and no per-kind table.
class TVfhCaCordaneFileBlockSensors : public TVfhCaPanelFileBlockSensorsT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockSensors, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockSensorsT::TVfhCaPanelFileBlockSensorsT;
};

// Carries the remote controls themselves; what their keys do is kept in a block of its own.
class TVfhCaCordaneFileBlockRemoteControls : public TVfhCaPanelFileBlockRemoteControlsT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockRemoteControls, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockRemoteControlsT::TVfhCaPanelFileBlockRemoteControlsT;
};

// Keys belong to a remote control, and their records refer to it by number.
class TVfhCaCordaneFileBlockRemoteControlKeys : public TVfhCaPanelFileBlockRemoteControlKeysT<TVfhCordaneTraits> {
    // Filed under the plain cycle, where the other blocks written out above name the replacing
    // one.
    VEK_CLASS_IN(TVfhCaCordaneFileBlockRemoteControlKeys, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaPanelFileBlockRemoteControlKeysT::TVfhCaPanelFileBlockRemoteControlKeysT;
};

// The later module blocks: each record adds the module's account and
// factory-settings mark.
VFH_PANEL_FILE_KEPT_MODULES(Cordane, TVfhCordaneTraits, VFH_CORDANE_FILES_EXPANSIONS, kVfhPanelJorralFields, 4, 4, 3, 3,
                            4, 3, 4, 3)

#undef VFH_CORDANE_FILES_EXPANSIONS

} // namespace Vek
