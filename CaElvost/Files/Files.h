#pragma once
// Configuration files of the Elvost panel (device type 48, units
// Vek.Hardware.CaElvost.Files.*): the 55 block versions a .dlc file holds and
// their registration with the file reader. Every block checks what it reads
// against what the panel can hold, so a file this program could not write
// back to the panel is refused ("Неизвестный формат файла") and the store
// stays as it was.
#include <cstdint>

#include "Application/Files/KeptBlocks.h"
#include "Application/Files/PanelBlocks.h"
#include "Application/Files/Template.h"
#include "Native/Elvost/Application/Elvost.h"

namespace Vek {

inline constexpr std::uint16_t VfhElvostFileTypeId = 48;

// Whether an object a record names is the panel's: zones and outputs are the
// panel's or its modules', the rest the panel's own.
template <class T>
bool VfhElvostFileOwns(const TVfhNativeDevice* panel, const T* object)
{
    if constexpr (std::is_base_of_v<TVfhElvostZone, T> || std::is_base_of_v<TVfhElvostOutput, T>) {
        const TVfhNativeDevice* device = object->Device;
        if (device == panel) return device != nullptr;
        return device && device->InheritsFrom(TVfhElvostExpansion::StaticClassInfo()) &&
               static_cast<const TVfhElvostExpansion*>(device)->Device == panel;
    } else {
        return object->Device == panel;
    }
}

// The panel settings of block 3 with the channel objects' (the field tables
// name their owners); version 2 is its own table, not an extension.
class TVfhCaElvostFileBlockDeviceSettings : public TVfhCaFileBlockDeviceRecord {
    VEK_CLASS_IN(TVfhCaElvostFileBlockDeviceSettings, TVfhCaFileBlock, "Vek.Hardware.CaElvost.Files")
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    TVfhCaFileFields GetFields() const override;
};
class TVfhCaElvostFileBlockDeviceSettings2 : public TVfhCaFileBlockDeviceRecord {
    VEK_CLASS_IN(TVfhCaElvostFileBlockDeviceSettings2, TVfhCaFileBlock, "Vek.Hardware.CaElvost.Files")
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    TVfhCaFileFields GetFields() const override;
};

// Version 3: version 2 and the radio sensors' test-period delay, which no
// earlier version held (opening one left the delay at 5 min).
class TVfhCaElvostFileBlockDeviceSettings3 : public TVfhCaElvostFileBlockDeviceSettings2 {
    VEK_CLASS_IN(TVfhCaElvostFileBlockDeviceSettings3, TVfhCaElvostFileBlockDeviceSettings2,
                 "Vek.Hardware.CaElvost.Files")
public:
    using TVfhCaElvostFileBlockDeviceSettings2::TVfhCaElvostFileBlockDeviceSettings2;

protected:
    TVfhCaFileFields GetFields() const override;
};

// Links between two of the panel's objects: a record is the two Ids.
template <class TBase, class TLink, class TFrom, class TTo, const TVfhCaFileField* Fields>
class TVfhCaElvostFileBlockLinksT : public TVfhCaFileBlockLinks<TBase, TLink, TFrom, TTo> {
public:
    using TVfhCaFileBlockLinks<TBase, TLink, TFrom, TTo>::TVfhCaFileBlockLinks;

protected:
    TVfhCaFileFields GetLinkFields() const override { return TVfhCaFileFields(Fields, 2); }
    bool HasFrom(TFrom* from) const override { return VfhElvostFileOwns(&this->GetDevice(), from); }
    bool HasTo(TTo* to) const override { return VfhElvostFileOwns(&this->GetDevice(), to); }
};

// The modules of one kind, replaced by the file's: a record is the module's
// number (and serial from the kind's serial version), then the kind's tail.
class TVfhCaElvostFileBlockExtensions : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaElvostFileBlockExtensions, TVfhCaFileBlockCycleWithReplace,
                 "Vek.Hardware.CaElvost.Files.Expansions")
public:
    // What a kind's version holds.
    struct TKind {
        std::uint16_t TypeId;
        bool Serial;
        std::uint8_t Tail;     // 0 none, 1 keypad, 2 Ethernet, 3 radio expander, 4 GSM/GPRS
        std::uint8_t Version;  // of the tail: Ethernet 3 adds addresses; GSM/GPRS 2 a byte, 4 addresses
    };
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    virtual const TKind& Kind() const = 0;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};

