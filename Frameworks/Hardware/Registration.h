#pragma once

namespace Vek {

// The application framework's registrations, then the hardware layer's:
// the job manager's container info, task classes, communicator states and
// equipment specifications. Later calls do nothing.
void RegisterHardware();

} // namespace Vek
