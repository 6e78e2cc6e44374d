/*
 * Hands plug-in objects to the store, keeps bare pointers to them in the order they were added,
 * and deletes those same objects when the manager is destroyed.
 */
#include "Frameworks/PresentationServer/Plugins.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

TVpsPluginManager::~TVpsPluginManager()
{
    for (TVfpPlugin* plugin : FItems) VpsDeleteModel(*FClient, plugin);
}

TVfpPlugin* TVpsPluginManager::Add(std::unique_ptr<TVfpPlugin> plugin)
{
    TVfpPlugin* stored = FClient->AddInstance(std::move(plugin));
    FItems.push_back(stored);
    return stored;
}

} // namespace Vek
