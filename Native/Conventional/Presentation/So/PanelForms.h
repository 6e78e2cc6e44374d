#pragma once
// The object forms every panel family of the first shapes repeats, written
// once over the family's traits (unit
// Vek.Hardware.Native.Presentation.So.PanelForms): group, wireless-zone
// receiver, output, phone numbers, key fob, ordinary user and zone. A family
// gives its form class the configuration ids of its stored layouts; the
// shapes store those layouts too. The definitions are in PanelFormsImpl.h,
// instantiated once per family.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Conventional/Application/Panels.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Layouts.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVpsEditorLookup;
class TVpsExplorerBar;
class TVpsGridReport;
class TVpsToolEditor;

// The body of a family's form class over a shape: its class identity, the
// class procedure that stores its layouts under its Ids (which the family
// declares after it) with the family's panel model, and the constructor the
// family's form manager calls.
#define VFH_PANEL_FORM_BODY(Cls, Shape, Parent, UnitName, PanelModel)                                                  \
    VEK_CLASS_IN(Cls, Parent, UnitName)                                                                                \
public:                                                                                                                \
    static void DefineConfigurations(TVfcStorageAbstractClient& client) { Shape::Store(client, Ids, PanelModel()); }  \
    /* Caller's presentation transaction; the object as the manager knows it. */                                      \
    Cls(TVpsFormManager& manager, std::uint8_t mode, TObject* instance) : Shape(manager, mode, instance, Ids) {}

// The card, the master groups (MastersItem not 0) and the zones (ZonesItem
// not 0) of a group.
template <class F>
class TVfhPanelSoFormGroupT : public TVpsForm {
public:
    struct TIds {
        std::int32_t Bar, GeneralItem, MastersItem, ZonesItem, GeneralGrid, MastersGrid, ZonesGrid;
    };
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    // The master groups of one group, with a choice of the groups that may
    // become its master and an add tool that links the chosen one.
    class TGroupsLinkage : public TVpsTooledGrid {
        VEK_CLASS_IN(TGroupsLinkage, TVpsTooledGrid, "Vek.Hardware.Native.Presentation.So.PanelForms")
    public:
        // Caller's presentation transaction.
        TGroupsLinkage(TVpsApplication& application, bool readOnly, typename F::Group* group,
                       std::int32_t gridConfigurationId);

        typename F::Group* Group() const noexcept { return FGroup; }
        // Nil when read-only.
        TVpsToolEditor* Lookup() const noexcept { return FLookup; }
        // Whether the group may become a master of the form's group.
        bool AcceptCandidate(TObject* container, TObject* instance) const;

    private:
        void RefreshLookup();
        void PrepareFactory();
        void OnChoice(TVpsEditorLookup*);
        void OnRowsChanged(TVpsItemManager*, TVpsItem*, std::uint8_t);

        typename F::Group* FGroup;
        TVpsToolEditor* FLookup = nullptr;
    };

    // Caller's presentation transaction; the object as the manager knows it.
    TVfhPanelSoFormGroupT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);
};

// The generic module form whose zone range shows only while the module
// serves zones.
template <class F>
class TVfhPanelSoFormIstrinT : public TVfhNativeSoForm {
public:
    struct TIds {
        std::int32_t Bar, Item, Grid;
    };
    // The card alone: the form uses the generic module bar.
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhPanelSoFormIstrinT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);

protected:
    void ReleaseContent() override;

private:
    void SetZoneRange();
    void OnModuleChanged(TObject*, const TVfcNotification& notification);

    typename F::ExpansionIstrin* FModule = nullptr;
    TVfcSubscription FModuleChanged;
};

// What an output form shows of a family's outputs: the record classes of its
// lists (Group void: the outputs react to no groups), the lookups of the
// lists, the reaction type that only shows a state, whether the card has the
// user-editing and module lines, and the reaction category of each type.
// The first shapes' rules are these; a family with other outputs gives its own.
template <class F>
struct TVfhPanelOutputFormRules {
    using Output = typename F::Output;
    using Trouble = typename F::OutputReactionTrouble;
    using Group = typename F::OutputReactionGroup;
    using Zone = typename F::OutputReactionZone;
    using TroubleEditor = TVfhEditorLookupPanelOutputReactionTroubleItemT<F>;
    using GroupEditor = TVfhEditorLookupAssociationPanelT<F, vfhAssociationOutputGroup>;
    using ZoneEditor = TVfhEditorLookupAssociationPanelT<F, vfhAssociationOutputZone>;
    static constexpr std::uint8_t StatusReaction = TVfhPanelTables<F>::StatusReaction;
    static constexpr bool UserEditing = true;
    // The reaction classes of the family's model: 0 none, 1 groups, 2
    // troubles, 3 groups and zones (types past the table: none).
    static std::uint8_t Category(std::uint8_t reactionType) { return TVfhPanelTables<F>::ReactionClass(reactionType); }
};

