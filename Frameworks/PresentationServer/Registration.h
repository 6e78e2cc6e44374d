#pragma once
// Process-wide registrations of the presentation model and server, made once
// at start-up.

namespace Vek {

// The application framework's registrations, then the presentation's: the
// application item managers' container info, the server editor of each
// core editor class, the class icon ids of the layout settings and the add
// and delete texts of unit-list views. Safe to call more than once.
void RegisterPresentation();

} // namespace Vek
