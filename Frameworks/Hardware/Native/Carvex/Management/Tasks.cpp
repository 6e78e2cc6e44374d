#include "Frameworks/Hardware/Native/Carvex/Management/Tasks.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"

namespace Vek {

std::vector<uint8_t> VfhCarvexHeader(uint16_t type, uint8_t sub, uint8_t target)
{
    return {0x91, uint8_t(type), uint8_t(type >> 8), sub, target, VfhCarvexSelf};
}

// ---------------------------------------------------------------------------
// List writes

TVfhCarvexMcTaskListSet::TVfhCarvexMcTaskListSet(TVfhGildoranMcProtocol* protocol, uint8_t sub, uint32_t count,
                                                 uint32_t* cursor)
    : TVfhGildoranMcTask(protocol), FSub(sub), FCount(count), FCursor(cursor)
{
}

void TVfhCarvexMcTaskListSet::PrepareRequest(uint8_t& verdict)
{
    if (!FPacked) {
        const uint32_t first = *FCursor;
        if (first >= FCount) {
            // The items went out with earlier requests.
            verdict = vfhTaskSucceeded;
            return;
        }
        const std::vector<uint8_t> header = VfhCarvexHeader(DeviceType(), FSub);
        SetPayload(header.data(), uint32_t(header.size()));
        AppendPrefix(first);
        const uint32_t max = GetProtocol()->GetMaxPayload();
        uint32_t used = uint32_t(header.size()) + PrefixSize();
        uint32_t i = first;
        while (i < FCount && used + ItemSize(i) <= max) {
            AppendItem(i);
            used += ItemSize(i);
            ++i;
        }
        if (i == first) {
            Log("Item does not fit in a request", VfhLogError);
            verdict = vfhTaskFailed;
            return;
        }
        FSent = i - first;
        *FCursor = i;
        FPacked = true;
    }
    TVfhGildoranMcTask::PrepareRequest(verdict);
}

void TVfhCarvexMcTaskListSet::Resetting(TVfhMcTaskState previous)
{
    FPacked = false;
    FSent = 0;
    TVfhGildoranMcTask::Resetting(previous);
}

TVfhCarvexMcTaskAccountAdd::TVfhCarvexMcTaskAccountAdd(TVfhGildoranMcProtocol* protocol,
                                                       const std::vector<TVfhCarvexMdAccount>* accounts, uint32_t* cursor)
    : TVfhCarvexMcTaskListSet(protocol, 0x37, uint32_t(accounts->size()), cursor), FAccounts(accounts)
{
}

void TVfhCarvexMcTaskAccountAdd::AppendItem(uint32_t index)
{
    const TVfhCarvexMdAccount& a = (*FAccounts)[index];
    uint8_t fixed[11];
    StoreLE16(fixed, a.Number);
    StoreLE16(fixed + 2, a.Value16a);
    fixed[4] = a.Value8;
    StoreLE32(fixed + 5, a.Value32);
    StoreLE16(fixed + 9, a.Value16b);
    AppendRequest(fixed, sizeof fixed);
    AppendRequest(&a.Text1Length, 1);
    AppendRequest(reinterpret_cast<const uint8_t*>(a.Text1), a.Text1Length);
    AppendRequest(&a.Text2Length, 1);
    AppendRequest(reinterpret_cast<const uint8_t*>(a.Text2), a.Text2Length);
}

TVfhCarvexMcTaskAccountDelete::TVfhCarvexMcTaskAccountDelete(TVfhGildoranMcProtocol* protocol,
                                                             const std::vector<uint16_t>* numbers, uint32_t* cursor)
    : TVfhCarvexMcTaskListSet(protocol, 0x21, uint32_t(numbers->size()), cursor), FNumbers(numbers)
{
}

void TVfhCarvexMcTaskAccountDelete::AppendItem(uint32_t index)
{
    uint8_t b[2];
    StoreLE16(b, (*FNumbers)[index]);
    AppendRequest(b, 2);
}

TVfhCarvexMcTaskSerialDelete::TVfhCarvexMcTaskSerialDelete(TVfhGildoranMcProtocol* protocol,
                                                           const std::vector<TVfhNativeSerial>* serials, uint32_t* cursor)
    : TVfhCarvexMcTaskListSet(protocol, 0x40, uint32_t(serials->size()), cursor), FSerials(serials)
{
}

void TVfhCarvexMcTaskSerialDelete::AppendItem(uint32_t index) { AppendRequest((*FSerials)[index].data(), 6); }

TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSet::TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSet(
    TVfhGildoranMcProtocol* protocol, const std::vector<TVfhCarvexMdPhoneNumber>* numbers, uint32_t* cursor)
    : TVfhCarvexMcTaskListSet(protocol, 0x2C, uint32_t(numbers->size()), cursor), FNumbers(numbers)
{
}

void TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSet::AppendItem(uint32_t index)
{
    const TVfhCarvexMdPhoneNumber& n = (*FNumbers)[index];
    AppendRequest(&n.Length, 1);
    AppendRequest(reinterpret_cast<const uint8_t*>(n.Text), n.Length);
}

void TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSet::AppendPrefix(uint32_t first)
{
    const uint8_t index = static_cast<uint8_t>(first);
    AppendRequest(&index, 1);
}

TVfhCarvexMcTaskAccountAddEx::TVfhCarvexMcTaskAccountAddEx(TVfhGildoranMcProtocol* protocol,
                                                           std::vector<TVfhCarvexMdAccount> accounts)
    : TVfhCarvexMcTaskListSetEx(std::move(accounts))
{
    Plan<TVfhCarvexMcTaskAccountAdd>(protocol, (protocol->GetMaxPayload() - VfhCarvexHeaderSize) / 53);
}

TVfhCarvexMcTaskAccountDeleteEx::TVfhCarvexMcTaskAccountDeleteEx(TVfhGildoranMcProtocol* protocol,
                                                                 std::vector<uint16_t> numbers)
    : TVfhCarvexMcTaskListSetEx(std::move(numbers))
{
    Plan<TVfhCarvexMcTaskAccountDelete>(protocol, (protocol->GetMaxPayload() - VfhCarvexHeaderSize) / 2);
}

TVfhCarvexMcTaskSerialDeleteEx::TVfhCarvexMcTaskSerialDeleteEx(TVfhGildoranMcProtocol* protocol,
                                                               std::vector<TVfhNativeSerial> serials)
    : TVfhCarvexMcTaskListSetEx(std::move(serials))
{
    Plan<TVfhCarvexMcTaskSerialDelete>(protocol, (protocol->GetMaxPayload() - VfhCarvexHeaderSize) / 6);
}

TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSetEx::TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSetEx(
    TVfhGildoranMcProtocol* protocol, std::vector<TVfhCarvexMdPhoneNumber> numbers)
    : TVfhCarvexMcTaskListSetEx(std::move(numbers))
{
    Plan<TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSet>(protocol, PerRequest(protocol->GetMaxPayload()));
}

// ---------------------------------------------------------------------------
// Accounts

TVfhCarvexMcTaskAccountGet::TVfhCarvexMcTaskAccountGet(TVfhGildoranMcProtocol* protocol, uint16_t firstIndex,
                                                       std::vector<TVfhCarvexMdAccount>* list)
    : TVfhGildoranMcTaskSpecificGet(protocol), FIndex(firstIndex), FList(list ? list : &FOwn)
{
}

void TVfhCarvexMcTaskAccountGet::PrepareRequest(uint8_t& verdict)
{
    std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x38);
    r.insert(r.end(), {uint8_t(FIndex), uint8_t(FIndex >> 8)});
    SetPayload(r.data(), uint32_t(r.size()));
    TVfhGildoranMcTaskSpecificGet::PrepareRequest(verdict);
}

