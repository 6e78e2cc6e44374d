#pragma once
// Pieces every family form is built of (unit
// Vek.Hardware.Native.Presentation.So.FormParts): cards and tables from
// stored grid definitions hosted in the items of a stored explorer bar, the
// delete tool, and card lines shown or hidden by the attribute they show.
#include <cstdint>
#include <memory>
#include <string>

#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

class TObject;
class TVpsApplication;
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

// A tool bar over the table of the class's objects whose Device is the
// device (grid stored under the id, filter variable "Device"), whose add tool
// makes one with the device preset; hosted in the bar's item of the item
// setting. Returns the tooled grid.
TVpsTooledGrid* VfhHostDeviceTable(TVpsExplorerBar& bar, std::int32_t itemId, std::int32_t gridId,
                                   const ClassInfo& instanceClass, TObject* device, bool readOnly);

// Hides (or shows) the form's delete tool when it has one.
void VfhSetDeleteToolHidden(TVpsForm& form, bool hidden);

// Shows or hides the card lines of the expression; true when one changed
// (the change is reported to the presentation store).
bool VfhSetCardLineVisible(TVpsGridReport& card, const std::string& expression, bool visible);
// Whether the card's line of the expression is visible (false without one).
bool VfhCardLineVisible(const TVpsGridReport& card, const std::string& expression);

} // namespace Vek
