#pragma once
// Pieces every family form is built of (unit
// Vek.Hardware.Native.Presentation.So.FormParts): cards and tables from
// stored grid definitions hosted in the items of a stored explorer bar, the
// delete tool, and card lines shown or hidden by the attribute they show.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

class TObject;
class TVfcStorageAbstractClient;
class TVfaEditorLookupAssociationItem;
class TVpsApplication;
struct TVfcNotification;
class TVpsExplorerBar;
class TVpsForm;
class TVpsGridReport;
class TVpsTooledGrid;

// A form given an object of a class it cannot edit.
class EInvalidCast : public Exception {
public:
    EInvalidCast() : Exception("Invalid class typecast") {}
    const char* ClassName() const noexcept override { return "EInvalidCast"; }
};

// The object as T; EInvalidCast when it is none.
template <class T>
T* VfhCheckedCast(TObject* instance)
{
    auto* result = dynamic_cast<T*>(instance);
    if (!result) throw EInvalidCast();
    return result;
}

// The grid stored under the id with the object as its single row.
std::unique_ptr<TVpsGridReport> VfhCardReport(TVpsApplication& application, std::int32_t gridId, TObject* instance,
                                              bool readOnly);
// The grid stored under the id over the stored objects its filter admits,
// with the filter's variable bound to the object.
std::unique_ptr<TVpsGridReport> VfhTableReport(TVpsApplication& application, std::int32_t gridId,
                                               const char* variable, TObject* value, bool readOnly);
// The same hosted in the bar's item of the item setting; returns the grid.
TVpsGridReport* VfhHostCard(TVpsExplorerBar& bar, std::int32_t itemId, std::int32_t gridId, TObject* instance,
                            bool readOnly);
TVpsGridReport* VfhHostTable(TVpsExplorerBar& bar, std::int32_t itemId, std::int32_t gridId, const char* variable,
                             TObject* value, bool readOnly);

// The card of a zone's attributes object in the bar's item: the arm grid for
// an arm zone, the common grid otherwise; without an object the item is
// emptied and hidden. Returns the card (nil when there is none).
TVpsGridReport* VfhHostZoneAttributes(TVpsExplorerBar& bar, std::int32_t itemId, TObject* attributes, bool armZone,
                                      std::int32_t armGrid, std::int32_t commonGrid, bool readOnly);

// A table of a device's objects of one class in the bar's item, whose add
// tool makes objects of that device (the grid's filter names "Device").
// Returns the tool bar over the table.
TVpsTooledGrid* VfhHostDeviceList(TVpsExplorerBar& bar, std::int32_t itemId, std::int32_t gridId, const ClassInfo& instanceClass,
                       TObject* device, bool readOnly);

// An owner's association records in the bar's item, listed by the grid
// stored under the id with the variable bound to the owner, and chosen only
// through the lookup (the rows themselves are never typed) while the kind
// attribute admits a list.
void VfhHostAssociations(TVpsExplorerBar& bar, std::int32_t itemId, std::int32_t gridId,
                         TVfaEditorLookupAssociationItem* editor, const char* kindAttribute, const char* variable,
                         TObject* owner, bool readOnly);

// Whether a change notification of the instance changed the attribute (true
// when it carries no old copy to compare with).
bool VfhAttributeChanged(TVfcStorageAbstractClient& client, TObject* instance, const TVfcNotification& notification,
                         const char* attribute);

// Hides (or shows) the form's delete tool when it has one.
void VfhSetDeleteToolHidden(TVpsForm& form, bool hidden);

// The caption every settings card gives the device's own account line.
inline constexpr const char* VfhAccountLineCaption = "Пультовой номер (аккаунт)";

// A family whose cards caption an attribute of its class (and the classes
// below it) otherwise than the attribute does registers that caption once,
// so that whatever else names the field (the validation strip) names it as
// the card does.
void VfhRegisterCardFieldCaption(const ClassInfo& instanceClass, std::string_view attribute, std::string_view caption);
// The caption registered for the attribute of the object; empty where its
// cards keep the attribute's own.
std::string VfhCardFieldCaption(const TObject* instance, std::string_view attribute);

// Shows or hides the card lines of the expression; true when one changed
// (the change is reported to the presentation store).
bool VfhSetCardLineVisible(TVpsGridReport& card, const std::string& expression, bool visible);
// Whether the card's line of the expression is visible (false without one).
bool VfhCardLineVisible(const TVpsGridReport& card, const std::string& expression);

} // namespace Vek
