#pragma once
// The mode controller of a control panel's device pane, shared by the panel
// families: the folder tree of the panel's kinds, the unit list each folder
// shows, and the form opened for the selected object or folder. What differs
// between families is one record of data (TVfhSoCaPanelKinds).
#include <cstdint>
#include <memory>
#include <span>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"
#include "Presentation/So/ModeController.h"

namespace Vek {

class TVfcMetadataAttribute;
class TVfcStorageAbstractClient;
class TVfhNativeSoTreePane;
class TVfhSoUserCodeTools;
class TVpsGridColumn;
class TVpsGridItem;
class TVpsSoUnitList;
struct TVfhSoUserCodeRule;

// The class of T, for the families' folder and form tables.
template <class T>
const ClassInfo* VfhClassOf()
{
    return &T::StaticClassInfo();
}

// What a folder kind shows in the unit list: the view, the class and whether
// objects are added from the list (made with the panel as their Device).
struct TVfhSoCaPanelFolder {
    std::uint8_t Kind = 0;
    std::int32_t View = 0;
    const ClassInfo* Class = nullptr;
    bool CanAdd = false;
    // Non-zero: only the devices of this type code (a family whose modules
    // are one class keyed by their type).
    std::uint16_t TypeId = 0;
    // Why the list takes nothing from its add tool where the family's own
    // rule says more than that the panel sets its items; nil: that.
    const char* AddRefusal = nullptr;
};

struct TVfhSoCaPanelKinds {
    std::uint32_t NodeMask = 0;
    // The folder selected when the pane opens.
    std::uint8_t SettingsKind = 0;
    std::span<const TVfhSoCaPanelFolder> Folders;
    // Kinds whose folder hides the unit list (0 always does).
    std::span<const std::uint8_t> HiddenKinds;
    // The form of an object (nil: none), by its class and Id.
    TVpsForm* (*FormFor)(TVpsFormManager& manager, TObject* instance) = nullptr;
    // The form of a folder (nil: none), on the panel.
    TVpsForm* (*FormById)(TVpsFormManager& manager, std::int32_t kind, TObject* panel) = nullptr;
    // The folder whose page shows a value of an object with no form of its
    // own (a part of the panel's settings); 0: none.
    std::uint8_t (*FolderShowing)(TObject* panel, TObject* instance, const TVfcMetadataAttribute* attribute) = nullptr;
    // The users whose codes the user list's code tool clears; nil: no tool.
    const TVfhSoUserCodeRule* UserCodes = nullptr;
    // A module every new panel of the family has (keypad 1, GSM/GPRS module
    // 1) that the panel lacks comes back through its folder's add tool:
    // whether the panel lacks the one of the class, and putting it back
    // (caller's domain transaction). Nil: the family has none.
    bool (*LacksModule)(TVfcStorageAbstractClient& client, TObject* panel, const ClassInfo& cls) = nullptr;
    TObject* (*PutBackModule)(TVfcStorageAbstractClient& client, TObject* panel, const ClassInfo& cls) = nullptr;
};

class TVfhSoCaPanelController : public TVpsSoModeController {
public:
    // Unit-list tools: the view choice and the find box.
    static constexpr std::uint8_t UnitListTools = 0x05;

    class TFormManager : public TVfhSoCaFormManager {
    public:
        TFormManager(TVpsObject& owner, const TVfhSoCaPanelKinds& kinds)
            : TVfhSoCaFormManager(owner, kinds.FormFor, kinds.FormById), FKinds(kinds)
        {
        }
        // A value shown on a folder's page opens that folder, as the
        // technician would: the tree, the list and the page agree.
        TVpsForm* OpenFormForValue(TObject* instance, const TVfcMetadataAttribute* attribute) override;

    private:
        friend class TVfhSoCaPanelController;
        const TVfhSoCaPanelKinds& FKinds;
        TVfhSoCaPanelController* FController = nullptr;
    };

    // The three parts the pane places and owns.
    struct TParts {
        std::unique_ptr<TVfhNativeSoTreePane> Tree;
        std::unique_ptr<TVpsSoUnitList> UnitList;
        std::unique_ptr<TVpsDetailPane> DetailPane;
    };
    // Makes the parts on the owner's application (the pane's); the controller
    // over them then selects the settings folder (caller's presentation
    // transaction).
    static void MakeParts(TVpsObject& owner, const TVfhSoCaPanelKinds& kinds, TParts& parts);

    TVfhSoCaPanelController(TVpsApplication& application, std::uint8_t flags, const TVfhSoCaPanelKinds& kinds,
                            TObject* device, TParts& parts);
    ~TVfhSoCaPanelController() override;
    // Selects the folder of the kind and opens its page (brought forward when
    // open).
    TVpsForm* ShowFolder(std::uint8_t kind);

    TVfhNativeSoTreePane& FolderTree() const noexcept { return *FFolderTree; }
    TFormManager& Forms() const;
    const TVfhSoCaPanelKinds& Kinds() const noexcept { return FKinds; }
    // The user list's code tool; nil when the kinds have none.
    TVfhSoUserCodeTools* UserCodeTools() const noexcept { return FUserCodeTools; }
    // The folder of a kind (an empty one when the kind shows no list).
    TVfhSoCaPanelFolder FolderOf(std::uint8_t kind) const;

protected:
    // A list filter by type code, for families whose folders have one.
    std::unique_ptr<TVpsSoUnitListController> CreateUnitListController() override;
    void UpdateDetailPane() override;
    void SetupUnitList() override;
    void NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item) override;
    void TreeNodeChanged() override;

private:
    class TTypeFilter;
    // Whether the folder's add tool would put back a module the panel lacks.
    bool Restorable(const TVfhSoCaPanelFolder& folder) const;
    // The add tool of the folder shown: what it does and what it says.
    void UpdateAddTool();
    void ModulesChanged(TObject*, const TVfcNotification&);
    void Unsubscribe();
    // A user's default code shown as what it is in the user list.
    void GetCellText(TVpsGridItem* row, TVpsGridColumn* column, std::string& text);

    const TVfhSoCaPanelKinds& FKinds;
    TVfhNativeSoTreePane* FFolderTree;
    TTypeFilter* FTypeFilter = nullptr;  // owned by the base
    TVfhSoUserCodeTools* FUserCodeTools = nullptr;  // owned by the unit list's tool bar
    // The folder's modules coming and going (and renumbered), while a
    // module could be put back in it.
    TVfcSubscription FModuleAdded;
    TVfcSubscription FModuleChanged;
    TVfcSubscription FModuleRemoved;
};

} // namespace Vek