bool TVfhCarvexMcTaskAccountGet::DecodeAccounts(const uint8_t* r, uint32_t n, uint16_t& next,
                                                std::vector<TVfhCarvexMdAccount>& out)
{
    if (n < 8) return false;
    next = LoadLE16(r + 6);
    // Taken only whole: a reply that fails is asked again, and what it gave
    // before failing would be read twice.
    std::vector<TVfhCarvexMdAccount> records;
    uint32_t i = 8;
    while (i < n) {
        // number, two values, byte, 32-bit value, serial, then two counted texts.
        if (n - i < 19) break;
        TVfhCarvexMdAccount a;
        const uint8_t* p = r + i;
        a.Number = LoadLE16(p);
        a.Value16a = LoadLE16(p + 2);
        a.Value8 = p[4];
        a.Value32 = LoadLE32(p + 5);
        a.Value16b = LoadLE16(p + 9);
        std::memcpy(a.Serial.data(), p + 11, 6);
        uint32_t j = i + 17;
        const uint32_t length1 = r[j++];
        if (length1 > n - j || n - j - length1 < 1) break;
        a.SetText1(std::string(reinterpret_cast<const char*>(r + j), length1));
        j += length1;
        const uint32_t length2 = r[j++];
        if (length2 > n - j) break;
        a.SetText2(std::string(reinterpret_cast<const char*>(r + j), length2));
        j += length2;
        records.push_back(a);
        i = j;
    }
    if (i < n) return false;
    out.insert(out.end(), records.begin(), records.end());
    return true;
}

bool TVfhCarvexMcTaskAccountGet::ProcessReply(const TVfhMcReply& reply)
{
    if (!DecodeAccounts(reply.Data, reply.DataLength, FNext, *FList)) {
        Log("Unexpected end of packet", VfhLogError);
        return false;
    }
    return true;
}

void TVfhCarvexMcTaskAccountGet::Resetting(TVfhMcTaskState previous)
{
    if (State() != vfhTaskCancelled && previous == vfhTaskSucceeded) FIndex = FNext;
    TVfhGildoranMcTaskSpecificGet::Resetting(previous);
}

TVfhCarvexMcTaskAccountGetEx::TVfhCarvexMcTaskAccountGetEx(TVfhGildoranMcProtocol* protocol)
    : TVfhMcTaskLoop(new TVfhCarvexMcTaskAccountGet(protocol, 0, &Accounts), 2)
{
    Accounts.reserve(1024);
}

void TVfhCarvexMcTaskAccountGetEx::Resetting(TVfhMcTaskState previous)
{
    Accounts.clear();
    TVfhMcTaskLoop::Resetting(previous);
}

void TVfhCarvexMcTaskAccountSynchronize::Merge(std::vector<TVfhCarvexMdAccount> device,
                                               std::vector<TVfhCarvexMdAccount> wanted,
                                               std::vector<uint16_t>& deletions,
                                               std::vector<TVfhCarvexMdAccount>& additions)
{
    auto byNumber = [](const TVfhCarvexMdAccount& a, const TVfhCarvexMdAccount& b) { return a.Number < b.Number; };
    std::stable_sort(device.begin(), device.end(), byNumber);
    std::stable_sort(wanted.begin(), wanted.end(), byNumber);
    size_t i = 0;
    size_t j = 0;
    while (i < device.size() || j < wanted.size()) {
        if (j == wanted.size() || (i < device.size() && device[i].Number < wanted[j].Number)) {
            deletions.push_back(device[i++].Number);
        } else if (i == device.size() || wanted[j].Number < device[i].Number) {
            additions.push_back(wanted[j++]);
        } else {
            if (!device[i].SameSettings(wanted[j])) additions.push_back(wanted[j]);
            ++i;
            ++j;
        }
    }
}

TVfhCarvexMcTaskAccountSynchronize::TVfhCarvexMcTaskAccountSynchronize(TVfhGildoranMcProtocol* protocol,
                                                                       std::vector<TVfhCarvexMdAccount> wanted)
    : TVfhMcTaskBlock(2), FProtocol(protocol), FWanted(std::move(wanted))
{
    FList.reserve(3);
    FList.push_back(new TVfhCarvexMcTaskAccountGetEx(protocol));
    SetTasks(FList.data(), 1);
}

void TVfhCarvexMcTaskAccountSynchronize::ChildFinished(TVfhMcTask* child, uint8_t&)
{
    if (child != FList[0] || FList.size() > 1) return;
    std::vector<uint16_t> deletions;
    std::vector<TVfhCarvexMdAccount> additions;
    Merge(static_cast<TVfhCarvexMcTaskAccountGetEx*>(child)->Accounts, FWanted, deletions, additions);
    if (!deletions.empty()) FList.push_back(new TVfhCarvexMcTaskAccountDeleteEx(FProtocol, std::move(deletions)));
    if (!additions.empty()) FList.push_back(new TVfhCarvexMcTaskAccountAddEx(FProtocol, std::move(additions)));
    if (FList.size() > 1) SetTasks(FList.data(), int(FList.size()));
}

void TVfhCarvexMcTaskAccountSynchronize::Resetting(TVfhMcTaskState previous)
{
    TVfhMcTaskBlock::Resetting(previous);
    if (FList.size() > 1 && State() != vfhTaskCancelled) {
        SetTasks(FList.data(), 1);
        FList.resize(1);
    }
}

// ---------------------------------------------------------------------------
// Bridge

TVfhCarvexMcTaskBridgeAccountGet::TVfhCarvexMcTaskBridgeAccountGet(TVfhGildoranMcProtocol* protocol)
    : TVfhGildoranMcTaskSpecificGet(protocol)
{
    const std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x3A);
    SetPayload(r.data(), uint32_t(r.size()));
}

bool TVfhCarvexMcTaskBridgeAccountGet::ProcessReply(const TVfhMcReply& reply)
{
    FAccount = LoadLE16(reply.Data + 6);
    return true;
}

TVfhCarvexMcTaskBridgeAccountSet::TVfhCarvexMcTaskBridgeAccountSet(TVfhGildoranMcProtocol* protocol, uint16_t account)
    : TVfhGildoranMcTask(protocol)
{
    std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x2D);
    r.insert(r.end(), {uint8_t(account), uint8_t(account >> 8)});
    SetPayload(r.data(), uint32_t(r.size()));
}

TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet::TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet(
    TVfhGildoranMcProtocol* protocol, uint16_t firstIndex, std::vector<TVfhCarvexMdPhoneNumber>* list)
    : TVfhGildoranMcTaskSpecificGet(protocol), FIndex(firstIndex), FList(list)
{
}

void TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet::PrepareRequest(uint8_t& verdict)
{
    std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x3C);
    r.insert(r.end(), {uint8_t(FIndex), uint8_t(FIndex >> 8)});
    SetPayload(r.data(), uint32_t(r.size()));
    TVfhGildoranMcTaskSpecificGet::PrepareRequest(verdict);
}

