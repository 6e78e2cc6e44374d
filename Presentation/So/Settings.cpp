/*
 * Maps each load or save onto a key obtained through OpenSettingsKey, which asks the opener bound
 * by VfhSetSettingsOpener. Loaders pass false and savers pass true, and both test the result, so a
 * null key leaves the default or skips the write. Numbers and folders are separate named values.
 * Remembered lines instead share the one text FileLines, which SaveFileLine reads, reorders and
 * rewrites through a single key; panel lines live in that list too, under composed names.
 */
#include "Presentation/So/Settings.h"

#include <utility>
#include <vector>

namespace Vek {

namespace {

TVfhSettingsOpener SettingsOpener = nullptr;

} // namespace

void VfhSetSettingsOpener(TVfhSettingsOpener opener) { SettingsOpener = opener; }

std::unique_ptr<TVfhSettingsKey> OpenSettingsKey(bool create)
{
    return SettingsOpener ? SettingsOpener(create) : nullptr;
}

std::uint32_t LoadOpenFileFilter()
{
    std::uint32_t index = 0;
    // The key lives only for this statement; when ReadInteger returns false, index keeps its 0.
    if (auto key = OpenSettingsKey(false)) key->ReadInteger("OpenFileFilter", index);
    return index;
}

void SaveOpenFileFilter(std::uint32_t index)
{
    if (auto key = OpenSettingsKey(true)) key->WriteIntegerChecked("OpenFileFilter", index);
}

void LoadFolderTreeIndex(std::uint32_t& index)
{
    index = 0;
    if (auto key = OpenSettingsKey(false)) key->ReadInteger("FolderTreeIndex", index);
}

void SaveFolderTreeIndex(std::uint32_t index)
{
    if (auto key = OpenSettingsKey(true)) key->WriteIntegerChecked("FolderTreeIndex", index);
}

namespace {

std::string LoadText(const char* name)
{
    std::string text;
    if (auto key = OpenSettingsKey(false)) key->ReadText(name, text);
    return text;
}

void SaveText(const char* name, const std::string& text)
{
    if (auto key = OpenSettingsKey(true)) key->WriteTextChecked(name, text);
}

} // namespace

std::string LoadOpenFolder() { return LoadText("OpenFileFolder"); }
void SaveOpenFolder(const std::string& folder) { SaveText("OpenFileFolder", folder); }
std::string LoadSaveFolder() { return LoadText("SaveFileFolder"); }
void SaveSaveFolder(const std::string& folder) { SaveText("SaveFileFolder", folder); }

namespace {

// One entry a line, "<line>\t<file>", the latest first.
constexpr std::size_t FileLinesKept = 32;

// Yields pairs of {file, line}, the reverse of the stored order, because lookups go by file. The
// text "L1\tA\nL2\tB\n" gives {A, L1}, {B, L2}. Reading stops at FileLinesKept entries even if the
// text holds more.
std::vector<std::pair<std::string, std::string>> FileLines(TVfhSettingsKey& key)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::string text;
    if (!key.ReadText("FileLines", text)) return entries;
    std::size_t start = 0;
    while (start < text.size() && entries.size() < FileLinesKept) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, end - start);
        const std::size_t tab = entry.find('\t');
        // Entries with no tab, nothing before it or nothing after it are skipped, and parsing goes
        // on with the next one.
        if (tab != std::string::npos && tab > 0 && tab + 1 < entry.size())
            entries.emplace_back(entry.substr(tab + 1), entry.substr(0, tab));
        // For a last entry without a newline, end is the text's size, so start passes it and the
        // loop ends.
        start = end + 1;
    }
    return entries;
}

bool Storable(const std::string& text) { return !text.empty() && text.find_first_of("\t\n\r") == std::string::npos; }

} // namespace

std::string LoadFileLine(const std::string& file)
{
    auto key = OpenSettingsKey(false);
    if (!key) return {};
    for (const auto& [name, line] : FileLines(*key))
        if (name == file) return line;
    return {};
}

namespace {

// A panel's entry among the files' lines: no file's path starts so.
std::string PanelLineKey(std::uint16_t type, const std::string& serial)
{
    // Type 144 with serial S gives "panel 144 S". Such entries count towards the same 32 as the
    // files.
    return "panel " + std::to_string(type) + " " + serial;
}

} // namespace

std::string LoadPanelLine(std::uint16_t type, const std::string& serial)
{
    return serial.empty() ? std::string() : LoadFileLine(PanelLineKey(type, serial));
}

void SavePanelLine(std::uint16_t type, const std::string& serial, const std::string& line)
{
    // The empty serial must be caught here: "panel 144 " is not empty, so Storable would accept it
    // for any panel of that type.
    if (!serial.empty()) SaveFileLine(PanelLineKey(type, serial), line);
}

void SaveFileLine(const std::string& file, const std::string& line)
{
    if (!Storable(file) || !Storable(line)) return;
    auto key = OpenSettingsKey(true);
    if (!key) return;
    auto entries = FileLines(*key);
    // The pair is already the latest, so the text is left unwritten.
    if (!entries.empty() && entries.front() == std::make_pair(file, line)) return;
    // Removing the old entry before inserting keeps one entry a file, so a changed line replaces
    // the former one.
    std::erase_if(entries, [&](const auto& e) { return e.first == file; });
    entries.insert(entries.begin(), {file, line});
    // The list is latest first, so cutting the tail drops the entry unused for longest: a 33rd
    // file pushes out the oldest.
    if (entries.size() > FileLinesKept) entries.resize(FileLinesKept);
    std::string text;
    for (const auto& [name, at] : entries) text += at + '\t' + name + '\n';
    key->WriteTextChecked("FileLines", text);
}

void LoadLastUsedUdp(std::uint32_t& address, std::uint16_t& port)
{
    address = 0;
    std::uint32_t stored = 30001;
    if (auto key = OpenSettingsKey(false)) {
        key->ReadInteger("LastUsedDeviceIp", address);
        key->ReadInteger("LastUsedDevicePort", stored);
    }
    // A stored 65537 becomes port 1.
    port = static_cast<std::uint16_t>(stored);
}

void SaveLastUsedUdp(std::uint32_t address, std::uint16_t port)
{
    if (auto key = OpenSettingsKey(true)) {
        key->WriteIntegerChecked("LastUsedDeviceIp", address);
        key->WriteIntegerChecked("LastUsedDevicePort", port);
    }
}

} // namespace Vek
