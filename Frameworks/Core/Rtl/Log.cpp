/*
 * Appends typed binary records to a log file made of runs, each a header followed by its records.
 * Setting up the shared state locks a file, repairs a run left open, writes a new run header, and
 * then starts the raise hook and the signal listener. Log calls, raised exceptions and thread
 * snapshots first capture any stack they need, which may write module records, and then build
 * their own record. A lock word orders the file writes, a reader count guards the module table,
 * and a per-thread flag keeps raises during logging out of the log. Closing stops the hook and
 * listener before sealing the run.
 */
#include "Frameworks/Core/Rtl/Log.h"

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Core/Rtl/Unicode.h"

#include "Frameworks/Core/Rtl/Md5.h"
#include "Frameworks/Core/Rtl/ModuleInfo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <system_error>

#include <cxxabi.h>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

// Keeps a call from becoming a tail call, so that the caller's frame stays on the
// stack the log captures.
#define VFC_KEEP_FRAME() asm volatile("" ::: "memory")

namespace Vek {

namespace {

// The shared CRC-32; the log asks for it before it exists itself, so the CRC
// object is freed after the log at exit.
std::uint32_t Crc32(const void* data, std::size_t size) noexcept
{
    return TVfcHashCrc32::Instance().Checksum(data, static_cast<std::uint32_t>(size));
}

// ---------------------------------------------------------------------------
// Clocks: FILETIME values (100 ns since 1601-01-01 UTC) and the counter (ns).

constexpr std::uint64_t FileTimeUnixEpoch = 116444736000000000ull;
// The counter runs in nanoseconds; the same number goes into the run header, so that a reader can
// turn counter differences into time.
constexpr std::int64_t CounterFrequency = 1000000000;

// Whole seconds count 10,000,000 units and nanoseconds are divided by 100, rounding down: 1 s and
// 250 ns after the Unix epoch is FileTimeUnixEpoch + 10,000,002.
std::uint64_t ToFileTime(const timespec& ts) noexcept
{
    return FileTimeUnixEpoch + static_cast<std::uint64_t>(ts.tv_sec) * 10000000ull +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

std::uint64_t NowFileTime() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ToFileTime(ts);
}

// Uses the monotonic clock, so that intervals between records stay right when somebody sets the
// wall clock. Begin stores the wall time beside it.
std::int64_t PerfCounter() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * CounterFrequency + ts.tv_nsec;
}

pid_t CurrentThreadId() noexcept { return gettid(); }


// 80-bit extended float from whatever precision long double has here.
void EncodeExtended(long double v, std::uint8_t out[10]) noexcept
{
    // signbit also sees the sign of a negative zero, which a comparison with 0 would miss.
    std::uint16_t sign = std::signbit(v) ? 0x8000 : 0;
    std::uint64_t mantissa = 0;
    std::uint16_t exponent = 0;
    if (std::isnan(v)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (v != 0) {
        int e = 0;
        long double m = std::frexp(std::fabs(v), &e); // [0.5, 1)
        // The format keeps its leading mantissa bit explicit. For v = 1.0, frexp gives m = 0.5 and
        // e = 1, so the mantissa is 0x8000000000000000 and the biased exponent 16383, stored as
        // 0x3FFF.
        mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
        int biased = e - 1 + 16383;
        // Values too small for a normal exponent are stored with exponent 0 and the mantissa
        // shifted right to keep their size: biased = -2 shifts by 3. A shift of 64 or more is
        // undefined for this type, so the mantissa becomes zero instead.
        if (biased <= 0) {
            mantissa = (1 - biased) < 64 ? mantissa >> (1 - biased) : 0;
            biased = 0;
        } else if (biased >= 0x7FFF) {
            // Too large for the format: written as infinity, the same pattern as above.
            biased = 0x7FFF;
            mantissa = 0x8000000000000000ull;
        }
        exponent = static_cast<std::uint16_t>(biased);
    }
    StoreLE64(out, mantissa);
    StoreLE16(out + 8, static_cast<std::uint16_t>(sign | exponent));
}

// Set while this thread writes to a log, so that nothing it does re-enters it.
thread_local bool InLog = false;

// Saves the outer value and restores it, so that leaving a nested scope does not clear the flag
// while an outer log call is still running.
struct TInLogScope {
    bool Outer;
    TInLogScope() noexcept : Outer(InLog) { InLog = true; }
    ~TInLogScope() { InLog = Outer; }
};

// ---------------------------------------------------------------------------
// File access.

bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset, int& error) noexcept
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (size) {
        ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of 0 means the file ended before the range did. errno is not set then, so
            // EIO stands in for it.
            error = n < 0 ? errno : EIO;
            return false;
        }
        p += n, size -= static_cast<std::size_t>(n), offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Writes the pieces whole at the offset.
bool WriteAt(int fd, iovec* pieces, int count, std::uint64_t offset, int& error) noexcept
{
    while (count > 0) {
        ssize_t n = ::pwritev(fd, pieces, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        offset += static_cast<std::uint64_t>(n);
        // Skips the pieces that were written whole and shortens the one cut in the middle. With
        // pieces of 9 and 100 bytes and 50 written, the first is dropped, left becomes 41, and the
        // second goes on at byte 41 with 59 bytes to go. The caller's array is changed by this.
        auto left = static_cast<std::size_t>(n);
        while (count > 0 && left >= pieces->iov_len) left -= pieces->iov_len, ++pieces, --count;
        if (count > 0) {
            pieces->iov_base = static_cast<std::uint8_t*>(pieces->iov_base) + left;
            pieces->iov_len -= left;
        }
    }
    return true;
}

bool WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset, int& error) noexcept
{
    // The cast only satisfies iovec, which has no const form; pwritev reads from the buffer.
    iovec piece{const_cast<void*>(data), size};
    return WriteAt(fd, &piece, 1, offset, error);
}

} // namespace

// ---------------------------------------------------------------------------
// Shared log state.

struct TVfcLogModuleEntry {
    std::uint32_t Id = 0; // 0: free
    std::uintptr_t Start = 0;
    std::uintptr_t End = 0;
    // Number of the capture that last confirmed this entry. It is atomic because threads with a
    // mere read hold update it; the lowest number marks the entry to replace when the table is
    // full.
    std::atomic<std::uint32_t> Generation{0};
    // Digest of the module record with its id field zero, so that the same module gives the same
    // digest whatever id it received.
    std::uint8_t Digest[16] = {};
};

struct TVfcLogModuleTable {
    TVfcLogState* State = nullptr;
    // Last id given out, changed only under the write hold. Ids start at 1, since 0 means a free
    // slot or an address in no known module.
    std::uint32_t LastId = 0;
    // Counts stack captures. A module is checked against the loader again when its entry carries
    // another number than the current capture.
    std::atomic<std::uint32_t> Generation{0};
    std::atomic<std::int32_t> Readers{0}; // -1 while a writer holds the table
    TVfcLogModuleEntry Entries[VfcLogModuleSlots];
};

class TVfcLogDumpListener;

// The log's class data in the process singleton's shared block: one per process.
struct TVfcLogState {
    // Thread id of the writer that holds the file, or 0 when it is free.
    std::atomic<pid_t> FileLock{0};
    std::atomic<int> LastError{0};
    // Descriptor of the log file, or -1 when there is none. It goes back to -1 on the first
    // failure, and writers test it before each write.
    std::atomic<int> FileHandle{-1};
    // Offset at which the next record bytes go. After setup it is only moved by the thread that
    // holds FileLock.
    std::uint64_t FilePosition = 0;
    // Memory copy of the run header. It is written once at the start with length, end time and CRC
    // zero, and again at the close with them filled in.
    std::uint8_t RunHeader[VfcLogRunHeaderSize] = {};
    // Counter value at which the latest record was finished, 0 before the first. Begin copies it
    // into the next record.
    std::atomic<std::int64_t> PreviousRecordEnd{0};
    // File offset of this run's header, needed to rewrite it at the close and to work out the
    // run's length.
    std::uint64_t RunStart = 0;
    TVfcLogModuleTable Modules;
    std::string ProgramFileName; // names the main program's module record
    std::string FileName;
    std::unique_ptr<TVfcLogDumpListener> DumpListener;
};

