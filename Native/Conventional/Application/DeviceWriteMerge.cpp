// The three-way merge of a write over the connected panel: the image
// generated from the configuration, weighed against the base and the
// panel's image read for the write, record by record, each record of a
// declared table against the base's and the panel's record it came from.
// The rule is stated where the device images open (DeviceImages.h).
#include "Native/Conventional/Application/DeviceWriteMerge.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/MemoryLayout.h"

namespace Vek {

// The passes live in a namespace of their own: a unity build puts this file
// beside the device images' own helpers.
namespace VfhWriteMerge {
namespace {

using TBytes = std::vector<std::uint8_t>;
// A record of a declared table: the table's index in the layout, and its
// number (1..Count).
using TRecordKey = std::pair<std::int32_t, std::uint32_t>;

// Units in the image's order, a byte's bit fields by their bits.
bool UnitBefore(const TVfhImageUnit& a, const TVfhImageUnit& b)
{
    return a.Offset != b.Offset ? a.Offset < b.Offset : a.Mask < b.Mask;
}

// Two images differ in a field: in its bits, or for a name or a text in
// what comes up to its terminator (what follows it is leftover bytes).
bool Differs(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, const TVfhImageUnit& unit)
{
    if (unit.Text) {
        const auto textOf = [&](std::span<const std::uint8_t> image) {
            const auto field = image.subspan(unit.Offset, unit.Width);
            return std::span(field.begin(), std::find(field.begin(), field.end(), std::uint8_t(0)));
        };
        const auto x = textOf(a), y = textOf(b);
        return !std::equal(x.begin(), x.end(), y.begin(), y.end());
    }
    for (std::uint32_t i = unit.Offset; i < unit.End(); ++i)
        if ((a[i] ^ b[i]) & unit.Mask) return true;
    return false;
}

TBytes BytesOf(std::span<const std::uint8_t> image, const TVfhImageUnit& unit)
{
    TBytes bytes(image.begin() + unit.Offset, image.begin() + unit.End());
    if (unit.Width == 1)
        for (std::uint8_t& b : bytes) b &= unit.Mask;
    return bytes;
}

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::uint8_t MaskOf(const TVfhImageField& field)
{
    if (field.Codec != TVfhFieldCodec::Bits || field.Width != 1) return 0xFF;
    return std::uint8_t(((1u << field.BitCount) - 1) << field.Bit);
}

TVfhImageUnit UnitOf(const TVfhImageField& at, const TVfhImageField& field)
{
    return {at.Offset, at.Width, MaskOf(field), field.Codec == TVfhFieldCodec::Name || field.Codec == TVfhFieldCodec::Text};
}

// The fields of the connected panel's devices (modules, radio devices, key
// fobs) a write of a configuration from elsewhere replaces.
void NoteReplacedDevices(TVfhDeviceImageBase& base, std::uint16_t typeId, std::span<const std::uint8_t> image)
{
    // A new configuration is its own: only another panel's devices are news.
    if (!base.OriginKnown || VfhSamePanel(base.Origin, base.Panel)) return;
    const TVfhPanelLayout* layout = VfhPanelLayoutOf(typeId);
    if (!layout) return;
    for (std::size_t t = 0; t < layout->Tables.size(); ++t) {
        const TVfhPanelLayoutTable& table = layout->Tables[t];
        if (!table.Devices || table.Table.End() > image.size()) continue;
        for (std::uint32_t n = 1; n <= table.Table.Count; ++n) {
            const TVfhImageField record = table.Table.Whole(n);
            if (std::equal(image.begin() + record.Offset, image.begin() + record.End(),
                           base.Image.begin() + record.Offset))
                continue;
            TVfhPanelChange change;
            change.Unit = {record.Offset, record.Width, 0xFF};
            change.Table = std::int32_t(t);
            change.Record = n;
            change.Panel = BytesOf(base.Image, change.Unit);
            change.Here = BytesOf(image, change.Unit);
            base.Notes.Replaced.push_back(std::move(change));
        }
    }
}

// A unit of the comparison, with its place in the layout.
struct TWeighUnit {
    TVfhImageUnit Unit;
    std::int32_t Table = -1;
    std::uint32_t Record = 0;
    std::int32_t Field = -1;
};

// The units a write is weighed by: each declared field of each record of
// the layout's tables; then the fields the generation wrote, cut at the
// records' edges, where no declared field covers them; then a byte each
// (its bits no field covers) where the write would change it. A unit never
// crosses a record, so that what the technician did to one record is never
// weighed with what the panel did to the next.
std::vector<TWeighUnit> WeighUnits(const TVfhPanelLayout* layout, const std::vector<TVfhImageUnit>& written,
                                   std::span<const std::uint8_t> image, std::span<const std::uint8_t> panel)
{
    const std::size_t size = image.size();
    std::vector<TWeighUnit> all;
    std::vector<std::uint8_t> covered(size, 0);
    auto placed = [&](std::uint32_t offset) -> TRecordKey {
        return layout ? VfhLayoutRecordOf(*layout, offset) : TRecordKey{-1, 0};
    };
    if (layout) {
        for (std::size_t t = 0; t < layout->Tables.size(); ++t) {
            const TVfhPanelLayoutTable& table = layout->Tables[t];
            if (table.Fields.empty() || table.Table.End() > size) continue;
            for (std::uint32_t n = 1; n <= table.Table.Count; ++n) {
                for (std::size_t f = 0; f < table.Fields.size(); ++f) {
                    const TVfhImageField& field = table.Fields[f].Field;
                    if (!field.FitsIn(table.Table.RecordSize)) continue;
                    const TVfhImageField at = table.Table.Field(n, field);
                    TWeighUnit unit;
                    unit.Unit = UnitOf(at, field);
                    bool clash = false;
                    for (std::uint32_t i = at.Offset; i < at.End(); ++i) clash |= (covered[i] & unit.Unit.Mask) != 0;
                    // Two declarations over one bit: the first holds it.
                    if (clash) continue;
                    for (std::uint32_t i = at.Offset; i < at.End(); ++i) covered[i] |= unit.Unit.Mask;
                    unit.Table = std::int32_t(t);
                    unit.Record = n;
                    unit.Field = std::int32_t(f);
                    all.push_back(unit);
                }
            }
        }
    }
    // The end of the piece of [from, to) that lies in one record, or outside
    // every table up to the next one.
    auto pieceEnd = [&](std::uint32_t from, std::uint32_t to) {
        const auto [t, n] = placed(from);
        if (t >= 0) {
            const TVfhImageTable& table = layout->Tables[std::size_t(t)].Table;
            return std::min(to, table.Offset + table.RecordSize * n);
        }
        std::uint32_t end = to;
        if (layout)
            for (const TVfhPanelLayoutTable& table : layout->Tables)
                if (table.Table.Offset > from && table.Table.Offset < end) end = table.Table.Offset;
        return end;
    };
    for (const TVfhImageUnit& unit : written) {
        if (unit.End() > size) continue;
        for (std::uint32_t from = unit.Offset; from < unit.End();) {
            const std::uint32_t to = pieceEnd(from, unit.End());
            const auto [t, n] = placed(from);
            bool clash = false;
            for (std::uint32_t i = from; i < to; ++i) clash |= (covered[i] & unit.Mask) != 0;
            if (!clash) {
                TWeighUnit piece;
                piece.Unit = {from, to - from, unit.Mask, unit.Text && from == unit.Offset && to == unit.End()};
                piece.Table = t;
                piece.Record = n;
                for (std::uint32_t i = from; i < to; ++i) covered[i] |= unit.Mask;
                all.push_back(piece);
            } else {
                for (std::uint32_t i = from; i < to; ++i) {
                    const std::uint8_t mask = std::uint8_t(unit.Mask & ~covered[i]);
                    if (mask == 0) continue;
                    covered[i] |= mask;
                    all.push_back({{i, 1, mask}, t, n, -1});
                }
            }
            from = to;
        }
    }
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint8_t mask = std::uint8_t(~covered[i]);
        if (mask != 0 && ((image[i] ^ panel[i]) & mask) != 0) {
            const auto [t, n] = placed(i);
            all.push_back({{i, 1, mask}, t, n, -1});
        }
    }
    std::sort(all.begin(), all.end(), [](const TWeighUnit& a, const TWeighUnit& b) { return UnitBefore(a.Unit, b.Unit); });
    return all;
}

// A declared table whose records come and go (a number set or not, a user
// in use, a device in its slot), and which first holds its bytes: its
// records are matched by who they are.
bool Movable(const TVfhPanelLayout& layout, std::size_t t, std::size_t size)
{
    const TVfhPanelLayoutTable& table = layout.Tables[t];
    return table.Held && table.Owner.RecordSize == 0 && table.Table.RecordSize != 0 && table.Table.Count != 0 &&
           table.Table.End() <= size && VfhLayoutRecordOf(layout, table.Table.Offset).first == std::int32_t(t);
}

// The table a table's records belong to (its index, -1: none), and how many
// of its records each of the owner's holds. A table of fewer records than its
// owner's holds one for each of the owner's first (the phones of a radio
// panel's first users).
std::pair<std::int32_t, std::uint32_t> OwnerOf(const TVfhPanelLayout& layout, std::size_t t, std::size_t size)
{
    const TVfhPanelLayoutTable& table = layout.Tables[t];
    const TVfhImageTable& owner = table.Owner;
    if (owner.RecordSize == 0 || owner.Count == 0 || table.Table.RecordSize == 0 || table.Table.End() > size ||
        (table.Table.Count > owner.Count && table.Table.Count % owner.Count != 0) ||
        VfhLayoutRecordOf(layout, table.Table.Offset).first != std::int32_t(t))
        return {-1, 0};
    for (std::size_t o = 0; o < layout.Tables.size(); ++o)
        if (layout.Tables[o].Table == owner && Movable(layout, o, size))
            return {std::int32_t(o), std::max<std::uint32_t>(1, table.Table.Count / owner.Count)};
    return {-1, 0};
}

// The code fields of a table's records: those it shows as codes, and the
// layout's hidden ones.
std::vector<TVfhImageField> CodeFields(const TVfhPanelLayout& layout, const TVfhPanelLayoutTable& table)
{
    std::vector<TVfhImageField> codes;
    auto add = [&](const TVfhImageField& field) {
        const bool known = std::any_of(codes.begin(), codes.end(), [&](const TVfhImageField& c) {
            return c.Offset == field.Offset && c.Width == field.Width;
        });
        if (!known) codes.push_back(field);
    };
    for (const TVfhLayoutField& declared : table.Fields)
        if (declared.Show == TVfhFieldShow::Code) add(declared.Field);
    for (const auto& [hidden, code] : layout.Hidden)
        if (hidden.Offset == table.Table.Offset) add(code);
    return codes;
}

// One write's weighing: the configuration's image as generated (the
// technician's), and the base and the panel as they hold each record the
// configuration's came from, in the configuration's places, so that every
// pass compares a record with itself.
struct TWeighing {
    TWeighing(TVfhDeviceImageBase& base, const TVfhPanelLayout* layout, std::span<std::uint8_t> image)
        : Base(base), Layout(layout), Image(image)
    {
    }

