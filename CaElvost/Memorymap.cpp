/*
 * Converts zone types, reactions, troubles, call types and key actions between the model's values
 * and the panel's byte codes, finds a module type's table, and builds the factory-default image.
 * The code conversions hold no state. Values peculiar to this family are settled here first, and
 * the rest go to the shared VfhPanelImage tables. A value with no match gives a fixed fallback,
 * null or false, so a caller has to expect those results. The factory image starts as zeros and is
 * filled through the region map, so a region without a write there stays zero.
 */
#include "CaElvost/Memorymap.h"

#include "Native/Elvost/Application/Elvost.h"

namespace Vek::VfhElvostImage {

const TVfhImageTable* ModuleTable(std::uint16_t typeId) noexcept
{
    switch (typeId) {
    case 47: return &Keypads;
    case 54: return &Relays;
    case 55: return &Transistors;
    case 56: return &WiredZoneModules;
    case 57: return &RadioExpanders;
    case 65: return &GsmModule;
    case 66: return &EthernetModule;
    default: return nullptr;
    }
}

// ZoneTypeToCode asks the traits, while the layout header states the threshold as its own
// constant; this stops one from changing without the other.
static_assert(ZoneTypeFirmware == TVfhElvostTraits::LateZoneTypesFirmware);

std::uint8_t ZoneTypeToCode(std::uint8_t zoneType, std::int32_t firmwareNumber) noexcept
{
    // Types 21 and 22 have no code on this panel.
    if (zoneType > 20) return 0;
    // A type the known firmware lacks is refused by the zone's validation
    // before a write; written all the same, the zone is switched off.
    if (!TVfhElvostTraits::KeepsZoneType(zoneType, firmwareNumber)) return 0;
    return VfhPanelImage::ZoneTypeToCode(zoneType);
}

std::uint8_t ZoneTypeFromCode(std::uint8_t code) noexcept
{
    if (code == 22) return 12;  // "Без задержки"
    return VfhPanelImage::ZoneTypeFromCode(code);
}

std::uint8_t ReactionFromCode(std::uint8_t code) noexcept
{
    return code < 14 ? VfhPanelImage::ReactionFromCode(code) : 5;
}

std::uint8_t TroubleFromBit(std::uint32_t bit) noexcept
{
    // The scan goes upwards, so a shared bit gives the lowest type: bit 1 gives type 3, not type
    // 12.
    for (std::uint8_t type = 0; type < TroubleBits.size(); ++type)
        if (TroubleBits[type] == bit) return type;
    return 255;
}

std::uint8_t CallTypeToCode(std::uint8_t callType) noexcept
{
    return callType < CallTypeCodes.size() ? CallTypeCodes[callType] : 0;
}

bool CallTypeFromCode(std::uint8_t code, std::uint8_t& callType) noexcept
{
    for (std::uint8_t type = 0; type < CallTypeCodes.size(); ++type)
        if (CallTypeCodes[type] == code) {
            // Written on a match alone, so after false the caller still has the value it passed
            // in.
            callType = type;
            return true;
        }
    return false;
}

std::uint8_t KeyActionFromCode(std::uint8_t code) noexcept { return code >= 1 && code <= 9 ? code : 0; }

std::vector<std::uint8_t> BuildFactoryImage()
{
    std::vector<std::uint8_t> bytes(ImageSize, 0);
    const TVfhImageWriter image(bytes);

    // Bytes 0 to 13. The last two are the line test period: 0x18 and 0x00, 24 hours and 0 minutes.
    PutBytes(image, 0, {0x07, 0x04, 0x00, 0x00, 0x06, 0x00, 0x03, 0x00, 0x12, 0x1E, 0x01, 0x05, 0x18, 0x00});
    image.SetCode(ElvostHeader::FactoryCode, "213046");
    FillRange(image, 17, 20, 0xFF);
    PutBytes(image, 21, {0x05});

    for (std::uint32_t n = 1; n <= Zones.Count; ++n) {
        const std::uint8_t first = n == 1 ? 0xC1 : n == 2 ? 0xE3 : n <= 7 ? 0xC2 : 0xC7;
        PutBytes(image, Zones.Record(n), {first, 0x3F, 0x00});
    }
    for (std::uint32_t n = 1; n <= Groups.Count; ++n)
        PutBytes(image, Groups.Record(n), {0x00, 0x00, 0x1E, 0x1E, 0x0A, 0x01, 0x00, 0x00});
    for (std::uint32_t n = 1; n <= Outputs.Count; ++n) {
        const std::uint8_t first = n == 2 ? 0x23 : n == 4 ? 0x2C : 0x26;
        PutBytes(image, Outputs.Record(n), {first, 0x00, 0x01, 0x00});
        image.Fill(Outputs.Field(n, ElvostOutput::ItemsSet), 0xFF);
    }
    for (std::uint32_t n = 1; n <= Users.Count; ++n) {
        const std::uint32_t at = Users.Record(n);
        FillRange(image, at, at + 7, 0xFF);
        PutBytes(image, at + 8, {0x00, 0x33, 0x07, 0x01, 0x00});
    }
    // This run is exactly GsmNumbers, LineNumbers and Spare2952; GsmFlags begins at 2984 and stays
    // zero.
    FillRange(image, 2856, 2983, 0xFF);
    // Ports are little-endian: 0xDC, 0xD6 is 0xD6DC, 55004, for both Port and ServerPort. The
    // first server address is zero, the test period 0x5A is 90 seconds and the wait timeout 0x0A
    // is 10.
    PutBytes(image, 3056, {0xDC, 0xD6, 0xDC, 0xD6, 0x00, 0x00, 0x00, 0x00, 0x5A, 0x0A, 0x0A});
    PutBytes(image, 3072, {0x30, 0x30});
    for (std::uint32_t n = 1; n <= CallbackNumbers.Count; ++n)
        PutBytes(image, CallbackNumbers.Record(n), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
    PutBytes(image, 3175, {0x03, 0x00, 0x01, 0x43, 0x0E, 0x00, 0x00, 0x09});
    PutBytes(image, 3244, {0xDC, 0xD6, 0xDC, 0xD6, 0x1E, 0x0A});
    PutBytes(image, 3316, {0x02, 0x43, 0x0E, 0x00, 0x00, 0x09});
    PutBytes(image, 3367, {0xAA, 0xFF, 0xFF, 0xFF, 0xFF});
    image.Fill(Keypad0.Whole(1), 0xFF);
    PutBytes(image, Keypads.Record(1), {0x01, 0x01, 0x0A, 0x3C, 0x00, 0x27, 0x00, 0x03, 0x12});
    // Covers ExpanderRanges and ZoneSensors up to the byte before RadioSlots at 4314.
    FillRange(image, 3786, 4313, 0xFF);
    return bytes;
}

} // namespace Vek::VfhElvostImage
