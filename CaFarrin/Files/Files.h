#pragma once
// Configuration files of the Farrin panel (device type 81, unit
// Vek.Hardware.CaFarrin.Files): the block classes a .dlc file holds and their
// registration with the file reader, in the order of the device settings,
// group and keypad blocks, then zones, outputs, users and phone numbers.
//
// Blocks that describe every object of a kind (zones, users, trouble, zone
// and output links, phone numbers) read by collecting and deleting: each
// record keeps its object or makes one, and what no record named is deleted.
// A record that names an object the model cannot have (a zone beyond 6, a
// user beyond 10, an output that is not there) refuses the file.
#include <cstdint>
#include <vector>

#include "Application/Files/KeptBlocks.h"
#include "Application/Files/Records.h"
#include "Native/Farrin/Application/Farrin.h"

namespace Vek {

inline constexpr std::uint16_t VfhFarrinFileTypeId = 81;

#define VFH_FARRIN_FILES "Vek.Hardware.CaFarrin.Files"

// ---------------------------------------------------------------- settings, group, keypad

// Device settings (block 27): one table of 42 fields; each version a prefix.
class TVfhCaFarrinFileBlockDeviceSettings : public TVfhCaFileBlockDeviceRecord {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockDeviceSettings, TVfhCaFileBlock, VFH_FARRIN_FILES)
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaFarrinFileBlockDeviceSettings2 : public TVfhCaFarrinFileBlockDeviceSettings {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockDeviceSettings2, TVfhCaFarrinFileBlockDeviceSettings, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockDeviceSettings::TVfhCaFarrinFileBlockDeviceSettings;

protected:
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaFarrinFileBlockDeviceSettings3 : public TVfhCaFarrinFileBlockDeviceSettings2 {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockDeviceSettings3, TVfhCaFarrinFileBlockDeviceSettings2, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockDeviceSettings2::TVfhCaFarrinFileBlockDeviceSettings2;

protected:
    TVfhCaFileFields GetFields() const override;
};

// The device's one group (block 11).
class TVfhCaFarrinFileBlockGroups : public TVfhCaFileBlock {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockGroups, TVfhCaFileBlock, VFH_FARRIN_FILES)
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

// The keypad (block 4): an empty body while no keypad is registered.
class TVfhCaFarrinFileBlockExtensionsJorral : public TVfhCaFileBlock {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockExtensionsJorral, TVfhCaFileBlock, VFH_FARRIN_FILES)
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    // Version 2 has an empty text after the first integer.
    virtual bool HasText() const { return false; }
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

class TVfhCaFarrinFileBlockExtensionsJorral2 : public TVfhCaFarrinFileBlockExtensionsJorral {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockExtensionsJorral2, TVfhCaFarrinFileBlockExtensionsJorral, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockExtensionsJorral::TVfhCaFarrinFileBlockExtensionsJorral;

protected:
    bool HasText() const override { return true; }
};

// ---------------------------------------------------------------- collected records

// A cycle block whose reading keeps the objects its records name and deletes
// the rest of those it describes (of class T).
template <class T>
class TVfhCaFarrinFileBlockCollectedT : public TVfhCaFileBlockCycle {
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    // The objects of the device the block describes.
    virtual bool Describes(T* object) const = 0;

    TVfhFarrin& Device() const { return static_cast<TVfhFarrin&>(GetDevice()); }
    // The first collected object the test accepts, out of the collection.
    template <class Test>
    T* Take(Test&& test)
    {
        for (T*& slot : FCollected)
            if (slot && test(slot)) return std::exchange(slot, nullptr);
        return nullptr;
    }

    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;

private:
    std::vector<T*> FCollected;
};

// ---------------------------------------------------------------- zones

class TVfhCaFarrinFileBlockZones : public TVfhCaFarrinFileBlockCollectedT<TVfhFarrinZone> {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockZones, TVfhCaFileBlockCycle, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockCollectedT::TVfhCaFarrinFileBlockCollectedT;

protected:
    bool Describes(TVfhFarrinZone* zone) const override;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;

private:
    std::vector<std::int32_t> FRead;
};

// The attributes of the zones of one attributes class (blocks 25 and 26).
template <class TAttributes>
class TVfhCaFarrinFileBlockZoneParametersT : public TVfhCaFileBlockCycle {
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    // Constant bools before the fields.
    virtual std::size_t Padding() const = 0;
    virtual TVfhCaFileFields GetFields() const = 0;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

class TVfhCaFarrinFileBlockZoneParametersArm
    : public TVfhCaFarrinFileBlockZoneParametersT<TVfhFarrinZoneAttributesArm> {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockZoneParametersArm, TVfhCaFileBlockCycle, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockZoneParametersT::TVfhCaFarrinFileBlockZoneParametersT;

protected:
    std::size_t Padding() const override { return 5; }
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaFarrinFileBlockZoneParametersGeneric
    : public TVfhCaFarrinFileBlockZoneParametersT<TVfhFarrinZoneAttributesCommon> {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockZoneParametersGeneric, TVfhCaFileBlockCycle, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockZoneParametersT::TVfhCaFarrinFileBlockZoneParametersT;

protected:
    std::size_t Padding() const override { return 0; }
    TVfhCaFileFields GetFields() const override;
};

// ---------------------------------------------------------------- outputs

class TVfhCaFarrinFileBlockOutputs : public TVfhCaFileBlockCycle {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockOutputs, TVfhCaFileBlockCycle, VFH_FARRIN_FILES)
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

// Working time, inversion and signal of the outputs that have them.
class TVfhCaFarrinFileBlockOutputParametersCustom : public TVfhCaFileBlockCycle {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockOutputParametersCustom, TVfhCaFileBlockCycle, VFH_FARRIN_FILES)
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

// The later form of the outputs block: each output's record, then its
// working time, inversion and signal whatever its reaction type (the
// parameters block leaves the beacons out, and a file whose parameters came
// first had them reset by the reaction type).
VFH_CA_FILE_BLOCK_CLASS(TVfhCaFarrinFileBlockOutputs2, TVfhCaFarrinFileBlockOutputs, VFH_FARRIN_FILES,
                        TVfhCaFileBlockKeptT<TVfhCaFarrinFileBlockOutputs, TVfhFarrinOutput,
                                             kVfhPanelOutputParameterFields, 3>)

class TVfhCaFarrinFileBlockOutputReactionTroubles
    : public TVfhCaFarrinFileBlockCollectedT<TVfhFarrinOutputReactionTrouble> {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockOutputReactionTroubles, TVfhCaFileBlockCycle, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockCollectedT::TVfhCaFarrinFileBlockCollectedT;

protected:
    bool Describes(TVfhFarrinOutputReactionTrouble* link) const override;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

class TVfhCaFarrinFileBlockOutputReactionTroubles2 : public TVfhCaFarrinFileBlockOutputReactionTroubles {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockOutputReactionTroubles2, TVfhCaFarrinFileBlockOutputReactionTroubles,
                 VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockOutputReactionTroubles::TVfhCaFarrinFileBlockOutputReactionTroubles;
};

// Blocks a file may carry but the program never writes: one record that
// inverts a flag of the object it names (an output's group reaction, a user's
// group control).
class TVfhCaFarrinFileBlockInvertingT : public TVfhCaFileBlock {
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;
    void Write(TVfhCaFileBytes&, size_t&) override {}

protected:
    // Inverts the flag of the object of the Id, when there is one.
    virtual void Invert(std::int32_t id) = 0;
    void WriteBody(TVfhCaFileBytes&, size_t&) override {}
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
};

class TVfhCaFarrinFileBlockOutputReactionGroups : public TVfhCaFarrinFileBlockInvertingT {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockOutputReactionGroups, TVfhCaFileBlock, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockInvertingT::TVfhCaFarrinFileBlockInvertingT;

protected:
    void Invert(std::int32_t id) override;
};

class TVfhCaFarrinFileBlockOutputReactionZones : public TVfhCaFarrinFileBlockCollectedT<TVfhFarrinOutputReactionZone> {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockOutputReactionZones, TVfhCaFileBlockCycle, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockCollectedT::TVfhCaFarrinFileBlockCollectedT;

protected:
    bool Describes(TVfhFarrinOutputReactionZone* link) const override;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

// ---------------------------------------------------------------- users

class TVfhCaFarrinFileBlockUsers : public TVfhCaFarrinFileBlockCollectedT<TVfhFarrinUser> {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockUsers, TVfhCaFileBlockCycle, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockCollectedT::TVfhCaFarrinFileBlockCollectedT;

protected:
    // 1, 2 or 3: the fields each version appends.
    virtual int Version() const { return 1; }
    bool Describes(TVfhFarrinUser* user) const override;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    // The panel always holds its ten users: one a file lacks (written when a
    // new configuration held users 9 and 10 only) is there as a new panel's
    // slot has it.
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;

private:
    std::vector<std::int32_t> FRead;
};

class TVfhCaFarrinFileBlockUsers2 : public TVfhCaFarrinFileBlockUsers {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockUsers2, TVfhCaFarrinFileBlockUsers, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockUsers::TVfhCaFarrinFileBlockUsers;

protected:
    int Version() const override { return 2; }
};

class TVfhCaFarrinFileBlockUsers3 : public TVfhCaFarrinFileBlockUsers2 {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockUsers3, TVfhCaFarrinFileBlockUsers2, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockUsers2::TVfhCaFarrinFileBlockUsers2;

protected:
    int Version() const override { return 3; }
};

class TVfhCaFarrinFileBlockUserOutputControls : public TVfhCaFarrinFileBlockCollectedT<TVfhFarrinUserOutputControl> {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockUserOutputControls, TVfhCaFileBlockCycle, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockCollectedT::TVfhCaFarrinFileBlockCollectedT;

protected:
    bool Describes(TVfhFarrinUserOutputControl* link) const override;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

class TVfhCaFarrinFileBlockUserGroupControl : public TVfhCaFarrinFileBlockInvertingT {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockUserGroupControl, TVfhCaFileBlock, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockInvertingT::TVfhCaFarrinFileBlockInvertingT;

protected:
    void Invert(std::int32_t id) override;
};

// ---------------------------------------------------------------- phone numbers

// Numbers of one class, identified by their text (the first records hold no
// Id); the later forms lead each record with the number's own Id, which
// places it, so that a list whose number 2 alone is set comes back so.
class TVfhCaFarrinFileBlockPhones : public TVfhCaFarrinFileBlockCollectedT<TVfhNativeDevicePhoneNumber> {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockPhones, TVfhCaFileBlockCycle, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockCollectedT::TVfhCaFarrinFileBlockCollectedT;

protected:
    virtual const ClassInfo& GetItemClass() const = 0;
    // The fields after the number.
    virtual TVfhCaFileFields GetFields() const = 0;
    virtual bool HasId() const { return false; }
    // The collected number with the text, or a new one with the next Id.
    TVfhNativeDevicePhoneNumber* FindOrCreateByNumber(const std::string& number);
    // The collected number with the Id, or a new one with it; an Id the list
    // has no place for, or one the file gave already, refuses the file.
    TVfhNativeDevicePhoneNumber* FindOrCreateById(std::int32_t id);

    bool Describes(TVfhNativeDevicePhoneNumber* number) const override;
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

class TVfhCaFarrinFileBlockPhonesGsm : public TVfhCaFarrinFileBlockPhones {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockPhonesGsm, TVfhCaFarrinFileBlockPhones, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockPhones::TVfhCaFarrinFileBlockPhones;

protected:
    const ClassInfo& GetItemClass() const override { return TVfhFarrinPhoneNumberGsm::StaticClassInfo(); }
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaFarrinFileBlockPhonesCallback : public TVfhCaFarrinFileBlockPhones {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockPhonesCallback, TVfhCaFarrinFileBlockPhones, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockPhones::TVfhCaFarrinFileBlockPhones;

protected:
    const ClassInfo& GetItemClass() const override { return TVfhFarrinPhoneNumberCallback::StaticClassInfo(); }
    TVfhCaFileFields GetFields() const override;
};

// Version 1 holds the number alone.
class TVfhCaFarrinFileBlockPhonesSms : public TVfhCaFarrinFileBlockPhones {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockPhonesSms, TVfhCaFarrinFileBlockPhones, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockPhones::TVfhCaFarrinFileBlockPhones;

protected:
    const ClassInfo& GetItemClass() const override { return TVfhFarrinPhoneNumberSms::StaticClassInfo(); }
    TVfhCaFileFields GetFields() const override { return {}; }
};

class TVfhCaFarrinFileBlockPhonesSms2 : public TVfhCaFarrinFileBlockPhones {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockPhonesSms2, TVfhCaFarrinFileBlockPhones, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockPhones::TVfhCaFarrinFileBlockPhones;

protected:
    const ClassInfo& GetItemClass() const override { return TVfhFarrinPhoneNumberSms::StaticClassInfo(); }
    TVfhCaFileFields GetFields() const override;
};

// The forms that keep each number's Id.
class TVfhCaFarrinFileBlockPhonesGsm2 : public TVfhCaFarrinFileBlockPhonesGsm {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockPhonesGsm2, TVfhCaFarrinFileBlockPhonesGsm, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockPhonesGsm::TVfhCaFarrinFileBlockPhonesGsm;

protected:
    bool HasId() const override { return true; }
};

class TVfhCaFarrinFileBlockPhonesCallback2 : public TVfhCaFarrinFileBlockPhonesCallback {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockPhonesCallback2, TVfhCaFarrinFileBlockPhonesCallback, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockPhonesCallback::TVfhCaFarrinFileBlockPhonesCallback;

protected:
    bool HasId() const override { return true; }
};

class TVfhCaFarrinFileBlockPhonesSms3 : public TVfhCaFarrinFileBlockPhonesSms2 {
    VEK_CLASS_IN(TVfhCaFarrinFileBlockPhonesSms3, TVfhCaFarrinFileBlockPhonesSms2, VFH_FARRIN_FILES)
public:
    using TVfhCaFarrinFileBlockPhonesSms2::TVfhCaFarrinFileBlockPhonesSms2;

protected:
    bool HasId() const override { return true; }
};

// ---------------------------------------------------------------- codes

// Zone types as the (row, column) pairs of the file.
struct TVfhFarrinZonePair {
    std::uint8_t Row, Column;
};
TVfhFarrinZonePair VfhFarrinZoneTypeToPair(std::uint8_t zoneType);
// -1: the pair names no type.
std::int32_t VfhFarrinZoneTypeFromPair(std::uint8_t row, std::uint8_t column);

extern const TVfhCaFileCodeTable kVfhFarrinReactionCodes;
extern const TVfhCaFileCodeTable kVfhFarrinTroubleCodes;
extern const TVfhCaFileCodeTable kVfhFarrinCallTypeCodes;

// Start-up registration of the blocks for device type 81. Later calls do nothing.
void RegisterFarrinFileBlocks();

} // namespace Vek
