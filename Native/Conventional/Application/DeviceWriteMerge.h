#pragma once
// What the device images share with the merge of a write over the connected
// panel (VfhDeviceWeighWrite): the base's bookkeeping the merge reads.
#include <cstddef>

namespace Vek {

struct TVfhDeviceImageBase;

// The panel's image was read or written on this very connection (the
// identity holds its number), and nothing this program did changed the
// panel since: it serves a write of `size` bytes.
bool VfhImageServes(const TVfhDeviceImageBase& base, std::size_t size);
// The base tells what the connected panel changed since: it is of that
// panel and of the image's size.
bool VfhBaseOfConnected(const TVfhDeviceImageBase& base, std::size_t size);
// Byte `i` of the base is one nobody knows (a hidden code a file did not
// carry).
bool VfhBaseByteUnknown(const TVfhDeviceImageBase& base, std::size_t i);

} // namespace Vek
