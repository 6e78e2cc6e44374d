/*
 * Binds the fields of page lists and pages to named metadata attributes through member pointers.
 * ActivePage and Icon point at other objects and are registered as references marked vfcRefClear;
 * the rest are plain values.
 */
#include "Frameworks/Presentation/Pages.h"

#include "Frameworks/Presentation/Icons.h"

namespace Vek {

void TVfpPageList::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpPageList::ActivePage>(*c, "ActivePage", vfcRefClear);
    VfpAttribute<&TVfpPageList::AllowMarkActivePage>(*c, "AllowMarkActivePage");
    VfpAttribute<&TVfpPageList::AllowPagesAutoActivate>(*c, "AllowPagesAutoActivate");
    VfpAttribute<&TVfpPageList::AllowPagesReorder>(*c, "AllowPagesReorder");
    VfpAttribute<&TVfpPageList::Behaviour>(*c, "Behaviour");
    VfpAttribute<&TVfpPageList::PagesPosition>(*c, "PagesPosition");
}
VFP_REGISTER(TVfpPageList, 0)

void TVfpPage::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpPage::Caption>(*c, "Caption");
    VfpAttribute<&TVfpPage::Color>(*c, "Color");
    VfpAttribute<&TVfpPage::Highlighted>(*c, "Highlighted");
    VfpAttribute<&TVfpPage::Hint>(*c, "Hint");
    // Unlike ActivePage above, Icon carries vfcAttrMayBeEmpty, so a page without an icon is
    // declared as a valid state.
    VfpReference<&TVfpPage::Icon>(*c, "Icon", vfcRefClear, vfcAttrMayBeEmpty);
    VfpAttribute<&TVfpPage::Order>(*c, "Order");
}
VFP_REGISTER(TVfpPage, 0)

} // namespace Vek
