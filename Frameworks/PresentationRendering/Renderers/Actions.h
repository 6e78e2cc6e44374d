#pragma once
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/PresentationRendering/Mappers/Mappers.h"

#include <QKeySequence>
#include <QPointer>

#include <functional>
#include <map>

namespace Vek {

class TVfpAction;
class TVfpActionControl;
class TVprApplication;
class TVprRibbon;
class TVprRibbonBar;
class TVprRibbonItem;

// The tab that holds actions whose menu is not named.
inline constexpr const char* VprDefaultRibbonTab = "Главная";

// Shows every action control of the presentation store on the ribbon of the
// application's form and posts the user's use of a control back to the store.
// The action's Menu names the tab, its Group the bar on that tab; a bar's
// items are sorted by action Order x 256 + control Order; button controls of
// actions with one Category in one bar fold into one drop-down; Separated puts
// a separator before an item.
class TVprActionManager {
public:
    // The form must be given.
    TVprActionManager(TVprApplication& application, QWidget* form);
    ~TVprActionManager();
    TVprActionManager(const TVprActionManager&) = delete;
    TVprActionManager& operator=(const TVprActionManager&) = delete;

    // The form's ribbon: the first one among its children, or a new one at its top.
    TVprRibbon* Ribbon();
    TVprRibbonItem* ItemOf(const TVfpActionControl* control) const;
    bool UpdatePending() const noexcept { return FUpdatePending; }
    // Arranges every bar now (what the queued update does).
    void Arrange();

    // The keys that use a control as a click does (none: an empty list); a
    // button folded into a drop-down takes none itself, its keys open the
    // drop-down. The hint names the first key. Asked whenever a control is
    // shown anew.
    using TShortcutsOf = std::function<QList<QKeySequence>(const TVfpAction& action, const TVfpActionControl& control)>;
    void SetShortcuts(TShortcutsOf shortcutsOf);
    // Uses the control the keys stand for, as the window's shortcut does;
    // false when none is shown and enabled.
    bool UseShortcut(const QKeySequence& keys);

private:
    TVprRibbonBar* BarOf(TVfpAction* action);
    void AddControl(TVfpActionControl* control);
    void RemoveControl(const TVfpActionControl* control);
    std::unique_ptr<TVprRibbonItem> MakeItem(TVfpActionControl* control);
    void Refresh(TVprRibbonItem* item, TVfpActionControl* control);
    void ScheduleUpdate();
    QList<QKeySequence> ShortcutsOf(const TVfpActionControl* control) const;

    void ActionChanged(TObject* sender, const TVfcNotification& notification);
    void ControlCreated(TObject* sender, const TVfcNotification& notification);
    void ControlChanged(TObject* sender, const TVfcNotification& notification);
    void ControlRemoved(TObject* sender, const TVfcNotification& notification);

    // The user's input.
    void ButtonClicked(TVfpActionControl* control);
    void CheckClicked(TVfpActionControl* control, bool down);
    void ComboChanged(TVfpActionControl* control, const QString& text);
    void StringChanged(TVfpActionControl* control, const QString& text);
    void AddressChanged(TVfpActionControl* control, const QString& text);
    void IntegerChanged(TVfpActionControl* control, int value);
    // Marks the objects changed in one change of the application's client, then
    // runs the action when the control runs it.
    void Post(TVfpActionControl* control, std::initializer_list<TObject*> changed);
    bool Accepting() const;

    TVprApplication& FApplication;
    QPointer<QWidget> FForm;
    QPointer<TVprRibbon> FRibbon;
    bool FOwnRibbon = false;
    TVprInstanceMapper FMapper; // control -> ribbon item
    bool FUpdatePending = false;
    int FApplying = 0;
    TVfcSubscription FActionChanged;
    TVfcSubscription FControlCreated;
    TVfcSubscription FControlChanged;
    TVfcSubscription FControlRemoved;
    TShortcutsOf FShortcutsOf;
    // One window shortcut per key, made on first need.
    std::map<QString, QPointer<QObject>> FShortcuts;
};

} // namespace Vek
