#pragma once
// The program's per-user values: window placement, the open dialog's filter,
// the device pane's splitter positions, the last UDP address of the connect
// action, the last selected folder of the navigation tree, the open dialog's
// and the save dialog's last folders and the line each of the latest files'
// devices was on. Every call opens the settings, acts and closes them again:
// nothing is cached between uses, so two windows or two runs always see each
// other's latest values.
//
// Where the values live is the program's business: it binds an opener at
// start-up (an INI file in the user's settings folder). Without one, every
// value reads as its default and nothing is written.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Vek {

// The program's settings, opened for one use.
class TVfhSettingsKey {
public:
    virtual ~TVfhSettingsKey() = default;
    // False when the value is absent or is no unsigned 32-bit number; the
    // caller then keeps its default.
    virtual bool ReadInteger(std::string_view name, std::uint32_t& value) = 0;
    // Raises the operating-system error when the value cannot be stored.
    virtual void WriteIntegerChecked(std::string_view name, std::uint32_t value) = 0;
    // The same for a text (UTF-8); false when absent.
    virtual bool ReadText(std::string_view name, std::string& value) = 0;
    virtual void WriteTextChecked(std::string_view name, const std::string& value) = 0;
};

// Opens the settings for reading or, with create, for writing (creating them
// when missing); nil when they cannot be opened.
using TVfhSettingsOpener = std::unique_ptr<TVfhSettingsKey> (*)(bool create);
void VfhSetSettingsOpener(TVfhSettingsOpener opener);
std::unique_ptr<TVfhSettingsKey> OpenSettingsKey(bool create);

// Readers: a missing key or value gives the default. Writers: settings that
// cannot be opened are skipped silently; a value that cannot be written raises.

// A stored value is taken only when it is below 1.0 as a fraction
// (defaults 0.16 and 0.4).
void LoadSplitterPositions(double& folderTree, double& unitList);
// Stores the absolute value of each position, in thousandths.
void SaveSplitterPositions(double folderTree, double unitList);

// The position of the open dialog's last chosen filter (0 when absent).
std::uint32_t LoadOpenFileFilter();
void SaveOpenFileFilter(std::uint32_t index);

// The node kind of the last selected navigation-tree folder (0 when absent).
void LoadFolderTreeIndex(std::uint32_t& index);
void SaveFolderTreeIndex(std::uint32_t index);

// The folder of the file the open dialog opened last (empty when absent).
std::string LoadOpenFolder();
void SaveOpenFolder(const std::string& folder);

// The folder a configuration was last saved into (empty when absent).
std::string LoadSaveFolder();
void SaveSaveFolder(const std::string& folder);

// The serial line (its device path) a configuration file's device was last
// connected over, read or written, for the latest files; empty when none is
// remembered for the file. A file or line whose name holds a line break or
// tab is not remembered.
std::string LoadFileLine(const std::string& file);
void SaveFileLine(const std::string& file, const std::string& line);
// The same for a panel, by its type and serial (one without a serial is not
// remembered): the line a file of its configuration offers under a name the
// file was not connected under.
std::string LoadPanelLine(std::uint16_t type, const std::string& serial);
void SavePanelLine(std::uint16_t type, const std::string& serial, const std::string& line);

// The last address and port of a UDP connection (0 and 30001 when absent;
// only the port's low 16 bits count).
void LoadLastUsedUdp(std::uint32_t& address, std::uint16_t& port);
void SaveLastUsedUdp(std::uint32_t address, std::uint16_t port);

} // namespace Vek
