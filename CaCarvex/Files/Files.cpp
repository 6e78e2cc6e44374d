/*
 * Writes and reads the receiver's configuration file as versioned blocks, one kind for the
 * accounts and one for the device settings. Values follow one another without names, so each read
 * has to take them in exactly the order of the matching write. A later account version calls the
 * version before it and then appends fields to main account records, while the settings versions
 * share one body and differ in the table GetAppended returns. The file does not say whether an
 * account is main or additional: the reader works it out from the main accounts already read, and
 * the writer checks and orders its records so that the answer comes out the same. Registration
 * ties each class to a block number, a device type and a version.
 */
#include "CaCarvex/Files/Files.h"

#include <algorithm>
#include <initializer_list>
#include <charconv>
#include <map>
#include <mutex>
#include <set>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Carvex/Application/Carvex.h"

namespace Vek {

namespace {

constexpr const char* SSerialNotUnique = "Значение серийного номера должно быть уникальным";

// Fields 2 to 15 of the settings record (the bridge account before them is
// the one of the active bridge, so it is code).
constexpr TVfhCaFileField kSettingsHead[] = {
    VfhField("Protocol"),
    VfhField("HeartBeatModeGsm"),
    VfhField("SoftwareCommunicationTroubleEnabled"),
    VfhField("HeartBeatPassThroughGsm"),
    VfhField("SoftwareCommunicationTimeout"),
    VfhField("OutgoingPhoneNumber1", "Dialup"),
    VfhField("OutgoingPhoneNumber2", "Dialup"),
    VfhField("OutgoingPhoneNumber3", "Dialup"),
    VfhField("OutgoingPhoneNumber4", "Dialup"),
    VfhField("Address", "Ethernet"),
    VfhField("SubnetMask", "Ethernet"),
    VfhField("Gateway", "Ethernet"),
    VfhField("PortIncomming", "Ethernet"),
    VfhField("PortOutgoing", "Ethernet"),
};

// Fields 18 to 20, after the two server texts.
constexpr TVfhCaFileField kSettingsTail[] = {
    VfhField("HeartBeatPeriod", "Ethernet"),
    VfhField("BaudRate", "RS232"),
    VfhField("HeartBeatPeriod", "RS232"),
};

// Each table is the complete tail of its own version, not an addition to the one before. Its order
// is the order of the bytes in the file, so inserting or moving an entry would shift the later
// fields of files already written; a new field needs a new version.
constexpr TVfhCaFileField kSettings2[] = {VfhField("HeartBeatModeEthernet")};
// The two servers also stand in the common body as text. This table is read after those texts, so
// its values are the ones that remain.
constexpr TVfhCaFileField kSettings3[] = {
    VfhField("HeartBeatModeEthernet"),
    VfhField("Server1", "Ethernet"),
    VfhField("Server2", "Ethernet"),
};
// Without the server pair, a version 4 file carries the two addresses as text alone.
constexpr TVfhCaFileField kSettings4[] = {
    VfhField("HeartBeatModeEthernet"),
    VfhField("HeartBeatPassThroughEthernet"),
};

// The second name is the part of the receiver that holds the field, so Account occurs three times
// here for three different objects.
constexpr TVfhCaFileField kSettings5[] = {
    VfhField("HeartBeatModeEthernet"),
    VfhField("HeartBeatPassThroughEthernet"),
    VfhField("Server1", "Ethernet"),
    VfhField("Server2", "Ethernet"),
    VfhField("Account"),
    VfhField("Account", "Dialup"),
    VfhField("Account", "RS232"),
    VfhField("MagicString"),
    VfhField("Caption", "Battery"),
    VfhField("Caption", "Battery3V"),
    VfhField("Caption", "Power"),
    VfhField("Caption", "Tamper"),
};

// What a main account's record carries besides its number and serial; an
// additional account's record carries its main account's phones instead.
constexpr TVfhCaFileField kMainPhones[] = {VfhField("PhoneNumber1"), VfhField("PhoneNumber2")};
// Kept apart from the phones because an additional account has no periods of its own; its record
// holds two zero durations in this place.
constexpr TVfhCaFileField kMainHeartBeats[] = {VfhField("HeartBeatPeriodGsm"), VfhField("HeartBeatPeriodEthernet")};
// The phones are taken through SystemAccount, so the record repeats its main account's numbers and
// can be matched by them when there is no serial.
constexpr TVfhCaFileField kAdditionalPhones[] = {VfhField("PhoneNumber1", "SystemAccount"),
                                                 VfhField("PhoneNumber2", "SystemAccount")};

// Callers treat whatever fails this test as an additional account and cast it accordingly, so a
// third kind of account would need its own branch in them.
bool IsMain(TObject* o) { return o->GetClassInfo().InheritsFrom(TVfhCarvexAccountSystem::StaticClassInfo()); }

// Six 0xFF bytes stand for a missing serial in the file. One differing byte, as in FF FF FF FF FF
// 00, already makes it a serial.
bool IsNoSerial(const std::array<std::uint8_t, 6>& serial)
{
    return std::all_of(serial.begin(), serial.end(), [](std::uint8_t b) { return b == 0xFF; });
}

} // namespace

// The lowest byte is the first number: 0x0100A8C0 splits into C0, A8, 00 and 01 and gives
// 192.168.0.1.
std::string VfhCarvexIPv4Text(std::int32_t address)
{
    const auto a = static_cast<std::uint32_t>(address);
    // The shift binds tighter than the mask, so each term moves its byte down first and then cuts
    // off the rest.
    return std::to_string(a & 0xFF) + '.' + std::to_string(a >> 8 & 0xFF) + '.' + std::to_string(a >> 16 & 0xFF) +
           '.' + std::to_string(a >> 24 & 0xFF);
}

// Accepts exactly four decimal numbers from 0 to 255 with single dots between them, and no blanks.
// On refusal the address is left as it was, so a caller can keep its earlier value.
bool VfhCarvexParseIPv4(std::string_view text, std::int32_t& address)
{
    std::uint32_t bytes[4]{};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (p == end || *p != '.') return false;
            ++p;
        }
        // Catches a missing number, as in "1..2.3" or "1.2.3.", before any conversion is tried.
        if (p == end || *p < '0' || *p > '9') return false;
        // At most three characters are converted. "1921.0.0.1" therefore yields 192, and the next
        // round fails because it meets 1 where a dot has to be.
        auto [next, error] = std::from_chars(p, std::min(end, p + 3), bytes[i]);
        // Three digits reach 999 at most, so nothing overflows, and 256 to 999 are refused here.
        if (error != std::errc() || bytes[i] > 255) return false;
        p = next;
    }
    // Something left after the fourth number, such as a fifth part or a trailing blank, refuses
    // the whole text.
    if (p != end) return false;
    // The broadcast address is the parser's "no address".
    if (bytes[0] == 255 && bytes[1] == 255 && bytes[2] == 255 && bytes[3] == 255) return false;
    address = VfhIPv4(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

// ---------------------------------------------------------------------------
// Accounts

// A record is an additional account of the first main account before it with
// the same serial bytes, or, without serial, of the first main account without
// serial with the same two phone numbers.
TVfhCarvexAccountSystem* TVfhCaCarvexFileBlockAccounts::TIdentities::Find(const std::array<std::uint8_t, 6>& serial,
                                                                         const std::string& phone1,
                                                                         const std::string& phone2) const
{
    // The phones count just when the serial is missing: a record with an unknown serial gives null
    // even if its phones match a known main account.
    if (IsNoSerial(serial)) {
        auto found = FByPhones.find({phone1, phone2});
        return found == FByPhones.end() ? nullptr : found->second;
    }
    auto found = FBySerial.find(serial);
    return found == FBySerial.end() ? nullptr : found->second;
}

// An account goes into one map alone, by serial if it has one and otherwise by its phones. The
// emplace calls do not replace an existing key, so the first main account of an identity keeps it.
void TVfhCaCarvexFileBlockAccounts::TIdentities::Add(TVfhCarvexAccountSystem* main)
{
    const std::array<std::uint8_t, 6> serial = main->SerialBytes();
    if (IsNoSerial(serial))
        FByPhones.emplace(std::make_pair(main->PhoneNumber1, main->PhoneNumber2), main);
    else
        FBySerial.emplace(serial, main);
}

void TVfhCaCarvexFileBlockAccounts::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                 std::string& order)
{
    instanceClass = &TVfhCarvexAccount::StaticClassInfo();
    const TVfhNativeDevice* receiver = &GetDevice();
    // Accounts of another receiver in the same store are left out. The lambda holds its own copy
    // of the pointer, so it does not depend on this function's local variable.
    filter = new TVfhCaFileFilter(
        [receiver](TObject* o) { return static_cast<TVfhCarvexAccount*>(o)->Carvex == receiver; });
    // WriteBody relies on this ascending order when it decides which records have to wait.
    order = "Account";
}

