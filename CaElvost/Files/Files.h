#pragma once
// Configuration files of the Elvost panel (device type 48, units
// Vek.Hardware.CaElvost.Files.*): the 41 block versions a .dlc file holds and
// their registration with the file reader. Every block checks what it reads
// against what the panel can hold, so a file this program could not write
// back to the panel is refused ("Неизвестный формат файла") and the store
// stays as it was.
#include <cstdint>

#include "Application/Files/Template.h"

namespace Vek {

inline constexpr std::uint16_t VfhElvostFileTypeId = 48;

// The panel settings of block 3; version 2 is its own class, not an extension.
class TVfhCaElvostFileBlockDeviceSettings : public TVfhCaFileBlock {
    VEK_CLASS_IN(TVfhCaElvostFileBlockDeviceSettings, TVfhCaFileBlock, "Vek.Hardware.CaElvost.Files")
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};
class TVfhCaElvostFileBlockDeviceSettings2 : public TVfhCaFileBlock {
    VEK_CLASS_IN(TVfhCaElvostFileBlockDeviceSettings2, TVfhCaFileBlock, "Vek.Hardware.CaElvost.Files")
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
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
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockMasterGroups, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files.Groups")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockZones, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files.Zones")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockZoneParametersArm, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files.Zones")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle,
                 "Vek.Hardware.CaElvost.Files.Zones")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockOutputs, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files.Outputs")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockOutputParametersCustom, TVfhCaFileBlockCycle,
                 "Vek.Hardware.CaElvost.Files.Outputs")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockOutputReactionTroubles, TVfhCaFileBlockCycleWithReplace,
                 "Vek.Hardware.CaElvost.Files.Outputs")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockOutputReactionGroups, TVfhCaFileBlockCycleWithReplace,
                 "Vek.Hardware.CaElvost.Files.Outputs")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockOutputReactionZones, TVfhCaFileBlockCycleWithReplace,
                 "Vek.Hardware.CaElvost.Files.Outputs")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockUserOutputControls, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files.Users")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockUserGroupControls, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files.Users")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockRemoteControlKeys, TVfhCaFileBlockCycle, "Vek.Hardware.CaElvost.Files")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockRemoteControls, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files")
VFH_ELVOST_CYCLE(TVfhCaElvostFileBlockSensors, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files")
#undef VFH_ELVOST_CYCLE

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
// file order.
class TVfhCaElvostFileBlockPhones : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaElvostFileBlockPhones, TVfhCaFileBlockCycleWithReplace, "Vek.Hardware.CaElvost.Files.Phones")
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    virtual const ClassInfo& NumberClass() const = 0;
    virtual std::int32_t Places() const = 0;
    virtual void WriteFlags(TObject* number, TVfhCaFileBytes& buffer, size_t& position) = 0;
    virtual void ReadFlags(TObject* number, const TVfhCaFileBytes& bytes, size_t& position) = 0;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};
#define VFH_ELVOST_PHONES(Name)                                                                                        \
    class Name : public TVfhCaElvostFileBlockPhones {                                                                  \
        VEK_CLASS_IN(Name, TVfhCaElvostFileBlockPhones, "Vek.Hardware.CaElvost.Files.Phones")                          \
    public:                                                                                                            \
        using TVfhCaElvostFileBlockPhones::TVfhCaElvostFileBlockPhones;                                                \
                                                                                                                       \
    protected:                                                                                                         \
        const ClassInfo& NumberClass() const override;                                                                 \
        std::int32_t Places() const override;                                                                          \
        void WriteFlags(TObject* number, TVfhCaFileBytes& buffer, size_t& position) override;                          \
        void ReadFlags(TObject* number, const TVfhCaFileBytes& bytes, size_t& position) override;                      \
    };
VFH_ELVOST_PHONES(TVfhCaElvostFileBlockPhonesGsm)
VFH_ELVOST_PHONES(TVfhCaElvostFileBlockPhonesCallback)
VFH_ELVOST_PHONES(TVfhCaElvostFileBlockPhonesLine)
#undef VFH_ELVOST_PHONES

// Start-up registration of the 41 block versions for device type 48, in the
// catalogue's order. Later calls do nothing.
void RegisterElvostFileBlocks();

} // namespace Vek
