#pragma once
// Model icons (unit Vek.Presentation.Icons) and the icon-file layout they carry.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Events.h"

namespace Vek {

// One directory entry of an icon file.
struct TVfpIconDirectoryEntry {
    std::uint8_t Width = 0;
    std::uint8_t Height = 0;
    std::uint8_t ColorCount = 0;
    std::uint8_t Reserved = 0;
    std::uint16_t Planes = 0;
    std::uint16_t BitsPerPixel = 0;
    std::uint32_t ImageSize = 0;
    std::uint32_t ImageOffset = 0;
};

// Size classes of icon images: 24 x 24, 32 x 32, and every other size (the
// program's own icons carry 16 x 16 images for it).
enum : std::uint8_t { vfpIconSizeOther = 0, vfpIconSize24 = 1, vfpIconSize32 = 2 };

// An icon: the bytes of an icon file (several images possible). Icons made
// from the program's icon resources also carry the resource name, and
// Modified when the "modified" overlay was asked for, so that a renderer
// that draws its own images for the named icons can find them even when the
// program holds no icon file of that name (Data then stays empty).
class TVfpIcon : public TVfpObject {
    VEK_CLASS_IN(TVfpIcon, TVfpObject, "Vek.Presentation.Icons")
    VFP_METADATA
public:
    TVfpIcon() = default;
    explicit TVfpIcon(TVfcByteDynArray data) : Data(std::move(data)) {}
    TVfpIcon(const void* bytes, std::size_t length);
    // The raw-data resource of the module (nil: the program); a missing
    // resource raises EOSError.
    static std::unique_ptr<TVfpIcon> CreateFromResource(const void* module, std::string_view resourceName);

    TVfcByteDynArray Data;
    std::string ResourceName;
    bool Modified = false;

    // The image of the size class with the most bits per pixel. False when
    // the bytes are no icon file (reserved not 0 or type not 1) or hold no
    // whole image of the class; entries that point outside the bytes count
    // as missing.
    static bool FindImage(std::span<const std::uint8_t> icon, std::uint8_t sizeClass, TVfpIconDirectoryEntry& entry);
    // A single-image icon file of that image (header, the entry with offset
    // 22, the image bytes); false when FindImage finds none.
    static bool ExtractImage(std::span<const std::uint8_t> icon, std::uint8_t sizeClass, TVfcByteDynArray& result);
    // Draws the other icon over this one: for the size classes in order, as
    // long as both icons have the class in one depth above 16 bits per
    // pixel, every non-zero pixel of the other replaces this icon's pixel.
    void Overlay(const TVfpIcon& other);
};

class TVfpIconAddEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpIconAddEvent, TVfpEvent, "Vek.Presentation.Icons")
    VFP_METADATA
public:
    TVfpIconAddEvent() = default;
    // Reads the whole file (a failure raises EOSError).
    TVfpIconAddEvent(TVfpObject* sender, TVfpEditor* lookupEditor, const std::string& fileName);

    TVfcByteDynArray Data;
    // The lookup editor that asks for the addition.
    TVfpEditor* Editor = nullptr;
};

class TVfpIconRemoveEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpIconRemoveEvent, TVfpEvent, "Vek.Presentation.Icons")
    VFP_METADATA
public:
    TVfpIconRemoveEvent() = default;
    TVfpIconRemoveEvent(TVfpObject* sender, TVfpEditor* lookupEditor) : TVfpEvent(sender), Editor(lookupEditor) {}

    TVfpEditor* Editor = nullptr;
};

} // namespace Vek
