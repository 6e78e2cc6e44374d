#pragma once

class QWidget;

namespace Vek {

class TVprApplication;

// The keys typed right after the key of a command that opens a file dialog,
// while the dialog is on its way: they are the file's name, not the form's.
// They are held until the dialog is shown and has the keyboard, and go to
// its name field (the name it offers replaced) and on as typed in the
// dialog; where the command ends without showing one, they go where they
// were typed, and where a dialog came and went without taking them, nowhere.
// Nothing else is held: a key typed before a question was shown never
// answers it.
//
// Under X the keys are held twice over. The display sends a key to the
// window that has the keyboard, and from the moment the dialog is shown
// until the window manager hands it the keyboard that is still the form's
// window, which the dialog blocks: the toolkit drops every key it reads for
// a blocked window before any event filter sees it. So the display's own key
// events for the form are held as they come, and sent back to the dialog
// through the display once it has the keyboard, in the order typed; keys
// the toolkit had already read when the hold began are held as its events.
//
// Called right after the key of a command that asked for a file dialog;
// a hold already running goes on.
void VprHoldKeysForFileDialog(QWidget* form, TVprApplication& application);

} // namespace Vek
