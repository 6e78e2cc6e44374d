#pragma once
// The print request (unit Vek.Presentation.Printing).
#include "Frameworks/Presentation/Events.h"

namespace Vek {

// Inserted by the server: the renderer prints the control named as Sender.
class TVfpPrintControlEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpPrintControlEvent, TVfpEvent, "Vek.Presentation.Printing")
public:
    using TVfpEvent::TVfpEvent;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

} // namespace Vek
