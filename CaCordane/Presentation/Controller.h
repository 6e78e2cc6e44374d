#pragma once
// The Cordane pane's mode controller and form manager (unit
// Vek.Hardware.CaCordane.Presentation.So): the folder tree of the panel's
// kinds, the unit list each folder shows, and the form opened for the
// selected object or folder.
#include <cstdint>
#include <memory>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"

namespace Vek {

class TVfhCordane;
class TVfhNativeSoTreePane;
class TVpsSoUnitList;

class TVfhSoCaCordaneController : public TVpsSoModeController {
public:
    // Folder kinds of the navigation tree: 2-8, 10-15, 18, 19, 21, 22.
    static constexpr std::uint32_t NodeMask = 0x006CFDFC;
    // Unit-list tools: the view choice and the find box.
    static constexpr std::uint8_t UnitListTools = 0x05;
    static constexpr std::uint8_t SettingsKind = 18;

    class TFormManager : public TVpsFormManager {
    public:
        explicit TFormManager(TVpsObject& owner) : TVpsFormManager(owner) {}

        TVfhCordane* Device() const noexcept { return FDevice; }
        void SetDevice(TVfhCordane* device) noexcept { FDevice = device; }

    protected:
        TVpsForm* CreateFormFor(TObject* instance) override;
        // The device forms by folder kind: 15 phone numbers, 18 settings, 19 schedule.
        TVpsForm* CreateFormById(std::int32_t id) override;

    private:
        TVfhCordane* FDevice = nullptr; // the pane's, borrowed
    };

    // The three parts the pane places and owns.
    struct TParts {
        std::unique_ptr<TVfhNativeSoTreePane> Tree;
        std::unique_ptr<TVpsSoUnitList> UnitList;
        std::unique_ptr<TVpsDetailPane> DetailPane;
    };
    // Makes the parts on the owner's application (the pane's) and the
    // controller over them, with the settings folder selected (caller's
    // presentation transaction).
    static std::unique_ptr<TVfhSoCaCordaneController> Create(TVpsObject& owner, std::uint8_t flags,
                                                              TVfhCordane* device, TParts& parts);

    TVfhSoCaCordaneController(TVpsApplication& application, std::uint8_t flags, TVfhCordane* device,
                              TVfhNativeSoTreePane* tree, TVpsSoUnitList* unitList, TVpsDetailPane* detailPane);

    TVfhNativeSoTreePane& FolderTree() const noexcept { return *FFolderTree; }
    TFormManager& Forms() const;

    // What a folder kind shows in the unit list: the view (0: none), the class
    // (nil: none) and whether objects are added from the list.
    struct TFolder {
        std::int32_t View = 0;
        const ClassInfo* Class = nullptr;
        bool CanAdd = false;
    };
    static TFolder FolderOf(std::uint8_t kind);

protected:
    void UpdateDetailPane() override;
    void SetupUnitList() override;
    void NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item) override;
    void TreeNodeChanged() override;

private:
    TVfhNativeSoTreePane* FFolderTree;
};

} // namespace Vek
