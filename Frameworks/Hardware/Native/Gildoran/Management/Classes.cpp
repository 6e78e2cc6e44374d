/*
 * Translates between the byte messages of a gildoran device and the program's records: settings,
 * states, announcements, user codes and logs. HandleMessage picks a branch by the first byte; the
 * branch parses the rest, posts the result as an event and acknowledges, and bytes that cannot be
 * parsed as a whole are left unacknowledged. The parsers write to the caller's output and keep
 * nothing in the object; where one returns false, the output may already hold the items before the
 * bad one. Records tell through Flags which of their fields carry a value, and the encoders and
 * the comparison go by those flags.
 */
#include "Frameworks/Hardware/Native/Gildoran/Management/Classes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Hardware/Native/Conventional/Management/DeviceDateTime.h"

namespace Vek {

// Writes two upper-case digits per byte without separators: the bytes 0x3E, 0x01 become "3E01". A
// length of 0 gives an empty string.
std::string VfhHexText(const uint8_t* data, uint32_t length)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size_t(length) * 2);
    for (uint32_t i = 0; i < length; ++i) {
        text += Digits[data[i] >> 4];
        text += Digits[data[i] & 0x0F];
    }
    return text;
}

// Adds states and clears none, so several calls on one record add up. An empty list still sets
// HasStates, which says that the states are known even if none is on.
void VfhSetStates(TVfhNativeMcSourceState& state, std::initializer_list<uint32_t> members)
{
    state.Flags |= TVfhNativeMcSourceState::HasStates;
    for (uint32_t m : members) state.SetState(m, true);
}

// ---------------------------------------------------------------------------
// Initial settings

