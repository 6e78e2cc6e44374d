/*
 * Binds the shared panel page templates to the Ambrel classes by giving each one its traits, its
 * registered name and a table of layout ids. The settings and zone pages instead derive from the
 * plain native form and pass their three ids straight to its constructor. Their static
 * CreateConfigurations store layouts under those same ids, so the layouts have to be in the store
 * before a page can show them. TVfhAmbrelSoPages gathers the page types under common names for
 * generic code to pick from.
 */
#pragma once
// The Ambrel settings pages (units Vek.Hardware.Native.Ambrel.Presentation.So.
// Forms.*): the group, radio expander, output, phone-number, key-fob and
// user pages are the shared panel forms over the Ambrel classes and layout
// ids; the panel settings and the zone are simple pages of one card.
#include <cstdint>

#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Ambrel/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelForms.h"

namespace Vek {

// Supplies ids and names alone; the behaviour comes from the shared group page.
class TVfhAmbrelSoFormGroup : public TVfhPanelSoFormGroupT<TVfhAmbrelTraits> {
    VFH_PANEL_FORM_BODY(TVfhAmbrelSoFormGroup, TVfhPanelSoFormGroupT<TVfhAmbrelTraits>, TVpsForm,
                        "Vek.Hardware.Native.Ambrel.Presentation.So.Forms.Group", VfhAmbrelPanelModel)
public:
    enum : std::int32_t { Bar = 19820, GeneralItem = 19821, MastersItem = 19822, GeneralGrid = 19823, MastersGrid = 19824 };
    // Positional: the bar, three item places, then three grid places. The zeros fill the third
    // item and the third grid, for which this page has no id.
    static constexpr TIds Ids{Bar, GeneralItem, MastersItem, 0, GeneralGrid, MastersGrid, 0};
};

// The generic module bar with the radio expander's card.
class TVfhAmbrelSoFormIstrin : public TVfhPanelSoFormIstrinT<TVfhAmbrelTraits> {
    // The base named here is TVfhNativeSoForm, where the other shared pages name TVpsForm.
    VFH_PANEL_FORM_BODY(TVfhAmbrelSoFormIstrin, TVfhPanelSoFormIstrinT<TVfhAmbrelTraits>, TVfhNativeSoForm,
                        "Vek.Hardware.Native.Ambrel.Presentation.So.Forms.Istrin", VfhAmbrelPanelModel)
public:
    // Bar and item are those of the generic module pages, and the grid alone is its own. A change
    // to ModuleBar or ModuleItem therefore reaches this page as well.
    static constexpr TIds Ids{TVfhAmbrelSoForms::ModuleBar, TVfhAmbrelSoForms::ModuleItem,
                              TVfhAmbrelSoForms::IstrinGrid};
};

class TVfhAmbrelSoFormOutput : public TVfhPanelSoFormOutputT<TVfhAmbrelTraits> {
    VFH_PANEL_FORM_BODY(TVfhAmbrelSoFormOutput, TVfhPanelSoFormOutputT<TVfhAmbrelTraits>, TVpsForm,
                        "Vek.Hardware.Native.Ambrel.Presentation.So.Forms.Output", VfhAmbrelPanelModel)
public:
    enum : std::int32_t {
        Bar = 19830,
        GeneralItem = 19831,
        GroupsItem = 19832,
        TroublesItem = 19833,
        ZonesItem = 19834,
        GeneralGrid = 19835,
        GroupsGrid = 19836,
        TroublesGrid = 19837,
        ZonesGrid = 19838
    };
    // Four items, then their four grids in the same order: general, groups, troubles, zones.
    // Swapping two entries on one side would pair an item with another item's grid.
    static constexpr TIds Ids{Bar,         GeneralItem, GroupsItem,   TroublesItem, ZonesItem,
                              GeneralGrid, GroupsGrid,  TroublesGrid, ZonesGrid};
};

class TVfhAmbrelSoFormPhoneNumbers : public TVfhPanelSoFormPhoneNumbersT<TVfhAmbrelTraits> {
    VFH_PANEL_FORM_BODY(TVfhAmbrelSoFormPhoneNumbers, TVfhPanelSoFormPhoneNumbersT<TVfhAmbrelTraits>, TVpsForm,
                        "Vek.Hardware.Native.Ambrel.Presentation.So.Forms.PhoneNumbers", VfhAmbrelPanelModel)
public:
    enum : std::int32_t {
        Bar = 19840,
        GsmItem = 19841,
        CallbackItem = 19842,
        SmsItem = 19843,
        GsmGrid = 19844,
        CallbackGrid = 19845,
        SmsGrid = 19846
    };
    // As on the group page, zeros hold the places this page leaves out: the fourth item and the
    // fourth grid.
    static constexpr TIds Ids{Bar, GsmItem, CallbackItem, SmsItem, 0, GsmGrid, CallbackGrid, SmsGrid, 0};
};

class TVfhAmbrelSoFormRemoteControl : public TVfhPanelSoFormRemoteControlT<TVfhAmbrelTraits> {
    VFH_PANEL_FORM_BODY(TVfhAmbrelSoFormRemoteControl, TVfhPanelSoFormRemoteControlT<TVfhAmbrelTraits>, TVpsForm,
                        "Vek.Hardware.Native.Ambrel.Presentation.So.Forms.RemoteControl", VfhAmbrelPanelModel)
public:
    enum : std::int32_t { Bar = 19850, GeneralItem = 19851, KeysItem = 19852, GeneralGrid = 19853, KeysGrid = 19854 };
    // Items first, grids after, in matching order: GeneralItem goes with GeneralGrid, KeysItem
    // with KeysGrid.
    static constexpr TIds Ids{Bar, GeneralItem, KeysItem, GeneralGrid, KeysGrid};
};

class TVfhAmbrelSoFormUser : public TVfhPanelSoFormUserT<TVfhAmbrelTraits> {
    VFH_PANEL_FORM_BODY(TVfhAmbrelSoFormUser, TVfhPanelSoFormUserT<TVfhAmbrelTraits>, TVpsForm,
                        "Vek.Hardware.Native.Ambrel.Presentation.So.Forms.User", VfhAmbrelPanelModel)
public:
    // These numbers interleave with the code-only user page in TVfhAmbrelSoForms, which holds
    // 19881, 19882 and 19887. Together the two pages fill 19880 to 19889, so a new id has to come
    // from outside that range.
    enum : std::int32_t {
        Bar = 19880,
        GeneralItem = 19886,
        GroupsItem = 19888,
        OutputsItem = 19889,
        GeneralGrid = 19883,
        GroupsGrid = 19884,
        OutputsGrid = 19885
    };
    // The names fix the order here, not the numbers: the items are numbered above the grids but
    // still come first.
    static constexpr TIds Ids{Bar, GeneralItem, GroupsItem, OutputsItem, GeneralGrid, GroupsGrid, OutputsGrid};
};

// The panel's settings card; the panel is never deleted from its page.
class TVfhAmbrelSoFormSettings : public TVfhNativeSoForm {
    VEK_CLASS_IN(TVfhAmbrelSoFormSettings, TVpsForm, "Vek.Hardware.Native.Ambrel.Presentation.So.Forms.Settings")
public:
    // The numbers are not consecutive, 19872 being skipped, so take the ids by name and do not
    // count up from Bar.
    enum : std::int32_t { Bar = 19870, Item = 19871, Grid = 19873 };
    static void CreateConfigurations(TVfcStorageAbstractClient& client);
    // Caller's presentation transaction.
    TVfhAmbrelSoFormSettings(TVpsFormManager& manager, std::uint8_t mode, TObject* panel)
        : TVfhNativeSoForm(manager, panel, mode, Bar, Item, Grid)
    {
        // Runs after the base constructor, since it needs a finished form to act on. The zone page
        // below makes no such call.
        VfhSetDeleteToolHidden(*this, true);
    }
};

// A zone's card: name, group, type and the module that carries it.
class TVfhAmbrelSoFormZone : public TVfhNativeSoForm {
    VEK_CLASS_IN(TVfhAmbrelSoFormZone, TVpsForm, "Vek.Hardware.Native.Ambrel.Presentation.So.Forms.Zone")
public:
    // Shared by the constructor and CreateConfigurations; a layout stored under other numbers
    // would not be the one the page asks for.
    enum : std::int32_t { Bar = 19890, Item = 19891, Grid = 19892 };
    static void CreateConfigurations(TVfcStorageAbstractClient& client);
    // Caller's presentation transaction.
    TVfhAmbrelSoFormZone(TVpsFormManager& manager, std::uint8_t mode, TObject* zone)
        : TVfhNativeSoForm(manager, zone, mode, Bar, Item, Grid)
    {
    }
};

// The pages the Ambrel form manager opens (VfhPanelFormFor).
struct TVfhAmbrelSoPages {
    using Generic = TVfhAmbrelSoForms;
    using Group = TVfhAmbrelSoFormGroup;
    using Istrin = TVfhAmbrelSoFormIstrin;
    using Output = TVfhAmbrelSoFormOutput;
    using RemoteControl = TVfhAmbrelSoFormRemoteControl;
    using User = TVfhAmbrelSoFormUser;
    using Zone = TVfhAmbrelSoFormZone;
};

} // namespace Vek
