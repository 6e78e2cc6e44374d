/*
 * Turns icon bytes, either an SVG drawing or an icon file, into pixmaps of 16, 24 and 32 pixels
 * and gives each distinct icon one index. Ids are resolved against the compiled-in drawings, which
 * are read once on first use. Requests by id, by model icon and by raw bytes all end in Lookup,
 * which returns the index of an equal entry or renders the sizes and appends to FItems and the
 * three FLists together. Bitmaps handed out by pointer are kept apart in FBitmaps, and Clear ends
 * the life of every index and pointer given out before it.
 */
#include "Frameworks/PresentationRendering/Media/Icons.h"

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Synchronization.h"
#include "Frameworks/Presentation/Icons.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

// The icons are compiled into this static library; naming their resource
// initialiser keeps the linker from dropping them.
static void VprInitIconResources() { Q_INIT_RESOURCE(Icons); }

namespace Vek {

namespace {

constexpr const char* IconFolder = ":/vek/icons/";
constexpr const char* GenericIcon = "generic";
constexpr const char* ModifiedIcon = "vek.presentationserver.common.modified";

TVfcSingletonSlot GIconsSlot;

// Changes A to Z only, so the bytes of multi-byte UTF-8 letters pass through and the locale plays
// no part: "STATICTEXT.Error" becomes "statictext.error".
std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Resource bytes stay loaded for the life of the process: the domain layer's
// resource table and the model icons point into them.
struct TIconResources {
    std::once_flag Loaded;
    // Keys are in lower case, so an id has to go through AsciiLower before it is searched for.
    std::map<std::string, QByteArray> ById;
};

TIconResources& Resources()
{
    static TIconResources resources;
    // The first caller fills the map while others arriving meanwhile wait, so no one sees it half
    // filled.
    std::call_once(resources.Loaded, [] {
        VprInitIconResources();
        QDir folder(IconFolder);
        for (const QString& file : folder.entryList({"*.svg"}, QDir::Files, QDir::Name)) {
            QFile f(folder.filePath(file));
            if (!f.open(QIODevice::ReadOnly)) continue;
            // Cuts off the four characters of ".svg": "generic.svg" gives the id "generic".
            std::string id = file.chopped(4).toStdString();
            resources.ById[AsciiLower(id)] = f.readAll();
        }
    });
    return resources;
}

// A view without a copy, good only while the byte array lives unchanged.
std::span<const std::uint8_t> AsSpan(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// Decides by the start of the bytes which renderer gets them; whether the drawing parses is left
// to RenderSvg. The search for the tag covers 4096 bytes from the first '<', so an XML declaration
// or a comment may stand before it.
bool LooksLikeSvg(std::span<const std::uint8_t> bytes)
{
    std::size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    // Bytes that are all white space end here with i equal to the size, before bytes[i] is read.
    if (i >= bytes.size() || bytes[i] != '<') return false;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()) + i, std::min<std::size_t>(bytes.size() - i, 4096));
    return text.find("<svg") != std::string_view::npos;
}

// The directory index of the model's best image of a size class; -1 when the
// bytes are no icon file or lack a whole image of that class.
int FindIconFileImage(std::span<const std::uint8_t> bytes, int sizeClass)
{
    TVfpIconDirectoryEntry entry;
    // FindImage answers with the entry's contents, not its position, so the directory is walked
    // again below to find the number Qt's reader needs.
    if (!TVfpIcon::FindImage(bytes, static_cast<std::uint8_t>(sizeClass), entry)) return -1;
    const std::size_t count = static_cast<std::size_t>(bytes[4] | (bytes[5] << 8));
    // The second condition keeps the whole 16-byte entry inside the bytes, whatever the count
    // claims: entry 2 covers bytes 38 to 53 and needs a size of at least 54.
    for (std::size_t i = 0; i < count && 6 + i * 16 + 16 <= bytes.size(); ++i) {
        const std::uint8_t* e = bytes.data() + 6 + i * 16;
        // Little-endian. The top byte is widened to unsigned before its shift, since a value of
        // 128 or more would otherwise reach the sign bit of an int.
        const std::uint32_t offset = static_cast<std::uint32_t>(e[12] | (e[13] << 8) | (e[14] << 16)) |
                                     (static_cast<std::uint32_t>(e[15]) << 24);
        if (offset == entry.ImageOffset && e[0] == entry.Width && e[1] == entry.Height) return static_cast<int>(i);
    }
    return -1;
}

QImage RenderIconFile(std::span<const std::uint8_t> bytes, int sizeClass)
{
    const int wanted = FindIconFileImage(bytes, sizeClass);
    if (wanted < 0) return {};
    // Qt's icon reader numbers the images in directory order.
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // The buffer only points to data, so data must be declared first and outlive the reader.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    if (!reader.jumpToImage(wanted)) return {};
    QImage image = reader.read();
    if (image.isNull()) return {};
    const int size = VprIconSize(sizeClass);
    // Every image handed on has the exact size of its class, even if the decoded one differs: 48
    // by 48 in class 2 would be shrunk to 32 by 32.
    if (image.width() != size || image.height() != size)
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage RenderSvg(std::span<const std::uint8_t> bytes, int sizeClass)
{
    // fromRawData does not copy, so the bytes must stay in place while the renderer works.
    QSvgRenderer renderer(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size())));
    if (!renderer.isValid()) return {};
    const int size = VprIconSize(sizeClass);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill they would show wherever the drawing
    // leaves gaps.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

int VprIconSize(int sizeClass) noexcept
{
    switch (sizeClass) {
    case 1: return 24;
    case 2: return 32;
    default: return 16;
    }
}

bool VprFindIconResource(std::string_view id, std::span<const std::uint8_t>& bytes)
{
    const auto& byId = Resources().ById;
    auto it = byId.find(AsciiLower(id));
    // On a miss the caller's span is left as it was. Both GetImageIndex overloads build on this
    // when they try the generic icon next.
    if (it == byId.end()) return false;
    bytes = AsSpan(it->second);
    return true;
}

std::vector<std::string> VprIconResourceIds()
{
    std::vector<std::string> ids;
    for (const auto& [id, bytes] : Resources().ById)
        if (id != GenericIcon) ids.push_back(id);
    return ids;
}

void VprRegisterIconResources()
{
    for (const auto& [id, bytes] : Resources().ById)
        if (id != GenericIcon) TVfaResources::Register(nullptr, id, AsSpan(bytes));
}

// ---------------------------------------------------------------------------

TVprIconsManager* TVprIconsManager::Instance() { return EnsureSingleton<TVprIconsManager>(GIconsSlot); }

TVprIconsManager::TVprIconsManager()
{
    FItems.reserve(64);
    FBitmaps.reserve(64);
}

TVprIconsManager::~TVprIconsManager() = default;

const std::vector<QPixmap>& TVprIconsManager::GetImageList(int sizeClass) const
{
    VFC_ASSERT(sizeClass >= 0 && sizeClass < VprIconSizeClassCount);
    return FLists[sizeClass];
}

QIcon TVprIconsManager::GetIcon(int index) const
{
    QIcon icon;
    // Checking against FItems is enough for the three lists, because Lookup and Clear keep them
    // all at the same length.
    if (index < 0 || index >= Count()) return icon;
    for (const auto& list : FLists) icon.addPixmap(list[static_cast<std::size_t>(index)]);
    return icon;
}

QImage TVprIconsManager::Render(std::span<const std::uint8_t> bytes, int sizeClass)
{
    // The range is checked before FindIconFileImage narrows the class to one byte, where 256 would
    // turn into 0.
    if (sizeClass < 0 || sizeClass >= VprIconSizeClassCount || bytes.empty()) return {};
    if (LooksLikeSvg(bytes)) return RenderSvg(bytes, sizeClass);
    return RenderIconFile(bytes, sizeClass);
}

bool TVprIconsManager::IsUsable(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) return false;
    // A drawing scales to any size, so one trial at 16 pixels answers for all three; an icon file
    // must hold an image for each class.
    if (LooksLikeSvg(bytes)) return !RenderSvg(bytes, 0).isNull();
    for (int c = 0; c < VprIconSizeClassCount; ++c)
        if (FindIconFileImage(bytes, c) < 0) return false;
    return true;
}