bool TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet::DecodeNumbers(const uint8_t* r, uint32_t n, uint16_t& next,
                                                                 std::vector<TVfhCarvexMdPhoneNumber>& out)
{
    if (n < 8) return false;
    next = LoadLE16(r + 6);
    std::vector<TVfhCarvexMdPhoneNumber> numbers;
    for (uint32_t i = 8; i < n;) {
        const uint32_t length = r[i++];
        if (length > n - i) return false;
        TVfhCarvexMdPhoneNumber number;
        number.Length = static_cast<uint8_t>(std::min<uint32_t>(length, VfhCarvexMaxText));
        std::memcpy(number.Text, r + i, number.Length);
        numbers.push_back(number);
        i += length;
    }
    out.insert(out.end(), numbers.begin(), numbers.end());
    return true;
}

bool TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet::ProcessReply(const TVfhMcReply& reply)
{
    if (!DecodeNumbers(reply.Data, reply.DataLength, FNext, *FList)) {
        Log("Unexpected end of packet", VfhLogError);
        return false;
    }
    return true;
}

void TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet::Resetting(TVfhMcTaskState previous)
{
    if (State() != vfhTaskCancelled && previous == vfhTaskSucceeded) FIndex = FNext;
    TVfhGildoranMcTaskSpecificGet::Resetting(previous);
}

TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGetEx::TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGetEx(
    TVfhGildoranMcProtocol* protocol)
    : TVfhMcTaskLoop(new TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet(protocol, 0, &Numbers), 2)
{
}

void TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGetEx::Resetting(TVfhMcTaskState previous)
{
    Numbers.clear();
    TVfhMcTaskLoop::Resetting(previous);
}

TVfhCarvexMcTaskBridgeOutgoingPhoneNumberClear::TVfhCarvexMcTaskBridgeOutgoingPhoneNumberClear(
    TVfhGildoranMcProtocol* protocol)
    : TVfhGildoranMcTask(protocol)
{
    const std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x2B);
    SetPayload(r.data(), uint32_t(r.size()));
}

TVfhCarvexMcTaskBridgeSettingsGet::TVfhCarvexMcTaskBridgeSettingsGet(TVfhGildoranMcProtocol* protocol)
    : TVfhGildoranMcTaskSpecificGet(protocol)
{
    const std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x3E);
    SetPayload(r.data(), uint32_t(r.size()));
}

bool TVfhCarvexMcTaskBridgeSettingsGet::ProcessReply(const TVfhMcReply& reply)
{
    FSettings = TVfhCarvexBridgeSettings();
    return DecodeBridgeSettings(FSettings, reply.Data + 6, reply.DataLength - 6,
                                [this](const std::string& line, uint8_t level) { Log(line, level); });
}

void TVfhCarvexMcTaskBridgeSettingsSet::PrepareRequest(uint8_t& verdict)
{
    if (Settings.Flags == 0) {
        verdict = vfhTaskSucceeded;
        return;
    }
    std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x36);
    const std::vector<uint8_t> body = EncodeBridgeSettings(Settings);
    r.insert(r.end(), body.begin(), body.end());
    SetPayload(r.data(), uint32_t(r.size()));
    TVfhGildoranMcTask::PrepareRequest(verdict);
}

TVfhCarvexMcTaskBridgeSynchronize::TVfhCarvexMcTaskBridgeSynchronize(TVfhGildoranMcProtocol* protocol, TVfhMcTask* read,
                                                                     const TVfhGildoranMcTaskInitialSettingsGet* settings)
    : TVfhMcTaskBlock(2), FProtocol(protocol), FSettings(settings)
{
    FList.reserve(4);
    FList.push_back(read);
    SetTasks(FList.data(), 1);
}

void TVfhCarvexMcTaskBridgeSynchronize::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    if (child != FList[0] || FList.size() > 1 || !Differs()) return;
    const TVfhGildoranInitialSettings& s = FSettings->Settings();
    if (!((s.Flags & s.HasSetupMode) && s.SetupMode)) {
        Log("Device must be in setup mode", VfhLogError);
        verdict = vfhTaskFailed;
        return;
    }
    AppendWrites(FList);
    if (FList.size() > 1) SetTasks(FList.data(), int(FList.size()));
}

void TVfhCarvexMcTaskBridgeSynchronize::Resetting(TVfhMcTaskState previous)
{
    TVfhMcTaskBlock::Resetting(previous);
    if (FList.size() > 1 && State() != vfhTaskCancelled) {
        SetTasks(FList.data(), 1);
        FList.resize(1);
    }
}

TVfhCarvexMcTaskBridgeAccountSynchronize::TVfhCarvexMcTaskBridgeAccountSynchronize(
    TVfhGildoranMcProtocol* protocol, uint16_t wanted, const TVfhGildoranMcTaskInitialSettingsGet* settings)
    : TVfhCarvexMcTaskBridgeSynchronize(protocol, new TVfhCarvexMcTaskBridgeAccountGet(protocol), settings),
      FWanted(wanted)
{
}

bool TVfhCarvexMcTaskBridgeAccountSynchronize::Differs()
{
    return static_cast<TVfhCarvexMcTaskBridgeAccountGet*>(Task(0))->Account() != FWanted;
}

void TVfhCarvexMcTaskBridgeAccountSynchronize::AppendWrites(std::vector<TVfhMcTask*>& list)
{
    list.push_back(new TVfhCarvexMcTaskBridgeAccountSet(FProtocol, FWanted));
}

TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSynchronize::TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSynchronize(
    TVfhGildoranMcProtocol* protocol, std::vector<TVfhCarvexMdPhoneNumber> wanted,
    const TVfhGildoranMcTaskInitialSettingsGet* settings)
    : TVfhCarvexMcTaskBridgeSynchronize(protocol, new TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGetEx(protocol), settings),
      FOwn(std::move(wanted))
{
}

bool TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSynchronize::Differs()
{
    const auto& device = static_cast<TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGetEx*>(Task(0))->Numbers;
    FWanted = FOwn;
    if (device.size() > KeptFrom) {
        FWanted.resize(std::max(FWanted.size(), KeptFrom));
        FWanted.erase(FWanted.begin() + std::ptrdiff_t(KeptFrom), FWanted.end());
        FWanted.insert(FWanted.end(), device.begin() + std::ptrdiff_t(KeptFrom), device.end());
    }
    return device != FWanted;
}

void TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSynchronize::AppendWrites(std::vector<TVfhMcTask*>& list)
{
    list.push_back(new TVfhCarvexMcTaskBridgeOutgoingPhoneNumberClear(FProtocol));
    if (!FWanted.empty()) list.push_back(new TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSetEx(FProtocol, FWanted));
}

TVfhCarvexMcTaskBridgeSettingsSynchronize::TVfhCarvexMcTaskBridgeSettingsSynchronize(
    TVfhGildoranMcProtocol* protocol, const TVfhGildoranMcTaskInitialSettingsGet* settings, bool restrict)
    : TVfhCarvexMcTaskBridgeSynchronize(protocol, new TVfhCarvexMcTaskBridgeSettingsGet(protocol), settings),
      FRestrict(restrict)
{
}

bool TVfhCarvexMcTaskBridgeSettingsSynchronize::Differs()
{
    const TVfhCarvexBridgeSettings& read = static_cast<TVfhCarvexMcTaskBridgeSettingsGet*>(Task(0))->Settings();
    if ((Wanted.Flags & Wanted.HasOptions) && (read.Flags & read.HasOptions))
        Wanted.Options = uint8_t((Wanted.Options & ~KeptOptions) | (read.Options & KeptOptions));
    CompareBridgeSettings(Wanted, read, FRestrict);
    return Wanted.Flags != 0;
}

