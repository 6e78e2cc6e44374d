/*
 * Registers the base event, key presses, and the process request with its answer in the metadata
 * catalogue. For each class RegisterAttributes lists the members and RegisterMetadata hands the
 * class to VfpRegisterClass, written out here instead of through a macro.
 */
#include "Frameworks/Presentation/Events.h"

namespace Vek {

void TVfpEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    // Listed once for the events derived from TVfpEvent, which add only their own members.
    VfpReference<&TVfpEvent::Sender>(*c, "Sender", vfcRefCascadeUp);
}
TVfcMetadataClass* TVfpEvent::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    // The template argument must be the enclosing class, or another class would be registered in
    // its place.
    return VfpRegisterClass<TVfpEvent>(catalogue);
}

void TVfpKeyPressEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpKeyPressEvent::ShiftPressed>(*c, "ShiftPressed");
    VfpAttribute<&TVfpKeyPressEvent::CtrlPressed>(*c, "CtrlPressed");
    VfpAttribute<&TVfpKeyPressEvent::AltPressed>(*c, "AltPressed");
    VfpAttribute<&TVfpKeyPressEvent::Key>(*c, "Key");
    VfpAttribute<&TVfpKeyPressEvent::CurrentText>(*c, "CurrentText");
    VfpAttribute<&TVfpKeyPressEvent::CurrentPosition>(*c, "CurrentPosition");
}
TVfcMetadataClass* TVfpKeyPressEvent::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfpRegisterClass<TVfpKeyPressEvent>(catalogue);
}

void TVfpExecuteProcess::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpExecuteProcess::ExecutableFilePath>(*c, "ExecutableFilePath");
    VfpAttribute<&TVfpExecuteProcess::Parameters>(*c, "Parameters");
}
TVfcMetadataClass* TVfpExecuteProcess::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfpRegisterClass<TVfpExecuteProcess>(catalogue);
}

void TVfpExecuteProcessResultEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    // The request is reached through the inherited Sender, so removing the request also removes
    // this answer.
    VfpAttribute<&TVfpExecuteProcessResultEvent::Result>(*c, "Result");
}
TVfcMetadataClass* TVfpExecuteProcessResultEvent::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfpRegisterClass<TVfpExecuteProcessResultEvent>(catalogue);
}

} // namespace Vek