void TVfhCaCarvexFileBlockAccounts::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    // A main account of an identity already written would read back as an
    // additional account and shift every field after it.
    const ClassInfo* instanceClass = nullptr;
    const std::vector<TObject*> selected = Select(instanceClass);
    std::set<TVfhCarvexAccountSystem*> mains;
    // This pass checks all main accounts before the first record is written, so a refusal adds
    // nothing to the buffer.
    TIdentities identities;
    for (TObject* o : selected) {
        if (!IsMain(o)) continue;
        auto* main = static_cast<TVfhCarvexAccountSystem*>(o);
        const std::array<std::uint8_t, 6> serial = main->SerialBytes();
        // Two without a serial or a phone share the identity of nothing: the
        // phone nobody typed is not what refuses them.
        if (identities.Find(serial, main->PhoneNumber1, main->PhoneNumber2))
            throw Exception(!IsNoSerial(serial)           ? SSerialNotUnique
                            : main->PhoneNumber1.empty() ? SVfhCarvexAccountUnknown
                                                         : SVfhCarvexPhoneNotUnique);
        // Added after the lookup, because the account would otherwise find itself and be refused.
        identities.Add(main);
        mains.insert(main);
    }
    // Records go in ascending number, but an additional account numbered
    // below its main account waits for it: read first, it would become a
    // main account of that identity, and its main account an additional one.
    std::multimap<TVfhCarvexAccountSystem*, TObject*> waiting;
    // With main account 10 and its additional accounts 5 and 12, number 5 waits, 10 is written, 5
    // follows it at once and 12 comes in its turn: 10, 5, 12.
    std::set<TVfhCarvexAccountSystem*> written;
    for (TObject* o : selected) {
        if (!IsMain(o)) {
            TVfhCarvexAccountSystem* main = static_cast<TVfhCarvexAccountAdditional*>(o)->SystemAccount;
            // An additional account whose main account is not in the selection is written straight
            // away; it would otherwise wait for a record that never comes and be lost.
            if (mains.count(main) && !written.count(main))
                waiting.emplace(main, o);
            else
                WriteRecord(o, buffer, position);
            continue;
        }
        auto* main = static_cast<TVfhCarvexAccountSystem*>(o);
        WriteRecord(main, buffer, position);
        written.insert(main);
        // A multimap keeps equal keys in the order they were inserted, so the waiting accounts
        // still come out by ascending number.
        auto [first, last] = waiting.equal_range(main);
        for (auto it = first; it != last; ++it) WriteRecord(it->second, buffer, position);
    }
}

