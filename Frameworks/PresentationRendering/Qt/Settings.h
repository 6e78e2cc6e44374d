#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QSettings;

namespace Vek {

// Per-user settings: the program's own ("Halvex", "Delmaro": window placement,
// dialog filters, splitter positions ...) and the framework's ("Halvex", "Vek":
// desktop mode, close prompt), both INI files of the user's settings folder.
std::unique_ptr<QSettings> VprProgramSettings();
std::unique_ptr<QSettings> VprFrameworkSettings();

// A stored value that reads as an unsigned 32-bit number; false when it is
// absent or anything else, and the caller keeps its default.
bool VprReadDword(const QSettings& settings, std::string_view name, std::uint32_t& value);
// A stored value that reads as a signed 32-bit number.
bool VprReadInteger(const QSettings& settings, std::string_view name, std::int32_t& value);
// Writes and flushes; a value the settings file cannot take raises EOSError.
void VprWriteDwordChecked(QSettings& settings, std::string_view name, std::uint32_t value);
// The same for a text (UTF-8).
void VprWriteTextChecked(QSettings& settings, std::string_view name, const std::string& value);

} // namespace Vek
