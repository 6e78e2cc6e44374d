#pragma once
// What a write over a panel that changed since the configuration's base
// should leave there, derived from the family's layout (its tables' declared
// record fields and whether a record is held) and from who the records are
// where the model knows it, never from the fields a generation wrote nor
// from what the write's question named: the tests' own reckoning of the
// three-way merge, bit by bit.
//
// - Records are matched by who they are: in a table whose records are held or
//   free (and which no other table's records belong to), a record the model
//   knows the base's record of (a module or user read from the panel,
//   renumbered or not: TVfhDeviceWriteNotes::RecordsFrom) is that record; a
//   held record of his that the base holds byte for byte is that record, in
//   its own place first, else the first such base record left (an anchor).
//   Between two anchors his other held records and the base's held records
//   left pair in order, as many as can, the most equal bytes, then the nearest
//   slots, then the earlier base record. A record still left stands where it
//   stood while nobody took that place. A record another table's records
//   belong to (a user's name and phones, a number's flags) takes them along; a
//   table of fewer records than its owner's holds one for each of the owner's
//   first. Each rule below weighs his record against the base's and the
//   panel's record it came from; one he made (no record left to come from) is
//   his.
// - A declared field is one unit (a bit field by its bits, a name or a text
//   up to its terminator): the technician's value where he changed it
//   (whether or not the panel did too), the panel's where only the panel
//   changed it. A moved record's code is his (it follows its user).
// - A held record the technician removed is his, every declared field of it;
//   one the panel removed or took since, with the technician keeping or
//   lacking it as the base had it, is the panel's, every byte; one both took
//   since, differently, is his in every field he gave a value (the others
//   either side's). The records that belong to it go the same way.
// - Bits no declared field covers: a bit he changed is his; one only the
//   panel changed is the panel's where he changed nothing in the same run of
//   undeclared bytes of its record (the write weighs those by what the
//   generation wrote, which this reckoning does not look at), and either
//   value there otherwise.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek::Testing {

class TPanelMergeOracle {
public:
    using TBytes = std::vector<std::uint8_t>;

    using TRecordsFrom = std::vector<std::pair<TVfhImageTable, std::vector<std::uint32_t>>>;

    // `base` the image the configuration came from, `panel` the panel's now,
    // `his` the configuration's over the base (as the technician left it),
    // `from` who the records are where the model knows it.
    TPanelMergeOracle(const TVfhPanelLayout* layout, const TBytes& base, const TBytes& panel, const TBytes& his,
                      const TRecordsFrom& from = {})
        : FBase(base), FPanel(panel), FHis(his), FFrom(from), FValue(his), FCare(his.size(), 0), FDecided(his.size(), 0)
    {
        if (layout && base.size() == his.size() && panel.size() == his.size()) Match(*layout);
        if (layout) Reckon(*layout);
        Undeclared(layout);
    }

    // What differs between the image the panel holds after the write and the
    // reckoning, a line a byte (or a text), the first `most` of them.
    std::string Wrong(const TBytes& after, int most = 12) const
    {
        std::string text;
        int shown = 0;
        auto line = [&](const std::string& s) {
            if (++shown <= most) text += "  " + s + "\n";
        };
        if (after.size() != FValue.size()) return "  the image's size " + std::to_string(after.size()) + "\n";
        for (std::size_t i = 0; i < after.size(); ++i)
            if ((after[i] ^ FValue[i]) & FCare[i])
                line(std::to_string(i) + Where(i) + ": base " + Hex(FBase[i]) + ", his " + Hex(FHis[i]) + ", panel " +
                     Hex(FPanel[i]) + ", written " + Hex(after[i]) + ", expected " + Hex(FValue[i]) + " in bits " +
                     Hex(FCare[i]));
        for (const TText& t : FTexts)
            if (TextAt(after, t.Offset, t.Width) != TextAt(t.From, t.Offset, t.Width))
                line(std::to_string(t.Offset) + Where(t.Offset) + ": text \"" + TextAt(after, t.Offset, t.Width) +
                     "\", expected \"" + TextAt(t.From, t.Offset, t.Width) + "\"");
        return text;
    }

