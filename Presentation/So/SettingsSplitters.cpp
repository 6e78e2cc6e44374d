// The device pane's splitter positions, kept apart from the other values so
// that a test program may define its own.
#include "Presentation/So/Settings.h"

#include <cmath>

namespace Vek {

namespace {

void LoadPosition(TVfhSettingsKey& key, std::string_view name, double& position)
{
    std::uint32_t stored = 0;
    if (!key.ReadInteger(name, stored)) return;
    const double fraction = stored / 1000.0;
    if (fraction < 1.0) position = fraction;
}

std::uint32_t Thousandths(double position)
{
    const double value = std::trunc(std::fabs(position) * 1000.0);
    // A position that is no number, or far beyond the splitter, is stored as
    // the nearest value the setting can hold.
    if (!(value >= 0.0)) return 0;
    if (value >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(value);
}

} // namespace

void LoadSplitterPositions(double& folderTree, double& unitList)
{
    folderTree = 0.16;
    unitList = 0.4;
    auto key = OpenSettingsKey(false);
    if (!key) return;
    LoadPosition(*key, "FolderTreePosition", folderTree);
    LoadPosition(*key, "UnitListPosition", unitList);
}

void SaveSplitterPositions(double folderTree, double unitList)
{
    auto key = OpenSettingsKey(true);
    if (!key) return;
    key->WriteIntegerChecked("FolderTreePosition", Thousandths(folderTree));
    key->WriteIntegerChecked("UnitListPosition", Thousandths(unitList));
}

} // namespace Vek
