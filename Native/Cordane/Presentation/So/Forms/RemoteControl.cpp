/*
 * Builds the key fob form in its constructor: one explorer bar with the card of the form's
 * instance and the table of keys linked to it through "Device", both read-only in view mode.
 */
#include "Native/Cordane/Presentation/So/Forms/RemoteControl.h"

#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Native/Conventional/Presentation/So/FormParts.h"

namespace Vek {

TVfhCordaneSoFormRemoteControl::TVfhCordaneSoFormRemoteControl(TVpsFormManager& manager, std::uint8_t mode,
                                                               TObject* instance)
    : TVpsForm(manager, instance, mode)
{
    auto owned = std::make_unique<TVpsExplorerBar>(*Application(), Bar);
    // Taken before the move below, which empties the owning pointer.
    TVpsExplorerBar* bar = owned.get();
    SetContent(std::move(owned));
    const bool readOnly = mode == ModeView;
    VfhHostCard(*bar, GeneralItem, GeneralGrid, Instance(), readOnly);
    VfhHostTable(*bar, KeysItem, KeysGrid, "Device", Instance(), readOnly);
}

} // namespace Vek
