#pragma once
// The forms of the radio panels whose panes are one presentation, the
// Gravet panel's and its smaller twin Fennik's (unit
// Vek.Hardware.Native.Presentation.So.RadioPanelForms), written once over a
// family's presentation record P:
//
//   using Model: the family's model traits (the classes of Wireless.h);
//   static constexpr TVfhRadioFormIds Ids: its stored layouts' ids;
//   static constexpr bool GroupLinks: the group form shows the master groups
//     and the group's zones, its card the group's account;
//   static constexpr bool OutputGroups: outputs react to groups (a page and
//     a list-kind line) and a panel's output has an inversion line;
//   static constexpr bool DeviceDetails: the radio-device lists and state
//     pages show type, serial number and caption columns, the keypads their
//     tamper;
//   static std::string PanelModel(): the model name the captions carry.
//
// A family whose keypads have a form of their own (with their groups) names
// it as S::Keyboard for the form rule; a family with an Ethernet/Wi-Fi module
// (Model::ExpansionVesprin) gets its card and list.
//
// The form classes are shapes a family's form class derives from
// (VFH_PANEL_FORM_BODY); the definitions are in RadioPanelFormsImpl.h,
// instantiated in the family's one source file. The key fob, communication
// and state forms are all radio panels' (WirelessForms.h); the ids of their
// layouts are kept here with the others.
#include <cstdint>
#include <string>
#include <type_traits>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Native/Conventional/Application/Panels.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Conventional/Presentation/So/WirelessForms.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVpsGridReport;

// The configuration ids of a radio panel's stored layouts. An id 0 stands
// for a layout the family does not have.
struct TVfhRadioFormIds {
    struct TGroup {
        std::int32_t Bar, GeneralItem, MastersItem, ZonesItem, GeneralGrid, MastersGrid, ZonesGrid;
    } Group;
    struct TOutput {
        std::int32_t Bar, GeneralItem, GroupsItem, TroublesItem, ZonesItem;
        std::int32_t GeneralGrid, GroupsGrid, TroublesGrid, ZonesGrid;
    } Output;
    using TZone = TVfhPanelZoneIds;
    TZone Zone;
    using TUser = TVfhWirelessUserIds;
    TUser User;
    struct TCodeUser {
        std::int32_t Bar, Item, Grid;
    } CodeUser;
    struct TCommunication {
        std::int32_t Bar, GeneralItem, GsmItem, CallbackItem, GeneralGrid, GsmGrid, CallbackGrid;
    } Communication;
    struct TSettings {
        std::int32_t Bar, Item, Grid;
    } Settings;
    struct TPendant {
        std::int32_t Bar, GeneralItem, ButtonsItem, GeneralGrid, ButtonsGrid;
    } Pendant;
    // The expansion bar and page every radio device's card sits on, the
    // generic card and the cards of the device classes.
    struct TExpansion {
        std::int32_t Bar, Item, Grid, TransmitterGrid, ModuleGrid, CorvandGrid, MildrewGrid, SensorGrid;
    } Expansion;
    // The keypad form's bar, pages and group list, where keypads have one.
    struct TKeyboard {
        std::int32_t Bar, GeneralItem, GroupsItem, GroupsGrid;
    } Keyboard;
    // Unit-list views of the tree's folders.
    struct TViews {
        std::int32_t Modules, Groups, Pendants, Sensors, Users, Zones, Transmitters, Outputs, Keyboards;
    } Views;
    // The state form's pages.
    struct TStates {
        std::int32_t Panel, Sensors, Pendants, Keyboards, Transmitters;
    } States;
};

// The full numbering from a base (each id the base plus its place): the
// layouts of a family that has every form.
constexpr TVfhRadioFormIds VfhRadioFormIds(std::int32_t base)
{
    const std::int32_t b = base;
    return {.Group = {b + 20, b + 21, b + 22, b + 23, b + 24, b + 25, b + 26},
            .Output = {b + 30, b + 31, b + 32, b + 33, b + 34, b + 36, b + 37, b + 38, b + 39},
            .Zone = {b + 100, b + 101, b + 102, b + 103, b + 104, b + 105},
            .User = {b + 80, b + 86, b + 88, b + 89, b + 83, b + 90, b + 84, b + 85},
            .CodeUser = {b + 81, b + 87, b + 82},
            .Communication = {b + 41, b + 42, b + 44, b + 45, b + 43, b + 46, b + 47},
            .Settings = {b + 70, b + 71, b + 73},
            .Pendant = {b + 50, b + 51, b + 52, b + 53, b + 54},
            .Expansion = {b + 10, b + 11, b + 12, b + 16, b + 18, b + 17, b + 13, b + 60},
            .Keyboard = {b + 120, b + 121, b + 122, b + 123},
            .Views = {b + 0, b + 1, b + 3, b + 4, b + 5, b + 6, b + 7, b + 8, b + 9},
            .States = {b + 114, b + 113, b + 112, b + 110, b + 111}};
}

// What an output form shows of a radio panel's outputs: the reaction lists
// of the family (groups only where P::OutputGroups) and the card's lines by
// the output's reaction type and owner.
template <class P>
struct TVfhRadioOutputFormRules : TVfhPanelOutputFormRules<typename P::Model> {
    using F = typename P::Model;
    using Output = typename F::Output;
    using Group = std::conditional_t<P::OutputGroups, typename F::OutputReactionGroup, void>;
    using TVfhPanelOutputFormRules<F>::Category;

