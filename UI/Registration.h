#pragma once
#include <QKeySequence>
#include <QList>

namespace Vek {

class TVfpAction;
class TVfpActionControl;

// The workbench window's start-up registrations: the rendering layer's, the
// workbench's, the families', and the per-user settings bound to the
// program's settings file. Safe to call more than once.
void RegisterWorkbenchUI();

// The keys of the ribbon's main commands: the list of new devices, open,
// save, read and write (none for the others).
QList<QKeySequence> VfhWorkbenchShortcuts(const TVfpAction& action, const TVfpActionControl& control);

} // namespace Vek