void TVfhCarvexMcTaskBridgeSettingsSynchronize::AppendWrites(std::vector<TVfhMcTask*>& list)
{
    auto* set = new TVfhCarvexMcTaskBridgeSettingsSet(FProtocol);
    set->Settings = Wanted;
    list.push_back(set);
}

// ---------------------------------------------------------------------------
// Communicators and state

TVfhCarvexMcTaskCommunicatorTypeGet::TVfhCarvexMcTaskCommunicatorTypeGet(TVfhGildoranMcProtocol* protocol, uint8_t slot)
    : TVfhGildoranMcTaskSpecificGet(protocol), FSlot(slot)
{
    const std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x0A, slot);
    SetPayload(r.data(), uint32_t(r.size()));
}

bool TVfhCarvexMcTaskCommunicatorTypeGet::IsExpectedReply(const TVfhMcReply& reply)
{
    return TVfhGildoranMcTaskSpecificGet::IsExpectedReply(reply) && reply.DataLength > 4 && reply.Data[4] == FSlot;
}

bool TVfhCarvexMcTaskCommunicatorTypeGet::ProcessReply(const TVfhMcReply& reply)
{
    FType = LoadLE16(reply.Data + 6);
    FVersion = LoadBE16(reply.Data + 8);
    return true;
}

TVfhCarvexMcTaskStateGet::TVfhCarvexMcTaskStateGet(TVfhGildoranMcProtocol* protocol, uint8_t target)
    : TVfhGildoranMcTaskSpecificGet(protocol), FTarget(target)
{
    const std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x10, target);
    SetPayload(r.data(), uint32_t(r.size()));
}

bool TVfhCarvexMcTaskStateGet::IsExpectedReply(const TVfhMcReply& reply)
{
    return TVfhGildoranMcTaskSpecificGet::IsExpectedReply(reply) && reply.DataLength > 4 && reply.Data[4] == FTarget;
}

bool TVfhCarvexMcTaskStateGet::ProcessReply(const TVfhMcReply& reply)
{
    FStates.Clear();
    return TVfhCarvexMcProtocol::DecodeStateReply(reply.Data, reply.DataLength, FTarget, FStates);
}

// ---------------------------------------------------------------------------
// Transit

uint32_t VfhCarvexRemoteImageSize(uint16_t type)
{
    switch (type) {
    case 45: case 81: return 768;
    case 48: return 7814;
    case 67: return 704;
    case 84: return 2728;
    case 85: return 6882;
    case 86: return 23397;
    case 97: return 2673;
    case 144: return 2244;
    case 147: return 12334;
    case 148: return 3685;
    case 262: return 2728;
    case 265: return 1485;
    case 266: return 10454;
    default: return 0;
    }
}

TVfhCarvexMcTaskTransitTypeGet::TVfhCarvexMcTaskTransitTypeGet(TVfhGildoranMcProtocol* protocol, uint16_t busId)
    : TVfhGildoranMcTaskTransitGet(protocol, busId, 1)
{
}

TVfhCarvexMcTaskTransitTypeGet::TVfhCarvexMcTaskTransitTypeGet(TVfhGildoranMcProtocol* protocol,
                                                               const TVfhNativeSerial& serial)
    : TVfhGildoranMcTaskTransitGet(protocol, serial, 1)
{
}

bool TVfhCarvexMcTaskTransitTypeGet::ProcessTransitReply(const uint8_t* data, uint32_t)
{
    FType = LoadLE16(data);
    std::memcpy(FRemoteSerial.data(), data + 4, 6);
    return true;
}

TVfhCarvexMcTaskTransitEepromGet::TVfhCarvexMcTaskTransitEepromGet(TVfhGildoranMcProtocol* protocol, uint16_t busId,
                                                                   const TVfhNativeSerial* serial, uint32_t address,
                                                                   uint32_t count, uint8_t* destination)
    : TVfhGildoranMcTaskTransitGet(protocol, busId, serial, 3), FCount(count), FDestination(destination)
{
    VFC_ASSERT(count >= 1 && count < 256 && address <= 0xFFFF);
    const uint8_t args[3] = {uint8_t(address), uint8_t(address >> 8), uint8_t(count)};
    AppendInner(args, 3);
}

bool TVfhCarvexMcTaskTransitEepromGet::ProcessTransitReply(const uint8_t* data, uint32_t)
{
    std::memcpy(FDestination, data, FCount);
    return true;
}

TVfhCarvexMcTaskTransitEepromGetEx::TVfhCarvexMcTaskTransitEepromGetEx(TVfhGildoranMcProtocol* protocol, uint16_t busId,
                                                                       const TVfhNativeSerial* serial, uint32_t address,
                                                                       uint32_t count, uint32_t pageSize)
    : TVfhMcTaskBlock(2), FData(count)
{
    const uint32_t max = std::min<uint32_t>(255, protocol->GetMaxPayload() - VfhCarvexTransitReadOverhead);
    TVfhGildoranMemoryChunks c(address, count, pageSize, max);
    while (c.Next())
        FList.push_back(
            new TVfhCarvexMcTaskTransitEepromGet(protocol, busId, serial, c.Address, c.Length, FData.data() + c.Offset));
    SetTasks(FList.data(), int(FList.size()));
}

TVfhCarvexMcTaskTransitEepromDownload::TVfhCarvexMcTaskTransitEepromDownload(TVfhGildoranMcProtocol* protocol,
                                                                             uint16_t busId, uint32_t pageSize)
    : TVfhMcTaskBlock(2), FProtocol(protocol), FBusId(busId), FBySerial(false), FPageSize(pageSize)
{
    FList.reserve(2);
    FList.push_back(new TVfhCarvexMcTaskTransitTypeGet(protocol, busId));
    SetTasks(FList.data(), 1);
}

TVfhCarvexMcTaskTransitEepromDownload::TVfhCarvexMcTaskTransitEepromDownload(TVfhGildoranMcProtocol* protocol,
                                                                             const TVfhNativeSerial& serial,
                                                                             uint32_t pageSize)
    : TVfhMcTaskBlock(2), FProtocol(protocol), FBySerial(true), FSerial(serial), FPageSize(pageSize)
{
    FList.reserve(2);
    FList.push_back(new TVfhCarvexMcTaskTransitTypeGet(protocol, serial));
    SetTasks(FList.data(), 1);
}

const std::vector<uint8_t>& TVfhCarvexMcTaskTransitEepromDownload::Data() const
{
    static const std::vector<uint8_t> None;
    if (FList.size() < 2 || FList[1]->State() != vfhTaskSucceeded) return None;
    return static_cast<TVfhCarvexMcTaskTransitEepromGetEx*>(FList[1])->Data();
}

uint16_t TVfhCarvexMcTaskTransitEepromDownload::RemoteType() const
{
    return static_cast<const TVfhCarvexMcTaskTransitTypeGet*>(FList[0])->RemoteType();
}

TVfhNativeSerial TVfhCarvexMcTaskTransitEepromDownload::RemoteSerial() const
{
    return static_cast<const TVfhCarvexMcTaskTransitTypeGet*>(FList[0])->RemoteSerial();
}