    // Bits judged by a declared field or record, bits judged where no field
    // is declared, and bits left to either side.
    std::size_t Declared() const { return FDeclaredBits; }
    std::size_t Judged() const { return FJudgedBits; }
    std::size_t Either() const { return FEitherBits; }

private:
    struct TText {
        std::uint32_t Offset, Width;
        const TBytes& From;
    };

    static std::string Hex(std::uint8_t b)
    {
        static const char digits[] = "0123456789ABCDEF";
        return {digits[b >> 4], digits[b & 15]};
    }
    std::string Where(std::size_t i) const
    {
        if (!FLayout) return {};
        const auto [t, n] = VfhLayoutRecordOf(*FLayout, std::uint32_t(i));
        if (t < 0) return {};
        return " (" + FLayout->Tables[std::size_t(t)].Words.One + " " + std::to_string(n) + ")";
    }
    static std::string TextAt(const TBytes& image, std::uint32_t offset, std::uint32_t width)
    {
        const auto begin = image.begin() + offset, end = begin + width;
        return {begin, std::find(begin, end, std::uint8_t(0))};
    }
    static std::size_t Bits(std::uint8_t mask) { return std::size_t(__builtin_popcount(mask)); }

    // The bits a declared field covers in each of its bytes.
    static std::uint8_t FieldMask(const TVfhImageField& f)
    {
        return f.Codec == TVfhFieldCodec::Bits ? std::uint8_t(((1u << f.BitCount) - 1u) << f.Bit) : std::uint8_t(0xFF);
    }
    static bool IsText(const TVfhImageField& f)
    {
        return f.Codec == TVfhFieldCodec::Name || f.Codec == TVfhFieldCodec::Text;
    }
    bool Changed(const TBytes& side, const TVfhImageField& f) const
    {
        if (IsText(f)) return TextAt(side, f.Offset, f.Width) != TextAt(Was(), f.Offset, f.Width);
        const std::uint8_t mask = FieldMask(f);
        for (std::uint32_t i = f.Offset; i < f.End(); ++i)
            if ((side[i] ^ Was()[i]) & mask) return true;
        return false;
    }
    // The field's bits taken from one side (a text: compared as a text).
    void Take(const TVfhImageField& f, const TBytes& from)
    {
        const std::uint8_t mask = FieldMask(f);
        // Taken already, with the record it belongs to.
        bool decided = true;
        for (std::uint32_t i = f.Offset; i < f.End(); ++i) decided &= (mask & ~FDecided[i]) == 0;
        if (decided) return;
        if (IsText(f)) FTexts.push_back({f.Offset, f.Width, from});
        for (std::uint32_t i = f.Offset; i < f.End(); ++i) {
            const std::uint8_t free = std::uint8_t(mask & ~FDecided[i]);
            FDecided[i] |= free;
            if (IsText(f)) continue;
            FValue[i] = std::uint8_t((FValue[i] & ~free) | (from[i] & free));
            FCare[i] |= free;
            FDeclaredBits += Bits(free);
        }
    }
    // A field left to either side.
    void Either(const TVfhImageField& f)
    {
        const std::uint8_t mask = FieldMask(f);
        for (std::uint32_t i = f.Offset; i < f.End(); ++i) {
            const auto free = std::uint8_t(mask & ~FDecided[i]);
            FDecided[i] |= free;
            FEitherBits += Bits(free);
        }
    }
    // A whole record from one side: every byte, or only its declared fields.
    void TakeRecord(const TVfhPanelLayoutTable& t, std::uint32_t n, const TBytes& from, bool fieldsOnly)
    {
        for (const TVfhLayoutField& f : t.Fields) Take(t.Table.Field(n, f.Field), from);
        if (fieldsOnly) return;
        const std::uint32_t start = t.Table.Record(n);
        for (std::uint32_t i = start; i < start + t.Table.RecordSize; ++i) {
            const auto free = std::uint8_t(~FDecided[i]);
            FDecided[i] = 0xFF;
            FValue[i] = std::uint8_t((FValue[i] & ~free) | (from[i] & free));
            FCare[i] |= free;
            FDeclaredBits += Bits(free);
        }
    }

