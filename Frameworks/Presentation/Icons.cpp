/*
 * Reads, cuts up and draws over icon files held as plain bytes: a header, a directory of entries,
 * then the images. FindImage is the gate: it checks the header and accepts only entries whose
 * image lies wholly inside the bytes. ExtractImage and Overlay start from its result and rely on
 * that check when they use the entry's offset and size. The rest registers the icon and its events
 * with the metadata.
 */
#include "Frameworks/Presentation/Icons.h"

#include <algorithm>
#include <cstring>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Presentation/Files.h"

namespace Vek {

namespace {

// Entry i starts at 6 + 16 * i, so in a file with one image the pixels' bitmap header starts at
// 22.
constexpr std::size_t HeaderSize = 6;
constexpr std::size_t EntrySize = 16;
constexpr std::size_t BitmapHeaderSize = 40;

// Both sides must match: 24 x 32 falls into the "other" class, as does a stored 0, which icon
// files use for 256.
std::uint8_t SizeClassOf(const TVfpIconDirectoryEntry& e)
{
    if (e.Width == 24 && e.Height == 24) return vfpIconSize24;
    if (e.Width == 32 && e.Height == 32) return vfpIconSize32;
    return vfpIconSizeOther;
}

// Needs 16 readable bytes at p. Fields are loaded one by one as little-endian, so neither
// alignment nor struct padding matters. WriteEntry must keep the same offsets.
TVfpIconDirectoryEntry ReadEntry(const std::uint8_t* p)
{
    TVfpIconDirectoryEntry e;
    e.Width = p[0];
    e.Height = p[1];
    e.ColorCount = p[2];
    e.Reserved = p[3];
    e.Planes = LoadLE16(p + 4);
    e.BitsPerPixel = LoadLE16(p + 6);
    e.ImageSize = LoadLE32(p + 8);
    e.ImageOffset = LoadLE32(p + 12);
    return e;
}

void WriteEntry(std::uint8_t* p, const TVfpIconDirectoryEntry& e)
{
    p[0] = e.Width;
    p[1] = e.Height;
    p[2] = e.ColorCount;
    p[3] = e.Reserved;
    StoreLE16(p + 4, e.Planes);
    StoreLE16(p + 6, e.BitsPerPixel);
    StoreLE32(p + 8, e.ImageSize);
    StoreLE32(p + 12, e.ImageOffset);
}

// The pixel area of a 32-bit image: (height / 2) x width pixels after the
// bitmap header, all inside the image; false when it does not fit.
bool PixelArea(std::span<const std::uint8_t> icon, const TVfpIconDirectoryEntry& e, std::size_t& offset,
               std::uint64_t& count)
{
    // Makes the header reads below stay inside the image; that the image itself is inside the
    // bytes was settled by FindImage.
    if (e.ImageSize < BitmapHeaderSize) return false;
    const std::uint8_t* header = icon.data() + e.ImageOffset;
    const auto width = static_cast<std::int32_t>(LoadLE32(header + 4));
    const auto height = static_cast<std::int32_t>(LoadLE32(header + 8));
    if (width <= 0 || height <= 0) return false;
    // The height in an icon's bitmap header counts colour rows and mask rows together: 16 wide and
    // 32 high gives 16 * 16 = 256 pixels, or 1024 bytes. Both factors are positive 32-bit values,
    // so neither this product nor count * 4 overflows 64 bits.
    count = static_cast<std::uint64_t>(height / 2) * static_cast<std::uint64_t>(width);
    if (count * 4 > e.ImageSize - BitmapHeaderSize) return false;
    offset = e.ImageOffset + BitmapHeaderSize;
    return true;
}

} // namespace

TVfpIcon::TVfpIcon(const void* bytes, std::size_t length)
{
    // With length 0 a null pointer is accepted and Data stays empty.
    if (length) {
        VFC_ASSERT(bytes);
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        Data.assign(p, p + length);
    }
}

std::unique_ptr<TVfpIcon> TVfpIcon::CreateFromResource(const void* module, std::string_view resourceName)
{
    const std::span<const std::uint8_t> data = TVfaResources::Load(module, resourceName);
    auto icon = std::make_unique<TVfpIcon>(TVfcByteDynArray(data.begin(), data.end()));
    icon->ResourceName = std::string(resourceName);
    return icon;
}

bool TVfpIcon::FindImage(std::span<const std::uint8_t> icon, std::uint8_t sizeClass, TVfpIconDirectoryEntry& entry)
{
    // Guards the three 16-bit reads that follow.
    if (icon.size() < HeaderSize) return false;
    if (LoadLE16(icon.data()) != 0 || LoadLE16(icon.data() + 2) != 1) return false;
    const std::size_t count = LoadLE16(icon.data() + 4);
    bool found = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = HeaderSize + i * EntrySize;
        // The count comes from the file and may exceed the entries present; later entries lie even
        // further on, so the loop ends.
        if (at + EntrySize > icon.size()) break;
        const TVfpIconDirectoryEntry e = ReadEntry(icon.data() + at);
        if (SizeClassOf(e) != sizeClass) continue;
        // Comparing with what remains after the offset avoids a sum that could wrap. With 1000
        // bytes and offset 22, a size of 978 passes and 979 does not.
        if (e.ImageOffset > icon.size() || e.ImageSize > icon.size() - e.ImageOffset) continue;
        // Strictly greater, so the first of equally deep images wins. The caller's entry is left
        // untouched when nothing is found.
        if (!found || e.BitsPerPixel > entry.BitsPerPixel) {
            entry = e;
            found = true;
        }
    }
    return found;
}