void TVfhCarvexMcTaskTransitEepromDownload::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    if (child != FList[0] || FList.size() > 1) return;
    const uint16_t type = static_cast<TVfhCarvexMcTaskTransitTypeGet*>(child)->RemoteType();
    const uint32_t size = VfhCarvexRemoteImageSize(type);
    if (size == 0) {
        LogArgs({"Unknown type of device: ", int(type)}, VfhLogError);
        verdict = vfhTaskFailed;
        return;
    }
    FList.push_back(new TVfhCarvexMcTaskTransitEepromGetEx(FProtocol, FBusId, FBySerial ? &FSerial : nullptr, 0, size,
                                                           FPageSize));
    SetTasks(FList.data(), 2);
}

TVfhCarvexMcTaskTransitEepromSet::TVfhCarvexMcTaskTransitEepromSet(TVfhGildoranMcProtocol* protocol, uint16_t busId,
                                                                   const TVfhNativeSerial* serial, uint32_t address,
                                                                   const uint8_t* data, uint32_t count,
                                                                   bool moreFollows)
    : TVfhGildoranMcTaskTransit(protocol, busId, serial, 5), FAddress(address), FCount(count)
{
    VFC_ASSERT(count < 256 && address <= 0xFFFF);
    const uint8_t args[4] = {uint8_t(moreFollows ? 1 : 0), uint8_t(address), uint8_t(address >> 8), uint8_t(count)};
    AppendInner(args, 4);
    AppendInner(data, count);
}

TVfhCarvexMcTaskTransitEepromCrcGet::TVfhCarvexMcTaskTransitEepromCrcGet(TVfhGildoranMcProtocol* protocol,
                                                                         uint16_t busId, const TVfhNativeSerial* serial)
    : TVfhGildoranMcTaskTransitGet(protocol, busId, serial, 9)
{
}

bool TVfhCarvexMcTaskTransitEepromCrcGet::ProcessTransitReply(const uint8_t* data, uint32_t)
{
    FCrc = LoadLE16(data);
    return true;
}

TVfhCarvexMcTaskTransitEepromCommit::TVfhCarvexMcTaskTransitEepromCommit(TVfhGildoranMcProtocol* protocol,
                                                                         uint16_t busId, const TVfhNativeSerial* serial)
    : TVfhGildoranMcTaskTransit(protocol, busId, serial, 6)
{
}

TVfhCarvexMcTaskTransitArm::TVfhCarvexMcTaskTransitArm(TVfhGildoranMcProtocol* protocol, uint16_t busId,
                                                       const TVfhNativeSerial* serial, uint8_t value)
    : TVfhGildoranMcTaskTransit(protocol, busId, serial, 12)
{
    AppendInner(&value, 1);
}

std::vector<std::pair<uint32_t, uint32_t>> TVfhCarvexMcTaskTransitEepromSetEx2::Plan(
    const std::vector<uint8_t>& oldImage, const std::vector<uint8_t>& newImage, uint32_t start, bool differencesOnly,
    uint32_t pageSize, uint32_t max)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    auto cut = [&](uint32_t from, uint32_t length) {
        TVfhGildoranMemoryChunks c(start + from, length, pageSize, max);
        while (c.Next()) out.emplace_back(c.Address, c.Length);
    };
    const uint32_t n = uint32_t(newImage.size());
    if (!differencesOnly || oldImage.size() != newImage.size()) {
        cut(0, n);
        return out;
    }
    for (uint32_t i = 0; i < n;) {
        if (oldImage[i] == newImage[i]) {
            ++i;
            continue;
        }
        uint32_t j = i;
        while (j < n && oldImage[j] != newImage[j]) ++j;
        cut(i, j - i);
        i = j;
    }
    return out;
}

TVfhCarvexMcTaskTransitEepromSetEx2::TVfhCarvexMcTaskTransitEepromSetEx2(TVfhGildoranMcProtocol* protocol,
                                                                         uint16_t busId, const TVfhNativeSerial* serial,
                                                                         uint32_t start, std::vector<uint8_t> oldImage,
                                                                         std::vector<uint8_t> newImage,
                                                                         uint32_t pageSize)
    : TVfhMcTaskBlock(0), FProtocol(protocol), FBusId(busId), FBySerial(serial != nullptr),
      FSerial(serial ? *serial : TVfhNativeSerial{}), FStart(start), FOld(std::move(oldImage)),
      FNew(std::move(newImage)), FPageSize(pageSize)
{
    FList.push_back(new TVfhCarvexMcTaskTransitEepromCrcGet(protocol, busId, serial));
    SetTasks(FList.data(), 1);
}

void TVfhCarvexMcTaskTransitEepromSetEx2::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    if (child == FList[0]) {
        if (FList.size() > 1) return;
        auto* crc = static_cast<TVfhCarvexMcTaskTransitEepromCrcGet*>(child);
        const bool same = crc->State() == vfhTaskSucceeded && FOld.size() == FNew.size() &&
                          TVfcHashCrc16::Instance().Calculate(FOld.data(), uint32_t(FOld.size())) == crc->Crc();
        const uint32_t max = FProtocol->GetMaxPayload() - VfhCarvexTransitWriteOverhead;
        const auto plan = Plan(FOld, FNew, FStart, same, FPageSize, std::min<uint32_t>(max, 255));
        const TVfhNativeSerial* serial = FBySerial ? &FSerial : nullptr;
        std::vector<TVfhMcTask*> list = FList;
        for (size_t i = 0; i < plan.size(); ++i)
            list.push_back(new TVfhCarvexMcTaskTransitEepromSet(FProtocol, FBusId, serial, plan[i].first,
                                                                FNew.data() + (plan[i].first - FStart), plan[i].second,
                                                                i + 1 < plan.size()));
        // The block still points at the old list while it takes the new one.
        SetTasks(list.data(), int(list.size()));
        FList = std::move(list);
        return;
    }
    auto* write = static_cast<TVfhCarvexMcTaskTransitEepromSet*>(child);
    if (write->State() != vfhTaskSucceeded) {
        // Running on would report a partly written image as written.
        verdict = vfhTaskFailed;
        return;
    }
    const uint32_t offset = write->Address() - FStart;
    if (FOld.size() < offset + write->Count()) FOld.resize(offset + write->Count());
    std::copy(FNew.begin() + offset, FNew.begin() + offset + write->Count(), FOld.begin() + offset);
}

TVfhCarvexMcTaskTransitEepromUpload::TVfhCarvexMcTaskTransitEepromUpload(
    TVfhGildoranMcProtocol* protocol, uint16_t expectedType, const TVfhNativeSerial& expectedSerial, uint16_t busId,
    uint32_t start, std::vector<uint8_t> oldImage, std::vector<uint8_t> newImage, uint32_t pageSize)
    : TVfhMcTaskBlock(2), FExpectedType(expectedType), FExpectedSerial(expectedSerial)
{
    FList = {new TVfhCarvexMcTaskTransitTypeGet(protocol, busId),
             new TVfhCarvexMcTaskTransitEepromSetEx2(protocol, busId, nullptr, start, std::move(oldImage),
                                                     std::move(newImage), pageSize),
             new TVfhCarvexMcTaskTransitEepromCommit(protocol, busId, nullptr)};
    SetTasks(FList.data(), 3);
}

