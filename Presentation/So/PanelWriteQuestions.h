#pragma once
// What a write to a panel asks the technician before it sends anything, for
// every panel family: the write starts from what the connected panel holds
// now (Native/Conventional/Application/DeviceImages.h), and its generation
// notes what it would take from that panel unasked. The question says what
// happened to each record, by the words and values the window gives them:
//
// - first, what the panel changed itself since the configuration came from
//   it (a user enrolled or removed at its keypad, a code changed there, a
//   module registered, a zone renamed) that the write would undo, runs of
//   records on one line; these have three answers: "Да" keeps them (the
//   default), "Нет" writes the configuration over them, "Отмена" sends
//   nothing;
// - on lines of their own, what the configuration writes whatever the
//   answer: a field both changed (both values shown) and a record the
//   technician removed that the panel changed since;
// - the hidden codes the write cannot carry (of another panel, of an unknown
//   origin, of a user moved since the code was placed, the SMS access
//   code): they are written blank, and an ordinary user the panel keeps
//   only with a code is written removed (or not written, where the panel
//   never held him) and named so;
// - a file of the connected panel that does not carry the image it came
//   from (saved before files carried it, or its copy damaged): its users'
//   hidden codes are the panel's as it holds them now, and every field the
//   write changes there is named with the panel's value and the one
//   written, as a plan shows what an apply changes;
// - where the configuration did not come from the connected panel (another
//   panel, a file that does not say, a new configuration), the users the
//   panel holds that it removes
//   and the codes it clears or replaces there; once it asks, the codes it
//   gives where the panel held none too, with the codes a new configuration
//   gives its special users by default shown as they are; and another
//   panel's devices it removes or replaces there.
//
// Each record is named once, under the heading whose outcome it gets; a
// table the image holds twice (a communicator block each) is one; a record
// a move renumbered is named by its number on the panel, then the one it
// has now. Codes are never shown, only that they changed. The question
// comes after the write's read of the panel, before any byte is written;
// without the panel's own changes "Нет" is its default and sends nothing.
// Its Russian words and runs of numbers: PanelWriteWords.h.
#include <cstdint>
#include <map>
#include <string>

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhNativeDevice;
struct TVfhDeviceWriteNotes;
struct TVfhPanelIdentity;

// The question over the notes of the last generation for the connected
// panel; empty when the write asks nothing. `opened`: the configuration was
// opened from a file (one that does not say where it came from is no new
// configuration).
std::string VfhSoPanelWriteQuestion(TVfcStorageAbstractClient& client, const TVfhNativeDevice* device, bool opened);

// A user of the configuration as its list shows him: the name the list gives
// him, and his code as the card shows it.
struct TVfhSoListedUser {
    std::string Caption;
    std::string Code;
};
// The same over the configuration's users by number, as the list names them,
// whether or not the write asks (VfhDeviceWriteAsks).
std::string VfhSoPanelWriteQuestion(const TVfhNativeDevice* device, bool opened,
                                    const std::map<std::int32_t, TVfhSoListedUser>& users);

// The question offers to keep what the panel changed itself: "Да" (keep),
// "Нет" (write over), "Отмена".
bool VfhSoPanelWriteOffersKeep(const TVfhDeviceWriteNotes& notes) noexcept;

// A panel as the technician knows it in a question: its serial on one line,
// then its firmware version.
std::string VfhSoPanelText(const TVfhPanelIdentity& panel);

} // namespace Vek