namespace {

// Cuts the text to the field and fills the rest with zeros, so nothing of a longer earlier text
// remains. With a capacity of 4, "vek" gives three letters, one zero and length 3. The capacity
// must not exceed 255, or the length would not fit its byte.
void SetText(uint8_t* field, uint8_t& length, uint32_t capacity, const uint8_t* bytes, size_t size)
{
    const size_t n = std::min<size_t>(size, capacity);
    std::memcpy(field, bytes, n);
    std::memset(field + n, 0, capacity - n);
    length = static_cast<uint8_t>(n);
}

void SetText(uint8_t* field, uint8_t& length, uint32_t capacity, const std::string& text)
{
    SetText(field, length, capacity, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Goes by the stored length and not by a closing zero, because a text that fills its field has
// none.
std::string GetText(const uint8_t* field, uint8_t length) { return std::string(reinterpret_cast<const char*>(field), length); }

} // namespace

void SetInitialSettingsDescriptor2(TVfhGildoranInitialSettings& s, uint8_t value) { SetFlagged(s, s.Descriptor2, value, s.HasDescriptor2); }
void SetInitialSettingsGateway(TVfhGildoranInitialSettings& s, uint32_t value) { SetFlagged(s, s.Gateway, value, s.HasGateway); }
void SetInitialSettingsHeartBeatPeriod(TVfhGildoranInitialSettings& s, uint16_t seconds) { SetFlagged(s, s.HeartBeatPeriod, seconds, s.HasHeartBeat); }
void SetInitialSettingsAddress(TVfhGildoranInitialSettings& s, uint32_t value) { SetFlagged(s, s.Address, value, s.HasAddress); }
void SetInitialSettingsSubnetMask(TVfhGildoranInitialSettings& s, uint32_t value) { SetFlagged(s, s.SubnetMask, value, s.HasMask); }
// Both ports share one flag because they travel together in descriptor 16; neither can be set or
// sent without the other.
void SetInitialSettingsPorts(TVfhGildoranInitialSettings& s, uint16_t incoming, uint16_t outgoing)
{
    s.IncomingPort = incoming;
    s.OutgoingPort = outgoing;
    s.Flags |= s.HasPorts;
}
// A text longer than MaxMagicString is cut without notice. An empty text still sets the flag, so
// it is sent as a descriptor of length 0.
void SetInitialSettingsMagicString(TVfhGildoranInitialSettings& s, const std::string& text)
{
    SetText(s.MagicString, s.MagicStringLength, s.MaxMagicString, text);
    s.Flags |= s.HasMagicString;
}
void SetInitialSettingsServer1(TVfhGildoranInitialSettings& s, uint32_t value) { SetFlagged(s, s.Server1, value, s.HasServer1); }
void SetInitialSettingsServer2(TVfhGildoranInitialSettings& s, uint32_t value) { SetFlagged(s, s.Server2, value, s.HasServer2); }
void SetInitialSettingsServerPort(TVfhGildoranInitialSettings& s, uint16_t value) { SetFlagged(s, s.ServerPort, value, s.HasServerPort); }
void SetInitialSettingsSetupMode(TVfhGildoranInitialSettings& s, bool value) { SetFlagged(s, s.SetupMode, value ? 1 : 0, s.HasSetupMode); }
void SetInitialSettingsAccessPoint(TVfhGildoranInitialSettings& s, const std::string& text)
{
    SetText(s.AccessPoint, s.AccessPointLength, s.MaxShortText, text);
    s.Flags |= s.HasAccessPoint;
}
void SetInitialSettingsAccessPointLogin(TVfhGildoranInitialSettings& s, const std::string& text)
{
    SetText(s.Login, s.LoginLength, s.MaxShortText, text);
    s.Flags |= s.HasLogin;
}
void SetInitialSettingsAccessPointPassword(TVfhGildoranInitialSettings& s, const std::string& text)
{
    SetText(s.Password, s.PasswordLength, s.MaxShortText, text);
    s.Flags |= s.HasPassword;
}
void SetInitialSettingsAccountPrefix(TVfhGildoranInitialSettings& s, int16_t value) { SetFlagged(s, s.AccountPrefix, value, s.HasAccountPrefix); }
std::string GetInitialSettingsAccessPoint(const TVfhGildoranInitialSettings& s)
{
    return GetText(s.AccessPoint, s.AccessPointLength);
}
std::string GetInitialSettingsAccessPointLogin(const TVfhGildoranInitialSettings& s)
{
    return GetText(s.Login, s.LoginLength);
}
std::string GetInitialSettingsAccessPointPassword(const TVfhGildoranInitialSettings& s)
{
    return GetText(s.Password, s.PasswordLength);
}
std::string GetInitialSettingsMagicString(const TVfhGildoranInitialSettings& s)
{
    return GetText(s.MagicString, s.MagicStringLength);
}

// Writes each marked field as descriptor number, length byte and data, in the fixed order below
// and not by ascending number. The serial and descriptors 9 and 10 are read by
// DecodeInitialSettings but not written here. A heartbeat of 90 seconds becomes 15, 2, 0x5A, 0x00.
std::vector<uint8_t> TVfhGildoranMcProtocol::EncodeInitialSettings(const TVfhGildoranInitialSettings& s)
{
    std::vector<uint8_t> out;
    // The length goes out as one byte. The callers below pass 0, 1, 2, 4 or a uint8_t text length,
    // so the cast loses nothing.
    auto put = [&](uint8_t descriptor, const uint8_t* data, uint32_t length) {
        out.push_back(descriptor);
        out.push_back(static_cast<uint8_t>(length));
        out.insert(out.end(), data, data + length);
    };
    auto put32 = [&](uint8_t descriptor, uint32_t v) {
        uint8_t b[4];
        StoreLE32(b, v);
        put(descriptor, b, 4);
    };
    auto put16 = [&](uint8_t descriptor, uint16_t v) {
        uint8_t b[2];
        StoreLE16(b, v);
        put(descriptor, b, 2);
    };
    const uint32_t f = s.Flags;
    if (f & s.HasDescriptor2) put(2, &s.Descriptor2, 1);
    if (f & s.HasAddress) put32(4, s.Address);
    if (f & s.HasMask) put32(5, s.SubnetMask);
    // The incoming port comes first, both low byte first: 5000 and 5001 give 16, 4, 0x88, 0x13,
    // 0x89, 0x13.
    if (f & s.HasPorts) {
        uint8_t b[4];
        StoreLE16(b, s.IncomingPort);
        StoreLE16(b + 2, s.OutgoingPort);
        put(16, b, 4);
    }
    if (f & s.HasServer1) put32(14, s.Server1);
    if (f & s.HasServer2) put32(17, s.Server2);
    if (f & s.HasGateway) put32(13, s.Gateway);
    if (f & s.HasHeartBeat) put16(15, s.HeartBeatPeriod);
    if (f & s.HasMagicString) put(11, s.MagicString, s.MagicStringLength);
    // Sent as descriptor 8 without data, whereas a report carries the mode in the single byte of
    // descriptor 1. A null pointer with length 0 inserts an empty range.
    if (f & s.HasSetupMode) put(8, nullptr, 0);
    if (f & s.HasAccessPoint) put(23, s.AccessPoint, s.AccessPointLength);
    if (f & s.HasLogin) put(25, s.Login, s.LoginLength);
    if (f & s.HasPassword) put(24, s.Password, s.PasswordLength);
    if (f & s.HasServerPort) put16(26, s.ServerPort);
    // The cast keeps the bit pattern, so -1 goes out as 0xFF, 0xFF, and the decoder's cast back to
    // int16_t restores it.
    if (f & s.HasAccountPrefix) put16(27, static_cast<uint16_t>(s.AccountPrefix));
    return out;
}

// Walks descriptors of number, length and data. Lengths that do not fit the input end the walk
// with false, since the next descriptor could not be found. An unknown number or a wrong size is
// logged and skipped, and the walk goes on. Whatever apply was given before a failure stays
// applied. Empty input returns true. The log may be empty, but both other functions are called and
// must be set.
bool DecodeDescriptors(const uint8_t* data, uint32_t length, const TVfhDecodeLog& log,
                       const std::function<int(uint8_t tag, uint32_t size)>& expectedSize,
                       const std::function<void(uint8_t tag, const uint8_t* p, uint32_t size)>& apply)
{
    auto say = [&](const std::string& line, uint8_t level) {
        if (log) log(line, level);
    };
    uint32_t i = 0;
    while (i < length) {
        const uint8_t tag = data[i];
        if (i + 1 >= length) {
            say("Unexpected end of packet. Descriptor: " + std::to_string(tag), VfhLogError);
            return false;
        }
        const uint32_t size = data[i + 1];
        // Cannot go below zero, because the check above has made sure that both the number and the
        // length byte are there.
        const uint32_t available = length - i - 2;
        if (size > available) {
            say("Unexpected end of packet. Descriptor: " + std::to_string(tag) + ", Required size: " +
                    std::to_string(size) + ", Available size: " + std::to_string(available),
                VfhLogError);
            return false;
        }
        const uint8_t* p = data + i + 2;
        // The position moves on before the checks, so that both continue statements go to the next
        // descriptor and do not loop on the same one.
        i += 2 + size;
        // A negative answer means that the number is unknown.
        const int expected = expectedSize(tag, size);
        if (expected < 0) {
            say("Unexpected descriptor: " + std::to_string(tag), VfhLogRetry);
            continue;
        }
        if (size != static_cast<uint32_t>(expected)) {
            say("Unexpected size of data. Descriptor: " + std::to_string(tag) + ", Size: " + std::to_string(size),
                VfhLogRetry);
            continue;
        }
        apply(tag, p, size);
    }
    return true;
}

// Adds to what s already holds: fields without a descriptor in the input keep their value and
// flag, and a descriptor that comes twice leaves its last value. When the result is false, s has
// the fields read so far.
bool TVfhGildoranMcProtocol::DecodeInitialSettings(TVfhGildoranInitialSettings& s, const uint8_t* data,
                                                   uint32_t length, const TVfhDecodeLog& log)
{
    auto expectedSize = [](uint8_t tag, uint32_t size) -> int {
        switch (tag) {
        case 1: case 2: return 1;
        case 4: case 5: case 13: case 14: case 16: case 17: return 4;
        case 6: return 6;
        case 9: case 10: case 15: case 26: case 27: return 2;
        // Texts may have any length, so their own size is returned as the expected one and the
        // size check passes.
        case 11: case 23: case 24: case 25: return static_cast<int>(size);
        default: return -1;
        }
    };
    // Reads p without checks of its own. It is called only when the size equals the one from
    // expectedSize, so LoadLE32, for example, has its four bytes.
    auto apply = [&s](uint8_t tag, const uint8_t* p, uint32_t size) {
        switch (tag) {
        // Any value other than 1 counts as off, but the flag is set either way: the mode has been
        // reported.
        case 1: s.SetupMode = p[0] == 1 ? 1 : 0; s.Flags |= s.HasSetupMode; break;
        case 2: s.Descriptor2 = p[0]; s.Flags |= s.HasDescriptor2; break;
        case 4: s.Address = LoadLE32(p); s.Flags |= s.HasAddress; break;
        case 5: s.SubnetMask = LoadLE32(p); s.Flags |= s.HasMask; break;
        case 13: s.Gateway = LoadLE32(p); s.Flags |= s.HasGateway; break;
        case 14: s.Server1 = LoadLE32(p); s.Flags |= s.HasServer1; break;
        case 16:
            s.IncomingPort = LoadLE16(p);
            s.OutgoingPort = LoadLE16(p + 2);
            s.Flags |= s.HasPorts;
            break;
        case 17: s.Server2 = LoadLE32(p); s.Flags |= s.HasServer2; break;
        case 6: std::memcpy(s.Serial.data(), p, 6); s.Flags |= s.HasSerial; break;
        case 9: s.Descriptor9 = LoadLE16(p); s.Flags |= s.HasDescriptor9; break;
        case 10: s.Descriptor10 = LoadLE16(p); s.Flags |= s.HasDescriptor10; break;
        case 15: s.HeartBeatPeriod = LoadLE16(p); s.Flags |= s.HasHeartBeat; break;
        case 26: s.ServerPort = LoadLE16(p); s.Flags |= s.HasServerPort; break;
        case 27: s.AccountPrefix = static_cast<int16_t>(LoadLE16(p)); s.Flags |= s.HasAccountPrefix; break;
        // Texts longer than their field are cut to it: the record never overruns.
        case 11: SetText(s.MagicString, s.MagicStringLength, s.MaxMagicString, p, size); s.Flags |= s.HasMagicString; break;
        case 23: SetText(s.AccessPoint, s.AccessPointLength, s.MaxShortText, p, size); s.Flags |= s.HasAccessPoint; break;
        case 24: SetText(s.Password, s.PasswordLength, s.MaxShortText, p, size); s.Flags |= s.HasPassword; break;
        case 25: SetText(s.Login, s.LoginLength, s.MaxShortText, p, size); s.Flags |= s.HasLogin; break;
        }
    };
    return DecodeDescriptors(data, length, log, expectedSize, apply);
}

// Clears the flags of wanted fields that the device reports with the same value, so that the flags
// left in wanted are what still has to be sent. If address and heartbeat are wanted and just the
// address matches, HasHeartBeat stays and the result is false. The field values themselves are not
// changed.
bool TVfhGildoranMcProtocol::CompareInitialSettings(TVfhGildoranInitialSettings& wanted,
                                                    const TVfhGildoranInitialSettings& reported, bool restrict)
{
    using S = TVfhGildoranInitialSettings;
    // Computed once before any flag is cleared, so the comparisons below do not affect each other.
    const uint32_t common = wanted.Flags & reported.Flags;
    // With restrict, fields the device did not report are dropped. Without it they stay marked,
    // because their value in the device is unknown.
    if (restrict) wanted.Flags = common;
    auto same = [&](uint32_t flag, bool equal) {
        if ((common & flag) && equal) wanted.Flags &= ~flag;
    };
    // The lengths are compared first, so memcmp covers the used bytes of both fields and the
    // filling is left out.
    auto sameText = [](const uint8_t* a, uint8_t na, const uint8_t* b, uint8_t nb) {
        return na == nb && std::memcmp(a, b, na) == 0;
    };
    const S& w = wanted;
    const S& r = reported;
    same(S::HasDescriptor2, w.Descriptor2 == r.Descriptor2);
    same(S::HasGateway, w.Gateway == r.Gateway);
    same(S::HasHeartBeat, w.HeartBeatPeriod == r.HeartBeatPeriod);
    same(S::HasAddress, w.Address == r.Address);
    same(S::HasMask, w.SubnetMask == r.SubnetMask);
    same(S::HasPorts, w.IncomingPort == r.IncomingPort && w.OutgoingPort == r.OutgoingPort);
    same(S::HasSerial, w.Serial == r.Serial);
    same(S::HasMagicString, sameText(w.MagicString, w.MagicStringLength, r.MagicString, r.MagicStringLength));
    same(S::HasServer1, w.Server1 == r.Server1);
    same(S::HasServer2, w.Server2 == r.Server2);
    same(S::HasSetupMode, w.SetupMode == r.SetupMode);
    same(S::HasDescriptor9, w.Descriptor9 == r.Descriptor9);
    same(S::HasDescriptor10, w.Descriptor10 == r.Descriptor10);
    same(S::HasAccessPoint, sameText(w.AccessPoint, w.AccessPointLength, r.AccessPoint, r.AccessPointLength));
    same(S::HasLogin, sameText(w.Login, w.LoginLength, r.Login, r.LoginLength));
    same(S::HasPassword, sameText(w.Password, w.PasswordLength, r.Password, r.PasswordLength));
    same(S::HasServerPort, w.ServerPort == r.ServerPort);
    same(S::HasAccountPrefix, w.AccountPrefix == r.AccountPrefix);
    // A device that reports its setup mode as on ends the comparison with true, whatever
    // differences are still marked in wanted.
    if ((r.Flags & S::HasSetupMode) && r.SetupMode) return true;
    // In the other case a wanted setup mode is no longer asked for. A differing magic string keeps
    // its flag but does not count as a difference in the result.
    wanted.Flags &= ~uint32_t(S::HasSetupMode);
    return (wanted.Flags & ~uint32_t(S::HasMagicString)) == 0;
}

// ---------------------------------------------------------------------------
// State reports

namespace {

using TStates = TVfhNativeMcSourceStateArray;

// Use the reference only until the next record is added, as adding may move the array.
// ParseStateReport therefore remembers an index for the record it comes back to.
TVfhNativeMcSourceState& NewRecord(TStates& states, uint8_t kind, uint32_t number)
{
    TVfhNativeMcSourceState s;
    s.Init(kind, number);
    states.Add(s);
    return states[states.Count - 1];
}

// The sum is done in signed 32 bits because most results are negative: 20 gives -73 and 31 gives
// -51. Anything above 31 is held at -51.
int32_t SignalLevel(uint8_t s) { return std::min(2 * int32_t(s) - 113, -51); }

// Items of `bits` bits packed from the least significant bits upward.
bool ReadPacked(const uint8_t* data, uint32_t length, uint32_t& i, uint32_t bits,
                const std::function<void(uint32_t index, uint8_t item)>& each)
{
    // Reads a count byte and then the items. The position i belongs to the caller and ends up
    // behind the block. bits must divide 8, as 1, 2 and 4 do, so that no item crosses a byte
    // border.
    if (i >= length) return false;
    const uint32_t count = data[i++];
    // Rounds up to whole bytes: five items of two bits are 10 bits, and (10 + 7) / 8 gives 2
    // bytes.
    const uint32_t bytes = (count * bits + 7) / 8;
    // Checked before the first call of each, so a block cut short adds no records.
    if (bytes > length - i) return false;
    const uint32_t perByte = 8 / bits;
    for (uint32_t n = 0; n < count; ++n) {
        const uint8_t byte = data[i + n / perByte];
        // With two bits, item 3 is in bits 6 and 7 of the first byte and item 4 in bits 0 and 1 of
        // the second.
        each(n, static_cast<uint8_t>((byte >> ((n % perByte) * bits)) & ((1u << bits) - 1)));
    }
    i += bytes;
    return true;
}

// Handles the content of one tagged block, n bytes at d without tag and length. A false result
// makes ParseStateReport fail as a whole, so it is kept for blocks too short or of a wrong shape;
// an unknown tag is logged and passed over, since its length is known.
bool ParseTagged(const uint8_t* d, uint32_t n, uint8_t tag, TStates& states)
{
    switch (tag) {
    case 26: {
        if (n == 0) return true;
        // The first byte numbers the first item, and one byte per item follows: the data 5, a, b
        // describe items 5 and 6. The block may also be empty.
        const uint32_t first = d[0];
        for (uint32_t k = 1; k < n; ++k) {
            const uint8_t b = d[k];
            auto& r = NewRecord(states, 3, first + k - 1);
            static const uint32_t Base[4] = {1, 0, 2, 3};
            // The low two bits choose one base state and the higher bits add to it: 0x05 picks
            // Base[1], state 0, and adds state 29.
            VfhSetStates(r, {Base[b & 3]});
            if (b & 0x04) r.SetState(29, true);
            if (b & 0x08) r.SetState(11, true);
            if (b & 0x10) r.SetState(4, true);
            if (b & 0x20) r.SetState(9, true);
            if (b & 0x40) r.SetState(27, true);
            if (b & 0x80) r.SetState(6, true);
        }
        return true;
    }
    case 27: {
        if (n == 0) return false;
        // The upper five bits of the first byte are the number of mask bytes that follow, so 0x08
        // stands for one. The block must be longer than that number because the first byte is not
        // counted in it.
        const uint32_t count = d[0] >> 3;
        if (n <= count) return false;
        // The mask has 32 bits, so at most four bytes go into it and the shift stays below 32;
        // further bytes are accepted but not read.
        const uint32_t used = std::min<uint32_t>(count, 4);
        uint32_t mask = 0;
        for (uint32_t k = 0; k < used; ++k) mask |= uint32_t(d[1 + k]) << (8 * k);
        // A record appears only for a set bit. A cleared bit yields no record, so it does not
        // report the state as ended.
        if (mask & 1) VfhSetStates(NewRecord(states, 5, 0), {7});
        if (mask & 2) VfhSetStates(NewRecord(states, 4, 0), {7});
        return true;
    }
    case 28: {
        // One number byte and then pairs, so n must be odd. A length of 1 is valid and gives no
        // records.
        if (n == 0 || n % 2 == 0) return false;
        const uint32_t first = d[0];
        for (uint32_t k = 1; k + 1 < n; k += 2) {
            const uint8_t b = d[k];
            const uint8_t v = d[k + 1];
            // k moves in steps of two: k = 1 belongs to item first, k = 3 to first + 1.
            auto& r = NewRecord(states, 2, first + (k - 1) / 2);
            r.Flags |= r.HasStates;
            // The order counts, because bits can be set together: 0x0A has to meet the first test
            // to get both 33 and 35, otherwise it would end as 4 and 35.
            if ((b & 8) && (b & 2)) VfhSetStates(r, {33, 35});
            else if (b & 8) VfhSetStates(r, {4, 35});
            else if (b & 2) VfhSetStates(r, {33});
            else if (b & 1) VfhSetStates(r, {4});
            else if (b & 4) VfhSetStates(r, {34});
            if (b & 0x40) r.SetState(32, true);
            else if (b & 0x10) r.SetState(11, true);
            else if (b & 0x80) {
                r.SetState(11, true);
                r.SetState(29, true);
            }
            // If none of the tests above set a state, bit 0x20 decides between 0 and 36, so the
            // record does not leave here without a state.
            bool empty = true;
            for (uint8_t x : r.States) empty = empty && x == 0;
            if (empty) r.SetState((b & 0x20) ? 0 : 36, true);
            if (v) {
                r.Extra = v;
                r.Flags |= r.HasExtra;
            }
        }
        return true;
    }
    case 31: {
        // Byte 0 is the number and bytes 2 to 5 the value, low byte first; byte 1 is not read.
        if (n < 6) return false;
        auto& r = NewRecord(states, 16, d[0]);
        r.Value32a = uint32_t(d[2]) + uint32_t(d[3]) * 0x100 + uint32_t(d[4]) * 0x10000 + uint32_t(d[5]) * 0x1000000;
        r.Flags |= r.HasValue32a;
        return true;
    }
    case 32: {
        if (n < 2) return false;
        for (uint32_t k = 1; k < n; ++k) {
            const uint8_t b = d[k];
            auto& r = NewRecord(states, 12, d[0] + k - 1);
            // Bit 0x80 must be set for the two low bits to count. Without it the item gets state
            // 23 whatever else the byte holds, and bit 2 wins over bit 1.
            if (!(b & 0x80)) VfhSetStates(r, {23});
            else if (b & 2) VfhSetStates(r, {7});
            else if (b & 1) VfhSetStates(r, {22});
            else VfhSetStates(r, {0});
        }
        return true;
    }
    case 33: {
        // Gives exactly five records, of the kinds 1, 6, 5, 4 and 13, all from the flag byte d[0]
        // and three value bytes.
        if (n < 4) return false;
        const uint8_t b0 = d[0];
        VfhSetStates(NewRecord(states, 1, 0), {uint32_t((b0 & 1) ? 1 : 0)});
        VfhSetStates(NewRecord(states, 6, 0), {uint32_t((b0 & 2) ? 6 : 0)});
        VfhSetStates(NewRecord(states, 5, 0), {uint32_t((b0 & 4) ? 7 : 0)});
        {
            static const uint32_t Battery[4] = {0, 8, 27, 7};
            auto& r = NewRecord(states, 4, 0);
            // Bits 3 and 4 are the index: 0x10 gives 2 and so state 27.
            VfhSetStates(r, {Battery[(b0 >> 3) & 3]});
            r.Value32a = d[2];
            r.Flags |= r.HasValue32a;
        }
        {
            auto& r = NewRecord(states, 13, 0);
            const uint32_t code = (b0 >> 5) & 3;
            // Bit 0x80 comes before the two-bit code. Code 3 without that bit adds no state, and
            // the record then carries its two values alone.
            if (b0 & 0x80) VfhSetStates(r, {9});
            else if (code == 0) VfhSetStates(r, {27});
            else if (code == 1) VfhSetStates(r, {8});
            else if (code == 2) VfhSetStates(r, {0});
            // The byte is signed and is widened with its sign: 0xFB is -5 and is stored as
            // 0xFFFFFFFB, so a reader has to cast Value32a back to int32_t.
            r.Value32a = static_cast<uint32_t>(int32_t(int8_t(d[3])));
            r.Value32b = static_cast<uint32_t>(int32_t(int8_t(d[1])));
            r.Flags |= r.HasValue32a | r.HasValue32b;
        }
        return true;
    }
    case 34: {
        if (n > 0 && d[0] != 0) {
            auto& r = NewRecord(states, 0, 0);
            VfhSetStates(r, {37});
            SetStateText(r, d, n);
        }
        return true;
    }
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "Unknown state descriptor received %u", unsigned(tag));
        LogMessage(0, std::string(text) + " " + VfhHexText(d, n));
        return true;
    }
    }
}

} // namespace

