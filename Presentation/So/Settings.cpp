#include "Presentation/So/Settings.h"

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

void LoadLastUsedUdp(std::uint32_t& address, std::uint16_t& port)
{
    address = 0;
    std::uint32_t stored = 30001;
    if (auto key = OpenSettingsKey(false)) {
        key->ReadInteger("LastUsedDeviceIp", address);
        key->ReadInteger("LastUsedDevicePort", stored);
    }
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
