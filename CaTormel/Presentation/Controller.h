#pragma once
// The Tormel module pane's mode controller (unit
// Vek.Hardware.CaTormel.Presentation.So): the single node "Коммуникация
// (связь с пультом)" with no form and no list.
#include <cstdint>
#include <memory>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"

namespace Vek {

class TVfhNativeDevice;
class TVfhNativeSoTreePane;
class TVpsSoUnitList;

class TVfhSoCaTormelController : public TVpsSoModeController {
public:
    static constexpr std::uint32_t NodeMask = 0x10000;
    static constexpr std::uint8_t CommunicationKind = 16;
    static constexpr std::uint8_t UnitListTools = 0x05;

    // Makes no form: the module's settings have none.
    class TFormManager : public TVpsFormManager {
    public:
        TFormManager(TVpsObject& owner, TVfhNativeDevice* device) : TVpsFormManager(owner), FDevice(device) {}
        TVfhNativeDevice* Device() const noexcept { return FDevice; }

    protected:
        TVpsForm* CreateFormFor(TObject*) override { return nullptr; }
        TVpsForm* CreateFormById(std::int32_t) override { return nullptr; }

    private:
        TVfhNativeDevice* FDevice;
    };

    struct TParts {
        std::unique_ptr<TVfhNativeSoTreePane> Tree;
        std::unique_ptr<TVpsSoUnitList> UnitList;
        std::unique_ptr<TVpsDetailPane> DetailPane;
    };
    // Caller's presentation transaction.
    static std::unique_ptr<TVfhSoCaTormelController> Create(TVpsObject& owner, std::uint8_t flags,
                                                             TVfhNativeDevice* device, TParts& parts);

    TVfhSoCaTormelController(TVpsApplication& application, std::uint8_t flags, TVfhNativeSoTreePane* tree,
                             TVpsSoUnitList* unitList, TVpsDetailPane* detailPane);

protected:
    void UpdateDetailPane() override;
    void NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item) override;
    void TreeNodeChanged() override;

private:
    TVfhNativeSoTreePane* FFolderTree;
};

} // namespace Vek
