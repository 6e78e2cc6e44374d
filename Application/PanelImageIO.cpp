#include "Application/PanelImageIO.h"

#include <algorithm>
#include <array>

#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"

namespace Vek::VfhPanelIO {

std::string SerialText(std::string prefix, std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) prefix += ':';
        prefix += digits[bytes[i] >> 4];
        prefix += digits[bytes[i] & 15];
    }
    return prefix;
}

TVfhPanelIdentity ReportingPanel(const TVfhNativeDevice* panel)
{
    const TVfhPanelIdentity* connected = VfhConnectedPanel(panel);
    return connected ? *connected : TVfhPanelIdentity{};
}

bool ReportedByConnected(const TVfhNativeDevice* panel, const TVfhPanelIdentity& reportedBy)
{
    const TVfhPanelIdentity* connected = VfhConnectedPanel(panel);
    return connected && reportedBy.TypeId != 0 && VfhSamePanel(reportedBy, *connected) &&
           (!connected->Serial.empty() || reportedBy.Connection == connected->Connection);
}

TVfhModuleBytes ModuleBytesOf(const TVfhNativeDevice* panel, bool overPanel, const TVfhPanelIdentity& reportedBy,
                              bool panelHolds)
{
    if (!overPanel) return TVfhModuleBytes::Model;
    if (ReportedByConnected(panel, reportedBy)) return TVfhModuleBytes::Reported;
    return panelHolds ? TVfhModuleBytes::Panels : TVfhModuleBytes::None;
}

void WriteModuleSerial(const TVfhImageWriter& image, const TVfhImageField& field, std::string_view serial,
                       TVfhModuleBytes how)
{
    // The panel's stay untaken: bytes taken count as the model's.
    if (how == TVfhModuleBytes::Panels) return;
    const std::span<std::uint8_t> bytes = image.Bytes(field);
    if (bytes.empty()) return;
    std::array<std::uint8_t, 6> parsed{};
    const bool model = how != TVfhModuleBytes::None;
    if (model && ParseMacAddress(parsed, serial) == vfhMacParsed)
        std::copy(parsed.begin() + 1, parsed.end(), bytes.begin());
    else if ((how == TVfhModuleBytes::None || (how == TVfhModuleBytes::Reported && serial.empty())) && bytes[0] != 0xFF)
        std::fill(bytes.begin(), bytes.end(), std::uint8_t(0xFF));
}

void WriteModuleVersion(const TVfhImageWriter& image, const TVfhImageField& field, std::uint16_t version,
                        TVfhModuleBytes how)
{
    if (how == TVfhModuleBytes::Panels) return;
    image.Set(field, how == TVfhModuleBytes::None ? 0 : version);
}

void WriteModuleVersion(const TVfhImageWriter& image, const TVfhImageField& field, std::uint16_t version,
                        bool panelHolds)
{
    if (version != 0 || !panelHolds) image.Set(field, version);
}

void DropSerialsGivenElsewhere(const TVfhImageWriter& image, const TVfhImageTable& slots,
                               const TVfhImageField& serial,
                               std::span<const std::pair<std::uint32_t, TVfhModuleBytes>> written,
                               std::span<const std::uint8_t> before)
{
    // Whether slot n of the image written over held these serial bytes.
    auto heldThere = [&](std::uint32_t n, std::span<const std::uint8_t> bytes) {
        if (before.empty()) return false;
        const std::span<const std::uint8_t> was = TVfhImageReader(before).Bytes(slots.Field(n, serial));
        return std::equal(was.begin(), was.end(), bytes.begin(), bytes.end());
    };
    // Read, not taken: bytes taken count as written, and a serial this
    // leaves as it stands is the panel's or the model's, not said here.
    const TVfhImageReader& reading = image;
    for (const auto& entry : written) {
        // Not a structured binding: clang 14, the fuzz build's compiler,
        // refuses one captured by the lambda below.
        const std::uint32_t n = entry.first;
        const bool panels = entry.second == TVfhModuleBytes::Panels;
        const std::span<const std::uint8_t> kept = reading.Bytes(slots.Field(n, serial));
        if (kept.empty() || kept[0] == 0xFF) continue;
        // A slot that keeps the serial the panel holds there: the panel's own
        // bytes, or a module that stands where the panel reported it (keypad
        // 1 put back).
        if (!panels && !heldThere(n, kept)) continue;
        // Another module the write gives that serial, one renumbered there.
        const bool given = std::any_of(written.begin(), written.end(), [&](const auto& other) {
            if (other.first == n || other.second == TVfhModuleBytes::Panels) return false;
            const std::span<const std::uint8_t> theirs = reading.Bytes(slots.Field(other.first, serial));
            return std::equal(kept.begin(), kept.end(), theirs.begin(), theirs.end()) &&
                   (panels || !heldThere(other.first, theirs));
        });
        if (given) image.Fill(slots.Field(n, serial), 0xFF);
    }
}

} // namespace Vek::VfhPanelIO
