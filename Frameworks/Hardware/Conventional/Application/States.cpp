/*
 * Ties item classes to their state tables and to the state objects that hold the current flags.
 * RegisterStateClass makes a key in the process-wide list and gives it an id descriptor, with
 * initial flags and table, and a parent-state descriptor. Constructing a state finds that key
 * through the item's class and takes the initial flags from it, so registration must come first.
 * Later changes go through SetFlags, which tells the state's class before storing them.
 */
#include "Frameworks/Hardware/Conventional/Application/States.h"

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Synchronization.h"
#include "Frameworks/Hardware/Conventional/Application/Devices.h"

namespace Vek {

const TVfhStateEntry VfhStatesDefault1[3] = {
    {0, "Неизвестно", 0, 0, 0},
    {1, "Запрещен", 0, 0, 0},
    {2, "Наблюдение", 0, 0, 0},
};

const TVfhStateEntry VfhStatesDefault2[4] = {
    {0, "Неизвестно", 0, 0, 0},
    {1, "Запрещен", 0, 0, 0},
    {2, "Наблюдение", 0, 0, 0},
    {3, "Неисправность", 0, 0, 0},
};

// Exclusions are written on both sides: row 16 names 3 and 4 (8 + 16 = 24), and rows 3 and 4 name
// 16. A change to one row needs its counterpart changed too.
const TVfhStateEntry VfhStatesCommunicator[6] = {
    {0, "Неизвестно", 0, 0, 0},
    {1, "Запрещен", 0, 0, 0},
    {2, "Наблюдение", 0, 0, 0},
    {3, "Неисправность", 0, VfhStateBit(16), 0},
    {4, "Выключен", 0, VfhStateBit(16), 0},
    {16, "Нет связи", 0, VfhStateBit(3) | VfhStateBit(4), 0},
};

const TVfhStateEntry VfhStatesCommunicatorGsm[7] = {
    {0, "Неизвестно", 0, 0, 0},
    {1, "Запрещен", 0, 0, 0},
    {2, "Наблюдение", 0, 0, 0},
    {3, "Неисправность", 0, VfhStateBit(8) | VfhStateBit(16), 0},
    {4, "Выключен", 0, VfhStateBit(8) | VfhStateBit(16), 0},
    {8, "Низкий уровень сиграла", 0, VfhStateBit(3) | VfhStateBit(4) | VfhStateBit(16), 0},
    {16, "Нет связи", 0, VfhStateBit(3) | VfhStateBit(4) | VfhStateBit(8), 0},
};

namespace {
TVfcSingletonSlot StateKeyListSlot{nullptr};
} // namespace

TVfhStateDescriptorKeyList* TVfhStateDescriptorKeyList::Instance()
{
    return EnsureSingleton<TVfhStateDescriptorKeyList>(StateKeyListSlot);
}

TVfhStateDescriptorKey* TVfhStateDescriptorKey::Create(const ClassInfo& itemClass)
{
    TVfhStateDescriptorKeyList* keys = TVfhStateDescriptorKeyList::Instance();
    VFC_ASSERT(!keys->HasRelatedKey(itemClass));
    return static_cast<TVfhStateDescriptorKey*>(
        keys->Add(std::unique_ptr<TVfhStateDescriptorKey>(new TVfhStateDescriptorKey(itemClass))));
}

TVfhStateDescriptorId* TVfhStateDescriptorId::Create(TVfhStateDescriptorKey& key, std::uint32_t initialValue,
                                                     std::uint32_t count, const TVfhStateEntry* table)
{
    // Checked before anything is created, so a refusal leaves the key's list as it was.
    for (const auto& d : key.Descriptors.Items())
        VFC_ASSERT(!d->InheritsFrom(StaticClassInfo()) && !StaticClassInfo().InheritsFrom(d->GetClassInfo()));
    // The constructor is private, out of reach of std::make_unique.
    std::unique_ptr<TVfhStateDescriptorId> descriptor(new TVfhStateDescriptorId());
    descriptor->FInitialValue = initialValue;
    if (table) {
        // The table is kept by pointer, so it must outlive the descriptor.
        descriptor->FTable = table;
        descriptor->FCount = count;
    } else {
        // Without a table, count is a selector and not a length: 1 gives three rows, 2 gives four.
        VFC_ASSERT(count == 1 || count == 2);
        descriptor->FTable = count == 1 ? VfhStatesDefault1 : VfhStatesDefault2;
        descriptor->FCount = count == 1 ? 3 : 4;
    }
    return static_cast<TVfhStateDescriptorId*>(key.Descriptors.Add(std::move(descriptor)));
}

const TVfhStateEntry* TVfhStateDescriptorId::FindEntry(std::uint32_t code) const noexcept
{
    // Codes are not row indexes, hence the search: in the GSM table code 16 is at index 6.
    for (std::uint32_t i = 0; i < FCount; ++i)
        if (FTable[i].Code == code) return &FTable[i];
    return nullptr;
}

std::uint32_t TVfhStateDescriptorParent::GetParentState(const TVfhDeviceItem*) const { return 0; }

std::uint32_t TVfhDeviceItemDescriptorStateParent::GetParentState(const TVfhDeviceItem* item) const
{
    VFC_ASSERT(item);
    const TVfhDeviceItem* parent = item->Parent;
    // A missing parent and a parent whose State is not set both read as 0, the same as no flags.
    return parent && parent->State ? parent->State->Flags() : 0;
}

void RegisterStateClass(const ClassInfo& itemClass, std::uint32_t count, const TVfhStateEntry* table,
                        std::uint32_t initialValue)
{
    // Asserts when the class is already registered, so callers must guard against a repeated call.
    TVfhStateDescriptorKey* key = TVfhStateDescriptorKey::Create(itemClass);
    TVfhStateDescriptorId::Create(*key, initialValue, count, table);
    key->Descriptors.Add(std::make_unique<TVfhDeviceItemDescriptorStateParent>());
}

States::TVfhStateDescriptor* FindStateDescriptor(const ClassInfo& descriptorClass, const ClassInfo& itemClass)
{
    TVfhStateDescriptorKeyList* keys = TVfhStateDescriptorKeyList::Instance();
    VFC_ASSERT(keys);
    auto* key = static_cast<TVfhStateDescriptorKey*>(TVfhDescriptorClassKey::Find(*keys, itemClass));
    VFC_ASSERT(key);
    TVfhDescriptor* descriptor = TVfhDescriptor::Find(key->Descriptors, descriptorClass);
    VFC_ASSERT(descriptor && descriptor->InheritsFrom(States::TVfhStateDescriptor::StaticClassInfo()));
    return static_cast<States::TVfhStateDescriptor*>(descriptor);
}

namespace States {

TVfhState::TVfhState(TVfhDeviceItem* item) : FItem(item)
{
    VFC_ASSERT(item);
    // The initial value is a bit mask and not a code: 1 sets bit 0, which is code 0, and 4 would
    // be code 2.
    FFlags = static_cast<TVfhStateDescriptorId*>(
                 FindStateDescriptor(TVfhStateDescriptorId::StaticClassInfo(), item->GetClassInfo()))
                 ->InitialValue();
}

void TVfhState::SetFlags(std::uint32_t flags)
{
    // Must precede the store. Otherwise the GSM override would compare the new flags with
    // themselves, and its reset condition could never hold.
    FlagsChanging(flags);
    FFlags = flags;
}

void TVfhState::FlagsChanging(std::uint32_t) {}

} // namespace States

void TVfhCommunicatorGsmState::FlagsChanging(std::uint32_t newFlags)
{
    // The mask is 2 + 8 + 16 + 65536 = 65562. Going from 65536 to 4 leaves it and resets Level;
    // going from 8 to 65536 stays inside it and keeps Level.
    constexpr std::uint32_t silencing = VfhStateBit(1) | VfhStateBit(3) | VfhStateBit(4) | VfhStateBit(16);
    if ((Flags() & silencing) != 0 && (newFlags & silencing) == 0) Level = NoSignalLevel;
    TVfhState::FlagsChanging(newFlags);
}

} // namespace Vek
