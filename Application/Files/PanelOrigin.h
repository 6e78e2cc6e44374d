#pragma once
// The file block that tells which panel a configuration came from: the
// panel it was read from or last written to (its type, firmware and serial),
// or that none is known (a new configuration). A write of the file's
// configuration to that same panel goes over what the panel holds; to
// another one, the codes only that panel knows are not carried
// (Native/Conventional/Application/DeviceImages.h).
//
// Body: Boolean known, then the type (word), the firmware (word) and the
// serial (6 bytes, all ones for none). A file without the block (older ones)
// says nothing of where its configuration came from.
#include <cstdint>

#include "Application/Files/Template.h"

namespace Vek {

class TVfhCaFileBlockPanelOrigin : public TVfhCaFileBlock {
    VEK_CLASS_IN(TVfhCaFileBlockPanelOrigin, TVfhCaFileBlock, "Vek.Hardware.Application.Files.PanelOrigin")
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

    // The block's id: one no family's own blocks take.
    static constexpr std::uint8_t BlockId = 63;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// The file block that carries the image the configuration came from (its
// base): what a later write weighs the panel's own changes against, so that
// the site's file written back on another day undoes nothing the panel
// changed at its keypad unasked. It never carries a hidden code: those bytes
// are blanked and marked unknown, and a write takes them from the panel.
//
// Body: the image's size (integer; 0: no base), its bytes, then one bit a
// byte (least significant first) set where the byte is unknown.
class TVfhCaFileBlockPanelBase : public TVfhCaFileBlock {
    VEK_CLASS_IN(TVfhCaFileBlockPanelBase, TVfhCaFileBlock, "Vek.Hardware.Application.Files.PanelOrigin")
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

    static constexpr std::uint8_t BlockId = 62;
    // No panel's image is larger.
    static constexpr std::int32_t MaxImage = 65536;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// Registers the blocks (version 1) for the panel type: where the
// configuration came from and, for a type with its layout (which says where
// its hidden codes lie), the image it came from.
struct TVfhPanelLayout;
void VfhRegisterPanelOriginBlock(std::uint16_t deviceType, const TVfhPanelLayout* layout = nullptr);

} // namespace Vek
