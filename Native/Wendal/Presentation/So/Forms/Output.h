#pragma once
// The form of an output: its card and the list its reaction type uses (unit
// Vek.Hardware.Native.Wendal.Presentation.So.Forms.Output): the shared panel
// output form over the Wendal outputs, which react to zones or troubles and
// to no groups.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Native/Wendal/Presentation/So/Forms.h"

namespace Vek {

struct TVfhWendalOutputFormRules {
    using Output = TVfhWendalOutput;
    using Trouble = TVfhWendalOutputReactionTrouble;
    using Group = void;
    using Zone = TVfhWendalOutputReactionZone;
    using TroubleEditor = TVfhEditorLookupWendalOutputReactionTroubleItem;
    using GroupEditor = void;
    using ZoneEditor = TVfhEditorLookupAssociationWendalOutputReactionZone;
    static constexpr std::uint8_t StatusReaction = vfhWendalReactionIndication;
    static constexpr bool UserEditing = false;
    // Zones, troubles, indication.
    static std::uint8_t Category(std::uint8_t reactionType)
    {
        return reactionType == vfhWendalReactionZones      ? 3
               : reactionType == vfhWendalReactionTroubles ? 2
                                                           : 0;
    }
};

using TVfhWendalSoFormOutputShape = TVfhPanelSoFormOutputT<TVfhWendalTraits, TVfhWendalOutputFormRules>;

class TVfhWendalSoFormOutput : public TVfhWendalSoFormOutputShape {
    VFH_PANEL_FORM_BODY(TVfhWendalSoFormOutput, TVfhWendalSoFormOutputShape, TVpsForm,
                        "Vek.Hardware.Native.Wendal.Presentation.So.Forms.Output", VfhWendalPanelModel)
public:
    enum : std::int32_t {
        Bar = 20330,
        GeneralItem = 20331,
        TroublesItem = 20332,
        ZonesItem = 20333,
        GeneralGrid = 20334,
        TroublesGrid = 20335,
        ZonesGrid = 20336
    };
    static constexpr TIds Ids{Bar, GeneralItem, 0, TroublesItem, ZonesItem, GeneralGrid, 0, TroublesGrid, ZonesGrid};
};

} // namespace Vek
