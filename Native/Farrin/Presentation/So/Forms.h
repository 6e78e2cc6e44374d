#pragma once
// The Farrin forms (unit Vek.Hardware.Native.Farrin.Presentation.So.Forms):
// settings, group, output, phone numbers, user and zone, each an explorer bar
// whose items host grids of stored definitions, and the stored definitions
// themselves (each form's RegisterConfigurations, which the pane runs while
// it is populated).
#include <cstdint>
#include <string>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhFarrinOutput;
class TVpsExplorerBar;
class TVpsGridReport;

// The panel model name the captions of the family's layouts carry.
std::string VfhFarrinPanelModel();

// The code-only form of users 9 and 10 is the generic device form over these.
class TVfhFarrinSoForms {
public:
    enum : std::int32_t { CodeUserBar = 18001, CodeUserItem = 18003, CodeUserGrid = 18006 };
    static void RegisterConfigurations(TVfcStorageAbstractClient& client);
};

class TVfhFarrinSoFormSettings : public TVpsForm {
    VEK_CLASS_IN(TVfhFarrinSoFormSettings, TVpsForm, "Vek.Hardware.Native.Farrin.Presentation.So.Forms")
public:
    enum : std::int32_t {
        Bar = 17500,
        GeneralItem = 17501,
        GprsItem = 17502,
        GsmItem = 17503,
        GeneralGrid = 17504,
        GprsGrid = 17505,
        GsmGrid = 17506
    };
    static void RegisterConfigurations(TVfcStorageAbstractClient& client);
    // On the device (caller's presentation transaction).
    TVfhFarrinSoFormSettings(TVpsFormManager& manager, std::uint8_t mode, TObject* device);
};

class TVfhFarrinSoFormGroup : public TVpsForm {
    VEK_CLASS_IN(TVfhFarrinSoFormGroup, TVpsForm, "Vek.Hardware.Native.Farrin.Presentation.So.Forms")
public:
    enum : std::int32_t { Bar = 17700, GeneralItem = 17701, GeneralGrid = 17702 };
    static void RegisterConfigurations(TVfcStorageAbstractClient& client);
    // On the device's group; another object is an assertion.
    TVfhFarrinSoFormGroup(TVpsFormManager& manager, std::uint8_t mode, TObject* group);
};

class TVfhFarrinSoFormOutput : public TVpsForm {
    VEK_CLASS_IN(TVfhFarrinSoFormOutput, TVpsForm, "Vek.Hardware.Native.Farrin.Presentation.So.Forms")
public:
    enum : std::int32_t {
        Bar = 17800,
        GeneralItem = 17801,
        TroublesItem = 17802,
        ZonesItem = 17803,
        GeneralGrid = 17804,
        TroublesGrid = 17805,
        ZonesGrid = 17806
    };
    static void RegisterConfigurations(TVfcStorageAbstractClient& client);
    TVfhFarrinSoFormOutput(TVpsFormManager& manager, std::uint8_t mode, TObject* output);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    TVpsGridReport* Card() const noexcept { return FCard; }

protected:
    void ReleaseContent() override;

private:
    void SetCardLines();
    void SetListItems();
    void OnOutputChanged(TObject*, const TVfcNotification& notification);
    TVfhFarrinOutput* FOutput = nullptr;
    TVpsExplorerBar* FExplorerBar = nullptr;
    TVpsGridReport* FCard = nullptr;
    TVfcSubscription FOutputChanged;
};

class TVfhFarrinSoFormPhoneNumbers : public TVpsForm {
    VEK_CLASS_IN(TVfhFarrinSoFormPhoneNumbers, TVpsForm, "Vek.Hardware.Native.Farrin.Presentation.So.Forms")
public:
    enum : std::int32_t {
        Bar = 17900,
        GsmItem = 17901,
        CallbackItem = 17902,
        SmsItem = 17903,
        GsmGrid = 17904,
        CallbackGrid = 17905,
        SmsGrid = 17906
    };
    static void RegisterConfigurations(TVfcStorageAbstractClient& client);
    // On the device: the add tools make numbers of the device.
    TVfhFarrinSoFormPhoneNumbers(TVpsFormManager& manager, std::uint8_t mode, TObject* device);
    TVfpIcon* GetIcon() const override;
};

class TVfhFarrinSoFormUser : public TVpsForm {
    VEK_CLASS_IN(TVfhFarrinSoFormUser, TVpsForm, "Vek.Hardware.Native.Farrin.Presentation.So.Forms")
public:
    enum : std::int32_t { Bar = 18000, GeneralItem = 18002, OutputsItem = 18004, GeneralGrid = 18005, OutputsGrid = 18007 };
    static void RegisterConfigurations(TVfcStorageAbstractClient& client);
    // Read-only for users 9 and 10 (which have no delete tool either).
    TVfhFarrinSoFormUser(TVpsFormManager& manager, std::uint8_t mode, TObject* user);
};

class TVfhFarrinSoFormZone : public TVpsForm {
    VEK_CLASS_IN(TVfhFarrinSoFormZone, TVpsForm, "Vek.Hardware.Native.Farrin.Presentation.So.Forms")
public:
    enum : std::int32_t {
        Bar = 17600,
        GeneralItem = 17601,
        AttributesItem = 17602,
        GeneralGrid = 17603,
        ArmAttributesGrid = 17604,
        CommonAttributesGrid = 17605
    };
    static void RegisterConfigurations(TVfcStorageAbstractClient& client);
    TVfhFarrinSoFormZone(TVpsFormManager& manager, std::uint8_t mode, TObject* zone);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    TVpsGridReport* AttributesCard() const noexcept { return FAttributesCard; }

protected:
    void ReleaseContent() override;

private:
    void SetAttributesItem();
    void OnZoneChanged(TObject*, const TVfcNotification& notification);
    TVpsExplorerBar* FExplorerBar = nullptr;
    TVpsGridReport* FAttributesCard = nullptr;
    TObject* FShownAttributes = nullptr;
    TVfcSubscription FZoneChanged;
};

} // namespace Vek
