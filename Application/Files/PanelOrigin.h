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
#include <span>
#include <string>

#include "Application/Files/Template.h"

namespace Vek {

class TVfhNativeDevice;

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
// Body (version 1): the image's size (integer; 0: no base), its bytes, then
// one bit a byte (least significant first) set where the byte is unknown.
// Version 2 is the same body followed by its CRC-32 (integer); a file holds
// both, and a reader takes the newest it knows.
//
// A block that is not what this program writes (its length, an image of
// another size than the panel type's, a check value that does not match)
// is dropped rather than taken for the base: the file opens as one that
// carries no base, and a write to its panel asks as for a configuration of
// unknown origin. The rest of the file is read as usual.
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
    // The base, read from the body's bytes; false (the base dropped) for a
    // body that is not one this program writes.
    bool ReadBase(std::span<const std::uint8_t> body);
};

class TVfhCaFileBlockPanelBase2 : public TVfhCaFileBlockPanelBase {
    VEK_CLASS_IN(TVfhCaFileBlockPanelBase2, TVfhCaFileBlockPanelBase, "Vek.Hardware.Application.Files.PanelOrigin")
public:
    using TVfhCaFileBlockPanelBase::TVfhCaFileBlockPanelBase;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// What the pane's status says of a file just opened whose configuration
// came from a known panel but that carries no image of it (a file saved
// before files carried it, or one whose block was dropped): empty where
// there is nothing to say.
std::string VfhFileBaseStatus(const TVfhNativeDevice* device);

// Registers the blocks for the panel type: where the configuration came
// from and, for a type with its layout (which says where its hidden codes
// lie), the image it came from (both versions).
struct TVfhPanelLayout;
void VfhRegisterPanelOriginBlock(std::uint16_t deviceType, const TVfhPanelLayout* layout = nullptr);

} // namespace Vek