// Reads a row of codes, each followed by data of a length that only the code tells. An unknown
// code therefore ends the parse with false, as the next one cannot be located. indexed says
// whether codes 0 and 1 carry a number byte before their five data bytes. Records found before a
// failure stay in states, and the callers in this class do not publish them.
bool TVfhGildoranMcProtocol::ParseStateReport(const uint8_t* data, uint32_t length, TStates& states, bool indexed)
{
    // Codes 5, 6, 14 and 15 all describe the device and share one record, made at the first need.
    // Its index is kept because a reference might not survive the records added in between.
    int32_t device = -1;
    auto deviceRecord = [&]() -> TVfhNativeMcSourceState& {
        if (device < 0) {
            NewRecord(states, 0, 0);
            device = states.Count - 1;
        }
        return states[device];
    };
    uint32_t i = 0;
    while (i < length) {
        const uint8_t code = data[i++];
        const uint32_t left = length - i;
        const uint8_t* p = data + i;
        switch (code) {
        case 0:
        case 1: {
            const uint32_t need = indexed ? 6 : 5;
            if (left < need) return false;
            auto& r = NewRecord(states, 10, indexed ? p[0] : 0);
            std::memcpy(r.AuxStates, p + (indexed ? 1 : 0), 5);
            r.Flags |= r.HasAuxStates;
            i += need;
            break;
        }
        case 2: {
            // The order of the tests matters: left - 1 would wrap round if left were 0.
            if (left < 1 || left - 1 < p[0]) return false;
            static const uint32_t Base[4] = {1, 0, 28, 3};
            for (uint32_t k = 0; k < p[0]; ++k) {
                const uint8_t b = p[1 + k];
                auto& r = NewRecord(states, 1, k);
                VfhSetStates(r, {Base[b & 3]});
                if (b & 4) r.SetState(29, true);
            }
            i += 1 + p[0];
            break;
        }
        case 3: {
            // Three bytes are needed and passed over, but just the first two are read, one for
            // each of the records 0 and 1.
            if (left < 3) return false;
            for (uint32_t k = 0; k < 2; ++k) {
                const uint8_t b = p[k];
                auto& r = NewRecord(states, 9, k);
                r.Flags |= r.HasStates;
                if (b & 0x01) r.SetState(26, true);
                // This bit works the other way round: state 17 is set when 0x02 is clear.
                if (!(b & 0x02)) r.SetState(17, true);
                if (b & 0x40) r.SetState(11, true);
                if (b & 0x10) r.SetState(18, true);
                if (b & 0x20) r.SetState(19, true);
            }
            i += 3;
            break;
        }
        case 5: VfhSetStates(deviceRecord(), {20}); break;
        case 6: {
            if (left < 1) return false;
            auto& r = deviceRecord();
            // Stays -1 for a mode that is not listed. The device record is still made, but no
            // state is added and the parse goes on.
            int member = -1;
            switch (p[0]) {
            case 0: member = 13; break;
            case 1: member = 15; break;
            case 2: member = 23; break;
            case 4: member = 21; break;
            case 15: member = 12; break;
            case 17: member = 14; break;
            case 20: member = 16; break;
            case 21: member = 31; break;
            case 24: member = 38; break;
            }
            if (member >= 0) VfhSetStates(r, {uint32_t(member)});
            i += 1;
            break;
        }
        case 7: {
            if (left < 1) return false;
            const uint8_t b = p[0];
            VfhSetStates(NewRecord(states, 5, 0), {uint32_t(b == 1 ? 7 : b == 2 ? 8 : 0)});
            i += 1;
            break;
        }
        case 9:
        case 11:
        case 21: {
            const uint32_t bits = code == 9 ? 1 : code == 11 ? 4 : 2;
            const uint8_t kind = code == 9 ? 11 : code == 11 ? 12 : 14;
            // ReadPacked moves i past the count and the items itself, so this case does not add to
            // i as the others do.
            if (!ReadPacked(data, length, i, bits, [&](uint32_t index, uint8_t item) {
                    auto& r = NewRecord(states, kind, index);
                    r.Flags |= r.HasStates;
                    if (code == 9) {
                        if (item & 1) r.SetState(7, true);
                    } else if (code == 11) {
                        if (item & 1) r.SetState(22, true);
                        if (item & 2) r.SetState(7, true);
                    } else {
                        if (item == 1) r.SetState(18, true);
                        if (item == 2) r.SetState(19, true);
                    }
                }))
                return false;
            break;
        }
        case 14: VfhSetStates(deviceRecord(), {24}); break;
        case 15: {
            if (left < 4) return false;
            auto& r = deviceRecord();
            r.Value64 = LoadLE32(p);
            r.Flags |= r.HasValue64;
            i += 4;
            break;
        }
        case 16: {
            if (left < 1) return false;
            auto& r = NewRecord(states, 8, 0);
            // The level is negative and is stored as its bit pattern: 20 gives -73, held as
            // 0xFFFFFFB7.
            r.Value32a = static_cast<uint32_t>(SignalLevel(p[0]));
            r.Flags |= r.HasValue32a;
            i += 1;
            break;
        }
        case 17: VfhSetStates(NewRecord(states, 8, 0), {10}); break;
        case 18: {
            if (left < 2) return false;
            const uint8_t b = p[0];
            auto& r = NewRecord(states, 4, 0);
            // The highest of the three bits that is set decides; with none set the state is 0.
            VfhSetStates(r, {uint32_t((b & 4) ? 7 : (b & 2) ? 27 : (b & 1) ? 8 : 0)});
            // The byte counts in hundreds, so 37 is stored as 3700.
            r.Value32a = uint32_t(p[1]) * 100;
            r.Flags |= r.HasValue32a;
            i += 2;
            break;
        }
        case 20: {
            if (left < 4) return false;
            auto& r = NewRecord(states, 13, 0);
            r.Value32a = LoadLE16(p);
            r.Value32b = LoadLE16(p + 2);
            r.Flags |= r.HasValue32a | r.HasValue32b;
            i += 4;
            break;
        }
        case 22: {
            if (left < 1) return false;
            VfhSetStates(NewRecord(states, 6, 0), {uint32_t(p[0] ? 6 : 0)});
            i += 1;
            break;
        }
        case 23: {
            if (left < 2) return false;
            auto& r = NewRecord(states, 0, 0);
            // High byte first, unlike the LoadLE16 values of code 20: 1, 2 gives 258.
            r.Value16 = static_cast<uint16_t>(p[0] * 256 + p[1]);
            r.Flags |= r.HasValue16;
            i += 2;
            break;
        }
        case 24: {
            if (left < 1) return false;
            VfhSetStates(NewRecord(states, 15, p[0]), {30});
            i += 1;
            break;
        }
        case 25: {
            // Code 25 opens a list of tagged blocks that runs to the end of the report. No plain
            // code can follow it, hence the return after the loop.
            while (i < length) {
                const uint8_t tag = data[i];
                if (length - i < 2) return false;
                const uint32_t n = data[i + 1];
                if (n > length - i - 2) return false;
                if (!ParseTagged(data + i + 2, n, tag, states)) return false;
                i += 2 + n;
            }
            return true;
        }
        default: return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// State set

std::vector<uint8_t> TVfhGildoranMcProtocol::EncodeStateSet(const TVfhNativeMcSourceState* states, uint32_t count)
{
    // Turns wanted states into commands of two to three bytes put one after another. Records
    // without HasStates and of other kinds add nothing, so the result can be empty. Kind 12,
    // number 3 with state 22 gives 11, 3, 1.
    std::vector<uint8_t> out;
    for (uint32_t k = 0; k < count; ++k) {
        const TVfhNativeMcSourceState& s = states[k];
        if (!(s.Flags & s.HasStates)) continue;
        // Commands have one byte for the number, so only numbers up to 255 come through unchanged.
        const uint8_t n = static_cast<uint8_t>(s.Number);
        auto put = [&](std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); };
        switch (s.Kind) {
        case 0: {
            // Pairs of state and mode byte, the reverse of code 6 in ParseStateReport. State 23,
            // which that code can report, has no entry and so cannot be requested. The first state
            // found wins, so one record sends at most one mode.
            static const uint8_t Modes[][2] = {{12, 15}, {13, 0}, {14, 17}, {15, 1},
                                               {16, 20}, {21, 4}, {31, 21}, {38, 24}};
            for (const auto& m : Modes)
                if (s.HasState(m[0])) {
                    put({6, m[1]});
                    break;
                }
            // Independent of the mode: state 25 adds its own command with the low byte of
            // Value32a.
            if (s.HasState(25)) put({12, 5, static_cast<uint8_t>(s.Value32a)});
            break;
        }
        case 1:
            if (s.HasState(0)) put({2, n, 0});
            else if (s.HasState(29)) put({2, n, 1});
            break;
        case 9:
            if (s.HasState(0)) put({3, n, 5});
            else {
                // Both states may be requested at once and give two commands, but state 0 above
                // takes the place of both.
                if (s.HasState(18)) put({3, n, 3});
                if (s.HasState(19)) put({3, n, 4});
            }
            if (s.HasState(17)) put({3, n, 1});
            break;
        case 12:
            if (s.HasState(0)) put({11, n, 2});
            else if (s.HasState(22)) put({11, n, 1});
            break;
        default: break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Announce, user code, logs

bool TVfhGildoranMcProtocol::ParseAnnounce(const uint8_t* data, uint32_t length, TVfhNativeMcDeviceAnnouncement& a)
{
    // Reads tag, length and data. The first valid field of a kind wins: a repeated one, or one of
    // a wrong size, is skipped without failing. Only a length beyond the end returns false, and a
    // may then be partly filled.
    uint32_t i = 0;
    while (i < length) {
        const uint8_t tag = data[i];
        if (length - i < 2) return false;
        const uint32_t n = data[i + 1];
        if (n > length - i - 2) return false;
        const uint8_t* p = data + i + 2;
        using A = TVfhNativeMcDeviceAnnouncement;
        switch (tag) {
        case 1:
            if (n == 6 && !(a.Flags & A::HasSerial)) {
                TVfhNativeSerial serial;
                std::memcpy(serial.data(), p, 6);
                a.SetSerial(serial);
            }
            break;
        case 2:
            if (n == 2 && !(a.Flags & A::HasType)) a.SetType(LoadLE16(p));
            break;
        case 3:
            // The version is sent high byte first, while the type above is sent low byte first.
            if (n == 2 && !(a.Flags & A::HasVersion)) a.SetVersion(LoadBE16(p));
            break;
        case 4:
            if (!(a.Flags & A::HasText)) a.SetText(p, n);
            break;
        case 5:
            if (n == 1 && !(a.Flags & A::HasBusId)) a.SetBusId(p[0]);
            break;
        default: break;
        }
        i += 2 + n;
    }
    return true;
}

// Bytes 1 and 2 hold four decimal digits, two per byte, with the lower pair first: 0x34, 0x12
// gives 4 + 30 + 200 + 1000 = 1234. The highest code, 9999, fits 16 bits. On false, code is left
// as it was.
bool TVfhGildoranMcProtocol::DecodeUserCode(const uint8_t* m, uint32_t length, uint16_t& code)
{
    if (length <= 2) return false;
    // The first test checks the low digit; b < 0xA0 does the same for the high one.
    auto bcd = [](uint8_t b) { return (b & 0x0F) <= 9 && b < 0xA0; };
    if (!bcd(m[1]) || !bcd(m[2])) return false;
    code = static_cast<uint16_t>((m[1] & 0x0F) + (m[1] >> 4) * 10 + (m[2] & 0x0F) * 100 + (m[2] >> 4) * 1000);
    return true;
}

bool TVfhGildoranMcProtocol::ParseLogRecords(const uint8_t* data, uint32_t length, TVfhNativeMcLogRecords& records,
                                             int baseYear)
{
    records.clear();
    // A record takes at least 7 bytes, so this rounded-up quotient is enough for any input: 15
    // bytes reserve 3.
    records.reserve((length + 6) / 7);
    uint32_t i = 0;
    // Records vary in length: a code byte and six time bytes, then five more if the code's high
    // bit is set, then two or three more for certain codes. One wrong length would shift all that
    // follows, so a record cut short ends the parse with false.
    while (i < length) {
        TVfhNativeMcLogRecord r;
        uint8_t code = data[i++];
        if (length - i < 6) return false;
        r.Time = DecodeLogTime(data + i, baseYear);
        i += 6;
        if (code & 0x80) {
            if (length - i < 5) return false;
            std::memcpy(r.Value8, data + i, 5);
            r.Flags |= r.HasValue8;
            i += 5;
            // The high bit is only the mark for the five bytes. It has to go before the code is
            // compared with the ranges below and stored.
            code &= 0x7F;
        }
        if (code >= 59 && code <= 69) {
            if (length - i < 2) return false;
            r.Value2 = LoadBE16(data + i);
            r.Flags |= r.HasValue2;
            i += 2;
        } else if (code == 0x7E) {
            if (length - i < 3) return false;
            // The three bytes are stored in reverse order, as in ParseLogRecords11.
            r.Value200[0] = data[i + 2];
            r.Value200[1] = data[i + 1];
            r.Value200[2] = data[i];
            r.Flags |= r.HasValue200;
            i += 3;
        }
        r.Code = code + VfhGildoranCodeMark;
        records.push_back(r);
    }
    return true;
}

namespace {

// Codes whose five data bytes in an 11-byte record are kept as they are. The set shares no code
// with WordCode or 0x7E, so the order of the tests in ParseLogRecords11 does not change the
// result. Codes above 127 can occur because that format has no mark in the high bit.
bool FiveByteCode(uint8_t c)
{
    return c <= 29 || (c >= 54 && c <= 57) || c == 70 || c == 71 || (c >= 98 && c <= 121) || c == 130 || c == 131 ||
           c == 144 || c == 150;
}

bool WordCode(uint8_t c) { return (c >= 59 && c <= 69) || c == 141 || (c >= 157 && c <= 162); }

} // namespace

bool TVfhGildoranMcProtocol::ParseLogRecords11(const uint8_t* data, uint32_t length, TVfhNativeMcLogRecords& records,
                                               int baseYear)
{
    // A record is fixed at 11 bytes: Value4, the code, four bytes of packed time and five data
    // bytes whose use depends on the code. For a code in none of the groups the data bytes are
    // dropped. A rest is ignored, so 25 bytes give two records, and the result is true for any
    // length.
    records.clear();
    // Only whole records: a device sends nothing else, and a partial one
    // would be decoded from bytes past the message.
    const uint32_t count = length / 11;
    records.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* p = data + k * 11;
        TVfhNativeMcLogRecord r;
        r.Value4 = p[0];
        r.Flags |= r.HasValue4;
        const uint8_t code = p[1];
        r.Time = DecodePackedTime(p + 2, baseYear);
        if (code == 0x7E) {
            r.Value200[0] = p[8];
            r.Value200[1] = p[7];
            r.Value200[2] = p[6];
            r.Flags |= r.HasValue200;
        } else if (FiveByteCode(code)) {
            std::memcpy(r.Value8, p + 6, 5);
            r.Flags |= r.HasValue8;
        } else if (WordCode(code)) {
            r.Value2 = LoadBE16(p + 6);
            r.Flags |= r.HasValue2;
        }
        r.Code = code + VfhGildoranCodeMark;
        records.push_back(r);
    }
    return true;
}

bool TVfhGildoranMcProtocol::ParseLogReply(const uint8_t* reply, uint32_t length, TVfhNativeMcLogRecords& records,
                                           bool& more, int baseYear) const
{
    // Byte 0 tells the record format and byte 1 whether more is to come. more is already set when
    // the format turns out to be unknown or the records broken, but it is untouched for a reply
    // under two bytes.
    if (length < 2) return false;
    more = reply[1] != 0;
    if (reply[0] == 0x75) return ParseLogRecords(reply + 2, length - 2, records, baseYear);
    if (reply[0] == 0xC9) return ParseLogRecords11(reply + 2, length - 2, records, baseYear);
    return false;
}

// ---------------------------------------------------------------------------
// Messages

void TVfhGildoranMcProtocol::Acknowledge()
{
    const uint8_t ack = VfhGildoranAck;
    SendFrame(&ack, 1);
}

void TVfhGildoranMcProtocol::Refuse(uint8_t reason)
{
    const uint8_t refusal[2] = {VfhGildoranRefusal, reason};
    SendFrame(refusal, 2);
}

// Acknowledges a log once it has been dealt with. An empty one is acknowledged at once and
// reported as empty. Otherwise the acknowledgement waits for the callback, and if publishing fails
// none is sent, so the device is not told that its records were taken.
void TVfhGildoranMcProtocol::PublishLog(TVfhNativeMcLogRecords records)
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection) return;
    if (records.empty()) {
        AcknowledgeLog();
        TVfhMcEvent::Post<TVfhNativeMcEventLogEmpty>(connection->Device());
        return;
    }
    // The callback uses this, so the protocol must still exist when the event is finished.
    TVfhMcEvent::Post<TVfhNativeMcEventLogPublish>(connection, this, std::move(records),
                                                   [this](bool success, const std::string&) {
                                                       if (success) AcknowledgeLog();
                                                   });
}

// Messages the device sends by itself. What cannot be parsed is logged or dropped and gets no
// acknowledgement; the exception is a bad user code, which is answered with a refusal. Unknown
// message codes are ignored without an answer.
void TVfhGildoranMcProtocol::HandleMessage(const TVfhMcReply& reply)
{
    TVfhMcConnectionLocal* connection = Connection();
    // The handlers below use Connection() without a check and m[0] is read next, so both
    // conditions have to be met here.
    if (!connection || reply.DataLength == 0) return;
    const uint8_t* m = reply.Data;
    const uint32_t n = reply.DataLength;
    TVfhMcDevice* device = connection->Device();
    switch (m[0]) {
    case 0x3E: {
        uint16_t code = 0;
        if (DecodeUserCode(m, n, code)) {
            TVfhMcEvent::Post<TVfhGildoranMcEventUserCodeAnnouncement>(device, code);
            Acknowledge();
        } else {
            Refuse(0);
        }
        break;
    }
    case 0xB2: {
        auto states = TStates::InitCapacity16();
        if (!ParseStateReport(m + 1, n - 1, states, StationStateIndexed())) {
            LogMessage(0, "Corrupted gildoran state received " + VfhHexText(m, n));
            return;
        }
        // A report without records is valid: it is acknowledged, but no event is posted.
        if (states.Count > 0)
            TVfhMcEvent::Post<TVfhNativeMcEventSourceStatePublish>(
                device, uint8_t(1), std::vector<TVfhNativeMcSourceState>(states.begin(), states.end()));
        Acknowledge();
        break;
    }
    case 0xB4: Acknowledge(); break;
    case 0xCF: HandleStateBlocksByBus(m, n); break;
    case 0xD0: HandleLog11(m, n); break;
    case 0xE8: HandleStateBlocksBySerial(m, n); break;
    case 0xE9: {
        TVfhNativeMcDeviceAnnouncement a;
        if (!ParseAnnounce(m + 1, n - 1, a)) return;
        TVfhMcEvent::Post<TVfhNativeMcEventDeviceAnnounce>(device, a);
        Acknowledge();
        break;
    }
    default: break;
    }
}

// Blocks of bus id, size and report, one acknowledgement for all of them. A block that cannot be
// parsed ends the handling without an acknowledgement, although states from earlier blocks have
// already been posted. A device that gets the same message handled again would thus be reported
// twice.
void TVfhGildoranMcProtocol::HandleStateBlocksByBus(const uint8_t* m, uint32_t n)
{
    TVfhMcDevice* own = Connection()->Device();
    auto states = TStates::InitCapacity16();
    uint32_t i = 1;
    while (i < n) {
        // Short data is tested first, so that the size byte m[i + 1] is read only if it is there.
        if (n - i < 2 || m[i + 1] > n - i - 2) {
            LogMessage(0, "Corrupted gildoran state received " + VfhHexText(m, n));
            return;
        }
        const uint8_t busId = m[i];
        const uint32_t size = m[i + 1];
        const uint8_t* report = m + i + 2;
        i += 2 + size;
        // Bus id 0x7F stands for the device of this connection itself. A block for an unknown bus
        // id is passed over, and i already points to the next one.
        TVfhMcDevice* target = busId == 0x7F ? own : FindBusDevice(busId);
        if (!target) continue;
        states.Clear();
        if (!ParseStateReport(report, size, states, StationStateIndexed())) {
            LogMessage(0, "Corrupted gildoran state received " + VfhHexText(m, n));
            return;
        }
        if (states.Count > 0)
            TVfhMcEvent::Post<TVfhNativeMcEventSourceStatePublish>(
                target, uint8_t(1), std::vector<TVfhNativeMcSourceState>(states.begin(), states.end()));
    }
    Acknowledge();
}

// Like HandleStateBlocksByBus, but a block starts with a six-byte serial and a size byte. Here a
// report that cannot be parsed costs just its own block: the others are still handled and the
// message is acknowledged. Sizes that do not fit still end the handling without an
// acknowledgement.
void TVfhGildoranMcProtocol::HandleStateBlocksBySerial(const uint8_t* m, uint32_t n)
{
    TVfhMcDevice* own = Connection()->Device();
    auto states = TStates::InitCapacity16();
    uint32_t i = 1;
    while (i < n) {
        if (n - i < 7 || m[i + 6] > n - i - 7) {
            LogMessage(0, "Corrupted gildoran state received " + VfhHexText(m, n));
            return;
        }
        TVfhNativeSerial serial;
        std::memcpy(serial.data(), m + i, 6);
        const uint32_t size = m[i + 6];
        const uint8_t* report = m + i + 7;
        i += 7 + size;
        states.Clear();
        if (!ParseStateReport(report, size, states, StationStateIndexed())) continue;
        TVfhMcDevice* target = nullptr;
        // The class is checked before the cast, because the connection's device need not be a
        // native one; without it the own serial cannot be compared.
        auto* native = own->InheritsFrom(TVfhNativeMcDevice::StaticClassInfo()) ? static_cast<TVfhNativeMcDevice*>(own)
                                                                                 : nullptr;
        // The connection's own device is tried first and needs no device manager; other serials
        // are looked up there if there is one.
        if (native && native->Serial() == serial)
            target = own;
        else if (own->DeviceManager())
            target = TVfhNativeMcDevice::FindBySerial(own->DeviceManager(), serial);
        std::vector<TVfhNativeMcSourceState> list(states.begin(), states.end());
        if (target) {
            if (!list.empty()) TVfhMcEvent::Post<TVfhNativeMcEventSourceStatePublish>(target, uint8_t(1), std::move(list));
        } else {
            // A serial that belongs to no known device is announced together with its states. This
            // happens even with an empty list, whereas a known device without states gets no
            // event.
            TVfhNativeMcDeviceAnnouncement a;
            a.SetSerial(serial);
            TVfhMcEvent::Post<TVfhNativeMcEventDeviceAnnounce>(own, a, list.data(), uint32_t(list.size()));
        }
    }
    Acknowledge();
}

void TVfhGildoranMcProtocol::HandleLog11(const uint8_t* m, uint32_t n)
{
    TVfhNativeMcLogRecords records;
    // The length is tested first, since n - 2 would wrap round for a single byte. Byte 1 is not
    // used. With exactly two bytes there are no records, and PublishLog takes its branch for an
    // empty log.
    if (n < 2 || !ParseLogRecords11(m + 2, n - 2, records, kDeviceBaseYear)) {
        LogMessage(0, "Corrupted gildoran log received " + VfhHexText(m, n));
        return;
    }
    PublishLog(std::move(records));
}

} // namespace Vek
