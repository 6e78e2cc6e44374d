#pragma once
// The form of a group: its card, its master groups and its zones (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms.Group).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhCordaneGroup;
class TVpsEditorLookup;
class TVpsToolEditor;

class TVfhCordaneSoFormGroup : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormGroup, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Group")
public:
    enum : std::int32_t { Bar = 19220, GeneralItem = 19221, MastersItem = 19222, ZonesItem = 19223, GeneralGrid = 19224, MastersGrid = 19225, ZonesGrid = 19226 };

    // Stores the form's default layout settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);

    // The master groups of one group, with a choice of the groups that may
    // become its master and an add tool that links the chosen one.
    class TGroupsLinkage : public TVpsTooledGrid {
        VEK_CLASS_IN(TGroupsLinkage, TVpsTooledGrid, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Group")
    public:
        // Caller's presentation transaction.
        TGroupsLinkage(TVpsApplication& application, bool readOnly, TVfhCordaneGroup* group,
                       std::int32_t gridConfigurationId);

        TVfhCordaneGroup* Group() const noexcept { return FGroup; }
        // Nil when read-only.
        TVpsToolEditor* Lookup() const noexcept { return FLookup; }
        // Whether the group may become a master of the form's group.
        bool AcceptCandidate(TObject* container, TObject* instance) const;

    private:
        void RefreshLookup();
        void PrepareFactory();
        void OnChoice(TVpsEditorLookup*);
        void OnRowsChanged(TVpsItemManager*, TVpsItem*, std::uint8_t);

        TVfhCordaneGroup* FGroup;
        TVpsToolEditor* FLookup = nullptr;
    };

    // Caller's presentation transaction; the object as the manager knows it.
    TVfhCordaneSoFormGroup(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);
};

} // namespace Vek