    TVfhDeviceImageBase& Base;
    const TVfhPanelLayout* Layout;
    // The image being written: the configuration's, the panel's bytes put
    // back where the technician agreed to keep them.
    std::span<std::uint8_t> Image;
    bool Keep = false;
    TBytes Here, Was, Panel;
    // 1 for each byte of Was nobody knows.
    TBytes Unknown;
    // Per table of the layout: the record of the base and the panel each
    // configuration record came from (0: none, the technician's new one);
    // empty where every record stands where it stood.
    std::vector<std::vector<std::uint32_t>> Origin;
    std::vector<TWeighUnit> Units;
    // Records whose fate was weighed whole, and those the panel's bytes went
    // back into.
    std::vector<TRecordKey> Decided, Touched;
    // Records the panel freed since that the configuration holds.
    std::vector<TRecordKey> FreedOnPanel;
    bool Kept = false;
    // The bits the generation wrote, per byte; empty where it said every bit.
    TBytes Said;

    // What the generation left unsaid is the base's, as the record the
    // configuration's came from holds it.
    void HereSaysTheBase()
    {
        for (std::size_t i = 0; i < Said.size(); ++i)
            Here[i] = std::uint8_t((Here[i] & Said[i]) | (Was[i] & ~Said[i]));
    }
    std::uint32_t OriginOf(std::int32_t t, std::uint32_t n) const
    {
        if (t < 0 || std::size_t(t) >= Origin.size() || Origin[std::size_t(t)].empty() || n == 0 ||
            n > Origin[std::size_t(t)].size())
            return n;
        return Origin[std::size_t(t)][n - 1];
    }
    bool UnknownIn(const TVfhImageUnit& unit) const
    {
        for (std::uint32_t i = unit.Offset; i < unit.End(); ++i)
            if (Unknown[i] != 0) return true;
        return false;
    }
    TVfhPanelChange ChangeOf(const TWeighUnit& unit) const
    {
        TVfhPanelChange change;
        change.Unit = unit.Unit;
        change.ChangedHere = Differs(Here, Was, unit.Unit);
        change.Table = unit.Table;
        change.Record = unit.Record;
        change.Field = unit.Field;
        change.Was = BytesOf(Was, unit.Unit);
        change.Panel = BytesOf(Panel, unit.Unit);
        change.Here = BytesOf(Here, unit.Unit);
        const std::uint32_t from = OriginOf(unit.Table, unit.Record);
        change.PanelRecord = from != unit.Record ? from : 0;
        return change;
    }
    // The one way the panel's bytes go back into the image: the bits of a
    // unit of a record, as the panel holds the record the configuration's
    // came from.
    void KeepPanel(const TVfhImageUnit& unit, TRecordKey record)
    {
        if (!Keep) return;
        for (std::uint32_t i = unit.Offset; i < unit.End(); ++i)
            Image[i] = std::uint8_t((Image[i] & ~unit.Mask) | (Panel[i] & unit.Mask));
        Kept = true;
        Touched.push_back(record);
    }
    // A field the technician's value wins is his as a whole: the bits of it
    // his generation left (a list his output's type no longer writes) are
    // the base's, as he saw them, not the panel's it was generated over.
    void TakeHere(const TVfhImageUnit& unit)
    {
        for (std::uint32_t i = unit.Offset; i < unit.End(); ++i)
            Image[i] = std::uint8_t((Image[i] & ~unit.Mask) | (Here[i] & unit.Mask));
    }
    void KeepPanelRecord(TRecordKey record)
    {
        const TVfhImageField whole = Layout->Tables[std::size_t(record.first)].Table.Whole(record.second);
        KeepPanel({whole.Offset, whole.Width, 0xFF}, record);
    }
    // The units of one record, in the image's order.
    std::vector<const TWeighUnit*> UnitsOf(TRecordKey record) const
    {
        std::vector<const TWeighUnit*> of;
        for (const TWeighUnit& unit : Units)
            if (unit.Table == record.first && unit.Record == record.second) of.push_back(&unit);
        return of;
    }
    bool IsDecided(const TWeighUnit& unit) const
    {
        return unit.Table >= 0 &&
               std::find(Decided.begin(), Decided.end(), TRecordKey{unit.Table, unit.Record}) != Decided.end();
    }
};

// Where the configuration's records of one table came from, as a diff
// lines two versions of a list up: first the records it holds as the base
// held them (anchors), each in its own place first, else the first such
// base record left; then, between two anchors, each record he edited pairs
// in order with a held base record left between the same anchors (a list
// closed up after a deletion, and the record behind it edited), the most
// alike where there are more of those than of his, the nearer to his slot
// where two are as alike; then a record left takes the base's in its own
// slot while nobody took that. Anything else is his own (0). Before all of
// that, a record the model knows the base's record of (`from`, 0: not
// known) is that record, whatever it holds: a module renumbered, and a new
// one put where it stood, are alike in bytes.
std::vector<std::uint32_t> AlignRecords(std::span<const std::uint8_t> here, std::span<const std::uint8_t> known,
                                        const TVfhPanelLayoutTable& declared, std::span<const std::uint32_t> from)
{
    const TVfhImageTable& table = declared.Table;
    const std::uint32_t count = table.Count;
    auto record = [&](std::span<const std::uint8_t> image, std::uint32_t n) {
        return image.subspan(table.Record(n), table.RecordSize);
    };
    std::vector<bool> hereHeld(count + 1, false), baseHeld(count + 1, false);
    for (std::uint32_t n = 1; n <= count; ++n) {
        hereHeld[n] = declared.Held(record(here, n), n);
        baseHeld[n] = declared.Held(record(known, n), n);
    }
    auto same = [&](std::uint32_t h, std::uint32_t b) {
        return hereHeld[h] && baseHeld[b] && SameBytes(record(here, h), record(known, b));
    };
    std::vector<std::uint32_t> origin(count, 0);
    std::vector<bool> used(count + 1, false);
    for (std::uint32_t h = 1; h <= count && h <= from.size(); ++h) {
        const std::uint32_t b = from[h - 1];
        if (b >= 1 && b <= count && !used[b] && hereHeld[h] && baseHeld[b]) origin[h - 1] = b, used[b] = true;
    }
    for (std::uint32_t h = 1; h <= count; ++h)
        if (origin[h - 1] == 0 && !used[h] && same(h, h)) origin[h - 1] = h, used[h] = true;
    for (std::uint32_t h = 1; h <= count; ++h)
        for (std::uint32_t b = 1; b <= count && origin[h - 1] == 0; ++b)
            if (!used[b] && same(h, b)) origin[h - 1] = b, used[b] = true;
    // The base records between the two anchors around each record of his,
    // (lo, hi): a user renumbered far off is no bound for the records he
    // passed over.
    std::vector<std::uint32_t> lo(count + 1, 0), hi(count + 1, count + 1);
    for (std::uint32_t h = 1, bound = 0; h <= count; ++h) {
        lo[h] = bound;
        if (origin[h - 1] != 0) bound = origin[h - 1];
    }
    for (std::uint32_t h = count, bound = count + 1; h >= 1; --h) {
        hi[h] = bound;
        if (origin[h - 1] != 0) bound = origin[h - 1];
    }
    // Between two anchors: his held records left and the base's, paired in
    // order, as many as can be, the most alike, the nearest.
    struct TScore {
        std::uint32_t Pairs = 0, Alike = 0, Far = 0;
        bool operator<(const TScore& o) const { return std::tie(Pairs, Alike, o.Far) < std::tie(o.Pairs, o.Alike, Far); }
        bool operator==(const TScore& o) const = default;
    };
    for (std::uint32_t from = 1; from <= count;) {
        std::uint32_t to = from;
        while (to <= count && origin[to - 1] == 0) ++to;
        std::vector<std::uint32_t> his, its;
        for (std::uint32_t h = from; h < to; ++h)
            if (hereHeld[h]) his.push_back(h);
        if (from < to)
            for (std::uint32_t b = lo[from] + 1; b < hi[from]; ++b)
                if (!used[b] && baseHeld[b]) its.push_back(b);
        from = to + 1;
        if (his.empty() || its.empty()) continue;
        const std::size_t k = his.size(), m = its.size();
        auto pair = [&](std::size_t i, std::size_t j) {
            const auto a = record(here, his[i]), b = record(known, its[j]);
            TScore score{1, 0, his[i] > its[j] ? his[i] - its[j] : its[j] - his[i]};
            for (std::size_t x = 0; x < a.size(); ++x) score.Alike += a[x] == b[x];
            return score;
        };
        auto plus = [](TScore a, const TScore& b) {
            a.Pairs += b.Pairs, a.Alike += b.Alike, a.Far += b.Far;
            return a;
        };
        // best[i][j]: the best pairing of his records from i on with the
        // base's from j on.
        std::vector<std::vector<TScore>> best(k + 1, std::vector<TScore>(m + 1));
        for (std::size_t i = k; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                best[i][j] = std::max({best[i + 1][j], best[i][j + 1], plus(pair(i, j), best[i + 1][j + 1])});
        for (std::size_t i = 0, j = 0; i < k && j < m;) {
            if (best[i][j] == plus(pair(i, j), best[i + 1][j + 1])) {
                origin[his[i] - 1] = its[j], used[its[j]] = true;
                ++i, ++j;
            } else if (best[i][j] == best[i + 1][j]) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    for (std::uint32_t h = 1; h <= count; ++h)
        if (origin[h - 1] == 0 && !used[h])
            origin[h - 1] = h, used[h] = true;
    return origin;
}

// Which record of the base each record of the configuration came from, table
// by table (AlignRecords), the records of another table's going with their
// owner's. The base and the panel are then laid out in the configuration's
// places.
void MatchRecords(TWeighing& w, std::span<const std::uint8_t> known, std::span<const std::uint8_t> panel)
{
    if (!w.Layout) return;
    const std::size_t size = w.Here.size();
    w.Origin.assign(w.Layout->Tables.size(), {});
    const TBytes unknown = w.Unknown;
    for (std::size_t t = 0; t < w.Layout->Tables.size(); ++t) {
        if (!Movable(*w.Layout, t, size)) continue;
        const TVfhImageTable& table = w.Layout->Tables[t].Table;
        std::span<const std::uint32_t> from;
        for (const auto& [of, records] : w.Base.Notes.RecordsFrom)
            if (of == table) from = records;
        std::vector<std::uint32_t> origin = AlignRecords(w.Here, known, w.Layout->Tables[t], from);
        bool moved = false;
        for (std::uint32_t h = 1; h <= origin.size(); ++h) moved |= origin[h - 1] != h;
        if (moved) w.Origin[t] = std::move(origin);
    }
    // A user's name and phones go with him, a number's flags with it.
    for (std::size_t t = 0; t < w.Layout->Tables.size(); ++t) {
        const auto [o, k] = OwnerOf(*w.Layout, t, size);
        if (o < 0 || w.Origin[std::size_t(o)].empty()) continue;
        const std::vector<std::uint32_t>& owner = w.Origin[std::size_t(o)];
        std::vector<std::uint32_t>& origin = w.Origin[t];
        origin.resize(w.Layout->Tables[t].Table.Count);
        for (std::uint32_t n = 1; n <= origin.size(); ++n) {
            const std::uint32_t b = owner[(n - 1) / k];
            const std::uint32_t from = b == 0 ? 0 : (b - 1) * k + (n - 1) % k + 1;
            // One who came from past the table's records had none of it.
            origin[n - 1] = from <= origin.size() ? from : 0;
        }
    }
    for (std::size_t t = 0; t < w.Origin.size(); ++t) {
        const TVfhImageTable& table = w.Layout->Tables[t].Table;
        for (std::uint32_t h = 1; h <= w.Origin[t].size(); ++h) {
            const std::uint32_t b = w.Origin[t][h - 1];
            if (b == h) continue;
            const std::uint32_t to = table.Record(h);
            if (b != 0) {
                const std::uint32_t from = table.Record(b);
                std::copy_n(known.begin() + from, table.RecordSize, w.Was.begin() + to);
                std::copy_n(panel.begin() + from, table.RecordSize, w.Panel.begin() + to);
                std::copy_n(unknown.begin() + from, table.RecordSize, w.Unknown.begin() + to);
            } else {
                // The technician's own: nothing of the base's or the
                // panel's weighs against it.
                std::copy_n(w.Here.begin() + to, table.RecordSize, w.Was.begin() + to);
                std::copy_n(w.Here.begin() + to, table.RecordSize, w.Panel.begin() + to);
                std::fill_n(w.Unknown.begin() + to, table.RecordSize, std::uint8_t(0));
            }
        }
    }
}

// The records of the base no configuration record came from: the
// technician removed them. One the panel changed since is named with what
// it changed; its removal stands whatever the answer.
void WeighRemovedRecords(TWeighing& w, std::span<const std::uint8_t> known, std::span<const std::uint8_t> panel)
{
    for (std::size_t t = 0; t < w.Origin.size(); ++t) {
        const std::vector<std::uint32_t>& origin = w.Origin[t];
        if (origin.empty()) continue;
        const TVfhPanelLayoutTable& declared = w.Layout->Tables[t];
        const TVfhImageTable& table = declared.Table;
        if (!Movable(*w.Layout, t, w.Here.size())) continue;
        for (std::uint32_t b = 1; b <= table.Count; ++b) {
            if (std::find(origin.begin(), origin.end(), b) != origin.end()) continue;
            const TVfhImageField whole = table.Whole(b);
            const auto was = known.subspan(whole.Offset, whole.Width), now = panel.subspan(whole.Offset, whole.Width);
            if (!declared.Held(was, b) || !declared.Held(now, b) || SameBytes(was, now)) continue;
            TVfhRecordChange change;
            change.Table = std::int32_t(t);
            change.Record = b;
            change.Fate = TVfhRecordFate::RemovedHere;
            for (std::size_t f = 0; f < declared.Fields.size(); ++f) {
                const TVfhImageField& field = declared.Fields[f].Field;
                if (!field.FitsIn(table.RecordSize)) continue;
                const TVfhImageUnit unit = UnitOf(table.Field(b, field), field);
                if (!Differs(panel, known, unit)) continue;
                TVfhPanelChange fieldChange;
                fieldChange.Unit = unit;
                fieldChange.Table = std::int32_t(t);
                fieldChange.Record = b;
                fieldChange.Field = std::int32_t(f);
                fieldChange.Was = BytesOf(known, unit);
                fieldChange.Panel = BytesOf(panel, unit);
                // Removed: the record as the configuration holds it nowhere.
                fieldChange.Here = fieldChange.Was;
                change.Fields.push_back(std::move(fieldChange));
            }
            w.Base.Notes.Records.push_back(std::move(change));
        }
    }
}

// A free record the keypad took since, into which the configuration puts a
// record from elsewhere (moved there, or his new one): the write puts his
// over the keypad's whatever the answer, and says so, as of a record both
// took. The record his came from is weighed where he put it.
void WeighFreeRecordsTakenOnBoth(TWeighing& w, std::span<const std::uint8_t> known, std::span<const std::uint8_t> panel)
{
    for (std::size_t t = 0; t < w.Origin.size(); ++t) {
        const std::vector<std::uint32_t>& origin = w.Origin[t];
        if (origin.empty() || !Movable(*w.Layout, t, w.Here.size())) continue;
        const TVfhPanelLayoutTable& declared = w.Layout->Tables[t];
        const TVfhImageTable& table = declared.Table;
        for (std::uint32_t n = 1; n <= table.Count; ++n) {
            if (origin[n - 1] == n || std::find(origin.begin(), origin.end(), n) != origin.end()) continue;
            const TVfhImageField whole = table.Whole(n);
            auto held = [&](std::span<const std::uint8_t> image) {
                return declared.Held(image.subspan(whole.Offset, whole.Width), n);
            };
            if (held(known) || !held(panel) || !held(w.Here)) continue;
            TVfhRecordChange change;
            change.Table = std::int32_t(t);
            change.Record = n;
            change.Fate = TVfhRecordFate::AddedBoth;
            w.Base.Notes.Records.push_back(std::move(change));
        }
    }
}

// Records held or free on one side only are weighed whole: no default ever
// leaves half of one person's record with another's.
void WeighHeldRecords(TWeighing& w)
{
    if (!w.Layout) return;
    const std::span<const std::uint8_t> was(w.Was), panel(w.Panel), here(w.Here);
    // The records that belong to one decided whole go with it: the panel's
    // where the panel's record is kept, the technician's otherwise.
    auto owned = [&](TRecordKey key, bool panelKept) {
        for (std::size_t t = 0; t < w.Layout->Tables.size(); ++t) {
            const auto [o, k] = OwnerOf(*w.Layout, t, here.size());
            if (o != key.first) continue;
            const std::uint32_t count = w.Layout->Tables[t].Table.Count;
            for (std::uint32_t n = (key.second - 1) * k + 1; n <= key.second * k && n <= count; ++n) {
                w.Decided.push_back({std::int32_t(t), n});
                if (panelKept) w.KeepPanelRecord({std::int32_t(t), n});
            }
        }
    };
    for (std::size_t t = 0; t < w.Layout->Tables.size(); ++t) {
        const TVfhPanelLayoutTable& table = w.Layout->Tables[t];
        if (!table.Held || table.Table.End() > here.size()) continue;
        for (std::uint32_t n = 1; n <= table.Table.Count; ++n) {
            if (std::find(w.Decided.begin(), w.Decided.end(), TRecordKey{std::int32_t(t), n}) != w.Decided.end())
                continue;
            const TVfhImageField record = table.Table.Whole(n);
            auto bytes = [&](std::span<const std::uint8_t> of) { return of.subspan(record.Offset, record.Width); };
            // Held as the record it came from is held.
            const std::uint32_t from = w.OriginOf(std::int32_t(t), n);
            const std::uint32_t as = from == 0 ? n : from;
            const bool wasHeld = table.Held(bytes(was), as);
            const bool panelHeld = table.Held(bytes(panel), as);
            const bool hereHeld = table.Held(bytes(here), n);
            if (wasHeld == panelHeld && wasHeld == hereHeld) continue;
            const auto b = bytes(here), p = bytes(panel), wb = bytes(was);
            const bool panelChanged = !SameBytes(p, wb);
            const bool hereChanged = !SameBytes(b, wb);
            TVfhRecordChange change;
            change.Table = std::int32_t(t);
            change.Record = n;
            change.PanelRecord = from != n ? from : 0;
            const TRecordKey key{change.Table, n};
            // The fields the side that did not decide the record changed.
            auto fieldsChangedBy = [&](std::span<const std::uint8_t> side) {
                for (const TWeighUnit* unit : w.UnitsOf(key))
                    if (Differs(side, was, unit->Unit)) change.Fields.push_back(w.ChangeOf(*unit));
            };
            if (wasHeld && !hereHeld) {
                // The technician removed it: every field of it is his.
                w.Decided.push_back(key);
                owned(key, false);
                if (!panelHeld || !panelChanged) continue;
                change.Fate = TVfhRecordFate::RemovedHere;
                fieldsChangedBy(panel);
            } else if (wasHeld && !panelHeld) {
                // Removed at the panel: the removal stands by default.
                w.Decided.push_back(key);
                change.Fate = TVfhRecordFate::RemovedOnPanel;
                fieldsChangedBy(here);
                w.FreedOnPanel.push_back(key);
                w.KeepPanelRecord(key);
                owned(key, true);
            } else if (!wasHeld && panelHeld && !hereHeld) {
                w.Decided.push_back(key);
                change.Fate = TVfhRecordFate::AddedOnPanel;
                w.KeepPanelRecord(key);
                owned(key, true);
            } else if (!wasHeld && panelHeld && hereHeld) {
                w.Decided.push_back(key);
                // Both took it alike: what belongs to it is weighed field
                // by field.
                if (SameBytes(p, b)) continue;
                owned(key, false);
                change.Fate = TVfhRecordFate::AddedBoth;
                fieldsChangedBy(panel);
            } else {
                // Taken here alone, or by neither: field by field.
                continue;
            }
            if (!panelChanged && !hereChanged) continue;
            w.Base.Notes.Records.push_back(std::move(change));
        }
    }
}

// A moved record's code is not the panel's to change: the code the
// configuration holds hidden goes with its user (VfhHiddenCodeSourceOf).
bool MovedCode(const TWeighing& w, const TWeighUnit& unit)
{
    if (!w.Layout || unit.Table < 0 || unit.Field < 0) return false;
    if (w.OriginOf(unit.Table, unit.Record) == unit.Record) return false;
    const TVfhPanelLayoutTable& table = w.Layout->Tables[std::size_t(unit.Table)];
    const TVfhImageField& field = table.Fields[std::size_t(unit.Field)].Field;
    const std::vector<TVfhImageField> codes = CodeFields(*w.Layout, table);
    return std::any_of(codes.begin(), codes.end(), [&](const TVfhImageField& code) {
        return code.Offset == field.Offset && code.Width == field.Width;
    });
}

// Field by field, over the records not weighed whole: what only the panel
// changed is noted (and kept by «Да»), what both changed is noted with the
// technician's value written. A hidden code the base does not hold is set
// aside for the next pass.
std::vector<const TWeighUnit*> WeighFields(TWeighing& w)
{
    std::vector<const TWeighUnit*> unknownUndone;
    for (const TWeighUnit& unit : w.Units) {
        if (w.IsDecided(unit) || MovedCode(w, unit)) continue;
        if (!Differs(w.Here, w.Panel, unit.Unit)) continue;
        // A hidden code the base does not hold is the technician's to give:
        // one he left hidden is the panel's already.
        if (w.UnknownIn(unit.Unit)) {
            unknownUndone.push_back(&unit);
            continue;
        }
        if (!Differs(w.Panel, w.Was, unit.Unit)) continue;
        TVfhPanelChange change = w.ChangeOf(unit);
        // Both changed it: the technician's value is written, whole.
        if (!change.ChangedHere) w.KeepPanel(unit.Unit, {unit.Table, unit.Record});
        else w.TakeHere(unit.Unit);
        w.Base.Notes.PanelChanges.push_back(std::move(change));
    }
    return unknownUndone;
}

// Codes the base does not know. In a table whose records are not told held
// or free, such a code in a record the panel changed itself goes with the
// record: a user enrolled at the keypad keeps the code he was enrolled with.
// A user moved in the configuration whose code is the one the panel holds
// now in the record he came from, which the base does not know, is named:
// nobody can tell that code is still his.
void WeighUnknownCodes(TWeighing& w, const std::vector<const TWeighUnit*>& unknownUndone)
{
    if (!w.Layout) return;
    for (const TWeighUnit* unit : unknownUndone) {
        if (unit->Table < 0 || w.Layout->Tables[std::size_t(unit->Table)].Held) continue;
        const TVfhImageField record = w.Layout->Tables[std::size_t(unit->Table)].Table.Whole(unit->Record);
        bool changed = false;
        for (std::uint32_t i = record.Offset; i < record.End() && !changed; ++i)
            changed = w.Unknown[i] == 0 && w.Panel[i] != w.Was[i];
        if (!changed) continue;
        TVfhPanelChange change = w.ChangeOf(*unit);
        change.ChangedHere = false;
        w.KeepPanel(unit->Unit, {unit->Table, unit->Record});
        w.Base.Notes.PanelChanges.push_back(std::move(change));
    }
    for (std::size_t t = 0; t < w.Origin.size(); ++t) {
        if (w.Origin[t].empty()) continue;
        const TVfhPanelLayoutTable& table = w.Layout->Tables[t];
        const std::vector<TVfhImageField> codes = CodeFields(*w.Layout, table);
        for (std::uint32_t n = 1; n <= table.Table.Count; ++n) {
            const std::uint32_t from = w.Origin[t][n - 1];
            if (from == 0 || from == n) continue;
            for (const TVfhImageField& code : codes) {
                const TVfhImageField at = table.Table.Field(n, code);
                const TVfhImageUnit unit{at.Offset, at.Width, 0xFF};
                const TBytes here = BytesOf(w.Here, unit);
                const bool none = std::all_of(here.begin(), here.end(), [](std::uint8_t b) { return b == VfhNoCodeByte; });
                if (none || !w.UnknownIn(unit) || Differs(w.Here, w.Panel, unit)) continue;
                w.Base.Notes.CodesTaken.push_back({n, from});
                break;
            }
        }
    }
}

// No answer leaves a code in a record that ends free where the panel's
// bytes went back: the code fields of each held table, radio ones too.
void ClearFreedRecords(TWeighing& w)
{
    if (!w.Kept || !w.Layout) return;
    for (std::size_t t = 0; t < w.Layout->Tables.size(); ++t) {
        const TVfhPanelLayoutTable& declared = w.Layout->Tables[t];
        if (!declared.Held || declared.Table.End() > w.Image.size()) continue;
        const std::vector<TVfhImageField> codes = CodeFields(*w.Layout, declared);
        if (codes.empty()) continue;
        for (std::uint32_t n = 1; n <= declared.Table.Count; ++n) {
            if (std::find(w.Touched.begin(), w.Touched.end(), TRecordKey{std::int32_t(t), n}) == w.Touched.end())
                continue;
            const TVfhImageField record = declared.Table.Whole(n);
            if (declared.Held(std::span<const std::uint8_t>(w.Image).subspan(record.Offset, record.Width), n)) continue;
            for (const TVfhImageField& code : codes) {
                const TVfhImageField at = declared.Table.Field(n, code);
                std::fill_n(w.Image.begin() + at.Offset, at.Width, VfhNoCodeByte);
            }
        }
    }
}

// A user the keypad freed whom the configuration writes back («Нет») takes
// the code the configuration knows, never the bytes his free record holds
// now, wherever the configuration moved him; where the base knows none
// either, he is written without a code, and named so.
void RestoreFreedUsersCodes(TWeighing& w)
{
    if (w.Keep || !w.Layout) return;
    for (const TRecordKey& key : w.FreedOnPanel) {
        const TVfhPanelLayoutTable& table = w.Layout->Tables[std::size_t(key.first)];
        for (const TVfhImageField& code : CodeFields(*w.Layout, table)) {
            const TVfhImageField at = table.Table.Field(key.second, code);
            const TVfhImageUnit unit{at.Offset, at.Width, 0xFF};
            const TBytes here = BytesOf(w.Here, unit);
            const bool none = std::all_of(here.begin(), here.end(), [](std::uint8_t b) { return b == VfhNoCodeByte; });
            // A code of the technician's own is his to write.
            if (none || Differs(w.Here, w.Panel, unit)) continue;
            if (!w.UnknownIn(unit) && Differs(w.Was, w.Panel, unit)) {
                std::copy_n(w.Was.begin() + at.Offset, at.Width, w.Image.begin() + at.Offset);
                continue;
            }
            if (!w.UnknownIn(unit)) continue;
            std::fill_n(w.Image.begin() + at.Offset, at.Width, VfhNoCodeByte);
            const bool users = table.Table.Offset == w.Layout->Users.Offset && w.Layout->Users.Count != 0;
            if (!users) continue;
            std::vector<TVfhUserChange>& notes = w.Base.Notes.Users;
            auto it = std::find_if(notes.begin(), notes.end(),
                                   [&](const TVfhUserChange& c) { return c.Record == key.second; });
            if (it == notes.end()) {
                notes.push_back({});
                it = notes.end() - 1;
                it->Record = key.second;
            }
            it->CodeCleared = true;
            it->ChangedOnPanel = true;
            it->RemovedOnPanel = true;
        }
    }
}

} // namespace
} // namespace VfhWriteMerge

void VfhDeviceWeighWrite(TVfhNativeDevice* device, std::span<std::uint8_t> image,
                         const std::vector<TVfhImageUnit>& units, std::span<const TVfhImageField> wrote)
{
    using namespace VfhWriteMerge;
    TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base) return;
    base->TakesPanelChanges = false;
    base->Notes.PanelChanges.clear();
    base->Notes.Records.clear();
    base->Notes.Replaced.clear();
    base->Notes.CodesTaken.clear();
    base->Notes.BaseMissing = false;
    if (!VfhImageServes(*base, image.size())) return;
    if (!VfhBaseOfConnected(*base, image.size())) {
        base->Notes.BaseMissing = base->OriginKnown && VfhSamePanel(base->Origin, base->Panel) && !base->BaseDropped;
        NoteReplacedDevices(*base, device->TypeId, image);
        return;
    }
    const std::span<const std::uint8_t> panel(base->Image);
    // The base as far as it is known: a hidden code a file did not carry is
    // taken as the panel holds it, which tells nothing changed there.
    std::vector<std::uint8_t> known(base->Base);
    std::vector<std::uint8_t> unknown(known.size(), 0);
    for (std::size_t i = 0; i < known.size(); ++i)
        if (VfhBaseByteUnknown(*base, i)) {
            known[i] = panel[i];
            unknown[i] = 1;
        }
    TWeighing w{*base, VfhPanelLayoutOf(device->TypeId), image};
    w.Keep = base->AgreedImage == base->ImageNumber && base->Answer == TVfhWriteAnswer::KeepPanelChanges;
    // The generated image before anything of the panel's is put back: what
    // the technician's configuration says.
    w.Here.assign(image.begin(), image.end());
    w.Was = known;
    w.Panel.assign(panel.begin(), panel.end());
    // A generation over the panel's image leaves the panel's bits where none
    // of its fields wrote, which the configuration never said. Taken as the
    // technician's, a field the generation wrote in part (an output's lists,
    // whose last byte no list reaches) would count as changed by both sides
    // wherever the panel changed it, and his old value would be written over
    // the panel's new one: there he said what the base holds, in the record
    // his came from. A generation that starts from a new panel's bytes
    // (every bit not the panel's is its own) says every bit.
    if (!wrote.empty()) {
        w.Said.assign(w.Here.size(), 0);
        for (const TVfhImageField& field : wrote) {
            // The whole image taken as the base says nothing of its own.
            if (VfhFieldTakesWholeImage(field, w.Said.size()) || field.End() > w.Said.size()) continue;
            const std::uint8_t mask = MaskOf(field);
            for (std::uint32_t i = field.Offset; i < field.End(); ++i) w.Said[i] |= mask;
        }
        for (std::size_t i = 0; i < w.Said.size(); ++i)
            if (((w.Here[i] ^ w.Panel[i]) & ~w.Said[i]) != 0) {
                w.Said.clear();
                break;
            }
    }
    // Once in each record's own place, so that records are lined up by what
    // the technician said; once more after, where a record came from another.
    w.HereSaysTheBase();
    w.Unknown = std::move(unknown);
    MatchRecords(w, known, panel);
    w.HereSaysTheBase();
    w.Units = WeighUnits(w.Layout, units, image, w.Panel);
    WeighRemovedRecords(w, known, panel);
    WeighFreeRecordsTakenOnBoth(w, known, panel);
    WeighHeldRecords(w);
    WeighUnknownCodes(w, WeighFields(w));
    std::sort(base->Notes.PanelChanges.begin(), base->Notes.PanelChanges.end(),
              [](const TVfhPanelChange& a, const TVfhPanelChange& b) { return UnitBefore(a.Unit, b.Unit); });
    ClearFreedRecords(w);
    RestoreFreedUsersCodes(w);
    if (w.Kept) {
        // The image sent is this generation's, the panel's changes kept.
        base->Generated.assign(image.begin(), image.end());
        base->TakesPanelChanges = true;
    }
}

// Where nothing tells what the panel changed since the configuration left
// it (a file of this panel without its base), the technician is shown what
// the write changes there, as a plan of it: every field, a record held on
// one side only whole.
void VfhDeviceNoteWriteWithoutBase(TVfhNativeDevice* device, std::span<const std::uint8_t> image)
{
    TVfhDeviceImageBase* base = device ? device->FindImageBase() : nullptr;
    if (!base) return;
    std::vector<TVfhPanelChange>& noted = base->Notes.WithoutBase;
    noted.clear();
    if (!base->Notes.BaseMissing || !VfhImageServes(*base, image.size())) return;
    const std::span<const std::uint8_t> panel(base->Image);
    const TVfhPanelLayout* layout = VfhPanelLayoutOf(device->TypeId);
    // The bits a declared field or record took, so that the rest is named by
    // its record alone.
    std::vector<std::uint8_t> covered(image.size(), 0);
    auto note = [&](const TVfhImageUnit& unit, std::int32_t t, std::uint32_t n, std::int32_t f) {
        TVfhPanelChange change;
        change.Unit = unit;
        change.ChangedHere = true;
        change.Table = t;
        change.Record = n;
        change.Field = f;
        change.Panel = VfhWriteMerge::BytesOf(panel, unit);
        change.Here = VfhWriteMerge::BytesOf(image, unit);
        noted.push_back(std::move(change));
    };
    auto cover = [&](const TVfhImageField& at, std::uint8_t mask) {
        for (std::uint32_t i = at.Offset; i < at.End(); ++i) covered[i] |= mask;
    };
    if (layout) {
        for (std::size_t t = 0; t < layout->Tables.size(); ++t) {
            const TVfhPanelLayoutTable& table = layout->Tables[t];
            if (table.Table.RecordSize == 0 || table.Table.End() > image.size()) continue;
            for (std::uint32_t n = 1; n <= table.Table.Count; ++n) {
                const TVfhImageField record = table.Table.Whole(n);
                if (table.Held) {
                    const bool panelHeld = table.Held(panel.subspan(record.Offset, record.Width), n);
                    const bool hereHeld = table.Held(image.subspan(record.Offset, record.Width), n);
                    // A record held on one side only is taken or dropped
                    // whole; one free on both holds nothing to name.
                    if (panelHeld != hereHeld &&
                        !std::equal(image.begin() + record.Offset, image.begin() + record.End(), panel.begin() + record.Offset))
                        note({record.Offset, record.Width, 0xFF}, std::int32_t(t), n, -1);
                    if (panelHeld != hereHeld || !panelHeld) {
                        cover(record, 0xFF);
                        continue;
                    }
                }
                for (std::size_t f = 0; f < table.Fields.size(); ++f) {
                    const TVfhImageField& field = table.Fields[f].Field;
                    if (!field.FitsIn(table.Table.RecordSize)) continue;
                    const TVfhImageField at = table.Table.Field(n, field);
                    const TVfhImageUnit unit = VfhWriteMerge::UnitOf(at, field);
                    bool clash = false;
                    for (std::uint32_t i = at.Offset; i < at.End(); ++i) clash |= (covered[i] & unit.Mask) != 0;
                    if (clash) continue;
                    cover(at, unit.Mask);
                    if (VfhWriteMerge::Differs(image, panel, unit)) note(unit, std::int32_t(t), n, std::int32_t(f));
                }
            }
        }
    }
    // Bytes no field declares, a record's (or the settings') together.
    for (std::uint32_t i = 0; i < image.size(); ++i) {
        const std::uint8_t mask = std::uint8_t(~covered[i]);
        if (((image[i] ^ panel[i]) & mask) == 0) continue;
        const auto [t, n] = layout ? VfhLayoutRecordOf(*layout, i) : std::pair<std::int32_t, std::uint32_t>{-1, 0};
        note({i, 1, mask}, t, n, -1);
    }
}

} // namespace Vek
