#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Frameworks/PresentationRendering/Media/AudioPlayer.h"
#include "Testing/FuzzEntry.h"

// Sound files come from the presentation store, which takes them from users'
// files: the RIFF walk must end, and stay inside the buffer, on any bytes.
VEK_FUZZ_ENTRY(AudioPlayer_fuzz)(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> buffer(data, data + size);
    size_t length = buffer.size();
    Vek::TVprAudioPlayer::ExtractPcm(buffer.data(), length);
    if (length > size) __builtin_trap();
    return 0;
}