namespace {

// Any failed file operation closes the file for the rest of the run.
void FailFile(TVfcLogState& state, int error) noexcept
{
    state.LastError.store(error);
    // The exchange hands the descriptor to one caller only, so two failing threads cannot both
    // close the same number, which the system might have given to another file in between.
    int fd = state.FileHandle.exchange(-1);
    if (fd >= 0) ::close(fd);
}

// The file lock: the id of the writing thread; re-entered by its holder.
// Answers whether this call took it.
bool LockFile(TVfcLogState& state) noexcept
{
    pid_t self = CurrentThreadId();
    for (;;) {
        // Reset on each pass, because a failed exchange stores the current holder in it.
        pid_t expected = 0;
        if (state.FileLock.compare_exchange_weak(expected, self, std::memory_order_acquire)) return true;
        // The thread already holds the lock further up its stack. The answer false tells this
        // caller to leave the unlocking to that outer holder.
        if (expected == self) return false;
        // When expected is still 0 the weak exchange failed for no reason, and it is tried again
        // without giving up the processor.
        if (expected != 0) sched_yield();
    }
}

void UnlockFile(TVfcLogState& state) noexcept
{
    pid_t self = CurrentThreadId();
    // Has an effect only if this thread is the holder; otherwise the word stays as it is.
    state.FileLock.compare_exchange_strong(self, 0, std::memory_order_release);
}

// Builds one record on the writing thread's stack and writes it, in pieces when
// its data outgrows the buffer. The file lock is held from the first write of
// the record to its end, so records of different threads never interleave.
class TRecordBuilder {
public:
    explicit TRecordBuilder(TVfcLogState& state) noexcept : FState(state) {}
    ~TRecordBuilder() { Release(); }
    TRecordBuilder(const TRecordBuilder&) = delete;
    TRecordBuilder& operator=(const TRecordBuilder&) = delete;

    // Starts the record with the values common to the records built here: thread id, start
    // counter, wall time, and the end of the previous record. Nothing reaches the file yet, so the
    // file lock is not taken here.
    void Begin(TVfcLogRecordKind kind, std::int64_t started, pid_t threadId = CurrentThreadId()) noexcept
    {
        FHeader[0] = static_cast<std::uint8_t>(kind);
        // Length and CRC start as zero. A record that is cut off after its first flush keeps the
        // zero CRC, and CheckRunBlock stops at it when the run is repaired.
        std::memset(FHeader + 1, 0, 8);
        PutU32(TVfcLogTag::UInt32, static_cast<std::uint32_t>(threadId));
        PutU64(TVfcLogTag::Int64, static_cast<std::uint64_t>(started));
        PutU64(TVfcLogTag::FileTime, NowFileTime());
        PutU64(TVfcLogTag::Int64, static_cast<std::uint64_t>(FState.PreviousRecordEnd.load()));
    }

    void PutFixed(TVfcLogTag tag, const void* value, std::size_t size) noexcept
    {
        // A value that would pass the size limit is left out whole, tag included, so no half value
        // is written.
        if (!Fits(1 + size)) return;
        // Tag and value are reserved together, since the copy below does not check the buffer's
        // end. The largest fixed value here is 11 bytes with its tag.
        Room(1 + size);
        FBuffer[FCursor++] = static_cast<std::uint8_t>(tag);
        std::memcpy(FBuffer + FCursor, value, size);
        FCursor += size;
    }
    void PutU8(TVfcLogTag tag, std::uint8_t v) noexcept { PutFixed(tag, &v, 1); }
    void PutU16(TVfcLogTag tag, std::uint16_t v) noexcept
    {
        std::uint8_t b[2];
        StoreLE16(b, v);
        PutFixed(tag, b, 2);
    }
    void PutU32(TVfcLogTag tag, std::uint32_t v) noexcept
    {
        std::uint8_t b[4];
        StoreLE32(b, v);
        PutFixed(tag, b, 4);
    }
    void PutU64(TVfcLogTag tag, std::uint64_t v) noexcept
    {
        std::uint8_t b[8];
        StoreLE64(b, v);
        PutFixed(tag, b, 8);
    }
    // Stands in for a value that cannot be read: the tag it would have had, then the address, nine
    // bytes in all.
    void PutUnreadable(TVfcLogTag shouldBe, const void* address) noexcept
    {
        std::uint8_t b[9];
        b[0] = static_cast<std::uint8_t>(shouldBe);
        StoreLE64(b + 1, reinterpret_cast<std::uintptr_t>(address));
        PutFixed(TVfcLogTag::Unreadable, b, 9);
    }

    // Starts a variable value; answers the length granted, which the caller must
    // then fill exactly (less than asked only for absurdly long records).
    std::size_t BeginVariable(TVfcLogTag tag, std::size_t size) noexcept
    {
        if (!Fits(5)) return FGranted = 0, 0;
        // The five bytes are the tag and the 32-bit length, which goes before the data and so must
        // be settled now. For an empty record the most that can be granted is 0xFFFF0000 - 5 =
        // 0xFFFEFFFB bytes.
        std::uint64_t left = MaxRecordLength - Total() - 5;
        if (size > left) size = static_cast<std::size_t>(left);
        Room(5);
        FBuffer[FCursor++] = static_cast<std::uint8_t>(tag);
        StoreLE32(FBuffer + FCursor, static_cast<std::uint32_t>(size));
        FCursor += 4;
        FGranted = size;
        return size;
    }
    void PutBytes(const void* data, std::size_t size) noexcept
    {
        // Bytes beyond the granted length are dropped. The length is already in the buffer and
        // perhaps in the file, so extra bytes would be read as the next tag.
        if (size > FGranted) size = FGranted;
        FGranted -= size;
        auto* p = static_cast<const std::uint8_t*>(data);
        while (size) {
            // Flushes only when no byte is free, so each pass copies at least one byte and the
            // loop ends.
            Room(1);
            std::size_t piece = std::min(size, VfcLogBufferSize - FCursor);
            std::memcpy(FBuffer + FCursor, p, piece);
            FCursor += piece, p += piece, size -= piece;
        }
    }
    void PutVariable(TVfcLogTag tag, const void* data, std::size_t size) noexcept
    {
        PutBytes(data, BeginVariable(tag, size));
    }
    void PutUnit16(char16_t unit) noexcept
    {
        std::uint8_t b[2];
        StoreLE16(b, unit);
        PutBytes(b, 2);
    }
    // UTF-8 text as UTF-16 (tag 19 and the like).
    void PutText(TVfcLogTag tag, std::string_view text) noexcept
    {
        // The text is gone through twice: once to get its UTF-16 length for the prefix, and once
        // to write the units. No converted copy is allocated, which matters while an exception is
        // being raised.
        BeginVariable(tag, WholeUnits(Utf16Length(text) * 2));
        TUtf16UnitReader reader(text);
        char16_t unit;
        while (FGranted >= 2 && reader.Next(unit)) PutUnit16(unit);
    }
    void PutText16(TVfcLogTag tag, std::u16string_view text) noexcept
    {
        BeginVariable(tag, WholeUnits(text.size() * 2));
        for (char16_t unit : text) {
            if (FGranted < 2) break;
            PutUnit16(unit);
        }
    }

    // Completes the record: the header with the whole length and its CRC.
    void End() noexcept
    {
        if (!FDead) {
            if (!FFlushed) {
                // The whole record is still in the buffer, so the final length and CRC are known
                // before anything is written, and header and data go out in one call.
                StoreLE32(FHeader + 1, static_cast<std::uint32_t>(FCursor));
                StoreLE32(FHeader + 5, Crc32(FHeader, 5));
                if (Acquire()) {
                    iovec pieces[2] = {{FHeader, VfcLogRecordHeaderSize}, {FBuffer, FCursor}};
                    WritePieces(pieces, 2, FCursor + VfcLogRecordHeaderSize);
                }
            } else {
                // The header is already in the file with a provisional length. The last data is
                // written first and the header rewritten after it, so that a matching CRC appears
                // only once the data is complete.
                iovec piece{FBuffer, FCursor};
                if (WritePieces(&piece, 1, FCursor)) {
                    FLength += FCursor;
                    StoreLE32(FHeader + 1, static_cast<std::uint32_t>(FLength));
                    StoreLE32(FHeader + 5, Crc32(FHeader, 5));
                    int error = 0;
                    int fd = FState.FileHandle.load();
                    // FilePosition is now just past the record, so going back over the data and
                    // the header finds its start. With 5000 data bytes that is FilePosition - 5000
                    // - VfcLogRecordHeaderSize.
                    if (fd >= 0 && !WriteAt(fd, FHeader, VfcLogRecordHeaderSize,
                                            FState.FilePosition - FLength - VfcLogRecordHeaderSize, error))
                        FailFile(FState, error);
                }
            }
        }
        FCursor = 0;
        Release();
        // Stored even when nothing could be written, and after the lock is released, so the time
        // also covers the wait for the file.
        FState.PreviousRecordEnd.store(PerfCounter());
    }

private:
    // Kept below 2^32 because the record header has only 32 bits for the length.
    static constexpr std::uint64_t MaxRecordLength = 0xFFFF0000u;

