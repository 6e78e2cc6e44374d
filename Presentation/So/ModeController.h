#pragma once
// The mode controller base of the device panes whose navigation tree opens
// on the folder the user chose last (unit
// Vek.Hardware.Presentation.So.CaDevicePanes): it keeps the node kind of the
// selected tree folder and stores it among the per-user values
// ("FolderTreeIndex") whenever it changes.
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"
#include "Frameworks/PresentationServer/UnitLists.h"

namespace Vek {

class TVfhSoCaDeviceModeController : public TVpsSoModeController {
public:
    // Takes the stored folder kind (0 when none is stored). Inside a
    // presentation transaction of the caller, as the base.
    TVfhSoCaDeviceModeController(TVpsApplication& application, TVpsTree* tree, TVpsSoUnitList* unitList,
                                 TVpsDetailPane* detailPane, std::uint8_t flags);

    std::uint32_t FolderTreeIndex() const noexcept { return FFolderTreeIndex; }
    // Keeps and stores the folder kind when it differs from the kept one; a
    // failed write raises.
    void SetFolderTreeIndex(std::uint32_t index);

private:
    std::uint32_t FFolderTreeIndex = 0;
};

// The form manager of a device pane whose family gives its forms as two
// rules: the form of an object, and the form of a folder kind on the
// pane's device (nil rules and nil answers: no form).
class TVfhSoCaFormManager : public TVpsFormManager {
public:
    using TFormFor = TVpsForm* (*)(TVpsFormManager& manager, TObject* instance);
    using TFormById = TVpsForm* (*)(TVpsFormManager& manager, std::int32_t kind, TObject* device);

    TVfhSoCaFormManager(TVpsObject& owner, TFormFor formFor, TFormById formById)
        : TVpsFormManager(owner), FFormFor(formFor), FFormById(formById)
    {
    }

    TObject* Device() const noexcept { return FDevice; }
    void SetDevice(TObject* device) noexcept { FDevice = device; }

protected:
    TVpsForm* CreateFormFor(TObject* instance) override;
    TVpsForm* CreateFormById(std::int32_t id) override;

private:
    TFormFor FFormFor;
    TFormById FFormById;
    TObject* FDevice = nullptr; // the pane's, borrowed
};

// The add tool of a unit list with an instance factory: the prepared object
// is taken when it is ready, the next one prepared, and the taken one's form
// opened (the form adds it to the store).
void VfhSoAddFromUnitList(TVpsSoUnitList& list, TVpsFormManager& forms);

// Why a unit list of objects of the class takes none from its add tool, as
// its hint and its empty list say: devices (modules, radio devices) come from
// the panel, by what the pane of the device offers for them, other items are
// the panel's fixed set. Empty without a class.
std::string VfhSoAddRefusal(const ClassInfo* cls, const TObject* device);

} // namespace Vek