TVfhCarvexMcTaskTransitEepromUpload::TVfhCarvexMcTaskTransitEepromUpload(
    TVfhGildoranMcProtocol* protocol, uint16_t expectedType, const TVfhNativeSerial& serial, uint32_t start,
    std::vector<uint8_t> oldImage, std::vector<uint8_t> newImage, uint32_t pageSize)
    : TVfhMcTaskBlock(2), FExpectedType(expectedType), FExpectedSerial(serial)
{
    FList = {new TVfhCarvexMcTaskTransitTypeGet(protocol, serial),
             new TVfhCarvexMcTaskTransitEepromSetEx2(protocol, 0, &serial, start, std::move(oldImage),
                                                     std::move(newImage), pageSize),
             new TVfhCarvexMcTaskTransitEepromCommit(protocol, 0, &serial)};
    SetTasks(FList.data(), 3);
}

const std::vector<uint8_t>& TVfhCarvexMcTaskTransitEepromUpload::Reference() const
{
    return static_cast<const TVfhCarvexMcTaskTransitEepromSetEx2*>(FList[1])->OldImage();
}

void TVfhCarvexMcTaskTransitEepromUpload::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    if (child != FList[0]) return;
    auto* type = static_cast<TVfhCarvexMcTaskTransitTypeGet*>(child);
    if (type->RemoteType() != FExpectedType) {
        Log("Remote device type mismatch", VfhLogError);
        verdict = vfhTaskFailed;
    } else if (type->RemoteSerial() != FExpectedSerial) {
        Log("Remote device serial mismatch", VfhLogError);
        verdict = vfhTaskFailed;
    }
}

// ---------------------------------------------------------------------------
// State polling

TVfhCarvexMcTaskStatePublish::TVfhCarvexMcTaskStatePublish(TVfhGildoranMcProtocol* protocol)
    : TVfhMcTaskBlock({new TVfhCarvexMcTaskStateGet(protocol, VfhCarvexSelf)}, 2)
{
}

void TVfhCarvexMcTaskStatePublish::ChildFinished(TVfhMcTask* child, uint8_t&)
{
    auto* get = static_cast<TVfhCarvexMcTaskStateGet*>(child);
    PublishSourceStates(get->LocalConnection()->Device(), FCurrent, get->States());
}

TVfhCarvexMcTaskStatePoll::TVfhCarvexMcTaskStatePoll(TVfhGildoranMcProtocol* protocol, uint32_t intervalMs)
    : TVfhMcTaskLoop(new TVfhMcTaskBlock({new TVfhCarvexMcTaskStatePublish(protocol), new TVfhMcTaskDelay(intervalMs)}, 2),
                     2)
{
}

TVfhCarvexMcTaskConnection::TVfhCarvexMcTaskConnection(TVfhGildoranMcProtocol* protocol, uint32_t intervalMs)
    : TVfhMcTaskBlock({new TVfhGildoranMcTaskTypeGet(protocol, true), new TVfhCarvexMcTaskStatePoll(protocol, intervalMs)},
                      2)
{
}

void TVfhCarvexMcTaskConnection::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    if (child != Task(0)) return;
    auto* type = static_cast<TVfhGildoranMcTaskTypeGet*>(child);
    if (type->Type() != type->DeviceType()) verdict = vfhTaskFailed;
}

// ---------------------------------------------------------------------------
// Call statistics

TVfhCarvexMcTaskCallStatisticsGet::TVfhCarvexMcTaskCallStatisticsGet(
    TVfhGildoranMcProtocol* protocol, uint8_t page, std::vector<TVfhCarvexMcCallStatisticsRecord>* records)
    : TVfhGildoranMcTask(protocol), FPage(page), FRecords(records)
{
}

bool TVfhCarvexMcTaskCallStatisticsGet::IsExpectedReply(const TVfhMcReply& reply)
{
    return reply.DataLength >= 3 && reply.Data[0] == 0xC1 && reply.Data[1] == 1 && reply.Data[2] == VfhCarvexSelf;
}

void TVfhCarvexMcTaskCallStatisticsGet::PrepareRequest(uint8_t& verdict)
{
    SetRequest({0xC0, FPage, VfhCarvexSelf});
    TVfhGildoranMcTask::PrepareRequest(verdict);
}

bool TVfhCarvexMcTaskCallStatisticsGet::ProcessReply(const TVfhMcReply& reply)
{
    FMore = reply.Data[3] != 0;
    // Only whole records; a reply of 4 to 19 bytes carries none.
    for (uint32_t i = 4; i + 16 <= reply.DataLength; i += 16) {
        TVfhCarvexMcCallStatisticsRecord r;
        TVfhCarvexMcProtocol::DecodeCallStatistics(reply.Data + i, r);
        FRecords->push_back(r);
    }
    return true;
}

void TVfhCarvexMcTaskCallStatisticsGet::Resetting(TVfhMcTaskState previous)
{
    if (previous == vfhTaskSucceeded) FPage = 1;
    TVfhGildoranMcTask::Resetting(previous);
}

TVfhCarvexMcTaskCallStatisticsGetEx::TVfhCarvexMcTaskCallStatisticsGetEx(TVfhGildoranMcProtocol* protocol)
    : TVfhMcTaskLoop(new TVfhCarvexMcTaskCallStatisticsGet(protocol, 2, &Records), 2)
{
}

// ---------------------------------------------------------------------------
// Firmware

TVfhCarvexMcTaskFirmwareUpdateStart::TVfhCarvexMcTaskFirmwareUpdateStart(TVfhGildoranMcProtocol* protocol, uint8_t line)
    : TVfhGildoranMcTask(protocol)
{
    const std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x19, line);
    SetPayload(r.data(), uint32_t(r.size()));
}

TVfhCarvexMcTaskFirmwareUpdateData::TVfhCarvexMcTaskFirmwareUpdateData(TVfhGildoranMcProtocol* protocol, uint8_t line,
                                                                       uint32_t offset, const uint8_t* data,
                                                                       uint32_t length)
    : TVfhGildoranMcTask(protocol)
{
    std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x1A, line);
    r.insert(r.end(), {uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16)});
    SetPayload(r.data(), uint32_t(r.size()));
    AppendRequest(data, length);
}

TVfhCarvexMcTaskFirmwareUpdateCrc::TVfhCarvexMcTaskFirmwareUpdateCrc(TVfhGildoranMcProtocol* protocol, uint8_t line,
                                                                     uint16_t crc)
    : TVfhGildoranMcTask(protocol)
{
    std::vector<uint8_t> r = VfhCarvexHeader(DeviceType(), 0x1B, line);
    r.insert(r.end(), {uint8_t(crc), uint8_t(crc >> 8)});
    SetPayload(r.data(), uint32_t(r.size()));
}

TVfhCarvexMcTaskFirmwareUpdateStartEx::TVfhCarvexMcTaskFirmwareUpdateStartEx(TVfhGildoranMcProtocol* protocol,
                                                                             uint8_t line, uint32_t timeLimitMs)
    : TVfhMcTaskLoop(new TVfhCarvexMcTaskFirmwareUpdateStart(protocol, line), 1), FLimitMs(timeLimitMs)
{
}

bool TVfhCarvexMcTaskFirmwareUpdateStartEx::ShouldRepeat()
{
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (!FStarted) {
        FStarted = true;
        FStart = now;
    }
    return now - FStart < int64_t(FLimitMs);
}

void TVfhCarvexMcTaskFirmwareUpdateStartEx::Resetting(TVfhMcTaskState previous)
{
    FStarted = false;
    TVfhMcTaskLoop::Resetting(previous);
}