    // A table matched by who its records are; the index of the table whose
    // records a table's belong to (-1: none).
    static bool Matched(const TVfhPanelLayout& layout, std::size_t t)
    {
        const TVfhPanelLayoutTable& table = layout.Tables[t];
        return table.Held && table.Owner.RecordSize == 0 && table.Table.RecordSize != 0 &&
               VfhLayoutRecordOf(layout, table.Table.Offset).first == std::int32_t(t);
    }
    static std::int32_t OwnerOf(const TVfhPanelLayout& layout, std::size_t t)
    {
        const TVfhImageTable& owner = layout.Tables[t].Table.RecordSize ? layout.Tables[t].Owner : TVfhImageTable{0, 0, 0};
        const std::uint32_t count = layout.Tables[t].Table.Count;
        if (owner.RecordSize == 0 || owner.Count == 0 || (count > owner.Count && count % owner.Count != 0)) return -1;
        for (std::size_t o = 0; o < layout.Tables.size(); ++o)
            if (layout.Tables[o].Table == owner && Matched(layout, o))
                return std::int32_t(o);
        return -1;
    }
    // His records the anchors left, paired with the base's between the same
    // anchors; then those left in their own places.
    void Pair(const TVfhPanelLayoutTable& t, std::vector<std::uint32_t>& origin, std::vector<bool>& taken) const
    {
        const std::uint32_t count = t.Table.Count;
        auto held = [&](const TBytes& side, std::uint32_t n) {
            return t.Held(std::span(side).subspan(t.Table.Record(n), t.Table.RecordSize), n);
        };
        const std::vector<std::uint32_t> anchors = origin;
        // Base record b lies between the two anchors around his record h.
        auto between = [&](std::uint32_t h, std::uint32_t b) {
            std::uint32_t before = h - 1, after = h + 1;
            while (before >= 1 && anchors[before - 1] == 0) --before;
            while (after <= count && anchors[after - 1] == 0) ++after;
            return (before == 0 || anchors[before - 1] < b) && (after > count || anchors[after - 1] > b);
        };
        for (std::uint32_t first = 1; first <= count; ++first) {
            if (anchors[first - 1] != 0 || (first > 1 && anchors[first - 2] == 0)) continue;
            std::vector<std::uint32_t> his, its;
            for (std::uint32_t h = first; h <= count && anchors[h - 1] == 0; ++h)
                if (held(FHis, h)) his.push_back(h);
            for (std::uint32_t b = 1; b <= count; ++b)
                if (!taken[b] && held(FBase, b) && between(first, b)) its.push_back(b);
            // The best pairing of his[i..] with its[j..]: pairs, equal bytes,
            // minus the slots between them.
            using TScore = std::tuple<int, int, int>;
            std::map<std::pair<std::size_t, std::size_t>, TScore> memo;
            auto paired = [&](std::size_t i, std::size_t j) {
                int equal = 0;
                for (std::uint32_t x = 0; x < t.Table.RecordSize; ++x)
                    equal += FHis[t.Table.Record(his[i]) + x] == FBase[t.Table.Record(its[j]) + x];
                return TScore{1, equal, -std::abs(int(his[i]) - int(its[j]))};
            };
            std::function<TScore(std::size_t, std::size_t)> best = [&](std::size_t i, std::size_t j) -> TScore {
                if (i == his.size() || j == its.size()) return {0, 0, 0};
                if (auto found = memo.find({i, j}); found != memo.end()) return found->second;
                const auto [p, e, d] = paired(i, j);
                const auto [p2, e2, d2] = best(i + 1, j + 1);
                return memo[{i, j}] = std::max({TScore{p + p2, e + e2, d + d2}, best(i + 1, j), best(i, j + 1)});
            };
            for (std::size_t i = 0, j = 0; i < his.size() && j < its.size();) {
                const auto [p, e, d] = paired(i, j);
                const auto [p2, e2, d2] = best(i + 1, j + 1);
                if (TScore{p + p2, e + e2, d + d2} == best(i, j)) {
                    origin[his[i] - 1] = its[j], taken[its[j]] = true;
                    ++i, ++j;
                } else if (best(i + 1, j) == best(i, j)) {
                    ++i;
                } else {
                    ++j;
                }
            }
        }
        for (std::uint32_t h = 1; h <= count; ++h)
            if (origin[h - 1] == 0 && !taken[h])
                origin[h - 1] = h, taken[h] = true;
    }
    // How many of table t's records each record of its owner o holds: one
    // each of the owner's first where t holds fewer.
    static std::uint32_t PerOwner(const TVfhPanelLayout& layout, std::size_t t, std::size_t o)
    {
        return std::max<std::uint32_t>(1, layout.Tables[t].Table.Count / layout.Tables[o].Table.Count);
    }
    // Where each of his records came from; the base and the panel laid out
    // in his places (a record he made: his own bytes on both).
    void Match(const TVfhPanelLayout& layout)
    {
        FOrigin.assign(layout.Tables.size(), {});
        for (std::size_t ti = 0; ti < layout.Tables.size(); ++ti) {
            const TVfhPanelLayoutTable& t = layout.Tables[ti];
            if (!Matched(layout, ti) || t.Table.End() > FHis.size()) continue;
            auto at = [&](const TBytes& side, std::uint32_t n) { return side.begin() + t.Table.Record(n); };
            auto held = [&](const TBytes& side, std::uint32_t n) {
                return t.Held(std::span(side).subspan(t.Table.Record(n), t.Table.RecordSize), n);
            };
            auto same = [&](std::uint32_t h, std::uint32_t b) {
                return held(FHis, h) && held(FBase, b) && std::equal(at(FHis, h), at(FHis, h) + t.Table.RecordSize, at(FBase, b));
            };
            std::vector<std::uint32_t> origin(t.Table.Count, 0);
            std::vector<bool> taken(t.Table.Count + 1, false);
            for (const auto& [of, records] : FFrom) {
                if (of != t.Table) continue;
                for (std::uint32_t h = 1; h <= t.Table.Count && h <= records.size(); ++h) {
                    const std::uint32_t b = records[h - 1];
                    if (b >= 1 && b <= t.Table.Count && !taken[b] && held(FHis, h) && held(FBase, b))
                        origin[h - 1] = b, taken[b] = true;
                }
            }
            for (std::uint32_t h = 1; h <= t.Table.Count; ++h)
                if (origin[h - 1] == 0 && !taken[h] && same(h, h)) origin[h - 1] = h, taken[h] = true;
            for (std::uint32_t h = 1; h <= t.Table.Count; ++h)
                for (std::uint32_t b = 1; b <= t.Table.Count && origin[h - 1] == 0; ++b)
                    if (!taken[b] && same(h, b)) origin[h - 1] = b, taken[b] = true;
            Pair(t, origin, taken);
            FOrigin[ti] = origin;
        }
        for (std::size_t ti = 0; ti < layout.Tables.size(); ++ti) {
            const std::int32_t o = OwnerOf(layout, ti);
            if (o < 0 || FOrigin[std::size_t(o)].empty()) continue;
            const std::uint32_t k = PerOwner(layout, ti, std::size_t(o));
            FOrigin[ti].resize(layout.Tables[ti].Table.Count);
            for (std::uint32_t n = 1; n <= FOrigin[ti].size(); ++n) {
                const std::uint32_t b = FOrigin[std::size_t(o)][(n - 1) / k];
                const std::uint32_t from = b == 0 ? 0 : (b - 1) * k + (n - 1) % k + 1;
                FOrigin[ti][n - 1] = from <= FOrigin[ti].size() ? from : 0;
            }
        }
        FWas = FBase;
        FIts = FPanel;
        for (std::size_t ti = 0; ti < FOrigin.size(); ++ti) {
            const TVfhImageTable& table = layout.Tables[ti].Table;
            for (std::uint32_t h = 1; h <= FOrigin[ti].size(); ++h) {
                const std::uint32_t b = FOrigin[ti][h - 1];
                if (b == h) continue;
                const auto to = std::ptrdiff_t(table.Record(h));
                const bool his = b == 0;
                const auto from = std::ptrdiff_t(table.Record(his ? h : b));
                std::copy_n((his ? FHis : FBase).begin() + from, table.RecordSize, FWas.begin() + to);
                std::copy_n((his ? FHis : FPanel).begin() + from, table.RecordSize, FIts.begin() + to);
            }
        }
        FMoved = true;
    }
    bool Moved(std::size_t t, std::uint32_t n) const
    {
        return t < FOrigin.size() && n <= FOrigin[t].size() && n >= 1 && FOrigin[t][n - 1] != n;
    }
    // A field holding a code, which a moved record's user takes along.
    bool CodeOf(const TVfhPanelLayoutTable& t, const TVfhLayoutField& f) const
    {
        if (f.Show == TVfhFieldShow::Code) return true;
        for (const auto& [table, code] : FLayout->Hidden)
            if (table.Offset == t.Table.Offset && code.Offset == f.Field.Offset && code.Width == f.Field.Width)
                return true;
        return false;
    }
    // The records of other tables that belong to record n of table `ti`,
    // each given the same way.
    template <class Each>
    void Owned(std::size_t ti, std::uint32_t n, Each&& each)
    {
        for (std::size_t oi = 0; oi < FLayout->Tables.size(); ++oi) {
            if (OwnerOf(*FLayout, oi) != std::int32_t(ti)) continue;
            const TVfhPanelLayoutTable& owned = FLayout->Tables[oi];
            if (owned.Table.End() > FHis.size()) continue;
            const std::uint32_t k = PerOwner(*FLayout, oi, ti);
            for (std::uint32_t m = (n - 1) * k + 1; m <= n * k && m <= owned.Table.Count; ++m) each(owned, m);
        }
    }

