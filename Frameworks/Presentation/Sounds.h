#pragma once
// Sounds and requests to play them (unit Vek.Presentation.Sounds).
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Events.h"

namespace Vek {

// A RIFF/WAVE file.
class TVfpSound : public TVfpObject {
    VEK_CLASS_IN(TVfpSound, TVfpObject, "Vek.Presentation.Sounds")
    VFP_METADATA
public:
    TVfpSound() = default;
    explicit TVfpSound(TVfcByteDynArray data) : Data(std::move(data)) {}
    TVfcByteDynArray Data;
};

// The audio queue QueueId plays Sound as PlayType says.
class TVfpSoundPlay : public TVfpObject {
    VEK_CLASS_IN(TVfpSoundPlay, TVfpObject, "Vek.Presentation.Sounds")
    VFP_METADATA
public:
    std::uint8_t PlayType = 0;
    TVfpSound* Sound = nullptr;
    std::int32_t QueueId = 0;
};

class TVfpSoundAddEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpSoundAddEvent, TVfpEvent, "Vek.Presentation.Sounds")
    VFP_METADATA
public:
    TVfpSoundAddEvent() = default;
    // Reads the whole file (a failure raises EOSError).
    TVfpSoundAddEvent(TVfpObject* sender, TVfpEditor* lookupEditor, const std::string& fileName);

    TVfcByteDynArray Data;
    TVfpEditor* Editor = nullptr;
};

class TVfpSoundRemoveEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpSoundRemoveEvent, TVfpEvent, "Vek.Presentation.Sounds")
    VFP_METADATA
public:
    TVfpSoundRemoveEvent() = default;
    TVfpSoundRemoveEvent(TVfpObject* sender, TVfpEditor* lookupEditor) : TVfpEvent(sender), Editor(lookupEditor) {}

    TVfpEditor* Editor = nullptr;
};

} // namespace Vek
