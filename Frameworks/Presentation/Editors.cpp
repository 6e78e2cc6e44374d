/*
 * Registers the editor descriptors, which tell a renderer how a value may be edited, with the
 * metadata catalogue. A descriptor holds scalar settings itself, while lists of variable length,
 * such as lookup choices and integer intervals, are separate objects whose Editor points back at
 * it. To find them, a reader searches for the objects that refer to the descriptor.
 */
#include "Frameworks/Presentation/Editors.h"

namespace Vek {

VFP_REGISTER_PLAIN(TVfpEditor, 0)

void TVfpEditorLookup::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpEditorLookup::OrderType>(*c, "OrderType");
    // Null until a choice is made. Items need their lookup to exist first, so this can be set only
    // after both are there.
    VfpReference<&TVfpEditorLookup::SelectedItem>(*c, "SelectedItem", vfcRefClear);
}
VFP_REGISTER(TVfpEditorLookup, 0)

void TVfpEditorLookupItem::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpEditorLookupItem::Editor>(*c, "Editor", vfcRefCascadeUp);
    VfpAttribute<&TVfpEditorLookupItem::Caption>(*c, "Caption");
    // Ignored when the lookup's OrderType is OrderAlphabetical.
    VfpAttribute<&TVfpEditorLookupItem::Order>(*c, "Order");
}
VFP_REGISTER(TVfpEditorLookupItem, 0)

void TVfpEditorIntegerLine::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpEditorIntegerLine::ValueType>(*c, "ValueType");
}
VFP_REGISTER(TVfpEditorIntegerLine, 0)

void TVfpEditorIntegerInterval::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpEditorIntegerInterval::Editor>(*c, "Editor", vfcRefCascadeUp);
    // Intervals 1 to 5 and 10 to 10 on one editor allow 1, 2, 3, 4, 5 and 10. A default interval,
    // 0 to 0, allows just 0.
    VfpAttribute<&TVfpEditorIntegerInterval::Start>(*c, "Start");
    VfpAttribute<&TVfpEditorIntegerInterval::Finish>(*c, "Finish");
}
VFP_REGISTER(TVfpEditorIntegerInterval, 0)

void TVfpEditorString::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpEditorString::Emptyness>(*c, "Emptyness");
}
VFP_REGISTER(TVfpEditorString, 0)

void TVfpEditorStringExtended::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpEditorStringExtended::StringType>(*c, "StringType");
    VfpAttribute<&TVfpEditorStringExtended::MaxLength>(*c, "MaxLength");
}
VFP_REGISTER(TVfpEditorStringExtended, 0)

void TVfpEditorStringMasked::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpEditorStringMasked::EchoMode>(*c, "EchoMode");
    VfpAttribute<&TVfpEditorStringMasked::Mask>(*c, "Mask");
}
VFP_REGISTER(TVfpEditorStringMasked, 0)

void TVfpEditorDateTime::RegisterAttributes(TVfcMetadataClass* c)
{
    // For types 2 to 7, 5400 seconds are held as 5400 / 86400 = 0.0625.
    VfpAttribute<&TVfpEditorDateTime::DateTimeType>(*c, "DateTimeType");
    // The bound type decides whether MinValue counts: 0 with vfpBoundNone is no bound, while 0
    // with vfpBoundInclusive is a bound that admits 0.
    VfpAttribute<&TVfpEditorDateTime::MinBoundType>(*c, "MinBoundType");
    // The member is a plain double, so the date-time accessor is named explicitly; the
    // TVfcDuration bounds below have their own type and name none.
    VfpAttribute<&TVfpEditorDateTime::MinValue>(*c, "MinValue", TVfcDataAccessorDateTime::Class());
    VfpAttribute<&TVfpEditorDateTime::MaxBoundType>(*c, "MaxBoundType");
    VfpAttribute<&TVfpEditorDateTime::MaxValue>(*c, "MaxValue", TVfcDataAccessorDateTime::Class());
}
VFP_REGISTER(TVfpEditorDateTime, 0)

void TVfpEditorDuration::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpEditorDuration::MinBoundType>(*c, "MinBoundType");
    VfpAttribute<&TVfpEditorDuration::MinValue>(*c, "MinValue");
    VfpAttribute<&TVfpEditorDuration::MaxBoundType>(*c, "MaxBoundType");
    VfpAttribute<&TVfpEditorDuration::MaxValue>(*c, "MaxValue");
}
VFP_REGISTER(TVfpEditorDuration, 0)

VFP_REGISTER_PLAIN(TVfpEditorColor, 0)
VFP_REGISTER_PLAIN(TVfpEditorIcon, 0)
VFP_REGISTER_PLAIN(TVfpEditorSound, 0)
VFP_REGISTER_PLAIN(TVfpEditorShortCut, 0)
VFP_REGISTER_PLAIN(TVfpEditorImageList, 0)
VFP_REGISTER_PLAIN(TVfpEditorIPAddress, 0)
VFP_REGISTER_PLAIN(TVfpEditorButton, 0)
VFP_REGISTER_PLAIN(TVfpEditorBoolean, 0)

} // namespace Vek
