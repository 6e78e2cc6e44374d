/*
 * Registers the attributes of forms and status items with the metadata catalogue, each class right
 * after its own list.
 */
#include "Frameworks/Presentation/Forms.h"

#include "Frameworks/Presentation/Icons.h"

namespace Vek {

void TVfpForm::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpForm::Caption>(*c, "Caption");
    // The icon is a separate object that the form refers to, not data held in the form.
    VfpReference<&TVfpForm::Icon>(*c, "Icon", vfcRefClear);
}
VFP_REGISTER(TVfpForm, 0)

void TVfpStatusItem::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpStatusItem::Order>(*c, "Order");
    VfpAttribute<&TVfpStatusItem::RightSnap>(*c, "RightSnap");
    VfpAttribute<&TVfpStatusItem::Value>(*c, "Value");
    VfpAttribute<&TVfpStatusItem::ViewType>(*c, "ViewType");
}
VFP_REGISTER(TVfpStatusItem, 0)

} // namespace Vek