// Both kinds share one layout: number, six serial bytes, two phones, two durations. The reader
// consumes all of it before it knows which kind it has.
void TVfhCaCarvexFileBlockAccounts::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhCaFileRecord record(*this, GetClient());
    auto* account = static_cast<TVfhCarvexAccount*>(instance);
    WriteAttribute(account, "Account", buffer, position);
    if (IsMain(account)) {
        auto* main = static_cast<TVfhCarvexAccountSystem*>(account);
        WriteMacAddressOrAllOnes(buffer, position, main->Serial);
        record.Write(main, kMainPhones, buffer, position);
        record.Write(main, kMainHeartBeats, buffer, position);
        return;
    }
    auto* additional = static_cast<TVfhCarvexAccountAdditional*>(account);
    // An additional account always has its main account (the model's rule).
    VFC_ASSERT(additional->SystemAccount);
    // The main account's serial goes in here, since this is what leads the reader back to that
    // account.
    WriteMacAddressOrAllOnes(buffer, position, additional->SystemAccount->Serial);
    record.Write(additional, kAdditionalPhones, buffer, position);
    // Two zero durations fill the places of the periods; without them the next record would be
    // read from the wrong position.
    WriteDuration(buffer, position, TVfcDuration{});
    WriteDuration(buffer, position, TVfcDuration{});
}