// Only bytes and the modified flag decide a match; name and model are merely stored with the first
// entry. Two unknown ids therefore share the generic icon's index, and the entry keeps the name of
// the id that came first.
int TVprIconsManager::Lookup(std::string name, const TVfpIcon* model, std::span<const std::uint8_t> bytes,
                             bool modified)
{
    // Equal keys always carry equal bytes for named icons; a model icon may
    // have been replaced by another at the same address, so icons are matched
    // by their bytes, which also lets identical icons share one index.
    if (!bytes.empty())
        for (std::size_t i = 0; i < FItems.size(); ++i) {
            const TItem& item = FItems[i];
            if (item.Modified == modified && item.Bytes.size() == bytes.size() &&
                std::memcmp(item.Bytes.data(), bytes.data(), bytes.size()) == 0)
                return static_cast<int>(i);
        }
    if (!IsUsable(bytes)) return -1;
    QImage images[VprIconSizeClassCount];
    std::span<const std::uint8_t> overlay;
    // If the mark is not among the resources, overlay stays empty and the icon is stored without
    // it.
    if (modified) VprFindIconResource(ModifiedIcon, overlay);
    for (int c = 0; c < VprIconSizeClassCount; ++c) {
        images[c] = Render(bytes, c);
        // Nothing is stored until all sizes are drawn, so leaving here keeps FItems and the lists
        // in step.
        if (images[c].isNull()) return -1;
        // The "modified" mark is drawn over the icon at every size.
        if (!overlay.empty()) {
            QPainter painter(&images[c]);
            painter.drawImage(0, 0, Render(overlay, c));
        }
    }
    // The bytes are copied, so the entry does not depend on how long the caller's bytes live.
    FItems.push_back({std::move(name), model, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), modified});
    for (int c = 0; c < VprIconSizeClassCount; ++c) FLists[c].push_back(QPixmap::fromImage(images[c]));
    return static_cast<int>(FItems.size()) - 1;
}

