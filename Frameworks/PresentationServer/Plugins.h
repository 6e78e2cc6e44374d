#pragma once
// The plug-ins the server published (unit Vek.PresentationServer.Plugins).
#include <vector>

#include "Frameworks/Presentation/Plugins.h"

namespace Vek {

class TVfcStorageAbstractClient;

// Keeps the plug-in model objects the server inserted; freeing the manager
// removes them from the store.
class TVpsPluginManager {
public:
    explicit TVpsPluginManager(TVfcStorageAbstractClient& presentationClient) : FClient(&presentationClient) {}
    ~TVpsPluginManager();
    TVpsPluginManager(const TVpsPluginManager&) = delete;
    TVpsPluginManager& operator=(const TVpsPluginManager&) = delete;

    // Inserts the plug-in into the store (caller's transaction) and keeps it.
    TVfpPlugin* Add(std::unique_ptr<TVfpPlugin> plugin);
    const std::vector<TVfpPlugin*>& Items() const noexcept { return FItems; }

private:
    TVfcStorageAbstractClient* FClient;
    std::vector<TVfpPlugin*> FItems;
};

} // namespace Vek