    std::uint64_t Total() const noexcept { return FLength + FCursor; }
    // UTF-16 bytes that fit the record, in whole units.
    std::size_t WholeUnits(std::size_t bytes) const noexcept
    {
        if (!Fits(5)) return 0;
        // Clearing the lowest bit makes the room even: with 7 bytes left, 6 are granted, which is
        // three units and no half one.
        return static_cast<std::size_t>(std::min<std::uint64_t>(bytes, (MaxRecordLength - Total() - 5) & ~1ull));
    }
    bool Fits(std::size_t size) const noexcept { return Total() + size <= MaxRecordLength; }
    void Room(std::size_t size) noexcept
    {
        if (VfcLogBufferSize - FCursor < size) Flush();
    }

    bool Acquire() noexcept
    {
        // FLocked says the question of the lock is settled for this record, FOwnsLock that this
        // builder took it. They differ when the thread held the lock already, and then Release
        // must not free it.
        if (!FLocked && !FOwnsLock) {
            FOwnsLock = LockFile(FState);
            FLocked = true;
        }
        // Tested after the lock is held, since another thread may have closed the file during the
        // wait. A dead record accepts further values but writes none.
        if (FState.FileHandle.load() < 0) FDead = true;
        return !FDead;
    }
    void Release() noexcept
    {
        if (FOwnsLock) UnlockFile(FState);
        FOwnsLock = false;
        FLocked = false;
    }
    bool WritePieces(iovec* pieces, int count, std::size_t total) noexcept
    {
        int error = 0;
        int fd = FState.FileHandle.load();
        if (fd < 0 || !WriteAt(fd, pieces, count, FState.FilePosition, error)) {
            // FailFile is called only if there was a descriptor; otherwise the file had been
            // closed before and its first error should stay in LastError.
            if (fd >= 0) FailFile(FState, error);
            FDead = true;
            return false;
        }
        // Moves on only after a complete write, so the position never includes a failed one.
        FState.FilePosition += total;
        return true;
    }

    // The buffer is full: the first flush writes the header (length so far, no CRC
    // yet) and the data; later flushes add data.
    void Flush() noexcept
    {
        if (!FDead) {
            if (!FFlushed) {
                if (Acquire()) {
                    // The length has to be set before the header is stored, and it counts data
                    // only, not the header.
                    FLength = FCursor;
                    StoreLE32(FHeader + 1, static_cast<std::uint32_t>(FLength));
                    iovec pieces[2] = {{FHeader, VfcLogRecordHeaderSize}, {FBuffer, FCursor}};
                    WritePieces(pieces, 2, FCursor + VfcLogRecordHeaderSize);
                }
                // From here on End must go back to fix the header instead of writing a new one.
                FFlushed = true;
            } else {
                iovec piece{FBuffer, FCursor};
                if (WritePieces(&piece, 1, FCursor)) FLength += FCursor;
            }
        } else {
            FLength += FCursor; // keeps the record's size limit honest
        }
        FCursor = 0;
    }

    TVfcLogState& FState;
    std::uint8_t FHeader[VfcLogRecordHeaderSize] = {};
    std::size_t FCursor = 0;
    std::uint64_t FLength = 0; // data bytes already flushed
    std::size_t FGranted = 0;  // bytes still owed to the current variable value
    bool FFlushed = false;
    bool FLocked = false;
    bool FOwnsLock = false;
    bool FDead = false;
    std::uint8_t FBuffer[VfcLogBufferSize];
};

// Writes a record whose data is complete and small (module records).
void WriteWholeRecord(TVfcLogState& state, TVfcLogRecordKind kind, const std::uint8_t* data,
                      std::size_t size) noexcept
{
    std::uint8_t header[VfcLogRecordHeaderSize];
    header[0] = static_cast<std::uint8_t>(kind);
    StoreLE32(header + 1, static_cast<std::uint32_t>(size));
    // The CRC covers the kind byte and the four length bytes, not the data. It lets a repair step
    // from header to header without reading the contents.
    StoreLE32(header + 5, Crc32(header, 5));
    // The module table's write hold is already taken when this runs, so the order is table first,
    // file second. Code that holds the file must not wait for the table, or two threads could
    // block each other.
    bool owns = LockFile(state);
    int fd = state.FileHandle.load();
    if (fd >= 0) {
        iovec pieces[2] = {{header, sizeof header}, {const_cast<std::uint8_t*>(data), size}};
        int error = 0;
        if (WriteAt(fd, pieces, 2, state.FilePosition, error))
            state.FilePosition += sizeof header + size;
        else
            FailFile(state, error);
    }
    if (owns) UnlockFile(state);
}

// ---------------------------------------------------------------------------
// Module table.

void AcquireRead(TVfcLogModuleTable& table) noexcept
{
    for (;;) {
        std::int32_t n = table.Readers.load(std::memory_order_acquire);
        // A writer holds the table; the reader gives up the processor until the count is zero or
        // more again.
        if (n < 0) {
            sched_yield();
            continue;
        }
        if (table.Readers.compare_exchange_weak(n, n + 1, std::memory_order_acquire)) return;
    }
}

void ReleaseRead(TVfcLogModuleTable& table) noexcept { table.Readers.fetch_sub(1, std::memory_order_release); }

void AcquireWrite(TVfcLogModuleTable& table) noexcept
{
    for (;;) {
        // The exchange succeeds only from exactly 0, so a writer waits until the last reader has
        // left. A thread with a read hold must release it first or it would wait for itself.
        std::int32_t expected = 0;
        if (table.Readers.compare_exchange_weak(expected, -1, std::memory_order_acquire)) return;
        sched_yield();
    }
}

// A plain store is enough, because no reader can change the count while it is -1.
void ReleaseWrite(TVfcLogModuleTable& table) noexcept { table.Readers.store(0, std::memory_order_release); }

// Passed through the loader's callback: Address is the question, the other fields are the answer
// and mean something only when Found is set.
struct TModuleSearch {
    std::uintptr_t Address = 0;
    bool Found = false;
    std::uintptr_t Start = 0, End = 0, Preferred = 0;
    const char* Name = nullptr;
};

int FindModule(dl_phdr_info* info, std::size_t, void* data) noexcept
{
    auto& search = *static_cast<TModuleSearch*>(data);
    // These start values let the first loadable segment replace both. If there is none, low stays
    // above high and the module is passed over.
    std::uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        low = std::min<std::uintptr_t>(low, ph.p_vaddr);
        high = std::max<std::uintptr_t>(high, ph.p_vaddr + ph.p_memsz);
    }
    if (low >= high) return 0;
    std::uintptr_t start = info->dlpi_addr + low, end = info->dlpi_addr + high;
    // The range is half open: an address equal to end belongs to no part of this module.
    if (search.Address < start || search.Address >= end) return 0;
    search.Found = true;
    search.Start = start;
    search.End = end;
    // The lowest address in the program headers, before the load offset is added. For a module
    // linked at 0 and loaded at 0x7f0000000000, Preferred is 0 and Start is 0x7f0000000000.
    search.Preferred = low;
    search.Name = info->dlpi_name;
    // A non-zero answer ends the walk over the modules.
    return 1;
}

// The module record's data (with id 0) for the module holding the address:
// id, base, end, preferred base, file name, version resource (none here).
bool BuildModuleRecord(const TVfcLogState& state, std::uintptr_t address, std::uint8_t* data, std::size_t& size,
                       std::uintptr_t& start, std::uintptr_t& end) noexcept
{
    TModuleSearch search;
    search.Address = address;
    dl_iterate_phdr(FindModule, &search);
    if (!search.Found) return false;
    // The loader reports the main program with an empty name, so the file name saved at startup is
    // used for it.
    std::string_view name = search.Name && *search.Name ? std::string_view(search.Name)
                                                        : std::string_view(state.ProgramFileName);
    std::size_t nameBytes = Utf16Length(name) * 2;
    // The fixed part is 5 bytes for the id, 3 * 9 for the addresses, 5 for the tag and length of
    // the name and 5 for the empty version value, 42 in all. A name of 9 ASCII characters adds 18,
    // which makes 60.
    std::size_t total = 42 + nameBytes;
    // The caller's buffer has this size. A module whose name is too long gets no record, and its
    // frames are written with module id 0.
    if (total > VfcLogBufferSize) return false;
    std::uint8_t* p = data;
    *p++ = static_cast<std::uint8_t>(TVfcLogTag::UInt32), StoreLE32(p, 0), p += 4;
    *p++ = static_cast<std::uint8_t>(TVfcLogTag::Address), StoreLE64(p, search.Start), p += 8;
    *p++ = static_cast<std::uint8_t>(TVfcLogTag::Address), StoreLE64(p, search.End), p += 8;
    *p++ = static_cast<std::uint8_t>(TVfcLogTag::Address), StoreLE64(p, search.Preferred), p += 8;
    *p++ = static_cast<std::uint8_t>(TVfcLogTag::UnicodeText), StoreLE32(p, static_cast<std::uint32_t>(nameBytes)), p += 4;
    TUtf16UnitReader reader(name);
    for (char16_t unit; reader.Next(unit);) StoreLE16(p, static_cast<std::uint16_t>(unit)), p += 2;
    *p++ = static_cast<std::uint8_t>(TVfcLogTag::VersionResource), StoreLE32(p, 0), p += 4;
    size = total;
    start = search.Start;
    end = search.End;
    return true;
}

