#pragma once
// Server items that mirror domain icons and sounds into the model, and the
// model icons of the program's own icon resources (unit
// Vek.PresentationServer.Media).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/PresentationServer/ItemManagers.h"

namespace Vek {

class TObject;
class TVfcStatefulContainer;
class TVfcStorageAbstractClient;
class TVfpIcon;

// Item of an icon manager: a model icon made from the bytes of the domain
// icon (TVfaIcon) it mirrors; removed from the store with the item.
class TVpsItemIcon : public TVpsItem {
    VEK_CLASS_IN(TVpsItemIcon, TVpsItem, "Vek.PresentationServer.Media")
public:
    ~TVpsItemIcon() override;

protected:
    TVfpObject* CreateModel() override;
};

// The same for sounds (TVfaSound into TVfpSound).
class TVpsItemSound : public TVpsItem {
    VEK_CLASS_IN(TVpsItemSound, TVpsItem, "Vek.PresentationServer.Media")
public:
    ~TVpsItemSound() override;

protected:
    TVfpObject* CreateModel() override;
};

// Model icons for icon ids ("Vek.Hardware.Presentation.Action.Save"), made
// on first use and kept: one per id (letter case ignored) and overlay flag.
// An icon is loaded from the program's raw-data resource of that name; a
// program that holds no such resource gets an icon that names the id alone
// (renderers draw their own image for it).
class TVpsResourceIconManager {
public:
    // The icon drawn over modified icons.
    static constexpr const char* ModifiedIconId = "Vek.PresentationServer.Common.Modified";

    explicit TVpsResourceIconManager(TVfcStorageAbstractClient& presentationClient);
    // Removes the icons it made from the store.
    ~TVpsResourceIconManager();
    TVpsResourceIconManager(const TVpsResourceIconManager&) = delete;
    TVpsResourceIconManager& operator=(const TVpsResourceIconManager&) = delete;

    // The model icon of the id, with the "modified" overlay when asked;
    // a new icon is inserted into the store in the caller's transaction
    // (or one of its own when none is open).
    TVfpIcon* GetIcon(std::string_view iconId, bool modified = false);
    std::size_t Count() const noexcept { return FIcons.size(); }

private:
    // A rollback undid the creation of one of the icons: the cache forgets it.
    void CreationUndone(TObject* instance);

    struct TKey {
        bool Modified;
        std::string Name;
    };
    struct TKeyLess {
        bool operator()(const TKey& a, const TKey& b) const;
    };

    TVfcStorageAbstractClient* FClient;
    TVfcStatefulContainer* FContext;
    std::unique_ptr<TVfpIcon> FModifiedIcon;
    std::map<TKey, TVfpIcon*, TKeyLess> FIcons;
};

} // namespace Vek