#define VFH_ELVOST_EXTENSIONS(Name, Parent)                                                                            \
    class Name : public Parent {                                                                                       \
        VEK_CLASS_IN(Name, Parent, "Vek.Hardware.CaElvost.Files.Expansions")                                           \
    public:                                                                                                            \
        using Parent::Parent;                                                                                          \
                                                                                                                       \
    protected:                                                                                                         \
        const TKind& Kind() const override;                                                                            \
    };
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsJorral, TVfhCaElvostFileBlockExtensions)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsJorral2, TVfhCaElvostFileBlockExtensionsJorral)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsKalvet, TVfhCaElvostFileBlockExtensions)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsKalvet2, TVfhCaElvostFileBlockExtensionsKalvet)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsKalvet3, TVfhCaElvostFileBlockExtensionsKalvet2)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsLormand, TVfhCaElvostFileBlockExtensions)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsLormand2, TVfhCaElvostFileBlockExtensionsLormand)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsMirvane, TVfhCaElvostFileBlockExtensions)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsMirvane2, TVfhCaElvostFileBlockExtensionsMirvane)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsIstrin, TVfhCaElvostFileBlockExtensions)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsIstrin2, TVfhCaElvostFileBlockExtensionsIstrin)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsOrlesk, TVfhCaElvostFileBlockExtensions)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsOrlesk2, TVfhCaElvostFileBlockExtensionsOrlesk)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsOrlesk3, TVfhCaElvostFileBlockExtensionsOrlesk2)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsOrlesk4, TVfhCaElvostFileBlockExtensionsOrlesk3)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsPardel, TVfhCaElvostFileBlockExtensions)
VFH_ELVOST_EXTENSIONS(TVfhCaElvostFileBlockExtensionsPardel2, TVfhCaElvostFileBlockExtensionsPardel)
#undef VFH_ELVOST_EXTENSIONS

// The other blocks: one record per object of a selection; the blocks over
// the replacing cycle delete their selection before they read, the others
// update existing objects or link them.
#define VFH_ELVOST_CYCLE(Name, Parent, Unit)                                                                           \
    class Name : public Parent {                                                                                       \
        VEK_CLASS_IN(Name, Parent, Unit)                                                                               \
    public:                                                                                                            \
        using Parent::Parent;                                                                                          \
                                                                                                                       \
    protected:                                                                                                         \
        void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;  \
        void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;                                      \
        void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;                       \
    };
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockGroups, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files.Groups")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockZones, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files.Zones")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockOutputs, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files.Outputs")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockOutputReactionTroubles, TVfhCaFileBlockCycleWithReplace,
                 "Vek.Hardware.CaElvost.Files.Outputs")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockRemoteControlKeys, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockRemoteControls, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockSensors, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files")
#undef VFH_ELVOST_CYCLE

class TVfhCaElvostFileBlockMasterGroups : public TVfhCaPanelFileBlockMasterGroupsT<TVfhElvostTraits> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockMasterGroups, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files.Groups")
public:
    using TVfhCaPanelFileBlockMasterGroupsT::TVfhCaPanelFileBlockMasterGroupsT;
};
class TVfhCaElvostFileBlockOutputReactionGroups
    : public TVfhCaElvostFileBlockLinksT<TVfhCaFileBlockCycleWithReplace, TVfhElvostOutputReactionGroup,
                                         TVfhElvostOutput, TVfhElvostGroup, kVfhPanelGroupReactionFields> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockOutputReactionGroups, TVfhCaFileBlockCycleWithReplace,
                 "Vek.Hardware.CaElvost.Files.Outputs")
public:
    using TVfhCaElvostFileBlockLinksT::TVfhCaElvostFileBlockLinksT;
};
class TVfhCaElvostFileBlockOutputReactionZones
    : public TVfhCaElvostFileBlockLinksT<TVfhCaFileBlockCycleWithReplace, TVfhElvostOutputReactionZone,
                                         TVfhElvostOutput, TVfhElvostZone, kVfhPanelZoneReactionFields> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockOutputReactionZones, TVfhCaFileBlockCycleWithReplace,
                 "Vek.Hardware.CaElvost.Files.Outputs")
public:
    using TVfhCaElvostFileBlockLinksT::TVfhCaElvostFileBlockLinksT;
};
class TVfhCaElvostFileBlockUserOutputControls
    : public TVfhCaElvostFileBlockLinksT<TVfhCaFileBlockCycle, TVfhElvostUserOutputControl, TVfhElvostUser,
                                         TVfhElvostOutput, kVfhPanelUserOutputControlFields> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockUserOutputControls, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files.Users")
public:
    using TVfhCaElvostFileBlockLinksT::TVfhCaElvostFileBlockLinksT;
};
class TVfhCaElvostFileBlockUserGroupControls
    : public TVfhCaElvostFileBlockLinksT<TVfhCaFileBlockCycle, TVfhElvostUserGroupControl, TVfhElvostUser,
                                         TVfhElvostGroup, kVfhPanelUserGroupControlFields> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockUserGroupControls, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files.Users")
