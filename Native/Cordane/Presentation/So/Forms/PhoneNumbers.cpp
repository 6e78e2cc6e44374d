/*
 * Hosts four phone number lists of one device in an explorer bar, one each for the GSM, callback,
 * SMS and line classes. The constructor walks a small table and gives each list the same device
 * and read-only state.
 */
#include "Native/Cordane/Presentation/So/Forms/PhoneNumbers.h"

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

TVfhCordaneSoFormPhoneNumbers::TVfhCordaneSoFormPhoneNumbers(TVpsFormManager& manager, std::uint8_t mode,
                                                             TObject* instance)
    : TVpsForm(manager, instance, mode)
{
    TVpsApplication& application = *Application();
    auto owned = std::make_unique<TVpsExplorerBar>(application, Bar);
    // SetContent takes ownership, so the raw pointer is saved before the move.
    TVpsExplorerBar* bar = owned.get();
    SetContent(std::move(owned));

    const bool readOnly = mode == ModeView;
    TObject* device = Instance();
    struct TKind {
        const ClassInfo* Class;
        std::int32_t Grid, Item;
    };
    // Each row gives the grid before the item, as TKind declares them, while VfhHostDeviceList is
    // passed the item first. Both are plain 32-bit integers, so a swap would still compile.
    const TKind kinds[] = {
        {&TVfhCordanePhoneNumberGsm::StaticClassInfo(), GsmGrid, GsmItem},
        {&TVfhCordanePhoneNumberCallback::StaticClassInfo(), CallbackGrid, CallbackItem},
        {&TVfhCordanePhoneNumberSms::StaticClassInfo(), SmsGrid, SmsItem},
        {&TVfhCordanePhoneNumberLine::StaticClassInfo(), LineGrid, LineItem},
    };
    for (const TKind& kind : kinds) VfhHostDeviceList(*bar, kind.Item, kind.Grid, *kind.Class, device, readOnly);
    VfhSetDeleteToolHidden(*this, true);
}

TVfpIcon* TVfhCordaneSoFormPhoneNumbers::GetIcon() const
{
    // The icon name is fixed and doesn't depend on the instance.
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.PhoneNumbers", false);
}

} // namespace Vek
