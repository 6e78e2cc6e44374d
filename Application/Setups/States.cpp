/*
 * Turns a constant table into live state objects in a pane's store. Execute walks the rows in
 * order, and for each one has MakeIcon load the picture, hands the icon to the storage client,
 * then builds a state that points at that stored icon. The row order is therefore the creation
 * order, and it follows neither code nor priority.
 */
#include "Application/Setups/States.h"

#include <memory>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Events.h"

namespace Vek {

namespace {

struct TStateRow {
    // Also the index into VfhStateNames(), so that table must reach at least 22, the highest code
    // used here.
    std::uint8_t Code;
    const char* Icon;
    std::int32_t TextColor;
    std::int32_t BackgroundColor;
    // Not unique: codes 4, 16 and 17 all carry 900, so it cannot serve as a key.
    std::int32_t Priority;
};

constexpr std::int32_t Black = VfhRgb(0, 0, 0);
constexpr std::int32_t White = VfhRgb(255, 255, 255);
constexpr std::int32_t Yellow = VfhRgb(255, 255, 0);
constexpr std::int32_t Alarm = VfhRgb(255, 89, 89);

// In creation order. Code 21 (searching for devices) has no state object.
constexpr TStateRow StateRows[] = {
    {12, "Vek.Hardware.Application.State.Supervision", Black, VfhRgb(224, 255, 255), 50},
    {1, "Vek.Hardware.Application.State.Disabled", VfhRgb(169, 169, 169), VfhRgb(248, 248, 255), 100},
    {0, "Vek.Hardware.Application.State.Unknown", Black, White, 200},
    {2, "Vek.Hardware.Application.State.Normal", Black, White, 300},
    {14, "Vek.Hardware.Application.State.BatteryHigh", Black, White, 350},
    {3, "Vek.Hardware.Application.State.BatteryLow", Black, VfhColorDefault, 800},
    {22, "Vek.Hardware.Application.State.PasswordRequired", Black, Yellow, 850},
    {4, "Vek.Hardware.Application.State.CommunicationTrouble", Black, Yellow, 900},
    {15, "Vek.Hardware.Application.State.ButtonPressed", Black, Alarm, 920},
    {10, "Vek.Hardware.Application.State.InputShort", Black, Alarm, 940},
    {9, "Vek.Hardware.Application.State.InputBreak", Black, Alarm, 950},
    {11, "Vek.Hardware.Application.State.InputDoubleResistance", Black, Alarm, 960},
    {5, "Vek.Hardware.Application.State.Trouble", Black, Yellow, 1000},
    {6, "Vek.Hardware.Application.State.CriticalTrouble", Black, Yellow, 1100},
    {7, "Vek.Hardware.Application.State.TamperViolated", Black, VfhRgb(255, 148, 102), 1200},
    {8, "Vek.Hardware.Application.State.ZoneViolated", Black, Alarm, 1300},
    {13, "Vek.Hardware.Application.State.TurnedOff", Black, VfhRgb(217, 184, 184), 1400},
    {16, "Vek.Hardware.Application.State.BatteryCritical", Black, Yellow, 900},
    {17, "Vek.Hardware.Application.SignalLevel.Critical", Black, White, 900},
    {18, "Vek.Hardware.Application.SignalLevel.Low", Black, White, 800},
    {19, "Vek.Hardware.Application.SignalLevel.Good", Black, White, 350},
    {20, "Vek.Hardware.Application.SignalLevel.Top", Black, White, 300},
};
// Codes run from 0 to 22 with 21 left out, which gives 23 - 1 = 22 rows.
static_assert(std::size(StateRows) == 22);

std::unique_ptr<TVfaIcon> MakeIcon(const char* resourceName)
{
    auto icon = std::make_unique<TVfaIcon>();
    std::span<const std::uint8_t> data;
    // The bytes are copied into the icon. A failed load still returns an icon object, so the
    // caller never gets null from here.
    if (TVfaResources::TryLoad(nullptr, resourceName, data)) icon->Data.assign(data.begin(), data.end());
    return icon;
}

} // namespace

void TVfhSetupStates::Execute()
{
    // The static_cast below does no check of its own, so the context's class is tested first.
    VFC_ASSERT(Context && Context->InheritsFrom(TVfcStorageAbstractClient::StaticClassInfo()));
    auto* client = static_cast<TVfcStorageAbstractClient*>(Context);
    for (const TStateRow& row : StateRows) {
        // Ownership moves to the client, and the returned pointer is what the state refers to, so
        // the icon has to be added first.
        TVfaIcon* icon = client->AddInstance(MakeIcon(row.Icon));
        // Background comes before the icon and text colour after it; both are 32-bit integers, so
        // swapping them would still compile.
        client->AddInstance(std::make_unique<Events::TVfhState>(VfhStateNames()[row.Code], row.Code, row.Priority,
                                                                row.BackgroundColor, icon, row.TextColor));
    }
}

} // namespace Vek
