#include "Frameworks/Core/Rtl/FileReader.h"

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"

#include <cerrno>
#include <new>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vek {

namespace {

uint32_t PageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? uint32_t(size) : 4096u;
}

} // namespace

// ---------------------------------------------------------------------------

TVfcFileReader::TVfcFileReader(uint32_t pageCount) : TVfcThreadAlertable("TVfcFileReader")
{
    const uint32_t page = PageSize();
    // A zero-sized buffer would never make progress; the double buffer must fit 32 bits.
    VFC_ASSERT(pageCount >= 1 && pageCount <= UINT32_MAX / 2 / page);
    FBufferSize = pageCount * page;
    void* block = mmap(nullptr, size_t(FBufferSize) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) RaiseLastOSError("mmap");
    FBlock = block;
    FBufferA.Data = static_cast<uint8_t*>(block);
    FBufferB.Data = static_cast<uint8_t*>(block) + FBufferSize;
    FBufferA.Next = &FBufferB;
    FBufferB.Next = &FBufferA;
    FBufferA.Owner = FBufferB.Owner = this;
}

TVfcFileReader::~TVfcFileReader()
{
    // The worker must be gone before the buffers and this part of the object are.
    Stop();
    if (FBlock && munmap(FBlock, size_t(FBufferSize) * 2) != 0) LogOSError(errno, "Releasing the file reader buffers");
}

void TVfcFileReader::Start(const std::string& fileName)
{
    VFC_ASSERT(IsOwnerThread());
    VFC_ASSERT(!FInProgress);
    VFC_ASSERT(OnChunk && OnEnd);
    FErrorCode = 0;
    FFileName = fileName;
    FInProgress = true;
    FOffset = 0;
    QueueToWorker([this, fileName] { Open(fileName); });
}

void TVfcFileReader::Terminate()
{
    // Reads are synchronous on this thread, so none is in flight here.
    if (FFileHandle >= 0) CloseFile();
    TVfcThreadAlertable::Terminate();
}

void TVfcFileReader::Open(const std::string& fileName)
{
    FWorkerFileName = fileName;
    FWaiting = false;
    // Non-blocking so that a FIFO cannot stall the worker in open; regular files ignore it.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        EndWithError(errno);
        return;
    }
    FFileHandle = fd;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        EndWithError(errno);
        return;
    }
    // Only a regular file has a size to stream; anything else would read as empty or block.
    if (!S_ISREG(st.st_mode)) {
        EndWithError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return;
    }
    FRemaining = uint64_t(st.st_size);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    ReadInto(FBufferA);
}