bool TVfpIcon::ExtractImage(std::span<const std::uint8_t> icon, std::uint8_t sizeClass, TVfcByteDynArray& result)
{
    TVfpIconDirectoryEntry e;
    if (!FindImage(icon, sizeClass, e)) return false;
    constexpr std::uint32_t ImageOffset = HeaderSize + EntrySize;
    // Reached only after a successful find, so a failure leaves result as it was. The zero fill
    // also supplies the reserved word. The icon span must not view result's own bytes, since this
    // replaces them before they are copied.
    result.assign(ImageOffset + e.ImageSize, 0);
    StoreLE16(result.data() + 2, 1);
    StoreLE16(result.data() + 4, 1);
    // Kept because the entry's offset is rewritten to 22 before the image is copied from its old
    // place.
    const std::uint32_t source = e.ImageOffset;
    e.ImageOffset = ImageOffset;
    WriteEntry(result.data() + HeaderSize, e);
    std::memcpy(result.data() + ImageOffset, icon.data() + source, e.ImageSize);
    return true;
}

void TVfpIcon::Overlay(const TVfpIcon& other)
{
    // Drawing goes into a copy of equal layout, so offsets found in Data hold for it too, and the
    // bytes being searched do not change meanwhile.
    TVfcByteDynArray result = Data;
    const std::span<const std::uint8_t> mine(Data), theirs(other.Data);
    for (std::uint8_t sizeClass : {vfpIconSizeOther, vfpIconSize24, vfpIconSize32}) {
        TVfpIconDirectoryEntry a, b;
        // A mismatch ends the whole loop, not just this class: if one icon lacks an "other" size,
        // its 24 and 32 images are not drawn either. Classes already drawn stay drawn.
        if (!FindImage(mine, sizeClass, a) || !FindImage(theirs, sizeClass, b)) break;
        if (a.BitsPerPixel != b.BitsPerPixel || a.BitsPerPixel <= 16) break;
        std::size_t at = 0, from = 0;
        std::uint64_t count = 0, otherCount = 0;
        // Pixels are drawn over as far as both images hold them.
        if (!PixelArea(mine, a, at, count) || !PixelArea(theirs, b, from, otherCount)) break;
        count = std::min(count, otherCount);
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint32_t pixel;
            std::memcpy(&pixel, other.Data.data() + from + i * 4, 4);
            // The whole 32-bit word is tested, so 0xFF000000 is drawn although its low three bytes
            // are zero.
            if (pixel != 0) std::memcpy(result.data() + at + i * 4, &pixel, 4);
        }
    }
    Data = std::move(result);
}

void TVfpIcon::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpIcon::Data>(*c, "Data");
    VfpAttribute<&TVfpIcon::ResourceName>(*c, "ResourceName");
    VfpAttribute<&TVfpIcon::Modified>(*c, "Modified");
}
VFP_REGISTER(TVfpIcon, 0)

TVfpIconAddEvent::TVfpIconAddEvent(TVfpObject* sender, TVfpEditor* lookupEditor, const std::string& fileName)
    : TVfpEvent(sender), Data(VfpReadWholeFile(fileName)), Editor(lookupEditor)
{
}

void TVfpIconAddEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpIconAddEvent::Data>(*c, "Data");
    VfpReference<&TVfpIconAddEvent::Editor>(*c, "Editor", vfcRefCascadeUp, vfcAttrMayBeEmpty);
}
VFP_REGISTER(TVfpIconAddEvent, 0)

void TVfpIconRemoveEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpIconRemoveEvent::Editor>(*c, "Editor", vfcRefCascadeUp, vfcAttrMayBeEmpty);
}
VFP_REGISTER(TVfpIconRemoveEvent, 0)

} // namespace Vek
