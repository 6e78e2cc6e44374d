/*
 * Registers the image classes and their events with the metadata, and lets a list item answer
 * whether it lies in a given container by asking its list. References down to an image are marked
 * as owned, and those up to a list or item as cascading up.
 */
#include "Frameworks/Presentation/Images.h"

namespace Vek {

void TVfpImage::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpImage::Data>(*c, "Data");
    VfpAttribute<&TVfpImage::Description>(*c, "Description");
}
VFP_REGISTER(TVfpImage, 0)

void TVfpImagePreview::RegisterAttributes(TVfcMetadataClass* c)
{
    // The preview has no link to any container, only the image it owns.
    VfpReference<&TVfpImagePreview::Image>(*c, "Image", vfcRefOwned);
}
VFP_REGISTER(TVfpImagePreview, 0)

void TVfpImageList::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpImageList::ReadOnly>(*c, "ReadOnly");
}
VFP_REGISTER(TVfpImageList, 0)

bool TVfpImageListItem::IsChildOf(const TObject* object) const
{
    return ImageList && (ImageList == object || ImageList->IsChildOf(object));
}

void TVfpImageListItem::RegisterAttributes(TVfcMetadataClass* c)
{
    // The two references run opposite ways: up to the list that holds the item, down to the image
    // the item owns.
    VfpReference<&TVfpImageListItem::ImageList>(*c, "ImageList", vfcRefCascadeUp);
    VfpReference<&TVfpImageListItem::Image>(*c, "Image", vfcRefOwned);
    VfpAttribute<&TVfpImageListItem::Order>(*c, "Order");
}
VFP_REGISTER(TVfpImageListItem, 0)

void TVfpImageListItemAddEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpImageListItemAddEvent::Data>(*c, "Data");
}
VFP_REGISTER(TVfpImageListItemAddEvent, 0)

void TVfpImageListItemRemoveEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpImageListItemRemoveEvent::ImageListItem>(*c, "ImageListItem", vfcRefCascadeUp);
}
VFP_REGISTER(TVfpImageListItemRemoveEvent, 0)

} // namespace Vek
