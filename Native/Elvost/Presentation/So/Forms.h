#pragma once
// The settings pages of the Elvost pane (units
// Vek.Hardware.Native.Elvost.Presentation.So.Forms.*): the panel's settings,
// communication channels and phone numbers, its modules, groups, zones,
// outputs, users, key fobs and sensors. Each page is an explorer bar whose
// items host card and list grids of stored layouts (ids 16101 to 17106).
#include <cstdint>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Elvost/Application/Elvost.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVpsExplorerBar;
class TVpsGrid;
class TVpsGridReport;

// Stored layout ids of the pages.
enum : std::int32_t {
    vfhElvostCommunicationBar = 16101,
    vfhElvostEthernetItem = 16102,
    vfhElvostGsmItem = 16103,
    vfhElvostGprsItem = 16104,
    vfhElvostLineItem = 16105,
    vfhElvostEthernetGrid = 16106,
    vfhElvostGsmGrid = 16107,
    vfhElvostGprsGrid = 16108,
    vfhElvostLineGrid = 16109,
    vfhElvostExpansionBar = 16201,
    vfhElvostExpansionItem = 16202,
    vfhElvostExpansionGrid = 16203,
    vfhElvostJorralBar = 16301,
    vfhElvostJorralItem = 16302,
    vfhElvostJorralGrid = 16303,
    vfhElvostIstrinBar = 16401,
    vfhElvostIstrinItem = 16402,
    vfhElvostIstrinGrid = 16403,
    vfhElvostGroupBar = 16501,
    vfhElvostGroupItem = 16502,
    vfhElvostGroupMastersItem = 16503,
    vfhElvostGroupGrid = 16504,
    vfhElvostGroupMastersGrid = 16505,
    vfhElvostOutputBar = 16601,
    vfhElvostOutputItem = 16602,
    vfhElvostOutputGroupsItem = 16603,
    vfhElvostOutputTroublesItem = 16604,
    vfhElvostOutputZonesItem = 16605,
    vfhElvostOutputGrid = 16606,
    vfhElvostOutputGroupsGrid = 16607,
    vfhElvostOutputTroublesGrid = 16608,
    vfhElvostOutputZonesGrid = 16609,
    vfhElvostRemoteControlBar = 16801,
    vfhElvostRemoteControlItem = 16802,
    vfhElvostRemoteControlKeysItem = 16803,
    vfhElvostRemoteControlGrid = 16804,
    vfhElvostRemoteControlKeysGrid = 16805,
    vfhElvostSensorBar = 16901,
    vfhElvostSensorItem = 16902,
    vfhElvostSensorGrid = 16903,
    vfhElvostUserBar = 17001,
    vfhElvostCodeUserBar = 17002,
    vfhElvostUserGrid = 17003,
    vfhElvostCodeUserGrid = 17004,
    vfhElvostUserGroupsGrid = 17005,
    vfhElvostUserOutputsGrid = 17006,
    vfhElvostUserItem = 17007,
    vfhElvostCodeUserItem = 17008,
    vfhElvostUserGroupsItem = 17009,
    vfhElvostUserOutputsItem = 17010,
    vfhElvostZoneBar = 17101,
    vfhElvostZoneItem = 17102,
    vfhElvostZoneAttributesItem = 17103,
    vfhElvostZoneGrid = 17104,
    vfhElvostZoneArmGrid = 17105,
    vfhElvostZoneCommonGrid = 17106,
};

// Stores the default layouts of every page, in the pane's order.
void VfhElvostDefineFormConfigurations(TVfcStorageAbstractClient& client);

// The panel's settings: one card built here.
class TVfhElvostSoFormSettings : public TVpsForm {
    VEK_CLASS_IN(TVfhElvostSoFormSettings, TVpsForm, "Vek.Hardware.Native.Elvost.Presentation.So.Forms.Settings")
public:
    TVfhElvostSoFormSettings(TVpsFormManager& manager, std::uint8_t mode, TObject* panel);
    TVpsGrid* Card() const noexcept { return FCard; }

protected:
    void ReleaseContent() override;

private:
    TVpsGrid* FCard = nullptr;
};

// The four channel cards: line, GSM, GPRS, Ethernet.
class TVfhElvostSoFormCommunication : public TVpsForm {
    VEK_CLASS_IN(TVfhElvostSoFormCommunication, TVpsForm,
                 "Vek.Hardware.Native.Elvost.Presentation.So.Forms.Communication")
public:
    TVfhElvostSoFormCommunication(TVpsFormManager& manager, std::uint8_t mode, TObject* panel);
    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    TVfpIcon* GetIcon() const override;

protected:
    void ReleaseContent() override;

private:
    TVpsExplorerBar* FExplorerBar = nullptr;
};

