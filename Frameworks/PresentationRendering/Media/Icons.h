#pragma once
#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vek {

class TVfpIcon;

// Size classes of icon images: 0 is 16 pixels, 1 is 24, 2 is 32.
inline constexpr int VprIconSizeClassCount = 3;
int VprIconSize(int sizeClass) noexcept;

// The bytes of the program's icon with this id ("Vek.Hardware.Presentation.Action.Save",
// any letter case); false when the program has no such icon.
bool VprFindIconResource(std::string_view id, std::span<const std::uint8_t>& bytes);
// Every icon id the program draws, in lower case.
std::vector<std::string> VprIconResourceIds();
// Makes the program's icons known to the raw-data resources of the domain
// layer, so that model icons can be made from them by id. Call once at start-up.
void VprRegisterIconResources();

// One cache of every icon the user interface draws: each distinct icon gets one
// index, the same in the 16, 24 and 32 pixel lists, and bitmaps of equal
// images are shared. Icons are SVG drawings or icon files (.ico) holding
// images of all three sizes; anything else is refused (index -1, no bitmap).
// An icon id the program does not know is drawn with a plain generic icon.
class TVprIconsManager {
public:
    static TVprIconsManager* Instance();

    TVprIconsManager();
    ~TVprIconsManager();
    TVprIconsManager(const TVprIconsManager&) = delete;
    TVprIconsManager& operator=(const TVprIconsManager&) = delete;

    // The list of one size class: entry i is the image of icon index i.
    const std::vector<QPixmap>& GetImageList(int sizeClass) const;
    // All three sizes of one index, for widgets that choose their own size.
    QIcon GetIcon(int index) const;

    // Index of an icon by id; never -1 (unknown ids take the generic icon).
    int GetImageIndex(std::string_view resourceName);
    // Index of a model icon, -1 when its bytes are no usable icon.
    int GetImageIndex(const TVfpIcon* icon);
    // Index of icon bytes not held by a model icon (an edited value).
    int GetImageIndexOfBytes(std::span<const std::uint8_t> bytes);

    // A bitmap of the icon at one size; owned by the manager and shared by
    // every caller asking for an equal image. Null when the icon is unusable.
    const QPixmap* GetBitmap(int sizeClass, std::string_view resourceName);
    const QPixmap* GetBitmap(int sizeClass, const TVfpIcon* icon);

    // The icon bytes behind a model icon (empty when unusable).
    std::span<const std::uint8_t> GetStream(const TVfpIcon* icon);

    // Forgets every icon and bitmap.
    void Clear();

    int Count() const noexcept { return static_cast<int>(FItems.size()); }

    // Renders icon bytes at one size; a null image when they are no usable
    // icon or lack an image of that size class.
    static QImage Render(std::span<const std::uint8_t> bytes, int sizeClass);
    // Whether the bytes make an icon of all three sizes.
    static bool IsUsable(std::span<const std::uint8_t> bytes);

private:
    struct TItem {
        std::string Name;                 // resource id in lower case, or empty
        const TVfpIcon* Model = nullptr;  // model icon, or nil
        std::vector<std::uint8_t> Bytes;
        bool Modified = false;            // drawn with the "modified" mark
    };
    int Lookup(std::string name, const TVfpIcon* model, std::span<const std::uint8_t> bytes, bool modified);
    const QPixmap* ShareBitmap(int index, int sizeClass);

    std::vector<TItem> FItems;
    std::vector<QPixmap> FLists[VprIconSizeClassCount];
    std::vector<std::unique_ptr<QPixmap>> FBitmaps;
};

} // namespace Vek