    void Reckon(const TVfhPanelLayout& layout)
    {
        FLayout = &layout;
        // The records that belong to another's after their owners', which
        // may decide them whole, wherever the layout lists them.
        std::vector<std::size_t> order;
        for (int owned = 0; owned < 2; ++owned)
            for (std::size_t ti = 0; ti < layout.Tables.size(); ++ti)
                if ((OwnerOf(layout, ti) >= 0) == (owned == 1)) order.push_back(ti);
        for (const std::size_t ti : order) {
            const TVfhPanelLayoutTable& t = layout.Tables[ti];
            if (t.Table.RecordSize == 0 || t.Table.End() > FBase.size()) continue;
            for (std::uint32_t n = 1; n <= t.Table.Count; ++n) {
                const std::uint32_t start = t.Table.Record(n);
                // A record lies in the first table that holds it.
                if (VfhLayoutRecordOf(layout, start).first != std::int32_t(ti)) continue;
                if (t.Held) {
                    // Held as the record it came from is held.
                    const std::uint32_t from = ti < FOrigin.size() && n <= FOrigin[ti].size() && FOrigin[ti][n - 1]
                                                   ? FOrigin[ti][n - 1]
                                                   : n;
                    auto held = [&](const TBytes& side, std::uint32_t as) {
                        return t.Held(std::span(side).subspan(start, t.Table.RecordSize), as);
                    };
                    const bool was = held(Was(), from), its = held(Its(), from), here = held(FHis, n);
                    const bool same = std::equal(Its().begin() + start, Its().begin() + start + t.Table.RecordSize,
                                                 FHis.begin() + start);
                    if (was && !here) {
                        TakeRecord(t, n, FHis, true);
                        Owned(ti, n, [&](const TVfhPanelLayoutTable& o, std::uint32_t m) { TakeRecord(o, m, FHis, true); });
                        continue;
                    }
                    if (was != its && here == was) {
                        TakeRecord(t, n, Its(), false);
                        Owned(ti, n, [&](const TVfhPanelLayoutTable& o, std::uint32_t m) { TakeRecord(o, m, Its(), false); });
                        continue;
                    }
                    if (!was && its && here && !same) {
                        // A field he left as the free record had it holds
                        // nothing of his: the generation may fill it from
                        // the panel (a module's serial, which no
                        // configuration holds), and either value is right.
                        auto hisOrEither = [&](const TVfhPanelLayoutTable& o, std::uint32_t m) {
                            for (const TVfhLayoutField& f : o.Fields) {
                                const TVfhImageField field = o.Table.Field(m, f.Field);
                                if (Changed(FHis, field)) Take(field, FHis);
                                else Either(field);
                            }
                        };
                        hisOrEither(t, n);
                        Owned(ti, n, hisOrEither);
                        continue;
                    }
                }
                for (const TVfhLayoutField& f : t.Fields) {
                    const TVfhImageField field = t.Table.Field(n, f.Field);
                    const bool his = Changed(FHis, field) || !Changed(Its(), field) || (Moved(ti, n) && CodeOf(t, f));
                    Take(field, his ? FHis : Its());
                }
            }
        }
    }

