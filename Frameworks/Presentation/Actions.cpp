/*
 * Describes actions and the controls that show them to the metadata system, naming each attribute
 * and reference, and works out whether a control can be used. A control points to its action and
 * can take its enabled state from it.
 */
#include "Frameworks/Presentation/Actions.h"

#include "Frameworks/Presentation/Icons.h"

namespace Vek {

void TVfpAction::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpAction::Category>(*c, "Category");
    VfpAttribute<&TVfpAction::Enabled>(*c, "Enabled");
    VfpAttribute<&TVfpAction::Group>(*c, "Group");
    VfpAttribute<&TVfpAction::Menu>(*c, "Menu");
    VfpAttribute<&TVfpAction::Order>(*c, "Order");
    VfpAttribute<&TVfpAction::Visible>(*c, "Visible");
}
VFP_REGISTER(TVfpAction, 0)

TVfpActionControl::TVfpActionControl(TVfpAction* action, std::uint8_t behaviour, std::string caption,
                                     TVfpEditor* editor, bool enabled, std::string hint, TVfpIcon* icon,
                                     std::uint8_t order, bool separated, bool visible, std::int32_t width)
    : Action(action), Behaviour(behaviour), Caption(std::move(caption)), Editor(editor), Enabled(enabled),
      Hint(std::move(hint)), Icon(icon), Order(order), Separated(separated), Visible(visible), Width(width)
{
    // An action is required here, yet IsEnabled still checks for null before following the
    // pointer.
    VFC_ASSERT(action);
}

bool TVfpActionControl::IsEnabled() const
{
    // With this behaviour the action's state is not consulted, so the control stays usable even
    // while its action is disabled.
    if (Behaviour == OwnEnabled) return Enabled;
    // A control that runs its action is usable when the action is and the
    // control itself is not switched off.
    return Action && Action->Enabled && Enabled;
}

// Value and DownCaption are registered here but are not constructor arguments, so a new control
// starts with their declared defaults.
void TVfpActionControl::RegisterAttributes(TVfcMetadataClass* c)
{
    // The action reference is registered as cascading, unlike Editor and Icon, which are
    // registered to be cleared.
    VfpReference<&TVfpActionControl::Action>(*c, "Action", vfcRefCascadeUp);
    VfpAttribute<&TVfpActionControl::Behaviour>(*c, "Behaviour");
    VfpAttribute<&TVfpActionControl::Caption>(*c, "Caption");
    VfpReference<&TVfpActionControl::Editor>(*c, "Editor", vfcRefClear);
    VfpAttribute<&TVfpActionControl::Enabled>(*c, "Enabled");
    VfpAttribute<&TVfpActionControl::Hint>(*c, "Hint");
    VfpReference<&TVfpActionControl::Icon>(*c, "Icon", vfcRefClear);
    VfpAttribute<&TVfpActionControl::Order>(*c, "Order");
    VfpAttribute<&TVfpActionControl::Separated>(*c, "Separated");
    VfpAttribute<&TVfpActionControl::Value>(*c, "Value");
    VfpAttribute<&TVfpActionControl::Visible>(*c, "Visible");
    VfpAttribute<&TVfpActionControl::Width>(*c, "Width");
    VfpAttribute<&TVfpActionControl::DownCaption>(*c, "DownCaption");
}
VFP_REGISTER(TVfpActionControl, 0)

VFP_REGISTER_PLAIN(TVfpActionExecuteEvent, 0)

} // namespace Vek
