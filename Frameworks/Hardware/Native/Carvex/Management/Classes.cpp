/*
 * Translates between the receiver's bytes and the program's records, and keeps a communicator
 * registered with its receiver. An incoming message goes through HandleMessage, which decodes the
 * event record inside it and publishes it as a log entry; DecodeEventRecord also posts events for
 * some record types, but only when given a connection. Bridge settings carry a flag for each
 * value, and setting, comparing, encoding and decoding all work on the flagged values only.
 * Multi-byte numbers are read and written low byte first.
 */
#include "Frameworks/Hardware/Native/Carvex/Management/Classes.h"

#include <algorithm>
#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Hardware/Native/Conventional/Management/DeviceDateTime.h"

namespace Vek {

namespace {

// Copies at most VfhCarvexMaxText bytes and returns the length after the cut. The terminator is
// written behind them, so the field needs room for one byte more than that. The cut counts bytes,
// so it may split a multi-byte character.
uint8_t CopyText(char* field, const std::string& text)
{
    const size_t n = std::min<size_t>(text.size(), VfhCarvexMaxText);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
    return static_cast<uint8_t>(n);
}

} // namespace

void TVfhCarvexMdAccount::SetText1(const std::string& text) { Text1Length = CopyText(Text1, text); }
void TVfhCarvexMdAccount::SetText2(const std::string& text) { Text2Length = CopyText(Text2, text); }

// Equal lengths are checked first, so one length serves both sides in memcmp. Bytes behind the
// terminator, perhaps left from a longer text, do not count.
bool TVfhCarvexMdAccount::SameSettings(const TVfhCarvexMdAccount& o) const noexcept
{
    return Value16a == o.Value16a && Value8 == o.Value8 && Value32 == o.Value32 && Value16b == o.Value16b &&
           Text1Length == o.Text1Length && Text2Length == o.Text2Length &&
           std::memcmp(Text1, o.Text1, Text1Length) == 0 && std::memcmp(Text2, o.Text2, Text2Length) == 0;
}

bool TVfhCarvexMdPhoneNumber::operator==(const TVfhCarvexMdPhoneNumber& o) const noexcept
{
    return Length == o.Length && std::memcmp(Text, o.Text, Length) == 0;
}

TVfhCarvexMdPhoneNumber MakePhoneNumber(const std::string& text)
{
    static const std::string Allowed = "0123456789#*+,TWtw";
    TVfhCarvexMdPhoneNumber number;
    // Each character must be a digit, one of # * + or a comma, or T or W in either case. An empty
    // text passes and gives length 0; an overlong one is cut by CopyText without notice.
    for (char c : text) VFC_ASSERT(Allowed.find(c) != std::string::npos);
    number.Length = CopyText(number.Text, text);
    return number;
}

// ---------------------------------------------------------------------------
// Bridge settings

void SetBridgeSettingsCommunicationTimeout(TVfhCarvexBridgeSettings& s, uint8_t seconds) { SetFlagged(s, s.CommunicationTimeout, seconds, s.HasCommunicationTimeout); }
void SetBridgeSettingsOptions(TVfhCarvexBridgeSettings& s, uint8_t options) { SetFlagged(s, s.Options, options, s.HasOptions); }
void SetBridgeSettingsProtocol(TVfhCarvexBridgeSettings& s, uint8_t protocol) { SetFlagged(s, s.Protocol, protocol, s.HasProtocol); }
// The setting travels in three bytes, so the value is cut to 24 bits here; otherwise a larger one
// could never compare equal to what is read back.
void SetBridgeSettingsBaudRate(TVfhCarvexBridgeSettings& s, uint32_t baudRate) { SetFlagged(s, s.BaudRate, baudRate & 0xFFFFFF, s.HasBaudRate); }
void SetBridgeSettingsHeartBeatPeriod(TVfhCarvexBridgeSettings& s, uint8_t seconds) { SetFlagged(s, s.HeartBeatPeriod, seconds, s.HasHeartBeatPeriod); }

// Reduces w to the settings that still differ from r by clearing flags; the values themselves
// stay. If w holds Options and BaudRate and r holds only the same Options, BaudRate remains
// flagged, unless restrict is set, which first drops whatever r does not hold.
void CompareBridgeSettings(TVfhCarvexBridgeSettings& w, const TVfhCarvexBridgeSettings& r, bool restrict)
{
    using S = TVfhCarvexBridgeSettings;
    // Only settings flagged on both sides are compared, since the value of an unflagged one means
    // nothing.
    const uint8_t common = w.Flags & r.Flags;
    if (restrict) w.Flags = common;
    auto same = [&](uint8_t flag, bool equal) {
        if ((common & flag) && equal) w.Flags &= uint8_t(~flag);
    };
    same(S::HasCommunicationTimeout, w.CommunicationTimeout == r.CommunicationTimeout);
    same(S::HasOptions, w.Options == r.Options);
    same(S::HasProtocol, w.Protocol == r.Protocol);
    same(S::HasBaudRate, w.BaudRate == r.BaudRate);
    same(S::HasHeartBeatPeriod, w.HeartBeatPeriod == r.HeartBeatPeriod);
}

// Writes each flagged setting as tag, length and value, and returns an empty vector when no flag
// is set. A baud rate of 115200, or 0x01C200, becomes 2, 3, 0x00, 0xC2, 0x01. Tags and lengths
// must match expectedSize in DecodeBridgeSettings.
std::vector<uint8_t> EncodeBridgeSettings(const TVfhCarvexBridgeSettings& s)
{
    std::vector<uint8_t> out;
    if (s.Flags & s.HasProtocol) out.insert(out.end(), {1, 1, s.Protocol});
    if (s.Flags & s.HasBaudRate)
        out.insert(out.end(), {2, 3, uint8_t(s.BaudRate), uint8_t(s.BaudRate >> 8), uint8_t(s.BaudRate >> 16)});
    if (s.Flags & s.HasHeartBeatPeriod) out.insert(out.end(), {3, 1, s.HeartBeatPeriod});
    if (s.Flags & s.HasOptions) out.insert(out.end(), {5, 1, s.Options});
    if (s.Flags & s.HasCommunicationTimeout) out.insert(out.end(), {6, 1, s.CommunicationTimeout});
    return out;
}

bool DecodeBridgeSettings(TVfhCarvexBridgeSettings& s, const uint8_t* data, uint32_t length, const TVfhDecodeLog& log)
{
    // Gives the value length for a tag, or -1 for one that is not known here, such as 4.
    auto expectedSize = [](uint8_t tag, uint32_t) -> int {
        if (tag < 1 || tag > 6 || tag == 4) return -1;
        return tag == 2 ? 3 : 1;
    };
    // Reads p without checking the length, so it depends on descriptors being passed on only with
    // the size expectedSize gave.
    auto apply = [&s](uint8_t tag, const uint8_t* p, uint32_t) {
        switch (tag) {
        case 1: SetBridgeSettingsProtocol(s, p[0]); break;
        case 2: SetBridgeSettingsBaudRate(s, p[0] | (p[1] << 8) | (p[2] << 16)); break;
        case 3: SetBridgeSettingsHeartBeatPeriod(s, p[0]); break;
        case 5: SetBridgeSettingsOptions(s, p[0]); break;
        case 6: SetBridgeSettingsCommunicationTimeout(s, p[0]); break;
        }
    };
    return DecodeDescriptors(data, length, log, expectedSize, apply);
}

// ---------------------------------------------------------------------------
// Protocol

void TVfhCarvexMcProtocol::DecodeEventRecord(const uint8_t* p, TVfhNativeMcLogRecord& r,
                                             TVfhMcConnectionLocal* connection, bool eventOnly)
{
    // Clears whatever the caller's record held, so flags set below belong to this record alone.
    // The record is 20 bytes long and p must point to all of them, as no length is passed.
    r = TVfhNativeMcLogRecord();
    const uint8_t line = p[0];
    const uint8_t channel = p[1];
    const uint16_t account = LoadLE16(p + 2);
    const uint8_t notification = p[4];
    const uint8_t t = p[5];
    const uint16_t value = LoadLE16(p + 6);
    r.Value2000 = channel == 7 ? 2 : channel == 8 ? 1 : channel == 10 ? 3 : 0;
    // Set for every channel, including those that map to 0.
    r.Flags |= r.HasValue2000;
    switch (t) {
    case 0x36:
        r.Code = value + VfhHarvelCodeMark;
        r.Value20 = LoadLE16(p + 8);
        r.Value1000 = LoadLE16(p + 10);
        r.Flags |= r.HasValue20 | r.HasValue1000;
        break;
    // The low byte of the value goes into the code: 5 gives 0x2005205.
    case 0x52: r.Code = 0x2000000 + t * 256u + (value & 0xFF); break;
    case 0x61: case 0x62: case 0x6A: case 0x6D: case 0x6E: case 0x6F:
        // Without a connection the record is only read and no event is posted.
        if (connection) {
            // The low byte holds the result, where 0x62 reports success as 0 and the other types
            // as 1. The high byte is passed on with the event.
            const bool success = t == 0x62 ? (value & 0xFF) == 0 : (value & 0xFF) == 1;
            uint8_t kind = 0;
            switch (t) {
            case 0x61: kind = 2; break;
            case 0x62: kind = 5; break;
            case 0x6A: kind = 0; break;
            case 0x6D: kind = 6; break;
            case 0x6E: kind = p[8] ? 4 : 3; break;
            case 0x6F: kind = 1; break;
            }
            TVfhMcEvent::Post<TVfhCarvexMcEventOutgoingTaskFinished>(connection->Device(), line, success, kind,
                                                                    uint8_t(value >> 8));
        }
        break;
    case 0x63: case 0x64: case 0x65: case 0x66: case 0x70:
        if (connection) {
            auto states = TVfhNativeMcSourceStateArray::InitCapacity16();
            // The state block starts at the value field and runs to the end of the record, 14
            // bytes in all, so it overlaps the bytes read as time below.
            const uint8_t* block = p + 6;
            const uint32_t size = 20 - 6;
            bool ok = false;
            switch (t) {
            case 0x63: ok = TVfhHarvelMcProtocol::DecodeStateGroups(block, size, states); break;
            case 0x64: ok = TVfhHarvelMcProtocol::DecodeStateOutputs(block, size, states); break;
            case 0x65: ok = TVfhHarvelMcProtocol::DecodeStateZones(block, size, states); break;
            case 0x66: ok = TVfhHarvelMcProtocol::DecodeStatePower(block, size, states); break;
            default: ok = TVfhHarvelMcProtocol::DecodeStateSignal(block, size, states); break;
            }
            if (ok)
                TVfhMcEvent::Post<TVfhCarvexMcEventRemoteStateNotified>(
                    connection, notification == 0, account,
                    std::vector<TVfhNativeMcSourceState>(states.begin(), states.end()));
        }
        break;
    // Types that set no code above, whether listed or not, get a general one below unless
    // eventOnly is set: type 3 becomes 0x2000300. With eventOnly their code stays 0.
    default: break;
    }
    // Event-only reading keeps the records that carry an event code of their own.
    if (r.Code == 0 && !eventOnly) r.Code = 0x2000000 + t * 256u;
    r.Time = DecodePackedTime(p + 12);
    r.Value40 = LoadLE32(p + 16);
    r.Flags |= r.HasValue40;
    // The account and the line are flagged by separate type lists that only partly overlap: 0x53
    // and 0x58 carry an account but no line, 0x56 a line but no account.
    if (t == 0x36 || (t >= 0x53 && t <= 0x55) || t == 0x57 || t == 0x58) {
        r.Value1 = account;
        r.Flags |= r.HasValue1;
    }
    if (t == 3 || t == 4 || t == 0x36 || (t >= 0x54 && t <= 0x57)) {
        r.Value4 = line;
        r.Flags |= r.HasValue4;
    }
}

// Appends the states found in a reply, in one layout for the receiver itself and another for any
// other target. States added before an error stay in the array when the result is false.
bool TVfhCarvexMcProtocol::DecodeStateReply(const uint8_t* reply, uint32_t length, uint8_t target,
                                            TVfhNativeMcSourceStateArray& states)
{
    // A member of -1 adds the state with none of its members set, which still reports that the
    // source was seen.
    auto add = [&](uint8_t kind, uint32_t number, int member) -> TVfhNativeMcSourceState& {
        TVfhNativeMcSourceState s;
        s.Init(kind, number);
        s.Flags |= s.HasStates;
        if (member >= 0) s.SetState(uint32_t(member), true);
        states.Add(s);
        return states[states.Count - 1];
    };
    if (target == VfhCarvexSelf) {
        if (length < 8 || reply[6] != 2) return false;
        const uint8_t b = reply[7];
        add(5, 1, (b & 1) ? 7 : -1);
        // Bits 1 and 2 form one number: 0 sets nothing, 1 sets member 8, 2 and 3 set member 7.
        // With b = 0x13 the number is 1, and bits 0 and 4 set their members as well.
        const uint8_t battery = (b >> 1) & 3;
        add(4, 1, battery == 0 ? -1 : battery == 1 ? 8 : 7);
        add(6, 1, (b & 8) ? 6 : -1);
        add(4, 2, (b & 0x10) ? 8 : -1);
        return true;
    }
    if (length < 9 || reply[6] != 1) return false;
    auto& slot = add(7, target, (reply[8] & 1) ? -1 : 9);
    // The items that follow all belong to the slot just added, which is found again by its index.
    const int32_t index = states.Count - 1;
    (void)slot;
    uint32_t i = 9;
    while (i < length) {
        const uint8_t item = reply[i++];
        if (item == 16) {
            // An item 16 at the very end has lost its value byte.
            if (i >= length) return false;
            auto& s = states[index];
            // The result is negative and is stored in an unsigned field as two's complement. A
            // byte of 10 gives -93; 31 gives -51, and anything above it is held at -51.
            s.Value32a = static_cast<uint32_t>(std::min(2 * int32_t(reply[i++]) - 113, -51));
            s.Flags |= s.HasValue32a;
        } else if (item == 17) {
            states[index].SetState(10, true);
        } else {
            return false;
        }
    }
    return true;
}

// Reads a fixed 16 bytes, which the caller must have checked, and has no failing case.
bool TVfhCarvexMcProtocol::DecodeCallStatistics(const uint8_t* p, TVfhCarvexMcCallStatisticsRecord& r)
{
    // The digits of the receiver's own records: "+" is 0xB, 0xC to 0xE are blanks.
    static const char Digits[] = "0123456789*+   F";
    r.Time = DecodePackedTime(p);
    r.Value8 = p[4];
    // One byte holds two fields: 0x1A gives Kind 2 from the low three bits and Value5 3 from the
    // upper five.
    r.Kind = p[5] & 7;
    r.Value5 = p[5] >> 3;
    r.Value16 = LoadLE16(p + 6);
    r.PhoneNumber.clear();
    for (uint32_t k = 0; k < 16; ++k) {
        // Two digits share a byte, the high half first, so 0x21 reads as "21".
        const uint8_t digit = (p[8 + k / 2] >> ((k % 2) ? 0 : 4)) & 0x0F;
        // 0xF ends a number shorter than 16 digits; a full one has no end mark and stops with the
        // loop.
        if (digit == 0x0F) break;
        r.PhoneNumber += Digits[digit];
    }
    return true;
}

void TVfhCarvexMcProtocol::HandleMessage(const TVfhMcReply& reply)
{
    TVfhGildoranMcProtocol::HandleMessage(reply);
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection || reply.DataLength == 0) return;
    const uint8_t* m = reply.Data;
    const uint32_t n = reply.DataLength;
    // The event record starts at byte 6 and takes 20 bytes, hence 26; 0xC4 adds a six-byte serial,
    // hence 32. Shorter messages are ignored here, though the base class has already handled them.
    if ((m[0] == 0xBF && n >= 26) || (m[0] == 0xC4 && n >= 32)) {
        TVfhNativeMcLogRecords records(1);
        DecodeEventRecord(m + 6, records[0], connection, false);
        if (m[0] == 0xC4) {
            // The serial arrives in reverse order: byte 31 becomes Serial[0] and byte 26 becomes
            // Serial[5].
            for (int k = 0; k < 6; ++k) records[0].Serial[k] = m[31 - k];
            records[0].Flags |= TVfhNativeMcLogRecord::HasSerial;
        }
        PublishLog(std::move(records));
    }
}

// ---------------------------------------------------------------------------
// Devices

TVfhCarvexMcCommunicator::TVfhCarvexMcCommunicator(TVfhNativeMcDevice* receiver, uint8_t slot, uint16_t type)
    : TVfhNativeMcDevice(receiver->Manager(), TVfhNativeSerial{}, type), FReceiver(receiver), FSlot(slot)
{
}

void TVfhCarvexMcCommunicator::InternalInitialize()
{
    TVfhNativeMcDevice::InternalInitialize();
    // The receiver is given this object only once the base has been initialized; InternalFinalize
    // undoes the two steps in the opposite order.
    FReceiver->AddDependent(this);
}

void TVfhCarvexMcCommunicator::InternalFinalize()
{
    // Taken off the receiver's list first, so that the receiver no longer refers to a device whose
    // base is being finalized.
    FReceiver->RemoveDependent(this);
    TVfhNativeMcDevice::InternalFinalize();
}

} // namespace Vek
