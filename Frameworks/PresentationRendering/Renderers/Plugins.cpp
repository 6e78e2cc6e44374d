/*
 * Stores plug-in libraries on disk, verifies them against an MD5 digest, and runs calls from the
 * presentation store on their exports. Storage notifications reach TPluginsExtension, which
 * postpones creations and changes and passes them to TVprPluginsManager. PluginCreated leads to
 * Check, which asks for the bytes or starts a hash; HashDone or Store then settles the entry's
 * state, and CallCreated needs it to be Ready. An asynchronous call travels as a 64-bit id, and
 * its callback is queued to the main thread, where the id is mapped back to the call. Outcomes
 * leave through two handlers as model events.
 */
#include "Frameworks/PresentationRendering/Renderers/Plugins.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Plugins.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/Core/Rtl/FileReader.h"
#include "Frameworks/Core/Rtl/Files.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Rtl/Md5.h"
#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/Core/Rtl/Unicode.h"

namespace Vek {

namespace {

// The library callbacks receive an id but no context pointer, so they can reach the manager only
// through this process-wide pointer.
std::atomic<TVprPluginsManager*> TheInstance{nullptr};

// Longest error text taken from a library, in UTF-16 units.
constexpr size_t MaxLibraryText = 4096;

// A plug-in's name becomes a file name in its digest's folder: nothing that
// could lead out of it, or name no file at all.
bool IsPlainFileName(const std::string& name)
{
    // The embedded zero matters because the system calls take c_str(): "a.so" followed by a zero
    // and more text would pass as one name here and open as "a.so". Backslashes are refused as
    // well, although POSIX treats them as ordinary characters.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string OsErrorText(int code)
{
    return std::system_category().message(code);
}

// Writes the whole range or returns false with errno left by write. A short write is continued:
// with 10 bytes and a first write of 4, data moves on by 4 and 6 remain. An empty range succeeds
// without a system call.
bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The MD5 of everything the descriptor reads from its start.
bool DigestOf(int fd, TVfcMd5Digest& digest)
{
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    std::vector<uint8_t> buffer(1 << 16);
    TVfcMd5Digest::Init(digest);
    uint64_t total = 0;
    size_t held = 0; // bytes in the buffer not yet hashed (less than a block)
    for (;;) {
        // New bytes are read in behind the held remainder. As less than one block is held, the
        // space asked for cannot be zero, so a result of 0 really means end of file.
        const ssize_t got = ::read(fd, buffer.data() + held, buffer.size() - held);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        total += static_cast<uint64_t>(got);
        held += static_cast<size_t>(got);
        const uint8_t* p = buffer.data();
        uint32_t count = static_cast<uint32_t>(held);
        // ProcessBlocks moves p past the whole blocks and leaves the remainder in count. For a
        // 100-byte file it takes 64 bytes, and the 36 left move to the front of the buffer; the
        // next read returns 0, and Final gets those 36 bytes with a total of 100.
        TVfcMd5Digest::ProcessBlocks(digest, p, count);
        std::memmove(buffer.data(), p, count);
        held = count;
    }
    const uint8_t* tail = buffer.data();
    TVfcMd5Digest::Final(digest, tail, static_cast<uint32_t>(held), total);
    return true;
}

} // namespace

// One registered plug-in. Entries are held by unique_ptr so that their addresses survive growth of
// the vector; FHashing relies on this while a hash runs.
struct TVprPluginsManager::TEntry {
    // The model object's address, used by the manager purely as a key and not dereferenced.
    const void* Plugin = nullptr;
    std::string Name;
    TVfcMd5Digest Digest;
    std::string Folder;
    // Empty when the name is not a plain file name; Check turns such an entry into Failed.
    std::string Path;
    TVprPluginState State = TVprPluginState::Registered;
    void* Library = nullptr;
    // Points into Library, so it is valid only while that handle is open and is cleared together
    // with it.
    TVprPluginGetErrorMessage ErrorMessage = nullptr;
    // Held open read-only while the file is in use.
    int File = -1;
};

std::string TVprPluginsManager::DefaultFolder()
{
    return GetAllUsersProfileDir() + "/Halvex/Vek/Plugins";
}

TVprPluginsManager* TVprPluginsManager::Instance() noexcept
{
    return TheInstance.load(std::memory_order_acquire);
}

// Claims the process-wide slot, which must be empty. If the assertion throws, the destructor does
// not run, so the manager already registered keeps its place.
TVprPluginsManager::TVprPluginsManager(std::string folder) : FFolder(std::move(folder))
{
    TVprPluginsManager* expected = nullptr;
    VFC_ASSERT(TheInstance.compare_exchange_strong(expected, this));
}

TVprPluginsManager::~TVprPluginsManager()
{
    // Cleared first: completions still queued for the main thread look the manager up when they
    // run, find null and are dropped.
    TheInstance.store(nullptr, std::memory_order_release);
    // Stopping the hasher may still deliver its last completion.
    FClosing = true;
    FHashing = nullptr;
    // The hasher goes before the entries, since its handler calls into this object. With FClosing
    // set, HashDone returns at once and starts no further hash.
    FHasher.reset();
    for (auto& entry : FEntries) Unload(*entry);
    FEntries.clear();
}

TVprPluginsManager::TEntry* TVprPluginsManager::Find(const void* plugin) const
{
    for (const auto& entry : FEntries)
        if (entry->Plugin == plugin) return entry.get();
    return nullptr;
}

TVprPluginState TVprPluginsManager::State(const void* plugin) const
{
    const TEntry* entry = Find(plugin);
    return entry ? entry->State : TVprPluginState::Registered;
}

std::string TVprPluginsManager::FilePath(const void* plugin) const
{
    const TEntry* entry = Find(plugin);
    return entry ? entry->Path : std::string();
}

void TVprPluginsManager::Report(const void* plugin, uint8_t stage)
{
    if (OnInitialization) OnInitialization(plugin, stage);
}

void TVprPluginsManager::Result(const void* call, bool success, const std::string& message, std::vector<uint8_t> data)
{
    if (OnCallResult) OnCallResult(call, success, message, std::move(data));
}

// ---------------------------------------------------------------------------

void TVprPluginsManager::PluginCreated(const void* plugin, const std::string& name, const uint8_t (&digest)[16])
{
    // A repeated registration of the same object is ignored, so a plug-in must be destroyed before
    // it can be registered with another name or digest.
    if (!plugin || Find(plugin)) return;
    auto entry = std::make_unique<TEntry>();
    entry->Plugin = plugin;
    entry->Name = name;
    std::memcpy(entry->Digest.Bytes, digest, 16);
    entry->Folder = FFolder + "/" + TVfcMd5Digest::ToHex(entry->Digest);
    if (IsPlainFileName(name)) entry->Path = entry->Folder + "/" + name;
    FEntries.push_back(std::move(entry));
    Check();
}

// Works through the Registered entries and hashes one file at a time. Entries with no usable file
// are settled on the spot; the first one with a file starts the hasher and ends the pass. With
// a.so and b.so both stored, a.so becomes Hashing and b.so stays Registered until HashDone calls
// Check again. Report runs inside the loop over FEntries, so its handler must not add or remove
// plug-ins directly.
void TVprPluginsManager::Check()
{
    if (FHashing || FClosing) return; // the hash completion carries on
    for (auto& owned : FEntries) {
        TEntry& entry = *owned;
        if (entry.State != TVprPluginState::Registered) continue;
        if (entry.Path.empty()) {
            LogMessage(2, "Plug-in name is not a file name: " + entry.Name);
            entry.State = TVprPluginState::Failed;
            Report(entry.Plugin, VprPluginStageFailed);
            continue;
        }
        struct stat info{};
        // Any stat failure counts as a missing file, not just ENOENT; the plug-in then waits for
        // its bytes, and Store reports what really stands in the way.
        if (::stat(entry.Path.c_str(), &info) != 0) {
            entry.State = TVprPluginState::Missing;
            Report(entry.Plugin, VprPluginStageNeedData);
            continue;
        }
        // This descriptor stays open through hashing and use. Unload closes it, also when Store is
        // about to replace a file whose digest differed.
        entry.File = ::open(entry.Path.c_str(), O_RDONLY | O_CLOEXEC);
        if (entry.File < 0) {
            LogOSError(errno, "Opening plug-in \"" + entry.Path + "\"");
            entry.State = TVprPluginState::Failed;
            Report(entry.Plugin, VprPluginStageFailed);
            continue;
        }
        entry.State = TVprPluginState::Hashing;
        FHashing = &entry;
        try {
            if (!FHasher) {
                FHasher = std::make_unique<TVfcFileHashMd5>(16);
                FHasher->SetHandler([this] { HashDone(); });
            }
            FHasher->Start(entry.Path);
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Hashing plug-in: ") + e.what());
            FHashing = nullptr;
            entry.State = TVprPluginState::Failed;
            Report(entry.Plugin, VprPluginStageFailed);
            continue;
        }
        return;
    }
    // Nothing left to hash: the hasher goes, unless it is the very one whose
    // completion brought us here (then the next check frees it).
    if (!FInHashHandler) FHasher.reset();
}

// Takes the hash result for the entry in FHashing and then looks for the next file. A read error
// is final, while a different digest only makes the entry Missing, so that PluginChanged can
// supply the right bytes. If the plug-in was dropped meanwhile, entry is null and just the search
// for the next file remains.
void TVprPluginsManager::HashDone()
{
    if (FClosing) return;
    FInHashHandler = true;
    // Resets the flag on every way out, including an exception from a handler. Left set, it would
    // keep later checks from freeing the hasher.
    struct TLeave {
        bool& Flag;
        ~TLeave() { Flag = false; }
    } leave{FInHashHandler};
    // FHashing must be empty before Check runs below, or Check would return at once and the
    // remaining plug-ins would stay Registered.
    TEntry* entry = std::exchange(FHashing, nullptr);
    // A plug-in dropped while its file was hashed is no longer listed.
    if (entry && std::none_of(FEntries.begin(), FEntries.end(), [&](const auto& e) { return e.get() == entry; }))
        entry = nullptr;
    if (entry) {
        if (FHasher->ErrorCode() != 0) {
            LogOSError(FHasher->ErrorCode(), "Hashing plug-in \"" + entry->Path + "\"");
            entry->State = TVprPluginState::Failed;
            Report(entry->Plugin, VprPluginStageFailed);
        } else if (FHasher->Digest() == entry->Digest) {
            entry->State = TVprPluginState::Ready;
            Report(entry->Plugin, VprPluginStageReady);
        } else {
            entry->State = TVprPluginState::Missing;
            Report(entry->Plugin, VprPluginStageNeedData);
        }
    }
    Check();
}

void TVprPluginsManager::PluginChanged(const void* plugin, std::span<const uint8_t> data)
{
    TEntry* entry = Find(plugin);
    // Bytes count only in the Missing state. Failed and Ready are final for an entry: to try
    // again, the plug-in has to be destroyed and created anew.
    if (!entry || entry->State != TVprPluginState::Missing) return;
    Store(*entry, data);
}

// Replaces the stored file with the given bytes and verifies it in line, without the background
// hasher, so the entry is Ready or Failed when this returns.
void TVprPluginsManager::Store(TEntry& entry, std::span<const uint8_t> data)
{
    Unload(entry);
    // The error code is passed by value, so errno is read before logging or close can change it.
    // Each failure ends the same way: descriptor closed, state Failed, stage reported.
    auto fail = [&](int code, const char* what) {
        LogOSError(code, std::string(what) + " plug-in \"" + entry.Path + "\"");
        if (entry.File >= 0) ::close(entry.File);
        entry.File = -1;
        entry.State = TVprPluginState::Failed;
        Report(entry.Plugin, VprPluginStageFailed);
    };
    // ENOENT is the normal case, since most often the bytes were asked for because no file was
    // there.
    if (::unlink(entry.Path.c_str()) != 0 && errno != ENOENT) return fail(errno, "Deleting");
    std::error_code error;
    std::filesystem::create_directories(entry.Folder, error);
    if (error) return fail(error.value(), "Creating the folder of");
    // Written beside its place and renamed over it: a failed write leaves no
    // half library under the plug-in's name.
    const std::string temporary = entry.Path + ".tmp";
    // O_TRUNC clears whatever an interrupted earlier write may have left under the temporary name.
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return fail(errno, "Creating");
    const bool written = WriteAll(out, data.data(), data.size());
    // Saved at once because the close below may overwrite errno.
    const int writeError = errno;
    if (::close(out) != 0 || !written) {
        ::unlink(temporary.c_str());
        return fail(written ? errno : writeError, "Writing");
    }
    if (::rename(temporary.c_str(), entry.Path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(code, "Renaming");
    }
    // Opened afresh under the final name: out was write-only and is closed, and the digest has to
    // be read from the file that dlopen will later find.
    entry.File = ::open(entry.Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (entry.File < 0) return fail(errno, "Opening");
    // What lies on disk now must be the library the digest names.
    TVfcMd5Digest digest;
    if (!DigestOf(entry.File, digest)) return fail(errno, "Reading back");
    if (digest != entry.Digest) {
        LogMessage(2, "Plug-in bytes do not match their digest: " + entry.Path);
        ::unlink(entry.Path.c_str());
        return fail(0, "Verifying");
    }
    // Ready means stored and verified, not loaded; the library is opened by the first call.
    entry.State = TVprPluginState::Ready;
    Report(entry.Plugin, VprPluginStageReady);
}

void TVprPluginsManager::Unload(TEntry& entry) noexcept
{
    // Pointers obtained from the library die with this handle, so ErrorMessage is cleared too.
    // Clearing every field makes a second Unload harmless.
    if (entry.Library) ::dlclose(entry.Library);
    entry.Library = nullptr;
    entry.ErrorMessage = nullptr;
    if (entry.File >= 0) ::close(entry.File);
    entry.File = -1;
}

void TVprPluginsManager::PluginDestroyed(const void* plugin)
{
    auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const auto& e) { return e->Plugin == plugin; });
    if (it == FEntries.end()) return;
    TEntry& entry = **it;
    // Cancel erases from FCallPlugins, which would invalidate the iterator of a direct loop, so
    // the calls are collected first.
    std::vector<const void*> calls;
    for (const auto& [call, owner] : FCallPlugins)
        if (owner == plugin) calls.push_back(call);
    // Calls are cancelled while the entry is still listed and its library loaded, because Cancel
    // looks up the close export in it.
    for (const void* call : calls) Cancel(call, true);
    if (FHashing == &entry) FHashing = nullptr;
    Unload(entry);
    FEntries.erase(it);
}

// ---------------------------------------------------------------------------

bool TVprPluginsManager::Load(TEntry& entry, TVprPluginStatus& status, std::string& loadError)
{
    ::dlerror();
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a call. RTLD_LOCAL
    // keeps the exports of one library out of symbol resolution for others, which matters as all
    // plug-ins export the same error function name.
    entry.Library = ::dlopen(entry.Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!entry.Library) {
        status = {1, {}, errno ? errno : ENOEXEC};
        const char* text = ::dlerror();
        loadError = text ? text : OsErrorText(status.Code);
        return false;
    }
    entry.ErrorMessage = reinterpret_cast<TVprPluginGetErrorMessage>(::dlsym(entry.Library, VprPluginErrorExport));
    if (!entry.ErrorMessage) {
        ::dlclose(entry.Library);
        // With the handle cleared, the next call tries to load again and gets the same error,
        // instead of using a library that cannot explain its failures.
        entry.Library = nullptr;
        status = {2, {}, 1};
        return false;
    }
    return true;
}

// Turns a status into text. Operating-system errors and the two loader errors are answered here;
// everything else goes to the library, so {0xFF, -1} yields the library's own wording, or the
// unknown-error text when the entry, its error function or the returned text is absent.
std::string TVprPluginsManager::ErrorText(const TEntry* entry, const TVprPluginStatus& status) const
{
    if (status.Kind == 0 && status.Code == 0) return {};
    if (status.Kind == 1) return OsErrorText(status.Code);
    if (status.Kind == 2 && status.Code == 1) return VprPluginNoErrorExportText;
    if (status.Kind == 2 && status.Code == 2) return VprPluginNoCallExportText;
    if (!entry || !entry->ErrorMessage) return VprPluginUnknownErrorText;
    const char16_t* text = entry->ErrorMessage(&status);
    if (!text) return VprPluginUnknownErrorText;
    size_t length = 0;
    while (length < MaxLibraryText && text[length] != 0) ++length;
    return Utf16ToUtf8(std::u16string_view(text, length));
}

void TVprPluginsManager::CallCreated(const void* call, const void* plugin, const std::string& exportName,
                                     std::span<const uint8_t> input, uint8_t prototype)
{
    TEntry* entry = Find(plugin);
    // A call on a plug-in that is unknown, or not ready yet, is refused.
    if (!entry || entry->State != TVprPluginState::Ready) return Result(call, false, VprPluginNotReadyText);
    TVprPluginStatus status;
    std::string loadError;
    // loadError holds the loader's text when dlopen failed. It stays empty when the error export
    // was missing, and then the status {2, 1} supplies the message.
    if (!entry->Library && !Load(*entry, status, loadError))
        return Result(call, false, loadError.empty() ? ErrorText(entry, status) : loadError);
    void* function = exportName.empty() ? nullptr : ::dlsym(entry->Library, exportName.c_str());
    if (!function) return Result(call, false, ErrorText(entry, TVprPluginStatus{2, {}, 2}));
    // The C interface carries lengths as int32_t; the clamp keeps a larger size from turning
    // negative.
    const int32_t inputLength = static_cast<int32_t>(std::min<size_t>(input.size(), INT32_MAX));
    if (prototype == 0) {
        const void* output = nullptr;
        int32_t outputLength = 0;
        reinterpret_cast<TVprPluginSyncCall>(function)(&status, input.data(), inputLength, &output, &outputLength);
        if (status.Kind != 0 || status.Code != 0) return Result(call, false, ErrorText(entry, status));
        std::vector<uint8_t> data;
        // The output remains the library's memory and is not freed here, so it is copied before
        // any further call. A null pointer or a length of 0 or less gives a successful result
        // without data.
        if (output && outputLength > 0) {
            const auto* bytes = static_cast<const uint8_t*>(output);
            data.assign(bytes, bytes + outputLength);
        }
        return Result(call, true, {}, std::move(data));
    }
    // Checked after loading and lookup, so an unknown prototype can still report a load error or a
    // missing export; otherwise it ends without a result.
    if (prototype != 1) return;
    // Ids start at 1. The library sees an id as two halves: 0x100000002 goes out as low 2 and high
    // 1, and the callbacks join them again.
    const uint64_t id = ++FLastId;
    // Recorded before the call: a library may complete it before returning.
    FCallIds.Add(call, id);
    FCallPlugins[call] = plugin;
    reinterpret_cast<TVprPluginAsyncCall>(function)(&status, input.data(), inputLength, static_cast<uint32_t>(id),
                                                    static_cast<uint32_t>(id >> 32), &Completion, &Failure);
    // A status set on return means the library refused the call. The id is removed before
    // reporting, so a late callback carrying it finds nothing and the call gets no second result.
    if (status.Kind != 0 || status.Code != 0) {
        FCallIds.Remove(call);
        FCallPlugins.erase(call);
        Result(call, false, ErrorText(entry, status));
    }
}

void TVprPluginsManager::CallDestroyed(const void* call)
{
    Cancel(call, true);
}

// Forgets an asynchronous call and tells its library if possible. Synchronous, refused and already
// cancelled calls have no id and return at the first check. The maps are cleaned before the
// library is entered, so a completion it queues for this id is dropped.
void TVprPluginsManager::Cancel(const void* call, bool closeInLibrary)
{
    uint64_t id = 0;
    if (!FCallIds.TryGetIdentifier(call, id)) return;
    const void* plugin = FCallPlugins[call];
    FCallIds.Remove(call);
    FCallPlugins.erase(call);
    TEntry* entry = Find(plugin);
    if (!closeInLibrary || !entry || entry->State != TVprPluginState::Ready || !entry->Library) return;
    // Closing is optional for a library.
    auto close = reinterpret_cast<TVprPluginCloseCall>(::dlsym(entry->Library, VprPluginCloseExport));
    if (!close) return;
    TVprPluginStatus status;
    close(&status, static_cast<uint32_t>(id), static_cast<uint32_t>(id >> 32));
}

// ---------------------------------------------------------------------------

void TVprPluginsManager::Completion(uint32_t idLo, uint32_t idHi, const void* output, int32_t outputLength)
{
    // Any thread of the library: the bytes are copied now, the rest happens on
    // the main thread, where the store lives.
    std::vector<uint8_t> data;
    if (output && outputLength > 0) {
        const auto* bytes = static_cast<const uint8_t*>(output);
        data.assign(bytes, bytes + outputLength);
    }
    const uint64_t id = uint64_t(idHi) << 32 | idLo;
    // The manager is looked up when the queued work runs, not when the library reports, because it
    // may be destroyed in between.
    TVfcMainThread::Instance()->Queue([id, data = std::move(data)]() mutable {
        if (TVprPluginsManager* manager = Instance()) manager->Completed(id, std::move(data));
    });
}

void TVprPluginsManager::Failure(uint32_t idLo, uint32_t idHi, const TVprPluginStatus* status)
{
    // The record is copied before queueing, as the library's pointer need not outlive this
    // callback. A null record becomes {0xFF, -1}, which ErrorText treats as an error of the
    // library.
    const TVprPluginStatus copy = status ? *status : TVprPluginStatus{0xFF, {}, -1};
    const uint64_t id = uint64_t(idHi) << 32 | idLo;
    TVfcMainThread::Instance()->Queue([id, copy] {
        if (TVprPluginsManager* manager = Instance()) manager->Failed(id, copy);
    });
}

void TVprPluginsManager::Completed(uint64_t id, std::vector<uint8_t> data)
{
    const void* call = nullptr;
    // An id without a call belongs to one cancelled or refused since the library reported; its
    // bytes are discarded.
    if (!FCallIds.TryGetModel(id, call)) return;
    Result(call, true, {}, std::move(data));
}

void TVprPluginsManager::Failed(uint64_t id, TVprPluginStatus status)
{
    const void* call = nullptr;
    if (!FCallIds.TryGetModel(id, call)) return;
    // A failure reported as success is still a failure.
    if (status.Kind == 0 && status.Code == 0) status = {0xFF, {}, -1};
    Result(call, false, ErrorText(Find(FCallPlugins[call]), status));
}

// ---------------------------------------------------------------------------
// The manager of a rendering application: it hears of plug-ins and calls in
// the presentation store and answers with model events.

namespace {

// Connects the store's notifications to the manager and the manager's handlers to the
// application's events. The manager knows model objects just as addresses, so the handlers cast
// them back to their types.
class TPluginsExtension : public TVprApplicationExtension {
public:
    explicit TPluginsExtension(TVprApplication& application) : FApplication(application)
    {
        FManager.OnInitialization = [this](const void* plugin, uint8_t stage) {
            Post(std::make_unique<TVfpPluginInitialization>(
                const_cast<TVfpPlugin*>(static_cast<const TVfpPlugin*>(plugin)), stage));
        };
        FManager.OnCallResult = [this](const void* call, bool success, const std::string& message,
                                       std::vector<uint8_t> data) {
            Post(std::make_unique<TVfpPluginCallResult>(
                const_cast<TVfpPluginCall*>(static_cast<const TVfpPluginCall*>(call)), success, message,
                std::move(data)));
        };
        TVfcStorageAbstractClient& client = FApplication.PresentationClient();
        auto plugins = TVfcSubscriptionRequest::ForClass<TVfpPlugin>().From(&client).WithOrigins(2);
        auto calls = TVfcSubscriptionRequest::ForClass<TVfpPluginCall>().From(&client).WithOrigins(2);
        plugins.OnState(vfcInstanceCreated)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TPluginsExtension::PluginCreated>(this), FSubs[0]);
        plugins.OnState(vfcInstanceChanged)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TPluginsExtension::PluginChanged>(this), FSubs[1]);
        plugins.OnState(vfcInstanceDestroyed)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TPluginsExtension::PluginDestroyed>(this), FSubs[2]);
        calls.OnState(vfcInstanceCreated)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TPluginsExtension::CallCreated>(this), FSubs[3]);
        calls.OnState(vfcInstanceDestroyed)
            .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TPluginsExtension::CallDestroyed>(this), FSubs[4]);
    }

    ~TPluginsExtension() override
    {
        TVfcStorageAbstractClient& client = FApplication.PresentationClient();
        if (client.Storage())
            for (auto& subscription : FSubs) VfcUnsubscribe(subscription, &client);
        FApplication.ForgetTarget(this);
    }

    TVprPluginsManager& Manager() noexcept { return FManager; }

