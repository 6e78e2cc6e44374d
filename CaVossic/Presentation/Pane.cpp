/*
 * Adds the Vossic receiver's pane and its file blocks to the shared registries, after the Carvex
 * model and jobs they build on.
 */
#include "CaVossic/Presentation/Pane.h"

#include <mutex>

#include "CaCarvex/Files/Files.h"
#include "CaCarvex/IO.h"
#include "Native/Carvex/Application/Carvex.h"

namespace Vek {

void RegisterVossic()
{
    RegisterCarvexModel();
    RegisterCarvexIO();
    static std::once_flag once;
    std::call_once(once, [] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        // An entry already present for this device type is kept, so none is registered twice.
        if (!factory.FindByDeviceType(VfhVossicTypeId, entry))
            factory.RegisterPane(2, TVfhSoCaDevicePane::ClassOf<TVfhSoCaVossicPane>(), VfhVossicTypeId,
                                 vfhPaneKindReceiver);
        RegisterVossicFileBlocks();
    });
}

} // namespace Vek
