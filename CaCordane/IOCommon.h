#pragma once
// What the Cordane image generator and parser share: selecting the model's
// objects from the store, and the unit's assertion.
#include "Application/PanelImageIO.h"
#include "CaCordane/Memorymap.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek::VfhCordaneIO {

inline constexpr const char* Unit = "Vek.Hardware.CaCordane.IO";

// The unit's own checks name the unit and the line.
#define VFH_CORDANE_CHECK(cond) VFH_PANEL_IO_CHECK(::Vek::VfhCordaneIO::Unit, cond)

using VfhPanelIO::Select;
using VfhPanelIO::SelectById;

} // namespace Vek::VfhCordaneIO
