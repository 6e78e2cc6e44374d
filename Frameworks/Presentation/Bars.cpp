/*
 * Gives the explorer and navigation bar classes their metadata: fields are published under text
 * names, and the classes without fields of their own register as plain classes. Inherited
 * attributes come from the base class, so TVfpNavigationBarItem still has a caption, icon and
 * order.
 */
#include "Frameworks/Presentation/Bars.h"

#include "Frameworks/Presentation/Icons.h"

namespace Vek {

void TVfpBarItem::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpBarItem::Caption>(*c, "Caption");
    VfpReference<&TVfpBarItem::Icon>(*c, "Icon", vfcRefClear);
    VfpAttribute<&TVfpBarItem::Order>(*c, "Order");
}
VFP_REGISTER(TVfpBarItem, 0)

VFP_REGISTER_PLAIN(TVfpExplorerBar, 0)

void TVfpExplorerBarItem::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpExplorerBarItem::Collapsed>(*c, "Collapsed");
    VfpAttribute<&TVfpExplorerBarItem::Collapsable>(*c, "Collapsable");
}
VFP_REGISTER(TVfpExplorerBarItem, 0)

void TVfpNavigationBar::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpNavigationBar::Behaviour>(*c, "Behaviour");
    VfpAttribute<&TVfpNavigationBar::Collapsed>(*c, "Collapsed");
    VfpAttribute<&TVfpNavigationBar::Collapsable>(*c, "Collapsable");
    // The bar merely points at its selected item, so deleting that item clears the selection and
    // leaves the bar in place.
    VfpReference<&TVfpNavigationBar::SelectedItem>(*c, "SelectedItem", vfcRefClear);
}
VFP_REGISTER(TVfpNavigationBar, 0)

VFP_REGISTER_PLAIN(TVfpNavigationBarItem, 0)

} // namespace Vek
