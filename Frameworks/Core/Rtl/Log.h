#pragma once
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Synchronization.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <sys/types.h>

namespace Vek {

// The binary diagnostic log: one append-only file, one block per program run,
// records of tagged values. Everything in the file is little-endian; every
// CRC-32 is the reflected one (polynomial 0x04C11DB7, init and xorout all ones).

inline constexpr std::uint32_t VfcLogRunMagic = 0xE91687A3u;
inline constexpr std::uint32_t VfcLogFileMagic = 0x95A27D6Eu;
inline constexpr std::size_t VfcLogRunHeaderSize = 100;
inline constexpr std::size_t VfcLogFileHeaderSize = 64;
inline constexpr std::size_t VfcLogRecordHeaderSize = 9;
// Record data is buffered in pieces of this size; longer records are written in pieces.
inline constexpr std::size_t VfcLogBufferSize = 65536;
inline constexpr std::size_t VfcLogMaxFrames = 1024;
inline constexpr std::size_t VfcLogModuleSlots = 1024;

// Offsets inside the 100-byte run block header.
namespace VfcLogRun {
inline constexpr std::size_t Magic = 0, StartCounter = 12, StartTime = 20, Frequency = 28,
                             Version = 36, Flags = 44, EndTime = 80, Length = 88, Crc = 96;
}

enum class TVfcLogTag : std::uint8_t {
    NotWritten = 0,
    UInt8 = 1,
    Int8 = 2,
    UInt16 = 3,
    Int16 = 4,
    UInt32 = 5,
    Int32 = 6,
    UInt64 = 7,
    Int64 = 8,
    Boolean = 9,
    FileTime = 10,
    AnsiChar = 11,
    WideChar = 12,
    Extended = 13,
    Currency = 14,
    Address = 15,
    Unreadable = 16,
    AnsiText = 17,
    WideText = 18,
    UnicodeText = 19,
    VersionResource = 20,
    ClassName = 21,
    ObjectDump = 22,
    CallStack = 23,
    ExceptionRecord = 24,
};

// Size of a tag's value, or -1 for tags followed by a 32-bit length and that many bytes.
constexpr int VfcLogTagSize(std::uint8_t tag) noexcept
{
    constexpr int sizes[25] = {-1, 1, 1, 2, 2, 4, 4, 8, 8, 1, 8, 1, 2, 10, 8, 8, 9,
                               -1, -1, -1, -1, -1, -1, -1, -1};
    return tag < 25 ? sizes[tag] : -2;
}

enum class TVfcLogRecordKind : std::uint8_t { Module = 1, Message = 2, Exception = 3, OSError = 4, Thread = 5 };

// Options of message and OS-error records.
enum TVfcLogOptions : unsigned { loNone = 0, loStack = 1 };

// A 64-bit fixed-point amount with four decimals.
struct TVfcCurrency {
    std::int64_t Value = 0;
};

// One typed argument of a message or OS-error record. Arguments only observe
// what they are given: the values must outlive the log call.
class TVfcLogArg {
public:
    enum class TKind : std::uint8_t {
        Int32,      // tag 6
        Boolean,    // tag 9
        AnsiChar,   // tag 11
        Extended,   // tag 13
        Pointer,    // tag 15
        AnsiZ,      // zero-terminated 8-bit string, tag 17
        Object,     // tag 22
        Class,      // tag 21
        WideChar,   // tag 12
        WideZ,      // zero-terminated UTF-16 string, tag 18
        AnsiString, // 8-bit string value, tag 17
        Currency,   // tag 14
        Int64,      // tag 8
        Text,       // UTF-8 text written as UTF-16, tag 19
        Utf16Text,  // tag 19
    };

    TVfcLogArg(int v) noexcept : FKind(TKind::Int32) { FInt = v; }
    TVfcLogArg(unsigned v) noexcept : FKind(TKind::Int64) { FInt = v; }
    TVfcLogArg(long v) noexcept : FKind(TKind::Int64) { FInt = v; }
    TVfcLogArg(unsigned long v) noexcept : FKind(TKind::Int64) { FInt = static_cast<std::int64_t>(v); }
    TVfcLogArg(long long v) noexcept : FKind(TKind::Int64) { FInt = v; }
    TVfcLogArg(unsigned long long v) noexcept : FKind(TKind::Int64) { FInt = static_cast<std::int64_t>(v); }
    TVfcLogArg(bool v) noexcept : FKind(TKind::Boolean) { FInt = v; }
    TVfcLogArg(char v) noexcept : FKind(TKind::AnsiChar) { FInt = static_cast<unsigned char>(v); }
    TVfcLogArg(char16_t v) noexcept : FKind(TKind::WideChar) { FInt = v; }
    TVfcLogArg(double v) noexcept : FKind(TKind::Extended) { FFloat = v; }
    TVfcLogArg(long double v) noexcept : FKind(TKind::Extended) { FFloat = v; }
    TVfcLogArg(TVfcCurrency v) noexcept : FKind(TKind::Currency) { FInt = v.Value; }
    TVfcLogArg(const void* p) noexcept : FKind(TKind::Pointer) { FPointer = p; }
    TVfcLogArg(const char* s) noexcept : FKind(TKind::AnsiZ) { FPointer = s; }
    TVfcLogArg(const char16_t* s) noexcept : FKind(TKind::WideZ) { FPointer = s; }
    TVfcLogArg(std::string_view s) noexcept : FKind(TKind::Text), FText(s) {}
    TVfcLogArg(const std::string& s) noexcept : FKind(TKind::Text), FText(s) {}
    TVfcLogArg(std::u16string_view s) noexcept : FKind(TKind::Utf16Text), FText16(s) {}
    TVfcLogArg(const std::u16string& s) noexcept : FKind(TKind::Utf16Text), FText16(s) {}
    TVfcLogArg(const ClassInfo* c) noexcept : FKind(TKind::Class) { FPointer = c; }
    // An object is dumped with the bytes of its static type.
    template <class T>
        requires std::is_base_of_v<TObject, T>
    TVfcLogArg(const T* object) noexcept : FKind(TKind::Object), FObject(object), FObjectSize(sizeof(T))
    {
        FPointer = object;
    }

