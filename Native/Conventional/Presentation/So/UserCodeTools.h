#pragma once
// The code tool of a panel's user list (unit
// Vek.Hardware.Native.Presentation.So.UserCodeTools). The panel keeps codes
// for users the window gives no form (the remote and the system user), which
// another program or a keypad may have set there: the list shows whether each
// user holds a code, and this tool clears the selected user's code, which the
// next write then leaves off the panel. An ordinary user's code is revoked by
// deleting the user instead, so the tool offers it nothing.
#include <string>

#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Native/Conventional/Presentation/So/Layouts.h"

namespace Vek {

class TObject;
class TVfcStorageAbstractClient;
class TVpsGridColumn;
class TVpsGridItem;
class TVpsSoUnitList;

// A family's users for the tool: their class, and whether a user holds a
// code it may be left without.
struct TVfhSoUserCodeRule {
    const ClassInfo& (*Class)() = nullptr;
    bool (*Clearable)(TObject* user) = nullptr;
    // The tool's hint where the family's window revokes an ordinary user's
    // code otherwise than by deleting him; nil: ClearHint.
    const char* Hint = nullptr;
};

// Whether a user of a class with a Code text and MayHaveNoCode() holds a
// code he may be left without.
template <class User>
bool VfhSoCodeClearable(TObject* instance)
{
    auto* user = static_cast<User*>(instance);
    return !user->Code.empty() && user->MayHaveNoCode();
}

// The rule of such a user class.
template <class User>
inline constexpr TVfhSoUserCodeRule VfhSoUserCodeRule{&User::StaticClassInfo, &VfhSoCodeClearable<User>};

// The columns of a panel's user list: the number, the name and the code as
// a read shows it, hidden ("••••••" where a code is held, empty where none).
std::vector<TVfhLayoutViewColumn> VfhUserListColumns();

// What the list's code cell says in place of its dots: a code a new
// configuration gives (a special user's), which opens the panel until it is
// changed and hides nothing, shown with what it is ("905162 (по умолчанию)");
// empty for any other code or column.
// For the unit list's OnGetCellText.
std::string VfhUserListCodeText(TVfcStorageAbstractClient& client, TVpsGridItem* row, TVpsGridColumn* column);

// The tool group in the list's tool bar, owned by it as its other groups.
class TVfhSoUserCodeTools : public TVpsToolGroup {
    VEK_CLASS_IN(TVfhSoUserCodeTools, TVpsToolGroup, "Vek.Hardware.Native.Presentation.So.UserCodeTools")
public:
    static constexpr const char* ClearCaption = "Очистить PIN код";
    static constexpr const char* ClearHint =
        "Очистить PIN код выбранного пользователя: при записи панель не сохранит его код. Код обычного "
        "пользователя отзывается удалением пользователя";

    // Caller's presentation transaction.
    TVfhSoUserCodeTools(TVpsSoUnitList& list, const TVfhSoUserCodeRule& rule);

    TVpsToolButton* ClearButton() const noexcept { return FClear; }
    // Shown while the list shows the rule's users, enabled while the
    // selected one holds a code it may be left without (caller's
    // presentation transaction).
    void Update();

private:
    void OnClear(TObject*);

    TVpsSoUnitList& FList;
    const TVfhSoUserCodeRule& FRule;
    TVpsToolButton* FClear;
};

} // namespace Vek
