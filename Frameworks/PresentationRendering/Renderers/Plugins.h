#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/PresentationRendering/Mappers/Mappers.h"

namespace Vek {

class TVfcFileHashMd5;
class TVprApplication;
class TVprApplicationExtension;

// The status record a plug-in library fills in (8 bytes). Kind 0 with code 0
// is success; kind 1 carries an operating-system error code; kind 2 a loader
// error (code 1: no error-message export, code 2: no call export); anything
// else is an error of the library, whose text the library gives.
struct TVprPluginStatus {
    uint8_t Kind = 0;
    uint8_t Reserved[3] = {};
    int32_t Code = 0;
};
static_assert(sizeof(TVprPluginStatus) == 8);

// The C interface of a plug-in library. Texts are zero-terminated UTF-16.
extern "C" {
using TVprPluginGetErrorMessage = const char16_t* (*)(const TVprPluginStatus* status);
using TVprPluginSyncCall = void (*)(TVprPluginStatus* status, const void* input, int32_t inputLength,
                                    const void** output, int32_t* outputLength);
using TVprPluginCompletion = void (*)(uint32_t idLo, uint32_t idHi, const void* output, int32_t outputLength);
using TVprPluginFailure = void (*)(uint32_t idLo, uint32_t idHi, const TVprPluginStatus* status);
using TVprPluginAsyncCall = void (*)(TVprPluginStatus* status, const void* input, int32_t inputLength,
                                     uint32_t idLo, uint32_t idHi, TVprPluginCompletion completion,
                                     TVprPluginFailure failure);
using TVprPluginCloseCall = void (*)(TVprPluginStatus* status, uint32_t idLo, uint32_t idHi);
}

inline constexpr const char* VprPluginErrorExport = "VekPluginGetErrorMessage";
inline constexpr const char* VprPluginCloseExport = "VekPluginCloseCall";
inline constexpr const char* VprPluginNotReadyText = "Плагин не готов";
inline constexpr const char* VprPluginNoErrorExportText = "Не найдена точка входа \"GetErrorMessage\"";
inline constexpr const char* VprPluginNoCallExportText = "Не найдена точка входа вызова";
inline constexpr const char* VprPluginUnknownErrorText = "Неизвестная ошибка";

// How far a plug-in's library is.
enum class TVprPluginState : uint8_t {
    Registered = 0, // not yet checked
    Hashing = 1,    // the stored file is being hashed
    Missing = 2,    // no stored file, or a different one: waiting for the bytes
    Failed = 3,     // cannot be stored or opened
    Ready = 4,
};

// Stages reported for a plug-in.
enum : uint8_t {
    VprPluginStageReady = 0,
    VprPluginStageNeedData = 1,
    VprPluginStageFailed = 2,
};

// Keeps plug-in libraries on disk, one folder per digest, verifies them by
// MD5, loads each on its first call and calls its exports synchronously or
// asynchronously. Everything runs on the main thread; completions a library
// reports from a thread of its own are carried over to it. Results go out
// through the two handlers, which the rendering application turns into model
// events. Plug-ins and calls are identified by the model objects that carry
// them. One manager exists at a time: the library callbacks find it.
class TVprPluginsManager {
public:
    // <shared data folder>/Halvex/Vek/Plugins.
    static std::string DefaultFolder();
    static TVprPluginsManager* Instance() noexcept;

    explicit TVprPluginsManager(std::string folder = DefaultFolder());
    ~TVprPluginsManager();
    TVprPluginsManager(const TVprPluginsManager&) = delete;
    TVprPluginsManager& operator=(const TVprPluginsManager&) = delete;

    std::function<void(const void* plugin, uint8_t stage)> OnInitialization;
    std::function<void(const void* call, bool success, const std::string& message, std::vector<uint8_t> data)>
        OnCallResult;

    // A plug-in came: its file is <folder>/<digest in hex>/<name>. A name that
    // is not a plain file name fails the plug-in.
    void PluginCreated(const void* plugin, const std::string& name, const uint8_t (&digest)[16]);
    // The plug-in's bytes came (taken only while they are awaited).
    void PluginChanged(const void* plugin, std::span<const uint8_t> data);
    void PluginDestroyed(const void* plugin);
    // prototype 0: synchronous, 1: asynchronous.
    void CallCreated(const void* call, const void* plugin, const std::string& exportName,
                     std::span<const uint8_t> input, uint8_t prototype);
    void CallDestroyed(const void* call);

    // Registered when unknown.
    TVprPluginState State(const void* plugin) const;
    std::string FilePath(const void* plugin) const;
    // Asynchronous calls waiting for their library.
    size_t PendingCalls() const noexcept { return FCallIds.Count(); }
    // Whether the file hasher (and its thread) exists.
    bool HasHasher() const noexcept { return FHasher != nullptr; }

private:
    struct TEntry;
    TEntry* Find(const void* plugin) const;
    void Check();
    void HashDone();
    void Store(TEntry& entry, std::span<const uint8_t> data);
    bool Load(TEntry& entry, TVprPluginStatus& status, std::string& loadError);
    void Unload(TEntry& entry) noexcept;
    std::string ErrorText(const TEntry* entry, const TVprPluginStatus& status) const;
    void Report(const void* plugin, uint8_t stage);
    void Result(const void* call, bool success, const std::string& message, std::vector<uint8_t> data = {});
    void Cancel(const void* call, bool closeInLibrary);

    // Library callbacks, carried over to the main thread.
    static void Completion(uint32_t idLo, uint32_t idHi, const void* output, int32_t outputLength);
    static void Failure(uint32_t idLo, uint32_t idHi, const TVprPluginStatus* status);
    void Completed(uint64_t id, std::vector<uint8_t> data);
    void Failed(uint64_t id, TVprPluginStatus status);

    std::string FFolder;
    std::vector<std::unique_ptr<TEntry>> FEntries;
    uint64_t FLastId = 0;
    // Pending asynchronous calls and their ids, and the plug-in of each.
    TVprInstanceIdentifierMap FCallIds;
    std::map<const void*, const void*> FCallPlugins;
    std::unique_ptr<TVfcFileHashMd5> FHasher;
    TEntry* FHashing = nullptr;
    bool FClosing = false;
    bool FInHashHandler = false;
};

// The plug-in manager of a rendering application, bound to its presentation
// client: plug-ins and calls inserted by the server are stored and called,
// and the outcome goes back as initialisation and call-result events. None
// when another manager exists already.
std::unique_ptr<TVprApplicationExtension> VprCreatePluginsExtension(TVprApplication& application);

} // namespace Vek
