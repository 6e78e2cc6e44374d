#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Vek::Testing {

// Decodes a diagnostic log file for tests: file header, run blocks, records and
// their tagged values, checking every CRC. Never trusts a length it reads.

struct LogFrame {
    std::uint32_t ModuleId = 0;
    std::uint64_t Address = 0;
};

struct LogValue {
    std::uint8_t Tag = 0;
    std::vector<std::uint8_t> Bytes; // the value without tag and length

    std::uint64_t AsUnsigned() const;   // fixed-size tags up to 8 bytes
    std::int64_t AsSigned() const;
    std::string AsText() const;         // UTF-16 tags as UTF-8; 8-bit tags as they are
    std::vector<LogFrame> AsStack() const;
};

struct LogRecord {
    std::uint64_t Offset = 0;
    std::uint8_t Kind = 0;
    std::uint32_t Length = 0;
    bool ValuesComplete = false; // the data decoded into whole values, nothing left over
    std::vector<LogValue> Values;

    // The values after the four common ones (thread, counter, time, previous end);
    // all of them for module records.
    std::span<const LogValue> Payload() const;
    std::uint32_t ThreadId() const { return Kind == 1 ? 0 : static_cast<std::uint32_t>(Values.at(0).AsUnsigned()); }
    std::int64_t PreviousRecordEnd() const { return Values.at(3).AsSigned(); }
};

struct LogRun {
    std::uint64_t Offset = 0;
    bool Closed = false;          // length and CRC written and the CRC matches
    bool Open = false;            // length and CRC still zero
    std::uint64_t StartCounter = 0;
    std::uint64_t StartTime = 0;
    std::uint64_t Frequency = 0;
    std::uint16_t Version[4] = {};
    std::uint32_t Flags = 0;
    std::uint64_t EndTime = 0;
    std::uint64_t Length = 0;     // as stored
    std::uint64_t RecordBytes = 0; // bytes of whole, intact records decoded
    std::vector<LogRecord> Records;
};

struct LogFile {
    std::uint64_t Size = 0;
    bool HasFileHeader = false;
    std::uint64_t FirstRunOffset = 0;
    std::vector<LogRun> Runs;
    std::uint64_t End = 0; // where the last decoded run ends

    std::vector<const LogRecord*> RecordsOfKind(std::uint8_t kind) const;
};

LogFile DecodeLog(std::span<const std::uint8_t> bytes);
LogFile ReadLogFile(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

std::uint32_t LogCrc32(const void* data, std::size_t size);

} // namespace Vek::Testing
