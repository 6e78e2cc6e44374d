#include "Native/Conventional/Application/PanelImage.h"

#include <algorithm>

#include "Native/Conventional/Application/DeviceImages.h"

namespace Vek::VfhPanelImage {

namespace {

// A value's code by its table; 0 for a value beyond the table.
template <std::size_t N>
std::uint8_t CodeOf(const std::array<std::uint8_t, N>& codes, std::uint8_t value) noexcept
{
    return value < N ? codes[value] : 0;
}

// The first value a table gives the code; fallback for a code no value has.
template <std::size_t N>
std::uint8_t ValueOf(const std::array<std::uint8_t, N>& codes, std::uint8_t code, std::uint8_t fallback) noexcept
{
    for (std::uint8_t value = 0; value < N; ++value)
        if (codes[value] == code) return value;
    return fallback;
}

} // namespace

std::uint8_t ZoneTypeToCodeIn(std::span<const std::uint8_t, 23> codes, std::uint8_t zoneType) noexcept
{
    return zoneType < codes.size() ? codes[zoneType] : 0;
}

std::uint8_t ZoneTypeFromCodeIn(std::span<const std::uint8_t, 23> codes, std::uint8_t code) noexcept
{
    if (code == 0) return 16;
    for (std::uint8_t value = 0; value < 22; ++value)
        if (value != 16 && codes[value] == code) return value;
    return 12;
}

std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept { return ZoneTypeToCodeIn(ZoneTypeCodes, zoneType); }

std::uint8_t ZoneTypeFromCode(std::uint8_t code) noexcept { return ZoneTypeFromCodeIn(ZoneTypeCodes, code); }

std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept { return CodeOf(ReactionCodes, reactionType); }

std::uint8_t ReactionFromCode(std::uint8_t code) noexcept { return ValueOf(ReactionCodes, code, 1); }

std::uint8_t CallTypeToCode(std::uint8_t callType) noexcept { return CodeOf(CallTypeCodes, callType); }

std::uint8_t CallTypeFromCode(std::uint8_t code) noexcept { return ValueOf(CallTypeCodes, code, 0); }

bool IsSensorTypeCode(std::uint8_t code) noexcept
{
    return std::find(SensorTypeCodes.begin(), SensorTypeCodes.end(), code) != SensorTypeCodes.end();
}

std::uint8_t PowerCheckModeToBits(std::uint8_t mode) noexcept
{
    return mode == 1 ? 1 : mode == 2 ? 2 : 0;
}

std::uint8_t PowerCheckModeFromBits(std::uint8_t bits) noexcept
{
    return bits == 2 ? 2 : bits == 0 ? 0 : 1;
}

std::uint8_t TensOfMinutes(std::int64_t minutes) noexcept
{
    if (minutes < 0) minutes = 0;
    std::int64_t tens = minutes / 10;
    const std::int64_t rest = minutes % 10;
    if (rest > 5 || (rest == 5 && tens % 2 == 1)) ++tens;
    return static_cast<std::uint8_t>(tens);
}

void PutBytes(const TVfhImageWriter& image, std::uint32_t offset, std::initializer_list<std::uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), image.Bytes(Set(offset, std::uint32_t(bytes.size()))).begin());
}

std::string PaddedName(std::string text, std::size_t characters)
{
    // Counted in characters: the factory names mix two-byte letters and digits.
    std::size_t length = 0;
    for (unsigned char c : text) length += (c & 0xC0) != 0x80;
    if (length < characters) text.append(characters - length, ' ');
    return text;
}

void FillRange(const TVfhImageWriter& image, std::uint32_t first, std::uint32_t last, std::uint8_t value)
{
    image.Fill(Set(first, last - first + 1), value);
}

TVfhPanelLayout PanelLayout(const TPanelImageMap& m)
{
    TVfhPanelLayout layout;
    layout.Tables = {
        {m.Header, {"настройки прибора", "настройки прибора"}},
        {m.Zones, {"зона", "зоны"}},
        {m.Groups, {"раздел", "разделы"}},
        {m.Outputs, {"выход", "выходы"}},
        {m.Users, {"пользователь", "пользователи"}},
        {m.ZoneNames, {"имя зоны", "имена зон"}},
        {m.GroupNames, {"имя раздела", "имена разделов"}},
        {m.OutputNames, {"имя выхода", "имена выходов"}},
        {m.UserNames, {"имя пользователя", "имена пользователей"}},
        {m.FamilyArea, {"настройки прибора", "настройки прибора"}},
        {m.KeypadSlots, {"клавиатура №", "клавиатуры №"}, true},
        {m.RelaySlots, {"модуль реле №", "модули реле №"}, true},
        {m.TransistorSlots, {"модуль выходов №", "модули выходов №"}, true},
        {m.WiredZoneSlots, {"модуль проводных зон №", "модули проводных зон №"}, true},
        {m.WirelessZoneSlots, {"модуль радиозон №", "модули радиозон №"}, true},
        {m.GsmSlots, {"модуль GSM/GPRS №", "модули GSM/GPRS №"}, true},
        {m.EthernetSlots, {"модуль Ethernet №", "модули Ethernet №"}, true},
        {m.WirelessRanges, {"зоны модуля радиозон №", "зоны модулей радиозон №"}},
        {m.ZoneSensors, {"датчик зоны", "датчики зон"}},
        {m.RadioSlots, {"радиоустройство", "радиоустройства"}, true},
        {m.Keys, {"брелок", "брелоки"}, true},
        {m.Communicators, {"настройки связи", "настройки связи"}},
        {m.Ethernet, {"настройки Ethernet", "настройки Ethernet"}},
        {m.Unused, {"настройки прибора", "настройки прибора"}},
    };
    layout.Hidden = {{m.Users, UserRecord::Code}};
    layout.Users = m.Users;
    return layout;
}

} // namespace Vek::VfhPanelImage
