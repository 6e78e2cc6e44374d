/*
 * Turns the bytes of a log into runs, records and tagged values, all copied out of the input.
 * DecodeLog walks the runs by offset, checks each run and record header before using its length,
 * and hands the record data to DecodeValues. Decoding ends quietly at the first thing that does
 * not fit, so what was read up to there is kept. The accessors of the values interpret the stored
 * bytes only when asked.
 */
#include "Testing/LogReader.h"

#include "Frameworks/Core/Rtl/Unicode.h"

#include <fstream>
#include <iterator>

namespace Vek::Testing {

namespace {

// Reads n bytes, low byte first, by starting at the last one: 34 12 gives 0x12, then 0x1234. The
// result holds at most 8 bytes, and n = 0 gives 0.
std::uint64_t Le(const std::uint8_t* p, int n)
{
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Size of a tag's value, -1 for variable ones, -2 for unknown tags.
int TagSize(std::uint8_t tag)
{
    static const int sizes[25] = {-1, 1, 1, 2, 2, 4, 4, 8, 8, 1, 8, 1, 2, 10, 8, 8, 9,
                                  -1, -1, -1, -1, -1, -1, -1, -1};
    return tag < 25 ? sizes[tag] : -2;
}


// Returns the values read before the first unknown tag or cut-off value; `complete` becomes true
// only when the data ends exactly behind a value. Empty data counts as complete.
std::vector<LogValue> DecodeValues(const std::uint8_t* p, std::size_t size, bool& complete)
{
    std::vector<LogValue> values;
    std::size_t at = 0;
    complete = false;
    while (at < size) {
        LogValue v;
        v.Tag = p[at++];
        int fixed = TagSize(v.Tag);
        if (fixed == -2) return values;
        std::size_t length;
        if (fixed >= 0) {
            length = static_cast<std::size_t>(fixed);
        } else {
            // Compared as what is left, since `at` never passes `size`; a sum of `at` and a length
            // from the file could wrap around on a narrow size type.
            if (size - at < 4) return values;
            length = static_cast<std::size_t>(Le(p + at, 4));
            at += 4;
        }
        if (size - at < length) return values;
        v.Bytes.assign(p + at, p + at + length);
        at += length;
        values.push_back(std::move(v));
    }
    complete = true;
    return values;
}

} // namespace

// The common CRC-32 in its reflected form, bit by bit: start value and final inversion are all
// ones, and empty data gives 0.
std::uint32_t LogCrc32(const void* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

std::uint64_t LogValue::AsUnsigned() const
{
    return Bytes.size() <= 8 ? Le(Bytes.data(), static_cast<int>(Bytes.size())) : 0;
}

std::int64_t LogValue::AsSigned() const
{
    std::uint64_t v = AsUnsigned();
    std::size_t bits = Bytes.size() * 8;
    // Extends the sign bit of a short value: the single byte FE is 254 with bit 7 set, and filling
    // the bits from 8 up makes it -2. Eight bytes need no filling, and a shift by 64 would be
    // undefined.
    if (bits > 0 && bits < 64 && (v >> (bits - 1)) & 1) v |= ~std::uint64_t(0) << bits;
    return static_cast<std::int64_t>(v);
}

std::string LogValue::AsText() const
{
    // These tags hold 16-bit units, low byte first; an odd byte at the end is ignored.
    if (Tag == 12 || Tag == 18 || Tag == 19) {
        std::u16string units;
        for (std::size_t i = 0; i + 1 < Bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(Le(Bytes.data() + i, 2)));
        const std::string out = Utf16ToUtf8(units);
        return out;
    }
    return std::string(Bytes.begin(), Bytes.end());
}

std::vector<LogFrame> LogValue::AsStack() const
{
    std::vector<LogFrame> frames;
    // A frame takes 12 bytes, 4 for the module and 8 for the address; a shorter rest is dropped.
    for (std::size_t i = 0; i + 12 <= Bytes.size(); i += 12)
        frames.push_back({static_cast<std::uint32_t>(Le(Bytes.data() + i, 4)), Le(Bytes.data() + i + 4, 8)});
    return frames;
}

std::span<const LogValue> LogRecord::Payload() const
{
    std::span<const LogValue> all(Values);
    if (Kind == 1) return all;
    // With fewer than four values the result is empty, as subspan(4) would be undefined. The span
    // points into Values and lives no longer than they do.
    return all.size() >= 4 ? all.subspan(4) : std::span<const LogValue>();
}

// The pointers lead into Runs, so the LogFile must outlive them and its runs must not be changed
// meanwhile.
std::vector<const LogRecord*> LogFile::RecordsOfKind(std::uint8_t kind) const
{
    std::vector<const LogRecord*> out;
    for (const LogRun& run : Runs)
        for (const LogRecord& r : run.Records)
            if (r.Kind == kind) out.push_back(&r);
    return out;
}

LogFile DecodeLog(std::span<const std::uint8_t> bytes)
{
    LogFile file;
    file.Size = bytes.size();
    const std::uint8_t* b = bytes.data();
    std::uint64_t size = bytes.size();
    std::uint64_t pos = 0;
    // The size is tested first so that the reads stay inside the data. The CRC covers bytes 8 to
    // 63, behind the mark and the CRC itself. Without a valid header the first run is looked for
    // at offset 0.
    if (size >= 64 && Le(b, 4) == 0x95A27D6Eu && LogCrc32(b + 8, 56) == Le(b + 4, 4)) {
        file.HasFileHeader = true;
        pos = Le(b + 48, 8) + 100;
    }
    file.FirstRunOffset = pos;
    while (pos <= size && size - pos >= 100 && Le(b + pos, 4) == 0xE91687A3u) {
        const std::uint8_t* h = b + pos;
        LogRun run;
        run.Offset = pos;
        run.StartCounter = Le(h + 12, 8);
        run.StartTime = Le(h + 20, 8);
        run.Frequency = Le(h + 28, 8);
        for (int i = 0; i < 4; ++i) run.Version[i] = static_cast<std::uint16_t>(Le(h + 36 + 2 * i, 2));
        run.Flags = static_cast<std::uint32_t>(Le(h + 44, 4));
        run.EndTime = Le(h + 80, 8);
        run.Length = Le(h + 88, 8);
        std::uint32_t crc = static_cast<std::uint32_t>(Le(h + 96, 4));
        // The CRC covers the 96 bytes before it. The length must also fit behind the 100-byte
        // header, which keeps `end` within the data.
        run.Closed = crc == LogCrc32(h, 96) && run.Length <= size - pos - 100;
        run.Open = run.Length == 0 && crc == 0;
        if (!run.Closed && !run.Open) break;
        // An open run has no stored length yet, so its records may reach to the end of the data.
        std::uint64_t end = run.Closed ? pos + 100 + run.Length : size;
        std::uint64_t at = pos + 100;
        while (end - at >= 9) {
            const std::uint8_t* r = b + at;
            // The CRC covers kind and length, 5 bytes, so the length is used only once it has
            // matched. A record with 5 data bytes advances `at` by 14.
            if (LogCrc32(r, 5) != Le(r + 5, 4)) break;
            std::uint32_t length = static_cast<std::uint32_t>(Le(r + 1, 4));
            if (end - at - 9 < length) break;
            LogRecord record;
            record.Offset = at;
            record.Kind = r[0];
            record.Length = length;
            record.Values = DecodeValues(r + 9, length, record.ValuesComplete);
            run.Records.push_back(std::move(record));
            at += 9 + length;
        }
        run.RecordBytes = at - pos - 100;
        bool closed = run.Closed;
        file.Runs.push_back(std::move(run));
        // A closed run gives its own end, so the next run is found even if a record in it stopped
        // the loop. An open run ends behind its last whole record and is the last one decoded.
        pos = closed ? end : at;
        file.End = pos;
        if (!closed) break;
    }
    return file;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

LogFile ReadLogFile(const std::filesystem::path& path)
{
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    return DecodeLog(bytes);
}

} // namespace Vek::Testing
