#pragma once
#include <cstdint>
#include <memory>

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Hardware/Conventional/Application/Descriptors.h"

namespace Vek {

class TVfhDeviceItem;

// One row of a state table: a state code (bit n of the state flags), its
// caption and the codes that exclude it.
struct TVfhStateEntry {
    std::uint32_t Code;
    const char* Caption;
    std::uint32_t Reserved1;
    // Bit n set: state code n excludes this one.
    std::uint32_t ExcludedBy;
    std::uint32_t Reserved2;
};

constexpr std::uint32_t VfhStateBit(std::uint32_t code) noexcept { return std::uint32_t(1) << code; }

// The tables every item class may use.
extern const TVfhStateEntry VfhStatesDefault1[3];
extern const TVfhStateEntry VfhStatesDefault2[4];
extern const TVfhStateEntry VfhStatesCommunicator[6];
extern const TVfhStateEntry VfhStatesCommunicatorGsm[7];

// The process-wide keys of state descriptors, one per item class.
class TVfhStateDescriptorKeyList : public TVfhDescriptorClassKeyList {
public:
    static TVfhStateDescriptorKeyList* Instance();
};

class TVfhStateDescriptorKey : public TVfhDescriptorClassKey {
    VEK_CLASS_IN(TVfhStateDescriptorKey, TVfhDescriptorClassKey, "Vek.Hardware.Application.States")
public:
    // Registers a key for the item class in the process-wide list; a key of
    // the class, an ancestor or a descendant already there is a programming error.
    static TVfhStateDescriptorKey* Create(const ClassInfo& itemClass);

    TVfhDescriptorClassList Descriptors;

private:
    using TVfhDescriptorClassKey::TVfhDescriptorClassKey;
};

// The device pane's state classes of the same names live in Vek::Events.
namespace States {

class TVfhStateDescriptor : public TVfhDescriptor {
    VEK_CLASS_IN(TVfhStateDescriptor, TVfhDescriptor, "Vek.Hardware.Application.States")
};

} // namespace States

// The state codes of an item class: initial flags and the state table.
class TVfhStateDescriptorId : public States::TVfhStateDescriptor {
    VEK_CLASS_IN(TVfhStateDescriptorId, States::TVfhStateDescriptor, "Vek.Hardware.Application.States")
public:
    // Adds the descriptor to the key's list (which must hold no descriptor of
    // a related class). Without a table, count 1 selects default table 1 and
    // count 2 default table 2.
    static TVfhStateDescriptorId* Create(TVfhStateDescriptorKey& key, std::uint32_t initialValue, std::uint32_t count,
                                         const TVfhStateEntry* table = nullptr);

    std::uint32_t InitialValue() const noexcept { return FInitialValue; }
    std::uint32_t Count() const noexcept { return FCount; }
    const TVfhStateEntry* Table() const noexcept { return FTable; }
    // The entry of a state code, nil when the table has none.
    const TVfhStateEntry* FindEntry(std::uint32_t code) const noexcept;

private:
    TVfhStateDescriptorId() = default;
    std::uint32_t FInitialValue = 0;
    std::uint32_t FCount = 0;
    const TVfhStateEntry* FTable = nullptr;
};

class TVfhStateDescriptorParent : public States::TVfhStateDescriptor {
    VEK_CLASS_IN(TVfhStateDescriptorParent, States::TVfhStateDescriptor, "Vek.Hardware.Application.States")
public:
    virtual std::uint32_t GetParentState(const TVfhDeviceItem* item) const;
};

// The parent state of a device item is its parent item's state flags.
class TVfhDeviceItemDescriptorStateParent : public TVfhStateDescriptorParent {
    VEK_CLASS_IN(TVfhDeviceItemDescriptorStateParent, TVfhStateDescriptorParent, "Vek.Hardware.Application.States")
public:
    std::uint32_t GetParentState(const TVfhDeviceItem* item) const override;
};

// A key for the item class with its state table and a parent-state descriptor.
void RegisterStateClass(const ClassInfo& itemClass, std::uint32_t count, const TVfhStateEntry* table,
                        std::uint32_t initialValue);
// The descriptor of the class among those of the first key that covers the
// item class; a missing key or descriptor is a programming error.
States::TVfhStateDescriptor* FindStateDescriptor(const ClassInfo& descriptorClass, const ClassInfo& itemClass);

namespace States {

// The application-model state of an item: bit n of the flags set means state
// code n holds.
class TVfhState : public TVfaObject {
    VEK_CLASS_IN(TVfhState, TVfaObject, "Vek.Hardware.Application.States")
public:
    // Flags start at the initial value registered for the item's class.
    explicit TVfhState(TVfhDeviceItem* item);

    std::uint32_t Flags() const noexcept { return FFlags; }
    TVfhDeviceItem* Item() const noexcept { return FItem; }
    // Tells FlagsChanging, then stores the flags.
    void SetFlags(std::uint32_t flags);

protected:
    // Called before new flags are stored; Flags() still answers the old ones.
    virtual void FlagsChanging(std::uint32_t newFlags);

private:
    std::uint32_t FFlags = 0;
    TVfhDeviceItem* FItem;
};

} // namespace States

// The state of a GSM communicator, with its signal level.
class TVfhCommunicatorGsmState : public States::TVfhState {
    VEK_CLASS_IN(TVfhCommunicatorGsmState, States::TVfhState, "Vek.Hardware.Application.States")
public:
    static constexpr std::int32_t NoSignalLevel = -113;

    explicit TVfhCommunicatorGsmState(TVfhDeviceItem* item) : TVfhState(item) {}

    // dBm.
    std::int32_t Level = NoSignalLevel;

protected:
    // Leaving the states "Запрещен", "Неисправность", "Выключен" and "Нет
    // связи" forgets the level they left behind.
    void FlagsChanging(std::uint32_t newFlags) override;
};

} // namespace Vek
