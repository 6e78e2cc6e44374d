#pragma once
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

namespace Vek {

class TVfpClock;
class TVprClock;

// Shows a model clock: the time and the date, both always; the model's flags
// are not read. The day and month names are the clock's own Russian ones.
class TVprClockRenderer : public TVprAbstractRenderer {
public:
    TVprClockRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);

    TVfpClock* Clock() const;
    TVprClock* ClockControl() const;
    // Time font height + date font height + 14.
    int GetPreferredHeight() const override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
};

} // namespace Vek
