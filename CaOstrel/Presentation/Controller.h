#pragma once
// The mode controller of the GPRS and Ethernet receivers' panes (unit
// Vek.Hardware.CaOstrel.Presentation.So): no folder tree, the accounts list
// (accounts come only from a Read), the pinned pages of the event journal
// and of the receiver's settings, and one page per opened account.
#include <cstdint>
#include <memory>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"

namespace Vek {

class TVfhNativeSoTreePane;
class TVfhOstrel;
class TVfhSoCaOstrelPane;
class TVpsSoUnitList;

class TVfhSoCaOstrelController : public TVpsSoModeController {
public:
    // Form ids: the event journal and the settings page.
    static constexpr std::int32_t EventsFormId = 25;
    static constexpr std::int32_t SettingsFormId = 16;
    static constexpr std::uint8_t UnitListTools = 0x05;

    class TFormManager : public TVpsFormManager {
    public:
        TFormManager(TVpsObject& owner, TVfhSoCaOstrelPane& pane, TVfhOstrel* receiver)
            : TVpsFormManager(owner), FPane(&pane), FReceiver(receiver)
        {
        }
        TVfhOstrel* Receiver() const noexcept { return FReceiver; }

    protected:
        // The account page for an account; nothing else has a form.
        TVpsForm* CreateFormFor(TObject* instance) override;
        // 16 the settings page (no delete tool), 25 the event journal.
        TVpsForm* CreateFormById(std::int32_t id) override;

    private:
        TVfhSoCaOstrelPane* FPane;  // owns the manager through its detail pane
        TVfhOstrel* FReceiver;      // the pane's, borrowed
    };

    struct TParts {
        std::unique_ptr<TVfhNativeSoTreePane> Tree;
        std::unique_ptr<TVpsSoUnitList> UnitList;
        std::unique_ptr<TVpsDetailPane> DetailPane;
    };
    // Makes the parts on the pane's application and the controller over them
    // with the two pinned pages open (caller's presentation transaction).
    static std::unique_ptr<TVfhSoCaOstrelController> Create(TVfhSoCaOstrelPane& pane, std::uint8_t flags,
                                                             TVfhOstrel* receiver, TParts& parts);

    TVfhSoCaOstrelController(TVpsApplication& application, std::uint8_t flags, TVfhNativeSoTreePane* tree,
                             TVpsSoUnitList* unitList, TVpsDetailPane* detailPane);

    TFormManager& Forms() const;
    // Opens the page of the id, pinned with its pin tool hidden; nil when the
    // manager makes none.
    TVpsForm* OpenPinned(std::int32_t id);

protected:
    void NewUnitListItem(TVpsTooledGrid* sender, TVpsGridItem*& item) override;
    void TreeNodeChanged() override;
};

} // namespace Vek
