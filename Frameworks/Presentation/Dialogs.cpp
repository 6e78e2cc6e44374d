/*
 * Describes the dialog model classes to the metadata catalogue and loads the chosen file for an
 * open-file answer. Each RegisterAttributes binds members to string names and lists only what its
 * own class adds: TVfpDialogFileOpen names MaxSize alone, its Caption and Filename coming from the
 * base classes' lists. Classes that add no attributes use VFP_REGISTER_PLAIN. Control leaves this
 * pattern only in the TVfpDialogOpenFileResultEvent constructor, which reads the disk.
 */
#include "Frameworks/Presentation/Dialogs.h"

#include "Frameworks/Presentation/Files.h"

namespace Vek {

void TVfpDialog::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpDialog::Caption>(*c, "Caption");
}
VFP_REGISTER(TVfpDialog, 0)

void TVfpDialogFile::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpDialogFile::Filename>(*c, "Filename");
    // Dialog and filter point at each other, so the dialog is built first with Filter null, and
    // the filter's constructor then takes the dialog.
    VfpReference<&TVfpDialogFile::Filter>(*c, "Filter", vfcRefClear, vfcAttrMayBeEmpty);
}
VFP_REGISTER(TVfpDialogFile, 0)

void TVfpDialogFileOpen::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpDialogFileOpen::MaxSize>(*c, "MaxSize");
}
VFP_REGISTER(TVfpDialogFileOpen, 0)
VFP_REGISTER_PLAIN(TVfpDialogFileSave, 0)

void TVfpDialogFileFilter::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpDialogFileFilter::DialogFile>(*c, "DialogFile", vfcRefCascadeUp);
    VfpAttribute<&TVfpDialogFileFilter::Caption>(*c, "Caption");
    VfpAttribute<&TVfpDialogFileFilter::Order>(*c, "Order");
}
VFP_REGISTER(TVfpDialogFileFilter, 0)

void TVfpDialogConfirmation::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpDialogConfirmation::Message>(*c, "Message");
    // The three codes below come from separate enums: 1 is a warning here, OK and Cancel in
    // Buttons, and OK in DefaultButton.
    VfpAttribute<&TVfpDialogConfirmation::MessageType>(*c, "MessageType");
    VfpAttribute<&TVfpDialogConfirmation::Buttons>(*c, "Buttons");
    VfpAttribute<&TVfpDialogConfirmation::DefaultButton>(*c, "DefaultButton");
}
VFP_REGISTER(TVfpDialogConfirmation, 0)

VFP_REGISTER_PLAIN(TVfpDialogExecuteEvent, 0)

void TVfpDialogResultEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpDialogResultEvent::Result>(*c, "Result");
    VfpReference<&TVfpDialogResultEvent::Filter>(*c, "Filter", vfcRefClear, vfcAttrMayBeEmpty);
}
VFP_REGISTER(TVfpDialogResultEvent, 0)

TVfpDialogOpenFileResultEvent::TVfpDialogOpenFileResultEvent(TVfpDialogFileOpen* dialog, std::uint8_t result,
                                                             TVfpDialogFileFilter* filter)
    : TVfpDialogResultEvent(dialog, result, filter)
{
    VFC_ASSERT(dialog);
    if (result != vfpResultAccepted) return;
    // Zero and negative both mean no limit. With MaxSize 1000, a file of 1000 bytes is loaded and
    // one of 1001 is refused.
    const std::uint64_t cap = dialog->MaxSize > 0 ? static_cast<std::uint64_t>(dialog->MaxSize) : UINT64_MAX;
    // If the read raises, the exception leaves the constructor and no event exists.
    Oversized = !VfpReadWholeFile(dialog->Filename, cap, Data);
}

void TVfpDialogOpenFileResultEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpDialogOpenFileResultEvent::Data>(*c, "Data");
    // Tells an oversized file from an empty one, since Data is empty for both.
    VfpAttribute<&TVfpDialogOpenFileResultEvent::Oversized>(*c, "Oversized");
}
VFP_REGISTER(TVfpDialogOpenFileResultEvent, 0)

void TVfpDialogSaveExecute::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpDialogSaveExecute::Data>(*c, "Data");
    VfpAttribute<&TVfpDialogSaveExecute::Filename>(*c, "Filename");
    VfpAttribute<&TVfpDialogSaveExecute::Mode>(*c, "Mode");
}
VFP_REGISTER(TVfpDialogSaveExecute, 0)

void TVfpDialogSaveFailedEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpDialogSaveFailedEvent::Reason>(*c, "Reason");
}
VFP_REGISTER(TVfpDialogSaveFailedEvent, 0)

VFP_REGISTER_PLAIN(TVfpCloseQueryEvent, 0)

} // namespace Vek
