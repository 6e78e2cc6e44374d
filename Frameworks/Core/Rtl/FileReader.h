#pragma once
#include "Frameworks/Core/Rtl/Md5.h"
#include "Frameworks/Core/Rtl/Threads.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Vek {

class TVfcFileReader;

// One of the reader's two page-aligned buffers; the two form a ring.
struct TVfcFileReaderBuffer {
    uint8_t* Data = nullptr;
    // A read into it is under way or the owner still holds its chunk.
    bool Busy = false;
    TVfcFileReaderBuffer* Next = nullptr;
    TVfcFileReader* Owner = nullptr;
    // Bytes the last read placed in it.
    uint32_t Count = 0;
};

// Streams a file to its owner thread in chunks through two buffers: the worker
// fills one while the owner consumes the other, and never touches a buffer the
// owner still holds. Chunks arrive in file order; every chunk but the last is
// exactly BufferSize bytes, and an empty file gives one empty last chunk.
// OnEnd runs once per file, also when it failed (ErrorCode then holds errno).
class TVfcFileReader : public TVfcThreadAlertable {
    VEK_CLASS_IN(TVfcFileReader, TVfcThreadAlertable, "Vek.Core.Rtl.FileReader")
public:
    // Raises EOSError when the double buffer cannot be allocated.
    explicit TVfcFileReader(uint32_t pageCount);
    ~TVfcFileReader() override;

    // Owner thread only, no file in progress, both handlers set (assertions).
    void Start(const std::string& fileName);

    // Owner thread. The buffer is the reader's until OnChunk returns.
    std::function<void(TVfcFileReaderBuffer& buffer)> OnChunk;
    std::function<void()> OnEnd;

    uint32_t BufferSize() const noexcept { return FBufferSize; }
    // 0, or the errno that ended the last file.
    int ErrorCode() const noexcept { return FErrorCode; }
    // The file in progress; empty when idle (already so inside OnEnd).
    const std::string& FileName() const noexcept { return FFileName; }

protected:
    void Terminate() override;

private:
    // Worker side.
    void Open(const std::string& fileName);
    void ReadInto(TVfcFileReaderBuffer& buffer);
    void Completed(TVfcFileReaderBuffer& buffer, uint32_t bytes, int error);
    void Release(TVfcFileReaderBuffer& buffer);
    void EndWithError(int code);
    void CloseFile() noexcept;
    void SendChunk(TVfcFileReaderBuffer& buffer, bool last);
    void SendEnd();
    void SendToOwner(std::function<void()> call);
    // Owner side.
    void ChunkArrived(TVfcFileReaderBuffer& buffer, bool last);
    void EndStep();

    TVfcFileReaderBuffer FBufferA;
    TVfcFileReaderBuffer FBufferB;
    uint32_t FBufferSize = 0;
    int FErrorCode = 0;
    int FFileHandle = -1;
    uint64_t FOffset = 0;
    std::string FFileName;
    // Owner side: Start was called and the end step has not run yet.
    bool FInProgress = false;
    // The name as the worker opened it, for its log records.
    std::string FWorkerFileName;
    uint64_t FRemaining = 0;
    bool FWaiting = false;
    void* FBlock = nullptr;
};

// Delivers the MD5 digest of a file to its owner thread. The reading and hashing
// run on the hasher's own worker, which owns the reader.
class TVfcFileHashMd5 : public TVfcThreadAlertable {
    VEK_CLASS_IN(TVfcFileHashMd5, TVfcThreadAlertable, "Vek.Core.Rtl.FileReader")
public:
    explicit TVfcFileHashMd5(uint32_t pageCount);
    ~TVfcFileHashMd5() override;

    // Owner thread only, no file in progress (assertions).
    void SetHandler(std::function<void()> handler);
    // Owner thread only, no file in progress, handler set (assertions). The
    // handler runs once on the owner thread; it may start the next file.
    void Start(const std::string& fileName);

    // Read by the handler: 0 and the digest, or the errno of the failure (the
    // digest is then unfinished).
    int ErrorCode() const noexcept { return FErrorCode; }
    const TVfcMd5Digest& Digest() const noexcept { return FDigest; }
    const std::string& FileName() const noexcept { return FFileName; }
    uint64_t Total() const noexcept { return FTotal; }

protected:
    void ThreadFinished() override;

private:
    void CreateReader();
    void ReaderChunk(TVfcFileReaderBuffer& buffer);
    void ReaderEnd();
    void Result();

    uint32_t FPageCount;
    int FErrorCode = 0;
    std::string FFileName;
    bool FInProgress = false;
    TVfcMd5Digest FDigest;
    const uint8_t* FPendingData = nullptr;
    uint32_t FPendingCount = 0;
    uint64_t FTotal = 0;
    std::function<void()> FHandler;
    std::unique_ptr<TVfcFileReader> FReader;
    // Why the reader could not be made, reported for every file then.
    int FReaderError = 0;
};

} // namespace Vek
