/*
 * Declares the model of images, shown alone in a preview or as ordered items of a list control. A
 * list holds no collection of its items; each item points to its list and owns one image. Adding
 * and removing are asked for through events sent in the list's name: one carries the bytes of a
 * file, the other the item concerned.
 */
#pragma once
// Images and image lists (unit Vek.Presentation.Images).
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Events.h"

namespace Vek {

class TVfpImage : public TVfpObject {
    VEK_CLASS_IN(TVfpImage, TVfpObject, "Vek.Presentation.Images")
    VFP_METADATA
public:
    TVfpImage() = default;
    // Both arguments are taken by value and moved on, so a caller that moves its bytes in avoids
    // copying the file.
    TVfpImage(TVfcByteDynArray data, std::string description)
        : Data(std::move(data)), Description(std::move(description))
    {
    }

    // The image file.
    TVfcByteDynArray Data;
    std::string Description;
};

// An image to show with the desktop's viewer; owns its image.
class TVfpImagePreview : public TVfpObject {
    VEK_CLASS_IN(TVfpImagePreview, TVfpObject, "Vek.Presentation.Images")
    VFP_METADATA
public:
    // Takes a raw pointer that the preview then owns, so the same image should not also be given
    // to a list item.
    explicit TVfpImagePreview(TVfpImage* image = nullptr) : Image(image) {}
    TVfpImage* Image = nullptr;
};

class TVfpImageList : public TVfpControl {
    VEK_CLASS_IN(TVfpImageList, TVfpControl, "Vek.Presentation.Images")
    VFP_METADATA
public:
    bool ReadOnly = false;
};

// Joins one image to one list at a position. ImageList is not owned, Image is.
class TVfpImageListItem : public TVfpObject {
    VEK_CLASS_IN(TVfpImageListItem, TVfpObject, "Vek.Presentation.Images")
    VFP_METADATA
public:
    TVfpImageListItem() = default;
    TVfpImageListItem(TVfpImageList* list, TVfpImage* image, std::int32_t order)
        : ImageList(list), Image(image), Order(order)
    {
    }

    TVfpImageList* ImageList = nullptr;
    // Owned.
    TVfpImage* Image = nullptr;
    std::int32_t Order = 0;

    // True for its list and the list's containers.
    bool IsChildOf(const TObject* object) const override;
};

// Sender is the list.
class TVfpImageListItemAddEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpImageListItemAddEvent, TVfpEvent, "Vek.Presentation.Images")
    VFP_METADATA
public:
    TVfpImageListItemAddEvent() = default;
    // The list becomes the event's sender; Data holds only the file's bytes, with no description
    // or order.
    TVfpImageListItemAddEvent(TVfpImageList* list, TVfcByteDynArray data) : TVfpEvent(list), Data(std::move(data)) {}

    TVfcByteDynArray Data;
};

class TVfpImageListItemRemoveEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpImageListItemRemoveEvent, TVfpEvent, "Vek.Presentation.Images")
    VFP_METADATA
public:
    TVfpImageListItemRemoveEvent() = default;
    TVfpImageListItemRemoveEvent(TVfpImageList* list, TVfpImageListItem* item) : TVfpEvent(list), ImageListItem(item)
    {
    }

    // Points at an existing item and does not own it.
    TVfpImageListItem* ImageListItem = nullptr;
};

} // namespace Vek
