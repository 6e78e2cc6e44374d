#pragma once
// The clock control (unit Vek.Presentation.Clocks). Its flags are stored but
// the renderer always shows both time and date.
#include "Frameworks/Presentation/Definitions.h"

namespace Vek {

class TVfpClock : public TVfpControl {
    VEK_CLASS_IN(TVfpClock, TVfpControl, "Vek.Presentation.Clocks")
    VFP_METADATA
public:
    bool ShowTime = false;
    bool ShowDate = false;
    bool Highlighted = false;
};

} // namespace Vek