// Identifies a module record's content (built with id 0).
void DigestModuleRecord(const std::uint8_t* data, std::size_t size, std::uint8_t digest[16]) noexcept
{
    TVfcMd5Digest md5;
    TVfcMd5Digest::Calculate(md5, data, static_cast<std::uint32_t>(size));
    std::memcpy(digest, md5.Bytes, 16);
}

// The module id for a code address, writing the module's record the first time
// (or when the module at that range changed). Called with a read hold on the table.
std::uint32_t GetModuleId(TVfcLogState& state, std::uintptr_t address, std::uint32_t generation) noexcept
{
    TVfcLogModuleTable& table = state.Modules;
    std::size_t stop = VfcLogModuleSlots;
    for (std::size_t i = 0; i < VfcLogModuleSlots; ++i) {
        TVfcLogModuleEntry& entry = table.Entries[i];
        // Slots are filled from the front and entries are replaced but not removed, so the first
        // free slot ends the search.
        if (entry.Id == 0) {
            stop = i;
            break;
        }
        if (address >= entry.Start && address < entry.End) {
            // Confirmed earlier in this same capture, so the loader need not be asked again for
            // each further frame in the module.
            if (entry.Generation.load(std::memory_order_relaxed) == generation) return entry.Id;
            stop = i;
            break;
        }
    }

    std::uint8_t data[VfcLogBufferSize];
    std::size_t size = 0;
    std::uintptr_t start = 0, end = 0;
    // The address lies in no loaded module, or the record does not fit. Id 0 is the answer, and
    // the frame keeps its bare address.
    if (!BuildModuleRecord(state, address, data, size, start, end)) return 0;
    std::uint8_t digest[16];
    DigestModuleRecord(data, size, digest);
    // The range was found with an older generation. The same digest means the module is still the
    // one that was recorded; a different one means something else was loaded there, and it needs a
    // new id and record.
    if (stop < VfcLogModuleSlots && table.Entries[stop].Id != 0 &&
        std::memcmp(table.Entries[stop].Digest, digest, 16) == 0) {
        table.Entries[stop].Generation.store(generation, std::memory_order_relaxed);
        return table.Entries[stop].Id;
    }

    // A read hold cannot be turned into a write hold, as another reader trying the same would
    // block both. The table may change in the gap, so nothing found above is relied on except the
    // record and its digest.
    ReleaseRead(table);
    AcquireWrite(table);
    // Another thread may have entered the module while this one waited.
    std::uint32_t id = 0;
    stop = VfcLogModuleSlots;
    for (std::size_t i = 0; i < VfcLogModuleSlots; ++i) {
        TVfcLogModuleEntry& entry = table.Entries[i];
        if (entry.Id == 0) {
            stop = i;
            break;
        }
        if (address >= entry.Start && address < entry.End) {
            if (std::memcmp(entry.Digest, digest, 16) == 0) {
                entry.Generation.store(generation, std::memory_order_relaxed);
                id = entry.Id;
            }
            stop = i;
            break;
        }
    }
    if (id == 0) {
        // All slots are in use by other modules, so the one confirmed longest ago makes way.
        // Should that module turn up again, it is recorded anew with a new id.
        if (stop == VfcLogModuleSlots) {
            stop = 0;
            for (std::size_t i = 1; i < VfcLogModuleSlots; ++i)
                if (table.Entries[i].Generation.load() < table.Entries[stop].Generation.load()) stop = i;
        }
        // The slot is free, holds another module's range, or was chosen for replacement; in each
        // case it is overwritten whole.
        TVfcLogModuleEntry& entry = table.Entries[stop];
        id = ++table.LastId;
        entry.Id = id;
        entry.Start = start;
        entry.End = end;
        entry.Generation.store(generation, std::memory_order_relaxed);
        std::memcpy(entry.Digest, digest, 16);
        // Written before the table is released, so that the record precedes
        // every record of any thread that refers to the id.
        StoreLE32(data + 1, id);
        WriteWholeRecord(state, TVfcLogRecordKind::Module, data, size);
    }
    ReleaseWrite(table);
    // The caller came with a read hold and releases one at the end, so it must be given back here.
    AcquireRead(table);
    return id;
}

// A captured stack: 12 bytes a frame (module id, code address).
struct TStack {
    std::uint8_t Bytes[VfcLogMaxFrames * 12];
    std::size_t Count = 0;

    void Add(std::uint32_t module, std::uintptr_t address) noexcept
    {
        // Frames past the limit are dropped, which keeps the innermost ones.
        if (Count >= VfcLogMaxFrames) return;
        StoreLE32(Bytes + Count * 12, module);
        StoreLE64(Bytes + Count * 12 + 4, address);
        ++Count;
    }
};

// Captures the calling thread's stack from a return address on it (the caller
// of a log entry, or the throw), so that the log's own frames and those of any
// interceptor are left out. Should the address not be found, it is written
// first and the walk goes on after the given number of innermost frames.
[[gnu::noinline]] void CaptureStack(TVfcLogState& state, TStack& stack, void* startAt, int fallbackSkip) noexcept
{
    // Eight more than a stack can hold, to make up for the log's own frames that are skipped.
    void* raw[VfcLogMaxFrames + 8];
    int count = ::backtrace(raw, static_cast<int>(std::size(raw)));
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (raw[i] == startAt) first = i;
    bool addStart = first < 0 && startAt;
    // With startAt missing from the walk, the skip count is limited to count, so a short stack
    // gives an empty loop and not a read past its end.
    if (first < 0) first = std::min(fallbackSkip, count);
    TVfcLogModuleTable& table = state.Modules;
    // Each capture takes a new number, and this is what makes it check each module against the
    // loader once. The table keeps one hold across the frames, apart from the moments when
    // GetModuleId gives it up to write.
    std::uint32_t generation = table.Generation.fetch_add(1) + 1;
    AcquireRead(table);
    if (addStart) {
        // A return address points after the call. When the call is the last instruction of a
        // function, that is already the next function, so one is taken off.
        auto address = reinterpret_cast<std::uintptr_t>(startAt) - 1;
        stack.Add(GetModuleId(state, address, generation), address);
    }
    for (int i = first; i < count; ++i) {
        auto address = reinterpret_cast<std::uintptr_t>(raw[i]);
        if (address == 0) continue;
        --address; // inside the call instruction, not after it
        stack.Add(GetModuleId(state, address, generation), address);
    }
    ReleaseRead(table);
    VFC_KEEP_FRAME();
}

// ---------------------------------------------------------------------------
// Threads of this process.

struct TThreadInfo {
    int Nice = 0;
    // Worked out from the boot time, so it moves with changes to the wall clock between two
    // snapshots.
    std::uint64_t CreationTime = 0; // FILETIME
    std::uint64_t KernelTime = 0;   // 100 ns units
    std::uint64_t UserTime = 0;
    char Name[64] = {};
};