    // The duration only where the type runs for a time (not the state and
    // the inverted state types), the list kinds of the type's category, the
    // signal type where the output is not a radio sensor's, and the
    // inversion only on the panel's own outputs.
    static void SetCardLines(TVpsGridReport& card, Output* output)
    {
        const std::uint8_t type = output->ReactionType;
        const std::uint8_t category = Category(type);
        VfhSetCardLineVisible(card, "$.[Duration]", type != 13 && type != 14);
        VfhSetCardLineVisible(card, "$.[ReactionTroublesType]", category == 2);
        if constexpr (P::OutputGroups)
            VfhSetCardLineVisible(card, "$.[ReactionGroupsType]", (category == 1 || category == 3) && type != 13);
        VfhSetCardLineVisible(card, "$.[ReactionZonesType]", category == 3);
        TObject* device = output->Device;
        VfhSetCardLineVisible(card, "$.[SignalType]", !device || !device->Is<typename F::SensorWireless>());
        if constexpr (P::OutputGroups)
            VfhSetCardLineVisible(card, "$.[Inversed]", device && device->Is<typename F::Panel>());
    }
};

// A group's card (with the master groups and the zones where the family
// links groups).
template <class P>
class TVfhRadioSoFormGroupT : public TVfhPanelSoFormGroupT<typename P::Model> {
public:
    using TIds = TVfhRadioFormIds::TGroup;
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhRadioSoFormGroupT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);
};

// An output's card and the lists its reaction type uses.
template <class P>
class TVfhRadioSoFormOutputT : public TVfhPanelSoFormOutputT<typename P::Model, TVfhRadioOutputFormRules<P>> {
    using Shape = TVfhPanelSoFormOutputT<typename P::Model, TVfhRadioOutputFormRules<P>>;

public:
    using TIds = TVfhRadioFormIds::TOutput;
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhRadioSoFormOutputT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);
};

// A radio sensor's card on the expansion page, with a tool that unbinds the
// sensor from its zone (enabled while it has one).
template <class P>
class TVfhRadioSoFormSensorT : public TVfhNativeSoForm {
public:
    TVfhRadioSoFormSensorT(TVpsFormManager& manager, std::int32_t gridId, std::int32_t itemId,
                              std::int32_t barId, std::uint8_t mode, TObject* instance);

    // Nil in view mode.
    TVpsToolButton* ClearZoneButton() const noexcept { return FClearZone; }

protected:
    void ReleaseContent() override;

private:
    void ClearZone(TObject*);
    void UpdateTool();
    void OnSensorChanged(TObject*, const TVfcNotification&);

    TVpsToolButton* FClearZone = nullptr;
    TVfcSubscription FSensorChanged;
};

// A user's card: the radio panels' user form, its outputs numbered across
// the panel and its devices.
template <class P>
using TVfhRadioSoFormUserT = TVfhWirelessSoFormUserT<typename P::Model, true>;

// The PIN card of the special users who have a code alone.
template <class P>
class TVfhRadioSoFormUserCodeOnlyT : public TVfhNativeSoForm {
public:
    using TIds = TVfhRadioFormIds::TCodeUser;
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhRadioSoFormUserCodeOnlyT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance,
                                    const TIds& ids);
};

// A zone's card and the card of its type's attributes: the control panels'
// zone form, its card without the module line (the zones are the panel's).
template <class P>
class TVfhRadioSoFormZoneT : public TVfhPanelSoFormZoneT<typename P::Model> {
public:
    using TVfhPanelSoFormZoneT<typename P::Model>::TVfhPanelSoFormZoneT;
    using typename TVfhPanelSoFormZoneT<typename P::Model>::TIds;
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);
};

// The layouts without a form class of their own: the expansion bar with the
// radio devices' cards, the keypad form's bar (where keypads have a form),
// the system settings, the unit-list views and the state form's pages (inside the caller's transaction).
template <class P>
void VfhRadioStoreExpansionLayouts(TVfcStorageAbstractClient& client, const std::string& panel);
template <class P>
void VfhRadioStoreKeyboardLayout(TVfcStorageAbstractClient& client, const std::string& panel);
template <class P>
void VfhRadioStoreSettingsLayout(TVfcStorageAbstractClient& client, const std::string& panel);
template <class P>
void VfhRadioStoreViews(TVfcStorageAbstractClient& client);
template <class P>
void VfhRadioStoreStates(TVfcStorageAbstractClient& client, const std::string& panel);

// The form of a radio panel's object (nil: none), by its exact class (radio
// devices by kinship): S names the family's form classes (Group, Output,
// RemoteControl, Sensor, User, UserCodeOnly, Zone; Keyboard where keypads
// have a form). The remote and system users have no form; the administrator,
// the engineer and the SMS users have their code alone, and stay.
template <class P, class S>
TVpsForm* VfhRadioFormFor(TVpsFormManager& manager, TObject* instance);
// The form of a tree folder on the panel (nil: none): 16 communication, 18
// system settings, 20 state (S::Communication, S::State).
template <class P, class S>
TVpsForm* VfhRadioFormById(TVpsFormManager& manager, std::int32_t kind, TObject* panel);

} // namespace Vek
