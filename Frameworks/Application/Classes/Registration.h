#pragma once

namespace Vek {

// Fills the class icon ids and the add/delete texts of the application
// classes. The program calls it once at start-up (later calls do nothing).
void VfaRegisterApplicationClasses();

} // namespace Vek
