#pragma once
// Cordane file blocks of the settings of the panel's outputs (those of the
// panel and of its output expanders) and of their reactions to trouble kinds,
// groups and zones, over the shapes the panel families share. Outputs are
// never created or deleted here: they come with the panel and its modules.
#include "Application/Files/PanelBlocks.h"
#include "CaCordane/Files/Files.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

#define VFH_CORDANE_FILES_OUTPUTS "Vek.Hardware.CaCordane.Files.Outputs"

// The reaction type codes and the trouble codes of the files.
inline const TVfhCaFileCodeTable& VfhCordaneReactionTypeCodes() { return kVfhPanelReactionTypes; }
inline const TVfhCaFileCodeTable& VfhCordaneTroubleCodes() { return kVfhPanelTroubles; }

class TVfhCaCordaneFileBlockOutputs2 : public TVfhCaPanelFileBlockOutputsT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockOutputs2, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputsT::TVfhCaPanelFileBlockOutputsT;
};

// The outputs with their parameters, whatever their reaction type.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaCordaneFileBlockOutputs3, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_OUTPUTS,
                        TVfhCaPanelFileBlockOutputsKeptT<TVfhCordaneTraits>)

class TVfhCaCordaneFileBlockOutputParametersCustom : public TVfhCaPanelFileBlockOutputParametersT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockOutputParametersCustom, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputParametersT::TVfhCaPanelFileBlockOutputParametersT;
};

class TVfhCaCordaneFileBlockOutputReactionTroubles2
    : public TVfhCaPanelFileBlockOutputReactionTroublesT<TVfhCordaneTraits> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockOutputReactionTroubles2, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionTroublesT::TVfhCaPanelFileBlockOutputReactionTroublesT;
};

class TVfhCaCordaneFileBlockOutputReactionGroups
    : public TVfhCaPanelFileBlockOutputReactionsT<TVfhCordaneTraits, TVfhCordaneOutputReactionGroup,
                                                  TVfhCordaneGroup, kVfhPanelGroupReactionFields> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockOutputReactionGroups, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionsT::TVfhCaPanelFileBlockOutputReactionsT;
};

class TVfhCaCordaneFileBlockOutputReactionZones
    : public TVfhCaPanelFileBlockOutputReactionsT<TVfhCordaneTraits, TVfhCordaneOutputReactionZone, TVfhCordaneZone,
                                                  kVfhPanelZoneReactionFields> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockOutputReactionZones, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_OUTPUTS)
public:
    using TVfhCaPanelFileBlockOutputReactionsT::TVfhCaPanelFileBlockOutputReactionsT;
};

#undef VFH_CORDANE_FILES_OUTPUTS

} // namespace Vek
