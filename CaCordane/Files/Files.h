#pragma once
// Configuration files of the Cordane panel (device type 85): the blocks of
// its device settings, the ownership tests every Cordane block shares, and the
// registration of all 35 Cordane block versions with the file reader.
//
// A Cordane store holds one panel, the block's device. Objects belong to it
// directly (Device or Master is the panel) or through an expansion module of
// it (zones and outputs: Device is a module whose Master is the panel).
#include "Application/Files/Records.h"

namespace Vek {

class TVfhCordane;
class TVfhCordaneGroup;
class TVfhCordaneOutput;
class TVfhCordaneUser;
class TVfhCordaneZone;

inline constexpr std::uint16_t VfhCordaneFileTypeId = 85;

// The device is the panel itself or one of its expansion modules.
bool VfhCordaneOfPanelOrModules(const TVfhNativeDevice* device, const TVfhNativeDevice* panel);
// The Cordane panel of a block's device; any other device is a programming error.
TVfhCordane& VfhCordaneFilePanel(TVfhNativeDevice& device);

// Whether an object a record names by Id is the panel's: groups and users are
// the panel's own, zones and outputs the panel's or its modules'.
bool VfhCordaneOwns(const TVfhNativeDevice* panel, const TVfhCordaneGroup* group);
bool VfhCordaneOwns(const TVfhNativeDevice* panel, const TVfhCordaneOutput* output);
bool VfhCordaneOwns(const TVfhNativeDevice* panel, const TVfhCordaneUser* user);
bool VfhCordaneOwns(const TVfhNativeDevice* panel, const TVfhCordaneZone* zone);

// The panel's object of the class with that Id (nil: none).
template <class T>
T* VfhCordaneFind(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel, std::int32_t id)
{
    return VfhCaFileFind<T>(client, id, [panel](T* o) { return VfhCordaneOwns(panel, o); });
}

// A Cordane block of links between two of the panel's objects.
template <class TBase, class TLink, class TFrom, class TTo>
class TVfhCaCordaneFileBlockLinks : public TVfhCaFileBlockLinks<TBase, TLink, TFrom, TTo> {
public:
    using TVfhCaFileBlockLinks<TBase, TLink, TFrom, TTo>::TVfhCaFileBlockLinks;

protected:
    bool HasFrom(TFrom* from) const override { return VfhCordaneOwns(&this->GetDevice(), from); }
    bool HasTo(TTo* to) const override { return VfhCordaneOwns(&this->GetDevice(), to); }
};

// Panel settings and phone-line settings (block 36, version 1).
class TVfhCaCordaneFileBlockDeviceSettings : public TVfhCaFileBlockDeviceRecord {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockDeviceSettings, TVfhCaFileBlock, "Vek.Hardware.CaCordane.Files")
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    TVfhCaFileFields GetFields() const override;
};

// The same and three more line settings (version 2).
class TVfhCaCordaneFileBlockDeviceSettings2 : public TVfhCaCordaneFileBlockDeviceSettings {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockDeviceSettings2, TVfhCaCordaneFileBlockDeviceSettings,
                 "Vek.Hardware.CaCordane.Files")
public:
    using TVfhCaCordaneFileBlockDeviceSettings::TVfhCaCordaneFileBlockDeviceSettings;

protected:
    TVfhCaFileFields GetFields() const override;
};

// Registers every Cordane block version with the file reader for device type
// 85, in the order the family's files are written from. Later calls do nothing.
void RegisterCordaneFileBlocks();

} // namespace Vek