public:
    using TVfhCaElvostFileBlockLinksT::TVfhCaElvostFileBlockLinksT;
};

// The attributes of the zones whose attributes object is of one class; a
// record whose zone is missing or of the other class refuses the file.
template <class TAttributes, const TVfhCaFileField* Fields, std::size_t Count>
class TVfhCaElvostFileBlockZoneParametersT : public TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, TVfhElvostZone> {
public:
    using TVfhCaFileBlockRecordsOf::TVfhCaFileBlockRecordsOf;

protected:
    TVfhCaFileFields GetFields() const override { return TVfhCaFileFields(Fields, Count); }
    bool Has(TVfhElvostZone* zone) const override
    {
        return VfhElvostFileOwns(&GetDevice(), zone) && zone->Attributes &&
               zone->Attributes->InheritsFrom(TAttributes::StaticClassInfo());
    }
};
class TVfhCaElvostFileBlockZoneParametersArm
    : public TVfhCaElvostFileBlockZoneParametersT<TVfhElvostZoneAttributesArm, kVfhPanelZoneArmFields, 6> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockZoneParametersArm, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files.Zones")
public:
    using TVfhCaElvostFileBlockZoneParametersT::TVfhCaElvostFileBlockZoneParametersT;
};
class TVfhCaElvostFileBlockZoneParametersGeneric
    : public TVfhCaElvostFileBlockZoneParametersT<TVfhElvostZoneAttributesCommon, kVfhPanelZoneCommonFields, 3> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle,
                 "Vek.Hardware.CaElvost.Files.Zones")
public:
    using TVfhCaElvostFileBlockZoneParametersT::TVfhCaElvostFileBlockZoneParametersT;
};

// Timing and signal of the outputs but beacons; a record of a missing output
// or a beacon is stepped over.
class TVfhCaElvostFileBlockOutputParametersCustom
    : public TVfhCaFileBlockRecordsOf<TVfhCaFileBlockCycle, TVfhElvostOutput> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockOutputParametersCustom, TVfhCaFileBlockCycle,
                 "Vek.Hardware.CaElvost.Files.Outputs")
public:
    using TVfhCaFileBlockRecordsOf::TVfhCaFileBlockRecordsOf;

protected:
    TVfhCaFileFields GetFields() const override { return kVfhPanelOutputParameterFields; }
    bool Has(TVfhElvostOutput* output) const override
    {
        return VfhElvostFileOwns(&GetDevice(), output) && output->ReactionType != 13;
    }
    bool SkipsMissing() const override { return true; }
};

// Version 2 of the trouble reactions: the same record.
class TVfhCaElvostFileBlockOutputReactionTroubles2 : public TVfhCaElvostFileBlockOutputReactionTroubles {
    VEK_CLASS_IN(TVfhCaElvostFileBlockOutputReactionTroubles2, TVfhCaElvostFileBlockOutputReactionTroubles,
                 "Vek.Hardware.CaElvost.Files.Outputs")
public:
    using TVfhCaElvostFileBlockOutputReactionTroubles::TVfhCaElvostFileBlockOutputReactionTroubles;
};

// Users: version 2 adds a reserved byte, version 3 that byte and the system
// alarm right once more, which reading drops.
class TVfhCaElvostFileBlockUsers : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaElvostFileBlockUsers, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files.Users")
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    virtual std::uint8_t Tail() const { return 0; }
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};
class TVfhCaElvostFileBlockUsers2 : public TVfhCaElvostFileBlockUsers {
    VEK_CLASS_IN(TVfhCaElvostFileBlockUsers2, TVfhCaElvostFileBlockUsers, "Vek.Hardware.CaElvost.Files.Users")
public:
    using TVfhCaElvostFileBlockUsers::TVfhCaElvostFileBlockUsers;

protected:
    std::uint8_t Tail() const override { return 1; }
};
class TVfhCaElvostFileBlockUsers3 : public TVfhCaElvostFileBlockUsers2 {
    VEK_CLASS_IN(TVfhCaElvostFileBlockUsers3, TVfhCaElvostFileBlockUsers2, "Vek.Hardware.CaElvost.Files.Users")
public:
    using TVfhCaElvostFileBlockUsers2::TVfhCaElvostFileBlockUsers2;

protected:
    std::uint8_t Tail() const override { return 2; }
};

// Phone numbers of one class, replaced by the file's and numbered 1, 2, 3 in
// file order: the record is the number and its flags, without an Id.
inline constexpr TVfhCaFileField kVfhElvostPhoneLineFields[] = {VfhField("Number"),
                                                                VfhFlag("EnableAlarmMessagesPriority")};
