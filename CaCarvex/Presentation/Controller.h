#pragma once
// The Carvex pane's mode controller and form manager (unit
// Vek.Hardware.CaCarvex.Presentation.So): the tree of accounts,
// communication and state, the accounts list, and the forms of an account,
// of the receiver's settings and of its state.
#include <cstdint>
#include <functional>
#include <memory>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"

namespace Vek {

class TVfhCarvex;
class TVfhNativeSoTreePane;
class TVfhSoCaDevicePane;
class TVpsSoUnitList;

class TVfhSoCaCarvexController : public TVpsSoModeController {
public:
    // Node kinds 1 "Аккаунты", 16 "Коммуникация (связь с пультом)", 20 "Состояние".
    static constexpr std::uint32_t NodeMask = 0x110002;
    static constexpr std::uint8_t AccountsKind = 1;
    static constexpr std::uint8_t SettingsKind = 16;
    static constexpr std::uint8_t StateKind = 20;
    static constexpr std::uint8_t UnitListTools = 0x05;

    // Told the number of a main account whose form opens.
    using TAccountSelected = std::function<void(std::uint16_t account)>;

    class TFormManager : public TVpsFormManager {
    public:
        TFormManager(TVpsObject& owner, TVfhCarvex* receiver, TAccountSelected accountSelected)
            : TVpsFormManager(owner), FReceiver(receiver), FAccountSelected(std::move(accountSelected))
        {
        }
        TVfhCarvex* Receiver() const noexcept { return FReceiver; }

    protected:
        // The account form for a main account; nothing else has one.
        TVpsForm* CreateFormFor(TObject* instance) override;
        // 16 the settings, 20 the state.
        TVpsForm* CreateFormById(std::int32_t id) override;

    private:
        TVfhCarvex* FReceiver;  // the pane's, borrowed
        TAccountSelected FAccountSelected;
    };

    struct TParts {
        std::unique_ptr<TVfhNativeSoTreePane> Tree;
        std::unique_ptr<TVpsSoUnitList> UnitList;
        std::unique_ptr<TVpsDetailPane> DetailPane;
    };
    // Makes the parts on the owner's application and the controller over
    // them, with "Состояние" selected (caller's presentation transaction).
    static std::unique_ptr<TVfhSoCaCarvexController> Create(TVpsObject& owner, std::uint8_t flags,
                                                             TVfhCarvex* receiver, TAccountSelected accountSelected,
                                                             TParts& parts);

    TVfhSoCaCarvexController(TVpsApplication& application, std::uint8_t flags, TVfhNativeSoTreePane* tree,
                             TVpsSoUnitList* unitList, TVpsDetailPane* detailPane);

    TVfhNativeSoTreePane& FolderTree() const noexcept { return *FFolderTree; }
    TFormManager& Forms() const;

protected:
    void UpdateDetailPane() override;
    void SetupUnitList() override;
    void NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item) override;
    void TreeNodeChanged() override;

private:
    TVfhNativeSoTreePane* FFolderTree;
};

} // namespace Vek
