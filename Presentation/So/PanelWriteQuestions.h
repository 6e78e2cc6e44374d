#pragma once
// What a write to a panel asks the technician before it sends anything, for
// every panel family: the write starts from what the connected panel holds
// now (Native/Conventional/Application/DeviceImages.h), and its generation
// notes what it would take from that panel unasked. Asked are
//
// - first, what the panel changed itself since the configuration came from
//   it (a user enrolled or a code changed at its keypad, a module
//   registered, a zone renamed) that the write would undo, by the names the
//   window gives them, and that the firmware of the same panel changed;
//   these have three answers: "Да" keeps them (the default), "Нет" writes
//   the configuration over them, "Отмена" sends nothing;
// - the hidden codes the write cannot carry (of another panel, of an unknown
//   origin, of a user moved since the code was placed, the SMS access
//   code): they are written blank, and an ordinary user the panel keeps
//   only with a code is written removed and named so;
// - where the configuration did not come from the connected panel (another
//   panel, a file that does not say, a new configuration), the users the
//   panel holds that it removes and the codes it clears or replaces there;
//   once it asks, the codes it gives where the panel held none too, with
//   the codes a new configuration gives its special users by default shown
//   as they are.
//
// The question comes after the write's read of the panel, before any byte
// is written; without the panel's own changes "Нет" is its default and sends
// nothing. Where the configuration came from another panel, the devices it
// replaces there (modules, radio devices, key fobs) are named too.
#include <string>

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhNativeDevice;
struct TVfhPanelIdentity;

// The question over the notes of the last generation for the connected
// panel; empty when the write asks nothing. `opened`: the configuration was
// opened from a file (one that does not say where it came from is no new
// configuration).
std::string VfhSoPanelWriteQuestion(TVfcStorageAbstractClient& client, const TVfhNativeDevice* device, bool opened);

// A panel as the technician knows it in a question: its serial on one line,
// then its firmware version.
std::string VfhSoPanelText(const TVfhPanelIdentity& panel);

} // namespace Vek
