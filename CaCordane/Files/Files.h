#pragma once
// Configuration files of the Cordane panel (device type 85): the blocks of
// its device settings and the registration of all 35 Cordane block versions
// with the file reader. The blocks of the shapes every family of the first
// panel shapes shares are declared over Application/Files/PanelBlocks.h; the
// line, schedule and holiday blocks and the versions only Cordane writes are
// its own.
//
// A Cordane store holds one panel, the block's device. Objects belong to it
// directly (Device or Master is the panel) or through an expansion module of
// it (zones and outputs: Device is a module whose Master is the panel).
#include "Application/Files/PanelBlocks.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

inline constexpr std::uint16_t VfhCordaneFileTypeId = 85;

// The Cordane panel of a block's device; any other device is a programming error.
inline TVfhCordane& VfhCordaneFilePanel(TVfhNativeDevice& device)
{
    return VfhPanelFilePanel<TVfhCordaneTraits>(device);
}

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

// Version 3: version 2, the GSM test period and the events delivery.
class TVfhCaCordaneFileBlockDeviceSettings3 : public TVfhCaCordaneFileBlockDeviceSettings2 {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockDeviceSettings3, TVfhCaCordaneFileBlockDeviceSettings2,
                 "Vek.Hardware.CaCordane.Files")
public:
    using TVfhCaCordaneFileBlockDeviceSettings2::TVfhCaCordaneFileBlockDeviceSettings2;

protected:
    TVfhCaFileFields GetFields() const override;
};

// Registers every Cordane block version with the file reader for device type
// 85, in the order the family's files are written from. Later calls do nothing.
void RegisterCordaneFileBlocks();

} // namespace Vek