// An output's card and the lists its reaction type uses.
template <class F, class R = TVfhPanelOutputFormRules<F>>
class TVfhPanelSoFormOutputT : public TVpsForm {
public:
    // GroupsItem and GroupsGrid 0 where the outputs react to no groups.
    struct TIds {
        std::int32_t Bar, GeneralItem, GroupsItem, TroublesItem, ZonesItem;
        std::int32_t GeneralGrid, GroupsGrid, TroublesGrid, ZonesGrid;
    };
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);
    // The same with the family's card lines and the zones page's order.
    static void StoreLayout(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel,
                            const std::vector<TVfhLayoutColumn>& card, std::int32_t zonesOrder);

    TVfhPanelSoFormOutputT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);

    // Reaction categories of the reaction types.
    enum : std::uint8_t { CategoryNone = 0, CategoryGroups = 1, CategoryTroubles = 2, CategoryZones = 3 };
    // The category of a reaction type (types past the table have none).
    static std::uint8_t ReactionCategory(std::uint8_t reactionType) { return R::Category(reactionType); }

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    TVpsGridReport* Card() const noexcept { return FCard; }

protected:
    void ReleaseContent() override;

private:
    static constexpr bool HasGroups = !std::is_void_v<typename R::Group>;
    void SetCardLines();
    void SetReactionItems();
    void OnOutputChanged(TObject*, const TVfcNotification& notification);

    TIds FIds;
    typename R::Output* FOutput = nullptr;
    TVpsExplorerBar* FExplorerBar = nullptr;
    TVpsGridReport* FCard = nullptr;
    TVfcSubscription FOutputChanged;
};

// The panel's phone numbers, a table per kind (the line numbers where the
// family has a line).
template <class F>
class TVfhPanelSoFormPhoneNumbersT : public TVpsForm {
public:
    struct TIds {
        std::int32_t Bar, GsmItem, CallbackItem, SmsItem, LineItem, GsmGrid, CallbackGrid, SmsGrid, LineGrid;
    };
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhPanelSoFormPhoneNumbersT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);

    // The phone-number icon, never with the modified overlay.
    TVfpIcon* GetIcon() const override;
};

// A key fob's card and its keys.
template <class F>
class TVfhPanelSoFormRemoteControlT : public TVpsForm {
public:
    struct TIds {
        std::int32_t Bar, GeneralItem, KeysItem, GeneralGrid, KeysGrid;
    };
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhPanelSoFormRemoteControlT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);
};

// An ordinary user's card, controlled groups and outputs.
template <class F>
class TVfhPanelSoFormUserT : public TVpsForm {
public:
    struct TIds {
        std::int32_t Bar, GeneralItem, GroupsItem, OutputsItem, GeneralGrid, GroupsGrid, OutputsGrid;
    };
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhPanelSoFormUserT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);
};

// The configuration ids of a zone form's stored layouts.
struct TVfhPanelZoneIds {
    std::int32_t Bar, GeneralItem, AttributesItem, GeneralGrid, ArmAttributesGrid, CommonAttributesGrid;
};

// A zone's card and the card of its type's attributes.
template <class F>
class TVfhPanelSoFormZoneT : public TVpsForm {
public:
    using TIds = TVfhPanelZoneIds;
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);
    // The same without the card's module line (zones of the panel alone).
    static void StoreLayout(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel,
                            bool moduleLine);

    TVfhPanelSoFormZoneT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    // The attributes card; nil when the zone has no attributes object.
    TVpsGridReport* AttributesCard() const noexcept { return FAttributesCard; }

protected:
    void ReleaseContent() override;