    // The record a byte lies in (its table and number; outside every table:
    // none), for the runs of undeclared bytes.
    std::pair<std::int32_t, std::uint32_t> RecordOf(const TVfhPanelLayout* layout, std::size_t i) const
    {
        return layout ? VfhLayoutRecordOf(*layout, std::uint32_t(i)) : std::pair<std::int32_t, std::uint32_t>{-1, 0};
    }
    void Undeclared(const TVfhPanelLayout* layout)
    {
        for (std::size_t from = 0; from < FBase.size();) {
            if (FDecided[from] == 0xFF) {
                ++from;
                continue;
            }
            // A run of bytes with undeclared bits, in one record.
            const auto record = RecordOf(layout, from);
            std::size_t to = from;
            bool his = false;
            while (to < FBase.size() && FDecided[to] != 0xFF && RecordOf(layout, to) == record) {
                his |= ((FHis[to] ^ Was()[to]) & ~FDecided[to]) != 0;
                ++to;
            }
            for (std::size_t i = from; i < to; ++i) {
                const auto free = std::uint8_t(~FDecided[i]);
                const auto byHim = std::uint8_t((FHis[i] ^ Was()[i]) & free);
                const auto onlyIt = std::uint8_t((Its()[i] ^ Was()[i]) & free & ~byHim);
                const auto judged = std::uint8_t(his ? free & ~onlyIt : free);
                FValue[i] = std::uint8_t((FValue[i] & ~free) | (FHis[i] & byHim) | (Its()[i] & onlyIt) |
                                         (Was()[i] & free & ~byHim & ~onlyIt));
                FCare[i] |= judged;
                FJudgedBits += Bits(judged);
                FEitherBits += Bits(std::uint8_t(free & ~judged));
            }
            from = to;
        }
    }

    // The base and the panel in his places (themselves until matched).
    const TBytes& Was() const { return FMoved ? FWas : FBase; }
    const TBytes& Its() const { return FMoved ? FIts : FPanel; }

    const TVfhPanelLayout* FLayout = nullptr;
    const TBytes &FBase, &FPanel, &FHis;
    const TRecordsFrom FFrom;
    TBytes FWas, FIts;
    bool FMoved = false;
    std::vector<std::vector<std::uint32_t>> FOrigin;
    TBytes FValue, FCare, FDecided;
    std::vector<TText> FTexts;
    std::size_t FDeclaredBits = 0, FJudgedBits = 0, FEitherBits = 0;
};

} // namespace Vek::Testing