void TVfhCaCarvexFileBlockAccounts::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    // Cleared first because the later versions use it to tell whether this record was a main
    // account. A pointer left from the record before would make them read fields that an
    // additional account does not have.
    FReadMain = nullptr;
    const std::uint16_t number = ReadWord(bytes, position);
    std::array<std::uint8_t, 6> serial{};
    ReadBytes(bytes, position, serial.size(), serial.data());
    std::string phone1 = ReadString(bytes, position);
    std::string phone2 = ReadString(bytes, position);
    // Read even when the record proves to be additional and the values are dropped, so that the
    // position ends behind the record either way.
    const TVfcDuration gsm = ReadDuration(bytes, position);
    const TVfcDuration ethernet = ReadDuration(bytes, position);

    TVfcStorageAbstractClient& client = GetClient();
    auto* receiver = static_cast<TVfhCarvex*>(&GetDevice());
    // A known identity makes this an additional account. Of the record only the number is kept, as
    // phones and serial are those of the main account.
    if (TVfhCarvexAccountSystem* main = FRead.Find(serial, phone1, phone2)) {
        auto additional = std::make_unique<TVfhCarvexAccountAdditional>(receiver, main);
        additional->Account = number;
        client.AddInstance(std::move(additional));
        return;
    }
    auto main = std::make_unique<TVfhCarvexAccountSystem>(receiver);
    main->Account = number;
    main->Serial = MacAddressToText(serial);
    main->HeartBeatPeriodGsm = gsm;
    main->HeartBeatPeriodEthernet = ethernet;
    // The phone texts can be moved from here on, because the lookup above was their last use.
    main->PhoneNumber1 = std::move(phone1);
    main->PhoneNumber2 = std::move(phone2);
    // The store takes over the object, so the pointer to go on with is the one AddInstance
    // returns; the local one is empty after the move.
    FReadMain = static_cast<TVfhCarvexAccountSystem*>(client.AddInstance(std::move(main)));
    // Done once serial and phones are set, since the identity is computed from them. Records that
    // follow with the same identity become additional accounts of this one.
    FRead.Add(FReadMain);
}

void TVfhCaCarvexFileBlockAccounts2::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhCaCarvexFileBlockAccounts::WriteRecord(instance, buffer, position);
    // Additional records end where the first version ends, and the reader skips this field under
    // the same condition.
    if (IsMain(instance)) WriteAttribute(instance, "Description", buffer, position);
}

void TVfhCaCarvexFileBlockAccounts2::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhCaCarvexFileBlockAccounts::ReadRecord(bytes, position);
    // Null means the record just read was an additional account, which has no description to take.
    if (!FReadMain) return;
    ReadAttribute(FReadMain, "Description", bytes, position);
    // The account was already added to the store by the first version's reader, so this later
    // change has to be announced separately.
    GetClient().UpdateInstance(FReadMain);
}

void TVfhCaCarvexFileBlockAccounts3::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhCaCarvexFileBlockAccounts2::WriteRecord(instance, buffer, position);
    // The reported serial belongs to main accounts alone; like the configured one it takes six
    // bytes in this version.
    if (IsMain(instance))
        WriteMacAddressOrAllOnes(buffer, position, static_cast<TVfhCarvexAccountSystem*>(instance)->SerialReported);
}

void TVfhCaCarvexFileBlockAccounts3::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhCaCarvexFileBlockAccounts2::ReadRecord(bytes, position);
    if (!FReadMain) return;
    FReadMain->SerialReported = ReadMacAddress(bytes, position);
    GetClient().UpdateInstance(FReadMain);
}

void TVfhCaCarvexFileBlockAccounts4::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhCaCarvexFileBlockAccounts3::WriteRecord(instance, buffer, position);
    if (!IsMain(instance)) return;
    auto* main = static_cast<TVfhCarvexAccountSystem*>(instance);
    // Both serials are now in the record twice, as bytes from the earlier versions and as text
    // here. The bytes must stay, because the reader identifies the account by them before it
    // reaches the texts.
    WriteString(buffer, position, main->Serial);
    WriteString(buffer, position, main->SerialReported);
}

void TVfhCaCarvexFileBlockAccounts4::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhCaCarvexFileBlockAccounts3::ReadRecord(bytes, position);
    if (!FReadMain) return;
    std::string serial = ReadString(bytes, position);
    std::string reported = ReadString(bytes, position);
    // The record was placed by its six bytes: a text naming other bytes is
    // no file this program wrote, and the bytes stay.
    const std::array<std::uint8_t, 6> placed = FReadMain->SerialBytes();
    // After the swap the account holds the text from the file and the local variable the text made
    // from the bytes. If the new text gives other bytes, the second swap puts the old one back.
    std::swap(FReadMain->Serial, serial);
    if (FReadMain->SerialBytes() != placed) std::swap(FReadMain->Serial, serial);
    // The reported serial is no part of the identity, so its text replaces the earlier value
    // without a comparison.
    FReadMain->SerialReported = std::move(reported);
    GetClient().UpdateInstance(FReadMain);
}

// ---------------------------------------------------------------------------
// Settings

