#pragma once
// The forms the radio panel families repeat, written once over the family's
// traits (unit Vek.Hardware.Native.Presentation.So.WirelessForms): output,
// ordinary user, zone, key fob, keypad, communication settings and the live
// state of the panel and its radio devices. A family gives each form class
// the configuration ids of its stored layouts; the shapes store those
// layouts too (Store). The definitions are in WirelessFormsImpl.h,
// instantiated once per family (VFH_WIRELESS_FORMS_INSTANTIATE). The group
// form is the control panels' (PanelForms.h).
#include <cstdint>
#include <string>

#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelForms.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVpsExplorerBar;
class TVpsGridReport;

// What an output form shows of a radio panel's outputs: the control
// panels' output form (PanelForms.h) with these rules. The card's lines
// follow the reaction type and the relay (an inversion only on the panel's
// own relays, no signal type on a radio sensor's), and the panel's own
// outputs (1 to its relay count) cannot be deleted.
template <class F>
struct TVfhWirelessOutputFormRules : TVfhPanelOutputFormRules<F> {
    using Output = typename F::Output;
    static constexpr const char* ModuleLine = "$.[Relay]";
    static std::uint8_t Category(std::uint8_t reactionType) { return F::ReactionClass(reactionType); }
    static bool Fixed(const Output* output) { return output->Id >= 1 && output->Id <= F::PanelRelays; }
    static void SetCardLines(TVpsGridReport& card, const Output* output);
};

template <class F>
using TVfhWirelessSoFormOutputT = TVfhPanelSoFormOutputT<F, TVfhWirelessOutputFormRules<F>>;

// The configuration ids of a user form's stored layouts.
struct TVfhWirelessUserIds {
    std::int32_t Bar, GeneralItem, GroupsItem, OutputsItem, GeneralGrid, PhoneGrid, GroupsGrid, OutputsGrid;
};

// A user's card (with the phone and SMS lines when the user has a phone
// number) and the groups and outputs the user controls. LogicalOutputs: the
// outputs list numbers an output by its number across the panel and its
// devices (LogicalId), not by its number on its device (Id).
template <class F, bool LogicalOutputs = false>
class TVfhWirelessSoFormUserT : public TVpsForm {
public:
    using TIds = TVfhWirelessUserIds;
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    // The object must be a user of the family (assertion otherwise).
    TVfhWirelessSoFormUserT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);

    TVpsGridReport* Card() const noexcept { return FCard; }

protected:
    void ReleaseContent() override;

private:
    TVpsGridReport* FCard = nullptr;
};

// A zone's card and the card of its type's attributes (the control panels'
// zone form), and the radio sensor its input belongs to.
template <class F>
class TVfhWirelessSoFormZoneT : public TVfhPanelSoFormZoneT<F> {
    using Base = TVfhPanelSoFormZoneT<F>;

public:
    struct TIds {
        typename Base::TIds Zone;
        std::int32_t SensorItem, SensorGrid;
    };
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhWirelessSoFormZoneT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);

    // Nil when the zone's input is no radio sensor's.
    TVpsGridReport* SensorTable() const noexcept { return FSensorTable; }

protected:
    void ReleaseContent() override;

private:
    void SetSensorItem();
    void OnZoneChanged(TObject*, const TVfcNotification& notification);

    TIds FIds;
    TVpsGridReport* FSensorTable = nullptr;
    TVfcSubscription FZoneChanged;
};

// A key fob's card and its buttons.
template <class F>
class TVfhWirelessSoFormRemoteControlT : public TVpsForm {
public:
    struct TIds {
        std::int32_t Bar, GeneralItem, ButtonsItem, GeneralGrid, ButtonsGrid;
    };
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhWirelessSoFormRemoteControlT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance,
                                     const TIds& ids);
};

// A keypad's card (the main grid the form manager names for its model) and
// the groups it is assigned to, shown while the assignment lists them.
template <class F>
class TVfhWirelessSoFormKeyboardT : public TVpsForm {
public:
    struct TIds {
        std::int32_t Bar, GeneralItem, GroupsItem, GroupsGrid;
        // The cards of the two models.
        std::int32_t CorvandGrid, MildrewGrid;
    };
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    // The object must be a keypad (assertion otherwise).
    TVfhWirelessSoFormKeyboardT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids,
                                std::int32_t mainGrid);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }

protected:
    void ReleaseContent() override;

private:
    void SetGroupsItem();
    void OnKeyboardChanged(TObject*, const TVfcNotification& notification);

    TIds FIds;
    typename F::Keyboard* FKeyboard = nullptr;
    TVpsExplorerBar* FExplorerBar = nullptr;
    TVfcSubscription FKeyboardChanged;
};

// The panel's communication settings and its two lists of phone numbers.
template <class F>
class TVfhWirelessSoFormCommunicationT : public TVpsForm {
public:
    struct TIds {
        std::int32_t Bar, GeneralItem, GsmItem, CallbackItem, GeneralGrid, GsmGrid, CallbackGrid;
    };
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhWirelessSoFormCommunicationT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance,
                                     const TIds& ids);

    TVfpIcon* GetIcon() const override;
};

// The live state of the panel and of its radio devices: five sections made
// in code (no stored bar), each a table that follows the store.
template <class F>
class TVfhWirelessSoFormStateT : public TVpsForm {
public:
    struct TIds {
        std::int32_t PanelGrid, SensorsGrid, PendantsGrid, KeyboardsGrid, TransmittersGrid;
    };
    static void Store(TVfcStorageAbstractClient& client, const TIds& ids, const std::string& panel);

    TVfhWirelessSoFormStateT(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, const TIds& ids);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    TVfpIcon* GetIcon() const override;

private:
    TVpsExplorerBar* FExplorerBar = nullptr;
};

// The generic layouts of the radio devices without a form of their own: the
// expansion bar and item, the generic card, the repeater, Ethernet and Wi-Fi
// module cards (Ethernet and Wi-Fi 0 where the family has none), the sensor
// card and the system settings (bar, item, card).
struct TVfhWirelessGenericIds {
    std::int32_t ModuleBar, ModuleItem, ModuleGrid, TransmitterGrid, EthernetGrid, WifiGrid, SensorGrid;
    std::int32_t SettingsBar, SettingsItem, SettingsGrid;
};
template <class F>
void VfhWirelessStoreGenericLayouts(TVfcStorageAbstractClient& client, const TVfhWirelessGenericIds& ids,
                                    const std::string& panel);

} // namespace Vek