bool ReadSmallFile(const char* path, char* buffer, std::size_t capacity, std::size_t& size) noexcept
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    size = 0;
    // One byte is kept for the terminating zero. Proc files may arrive in several reads, so
    // reading goes on to the end or until the buffer is full.
    while (size + 1 < capacity) {
        ssize_t n = ::read(fd, buffer + size, capacity - 1 - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buffer[size] = 0;
    // An empty or unreadable file counts as a failure, though the buffer is a valid empty string
    // by then.
    return size > 0;
}

bool ReadThreadInfo(pid_t tid, TThreadInfo& info) noexcept
{
    char path[64], text[1024];
    std::size_t size = 0;
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    if (!ReadSmallFile(path, text, sizeof text, size)) return false;
    // The thread name stands in parentheses and may itself hold spaces or a closing one. The last
    // one in the line ends the name, and only numbers follow after the state letter.
    const char* p = std::strrchr(text, ')');
    if (!p) return false;
    // Fields after the name, counted from 3 (state).
    unsigned long long field[23] = {};
    int index = 3;
    p += 1;
    while (*p && index <= 22) {
        while (*p == ' ') ++p;
        if (!*p) break;
        char* next = nullptr;
        if (index == 3) {
            ++p; // the state letter
        } else {
            long long v = std::strtoll(p, &next, 10);
            if (next == p) return false;
            field[index] = static_cast<unsigned long long>(v);
            p = next;
        }
        ++index;
    }
    // The line ended before field 22, the start time, so the values cannot be relied on.
    if (index <= 22) return false;
    long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0) ticks = 100;
    // Clock ticks to 100 ns units: at 100 ticks a second, 250 ticks become 25,000,000 units, which
    // is 2.5 seconds.
    auto toUnits = [&](unsigned long long t) { return static_cast<std::uint64_t>(t) * 10000000ull / ticks; };
    info.UserTime = toUnits(field[14]);
    info.KernelTime = toUnits(field[15]);
    info.Nice = static_cast<int>(static_cast<long long>(field[19]));
    timespec real{}, boot{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    // The start time counts from boot, so the moment of booting is found first, as the current
    // time less the time since boot. CLOCK_BOOTTIME includes time spent suspended, as the start
    // time does.
    std::uint64_t bootFileTime = ToFileTime(real) - (static_cast<std::uint64_t>(boot.tv_sec) * 10000000ull +
                                                     static_cast<std::uint64_t>(boot.tv_nsec) / 100);
    info.CreationTime = bootFileTime + toUnits(field[22]);

    std::snprintf(path, sizeof path, "/proc/self/task/%d/comm", static_cast<int>(tid));
    // The name is optional: the thread may have ended since the first read, and the record is then
    // written with an empty one. The kernel puts a newline after the name, which is cut off.
    if (ReadSmallFile(path, info.Name, sizeof info.Name, size)) {
        while (size && (info.Name[size - 1] == '\n')) info.Name[--size] = 0;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The file.

enum class TRunCheck { None, ReadError, Valid, Repaired };

// A run block at p: intact, repaired (a run left open: its length is the records
// that are whole and intact), or none. A block whose length runs past the end of
// the file is damaged.
TRunCheck CheckRunBlock(int fd, std::uint64_t p, std::uint64_t size, std::uint8_t header[VfcLogRunHeaderSize],
                        int& error) noexcept
{
    // The first test guards the subtraction in the second, which would wrap round to a huge number
    // for p beyond the end.
    if (p > size || size - p < VfcLogRunHeaderSize) return TRunCheck::None;
    if (!ReadAt(fd, header, VfcLogRunHeaderSize, p, error)) return TRunCheck::ReadError;
    if (LoadLE32(header + VfcLogRun::Magic) != VfcLogRunMagic) return TRunCheck::None;
    std::uint64_t room = size - p - VfcLogRunHeaderSize;
    // A matching CRC marks a run that was closed or repaired before. Its length is taken as it
    // stands, provided it fits the rest of the file.
    if (Crc32(header, VfcLogRun::Crc) == LoadLE32(header + VfcLogRun::Crc))
        return LoadLE64(header + VfcLogRun::Length) <= room ? TRunCheck::Valid : TRunCheck::None;
    // Only zero in both fields means a run left open. Another mismatch is damage, and the block is
    // not taken for a run.
    if (LoadLE64(header + VfcLogRun::Length) != 0 || LoadLE32(header + VfcLogRun::Crc) != 0) return TRunCheck::None;
    std::uint64_t q = p + VfcLogRunHeaderSize;
    for (;;) {
        if (size - q < VfcLogRecordHeaderSize) break;
        std::uint8_t record[VfcLogRecordHeaderSize];
        if (!ReadAt(fd, record, sizeof record, q, error)) return TRunCheck::ReadError;
        // Reached at the unfinished tail of a run, for example a long record whose header was
        // never completed. The records before it are kept.
        if (Crc32(record, 5) != LoadLE32(record + 5)) break;
        std::uint32_t length = LoadLE32(record + 1);
        // The header is sound but its data goes past the end of the file, so the record was only
        // partly written.
        if (size - q - VfcLogRecordHeaderSize < length) break;
        q += VfcLogRecordHeaderSize + length;
    }
    StoreLE64(header + VfcLogRun::Length, q - p - VfcLogRunHeaderSize);
    // The length must be in place first, because the CRC covers it. This changes only the header
    // in memory; the caller writes it to the file.
    StoreLE32(header + VfcLogRun::Crc, Crc32(header, VfcLogRun::Crc));
    return TRunCheck::Repaired;
}

} // namespace

// Finds the offset at which a new run can start by stepping over the runs already there, and
// writes back the headers of runs it repairs. Answers -1 with error set when reading or writing
// fails. An answer of 0 means nothing usable was found, and InitLogState then cuts the file to
// nothing.
std::int64_t VfcLogRecoverLayout(int fd, std::uint64_t size, int& error)
{
    std::uint8_t header[VfcLogRunHeaderSize];
    std::uint64_t position = 0;
    // A file may start directly with a run. Otherwise it has to start with a file header that
    // tells where the runs begin.
    TRunCheck check = CheckRunBlock(fd, 0, size, header, error);
    if (check == TRunCheck::ReadError) return -1;
    if (check == TRunCheck::None) {
        if (size < VfcLogFileHeaderSize) return 0;
        std::uint8_t file[VfcLogFileHeaderSize];
        if (!ReadAt(fd, file, sizeof file, 0, error)) return -1;
        bool crcMatches = Crc32(file + 8, 56) == LoadLE32(file + 4);
        if (LoadLE32(file) == VfcLogFileMagic && crcMatches) {
            // The stored value is one run header short of the place where the runs start: with
            // 1000 in it, the first run is looked for at 1000 + VfcLogRunHeaderSize.
            position = LoadLE64(file + 48) + VfcLogRunHeaderSize;
        } else if (LoadLE32(file + 8) == 2 && crcMatches) {
            // The earlier form of the header: runs go on after the old end of the file.
            std::memcpy(file + 8, file, 4);
            StoreLE32(file, VfcLogFileMagic);
            StoreLE64(file + 48, size - VfcLogRunHeaderSize);
            StoreLE32(file + 4, Crc32(file + 8, 56));
            if (!WriteAt(fd, file, sizeof file, 0, error)) return -1;
            position = size;
        } else {
            return 0;
        }
        // A header that points into itself or past the end of the file is not trusted.
        if (position < VfcLogFileHeaderSize || position > size) return 0;
        check = CheckRunBlock(fd, position, size, header, error);
    }
    // Each pass moves on by at least a run header, so the walk ends at the file's end or at the
    // first bytes that are no run.
    for (;;) {
        if (check == TRunCheck::ReadError) return -1;
        if (check == TRunCheck::None) break;
        // Saved before moving on, so that the run counts as intact from now on and its records
        // need not be gone through again.
        if (check == TRunCheck::Repaired && !WriteAt(fd, header, sizeof header, position, error)) return -1;
        position += VfcLogRunHeaderSize + LoadLE64(header + VfcLogRun::Length);
        check = CheckRunBlock(fd, position, size, header, error);
    }
    return static_cast<std::int64_t>(position);
}

// Chooses the folder in this order: VEK_LOG_DIR as it stands, an absolute XDG_STATE_HOME, then
// .local/state under the home folder. The last two get the program's own subfolder added. Answers
// an empty string when there is no home folder, and OpenLogFile then gives up.
std::string VfcLogDirectory()
{
    if (const char* dir = std::getenv("VEK_LOG_DIR"); dir && *dir) return dir;
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        // HOME can be missing, as in services, so the user database is asked before giving up.
        if (!home || !*home) {
            if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
        }
        if (!home || !*home) return {};
        base = std::string(home) + "/.local/state";
    }
    return base + "/Halvex/Vek/Logs";
}

namespace {

// Opens "<base>.vfl", or "<base>.<n>.vfl" for n = 0..99 when it is held by
// another process, and keeps it locked for the run.
int OpenLogFile(std::string& fileName) noexcept
{
    // The function is noexcept while the string and path work can throw, so any exception is
    // turned into the answer -1.
    try {
        std::string dir = VfcLogDirectory();
        if (dir.empty()) return -1;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return -1;
        std::string base = TVfcModuleInfo::Instance().BaseName();
        if (base.empty()) base = "vek";
        // The value -1 stands for the name without a number, so up to 101 names are tried:
        // app.vfl, app.0.vfl and so on to app.99.vfl.
        for (int n = -1; n < 100; ++n) {
            std::string name = dir + "/" + base + (n < 0 ? "" : "." + std::to_string(n)) + ".vfl";
            // O_DSYNC makes each write wait until its data is on the device, so finished records
            // outlast a crash at the cost of slower logging. The file is not truncated here, as
            // older runs are kept.
            int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_DSYNC, 0644);
            if (fd < 0) continue;
            // The lock belongs to this open file and ends when it is closed, also when the process
            // dies, so no stale lock can remain.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                continue;
            }
            fileName = name;
            return fd;
        }
    } catch (...) {
    }
    return -1;
}

