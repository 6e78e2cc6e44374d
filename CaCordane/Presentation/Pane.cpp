/*
 * Joins the Cordane family to the shared panel pane: it builds the pane's input/output table from
 * the family's image generator, image parser and two jobs, and makes the start-up registrations.
 * RegisterCordane has to run before the factory is asked for a pane of type 85.
 */
#include "CaCordane/Presentation/Pane.h"

#include "CaCordane/Files/Files.h"
#include "CaCordane/IO.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

const TVfhSoCaPanelIO<TVfhCordane> TVfhSoCaCordanePaneData::IO =
    VfhSoCaPanelIO<TVfhCordane, TVfhCordaneIOMemorymapGenerator, TVfhCordaneIOMemorymapParser,
                   TVfhCordaneIOJobConnection, TVfhCordaneIOJobSetSettings>();

TVfhSoCaCordanePane::TVfhSoCaCordanePane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaPanelPaneT(application, channel)
{
}

void RegisterCordanePane()
{
    VfhRegisterDevicePane<TVfhSoCaCordanePane>(4, 85, vfhPaneKindPanel);
}

void RegisterCordane()
{
    // Its settings card names the account line so.
    VfhRegisterCardFieldCaption(TVfhCordane::StaticClassInfo(), "Account", VfhAccountLineCaption);
    RegisterCordaneModel();
    RegisterCordaneIO();
    RegisterCordaneFileBlocks();
    RegisterCordanePane();
}

} // namespace Vek