void TVfcFileReader::ReadInto(TVfcFileReaderBuffer& buffer)
{
    const uint32_t count = FRemaining < FBufferSize ? uint32_t(FRemaining) : FBufferSize;
    buffer.Busy = true;
    uint32_t done = 0;
    int error = 0;
    while (done < count) {
        const ssize_t n = pread(FFileHandle, buffer.Data + done, count - done, off_t(FOffset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) {
            // The file became shorter than its size said: its bytes are no longer those we promised.
            error = ENODATA;
            break;
        }
        done += uint32_t(n);
    }
    Completed(buffer, done, error);
}

void TVfcFileReader::Completed(TVfcFileReaderBuffer& buffer, uint32_t bytes, int error)
{
    if (FFileHandle < 0) return;
    if (error) {
        buffer.Busy = false;
        EndWithError(error);
        return;
    }
    FRemaining -= bytes;
    FOffset += bytes;
    buffer.Count = bytes;
    if (FRemaining != 0) {
        SendChunk(buffer, false);
        FWaiting = buffer.Next->Busy;
        if (!FWaiting) ReadInto(*buffer.Next);
    } else {
        buffer.Busy = false;
        SendChunk(buffer, true);
        CloseFile();
    }
}

void TVfcFileReader::Release(TVfcFileReaderBuffer& buffer)
{
    buffer.Busy = false;
    if (FWaiting) {
        FWaiting = false;
        ReadInto(buffer);
    }
}

void TVfcFileReader::EndWithError(int code)
{
    FErrorCode = code;
    LogOSError(code, "Reading file \"" + FWorkerFileName + "\"");
    if (FFileHandle >= 0) CloseFile();
    SendEnd();
}

void TVfcFileReader::CloseFile() noexcept
{
    if (::close(FFileHandle) != 0) LogOSError(errno, "Closing file \"" + FWorkerFileName + "\"");
    FFileHandle = -1;
}

void TVfcFileReader::SendToOwner(std::function<void()> call)
{
    if (IsOwnerMainThread())
        QueueToMainThread(std::move(call));
    else
        QueueToOwner(std::move(call));
}

void TVfcFileReader::SendChunk(TVfcFileReaderBuffer& buffer, bool last)
{
    SendToOwner([this, &buffer, last] { ChunkArrived(buffer, last); });
}

void TVfcFileReader::SendEnd()
{
    SendToOwner([this] { EndStep(); });
}

void TVfcFileReader::ChunkArrived(TVfcFileReaderBuffer& buffer, bool last)
{
    if (Stopping()) return;
    OnChunk(buffer);
    if (last)
        EndStep();
    else if (!Stopping())
        QueueToWorker([this, &buffer] { Release(buffer); });
}

void TVfcFileReader::EndStep()
{
    if (Stopping()) return;
    FFileName.clear();
    FInProgress = false;
    // The handler may replace itself when it starts the next file.
    const auto onEnd = OnEnd;
    onEnd();
}

// ---------------------------------------------------------------------------

TVfcFileHashMd5::TVfcFileHashMd5(uint32_t pageCount) : TVfcThreadAlertable("TVfcFileHashMd5"), FPageCount(pageCount)
{
    // Checked here too, so that a bad count reaches the caller rather than the worker.
    VFC_ASSERT(pageCount >= 1 && pageCount <= UINT32_MAX / 2 / PageSize());
    // The reader belongs to the worker: it is made, driven and freed there.
    QueueToWorker([this] { CreateReader(); });
}

TVfcFileHashMd5::~TVfcFileHashMd5() { Stop(); }

void TVfcFileHashMd5::CreateReader()
{
    try {
        FReader = std::make_unique<TVfcFileReader>(FPageCount);
    } catch (const EOSError& e) {
        FReaderError = e.ErrorCode();
        LogOSError(FReaderError, "Creating the file reader of the MD5 hasher");
        return;
    } catch (const std::bad_alloc&) {
        FReaderError = ENOMEM;
        LogOSError(FReaderError, "Creating the file reader of the MD5 hasher");
        return;
    }
    FReader->OnChunk = [this](TVfcFileReaderBuffer& buffer) { ReaderChunk(buffer); };
    FReader->OnEnd = [this] { ReaderEnd(); };
}

void TVfcFileHashMd5::SetHandler(std::function<void()> handler)
{
    VFC_ASSERT(IsOwnerThread());
    VFC_ASSERT(!FInProgress);
    FHandler = std::move(handler);
}

void TVfcFileHashMd5::Start(const std::string& fileName)
{
    VFC_ASSERT(IsOwnerThread());
    VFC_ASSERT(!FInProgress);
    VFC_ASSERT(FHandler);
    FErrorCode = 0;
    FTotal = 0;
    FPendingData = nullptr;
    FPendingCount = 0;
    FFileName = fileName;
    FInProgress = true;
    TVfcMd5Digest::Init(FDigest);
    QueueToWorker([this, fileName] {
        if (FReader)
            FReader->Start(fileName);
        else
            ReaderEnd();
    });
}

void TVfcFileHashMd5::ReaderChunk(TVfcFileReaderBuffer& buffer)
{
    FPendingData = buffer.Data;
    FPendingCount = buffer.Count;
    FTotal += buffer.Count;
    // Every chunk but the last is whole pages, so only the last leaves a tail,
    // and its buffer stays put until the end step.
    TVfcMd5Digest::ProcessBlocks(FDigest, FPendingData, FPendingCount);
}

void TVfcFileHashMd5::ReaderEnd()
{
    FErrorCode = FReader ? FReader->ErrorCode() : FReaderError;
    if (FErrorCode == 0) TVfcMd5Digest::Final(FDigest, FPendingData, FPendingCount, FTotal);
    FPendingData = nullptr;
    FPendingCount = 0;
    auto result = [this] { Result(); };
    if (IsOwnerMainThread())
        QueueToMainThread(result);
    else
        QueueToOwner(result);
}

void TVfcFileHashMd5::Result()
{
    if (Stopping()) return;
    FFileName.clear();
    FInProgress = false;
    // The handler may replace itself when it starts the next file.
    const auto handler = FHandler;
    handler();
}

void TVfcFileHashMd5::ThreadFinished()
{
    // The reader must be freed on its owner thread, which is this one. Its stop
    // waits for an APC it queues to this very thread, which the APC queue only
    // delivers to a wait made outside a running APC: hence here, after the
    // worker's loop, rather than inside the Terminate call.
    FReader.reset();
    TVfcThreadAlertable::ThreadFinished();
}

} // namespace Vek