// The process's log states that hear of every exception raised.
constexpr int HookSlots = 16;
std::atomic<TVfcLogState*> GHookStates[HookSlots];
// Number of hook calls now walking the slots. RemoveHook waits for it to reach 0.
std::atomic<int> GHookCalls{0};
// The hook that was installed before this one; LogRaiseHook passes each raise on to it.
const RaiseHook* GSavedHook = nullptr;
std::once_flag GHookOnce;

void WriteException(TVfcLogState& state, void* object, const std::type_info* type, void* throwAddress) noexcept
{
    if (state.FileHandle.load() < 0) return;
    // Everything below may itself raise, for instance in what() or Message(). The flag makes the
    // hook ignore such a raise, which would otherwise lead back here without end.
    TInLogScope scope;
    std::int64_t started = PerfCounter();
    TStack stack;
    // Captured before the builder exists, as in the other writers. New module records are written
    // during the capture, and they would land inside this record if it had already been partly
    // flushed.
    CaptureStack(state, stack, throwAddress, 4);
    TRecordBuilder b(state);
    b.Begin(TVfcLogRecordKind::Exception, started);
    // Without an object or its type only the stack is recorded.
    if (object && type) {
        if (const Exception* e = ThrownFrameworkException(object, type)) {
            b.PutVariable(TVfcLogTag::ClassName, e->ClassName(), std::strlen(e->ClassName()));
            b.PutText(TVfcLogTag::UnicodeText, e->Message());
        } else {
            int status = 0;
            char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            // If demangling fails the raw type name is written. The free below then gets a null
            // pointer, which it accepts.
            const char* shown = status == 0 && name ? name : type->name();
            b.PutVariable(TVfcLogTag::ClassName, shown, std::strlen(shown));
            std::free(name);
            if (const std::exception* e = ThrownStdException(object, type)) {
                const char* what = e->what();
                b.PutText(TVfcLogTag::UnicodeText, what ? what : "");
            }
        }
    }
    b.PutVariable(TVfcLogTag::CallStack, stack.Bytes, stack.Count * 12);
    b.End();
}

// Runs for each raise, on the raising thread. The earlier hook is called at the end in any case,
// also for a raise from inside the log.
void LogRaiseHook(void*, void* object, const std::type_info* type, void* throwAddress) noexcept
{
    if (!InLog) {
        // Counted before the slots are read. RemoveHook clears its slot before it looks at the
        // count, so a call either sees the empty slot or is waited for.
        GHookCalls.fetch_add(1);
        for (auto& slot : GHookStates)
            if (TVfcLogState* state = slot.load()) WriteException(*state, object, type, throwAddress);
        GHookCalls.fetch_sub(1);
    }
    if (GSavedHook && GSavedHook->Proc) GSavedHook->Proc(GSavedHook->Data, object, type, throwAddress);
}

const RaiseHook GHook{&LogRaiseHook, nullptr};

// A forked child shares the parent's open file but not its file lock word or
// position: it must not write to the parent's log.
void ForgetLogsInChild() noexcept
{
    for (auto& slot : GHookStates)
        if (TVfcLogState* state = slot.load()) {
            // Closing the child's copy leaves the parent's lock on the file in place, because the
            // parent still has it open. With the handle at -1 the child's later log calls do
            // nothing.
            int fd = state->FileHandle.exchange(-1);
            if (fd >= 0) ::close(fd);
        }
}

void InstallHook(TVfcLogState& state) noexcept
{
    // The hook and the fork handler are installed once for the process and stay there. Later
    // states only take a slot.
    std::call_once(GHookOnce, [] {
        GSavedHook = SetRaiseHook(&GHook);
        pthread_atfork(nullptr, nullptr, &ForgetLogsInChild);
    });
    for (auto& slot : GHookStates) {
        // Taken only if the slot is empty. If all are in use, the state gets no exception records
        // but can be logged to as usual.
        TVfcLogState* expected = nullptr;
        if (slot.compare_exchange_strong(expected, &state)) break;
    }
}

// Once this returns no raise on any thread writes to the state any more.
void RemoveHook(TVfcLogState& state) noexcept
{
    for (auto& slot : GHookStates) {
        TVfcLogState* expected = &state;
        // Slots that hold another state do not match and stay unchanged.
        slot.compare_exchange_strong(expected, nullptr);
    }
    while (GHookCalls.load() != 0) sched_yield();
}

[[gnu::noinline]] void WriteThread(TVfcLogState& state, pid_t threadId, std::int64_t started, void* caller) noexcept
{
    if (state.FileHandle.load() < 0) return;
    TInLogScope scope;
    TThreadInfo info;
    // Fails for a thread that has ended in the meantime, and no record is written for it.
    if (!ReadThreadInfo(threadId, info)) return;
    TStack stack;
    // Another thread's stack cannot be read from here; only the calling thread's is.
    if (threadId == CurrentThreadId()) CaptureStack(state, stack, caller, 3);
    TRecordBuilder b(state);
    // A thread record names the thread it describes, which is what a dump needs.
    b.Begin(TVfcLogRecordKind::Thread, started, threadId);
    b.PutU32(TVfcLogTag::Int32, static_cast<std::uint32_t>(info.Nice));
    b.PutU64(TVfcLogTag::FileTime, info.CreationTime);
    // The two times that follow are durations under a FILETIME tag, kernel first and then user,
    // not points in time.
    b.PutU64(TVfcLogTag::FileTime, info.KernelTime);
    b.PutU64(TVfcLogTag::FileTime, info.UserTime);
    b.PutText(TVfcLogTag::UnicodeText, info.Name);
    // For another thread the stack is empty, and a value of length 0 keeps the record's layout the
    // same.
    b.PutVariable(TVfcLogTag::CallStack, stack.Bytes, stack.Count * 12);
    b.End();
    VFC_KEEP_FRAME();
}

[[gnu::noinline]] void SnapshotThread(TVfcLogState& state, pid_t threadId) noexcept
{
    // The return address lies in the listener's loop, so a snapshot of the listener itself starts
    // at that frame and not in the log.
    WriteThread(state, threadId, PerfCounter(), __builtin_return_address(0));
    VFC_KEEP_FRAME();
}

} // namespace

// ---------------------------------------------------------------------------
// Dump listener: SIGUSR1 asks for a snapshot of every thread of the process.

class TVfcLogDumpListener {
public:
    explicit TVfcLogDumpListener(TVfcLogState& state) : FState(state)
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGUSR1);
        // Blocked here, early in the program, so that every thread created from
        // now on leaves the signal to the listener.
        if (int error = pthread_sigmask(SIG_BLOCK, &set, nullptr)) RaiseOSError(error, "pthread_sigmask");
        // The new thread inherits the blocked signal, which sigwait needs. It is started from the
        // constructor's body, when all members, FStop included, have their initial values.
        if (int error = pthread_create(&FThread, nullptr, &ThreadProc, this)) RaiseOSError(error, "pthread_create");
        // A thread that was running before the signal was blocked may still be
        // handed it; the handler passes it on to the listener instead of letting
        // it end the process.
        GListenerThread.store(FThread);
        struct sigaction action{};
        action.sa_handler = &ForwardDumpRequest;
        sigemptyset(&action.sa_mask);
        // Lets system calls that the forwarded signal interrupts in other threads go on, where the
        // system can restart them, instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGUSR1, &action, nullptr);
    }

    ~TVfcLogDumpListener()
    {
        pthread_t self = FThread;
        // Withdrawn first, so that the handler stops forwarding to a thread that is about to end.
        // A newer listener's entry would not match and is left alone.
        GListenerThread.compare_exchange_strong(self, pthread_t{});
        // Set before the signal is sent, because the thread looks at it only after waking from
        // sigwait. The join then makes sure that nothing uses FState any more.
        FStop.store(true);
        pthread_kill(FThread, SIGUSR1);
        pthread_join(FThread, nullptr);
    }

    TVfcLogDumpListener(const TVfcLogDumpListener&) = delete;
    TVfcLogDumpListener& operator=(const TVfcLogDumpListener&) = delete;

