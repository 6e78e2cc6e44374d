#pragma once
// Plug-in libraries and calls into them (unit Vek.Presentation.Plugins).
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Events.h"

namespace Vek {

// The library's bytes and name; HashLo and HashHi are bytes 0-7 and 8-15 of
// its MD5 digest.
class TVfpPlugin : public TVfpObject {
    VEK_CLASS_IN(TVfpPlugin, TVfpObject, "Vek.Presentation.Plugins")
    VFP_METADATA
public:
    TVfcByteDynArray Data;
    std::int64_t HashLo = 0;
    std::int64_t HashHi = 0;
    std::string Name;
};

class TVfpPluginCall : public TVfpObject {
    VEK_CLASS_IN(TVfpPluginCall, TVfpObject, "Vek.Presentation.Plugins")
    VFP_METADATA
public:
    enum : std::uint8_t { Synchronous = 0, Asynchronous = 1 };

    TVfcByteDynArray Data;
    // The export to call.
    std::string Name;
    TVfpPlugin* Plugin = nullptr;
    std::uint8_t Prototype = Synchronous;
};

// Sender is the call.
class TVfpPluginCallResult : public TVfpEvent {
    VEK_CLASS_IN(TVfpPluginCallResult, TVfpEvent, "Vek.Presentation.Plugins")
    VFP_METADATA
public:
    TVfpPluginCallResult() = default;
    TVfpPluginCallResult(TVfpPluginCall* call, bool success, std::string message, TVfcByteDynArray data = {})
        : TVfpEvent(call), Data(std::move(data)), Message(std::move(message)), Success(success)
    {
    }

    TVfcByteDynArray Data;
    // Empty on success.
    std::string Message;
    bool Success = false;
};

// Sender is the plug-in.
class TVfpPluginInitialization : public TVfpEvent {
    VEK_CLASS_IN(TVfpPluginInitialization, TVfpEvent, "Vek.Presentation.Plugins")
    VFP_METADATA
public:
    // Ready; the stored library is missing or differs (send Data); it cannot be stored or opened.
    enum : std::uint8_t { Ready = 0, DataNeeded = 1, Failed = 2 };

    TVfpPluginInitialization() = default;
    TVfpPluginInitialization(TVfpPlugin* plugin, std::uint8_t stage) : TVfpEvent(plugin), Stage(stage) {}

    std::uint8_t Stage = Ready;
};

} // namespace Vek
