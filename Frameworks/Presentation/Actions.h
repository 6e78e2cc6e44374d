#pragma once
// Ribbon actions and their controls (unit Vek.Presentation.Actions).
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Events.h"

namespace Vek {

class TVfpIcon;

class TVfpAction : public TVfpObject {
    VEK_CLASS_IN(TVfpAction, TVfpObject, "Vek.Presentation.Actions")
    VFP_METADATA
public:
    TVfpAction() = default;
    TVfpAction(std::string category, bool enabled, std::string group, std::string menu, std::uint8_t order,
               bool visible)
        : Category(std::move(category)), Enabled(enabled), Group(std::move(group)), Menu(std::move(menu)),
          Order(order), Visible(visible)
    {
    }

    // Button controls of one category fold into one drop-down button.
    std::string Category;
    bool Enabled = false;
    // Ribbon group (bar) caption.
    std::string Group;
    // Ribbon tab caption.
    std::string Menu;
    std::uint8_t Order = 0;
    bool Visible = false;
};

class TVfpActionControl : public TVfpObject {
    VEK_CLASS_IN(TVfpActionControl, TVfpObject, "Vek.Presentation.Actions")
    VFP_METADATA
public:
    // RunsAction: using the control posts TVfpActionExecuteEvent, and it can
    // be used while both the action and the control are enabled; OwnEnabled:
    // its own Enabled decides.
    enum : std::uint8_t { RunsAction = 1, OwnEnabled = 2 };

    TVfpActionControl() = default;
    // A nil action is a programming error.
    TVfpActionControl(TVfpAction* action, std::uint8_t behaviour, std::string caption, TVfpEditor* editor,
                      bool enabled, std::string hint, TVfpIcon* icon, std::uint8_t order, bool separated,
                      bool visible, std::int32_t width);

    TVfpAction* Action = nullptr;
    std::uint8_t Behaviour = 0;
    std::string Caption;
    TVfpEditor* Editor = nullptr;
    bool Enabled = false;
    std::string Hint;
    TVfpIcon* Icon = nullptr;
    std::uint8_t Order = 0;
    bool Separated = false;
    TVfcDataContainer Value;
    bool Visible = false;
    std::int32_t Width = 0;
    // A two-state control's caption while down, when it differs from the
    // caption while up: renderers keep room for the wider of the two.
    std::string DownCaption;

    void SetValue(const TVfcDataContainer& value) { Value = value; }
    // Whether the user can use the control now.
    bool IsEnabled() const;
};

// Sender is the action to run.
class TVfpActionExecuteEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpActionExecuteEvent, TVfpEvent, "Vek.Presentation.Actions")
public:
    using TVfpEvent::TVfpEvent;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

} // namespace Vek