private:
    static inline std::atomic<pthread_t> GListenerThread{};

    static void ForwardDumpRequest(int) noexcept
    {
        // A handler may run between a failed call and the test of errno in the interrupted code,
        // so the value is put back.
        int saved = errno;
        if (pthread_t listener = GListenerThread.load()) pthread_kill(listener, SIGUSR1);
        errno = saved;
    }

    static void* ThreadProc(void* data)
    {
        static_cast<TVfcLogDumpListener*>(data)->Run();
        return nullptr;
    }

    void Run() noexcept
    {
        // Fifteen characters, the most that Linux accepts for a thread name.
        pthread_setname_np(pthread_self(), "TVfcLogDumpList");
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGUSR1);
        for (;;) {
            int signal = 0;
            // The stop signal and a dump request are the same signal, so FStop tells them apart.
            // Requests that arrive during a dump are merged into one, as standard signals do not
            // queue.
            if (sigwait(&set, &signal) != 0 || FStop.load()) break;
            DIR* dir = ::opendir("/proc/self/task");
            if (!dir) continue;
            while (dirent* entry = ::readdir(dir)) {
                char* end = nullptr;
                long tid = std::strtol(entry->d_name, &end, 10);
                // Accepts only entries that are a number from start to end, which leaves out the
                // dot entries. The listing contains the listener too, the one thread whose stack
                // is recorded here.
                if (end != entry->d_name && *end == 0 && tid > 0) SnapshotThread(FState, static_cast<pid_t>(tid));
            }
            ::closedir(dir);
        }
    }

    TVfcLogState& FState;
    pthread_t FThread{};
    std::atomic<bool> FStop{false};
};

// ---------------------------------------------------------------------------
// Run start and end.

namespace {

// Fills the run header, opens the file, recovers its layout and writes the
// header of the new run (length, end time and CRC still zero).
void InitLogState(TVfcLogState& state) noexcept
{
    // Filled in before the file is opened, so the header's start time and counter include the time
    // that recovery of an old file takes.
    state.Modules.State = &state;
    {
        // The unwinder loads on first use; done here rather than inside a log call.
        void* frames[4];
        ::backtrace(frames, 4);
    }
    const TVfcModuleInfo& module = TVfcModuleInfo::Instance();
    state.ProgramFileName = module.FileName();

    std::uint8_t* h = state.RunHeader;
    StoreLE32(h + VfcLogRun::Magic, VfcLogRunMagic);
    StoreLE64(h + VfcLogRun::StartCounter, static_cast<std::uint64_t>(PerfCounter()));
    StoreLE64(h + VfcLogRun::StartTime, NowFileTime());
    StoreLE64(h + VfcLogRun::Frequency, static_cast<std::uint64_t>(CounterFrequency));
    // Without version information these fields keep the zeros the header was created with.
    if (module.VersionInfo().HasVersion) {
        const TVfcModuleVersion& v = module.VersionInfo().FileVersion;
        StoreLE16(h + VfcLogRun::Version, v.Major);
        StoreLE16(h + VfcLogRun::Version + 2, v.Minor);
        StoreLE16(h + VfcLogRun::Version + 4, v.Release);
        StoreLE16(h + VfcLogRun::Version + 6, v.Build);
        StoreLE32(h + VfcLogRun::Flags, module.VersionInfo().FileFlags & module.VersionInfo().FileFlagsMask);
    }

    int fd = OpenLogFile(state.FileName);
    // No file could be had. The handle stays at -1, and the log calls return without doing
    // anything.
    if (fd < 0) return;
    state.FileHandle.store(fd);
    int error = 0;
    // The size is read after the file is locked, so no other process that respects the lock is
    // still adding to it.
    struct stat st{};
    if (::fstat(fd, &st) != 0) return FailFile(state, errno);
    std::int64_t start = VfcLogRecoverLayout(fd, static_cast<std::uint64_t>(st.st_size), error);
    if (start < 0) return FailFile(state, error);
    // Bytes after the new run's start belong to no intact run; dropping them keeps
    // a later repair from taking them for records of this run.
    if (static_cast<std::uint64_t>(start) < static_cast<std::uint64_t>(st.st_size) && ::ftruncate(fd, start) != 0)
        return FailFile(state, errno);
    state.RunStart = static_cast<std::uint64_t>(start);
    // Writing the header with length and CRC zero marks the run as open. If the program dies, the
    // next start finds it so and works out the length from the records.
    if (!WriteAt(fd, state.RunHeader, VfcLogRunHeaderSize, state.RunStart, error)) return FailFile(state, error);
    state.FilePosition = state.RunStart + VfcLogRunHeaderSize;
}

// Stops the listener and the hook, then closes the run with its end time,
// length and CRC, and the file.
void CloseLogState(TVfcLogState& state) noexcept
{
    // The listener goes before the file lock is taken. Its destructor waits for the thread, which
    // may itself be waiting for that lock to finish a record.
    state.DumpListener.reset();
    RemoveHook(state);
    // Waits for a record that another thread is still writing, so that the length stored below
    // includes all of it.
    bool owns = LockFile(state);
    int fd = state.FileHandle.load();
    if (fd >= 0) {
        std::uint8_t* h = state.RunHeader;
        StoreLE64(h + VfcLogRun::EndTime, NowFileTime());
        // The length counts the records only: from RunStart to FilePosition, less the run header.
        StoreLE64(h + VfcLogRun::Length, state.FilePosition - state.RunStart - VfcLogRunHeaderSize);
        // Last of the three, since the end time and length have to be in place for the CRC to
        // match.
        StoreLE32(h + VfcLogRun::Crc, Crc32(h, VfcLogRun::Crc));
        int error = 0;
        if (!WriteAt(fd, h, VfcLogRunHeaderSize, state.RunStart, error))
            FailFile(state, error);
        else
            ::close(state.FileHandle.exchange(-1));
    }
    if (owns) UnlockFile(state);
}

TVfcSingletonSlot GLogSlot{nullptr};
std::atomic<TVfcLog*> GProcessLog{nullptr};
// Set once the process's log is being destroyed and not cleared again here.
std::atomic<bool> GProcessLogGone{false};

} // namespace

// ---------------------------------------------------------------------------
// TVfcLog.

TVfcLog* TVfcLog::Instance()
{
    // Once freed at program exit the log is not made again.
    if (GProcessLogGone.load()) return nullptr;
    TVfcHashCrc32::Instance();
    TVfcLog* log = GetProcessSingleton<TVfcLog>(GLogSlot);
    // Remembered so that the destructor can tell the process's log from another object of the
    // class.
    GProcessLog.store(log);
    return log;
}

TVfcLog::~TVfcLog()
{
    // The flag goes up before the release, so that an Instance call made during the teardown gets
    // a null pointer and not the dying object.
    if (GProcessLog.load() == this) GProcessLogGone.store(true);
    Release();
}

// Sets up the shared block if it is new, and otherwise just uses the state that is already in it.
// Hook and listener are started only when a file is open, so without one SIGUSR1 is left as it
// was.
void TVfcLog::Attach(void* data, bool created)
{
    if (created) {
        auto* state = new (data) TVfcLogState();
        InitLogState(*state);
        if (state->FileHandle.load() >= 0) {
            InstallHook(*state);
            try {
                state->DumpListener = std::make_unique<TVfcLogDumpListener>(*state);
            } catch (...) {
                // The listener could not be started. The hook is already in place, so the run is
                // closed and the hook removed before the state is destroyed; a raise on another
                // thread might still be using it.
                CloseLogState(*state);
                state->~TVfcLogState();
                throw;
            }
        }
    }
    FState = static_cast<TVfcLogState*>(data);
}

void TVfcLog::Detach(bool last)
{
    TVfcLogState* state = FState;
    FState = nullptr;
    // Only the last user closes the run. The state was built in memory that belongs to somebody
    // else, so its destructor is called directly and nothing is freed here.
    if (last && state) {
        CloseLogState(*state);
        state->~TVfcLogState();
    }
}

std::size_t TVfcLog::GetSharedSize() const { return sizeof(TVfcLogState); }

bool TVfcLog::IsFileOpen() const noexcept { return FState && FState->FileHandle.load() >= 0; }

int TVfcLog::LastError() const noexcept { return FState ? FState->LastError.load() : 0; }

const std::string& TVfcLog::FileName() const noexcept
{
    // The function answers a reference, so the empty name must outlive the call.
    static const std::string none;
    return FState ? FState->FileName : none;
}