// The GSM, call-back and line numbers, each a list with an add tool.
class TVfhElvostSoFormPhoneNumbers : public TVpsForm {
    VEK_CLASS_IN(TVfhElvostSoFormPhoneNumbers, TVpsForm,
                 "Vek.Hardware.Native.Elvost.Presentation.So.Forms.PhoneNumbers")
public:
    TVfhElvostSoFormPhoneNumbers(TVpsFormManager& manager, std::uint8_t mode, TObject* panel);
    TVfpIcon* GetIcon() const override;
};

// A module of the kinds without a form of their own; a GSM/GPRS module's page
// shows the communicator's icon.
class TVfhElvostSoFormExpansion : public TVfhNativeSoForm {
    VEK_CLASS_IN(TVfhElvostSoFormExpansion, TVfhNativeSoForm,
                 "Vek.Hardware.Native.Elvost.Presentation.So.Forms.Expansion")
public:
    TVfhElvostSoFormExpansion(TVpsFormManager& manager, std::uint8_t mode, TObject* module);
    TVfpIcon* GetIcon() const override;
};

// A radio expander: its zone rows only while it uses zones.
class TVfhElvostSoFormIstrin : public TVfhNativeSoForm {
    VEK_CLASS_IN(TVfhElvostSoFormIstrin, TVfhNativeSoForm, "Vek.Hardware.Native.Elvost.Presentation.So.Forms.Istrin")
public:
    TVfhElvostSoFormIstrin(TVpsFormManager& manager, std::uint8_t mode, TObject* expander);

protected:
    void ReleaseContent() override;

private:
    void ShowZoneRows();
    void OnChanged(TObject*, const TVfcNotification&);
    TVfcSubscription FChanged;
};

// A zone: its card and the card of its attribute set, which follows the set
// (the shared panel zone form).
class TVfhElvostSoFormZone : public TVfhPanelSoFormZoneT<TVfhElvostTraits> {
    VEK_CLASS_IN(TVfhElvostSoFormZone, TVpsForm, "Vek.Hardware.Native.Elvost.Presentation.So.Forms.Zone")
public:
    static constexpr TIds Ids{vfhElvostZoneBar,  vfhElvostZoneItem,    vfhElvostZoneAttributesItem,
                              vfhElvostZoneGrid, vfhElvostZoneArmGrid, vfhElvostZoneCommonGrid};
    TVfhElvostSoFormZone(TVpsFormManager& manager, std::uint8_t mode, TObject* zone)
        : TVfhPanelSoFormZoneT(manager, mode, zone, Ids)
    {
    }
};

// An output: the rows and reaction lists its reaction type uses.
class TVfhElvostSoFormOutput : public TVpsForm {
    VEK_CLASS_IN(TVfhElvostSoFormOutput, TVpsForm, "Vek.Hardware.Native.Elvost.Presentation.So.Forms.Output")
public:
    TVfhElvostSoFormOutput(TVpsFormManager& manager, std::uint8_t mode, TObject* output);
    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    TVpsGridReport* Card() const noexcept { return FCard; }

protected:
    void ReleaseContent() override;

private:
    void SetCardLines();
    void SetItems();
    void OnChanged(TObject*, const TVfcNotification&);
    TVpsExplorerBar* FExplorerBar = nullptr;
    TVpsGridReport* FCard = nullptr;
    TVfcSubscription FChanged;
};

// A group: its card and its master groups with the choice of a new one (the
// shared panel group form without a zone list).
class TVfhElvostSoFormGroup : public TVfhPanelSoFormGroupT<TVfhElvostTraits> {
    VEK_CLASS_IN(TVfhElvostSoFormGroup, TVpsForm, "Vek.Hardware.Native.Elvost.Presentation.So.Forms.Group")
public:
    static constexpr TIds Ids{vfhElvostGroupBar,  vfhElvostGroupItem,        vfhElvostGroupMastersItem, 0,
                              vfhElvostGroupGrid, vfhElvostGroupMastersGrid, 0};
    TVfhElvostSoFormGroup(TVpsFormManager& manager, std::uint8_t mode, TObject* group)
        : TVfhPanelSoFormGroupT(manager, mode, group, Ids)
    {
    }
};

// A user: the card and the group and output lists; read-only for users 63
// and 64.
class TVfhElvostSoFormUser : public TVpsForm {
    VEK_CLASS_IN(TVfhElvostSoFormUser, TVpsForm, "Vek.Hardware.Native.Elvost.Presentation.So.Forms.User")
public:
    TVfhElvostSoFormUser(TVpsFormManager& manager, std::uint8_t mode, TObject* user);
};

// A key fob: its card and its buttons.
class TVfhElvostSoFormRemoteControl : public TVpsForm {
    VEK_CLASS_IN(TVfhElvostSoFormRemoteControl, TVpsForm,
                 "Vek.Hardware.Native.Elvost.Presentation.So.Forms.RemoteControl")
public:
    TVfhElvostSoFormRemoteControl(TVpsFormManager& manager, std::uint8_t mode, TObject* fob);
};

} // namespace Vek