TVfhCarvex& TVfhCaCarvexFileBlockDeviceSettings::Receiver() const
{
    // The cast below is unchecked, so the assertion is what stops a device of another class from
    // being used as a receiver.
    VFC_ASSERT(GetDevice().InheritsFrom(TVfhCarvex::StaticClassInfo()));
    return static_cast<TVfhCarvex&>(GetDevice());
}

void TVfhCaCarvexFileBlockDeviceSettings::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhCarvex& receiver = Receiver();
    TVfhCaFileRecord record(*this, GetClient());
    // Protocol 1 takes the dial-up account and every other value the RS232 one, 0 included, where
    // the reader then discards the number.
    WriteWord(buffer, position, receiver.Protocol == 1 ? receiver.Dialup->Account : receiver.RS232->Account);
    record.Write(&receiver, kSettingsHead, buffer, position);
    // The server texts stand between the two common tables, which is why those fields are not a
    // single table.
    WriteString(buffer, position, VfhCarvexIPv4Text(receiver.Ethernet->Server1));
    WriteString(buffer, position, VfhCarvexIPv4Text(receiver.Ethernet->Server2));
    record.Write(&receiver, kSettingsTail, buffer, position);
    record.Write(&receiver, GetAppended(), buffer, position);
}

void TVfhCaCarvexFileBlockDeviceSettings::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t)
{
    TVfhCarvex& receiver = Receiver();
    TVfhCaFileRecord record(*this, GetClient());
    // Held back until the end: the protocol that decides whether it applies comes later, in the
    // first table.
    const std::uint16_t bridge = ReadWord(bytes, position);
    record.Read(&receiver, kSettingsHead, bytes, position);
    for (std::int32_t* server : {&receiver.Ethernet->Server1, &receiver.Ethernet->Server2}) {
        std::int32_t address = 0;
        // The text is consumed in any case, so the position stays right; a text that is no address
        // leaves the receiver's present server as it is.
        if (VfhCarvexParseIPv4(ReadString(bytes, position), address)) *server = address;
    }
    record.Read(&receiver, kSettingsTail, bytes, position);
    record.Read(&receiver, GetAppended(), bytes, position);
    TVfcStorageAbstractClient& client = GetClient();
    // The receiver keeps one bridge account, the one the file names for its
    // bridge (none without one), whatever the later versions' copies of the
    // two lines' accounts say.
    receiver.SetBridgeAccount(&client, receiver.Protocol == 0 ? 0 : bridge);
    // The tables set fields on the parts as well as on the receiver, so each object is announced
    // to the store by itself.
    client.UpdateInstance(&receiver);
    client.UpdateInstance(receiver.Dialup);
    client.UpdateInstance(receiver.Ethernet);
    client.UpdateInstance(receiver.RS232);
    // A part that is null is skipped here, so the update does not depend on all four being
    // present.
    for (TVfhNativeDeviceItem* item : std::initializer_list<TVfhNativeDeviceItem*>{
             receiver.Battery, receiver.Battery3V, receiver.Power, receiver.Tamper})
        if (item) client.UpdateInstance(item);
}

TVfhCaFileFields TVfhCaCarvexFileBlockDeviceSettings2::GetAppended() const { return kSettings2; }
TVfhCaFileFields TVfhCaCarvexFileBlockDeviceSettings3::GetAppended() const { return kSettings3; }
TVfhCaFileFields TVfhCaCarvexFileBlockDeviceSettings4::GetAppended() const { return kSettings4; }
TVfhCaFileFields TVfhCaCarvexFileBlockDeviceSettings5::GetAppended() const { return kSettings5; }

void RegisterCarvexFileBlocks()
{
    // Later calls do nothing, and a call running at the same time in another thread waits until
    // the first has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::uint16_t type = VfhCarvexTypeId;
        // The arguments are the block number, the device type and the version: settings are block
        // 2 and accounts block 1.
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockDeviceSettings>(2, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockDeviceSettings2>(2, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockDeviceSettings3>(2, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockDeviceSettings4>(2, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockDeviceSettings5>(2, type, 5);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockAccounts>(1, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockAccounts2>(1, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockAccounts3>(1, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockAccounts4>(1, type, 4);
    });
}

// This type has settings blocks for versions 4 and 5 alone, but all four account versions. The
// once flag is separate from the one above, so the two functions can be called in either order.
void RegisterVossicFileBlocks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::uint16_t type = VfhVossicTypeId;
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockDeviceSettings4>(2, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockDeviceSettings5>(2, type, 5);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockAccounts>(1, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockAccounts2>(1, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockAccounts3>(1, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaCarvexFileBlockAccounts4>(1, type, 4);
    });
}

} // namespace Vek