// The one path for messages and system errors. The caller is passed in as an address, because
// taken here it would point into the public method. Layout: level and text for a message or the
// code for an error, then the stack if asked for, then the arguments in order.
[[gnu::noinline]] void TVfcLog::WriteArgsRecord(TVfcLogRecordKind kind, std::int64_t started, std::string_view text,
                                                std::uint32_t code, std::span<const TVfcLogArg> args,
                                                std::uint8_t level, unsigned options, void* caller)
{
    if (!IsFileOpen()) return;
    TInLogScope scope;
    TStack stack;
    // The fallback of 3 skips the frames of CaptureStack, this function and the public method.
    if (options & loStack) CaptureStack(*FState, stack, caller, 3);
    TRecordBuilder b(*FState);
    b.Begin(kind, started);
    if (kind == TVfcLogRecordKind::Message) {
        b.PutU8(TVfcLogTag::UInt8, level);
        b.PutText(TVfcLogTag::UnicodeText, text);
    } else {
        b.PutU32(TVfcLogTag::UInt32, code);
    }
    if (options & loStack) b.PutVariable(TVfcLogTag::CallStack, stack.Bytes, stack.Count * 12);
    // Each argument is written with its own tag, so a reader can take the values apart without
    // knowing the text.
    for (const TVfcLogArg& arg : args) {
        using K = TVfcLogArg::TKind;
        switch (arg.Kind()) {
        case K::Int32: b.PutU32(TVfcLogTag::Int32, static_cast<std::uint32_t>(arg.IntValue())); break;
        case K::Boolean: b.PutU8(TVfcLogTag::Boolean, arg.IntValue() ? 1 : 0); break;
        // Only the low byte is kept, as the tag stands for a single byte.
        case K::AnsiChar: b.PutU8(TVfcLogTag::AnsiChar, static_cast<std::uint8_t>(arg.IntValue())); break;
        case K::WideChar: b.PutU16(TVfcLogTag::WideChar, static_cast<std::uint16_t>(arg.IntValue())); break;
        case K::Extended: {
            std::uint8_t bytes[10];
            EncodeExtended(arg.FloatValue(), bytes);
            b.PutFixed(TVfcLogTag::Extended, bytes, 10);
            break;
        }
        case K::Currency: b.PutU64(TVfcLogTag::Currency, static_cast<std::uint64_t>(arg.IntValue())); break;
        case K::Int64: b.PutU64(TVfcLogTag::Int64, static_cast<std::uint64_t>(arg.IntValue())); break;
        case K::Pointer:
            b.PutU64(TVfcLogTag::Address, reinterpret_cast<std::uintptr_t>(arg.PointerValue()));
            break;
        case K::AnsiZ: {
            auto* s = static_cast<const char*>(arg.PointerValue());
            // A null pointer cannot be measured with strlen, so it is recorded as unreadable
            // together with the tag it should have had.
            if (!s)
                b.PutUnreadable(TVfcLogTag::AnsiText, s);
            else
                b.PutVariable(TVfcLogTag::AnsiText, s, std::strlen(s));
            break;
        }
        case K::AnsiString:
            b.PutVariable(TVfcLogTag::AnsiText, arg.TextValue().data(), arg.TextValue().size());
            break;
        case K::WideZ: {
            auto* s = static_cast<const char16_t*>(arg.PointerValue());
            if (!s)
                b.PutUnreadable(TVfcLogTag::WideText, s);
            else
                b.PutText16(TVfcLogTag::WideText, std::u16string_view(s));
            break;
        }
        case K::Text: b.PutText(TVfcLogTag::UnicodeText, arg.TextValue()); break;
        case K::Utf16Text: b.PutText16(TVfcLogTag::UnicodeText, arg.Text16Value()); break;
        case K::Class: {
            auto* c = static_cast<const ClassInfo*>(arg.PointerValue());
            if (!c)
                b.PutUnreadable(TVfcLogTag::ClassName, c);
            else
                b.PutVariable(TVfcLogTag::ClassName, c->Name(), std::strlen(c->Name()));
            break;
        }
        case K::Object: {
            const TObject* object = arg.ObjectValue();
            if (!object) {
                b.PutUnreadable(TVfcLogTag::ObjectDump, arg.PointerValue());
                break;
            }
            const char* name = object->ClassName();
            std::size_t nameLength = std::strlen(name);
            std::uint8_t head[12];
            StoreLE64(head, reinterpret_cast<std::uintptr_t>(arg.PointerValue()));
            StoreLE32(head + 8, static_cast<std::uint32_t>(nameLength));
            std::uint8_t size[4];
            StoreLE32(size, static_cast<std::uint32_t>(arg.ObjectSize()));
            // The length is 8 bytes for the address, 4 for the name's length, the name, 4 for the
            // object's size, and the object's bytes. A name of 7 characters and an object of 40
            // bytes give 16 + 7 + 40 = 63.
            b.BeginVariable(TVfcLogTag::ObjectDump, 16 + nameLength + arg.ObjectSize());
            b.PutBytes(head, 12);
            b.PutBytes(name, nameLength);
            b.PutBytes(size, 4);
            // The raw memory is copied, so pointers in the object appear as addresses and what
            // they point to is not followed.
            b.PutBytes(arg.PointerValue(), arg.ObjectSize());
            break;
        }
        }
    }
    b.End();
    VFC_KEEP_FRAME();
}

// Has to be a macro: in a helper function the return address would be that of the public method,
// not of its caller.
#define VFC_CALLER __builtin_return_address(0)

void TVfcLog::LogMessage(std::string_view text, std::span<const TVfcLogArg> args, std::uint8_t level,
                         unsigned options)
{
    WriteArgsRecord(TVfcLogRecordKind::Message, PerfCounter(), text, 0, args, level, options, VFC_CALLER);
    VFC_KEEP_FRAME();
}

void TVfcLog::LogMessage(std::string_view text, std::initializer_list<TVfcLogArg> args, std::uint8_t level,
                         unsigned options)
{
    // The list's elements live until the caller's full expression ends, so a span over them is
    // good for the length of this call.
    WriteArgsRecord(TVfcLogRecordKind::Message, PerfCounter(), text, 0, std::span(args.begin(), args.size()), level,
                    options, VFC_CALLER);
    VFC_KEEP_FRAME();
}

void TVfcLog::LogError(std::string_view text)
{
    // Level 2 with the stack; LogInfo uses level 1 and leaves the stack out, which also spares the
    // walk and the module lookups.
    WriteArgsRecord(TVfcLogRecordKind::Message, PerfCounter(), text, 0, {}, 2, loStack, VFC_CALLER);
    VFC_KEEP_FRAME();
}

void TVfcLog::LogInfo(std::string_view text)
{
    WriteArgsRecord(TVfcLogRecordKind::Message, PerfCounter(), text, 0, {}, 1, loNone, VFC_CALLER);
    VFC_KEEP_FRAME();
}

void TVfcLog::LogOSErrorArgs(std::uint32_t code, std::span<const TVfcLogArg> args, unsigned options)
{
    // The empty text is not written for this kind; the code takes its place, and level 0 is
    // likewise ignored.
    WriteArgsRecord(TVfcLogRecordKind::OSError, PerfCounter(), {}, code, args, 0, options, VFC_CALLER);
    VFC_KEEP_FRAME();
}

void TVfcLog::LogOSErrorArgs(std::uint32_t code, std::initializer_list<TVfcLogArg> args, unsigned options)
{
    WriteArgsRecord(TVfcLogRecordKind::OSError, PerfCounter(), {}, code, std::span(args.begin(), args.size()), 0,
                    options, VFC_CALLER);
    VFC_KEEP_FRAME();
}

void TVfcLog::LogOSError(std::uint32_t code, unsigned options)
{
    WriteArgsRecord(TVfcLogRecordKind::OSError, PerfCounter(), {}, code, {}, 0, options, VFC_CALLER);
    VFC_KEEP_FRAME();
}

// For wrappers that log on behalf of their own caller: the stack starts at the address they pass,
// so their frames do not show.
void TVfcLog::LogMessageFrom(void* returnAddress, std::string_view text, std::span<const TVfcLogArg> args,
                             std::uint8_t level, unsigned options)
{
    WriteArgsRecord(TVfcLogRecordKind::Message, PerfCounter(), text, 0, args, level, options, returnAddress);
    VFC_KEEP_FRAME();
}

void TVfcLog::LogOSErrorFrom(void* returnAddress, std::uint32_t code, std::span<const TVfcLogArg> args,
                             unsigned options)
{
    WriteArgsRecord(TVfcLogRecordKind::OSError, PerfCounter(), {}, code, args, 0, options, returnAddress);
    VFC_KEEP_FRAME();
}

void TVfcLog::LogThreadSnapshot(pid_t threadId)
{
    // Goes past IsFileOpen, so the null state is tested here and the closed file in WriteThread.
    // The stack is included only when threadId is the calling thread.
    if (FState) WriteThread(*FState, threadId, PerfCounter(), VFC_CALLER);
    VFC_KEEP_FRAME();
}

} // namespace Vek
