/*
 * Puts icons and sounds into the model store. The two item classes build a model object from the
 * bytes of their domain instance and delete it in their destructor. The resource icon manager
 * works without domain instances: GetIcon answers from a map or loads, overlays and inserts a new
 * icon, while a handler on the client's context drops entries whose creation was rolled back. The
 * map holds plain pointers to icons that the store owns.
 */
#include "Frameworks/PresentationServer/Media.h"

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Core/MetaContainers/Stateful.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Presentation/Icons.h"
#include "Frameworks/Presentation/Sounds.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

namespace {

// Gives a reference into the instance, not a copy, so it is good only while the instance lives.
// Null or a class without binary data fails the assertion.
const TVfcByteDynArray& BytesOf(TObject* instance)
{
    VFC_ASSERT(instance && instance->Is<TVfaBinaryObject>());
    return static_cast<TVfaBinaryObject*>(instance)->Data;
}

} // namespace

TVfpObject* TVpsItemIcon::CreateModel()
{
    return Manager()->PresentationClient().AddInstance(std::make_unique<TVfpIcon>(BytesOf(Instance())));
}

TVpsItemIcon::~TVpsItemIcon()
{
    if (Manager()) VpsDeleteModel(Manager()->PresentationClient(), Model());
}

TVfpObject* TVpsItemSound::CreateModel()
{
    return Manager()->PresentationClient().AddInstance(std::make_unique<TVfpSound>(BytesOf(Instance())));
}

TVpsItemSound::~TVpsItemSound()
{
    if (Manager()) VpsDeleteModel(Manager()->PresentationClient(), Model());
}

// ---------------------------------------------------------------------------
// Resource icons

bool TVpsResourceIconManager::TKeyLess::operator()(const TKey& a, const TKey& b) const
{
    // Plain icons sort before modified ones, whatever their names. With equal flags the names
    // decide without regard to case, so "Save" and "SAVE" are one key.
    if (a.Modified != b.Modified) return !a.Modified;
    return TVfcNameLess()(a.Name, b.Name);
}

namespace {

// When the resource is not found, Data stays empty and the icon is still returned. ResourceName
// keeps the spelling of this call.
std::unique_ptr<TVfpIcon> LoadIcon(std::string_view iconId)
{
    std::span<const std::uint8_t> data;
    auto icon = std::make_unique<TVfpIcon>();
    if (TVfaResources::TryLoad(nullptr, iconId, data)) icon->Data.assign(data.begin(), data.end());
    icon->ResourceName = std::string(iconId);
    return icon;
}

} // namespace

TVpsResourceIconManager::TVpsResourceIconManager(TVfcStorageAbstractClient& presentationClient)
    : FClient(&presentationClient), FContext(&presentationClient.Context()), FModifiedIcon(LoadIcon(ModifiedIconId))
{
    // An icon is made in the transaction of whoever asks first; when that
    // transaction is refused, the icon goes with it and must not stay cached.
    FContext->AddCreationUndoneHandler(
        TVfcStatefulContainer::TCreationUndoneHandler::Bind<&TVpsResourceIconManager::CreationUndone>(this));
}

TVpsResourceIconManager::~TVpsResourceIconManager()
{
    if (!FClient->Storage()) return;
    FContext->RemoveCreationUndoneHandler(
        TVfcStatefulContainer::TCreationUndoneHandler::Bind<&TVpsResourceIconManager::CreationUndone>(this));
    // The handler is already gone, so no CreationUndone call can erase from FIcons during this
    // loop.
    for (auto& [key, icon] : FIcons) VpsDeleteModel(*FClient, icon);
}

void TVpsResourceIconManager::CreationUndone(TObject* instance)
{
    // Only addresses are compared; an instance that is no cached icon matches nothing.
    std::erase_if(FIcons, [instance](const auto& entry) { return entry.second == instance; });
}

TVfpIcon* TVpsResourceIconManager::GetIcon(std::string_view iconId, bool modified)
{
    TKey key{modified, std::string(iconId)};
    auto it = FIcons.find(key);
    if (it != FIcons.end()) return it->second;
    std::unique_ptr<TVfpIcon> icon = LoadIcon(iconId);
    if (modified) {
        icon->Overlay(*FModifiedIcon);
        icon->Modified = true;
    }
    // Joining an open transaction ties the icon to the caller's outcome; with depth 0 a
    // transaction is opened just for the insertion.
    TVfpIcon* stored = FClient->Depth() > 0
                           ? FClient->AddInstance(std::move(icon))
                           : VfcInTransaction(*FClient, [&] { return FClient->AddInstance(std::move(icon)); });
    // Cached only after the insertion, so an exception on the way leaves no entry behind.
    FIcons.emplace(std::move(key), stored);
    return stored;
}

} // namespace Vek