int TVprIconsManager::GetImageIndex(std::string_view resourceName)
{
    std::span<const std::uint8_t> bytes;
    if (!VprFindIconResource(resourceName, bytes)) VprFindIconResource(GenericIcon, bytes);
    return Lookup(AsciiLower(resourceName), nullptr, bytes, false);
}

int TVprIconsManager::GetImageIndex(const TVfpIcon* icon)
{
    if (!icon) return -1;
    // Icons made from the program's own icons are drawn from the drawings
    // of their id; others from the bytes they carry.
    std::span<const std::uint8_t> bytes(icon->Data.data(), icon->Data.size());
    // The program's own drawing wins over the carried bytes; with an unknown id the carried bytes
    // are used, and the generic icon only when there are none. The modified mark counts only for
    // icons with a resource name.
    if (!icon->ResourceName.empty()) {
        std::span<const std::uint8_t> own;
        if (VprFindIconResource(icon->ResourceName, own))
            bytes = own;
        else if (bytes.empty())
            VprFindIconResource(GenericIcon, bytes);
        return Lookup(AsciiLower(icon->ResourceName), icon, bytes, icon->Modified);
    }
    return Lookup({}, icon, bytes, false);
}

const QPixmap* TVprIconsManager::GetBitmap(int sizeClass, const TVfpIcon* icon)
{
    return ShareBitmap(GetImageIndex(icon), sizeClass);
}

std::span<const std::uint8_t> TVprIconsManager::GetStream(const TVfpIcon* icon)
{
    const int index = GetImageIndex(icon);
    if (index < 0) return {};
    // The span points into the manager's copy. Growth of FItems moves the vectors but not their
    // heap storage, so the span holds until Clear.
    const auto& bytes = FItems[static_cast<std::size_t>(index)].Bytes;
    return {bytes.data(), bytes.size()};
}

int TVprIconsManager::GetImageIndexOfBytes(std::span<const std::uint8_t> bytes)
{
    return Lookup({}, nullptr, bytes, false);
}

const QPixmap* TVprIconsManager::ShareBitmap(int index, int sizeClass)
{
    if (index < 0 || sizeClass < 0 || sizeClass >= VprIconSizeClassCount) return nullptr;
    const QPixmap& drawn = FLists[sizeClass][static_cast<std::size_t>(index)];
    const QImage image = drawn.toImage();
    // Different bytes can draw equal pixels, so images are compared rather than indices.
    for (const auto& bitmap : FBitmaps)
        if (bitmap->toImage() == image) return bitmap.get();
    // Each pixmap has its own allocation, so its address stays the same when FBitmaps grows.
    FBitmaps.push_back(std::make_unique<QPixmap>(drawn));
    return FBitmaps.back().get();
}

const QPixmap* TVprIconsManager::GetBitmap(int sizeClass, std::string_view resourceName)
{
    return ShareBitmap(GetImageIndex(resourceName), sizeClass);
}

void TVprIconsManager::Clear()
{
    FItems.clear();
    for (auto& list : FLists) list.clear();
    FBitmaps.clear();
}

} // namespace Vek
