#pragma once
// The generic family form (unit Vek.Hardware.Native.Presentation.So.Forms):
// for items without a form class of their own, an explorer bar whose item
// hosts a grid report over the form's object, both from stored layouts.
#include <cstdint>
#include <string>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVpsExplorerBar;
class TVpsStaticText;
class TVpsGridColumn;
class TVpsGridItem;
class TVpsGridReport;

// The code page row of a panel's settings, and what it tells of the names
// (the panel keeps them in that page).
inline constexpr const char* VfhCodePageRowCaption = "Кодовая страница названий";
inline constexpr const char* VfhCodePageHint =
    "Панель хранит названия разделов, зон, выходов и хозорганов в этой кодовой странице. "
    "После её смены название с символами, которых в новой странице нет, отмечается ошибкой, "
    "пока его не исправят: панель записала бы вместо этих символов пробелы.";

// The hint of a code field holding the code a new configuration gives.
std::string VfhDefaultCodeHint(const std::string& code);

class TVfhNativeSoForm : public TVpsForm {
    VEK_CLASS_IN(TVfhNativeSoForm, TVpsForm, "Vek.Hardware.Native.Presentation.So.Forms")
public:
    // The bar from the stored bar setting, the report from the stored grid
    // definition with the object as its row (read-only in view mode), hosted
    // by the bar's item of the item setting. Caller's presentation transaction.
    TVfhNativeSoForm(TVpsFormManager& manager, TObject* instance, std::uint8_t mode,
                     std::int32_t explorerBarConfigurationId, std::int32_t explorerBarItemConfigurationId,
                     std::int32_t gridConfigurationId);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    TVpsGridReport* Report() const noexcept { return FReport; }
    // The card's line naming the default code its code field holds, above
    // the fields; nil for an item without a default code. Hidden while the
    // field holds another.
    TVpsStaticText* DefaultCodeLine() const noexcept { return FDefaultCodeLine; }

    // The words a value's caption has no room for, shown as its hint (a value
    // that fails its validation shows its reason instead); empty for most.
    static std::string ValueHint(const std::string& attribute);

protected:
    void ReleaseContent() override;

private:
    void CellHint(TVpsGridItem* row, TVpsGridColumn* column, std::string& hint);
    // The default code the item's code field holds now; empty for none.
    std::string DefaultCodeHeld() const;
    void ShowDefaultCodeLine();
    void ItemChanged(TObject*, const TVfcNotification&);

    TVpsExplorerBar* FExplorerBar = nullptr; // the form's content
    TVpsGridReport* FReport = nullptr;       // hosted by the bar's item
    TVpsStaticText* FDefaultCodeLine = nullptr;
    TVfcSubscription FItemChanged;
};

} // namespace Vek
