/*
 * Builds a view-only form whose content is a grid report made from a stored grid definition, with
 * a save-as tool bound to the report's model. The form keeps raw pointers to both, usable from
 * construction until ReleaseContent clears them.
 */
#include "Native/Conventional/Presentation/So/Forms/Events.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Native/Conventional/Presentation/So/Forms/EventsLog.h"

namespace Vek {

TVfhSoFormEvents::TVfhSoFormEvents(TVpsFormManager& manager) : TVpsForm(manager, nullptr, ModeView)
{
    auto report = TVpsGridReport::CreateMonitored(*Application(), GridConfigurationId, nullptr, nullptr,
                                                  TVpsGrid::ReadOnly | TVpsGrid::StyledRows);
    report->SetOccupyRestSpace(true);
    // The pointer is taken before the move, which leaves the local smart pointer empty.
    FReport = report.get();
    SetContent(std::move(report));
    FSaveAs = VfhAddSaveAsButton(*this, FReport->Model(), "Vek.Hardware.Presentation.Forms.Action.Save");
}

void TVfhSoFormEvents::ReleaseContent()
{
    // The tool is bound to the report's model, so it goes before the base class releases the
    // content.
    if (FSaveAs) VpsDeleteModel(PresentationClient(), FSaveAs);
    FSaveAs = nullptr;
    FReport = nullptr;
    TVpsForm::ReleaseContent();
}

TVfpIcon* TVfhSoFormEvents::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Forms.Events", false);
}

} // namespace Vek
