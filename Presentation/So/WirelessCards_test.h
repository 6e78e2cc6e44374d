#pragma once
// Cards presented to a radio panel's pane while the panel registers devices,
// for the radio families' pane tests: the panel's registration state, a
// state report with a card code as the connection job hands it over, and the
// users holding a card.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"
#include "Native/Conventional/Application/Wireless.h"

namespace Vek::Testing {

// Switches the panel's registration state on or off.
template <class Panel>
void SetRegistering(TVfcStorageAbstractClient& client, Panel* panel, bool on)
{
    const auto registering = VfhStateMask({VfhStateRegistering});
    VfcInTransaction(client, [&] { panel->ChangeStates(&client, on ? 0 : registering, on ? registering : 0); });
}

// A state report of the panel with the card code, handed to the pane after
// it was applied, inside the pane's store transaction.
template <class Pane>
void PresentCard(Pane& pane, std::array<std::uint8_t, 5> code)
{
    TVfhNativeMcSourceState state;
    state.Init(10, 1);
    state.Flags |= TVfhNativeMcSourceState::HasAuxStates;
    std::copy(code.begin(), code.end(), state.AuxStates);
    const TVfhNativeMcSourceState states[] = {state};
    VfcInTransaction(pane.Client(), [&] { pane.SourceStatesApplied(pane.Panel(), states); });
}

// The users whose card code is the text, in any letter case.
template <class User>
std::vector<User*> UsersWithCard(TVfcStorageAbstractClient& client, const std::string& code)
{
    std::vector<User*> users;
    for (TObject* o : client.GetInstances(User::StaticClassInfo()))
        if (VfcSameText(static_cast<User*>(o)->CardCode, code)) users.push_back(static_cast<User*>(o));
    return users;
}

} // namespace Vek::Testing