class TVfhCaElvostFileBlockPhonesGsm
    : public TVfhCaPanelFileBlockPhonesT<TVfhElvostPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, false> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockPhonesGsm, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files.Phones")
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};
class TVfhCaElvostFileBlockPhonesCallback
    : public TVfhCaPanelFileBlockPhonesT<TVfhElvostPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, false> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockPhonesCallback, TVfhCaFileBlockCycleWithReplace,
                 "Vek.Hardware.CaElvost.Files.Phones")
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};
class TVfhCaElvostFileBlockPhonesLine
    : public TVfhCaPanelFileBlockPhonesT<TVfhElvostPhoneNumberLine, kVfhElvostPhoneLineFields, 2, true> {
    VEK_CLASS_IN(TVfhCaElvostFileBlockPhonesLine, TVfhCaFileBlockCycleWithReplace,
                 "Vek.Hardware.CaElvost.Files.Phones")
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

// The forms that keep each number's Id.
inline constexpr TVfhCaFileField kVfhElvostPhoneLineFields2[] = {
    VfhField("Id"), VfhField("Number"), VfhFlag("EnableAlarmMessagesPriority")};
VFH_CA_FILE_BLOCK_CLASS(TVfhCaElvostFileBlockPhonesGsm2, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files.Phones",
                        TVfhCaPanelFileBlockPhonesT<TVfhElvostPhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, true>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaElvostFileBlockPhonesCallback2, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files.Phones",
                        TVfhCaPanelFileBlockPhonesT<TVfhElvostPhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, true>)
VFH_CA_FILE_BLOCK_CLASS(TVfhCaElvostFileBlockPhonesLine2, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files.Phones",
                        TVfhCaPanelFileBlockPhonesT<TVfhElvostPhoneNumberLine, kVfhElvostPhoneLineFields2, 3, true>)

// The later forms of the blocks that lost settings: each output's timing,
// inversion, signal and user editing whatever its reaction type (the
// parameters block leaves the status outputs out); each module's and radio
// device's own account and factory-settings mark.
VFH_CA_FILE_BLOCK_CLASS(TVfhCaElvostFileBlockOutputs2, TVfhCaElvostFileBlockOutputs, "Vek.Hardware.CaElvost.Files.Outputs",
                        TVfhCaFileBlockOutputsKeptOf<TVfhCaElvostFileBlockOutputs, TVfhElvostOutput>)
#define VFH_ELVOST_KEPT_MODULES(Name, First, IdAt)                                                                     \
    VFH_CA_FILE_BLOCK_CLASS(Name, First, "Vek.Hardware.CaElvost.Files.Expansions",                                    \
                            TVfhCaFileBlockModulesKeptOf<First, TVfhElvostExpansion, IdAt>)
VFH_ELVOST_KEPT_MODULES(TVfhCaElvostFileBlockExtensionsJorral3, TVfhCaElvostFileBlockExtensionsJorral2, 0)
VFH_ELVOST_KEPT_MODULES(TVfhCaElvostFileBlockExtensionsKalvet4, TVfhCaElvostFileBlockExtensionsKalvet3, 0)
VFH_ELVOST_KEPT_MODULES(TVfhCaElvostFileBlockExtensionsLormand3, TVfhCaElvostFileBlockExtensionsLormand2, 0)
VFH_ELVOST_KEPT_MODULES(TVfhCaElvostFileBlockExtensionsMirvane3, TVfhCaElvostFileBlockExtensionsMirvane2, 0)
VFH_ELVOST_KEPT_MODULES(TVfhCaElvostFileBlockExtensionsIstrin3, TVfhCaElvostFileBlockExtensionsIstrin2, 0)
VFH_ELVOST_KEPT_MODULES(TVfhCaElvostFileBlockExtensionsOrlesk5, TVfhCaElvostFileBlockExtensionsOrlesk4, 0)
VFH_ELVOST_KEPT_MODULES(TVfhCaElvostFileBlockExtensionsPardel3, TVfhCaElvostFileBlockExtensionsPardel2, 0)
// A radio device's record begins with its type code.
VFH_ELVOST_KEPT_MODULES(TVfhCaElvostFileBlockRemoteControls2, TVfhCaElvostFileBlockRemoteControls, 2)
VFH_ELVOST_KEPT_MODULES(TVfhCaElvostFileBlockSensors2, TVfhCaElvostFileBlockSensors, 2)
#undef VFH_ELVOST_KEPT_MODULES

// Start-up registration of the 55 block versions for device type 48, in the
// catalogue's order. Later calls do nothing.
void RegisterElvostFileBlocks();

} // namespace Vek
