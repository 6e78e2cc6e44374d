/*
 * Reads a file into memory under a size limit and turns system errors into EOSError with a text
 * for the user. VfpReadWholeFile opens a TFile, asks its size to refuse a large file early, then
 * reads it to the end. TFile owns the descriptor and closes it on return and on exceptions alike.
 */
#include "Frameworks/Presentation/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

namespace {

std::string ReasonText(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "Файл не найден.";
    case EACCES:
    case EPERM: return "Нет прав на чтение файла.";
    case EISDIR: return "Это папка, а не файл.";
    case EIO: return "Ошибка ввода-вывода.";
    case ENOMEM: return "Недостаточно памяти.";
    default: return "Системная ошибка. Код: " + std::to_string(error) + ".";
    }
}

// The code comes in as an argument, so building the text cannot disturb it through errno.
[[noreturn]] void RaiseFileError(int error, const char* action, const std::string& path)
{
    throw EOSError(error, std::string(action) + " файл \"" + path + "\".\n" + ReasonText(error));
}

class TFile {
public:
    explicit TFile(const std::string& path) : FPath(path), FFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        // A throw here skips the destructor, so close is never called on a negative descriptor.
        if (FFd < 0) RaiseFileError(errno, "Невозможно открыть", path);
    }
    ~TFile() { ::close(FFd); }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // The size of a regular file; none for others (pipes, devices).
    bool Size(std::uint64_t& size) const
    {
        struct stat status {};
        // A directory opens read-only without error and has no size here; the later read then
        // fails with EISDIR.
        if (::fstat(FFd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
        size = static_cast<std::uint64_t>(status.st_size);
        return true;
    }
    // Reads to the end, but never more than limit bytes: false when more came.
    bool ReadAll(std::uint64_t limit, TVfcByteDynArray& bytes) const
    {
        bytes.clear();
        std::uint8_t buffer[65536];
        for (;;) {
            const ssize_t n = ::read(FFd, buffer, sizeof buffer);
            if (n < 0) {
                // A signal interrupted the read before any data came, so it is simply repeated.
                if (errno == EINTR) continue;
                RaiseFileError(errno, "Невозможно прочитать", FPath);
            }
            if (n == 0) return true;
            // Checked before appending. With a limit of 100000, two full reads make 131072, so the
            // first 65536 bytes are dropped too.
            if (bytes.size() + static_cast<std::uint64_t>(n) > limit) {
                bytes.clear();
                return false;
            }
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }

private:
    std::string FPath;
    int FFd;
};

} // namespace

TVfcByteDynArray VfpReadWholeFile(const std::string& path)
{
    TVfcByteDynArray bytes;
    // No file can exceed this limit, so the result needs no check.
    VfpReadWholeFile(path, std::numeric_limits<std::uint64_t>::max(), bytes);
    return bytes;
}

bool VfpReadWholeFile(const std::string& path, std::uint64_t maxSize, TVfcByteDynArray& bytes)
{
    bytes.clear();
    const TFile file(path);
    std::uint64_t size = 0;
    if (file.Size(size)) {
        if (size > maxSize) return false;
        // Only saves reallocations; the bytes actually read set the final length.
        bytes.reserve(static_cast<std::size_t>(size));
    }
    // The size may change meanwhile, and a pipe has none: the limit holds
    // while reading too.
    return file.ReadAll(maxSize, bytes);
}

} // namespace Vek