private:
    void SetAttributesItem();
    void OnZoneChanged(TObject*, const TVfcNotification& notification);

    TIds FIds;
    TVpsExplorerBar* FExplorerBar = nullptr;
    TVpsGridReport* FAttributesCard = nullptr;
    // The attributes object the item shows.
    TObject* FShownAttributes = nullptr;
    TVfcSubscription FZoneChanged;
};

// The form of a panel's object (nil: none), by its exact class (modules by
// class, then by kinship): S names the family's forms (Generic: the generic
// layout ids; Group, Istrin, Output, RemoteControl, User, Zone: the form
// classes). The remote and system users have no form; the administrators
// and the engineer have their code alone, and stay.
template <class F, class S>
TVpsForm* VfhPanelFormFor(TVpsFormManager& manager, TObject* instance)
{
    constexpr std::uint8_t mode = TVpsForm::ModeEditImmediate;
    using G = typename S::Generic;
    const ClassInfo& cls = instance->GetClassInfo();
    auto exactly = [&]<class T>() { return &cls == &T::StaticClassInfo(); };
    auto generic = [&](std::int32_t bar, std::int32_t item, std::int32_t grid) {
        return new TVfhNativeSoForm(manager, instance, mode, bar, item, grid);
    };

    if (exactly.template operator()<typename F::ExpansionNorvath>()) {
        TVpsForm* form = generic(G::ModuleBar, G::ModuleItem, G::NorvathGrid);
        VfhSetDeleteToolHidden(*form, static_cast<typename F::ExpansionNorvath*>(instance)->Id == 1);
        return form;
    }
    if (exactly.template operator()<typename F::ExpansionIstrin>())
        return new typename S::Istrin(manager, mode, instance);
    if (instance->Is<typename F::Expansion>()) {
        std::int32_t grid = G::ModuleGrid;
        if (exactly.template operator()<typename F::ExpansionJorral>()) grid = G::JorralGrid;
        if (exactly.template operator()<typename F::ExpansionKalvet>()) grid = G::KalvetGrid;
        return generic(G::ModuleBar, G::ModuleItem, grid);
    }
    if (exactly.template operator()<typename F::Group>()) return new typename S::Group(manager, mode, instance);
    if (exactly.template operator()<typename F::Output>()) return new typename S::Output(manager, mode, instance);
    if (exactly.template operator()<typename F::RemoteControl>())
        return new typename S::RemoteControl(manager, mode, instance);
    if (exactly.template operator()<typename F::Sensor>()) return generic(G::SensorBar, G::SensorItem, G::SensorGrid);
    if (exactly.template operator()<typename F::User>()) {
        using U = typename F::User;
        const std::int32_t id = static_cast<U*>(instance)->Id;
        if (id == U::Remote || id == U::System) return nullptr;
        if (id >= U::Admin) {
            TVpsForm* form = generic(G::CodeUserBar, G::CodeUserItem, G::CodeUserGrid);
            VfhSetDeleteToolHidden(*form, true);
            return form;
        }
        return new typename S::User(manager, mode, instance);
    }
    if (exactly.template operator()<typename F::Zone>()) return new typename S::Zone(manager, mode, instance);
    return nullptr;
}

// The panel controller's hooks for the modules every new panel of the
// family has (keypad 1, GSM/GPRS module 1): put back through their folder.
template <class F>
bool VfhPanelLacksModule(TVfcStorageAbstractClient& client, TObject* panel, const ClassInfo& cls)
{
    return static_cast<typename F::Panel*>(panel)->LacksDefaultModule(&client, cls);
}

// `AsReported`, where the family gives it, fills the module put back as the
// panel last reported it (its image parser's ReadPutBack).
// (A null pointer's own type tells a family that gives none: comparing a
// function's address with null is no constant expression for every compiler.)
template <class F, auto AsReported = nullptr>
TObject* VfhPanelPutBackModule(TVfcStorageAbstractClient& client, TObject* panel, const ClassInfo& cls)
{
    auto* device = static_cast<typename F::Panel*>(panel);
    TVfhNativeDevice* module = device->PutBackDefaultModule(&client, cls);
    if constexpr (!std::is_null_pointer_v<decltype(AsReported)>) {
        if (module) AsReported(&client, device, module);
    }
    return module;
}

} // namespace Vek
