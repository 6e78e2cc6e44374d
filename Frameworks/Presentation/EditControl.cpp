/*
 * Registers edit controls, their validation messages, static texts and clicks on those texts with
 * the metadata catalogue. Messages and clicks each point at the control they concern, so a reader
 * goes from them to the control and not the other way.
 */
#include "Frameworks/Presentation/EditControl.h"

#include "Frameworks/Presentation/Icons.h"

namespace Vek {

void TVfpEditControl::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpEditControl::Editor>(*c, "Editor", vfcRefClear);
    VfpAttribute<&TVfpEditControl::ReadOnly>(*c, "ReadOnly");
    VfpAttribute<&TVfpEditControl::Value>(*c, "Value");
}
VFP_REGISTER(TVfpEditControl, 0)

void TVfpEditControlValidationMessage::RegisterAttributes(TVfcMetadataClass* c)
{
    // Cascading ties the message to its control: when the control is removed, the message goes
    // too.
    VfpReference<&TVfpEditControlValidationMessage::EditControl>(*c, "EditControl", vfcRefCascadeUp);
    VfpAttribute<&TVfpEditControlValidationMessage::Severity>(*c, "Severity");
    VfpAttribute<&TVfpEditControlValidationMessage::Hint>(*c, "Hint");
}
VFP_REGISTER(TVfpEditControlValidationMessage, 0)

void TVfpStaticText::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpStaticText::Text>(*c, "Text");
    // Starts as Custom, so a text that leaves it alone is shown with the colours and icon below.
    VfpAttribute<&TVfpStaticText::TextType>(*c, "TextType");
    VfpAttribute<&TVfpStaticText::CustomColorTop>(*c, "CustomColorTop");
    VfpAttribute<&TVfpStaticText::CustomColorBottom>(*c, "CustomColorBottom");
    VfpReference<&TVfpStaticText::CustomIcon>(*c, "CustomIcon", vfcRefClear);
    VfpAttribute<&TVfpStaticText::ReadOnly>(*c, "ReadOnly");
}
VFP_REGISTER(TVfpStaticText, 0)

void TVfpStaticTextClickEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpStaticTextClickEvent::LineIndex>(*c, "LineIndex");
}
VFP_REGISTER(TVfpStaticTextClickEvent, 0)

} // namespace Vek