std::vector<TVfhMcTask*> TVfhCarvexMcTaskFirmwareUpdate::Build(TVfhGildoranMcProtocol* protocol, uint8_t line,
                                                               const TVfhNativeMdFirmware& firmware,
                                                               uint32_t timeLimitMs, uint32_t pageSize)
{
    const TVfhNativeMdFirmwareBlock& block = firmware.GetBlock(0);
    const TVfhGildoranFirmwareChunks chunks(block, pageSize, protocol->GetMaxPayload() - 9);
    std::vector<TVfhMcTask*> list{new TVfhCarvexMcTaskFirmwareUpdateStartEx(protocol, line, timeLimitMs),
                                  new TVfhCarvexMcTaskFirmwareUpdateData(protocol, line, block.Address,
                                                                         block.Data.data(), chunks.HeaderLength)};
    // The data follows the header in the card's address space: its pages are
    // counted from there, so that no block crosses a page of the card.
    const uint32_t header = chunks.HeaderLength;
    TVfhGildoranMemoryChunks c(block.Address + header, uint32_t(block.Data.size()) - header, pageSize,
                               protocol->GetMaxPayload() - 9);
    while (c.Next())
        list.push_back(new TVfhCarvexMcTaskFirmwareUpdateData(protocol, line, c.Address,
                                                              block.Data.data() + header + c.Offset, c.Length));
    list.push_back(new TVfhCarvexMcTaskFirmwareUpdateCrc(protocol, line, chunks.Crc));
    return list;
}

TVfhCarvexMcTaskFirmwareUpdate::TVfhCarvexMcTaskFirmwareUpdate(TVfhGildoranMcProtocol* protocol, uint8_t line,
                                                               const TVfhNativeMdFirmware& firmware,
                                                               uint32_t timeLimitMs, uint32_t pageSize)
    : TVfhMcTaskBlock(Build(protocol, line, firmware, timeLimitMs, pageSize), 2)
{
}

// ---------------------------------------------------------------------------
// Log

TVfhCarvexMcTaskLogGet::TVfhCarvexMcTaskLogGet(TVfhGildoranMcProtocol* protocol, uint32_t* index, uint8_t kind,
                                               bool eventOnly)
    : TVfhGildoranMcTask(protocol), FIndex(index), FKind(kind), FEventOnly(eventOnly)
{
}

void TVfhCarvexMcTaskLogGet::PrepareRequest(uint8_t& verdict)
{
    const uint32_t i = *FIndex;
    SetRequest({uint8_t(FKind == 0 ? 0x93 : 0xDB), uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)});
    TVfhGildoranMcTask::PrepareRequest(verdict);
}

void TVfhCarvexMcTaskLogGet::DecodeRecords(const uint8_t* reply, uint32_t length, uint8_t kind, bool eventOnly,
                                           TVfhNativeMcLogRecords& records, uint32_t& count)
{
    const uint32_t size = kind == 0 ? 20 : 27;
    count = 0;
    // A reply too short for its head holds no records (the task's minimum
    // reply length keeps such replies away; the decoder does not rely on it).
    if (length < 6) return;
    count = (length - 6) / size; // whole records only
    uint32_t running = LoadLE32(reply + 2);
    for (uint32_t k = 0; k < count; ++k, ++running) {
        const uint8_t* p = reply + 6 + k * size;
        TVfhNativeMcLogRecord r;
        TVfhCarvexMcProtocol::DecodeEventRecord(p, r, nullptr, eventOnly);
        if (r.Code == 0) continue;
        if (kind == 1) {
            if (r.Value40 == 0) r.Value40 = running;
            for (int b = 0; b < 6; ++b) r.Serial[b] = p[25 - b];
            r.Flags |= r.HasSerial;
            r.Value10 = p[26];
            r.Flags |= r.HasValue10;
        }
        records.push_back(r);
    }
}

bool TVfhCarvexMcTaskLogGet::ProcessReply(const TVfhMcReply& reply)
{
    TVfhNativeMcLogRecords records;
    uint32_t count = 0;
    DecodeRecords(reply.Data, reply.DataLength, FKind, FEventOnly, records, count);
    FMore = reply.Data[1] != 0 && count > 0;
    *FIndex += count;
    if (!records.empty()) TVfhMcEvent::Post<TVfhNativeMcEventLogPublish>(LocalConnection(), this, std::move(records));
    return true;
}

TVfhCarvexMcTaskLogGetEx::TVfhCarvexMcTaskLogGetEx(TVfhGildoranMcProtocol* protocol, uint32_t* index, uint8_t kind,
                                                   bool eventOnly)
    : TVfhMcTaskLoop(new TVfhCarvexMcTaskLogGet(protocol, index, kind, eventOnly), 2)
{
}

TVfhCarvexMcTaskLogGetExRegardlessVersion::TVfhCarvexMcTaskLogGetExRegardlessVersion(TVfhGildoranMcProtocol* protocol,
                                                                                     uint32_t* index, bool eventOnly)
    : TVfhMcTaskBlock(0), FProtocol(protocol), FIndex(index), FEventOnly(eventOnly)
{
    FList.reserve(2);
    FList.push_back(new TVfhCarvexMcTaskLogGet(protocol, index, 1, eventOnly));
    SetTasks(FList.data(), 1);
}

void TVfhCarvexMcTaskLogGetExRegardlessVersion::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    if (child != FList[0]) {
        verdict = child->State(); // the loop's end state is the block's
        return;
    }
    auto* first = static_cast<TVfhCarvexMcTaskLogGet*>(child);
    if (first->State() == vfhTaskSucceeded) {
        if (!first->More()) {
            verdict = vfhTaskSucceeded;
            return;
        }
        FList.push_back(new TVfhCarvexMcTaskLogGetEx(FProtocol, FIndex, 1, FEventOnly));
    } else if (first->Refused() && first->RefusalReason() == 5) {
        // A device that does not know the newer form: the older one, whose
        // records carry no event-only distinction.
        FList.push_back(new TVfhCarvexMcTaskLogGetEx(FProtocol, FIndex, 0, false));
    } else {
        verdict = vfhTaskFailed;
        return;
    }
    SetTasks(FList.data(), 2);
}

void TVfhCarvexMcTaskLogGetExRegardlessVersion::Resetting(TVfhMcTaskState previous)
{
    TVfhMcTaskBlock::Resetting(previous);
    if (FList.size() > 1 && State() != vfhTaskCancelled) {
        SetTasks(FList.data(), 1);
        FList.resize(1);
    }
}

TVfhCarvexMcTaskLogGetExRegardlessPresence::TVfhCarvexMcTaskLogGetExRegardlessPresence(TVfhGildoranMcProtocol* protocol,
                                                                                       uint32_t* index, bool eventOnly)
    : TVfhMcTaskBlock(2), FProtocol(protocol), FIndex(index), FEventOnly(eventOnly)
{
    FList.reserve(2);
    FList.push_back(new TVfhGildoranMcTaskStateGet(protocol, false));
    SetTasks(FList.data(), 1);
}

