// Stored rich texts come from files and other programs: reading one must never
// crash, and what was read must survive writing and reading again.
#include "Frameworks/PresentationRendering/Classes/RichText.h"

#include <cstdint>
#include <cstdlib>
#include "Testing/FuzzEntry.h"

VEK_FUZZ_ENTRY(RichText_fuzz)(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Vek::TVprRichText first = Vek::ParseRtf(input);
    const Vek::TVprRichText second = Vek::ParseRtf(Vek::WriteRtf(first));
    if (second.PlainText() != first.PlainText() || second.Paragraphs.size() != first.Paragraphs.size()) std::abort();
    return 0;
}
