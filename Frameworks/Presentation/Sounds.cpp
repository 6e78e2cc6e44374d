/*
 * Registers sounds, requests to play them and the events that add or remove a sound. The add event
 * reads its file while it is being constructed, so a failed read leaves no event to post.
 */
#include "Frameworks/Presentation/Sounds.h"

#include "Frameworks/Presentation/Files.h"

namespace Vek {

void TVfpSound::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpSound::Data>(*c, "Data");
}
VFP_REGISTER(TVfpSound, 0)

void TVfpSoundPlay::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpSoundPlay::PlayType>(*c, "PlayType");
    VfpReference<&TVfpSoundPlay::Sound>(*c, "Sound", vfcRefClear);
    VfpAttribute<&TVfpSoundPlay::QueueId>(*c, "QueueId");
}
VFP_REGISTER(TVfpSoundPlay, 0)

TVfpSoundAddEvent::TVfpSoundAddEvent(TVfpObject* sender, TVfpEditor* lookupEditor, const std::string& fileName)
    : TVfpEvent(sender), Data(VfpReadWholeFile(fileName)), Editor(lookupEditor)
{
}

void TVfpSoundAddEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpSoundAddEvent::Data>(*c, "Data");
    // Null is allowed when no lookup editor is involved; when one is set, the cascade flag ties
    // the event's life to that editor's, as in the remove event below.
    VfpReference<&TVfpSoundAddEvent::Editor>(*c, "Editor", vfcRefCascadeUp, vfcAttrMayBeEmpty);
}
VFP_REGISTER(TVfpSoundAddEvent, 0)

void TVfpSoundRemoveEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpSoundRemoveEvent::Editor>(*c, "Editor", vfcRefCascadeUp, vfcAttrMayBeEmpty);
}
VFP_REGISTER(TVfpSoundRemoveEvent, 0)

} // namespace Vek