private:
    // Work that may post events waits until the notification is over; it is
    // voided when its model object goes first.
    void Later(const void* target, std::function<void()> call) { FApplication.Postpone(target, std::move(call)); }

    void Post(std::unique_ptr<TVfpEvent> event)
    {
        // No events are posted once the application is being destroyed. Exceptions are dealt with
        // here, so that a failed post does not break off the manager's work halfway, such as the
        // loop in Check.
        if (FApplication.Destroying()) return;
        try {
            FApplication.PostEvent(std::move(event));
        } catch (const std::exception& e) {
            TVprApplication::HandleException(e);
        }
    }

    void PluginCreated(TObject*, const TVfcNotification& notification)
    {
        auto* plugin = dynamic_cast<TVfpPlugin*>(notification.Instance);
        if (!plugin) return;
        // The digest's halves hold its bytes in order, each little-endian.
        uint8_t digest[16];
        // With HashLo 0x0807060504030201, digest[0] to digest[7] become 01 to 08; HashHi fills
        // digest[8] to digest[15] the same way.
        for (int i = 0; i < 8; ++i) {
            digest[i] = static_cast<uint8_t>(static_cast<uint64_t>(plugin->HashLo) >> (8 * i));
            digest[8 + i] = static_cast<uint8_t>(static_cast<uint64_t>(plugin->HashHi) >> (8 * i));
        }
        Later(plugin, [this, plugin, name = plugin->Name, bytes = std::vector<uint8_t>(digest, digest + 16)] {
            uint8_t d[16];
            std::copy(bytes.begin(), bytes.end(), d);
            FManager.PluginCreated(plugin, name, d);
        });
    }
    // Comes for any change of the plug-in; the manager ignores it unless it is waiting for bytes.
    void PluginChanged(TObject*, const TVfcNotification& notification)
    {
        auto* plugin = dynamic_cast<TVfpPlugin*>(notification.Instance);
        if (!plugin) return;
        Later(plugin, [this, plugin, data = plugin->Data] { FManager.PluginChanged(plugin, data); });
    }
    void PluginDestroyed(TObject*, const TVfcNotification& notification)
    {
        // At once: nothing may be reported for it any more.
        FApplication.ForgetTarget(notification.Instance);
        FManager.PluginDestroyed(notification.Instance);
    }
    void CallCreated(TObject*, const TVfcNotification& notification)
    {
        auto* call = dynamic_cast<TVfpPluginCall*>(notification.Instance);
        if (!call) return;
        Later(call, [this, call, plugin = call->Plugin, name = call->Name, data = call->Data,
                     prototype = call->Prototype] { FManager.CallCreated(call, plugin, name, data, prototype); });
    }
    // Pending work for the call is dropped first, so a call destroyed before its postponed
    // creation ran does not reach the library at all.
    void CallDestroyed(TObject*, const TVfcNotification& notification)
    {
        FApplication.ForgetTarget(notification.Instance);
        FManager.CallDestroyed(notification.Instance);
    }

    TVprApplication& FApplication;
    // Built with the default folder, this member claims the process-wide slot for as long as the
    // extension lives.
    TVprPluginsManager FManager;
    TVfcSubscription FSubs[5];
};

} // namespace

// Null is a normal outcome, both when a manager exists already and when construction fails, so the
// caller must be ready for it.
std::unique_ptr<TVprApplicationExtension> VprCreatePluginsExtension(TVprApplication& application)
{
    // One manager serves the process: the library callbacks know no other.
    if (TVprPluginsManager::Instance()) return nullptr;
    try {
        return std::make_unique<TPluginsExtension>(application);
    } catch (const std::exception& e) {
        // Without a plug-ins folder the program runs on, without plug-ins.
        LogMessage(2, std::string("Plug-in calls unavailable: ") + e.what());
        return nullptr;
    }
}

} // namespace Vek
