/*
 * Translates model colours to and from Qt and keeps the lookups that tie model objects to whatever
 * shows them. The instance mapper is a flat list whose freed slots are blanked rather than erased,
 * so a null Model marks a slot that can be taken again. The identifier map keeps a forward and a
 * reverse map, which Add and Remove change together. The style mapper builds a style on the first
 * request for a record, resolving its colours through VprColor, and hands out the same pointer
 * afterwards.
 */
#include "Frameworks/PresentationRendering/Mappers/Mappers.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <QApplication>
#include <QPalette>

#include <cstdio>
#include <tuple>

namespace Vek {

QColor VprColor(std::int32_t colour, QColor fallback)
{
    // Tested first, because its low three bytes are zero and it would otherwise come out as black.
    if (colour == VprDefaultColor) return fallback;
    const auto value = static_cast<std::uint32_t>(colour);
    // A top byte of 0xFF marks a system colour, and the low byte picks the palette role:
    // 0xFF000008 gives WindowText. An index without a case falls back to Window.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const QPalette palette = QApplication::palette();
        switch (value & 0xFFu) {
        case 0x05: return palette.color(QPalette::Base);          // window background
        case 0x08: return palette.color(QPalette::WindowText);    // window text
        case 0x0D: return palette.color(QPalette::Highlight);
        case 0x0E: return palette.color(QPalette::HighlightedText);
        case 0x0F: return palette.color(QPalette::Button);        // button face
        case 0x11: return palette.color(QPalette::Disabled, QPalette::Text);
        case 0x12: return palette.color(QPalette::ButtonText);
        case 0x17: return palette.color(QPalette::ToolTipText);
        case 0x18: return palette.color(QPalette::ToolTipBase);
        default: return palette.color(QPalette::Window);
        }
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

std::int32_t VprModelColor(QColor colour)
{
    // Alpha is dropped, and a colour that came from the palette goes back as plain RGB, not as its
    // system index.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(colour.red()) |
                                     (static_cast<std::uint32_t>(colour.green()) << 8) |
                                     (static_cast<std::uint32_t>(colour.blue()) << 16));
}

// ---------------------------------------------------------------------------

void TVprInstanceMapper::AddEntry(const void* model, void* target, bool owned, void (*deleter)(void*))
{
    VFC_ASSERT(model != nullptr && target != nullptr);
    TEntry* slot = nullptr;
    for (TEntry& e : FEntries)
        if (e.Model == model) {
            slot = &e;
            break;
        }
    // A blank slot is taken only after the whole list was searched for the model. Otherwise a
    // blank slot ahead of the model's own entry would give it a second one.
    if (!slot)
        for (TEntry& e : FEntries)
            if (!e.Model) {
                slot = &e;
                break;
            }
    if (!slot) slot = &FEntries.emplace_back();
    *slot = {model, target, owned, deleter};
}

bool TVprInstanceMapper::TryGetTargetRaw(const void* model, void*& target) const
{
    // Blank slots hold a null Model, so a null key would match one of them and report success.
    if (!model) return false;
    for (const TEntry& e : FEntries)
        if (e.Model == model) {
            target = e.Target;
            return true;
        }
    return false;
}

void* TVprInstanceMapper::GetTargetRaw(const void* model) const
{
    void* target = nullptr;
    VFC_ASSERT(TryGetTargetRaw(model, target));
    return target;
}

bool TVprInstanceMapper::TryGetModel(const void* target, const void*& model) const
{
    if (!target) return false;
    // Several models may share one target; the earliest slot wins.
    for (const TEntry& e : FEntries)
        if (e.Model && e.Target == target) {
            model = e.Model;
            return true;
        }
    return false;
}

const void* TVprInstanceMapper::GetModel(const void* target) const
{
    const void* model = nullptr;
    VFC_ASSERT(TryGetModel(target, model));
    return model;
}

void TVprInstanceMapper::FreeEntry(TEntry& entry, bool freeTarget)
{
    // Target and deleter are copied out because the slot is blanked before the deleter runs, so a
    // destructor that asks the mapper no longer finds the dying target here.
    void* target = entry.Target;
    auto deleter = entry.Deleter;
    const bool free = (freeTarget || entry.Owned) && target && deleter;
    entry = TEntry();
    if (free) deleter(target);
}

void TVprInstanceMapper::Remove(const void* model)
{
    VFC_ASSERT(model != nullptr);
    for (TEntry& e : FEntries)
        if (e.Model == model) FreeEntry(e, false);
}

void TVprInstanceMapper::Clear(bool freeTargets)
{
    for (TEntry& e : FEntries)
        if (e.Model) FreeEntry(e, freeTargets);
    FEntries.clear();
}

std::size_t TVprInstanceMapper::Count() const
{
    std::size_t n = 0;
    for (const TEntry& e : FEntries)
        if (e.Model) ++n;
    return n;
}

// ---------------------------------------------------------------------------

void TVprInstanceIdentifierMap::Add(const void* model, std::uint64_t identifier)
{
    if (FByModel.count(model)) {
        char text[96];
        std::snprintf(text, sizeof text, "Identifier %.8x for instance %p already exists.",
                      static_cast<unsigned>(identifier & 0xFFFFFFFFu), model);
        throw Exception(text);
    }
    FByModel.emplace(model, identifier);
    // When two models are given the same identifier, the reverse lookup follows the latest one.
    FByIdentifier[identifier] = model;
}

bool TVprInstanceIdentifierMap::TryGetModel(std::uint64_t identifier, const void*& model) const
{
    auto it = FByIdentifier.find(identifier);
    if (it == FByIdentifier.end()) return false;
    model = it->second;
    return true;
}

bool TVprInstanceIdentifierMap::TryGetIdentifier(const void* model, std::uint64_t& identifier) const
{
    auto it = FByModel.find(model);
    if (it == FByModel.end()) return false;
    identifier = it->second;
    return true;
}

void TVprInstanceIdentifierMap::Remove(const void* model)
{
    auto it = FByModel.find(model);
    if (it == FByModel.end()) return;
    auto reverse = FByIdentifier.find(it->second);
    // The reverse entry goes only if it still names this model; another model added later under
    // the same identifier keeps its own.
    if (reverse != FByIdentifier.end() && reverse->second == model) FByIdentifier.erase(reverse);
    FByModel.erase(it);
}

// ---------------------------------------------------------------------------

TVprStyle::TVprStyle(const TVprCellStyle& record, const QFont& baseFont) : FRecord(record), FFont(baseFont)
{
    FBackground = VprColor(record.Color, Qt::white);
    FTextColor = VprColor(record.TextColor, VprColor(VprColorWindowText));
    // Zero or a negative size leaves the base font's size alone.
    if (record.FontSize > 0) FFont.setPointSize(record.FontSize);
    FFont.setBold(record.Bold == 1);
    FFont.setItalic(record.Italic == 1);
}

bool TVprStyleMapper::TLess::operator()(const TVprCellStyle& a, const TVprCellStyle& b) const
{
    // Every field of the record must take part: two records that differ only in a field left out
    // here would share one style.
    return std::tie(a.Color, a.Bold, a.TextColor, a.Italic, a.FontSize) <
           std::tie(b.Color, b.Bold, b.TextColor, b.Italic, b.FontSize);
}

TVprStyle* TVprStyleMapper::GetStyle(const TVprCellStyle& record)
{
    auto it = FStyles.find(record);
    if (it == FStyles.end())
        it = FStyles.emplace(record, std::make_unique<TVprStyle>(record, QApplication::font())).first;
    // Each call counts as one use, also the one that created the style. The map owns styles
    // through unique_ptr, so the returned pointer stays valid while the map grows.
    it->second->AddUse();
    return it->second.get();
}

} // namespace Vek
