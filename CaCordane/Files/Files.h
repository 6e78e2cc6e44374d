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

inline constexpr std::uint16_t VfhCordaneFileTypeId = 85;

// The device is the panel itself or one of its expansion modules.
bool VfhCordaneOfPanelOrModules(const TVfhNativeDevice* device, const TVfhNativeDevice* panel);
// The Cordane panel of a block's device; any other device is a programming error.
TVfhCordane& VfhCordaneFilePanel(TVfhNativeDevice& device);

// Panel settings and phone-line settings (block 36, version 1).
class TVfhCaCordaneFileBlockDeviceSettings : public TVfhCaFileBlock {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockDeviceSettings, TVfhCaFileBlock, "Vek.Hardware.CaCordane.Files")
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;
    static TVfhCaFileFields Fields();

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// The same and three more line settings (version 2).
class TVfhCaCordaneFileBlockDeviceSettings2 : public TVfhCaCordaneFileBlockDeviceSettings {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockDeviceSettings2, TVfhCaCordaneFileBlockDeviceSettings,
                 "Vek.Hardware.CaCordane.Files")
public:
    using TVfhCaCordaneFileBlockDeviceSettings::TVfhCaCordaneFileBlockDeviceSettings;
    static TVfhCaFileFields Fields2();

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// Registers every Cordane block version with the file reader for device type
// 85, in the order the family's files are written from. Later calls do nothing.
void RegisterCordaneFileBlocks();

} // namespace Vek