void TVfhCarvexMcTaskLogGetExRegardlessPresence::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    if (child != FList[0]) return;
    uint32_t position = 0;
    if (!static_cast<TVfhGildoranMcTaskStateGet*>(child)->FindLogPosition(position)) {
        Log("Cannot find log id", VfhLogError);
        verdict = vfhTaskFailed;
        return;
    }
    if (position == *FIndex) {
        if (FList.size() > 1) verdict = vfhTaskSucceeded;
        return;
    }
    if (position < *FIndex) *FIndex = 0;
    if (FList.size() == 1) {
        FList.push_back(new TVfhCarvexMcTaskLogGetExRegardlessVersion(FProtocol, FIndex, FEventOnly));
        SetTasks(FList.data(), 2);
    }
}

void TVfhCarvexMcTaskLogGetExRegardlessPresence::Resetting(TVfhMcTaskState previous)
{
    TVfhMcTaskBlock::Resetting(previous);
    if (FList.size() > 1 && State() != vfhTaskCancelled) {
        SetTasks(FList.data(), 1);
        FList.resize(1);
    }
}

// ---------------------------------------------------------------------------
// Communicators

TVfhCarvexMcTaskCommunicatorsPublish::TVfhCarvexMcTaskCommunicatorsPublish(TVfhGildoranMcProtocol* protocol)
    : TVfhMcTaskBlock(0), FProtocol(protocol)
{
    FList.reserve(16);
    for (uint8_t slot = 0; slot < 16; slot += 2) FList.push_back(new TVfhCarvexMcTaskCommunicatorTypeGet(protocol, slot));
    SetTasks(FList.data(), 8);
}

void TVfhCarvexMcTaskCommunicatorsPublish::ChildFinished(TVfhMcTask* child, uint8_t&)
{
    if (child == FList[7] && FList.size() == 8) {
        Reconcile();
        for (int i = 0; i < 8; ++i) {
            auto* read = static_cast<TVfhCarvexMcTaskCommunicatorTypeGet*>(FList[size_t(i)]);
            if (read->State() == vfhTaskSucceeded && read->CommunicatorType() != 0)
                FList.push_back(new TVfhCarvexMcTaskStateGet(FProtocol, read->Slot()));
        }
        if (FList.size() > 8) SetTasks(FList.data(), int(FList.size()));
    }
    if (child == FList.back()) Publish();
}

void TVfhCarvexMcTaskCommunicatorsPublish::Reconcile()
{
    auto* receiver = static_cast<TVfhNativeMcDevice*>(static_cast<TVfhMcProtocolTask*>(FList[0])->LocalConnection()->Device());
    std::vector<TVfhCarvexMcCommunicator*> existing;
    for (TVfhMcObjectExternalOwned* o : receiver->DeviceManager()->Objects())
        if (o->InheritsFrom(TVfhCarvexMcCommunicator::StaticClassInfo()) && o->IsAlive() &&
            static_cast<TVfhCarvexMcCommunicator*>(o)->Receiver() == receiver)
            existing.push_back(static_cast<TVfhCarvexMcCommunicator*>(o));
    bool matched[8] = {};
    for (TVfhCarvexMcCommunicator* c : existing) {
        bool confirmed = false;
        for (int i = 0; i < 8; ++i) {
            auto* read = static_cast<TVfhCarvexMcTaskCommunicatorTypeGet*>(FList[size_t(i)]);
            if (read->State() != vfhTaskSucceeded || read->Slot() != c->Slot()) continue;
            const uint16_t type = read->CommunicatorType() == 0 ? EmptySlotType : read->CommunicatorType();
            if (type == c->Type() && !matched[i]) {
                matched[i] = true;
                confirmed = true;
                TVfhNativeMcDevice::SetVersion(c, read->Version());
            }
        }
        if (!confirmed) TVfhMcEvent::Post<TVfhMcEventInstanceForceFinalize>(c);
    }
    for (int i = 0; i < 8; ++i) {
        auto* read = static_cast<TVfhCarvexMcTaskCommunicatorTypeGet*>(FList[size_t(i)]);
        if (read->State() != vfhTaskSucceeded || matched[i]) continue;
        const uint16_t type = read->CommunicatorType() == 0 ? EmptySlotType : read->CommunicatorType();
        auto* created = McNew<TVfhCarvexMcCommunicator>(receiver, read->Slot(), type);
        TVfhNativeMcDevice::SetVersion(created, read->Version());
    }
}

void TVfhCarvexMcTaskCommunicatorsPublish::Publish()
{
    auto merged = TVfhNativeMcSourceStateArray::InitCapacity16();
    TVfhMcDevice* receiver = static_cast<TVfhMcProtocolTask*>(FList[0])->LocalConnection()->Device();
    for (size_t i = 8; i < FList.size(); ++i)
        if (FList[i]->State() == vfhTaskSucceeded)
            for (const auto& s : static_cast<TVfhCarvexMcTaskStateGet*>(FList[i])->States()) merged.Add(s);
    PublishSourceStates(receiver, FCurrent, merged);
}

void TVfhCarvexMcTaskCommunicatorsPublish::Resetting(TVfhMcTaskState previous)
{
    TVfhMcTaskBlock::Resetting(previous);
    if (FList.size() > 8 && State() != vfhTaskCancelled) {
        SetTasks(FList.data(), 8);
        FList.resize(8);
    }
}

TVfhCarvexMcTaskCommunicatorsPoll::TVfhCarvexMcTaskCommunicatorsPoll(TVfhGildoranMcProtocol* protocol,
                                                                     uint32_t intervalMs)
    : TVfhMcTaskLoop(
          new TVfhMcTaskBlock({new TVfhCarvexMcTaskCommunicatorsPublish(protocol), new TVfhMcTaskDelay(intervalMs)}, 2), 2)
{
}

TVfhCarvexMcTaskTransitEepromSetEx::TVfhCarvexMcTaskTransitEepromSetEx(TVfhGildoranMcProtocol* protocol, uint16_t busId,
                                                                       const TVfhNativeSerial* serial, uint32_t address,
                                                                       const uint8_t* data, uint32_t count,
                                                                       uint32_t pageSize)
    : TVfhMcTaskBlock(2)
{
    const uint32_t max = std::min<uint32_t>(255, protocol->GetMaxPayload() - VfhCarvexTransitWriteOverhead);
    TVfhGildoranMemoryChunks c(address, count, pageSize, max);
    while (c.Next())
        FList.push_back(new TVfhCarvexMcTaskTransitEepromSet(protocol, busId, serial, c.Address, data + c.Offset, c.Length,
                                                             c.Offset + c.Length < count));
    SetTasks(FList.data(), int(FList.size()));
}

TVfhCarvexMcTaskTransitFirmwareUpload::TVfhCarvexMcTaskTransitFirmwareUpload(
    TVfhGildoranMcProtocol* protocol, uint16_t busId, const TVfhNativeSerial* serial,
    const TVfhHarvelFirmwareSource& source, uint8_t modeIndex, uint16_t value, uint8_t flagIndex)
    : TVfhGildoranMcTaskTransit(protocol, busId, serial, 7)
{
    std::vector<uint8_t> args;
    TVfhHarvelMcProtocol::WriteFirmwareSource(args, source, modeIndex, value, flagIndex);
    AppendInner(args.data(), uint32_t(args.size()));
}

TVfhCarvexMcTaskTransitStateGet::TVfhCarvexMcTaskTransitStateGet(TVfhGildoranMcProtocol* protocol,
                                                                 const TVfhNativeSerial& serial)
    : TVfhGildoranMcTaskTransit(protocol, serial, 11)
{
}

} // namespace Vek
