#pragma once
// Configuration files of the Quendral GSM panel (device type 265): the block
// classes a .dlc file holds, over the shapes the panel families share
// (Application/Files/PanelBlocks.h), and their registration with the file
// reader.
//
// Every record is untrusted: a zone or user number the panel has no place
// for, or one given twice, a zone type pair that names no type, more numbers
// than the panel holds, or parameters of a zone the file did not make, refuse
// the file whole.
#include "Application/Files/PanelBlocks.h"
#include "Native/Quendral/Application/Quendral.h"

namespace Vek {

inline constexpr std::uint16_t VfhQuendralFileTypeId = 265;

#define VFH_QUENDRAL_FILES "Vek.Hardware.CaQuendral.Files"
#define VFH_QUENDRAL_FILES_PHONES "Vek.Hardware.CaQuendral.Files.Phones"
#define VFH_QUENDRAL_FILES_USERS "Vek.Hardware.CaQuendral.Files.Users"
#define VFH_QUENDRAL_FILES_ZONES "Vek.Hardware.CaQuendral.Files.Zones"

// Panel settings, communicator, SIM cards, bridge and event delivery (block
// 51). Version 1 holds the alarm-event counter reset time twice and not the
// GSM test period, as it always has; version 2 holds version 1's fields and
// then the GSM test period.
class TVfhCaQuendralFileBlockDeviceSettings : public TVfhCaFileBlockDeviceRecord {
    VEK_CLASS_IN(TVfhCaQuendralFileBlockDeviceSettings, TVfhCaFileBlock, VFH_QUENDRAL_FILES)
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaQuendralFileBlockDeviceSettings2 : public TVfhCaQuendralFileBlockDeviceSettings {
    VEK_CLASS_IN(TVfhCaQuendralFileBlockDeviceSettings2, TVfhCaQuendralFileBlockDeviceSettings, VFH_QUENDRAL_FILES)
public:
    using TVfhCaQuendralFileBlockDeviceSettings::TVfhCaQuendralFileBlockDeviceSettings;

protected:
    TVfhCaFileFields GetFields() const override;
};

// GSM numbers (block 28) and call-back numbers (block 30), numbered 1, 2, 3
// in file order.
class TVfhCaQuendralFileBlockPhonesGsm
    : public TVfhCaPanelFileBlockPhonesT<TVfhQuendralPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, false> {
    VEK_CLASS_IN(TVfhCaQuendralFileBlockPhonesGsm, TVfhCaFileBlockCycleWithReplace, VFH_QUENDRAL_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

class TVfhCaQuendralFileBlockPhonesCallback
    : public TVfhCaPanelFileBlockPhonesT<TVfhQuendralPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, false> {
    VEK_CLASS_IN(TVfhCaQuendralFileBlockPhonesCallback, TVfhCaFileBlockCycleWithReplace, VFH_QUENDRAL_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

// The forms that keep each number's Id.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaQuendralFileBlockPhonesGsm2, TVfhCaFileBlockCycleWithReplace, VFH_QUENDRAL_FILES_PHONES,
                        TVfhCaPanelFileBlockPhonesT<TVfhQuendralPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, true>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaQuendralFileBlockPhonesCallback2, TVfhCaFileBlockCycleWithReplace, VFH_QUENDRAL_FILES_PHONES,
                        TVfhCaPanelFileBlockPhonesT<TVfhQuendralPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, true>)

// Users with their phone number (block 21).
class TVfhCaQuendralFileBlockUsers : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaQuendralFileBlockUsers, TVfhCaFileBlockCycleWithReplace, VFH_QUENDRAL_FILES_USERS)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

// Zones: number, name and type pair (block 24).
class TVfhCaQuendralFileBlockZones : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaQuendralFileBlockZones, TVfhCaFileBlockCycleWithReplace, VFH_QUENDRAL_FILES_ZONES)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

// The arm attributes of type-11 zones (block 25) and the common attributes of
// the others (block 26).
class TVfhCaQuendralFileBlockZoneParametersArm
    : public TVfhCaPanelFileBlockZoneParametersT<TVfhQuendralTraits, TVfhQuendralZoneAttributesArm,
                                                 kVfhPanelZoneArmFields, 6> {
    VEK_CLASS_IN(TVfhCaQuendralFileBlockZoneParametersArm, TVfhCaFileBlockCycle, VFH_QUENDRAL_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZoneParametersT::TVfhCaPanelFileBlockZoneParametersT;
};

class TVfhCaQuendralFileBlockZoneParametersGeneric
    : public TVfhCaPanelFileBlockZoneParametersT<TVfhQuendralTraits, TVfhQuendralZoneAttributesCommon,
                                                 kVfhPanelZoneCommonFields, 3> {
    VEK_CLASS_IN(TVfhCaQuendralFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle, VFH_QUENDRAL_FILES_ZONES)
public:
    using TVfhCaPanelFileBlockZoneParametersT::TVfhCaPanelFileBlockZoneParametersT;
};

// Registers the block classes for device type 265 with the file reader, in
// file-format order. Later calls do nothing.
void RegisterQuendralFileBlocks();

} // namespace Vek
