/*
 * Registers tool bars, the ribbon classes, sections, groups, the kinds of tool item and the button
 * click event. It also answers containment for groups and items and turns an editor's size code
 * into a width. Containers and items are linked upwards through Parent, so a containment question
 * climbs from item to group to section and beyond.
 */
#include "Frameworks/Presentation/ToolBars.h"

#include "Frameworks/Presentation/Icons.h"

namespace Vek {

void TVfpToolBar::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpToolBar::Caption>(*c, "Caption");
}
VFP_REGISTER(TVfpToolBar, 0)

void TVfpRibbonTab::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpRibbonTab::Order>(*c, "Order");
}
VFP_REGISTER(TVfpRibbonTab, 0)

VFP_REGISTER_PLAIN(TVfpRibbon, 0)

void TVfpToolSection::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpToolSection::Caption>(*c, "Caption");
    VfpAttribute<&TVfpToolSection::Order>(*c, "Order");
}
VFP_REGISTER(TVfpToolSection, 0)

bool TVfpToolGroup::IsChildOf(const TObject* object) const { return Parent && Parent->IsChildOf(object); }

// Order is the only attribute a group adds; its Parent is not listed here, being a member it
// inherits.
void TVfpToolGroup::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpToolGroup::Order>(*c, "Order");
}
VFP_REGISTER(TVfpToolGroup, 0)

bool TVfpToolItem::IsChildOf(const TObject* object) const { return Parent && Parent->IsChildOf(object); }

void TVfpToolItem::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpToolItem::Caption>(*c, "Caption");
    VfpAttribute<&TVfpToolItem::ShowCaption>(*c, "ShowCaption");
    VfpAttribute<&TVfpToolItem::Hint>(*c, "Hint");
    VfpReference<&TVfpToolItem::Icon>(*c, "Icon", vfcRefClear);
    VfpAttribute<&TVfpToolItem::Order>(*c, "Order");
    VfpAttribute<&TVfpToolItem::ShortCut>(*c, "ShortCut");
}
VFP_REGISTER(TVfpToolItem, 0)

void TVfpToolButton::RegisterAttributes(TVfcMetadataClass* c)
{
    // The choices belong to the button, hence the owned flag, where Icon above is merely referred
    // to.
    VfpReference<&TVfpToolButton::Lookup>(*c, "Lookup", vfcRefOwnedClear);
}
VFP_REGISTER(TVfpToolButton, 0)

void TVfpToolBoolean::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpToolBoolean::Value>(*c, "Value");
}
VFP_REGISTER(TVfpToolBoolean, 0)

void TVfpToolButtonSaveAs::RegisterAttributes(TVfcMetadataClass* c)
{
    // The grid is referred to and not owned. SetControl keeps Disabled in step with this pointer,
    // so assigning Control directly would leave the button's state behind.
    VfpReference<&TVfpToolButtonSaveAs::Control>(*c, "Control", vfcRefClear);
    VfpAttribute<&TVfpToolButtonSaveAs::FileName>(*c, "FileName");
}
VFP_REGISTER(TVfpToolButtonSaveAs, 0)

std::int32_t TVfpToolEditor::ScaledWidth(std::int32_t baseWidth, std::uint8_t size)
{
    // Integer division drops the remainder: a base of 75 gives 150 for double, 37 for half and 18
    // for a quarter.
    switch (size) {
    case SizeDouble: return baseWidth * 2;
    case SizeHalf: return baseWidth / 2;
    case SizeQuarter: return baseWidth / 4;
    // Covers SizeNormal and also unknown codes, which get the base width.
    default: return baseWidth;
    }
}

void TVfpToolEditor::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpToolEditor::Editor>(*c, "Editor", vfcRefClear);
    VfpAttribute<&TVfpToolEditor::ReadOnly>(*c, "ReadOnly");
    VfpAttribute<&TVfpToolEditor::Size>(*c, "Size");
    VfpAttribute<&TVfpToolEditor::Value>(*c, "Value");
}
VFP_REGISTER(TVfpToolEditor, 0)

void TVfpToolButtonClickEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpToolButtonClickEvent::Button>(*c, "Button", vfcRefCascadeUp);
    // Selected may be null because a plain click picks no lookup item; Button is registered
    // without that allowance.
    VfpReference<&TVfpToolButtonClickEvent::Selected>(*c, "Selected", vfcRefCascadeUp, vfcAttrMayBeEmpty);
}
VFP_REGISTER(TVfpToolButtonClickEvent, 0)

} // namespace Vek
