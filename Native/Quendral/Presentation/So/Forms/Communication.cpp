/*
 * Builds the communication form by filling one explorer bar with a card and two tables of numbers.
 * The bar and its parts are looked up by the ids under which
 * TVfhQuendralSoForms::DefineConfigurations stores their layouts. The form owns the bar, and the
 * pointers it keeps to the parts are plain ones.
 */
#include "Native/Quendral/Presentation/So/Forms/Communication.h"

#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Quendral/Application/Quendral.h"
#include "Native/Quendral/Presentation/So/Forms.h"

namespace Vek {

TVfhQuendralSoFormCommunication::TVfhQuendralSoFormCommunication(TVpsFormManager& manager, std::uint8_t mode,
                                                                 TObject* panel)
    : TVpsForm(manager, panel, mode)
{
    using F = TVfhQuendralSoForms;
    auto owned = std::make_unique<TVpsExplorerBar>(*Application(), F::CommunicationBar);
    TVpsExplorerBar& bar = *owned;
    // The form takes ownership here, so the bar is reached from now on through the reference taken
    // before the move.
    SetContent(std::move(owned));
    // Only ModeView locks the three parts.
    const bool readOnly = mode == ModeView;
    TObject* device = Instance();
    FCard = VfhHostCard(bar, F::CommunicationItem, F::CommunicationGrid, device, readOnly);
    FGsm = VfhHostDeviceList(bar, F::GsmItem, F::GsmGrid, TVfhQuendralPhoneNumberGsm::StaticClassInfo(), device,
                             readOnly);
    FCallback = VfhHostDeviceList(bar, F::CallbackItem, F::CallbackGrid,
                                  TVfhQuendralPhoneNumberCallback::StaticClassInfo(), device, readOnly);
    VfhSetDeleteToolHidden(*this, true);
}

TVfpIcon* TVfhQuendralSoFormCommunication::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.Wifi", false);
}

} // namespace Vek
