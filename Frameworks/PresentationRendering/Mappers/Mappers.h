#pragma once
#include <QColor>
#include <QFont>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Vek {

// Colours of the model: 0x00BBGGRR values, system colours as 0xFF0000nn, and
// this value for "the default colour" of whatever draws it.
inline constexpr std::int32_t VprDefaultColor = 0x20000000;
inline constexpr std::int32_t VprColorWindowText = static_cast<std::int32_t>(0xFF000008);
inline constexpr std::int32_t VprColorButtonFace = static_cast<std::int32_t>(0xFF00000F);

// A model colour as Qt's; `fallback` for the default colour. System colours
// are taken from the application's palette.
QColor VprColor(std::int32_t colour, QColor fallback = QColor());
std::int32_t VprModelColor(QColor colour);

// Model objects to the renderer-side objects that show them (tabs, nodes,
// panels, renderers). Entries are reused once freed; lookups walk the list.
class TVprInstanceMapper {
public:
    TVprInstanceMapper() = default;
    ~TVprInstanceMapper() { Clear(false); }
    TVprInstanceMapper(const TVprInstanceMapper&) = delete;
    TVprInstanceMapper& operator=(const TVprInstanceMapper&) = delete;

    // Maps the model to the target (replacing an earlier target of it); both
    // must be given. An owned target is freed with its entry.
    template <class T>
    void Add(const void* model, T* target, bool owned = false)
    {
        AddEntry(model, target, owned, [](void* p) { delete static_cast<T*>(p); });
    }

    template <class T>
    bool TryGetTarget(const void* model, T*& target) const
    {
        void* raw = nullptr;
        if (!TryGetTargetRaw(model, raw)) return false;
        target = static_cast<T*>(raw);
        return true;
    }
    template <class T>
    T* GetTarget(const void* model) const
    {
        return static_cast<T*>(GetTargetRaw(model));
    }
    bool TryGetModel(const void* target, const void*& model) const;
    const void* GetModel(const void* target) const;

    // Frees every entry of the model (and the target when owned).
    void Remove(const void* model);
    // Frees every entry; targets too when asked or owned.
    void Clear(bool freeTargets);

    std::size_t Count() const;

private:
    struct TEntry {
        const void* Model = nullptr;
        void* Target = nullptr;
        bool Owned = false;
        void (*Deleter)(void*) = nullptr;
    };
    void AddEntry(const void* model, void* target, bool owned, void (*deleter)(void*));
    bool TryGetTargetRaw(const void* model, void*& target) const;
    void* GetTargetRaw(const void* model) const;
    static void FreeEntry(TEntry& entry, bool freeTarget);

    std::vector<TEntry> FEntries;
};

// Model objects and the 64-bit identifiers a plug-in library knows them by,
// both ways.
class TVprInstanceIdentifierMap {
public:
    // A second identifier for the same model raises an Exception.
    void Add(const void* model, std::uint64_t identifier);
    bool TryGetModel(std::uint64_t identifier, const void*& model) const;
    bool TryGetIdentifier(const void* model, std::uint64_t& identifier) const;
    void Remove(const void* model);
    std::size_t Count() const noexcept { return FByModel.size(); }

private:
    std::map<const void*, std::uint64_t> FByModel;
    std::map<std::uint64_t, const void*> FByIdentifier;
};

// The look of a grid cell or table line as the model gives it.
struct TVprCellStyle {
    std::int32_t Color = VprDefaultColor;
    std::int32_t TextColor = VprDefaultColor;
    std::uint8_t Bold = 0;
    std::uint8_t Italic = 0;
    std::int32_t FontSize = 0;   // points; 0 keeps the default size

    friend bool operator==(const TVprCellStyle&, const TVprCellStyle&) = default;
};

// One shared cell style: the record it was made from, what it draws with and
// how many users hold it.
class TVprStyle {
public:
    explicit TVprStyle(const TVprCellStyle& record, const QFont& baseFont);

    const TVprCellStyle& Record() const noexcept { return FRecord; }
    QColor Background() const noexcept { return FBackground; }
    QColor TextColor() const noexcept { return FTextColor; }
    const QFont& Font() const noexcept { return FFont; }
    int UseCount() const noexcept { return FUseCount; }

    void AddUse() noexcept { ++FUseCount; }
    // Never below 0; the style stays with its mapper.
    void ReleaseUse() noexcept
    {
        if (FUseCount > 0) --FUseCount;
    }

private:
    TVprCellStyle FRecord;
    QColor FBackground;
    QColor FTextColor;
    QFont FFont;
    int FUseCount = 0;
};

// One style per distinct record, shared by every cell that asks for it.
class TVprStyleMapper {
public:
    // The style of an equal record with its use count raised, or a new one.
    TVprStyle* GetStyle(const TVprCellStyle& record);
    std::size_t Count() const noexcept { return FStyles.size(); }

private:
    struct TLess {
        bool operator()(const TVprCellStyle& a, const TVprCellStyle& b) const;
    };
    std::map<TVprCellStyle, std::unique_ptr<TVprStyle>, TLess> FStyles;
};

} // namespace Vek