    // 8-bit bytes written as they are (tag 17) rather than as UTF-8 text.
    static TVfcLogArg Ansi(std::string_view s) noexcept
    {
        TVfcLogArg a(s);
        a.FKind = TKind::AnsiString;
        return a;
    }

    TKind Kind() const noexcept { return FKind; }
    std::int64_t IntValue() const noexcept { return FInt; }
    long double FloatValue() const noexcept { return FFloat; }
    const void* PointerValue() const noexcept { return FPointer; }
    std::string_view TextValue() const noexcept { return FText; }
    std::u16string_view Text16Value() const noexcept { return FText16; }
    const TObject* ObjectValue() const noexcept { return FObject; }
    std::size_t ObjectSize() const noexcept { return FObjectSize; }

private:
    TKind FKind;
    std::int64_t FInt = 0;
    long double FFloat = 0;
    const void* FPointer = nullptr;
    std::string_view FText;
    std::u16string_view FText16;
    const TObject* FObject = nullptr;
    std::size_t FObjectSize = 0;
};

struct TVfcLogState;

// The process-wide diagnostic log, a process singleton: every log object of the
// process writes through one shared state, one file and one module table. The
// program's main block creates it first (Instance) so that exceptions are
// recorded from the very start; it is freed last, at program exit, and the last
// object to leave closes the run with its length and CRC.
class TVfcLog : public TVfcProcessSingleton {
    VEK_CLASS_IN(TVfcLog, TVfcProcessSingleton, "Vek.Core.Rtl.Log")
public:
    // The process log, created on first use; nullptr once it has been freed at exit.
    static TVfcLog* Instance();

    TVfcLog() = default;
    ~TVfcLog() override;

    // A log that cannot get its shared state, or open its file, writes nothing.
    bool TolerateOpenFailure() const override { return true; }
    std::size_t GetSharedSize() const override;
    // The object that creates the state opens the file, recovers its layout,
    // starts a run, hooks exception raising and starts the dump listener (whose
    // failure raises EOSError out of the log's creation).
    void Attach(void* data, bool created) override;
    // The last one stops the listener, unhooks and closes the run and the file.
    void Detach(bool last) override;

    void LogMessage(std::string_view text, std::span<const TVfcLogArg> args, std::uint8_t level, unsigned options);
    void LogMessage(std::string_view text, std::initializer_list<TVfcLogArg> args, std::uint8_t level,
                    unsigned options);
    // Level 2 with the caller's stack.
    void LogError(std::string_view text);
    // Level 1 without a stack.
    void LogInfo(std::string_view text);
    void LogOSErrorArgs(std::uint32_t code, std::span<const TVfcLogArg> args, unsigned options);
    void LogOSErrorArgs(std::uint32_t code, std::initializer_list<TVfcLogArg> args, unsigned options);
    void LogOSError(std::uint32_t code, unsigned options);
    // For entry points that forward to the log (the log sink): the stack starts at
    // the given return address, in the forwarder's caller.
    void LogMessageFrom(void* returnAddress, std::string_view text, std::span<const TVfcLogArg> args,
                        std::uint8_t level, unsigned options);
    void LogOSErrorFrom(void* returnAddress, std::uint32_t code, std::span<const TVfcLogArg> args, unsigned options);
    // A thread record for a thread of this process (nothing when it is not one).
    void LogThreadSnapshot(pid_t threadId);

    bool IsFileOpen() const noexcept;
    // The file the run is written to; empty when none could be opened.
    const std::string& FileName() const noexcept;
    // errno of the last failed file operation, 0 when none failed.
    int LastError() const noexcept;

private:
    void WriteArgsRecord(TVfcLogRecordKind kind, std::int64_t started, std::string_view text, std::uint32_t code,
                         std::span<const TVfcLogArg> args, std::uint8_t level, unsigned options, void* caller);

    TVfcLogState* FState = nullptr;
};

// Where the log files go: $VEK_LOG_DIR when set, else
// $XDG_STATE_HOME/Halvex/Vek/Logs (default ~/.local/state/Halvex/Vek/Logs).
std::string VfcLogDirectory();

// Checks the layout of an existing log file and answers the offset at which the
// next run starts: after the last intact run block, repairing a run whose process
// died before closing it and converting a file header of the earlier form. A file
// it does not recognise starts again at offset 0. Answers -1 (with the errno in
// lastError) when the file could not be read or the repair not written.
std::int64_t VfcLogRecoverLayout(int fileHandle, std::uint64_t fileSize, int& lastError);

} // namespace Vek
