#pragma once
// Explorer bars on the server side (unit Vek.PresentationServer.Bars): a
// vertical stack of collapsible groups, each holding one control. The groups
// are added in code or follow stored layout settings; with settings, what
// the user collapses or reorders is written back to them.
#include <cstdint>
#include <memory>
#include <string>

#include "Frameworks/Presentation/Bars.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

class TVfpIcon;
class TVpsConfigurationExplorerBar;
class TVpsConfigurationExplorerBarItem;
class TVpsExplorerBarItem;

class TVpsExplorerBar : public TVpsControl {
    VEK_CLASS_IN(TVpsExplorerBar, TVpsControl, "Vek.PresentationServer.Bars")
public:
    // With a configuration id the groups follow the item settings of the
    // stored bar setting; with 0 they are added in code. The caller holds a
    // presentation transaction open.
    TVpsExplorerBar(TVpsApplication& application, std::int32_t configurationId);
    // Frees the groups.
    ~TVpsExplorerBar() override;

    TVfpExplorerBar* Model() const noexcept { return FModel; }
    TVpsItemManager& Items() const noexcept { return *FItems; }
    // Nil for a bar made in code.
    TVpsConfigurationExplorerBar* Setting() const noexcept { return FSetting; }

    TVpsControlFactory GetItemControlClass() const override;
    // The group made for the item setting stored under the id; only for a
    // bar made from settings (a programming error otherwise).
    TVpsExplorerBarItem* ItemControlByConfigurationId(std::int32_t configurationId) const;

private:
    TVfpExplorerBar* FModel;
    TVpsConfigurationExplorerBar* FSetting = nullptr;
    std::unique_ptr<TVpsItemManager> FItems;
};

// One group; hosts one control.
class TVpsExplorerBarItem : public TVpsContainer {
    VEK_CLASS_IN(TVpsExplorerBarItem, TVpsContainer, "Vek.PresentationServer.Bars")
public:
    // A group added in code, last in the bar; the bar owns it.
    static TVpsExplorerBarItem* Create(TVpsExplorerBar& bar, std::string caption, TVfpIcon* icon);
    // The same with the icon registered for the class (none without one).
    static TVpsExplorerBarItem* CreateForClass(TVpsExplorerBar& bar, std::string caption, const ClassInfo& cls);

    TVfpExplorerBarItem* Model() const noexcept { return FModel; }
    TVpsExplorerBar* Bar() const noexcept { return FBar; }
    // The stored setting the group follows; nil for one added in code.
    TVpsConfigurationExplorerBarItem* Setting() const noexcept { return FSetting; }

    void ItemCreated() override;
    void ItemInstanceChanged() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    friend class TVpsExplorerBar;
    explicit TVpsExplorerBarItem(TVpsApplication& application) : TVpsContainer(&application) {}
    static TVpsControl* Make(TVpsApplication& application) { return new TVpsExplorerBarItem(application); }
    // Copies the setting into the model; true when anything differed.
    bool Refresh();

    TVfpExplorerBarItem* FModel = nullptr;
    TVpsExplorerBar* FBar = nullptr;
    TVpsConfigurationExplorerBarItem* FSetting = nullptr;
};

} // namespace Vek
