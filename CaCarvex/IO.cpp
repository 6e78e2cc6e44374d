/*
 * Carries a receiver's configuration between the device and the stored object model, and runs the
 * jobs that do it. A settings read gathers the results of five tasks into one value and applies it
 * to the store in one transaction; a settings write first builds a complete value from the store
 * and then hands its parts to synchronising tasks. The connection job keeps a table of slots and
 * turns the events of communicator cards into stored objects. The transit jobs join a transfer to
 * a file dialog: a download asks for the file name after the panel has been read, an upload asks
 * for the file first, so their control passes through a dialog result event between creation and
 * Finish.
 */
#include "CaCarvex/IO.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Application/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Native/Carvex/Application/Carvex.h"

namespace Vek {

namespace {

constexpr const char* SUnknownFile = "Неизвестный формат файла";
constexpr const char* SWrongAccount = "Выбранный файл не содержит конфигурацию для указанного аккаунта";
// One code page serves both directions of the magic string, so a text read from the receiver is
// encoded the same way when it is written back.
constexpr int AnsiCodePage = VfhReceiverCodePage;

// Two fillers are tested with this: 0xFF marks an account record without a serial, while 0 marks a
// panel serial that is left out of a file name or not demanded of an uploaded file.
bool AllBytes(const std::array<std::uint8_t, 6>& bytes, std::uint8_t value)
{
    return std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == value; });
}

// Pads to four digits, so 0x2A gives "002A". Sixteen bits need at most four digits and the
// terminator, which the buffer holds.
std::string Hex4(std::uint16_t value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", unsigned(value));
    return buffer;
}

TVfhCarvex* ReceiverOf(TVfhCaDeviceIOController* controller)
{
    return static_cast<TVfhCarvex*>(
        VfhReceiverDeviceOf(controller, TVfhCarvex::StaticClassInfo(), "a Carvex receiver"));
}

TVfhCarvexMcProtocol* ProtocolOf(TVfhCaDeviceIOController* controller) { return VfhCarvexProtocolOf(controller); }

std::uint32_t WholeSeconds(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Seconds)); }

// An empty error text means the phone can be stored. Writers call this before
// VfhCarvexAccountToRecord, which only asserts the same condition, so that a bad number reaches
// the user as a message naming the account or field.
void CheckPhone(const std::string& phone, const std::string& what)
{
    const std::string error = VfhCarvexPhoneStorableError(phone);
    if (!error.empty()) throw EVfhCarvexSettings(what + " \"" + phone + "\": " + error);
}

// The accounts of the receiver in ascending number (both kinds).
std::vector<TVfhCarvexAccount*> AccountsOf(TVfcStorageAbstractClient* client, TVfhCarvex* receiver)
{
    // The store is asked by class, which can also return accounts of another receiver; the test on
    // Carvex keeps those out.
    std::vector<TVfhCarvexAccount*> accounts;
    for (TObject* instance : client->GetInstances(TVfhCarvexAccount::StaticClassInfo()))
        if (instance->InheritsFrom(TVfhCarvexAccount::StaticClassInfo()) &&
            static_cast<TVfhCarvexAccount*>(instance)->Carvex == receiver)
            accounts.push_back(static_cast<TVfhCarvexAccount*>(instance));
    // ApplyAccounts relies on the ascending order to stop its search early, and a write sends its
    // account records in this order. Accounts with equal numbers keep the order the store gave
    // them.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const TVfhCarvexAccount* a, const TVfhCarvexAccount* b) { return a->Account < b->Account; });
    return accounts;
}

// Must compare the same fields that TakeValues copies. A field copied but not compared would put
// an altered account among the unchanged ones, and its new value would never be stored. The number
// is left out because the caller has already matched it.
bool SameValues(const TVfhCarvexAccountSystem* a, const TVfhCarvexAccountValues& v)
{
    return a->HeartBeatPeriodGsm == v.HeartBeatGsm && a->HeartBeatPeriodEthernet == v.HeartBeatEthernet &&
           a->Serial == v.Serial && a->SerialReported == v.SerialReported && a->PhoneNumber1 == v.Phone1 &&
           a->PhoneNumber2 == v.Phone2;
}

void TakeValues(TVfhCarvexAccountSystem* a, const TVfhCarvexAccountValues& v)
{
    a->HeartBeatPeriodGsm = v.HeartBeatGsm;
    a->HeartBeatPeriodEthernet = v.HeartBeatEthernet;
    a->Serial = v.Serial;
    a->SerialReported = v.SerialReported;
    a->PhoneNumber1 = v.Phone1;
    a->PhoneNumber2 = v.Phone2;
}

// Brings the stored accounts in line with the records while keeping existing objects where it can.
// Taken in ascending number, a record updates the system account with its number, becomes an
// additional account of a main one with the same identity, or becomes a new system account.
// Whatever no record claimed is deleted. The caller supplies the transaction.
void ApplyAccounts(TVfcStorageAbstractClient* client, TVfhCarvex* receiver, std::vector<TVfhCarvexMdAccount> records)
{
    // The sort must be stable: equal numbers then keep the order in which they were reported, and
    // unique drops the later ones. Numbers 5, 3, 5 become 3, 5, 5 and then 3, 5, with one record
    // reported as skipped.
    std::stable_sort(records.begin(), records.end(),
                     [](const TVfhCarvexMdAccount& a, const TVfhCarvexMdAccount& b) { return a.Number < b.Number; });
    // A number the receiver reports twice is one account: the first record holds.
    const auto repeated = std::unique(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return a.Number == b.Number;
    });
    if (repeated != records.end()) {
        LogMessage(2, "Carvex read: " + std::to_string(records.end() - repeated) + " repeated account numbers skipped");
        records.erase(repeated, records.end());
    }
    // Holds the stored accounts no record has claimed yet. A match is taken out of the list, so
    // what is left after the loop is exactly what has to be deleted.
    std::vector<TVfhCarvexAccount*> working = AccountsOf(client, receiver);
    std::vector<TVfhCarvexAccountSystem*> changed;
    std::vector<TVfhCarvexAccountSystem*> unchanged;
    std::vector<std::unique_ptr<TVfhCarvexAccount>> created;
    // These point to objects owned by created. They stay valid while that vector grows, since only
    // the owning pointers move, and they are not used once the objects have been handed to the
    // client.
    std::vector<TVfhCarvexAccountSystem*> createdSystems;

    for (std::size_t i = 0; i < records.size(); ++i) {
        const TVfhCarvexMdAccount& record = records[i];
        const TVfhCarvexAccountValues values = VfhCarvexAccountFromRecord(record);
        const auto serial = VfhCarvexRecordSerial(record);
        const bool noSerial = AllBytes(serial, 0xFF);
        // Tells whether no earlier record has the same identity: the serial if there is one,
        // otherwise both phone texts. With records 0x20 and 0x21 sharing a serial, 0x20 is first
        // and may take over a stored system account, while 0x21 is a candidate for an additional
        // account.
        bool first = true;
        for (std::size_t j = 0; j < i && first; ++j) {
            if (noSerial)
                first = !(records[j].Text1Length == record.Text1Length && records[j].Text2Length == record.Text2Length &&
                          std::equal(record.Text1, record.Text1 + record.Text1Length, records[j].Text1) &&
                          std::equal(record.Text2, record.Text2 + record.Text2Length, records[j].Text2));
            else
                first = VfhCarvexRecordSerial(records[j]) != serial;
        }

        TVfhCarvexAccountSystem* match = nullptr;
        // Both lists ascend by number, so the search ends at the first stored account above the
        // record's number. Erasing an element keeps that order for the next record.
        for (auto it = working.begin(); it != working.end() && (*it)->Account <= record.Number; ++it) {
            if ((*it)->Account != record.Number) continue;
            // An account with the right number that is additional, or whose record is not the
            // first of its identity, stays in working. It is deleted at the end and a new object
            // with the same number takes its place.
            if (first && (*it)->InheritsFrom(TVfhCarvexAccountSystem::StaticClassInfo())) {
                match = static_cast<TVfhCarvexAccountSystem*>(*it);
                // The erase invalidates the iterator, so the match is read before it and the loop
                // is left directly after it.
                working.erase(it);
            }
            break;
        }
        if (match) {
            if (SameValues(match, values)) {
                unchanged.push_back(match);
            } else {
                TakeValues(match, values);
                changed.push_back(match);
            }
            continue;
        }

        TVfhCarvexAccountSystem* main = nullptr;
        // Only a record with both periods at zero can be additional, because an additional account
        // has no periods of its own to keep them in. A record that shares a serial but has a
        // period becomes a system account.
        if (record.Value16a == 0 && record.Value8 == 0) {
            auto isMain = [&](TVfhCarvexAccountSystem* a) {
                // With a serial, the serial alone decides. Without one, both phone numbers must
                // agree and the candidate must have no serial either, so an account with a serial
                // is not taken as main just because its phones are the same.
                if (!noSerial) return a->Serial == values.Serial;
                return a->HasNoSerial() && a->PhoneNumber1 == values.Phone1 && a->PhoneNumber2 == values.Phone2;
            };
            // Only accounts settled by earlier records are searched, so a main always has a lower
            // number than its additional accounts. Accounts still in working are not offered, as
            // they may yet be deleted.
            for (const auto* list : {&changed, &unchanged, &createdSystems}) {
                auto found = std::find_if(list->begin(), list->end(), isMain);
                if (found != list->end()) {
                    main = *found;
                    break;
                }
            }
        }
        if (main) {
            auto additional = std::make_unique<TVfhCarvexAccountAdditional>(receiver, main);
            additional->Account = record.Number;
            created.push_back(std::move(additional));
        } else {
            auto system = std::make_unique<TVfhCarvexAccountSystem>(receiver);
            system->Account = record.Number;
            TakeValues(system.get(), values);
            createdSystems.push_back(system.get());
            created.push_back(std::move(system));
        }
    }

    // Deletions come before additions, so an account being replaced is gone before the new one
    // with the same number is added. Each is looked up just before its deletion, so one that has
    // already left the store is passed over.
    for (TVfhCarvexAccount* gone : working)
        if (client->ContainsInstance(gone)) client->DeleteInstance(gone);
    // Only accounts that TakeValues altered are updated; those in unchanged were needed just as
    // possible mains.
    for (TVfhCarvexAccountSystem* account : changed) client->UpdateInstance(account);
    // Mains come before their additional accounts: the records are in order.
    for (auto& account : created) client->AddInstance(std::move(account));
}

} // namespace

// ---------------------------------------------------------------------------
// Account records

TVfhCarvexAccountValues VfhCarvexAccountFromRecord(const TVfhCarvexMdAccount& record)
{
    TVfhCarvexAccountValues v;
    v.Number = record.Number;
    v.HeartBeatGsm = VfhReceiverMinutes(record.Value16a);
    // The byte counts tens of seconds: 9 gives 90 s. Its largest value, 255, gives 2550, which
    // still fits the 16-bit argument.
    v.HeartBeatEthernet = VfhReceiverSeconds(std::uint16_t(record.Value8 * 10));
    // Serial is the one that identifies an account, here and in ApplyAccounts. SerialReported
    // comes from the record's separate Serial field and does not travel back:
    // VfhCarvexAccountToRecord fills that field with 0xFF.
    v.Serial = MacAddressToText(VfhCarvexRecordSerial(record));
    v.SerialReported = MacAddressToText(record.Serial);
    // The recorded length is capped at VfhCarvexMaxText, so a larger count in the record cannot
    // make the copy run on past that many characters.
    v.Phone1 = std::string(record.Text1, std::min<std::size_t>(record.Text1Length, VfhCarvexMaxText));
    v.Phone2 = std::string(record.Text2, std::min<std::size_t>(record.Text2Length, VfhCarvexMaxText));
    return v;
}

// Reverses VfhCarvexAccountFromRecord, except for SerialReported. Both phones must already have
// passed CheckPhone; the assertion below is no substitute for it, as it cannot tell the user which
// account is wrong.
TVfhCarvexMdAccount VfhCarvexAccountToRecord(const TVfhCarvexAccountValues& values)
{
    TVfhCarvexMdAccount record;
    std::array<std::uint8_t, 6> serial;
    serial.fill(0xFF);
    std::array<std::uint8_t, 6> parsed{};
    // Parsing goes into a separate array, so a text that is not a serial leaves all six bytes at
    // 0xFF, which ApplyAccounts reads as having no serial, and not a half-filled one.
    if (ParseMacAddress(parsed, values.Serial) == vfhMacParsed) serial = parsed;
    record.Number = values.Number;
    record.Value16a = std::uint16_t(values.HeartBeatGsm.ToInt64(TVfcDurationUnits::Minutes));
    // Division drops the odd seconds: 95 s is stored as 9 and reads back as 90 s. The byte can
    // express 0 to 2550 s.
    record.Value8 = std::uint8_t(values.HeartBeatEthernet.ToInt64(TVfcDurationUnits::Seconds) / 10);
    // The lowest byte goes first: serial bytes 01 02 03 04 05 06 give 0x04030201 here and 0x0605
    // in Value16b.
    record.Value32 = std::uint32_t(serial[0]) | std::uint32_t(serial[1]) << 8 | std::uint32_t(serial[2]) << 16 |
                     std::uint32_t(serial[3]) << 24;
    record.Value16b = std::uint16_t(serial[4] | serial[5] << 8);
    record.Serial.fill(0xFF);
    VFC_ASSERT(VfhCarvexPhoneStorableError(values.Phone1).empty() && VfhCarvexPhoneStorableError(values.Phone2).empty());
    record.SetText1(values.Phone1);
    record.SetText2(values.Phone2);
    return record;
}

// ---------------------------------------------------------------------------
// Applying a read

void VfhCarvexApplySettings(TVfcStorageAbstractClient* client, TVfhCarvex* receiver,
                            const TVfhCarvexSettingsRead& read)
{
    VFC_ASSERT(client && receiver && receiver->Dialup && receiver->RS232 && receiver->Ethernet);
    // Accounts, lines and Ethernet settings share one transaction, so the store takes a read as a
    // unit and not in stages.
    VfcInTransaction(*client, [&] {
        ApplyAccounts(client, receiver, read.Accounts);

        TVfhCarvexDialup* dialup = receiver->Dialup;
        TVfhCarvexRS232* rs232 = receiver->RS232;
        // The number goes to both lines because VfhCarvexBuildSettings picks one of them by
        // protocol. Whichever it picks, a write after a read sends back the number the receiver
        // had.
        dialup->Account = read.BridgeAccount;
        rs232->Account = read.BridgeAccount;
        const TVfhCarvexBridgeSettings& b = read.Bridge;
        // A flag tells whether the receiver's answer contained the field. Without it the stored
        // value stays as it is, and is not overwritten by a default.
        if (b.Flags & b.HasCommunicationTimeout)
            receiver->SoftwareCommunicationTimeout = VfhReceiverSeconds(b.CommunicationTimeout);
        // Protocols 1 and 2 are kept and any other value is stored as 0, so a reported 7 becomes
        // 0.
        if (b.Flags & b.HasProtocol) receiver->Protocol = (b.Protocol == 1 || b.Protocol == 2) ? b.Protocol : 0;
        // The bit positions must agree with those VfhCarvexBuildSettings sets. Options of 0x05,
        // for example, switch on the GSM heartbeat mode and the communication trouble option and
        // clear the other three.
        if (b.Flags & b.HasOptions) {
            receiver->HeartBeatModeGsm = b.Options & 0x01 ? 1 : 0;
            receiver->HeartBeatModeEthernet = b.Options & 0x02 ? 1 : 0;
            receiver->SoftwareCommunicationTroubleEnabled = b.Options & 0x04;
            receiver->HeartBeatPassThroughGsm = b.Options & 0x08;
            receiver->HeartBeatPassThroughEthernet = b.Options & 0x10;
        }
        // Only the low 24 bits are taken as the rate; the top byte is dropped before the value is
        // stored.
        if (b.Flags & b.HasBaudRate) rs232->BaudRate = static_cast<std::int32_t>(b.BaudRate & 0xFFFFFF);
        if (b.Flags & b.HasHeartBeatPeriod) rs232->HeartBeatPeriod = VfhReceiverSeconds(b.HeartBeatPeriod);
        // Numbers the receiver does not have are cleared: kept, the next write
        // would send them as if it had.
        for (int i = 0; i < 4; ++i)
            dialup->OutgoingPhoneNumber(i) =
                std::size_t(i) < read.OutgoingNumbers.size() ? read.OutgoingNumbers[std::size_t(i)].ToString() : "";
        client->UpdateInstance(rs232);
        client->UpdateInstance(dialup);

        TVfhCarvexEthernet* ethernet = receiver->Ethernet;
        const TVfhGildoranInitialSettings& s = read.Initial;
        using S = TVfhGildoranInitialSettings;
        // Addresses are unsigned on the wire and signed in the model. An address such as
        // 0xC0A80001 is stored as a negative number with the same bits, and the casts in
        // VfhCarvexBuildSettings turn it back.
        if (s.Flags & S::HasGateway) ethernet->Gateway = static_cast<std::int32_t>(s.Gateway);
        if (s.Flags & S::HasHeartBeat) ethernet->HeartBeatPeriod = VfhReceiverSeconds(s.HeartBeatPeriod);
        if (s.Flags & S::HasAddress) ethernet->Address = static_cast<std::int32_t>(s.Address);
        if (s.Flags & S::HasMask) ethernet->SubnetMask = static_cast<std::int32_t>(s.SubnetMask);
        if (s.Flags & S::HasPorts) {
            ethernet->PortIncomming = s.IncomingPort;
            ethernet->PortOutgoing = s.OutgoingPort;
        }
        if (s.Flags & S::HasMagicString)
            receiver->MagicString = DecodeCodePageText(AnsiCodePage, GetInitialSettingsMagicString(s));
        if (s.Flags & S::HasServer1) ethernet->Server1 = static_cast<std::int32_t>(s.Server1);
        if (s.Flags & S::HasServer2) ethernet->Server2 = static_cast<std::int32_t>(s.Server2);
        client->UpdateInstance(ethernet);
        // The receiver's own fields are set among both the bridge and the initial settings above,
        // so its update comes last and covers them all.
        client->UpdateInstance(receiver);
    });
}

// ---------------------------------------------------------------------------
// Building a write

TVfhCarvexSettingsWrite VfhCarvexBuildSettings(TVfcStorageAbstractClient* client, TVfhCarvex* receiver, bool overRead)
{
    // Reads the model and returns a value without touching the protocol. Its checks throw while
    // nothing has been created or sent yet, so one unstorable number stops the whole write and not
    // just its own part.
    VFC_ASSERT(client && receiver && receiver->Dialup && receiver->RS232 && receiver->Ethernet);
    TVfhCarvexSettingsWrite w;
    w.Kept = TVfhReceiverKept(overRead);

    for (TVfhCarvexAccount* account : AccountsOf(client, receiver)) {
        const std::string name = "Аккаунт " + account->ToString();
        TVfhCarvexAccountValues values;
        values.Number = account->Account;
        if (account->InheritsFrom(TVfhCarvexAccountSystem::StaticClassInfo())) {
            auto* system = static_cast<TVfhCarvexAccountSystem*>(account);
            values.HeartBeatGsm = system->HeartBeatPeriodGsm;
            values.HeartBeatEthernet = system->HeartBeatPeriodEthernet;
            values.Serial = system->Serial;
            values.Phone1 = system->PhoneNumber1;
            values.Phone2 = system->PhoneNumber2;
        } else {
            // An additional account is sent with its main's serial and phones, and its periods are
            // not set. This is the pattern ApplyAccounts looks for, so the next read joins it to
            // the same main again.
            const TVfhCarvexAccountSystem* main = static_cast<TVfhCarvexAccountAdditional*>(account)->SystemAccount;
            VFC_ASSERT(main);
            values.Serial = main->Serial;
            values.Phone1 = main->PhoneNumber1;
            values.Phone2 = main->PhoneNumber2;
        }
        CheckPhone(values.Phone1, name);
        CheckPhone(values.Phone2, name);
        w.Accounts.push_back(VfhCarvexAccountToRecord(values));
    }

    std::uint8_t options = 0;
    if (receiver->HeartBeatModeGsm == 1) options |= 0x01;
    if (receiver->HeartBeatModeEthernet == 1) options |= 0x02;
    if (receiver->SoftwareCommunicationTroubleEnabled) options |= 0x04;
    if (receiver->HeartBeatPassThroughGsm) options |= 0x08;
    if (receiver->HeartBeatPassThroughEthernet) options |= 0x10;
    SetBridgeSettingsOptions(w.Bridge, options);
    // The complement of 0x1F is 0xE0: the three option bits the model has no fields for. The job
    // passes them to the bridge task as KeptOptions, next to the five wanted ones.
    w.KeptBridgeOptions = std::uint8_t(~0x1Fu);
    SetBridgeSettingsProtocol(w.Bridge, receiver->Protocol);
    SetBridgeSettingsBaudRate(w.Bridge, static_cast<std::uint32_t>(receiver->RS232->BaudRate));
    SetBridgeSettingsHeartBeatPeriod(
        w.Bridge, VfhCarvexByteOfSeconds(receiver->RS232->HeartBeatPeriod, "Тестовый период RS232"));
    SetBridgeSettingsCommunicationTimeout(
        w.Bridge, VfhCarvexByteOfSeconds(receiver->SoftwareCommunicationTimeout, "Контроль доставки извещений"));

    // Without a bridge the receiver still holds an account: the one a read
    // brought (kept on both lines).
    const std::uint16_t bridgeAccount = receiver->Protocol == 2 ? receiver->RS232->Account : receiver->Dialup->Account;
    // When Sends declines the number, BridgeAccount stays empty, and the settings job then creates
    // no task for the bridge account at all.
    if (w.Kept.Sends(bridgeAccount, "Аккаунт моста")) w.BridgeAccount = bridgeAccount;

    // Trailing empty numbers are not records: the receiver lists what it has.
    // Numbers past the four the model holds stay as the receiver has them
    // (the synchronisation's KeptFrom).
    int count = 4;
    while (count > 0 && receiver->Dialup->OutgoingPhoneNumber(count - 1).empty()) --count;
    // Only the empty numbers at the end were cut off. With numbers in the first and third places
    // the count is 3, so the empty second place still goes through this loop and the third number
    // keeps its position. Messages count the places from one.
    for (int i = 0; i < count; ++i) {
        const std::string& phone = receiver->Dialup->OutgoingPhoneNumber(i);
        CheckPhone(phone, "Исходящий телефонный №" + std::to_string(i + 1));
        w.OutgoingNumbers.push_back(MakePhoneNumber(phone));
    }

    const TVfhCarvexEthernet* e = receiver->Ethernet;
    const std::uint32_t heartbeat = WholeSeconds(e->HeartBeatPeriod);
    // Compared at 32 bits before the narrowing below: 65536 s is refused here, where a direct cast
    // to 16 bits would make it 0.
    if (heartbeat > 0xFFFF) throw EVfhCarvexSettings("Тестовый период Ethernet: " + std::to_string(heartbeat) + " с");
    TVfhGildoranInitialSettings& s = w.Initial;
    SetInitialSettingsDescriptor2(s, 1);
    SetInitialSettingsGateway(s, static_cast<std::uint32_t>(e->Gateway));
    SetInitialSettingsHeartBeatPeriod(s, static_cast<std::uint16_t>(heartbeat));
    SetInitialSettingsAddress(s, static_cast<std::uint32_t>(e->Address));
    SetInitialSettingsSubnetMask(s, static_cast<std::uint32_t>(e->SubnetMask));
    SetInitialSettingsPorts(s, static_cast<std::uint16_t>(e->PortIncomming), static_cast<std::uint16_t>(e->PortOutgoing));
    SetInitialSettingsMagicString(s, EncodeCodePageText(AnsiCodePage, receiver->MagicString));
    SetInitialSettingsServer1(s, static_cast<std::uint32_t>(e->Server1));
    SetInitialSettingsServer2(s, static_cast<std::uint32_t>(e->Server2));
    SetInitialSettingsSetupMode(s, true);
    return w;
}

// ---------------------------------------------------------------------------
// Settings jobs


TVfhCaCarvexIOJobGetSettings* TVfhCaCarvexIOJobGetSettings::Create(TVfhCaDeviceIOController* controller)
{
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    // The result is not kept, because JobFinished looks the receiver up again when the data has
    // arrived. The call stands before the first allocation, so an exception from it leaves no job
    // or task behind.
    ReceiverOf(controller);
    auto* job = new TVfhCaCarvexIOJobGetSettings(controller);
    // The job remembers each task besides putting it into the block, since JobFinished collects
    // the results from the tasks themselves.
    job->FAccounts = new TVfhCarvexMcTaskAccountGetEx(protocol);
    job->FBridge = new TVfhCarvexMcTaskBridgeSettingsGet(protocol);
    job->FBridgeAccount = new TVfhCarvexMcTaskBridgeAccountGet(protocol);
    job->FNumbers = new TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGetEx(protocol);
    job->FInitial = new TVfhGildoranMcTaskInitialSettingsGet(protocol);
    auto* block = new TVfhMcTaskBlock({job->FAccounts, job->FBridge, job->FBridgeAccount, job->FNumbers, job->FInitial}, 2);
    return Start(job, job->Locked(block));
}

void TVfhCaCarvexIOJobGetSettings::JobFinished(TVfhMcTaskState state)
{
    // The store is touched only when the whole block has succeeded, so a read that failed halfway
    // leaves the model alone. The values are applied before Finish reports the end, and Finish is
    // skipped when HandOver returns false.
    if (state == vfhTaskSucceeded) {
        TVfhCarvexSettingsRead read;
        read.Accounts = FAccounts->Accounts;
        read.Bridge = FBridge->Settings();
        read.BridgeAccount = FBridgeAccount->Account();
        read.OutgoingNumbers = FNumbers->Numbers;
        read.Initial = FInitial->Settings();
        if (!HandOver([&] { VfhCarvexApplySettings(FController->Client(), ReceiverOf(FController), read); })) return;
    }
    Finish(state);
}

TVfhCaCarvexIOJobSetSettings* TVfhCaCarvexIOJobSetSettings::Create(TVfhCaDeviceIOController* controller,
                                                                   bool overRead)
{
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    TVfhCarvex* receiver = ReceiverOf(controller);
    // Built before any task is allocated: an exception over a phone number or period then leaves
    // nothing to clean up.
    TVfhCarvexSettingsWrite w = VfhCarvexBuildSettings(controller->Client(), receiver, overRead);

    // One read of the initial settings serves the bridge, number and bridge account tasks, which
    // are all given this pointer. It therefore has to stand ahead of them in the block.
    auto* get = new TVfhGildoranMcTaskInitialSettingsGet(protocol);
    auto* accounts = new TVfhCarvexMcTaskAccountSynchronize(protocol, std::move(w.Accounts));
    auto* bridge = new TVfhCarvexMcTaskBridgeSettingsSynchronize(protocol, get, false);
    bridge->Wanted = w.Bridge;
    bridge->KeptOptions = w.KeptBridgeOptions;
    auto* numbers = new TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSynchronize(protocol, std::move(w.OutgoingNumbers), get);
    // The model holds four outgoing numbers, at positions 0 to 3, so position 4 is the first one
    // it knows nothing about.
    numbers->KeptFrom = 4;
    auto* initial = new TVfhGildoranMcTaskInitialSettingsSynchronize(protocol, true);
    initial->Wanted = w.Initial;
    // Two lists with different uses: this one holds the tasks that write and goes to Watch, while
    // the next one holds everything to be run, including the initial read. A new synchronisation
    // has to be entered in both.
    std::vector<TVfhMcTaskBlock*> synchronizations{accounts, bridge, numbers, initial};
    std::vector<TVfhMcTask*> tasks{get, accounts, bridge};
    if (w.BridgeAccount) {
        auto* bridgeAccount = new TVfhCarvexMcTaskBridgeAccountSynchronize(protocol, *w.BridgeAccount, get);
        tasks.push_back(bridgeAccount);
        synchronizations.push_back(bridgeAccount);
    }
    tasks.insert(tasks.end(), {numbers, initial});
    auto* block = new TVfhMcTaskBlock(tasks, 2);
    auto* job = new TVfhCaCarvexIOJobSetSettings(controller, 0);
    // Watch is set up before Start. Of the built value only the parts that were not moved into
    // tasks may still be used here, and the initial settings are one of them.
    job->Watch(w.Initial, initial, std::move(synchronizations));
    return Start(job, job->Locked(block));
}

// ---------------------------------------------------------------------------
// Connection

TVfhCaCarvexIOJobConnection::TVfhCaCarvexIOJobConnection(TVfhCaDeviceIOController* controller,
                                                         TVfhGildoranMcProtocol* protocol)
    : TVfhCaDeviceIOControllerJobConnection(controller, protocol),
      LineCardPollInterval(controller->Device()->Descriptor->GetPollInterval())
{
    // Cards of an earlier connection are taken over by their slots.
    TVfcStorageAbstractClient* client = controller->Client();
    // Source stays null for these cards. That is how CardCreated later tells a card inherited from
    // an earlier connection from one already tied to a live object.
    for (TObject* instance : client->GetInstances(TVfhCarvexCommunicator::StaticClassInfo())) {
        auto* card = static_cast<TVfhCarvexCommunicator*>(instance);
        if (card->Device != controller->Device()) continue;
        SlotOf(card->Id).Card = card;
    }
}

TVfhCaCarvexIOJobConnection* TVfhCaCarvexIOJobConnection::CreateSerial(TVfhCaDeviceIOController* controller,
                                                                       std::uint32_t portNumber)
{
    VFC_ASSERT(controller && controller->Device());
    const TVfhNativeMdDeviceDescriptorExtended& descriptor = *controller->Device()->Descriptor;
    TVfhMcProtocolTransport* transport = TVfhCaDeviceIOManager::Instance()->CreateTransport(descriptor, vfhTransportSerial);
    return TVfhCaDeviceIOControllerJobConnection::CreateSerial<TVfhCaCarvexIOJobConnection>(
        controller, transport, new TVfhCarvexMcProtocol, portNumber, descriptor.GetBaudRate());
}

TVfhCaCarvexIOJobConnection* TVfhCaCarvexIOJobConnection::CreateUdp(TVfhCaDeviceIOController* controller,
                                                                    std::uint16_t remotePort, std::uint16_t localPort,
                                                                    std::uint32_t remoteAddress)
{
    VFC_ASSERT(controller && controller->Device());
    const TVfhNativeMdDeviceDescriptorExtended& descriptor = *controller->Device()->Descriptor;
    TVfhMcProtocolTransport* transport = TVfhCaDeviceIOManager::Instance()->CreateTransport(descriptor, vfhTransportUdp);
    // The call takes the local port before the remote one, the reverse of this method's own
    // parameters. Both are 16-bit numbers, so the compiler would not notice a swap.
    return TVfhCaDeviceIOControllerJobConnection::CreateUdp<TVfhCaCarvexIOJobConnection>(
        controller, transport, new TVfhCarvexMcProtocol, remoteAddress, localPort, remotePort);
}

// For callers that must have a valid slot: a number outside 0 to VfhCarvexLastSlot is an assertion
// failure here, whereas Card answers it with null.
TVfhCaCarvexIOJobConnection::TSlot& TVfhCaCarvexIOJobConnection::SlotOf(std::int32_t slot)
{
    VFC_ASSERT(slot >= 0 && slot <= VfhCarvexLastSlot);
    return FCards[std::size_t(slot)];
}

TVfhCarvexCommunicator* TVfhCaCarvexIOJobConnection::Card(std::int32_t slot) const
{
    if (slot < 0 || slot > VfhCarvexLastSlot) return nullptr;
    return FCards[std::size_t(slot)].Card;
}

TVfhMcTask* TVfhCaCarvexIOJobConnection::CreateConnectionTask(TVfhGildoranMcProtocol* protocol)
{
    return new TVfhCarvexMcTaskConnection(protocol, FController->Device()->Descriptor->GetPollInterval());
}

void TVfhCaCarvexIOJobConnection::Connected(std::span<const std::uint8_t> image)
{
    TVfhCaDeviceIOControllerJobConnection::Connected(image);
    // The base method can end the job, in which case no poll is started. An existing FCardJob
    // means the cards are already being polled, and a second call must not add another poll.
    if (Done() || FCardJob) return;
    FCardJob = McNew<TVfhMcJob>(GetManager(), new TVfhCarvexMcTaskCommunicatorsPoll(Protocol(), LineCardPollInterval));
}

void TVfhCaCarvexIOJobConnection::Release()
{
    // The card poll works on this connection's protocol, so it is ended before the base class
    // releases the connection.
    if (FCardJob && FCardJob->IsAlive()) FCardJob->Finalize();
    FCardJob = nullptr;
    TVfhCaDeviceIOControllerJobConnection::Release();
}

void TVfhCaCarvexIOJobConnection::ExternalEvent(TVfhMcEventExternal& event)
{
    TVfhMcObjectExternal* target = event.Target();
    // Events of this receiver's cards are dealt with here and go no further, even those of a kind
    // not listed below. Cards of another receiver fall through to the base class like any other
    // event.
    if (target && target->InheritsFrom(TVfhCarvexMcCommunicator::StaticClassInfo()) &&
        static_cast<TVfhCarvexMcCommunicator*>(target)->Receiver() == Master()) {
        const auto& card = *static_cast<TVfhCarvexMcCommunicator*>(target);
        // The creation event has no version, hence 0 and false: an inherited card then keeps its
        // stored version until CardVersion brings the real one.
        if (event.Is<TVfhMcEventInstanceCreated>())
            CardCreated(card, 0, false);
        else if (event.Is<TVfhNativeMcEventDeviceVersionChanged>())
            CardVersion(card, static_cast<TVfhNativeMcEventDeviceVersionChanged&>(event).Version);
        else if (event.Is<TVfhMcEventInstanceFinalized>())
            CardFinalized(card);
        return;
    }
    // A device of another type is no connection: the task fails right after
    // publishing what it found, and the pane must not see it connected first.
    if (event.Is<TVfhNativeMcEventTypePublish>() && target == Master() &&
        static_cast<TVfhNativeMcEventTypePublish&>(event).Type != FController->Device()->TypeId)
        return;
    TVfhCaDeviceIOControllerJobConnection::ExternalEvent(event);
}

// The slot decides what happens. A card without a source is inherited and gets this source; the
// same source again changes nothing; a different source means the card was replaced; an empty slot
// gets a new card. OnLineCard is called for a removal and for an addition, but not when an
// inherited card is taken over.
void TVfhCaCarvexIOJobConnection::CardCreated(const TVfhCarvexMcCommunicator& source, std::uint16_t version,
                                              bool versionKnown)
{
    TSlot& slot = SlotOf(source.Slot());
    TVfcStorageAbstractClient* client = FController->Client();
    if (slot.Card && !slot.Source) {
        // A card of an earlier connection: this one stands for it now.
        slot.Source = &source;
        VfcInTransaction(*client, [&] {
            // The caption is reset only when the type has changed, so a card of the same type
            // keeps the caption it has.
            if (slot.Card->TypeId != source.Type()) {
                slot.Card->TypeId = source.Type();
                slot.Card->Caption = slot.Card->GetDefaultCaption();
            }
            if (versionKnown) slot.Card->FirmwareVersion = version;
            client->UpdateInstance(slot.Card);
        });
        return;
    }
    if (slot.Card && slot.Source == &source) return;
    if (slot.Card) {
        // A new type in the slot: the new card arrives before the old one is
        // gone. The old one goes now; its end, when it comes, finds nothing.
        TVfhCarvexCommunicator* old = slot.Card;
        // The slot is emptied before the old card is deleted. When the old source is finalized
        // later, CardFinalized no longer finds it in the slot and leaves the new card alone.
        slot = {};
        VfcInTransaction(*client, [&] {
            if (client->ContainsInstance(old)) client->DeleteInstance(old);
        });
        if (OnLineCard) OnLineCard(false, source.Slot());
    }
    TVfhCarvexCommunicator* card = nullptr;
    VfcInTransaction(*client, [&] {
        auto made = std::make_unique<TVfhCarvexCommunicator>(client, source.Slot(), source.Type(), FController->Device());
        made->FirmwareVersion = version;
        card = client->AddInstance(std::move(made));
    });
    // The slot is filled only after the transaction, so if storing the card throws, the slot
    // remains empty. The callback comes last, when slot and store already agree.
    slot.Card = card;
    slot.Source = &source;
    if (OnLineCard) OnLineCard(true, source.Slot());
}

void TVfhCaCarvexIOJobConnection::CardVersion(const TVfhCarvexMcCommunicator& source, std::uint16_t version)
{
    TSlot& slot = SlotOf(source.Slot());
    // A version can arrive before the creation event or from a source other than the slot's.
    // CardCreated then does the work, with the version marked as known. An inherited card, having
    // no source, goes on below and is tied to this one.
    if (!slot.Card || (slot.Source && slot.Source != &source)) {
        CardCreated(source, version, true);
        return;
    }
    slot.Source = &source;
    // An unchanged version opens no transaction, so repeated reports do not touch the store.
    if (slot.Card->FirmwareVersion == version) return;
    TVfcStorageAbstractClient* client = FController->Client();
    VfcInTransaction(*client, [&] {
        slot.Card->FirmwareVersion = version;
        client->UpdateInstance(slot.Card);
    });
}

void TVfhCaCarvexIOJobConnection::CardFinalized(const TVfhCarvexMcCommunicator& source)
{
    TSlot& slot = SlotOf(source.Slot());
    // The end of a card already replaced in its slot changes nothing.
    if (slot.Source != &source) return;
    TVfhCarvexCommunicator* card = slot.Card;
    // Emptied before the deletion, with the card held in a local variable, so the slot does not
    // point to an object that is going away.
    slot = {};
    TVfcStorageAbstractClient* client = FController->Client();
    if (card)
        VfcInTransaction(*client, [&] {
            if (client->ContainsInstance(card)) client->DeleteInstance(card);
        });
    if (OnLineCard) OnLineCard(false, source.Slot());
}

// ---------------------------------------------------------------------------
// Log, firmware, call statistics

TVfhMcTask* TVfhCaCarvexIOJobGetLog::CreateLogTask(TVfhGildoranMcProtocol* protocol, uint32_t position)
{
    VFC_ASSERT(protocol && protocol->InheritsFrom(TVfhCarvexMcProtocol::StaticClassInfo()));
    // The task is given the address of FPosition, so the position has to live in the job; the
    // parameter would be gone when this method returns.
    FPosition = position;
    return new TVfhCarvexMcTaskLogGetExRegardlessPresence(protocol, &FPosition, false);
}

TVfhCaCarvexIOJobFirmwareUpdate* TVfhCaCarvexIOJobFirmwareUpdate::Create(TVfhCaDeviceIOController* controller,
                                                                         std::uint32_t waitSeconds,
                                                                         const TVfhNativeMdFirmware& firmware,
                                                                         std::uint8_t busId)
{
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    // The receiver's own firmware takes a different task from a card's, and its job is marked as
    // dropping the connection. The waiting time applies only to cards and is converted to
    // milliseconds, so 5 s is passed as 5000.
    if (busId == ReceiverBusId) {
        auto* job = new TVfhCaCarvexIOJobFirmwareUpdate(controller, FlagDropConnection);
        return Start(job, job->Locked(new TVfhGildoranMcTaskFirmwareUpdate(protocol, firmware, 0, 0, true)));
    }
    auto* job = new TVfhCaCarvexIOJobFirmwareUpdate(controller, 0);
    return Start(job, job->Locked(new TVfhCarvexMcTaskFirmwareUpdate(protocol, busId, firmware, waitSeconds * 1000, 64)));
}

TVfhCaCarvexIOJobCallStatisticsGet* TVfhCaCarvexIOJobCallStatisticsGet::Create(
    TVfhCaDeviceIOController* controller, std::function<void(const TRecords&)> handler)
{
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    auto* job = new TVfhCaCarvexIOJobCallStatisticsGet(controller, std::move(handler));
    job->FTask = new TVfhCarvexMcTaskCallStatisticsGetEx(protocol);
    return Start(job, job->Locked(job->FTask));
}

void TVfhCaCarvexIOJobCallStatisticsGet::JobFinished(TVfhMcTaskState state)
{
    // What was read before a failure is still shown.
    if (FHandler && !HandOver([&] { FHandler(FTask->Records); })) return;
    // The task's state is passed on unchanged: a failure after some records were shown still ends
    // the job as a failure.
    Finish(state);
}

// ---------------------------------------------------------------------------
// Transit

std::pair<std::uint32_t, std::uint32_t> VfhCarvexRemoteClearedRegion(std::uint16_t remoteType)
{
    // Each pair is the first offset and a length, not an end. For type 81, {80, 110} covers
    // offsets 80 to 189. A type not listed gives a length of 0, so nothing is cleared.
    switch (remoteType) {
    case 81: return {80, 110};
    case 86: return {1810, 4590};
    case 97: return {152, 294};
    default: return {0, 0};
    }
}

std::vector<std::uint8_t> VfhCarvexRemoteImageToWrite(const TVfhNativeMdRemoteEeprom& file)
{
    // The image may be shorter than the type's full size but must contain the whole cleared
    // region: for type 81 that takes at least 80 + 110 = 190 bytes. A type whose size is 0 is
    // refused.
    const std::uint16_t type = file.GetDeviceType();
    const std::uint32_t size = VfhCarvexRemoteImageSize(type);
    const auto [first, length] = VfhCarvexRemoteClearedRegion(type);
    std::vector<std::uint8_t> image = file.GetImage();
    // An image the type cannot have would be cleared or written out of range.
    if (size == 0 || image.size() > size || image.size() < std::size_t(first) + length) throw Exception(SUnknownFile);
    std::fill_n(image.begin() + first, length, std::uint8_t(0));
    return image;
}

std::string VfhCarvexRemoteFileName(std::uint16_t remoteType, std::uint16_t account, const TVfhNativeSerial& serial)
{
    // Account 0 and an all-zero serial are left out. Account 0x2A with serial 01:02:03:04:05:06
    // adds "-002A-01-02-03-04-05-06" to the model name. The colons are replaced because Windows
    // does not allow them in file names.
    std::string name(GetDeviceDescriptor(remoteType).GetModelName());
    if (account != 0) name += "-" + Hex4(account);
    if (!AllBytes(serial, 0)) {
        std::string text = MacAddressToText(serial);
        std::replace(text.begin(), text.end(), ':', '-');
        name += "-" + text;
    }
    return name;
}

void TVfhCaCarvexIOJobTransitDialog::EndDialog()
{
    // Unsubscribing first keeps the deletion of the dialog from calling back into the job.
    // Clearing FDialog lets Release call this again after OnResult has already done so, without a
    // second deletion.
    VfcUnsubscribe(FResult, FPresentation);
    if (FDialog) VpsDeleteModel(*FPresentation, FDialog);
    FDialog = nullptr;
}

void TVfhCaCarvexIOJobTransitDialog::Release()
{
    // An exception from closing the dialog is held back until the base class has released its
    // part, and only then passed on. Otherwise a failing dialog would leave the job half released.
    std::exception_ptr error;
    try {
        EndDialog();
    } catch (...) {
        error = std::current_exception();
    }
    TVfhCaDeviceIOControllerJobProgress::Release();
    if (error) std::rethrow_exception(error);
}

namespace {

template <class TDialog>
TDialog* OpenDialog(TVfcStorageAbstractClient& client, const char* caption, std::string fileName)
{
    auto dialog = std::make_unique<TDialog>(caption);
    dialog->Filename = std::move(fileName);
    // The filter needs a pointer to its dialog, so the dialog is added first, then the filter, and
    // the dialog is updated with the link. Both callers wrap this in a transaction.
    TDialog* made = client.AddInstance(std::move(dialog));
    made->Filter = client.AddInstance(std::make_unique<TVfpDialogFileFilter>(made, VfhCarvexRemoteFilter, 0));
    client.UpdateInstance(made);
    return made;
}

} // namespace

TVfpDialogFileSave* TVfhCaCarvexIOJobTransitEepromDownload::Dialog() const
{
    return static_cast<TVfpDialogFileSave*>(FDialog);
}

TVfhCaCarvexIOJobTransitEepromDownload* TVfhCaCarvexIOJobTransitEepromDownload::Start(
    TVfhCaCarvexIOJobTransitEepromDownload* job, TVfhCarvexMcTaskTransitEepromDownload* task)
{
    // FTask is set before the start because JobFinished reads the results through it.
    job->FTask = task;
    job->StartWith(task);
    return job;
}

TVfhCaCarvexIOJobTransitEepromDownload* TVfhCaCarvexIOJobTransitEepromDownload::Create(
    TVfhCaDeviceIOController* controller, std::uint16_t account, TVfcStorageAbstractClient* presentation)
{
    VFC_ASSERT(presentation);
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    return Start(new TVfhCaCarvexIOJobTransitEepromDownload(controller, account, presentation),
                 new TVfhCarvexMcTaskTransitEepromDownload(protocol, account, 0));
}

// The serial selects the panel here. The account takes no part in the transfer and is used only
// for the suggested file name and the saved file.
TVfhCaCarvexIOJobTransitEepromDownload* TVfhCaCarvexIOJobTransitEepromDownload::CreateBySerial(
    TVfhCaDeviceIOController* controller, const TVfhNativeSerial& serial, std::uint16_t account,
    TVfcStorageAbstractClient* presentation)
{
    VFC_ASSERT(presentation);
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    return Start(new TVfhCaCarvexIOJobTransitEepromDownload(controller, account, presentation),
                 new TVfhCarvexMcTaskTransitEepromDownload(protocol, serial, 0));
}

void TVfhCaCarvexIOJobTransitEepromDownload::JobFinished(TVfhMcTaskState state)
{
    if (state != vfhTaskSucceeded) {
        Finish(state);
        return;
    }
    // Copied into the job because the answer to the dialog arrives later, in OnResult, which
    // builds the file from these copies and not from the task.
    FRemoteType = FTask->RemoteType();
    FRemoteSerial = FTask->RemoteSerial();
    FImage = FTask->Data();
    // Success does not finish the job yet: it stays open until OnResult receives the user's
    // answer.
    HandOver([&] {
        VfcInTransaction(*FPresentation, [&] {
            TVfpDialogFileSave* dialog = OpenDialog<TVfpDialogFileSave>(
                *FPresentation, "Вычитать ППК", VfhCarvexRemoteFileName(FRemoteType, FAccount, FRemoteSerial));
            FDialog = dialog;
            VpsSubscribeCreated(*FPresentation, TVfpDialogResultEvent::StaticClassInfo(), "Sender", dialog, 2,
                                TVfcNotificationHandler::Bind<&TVfhCaCarvexIOJobTransitEepromDownload::OnResult>(this),
                                FResult);
            // The dialog is executed only after the subscription is in place, so its result cannot
            // come before there is a handler for it.
            FPresentation->AddInstance(std::make_unique<TVfpDialogExecuteEvent>(dialog));
        });
    });
}

void TVfhCaCarvexIOJobTransitEepromDownload::OnResult(TObject*, const TVfcNotification& notification)
{
    Dispatch([&] {
        auto* event = static_cast<TVfpDialogResultEvent*>(notification.Instance);
        // The answer and the file name are read first, since the transaction below deletes both
        // the event and the dialog that hold them.
        const bool accepted = event->Result == vfpResultAccepted;
        const std::string fileName = Dialog()->Filename;
        std::string error;
        try {
            VfcInTransaction(*FPresentation, [&] {
                if (FPresentation->ContainsInstance(event)) FPresentation->DeleteInstance(event);
                if (accepted) {
                    // The image is passed twice: as the contents and in the place where an upload
                    // later puts the reference returned by its task. A freshly read file therefore
                    // starts with the two alike.
                    TVfhNativeMdRemoteEeprom file(FRemoteType, FAccount, FRemoteSerial, FImage, FImage);
                    std::vector<std::uint8_t> bytes = file.SaveToBytes();
                    FPresentation->AddInstance(std::make_unique<TVfpDialogSaveExecute>(
                        fileName, TVfcByteDynArray(bytes.begin(), bytes.end()), TVfpDialogSaveExecute::Overwrite));
                }
                EndDialog();
            });
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The error text is carried out of the transaction, so Finish runs only after it has
        // closed. A cancelled dialog ends as cancelled, without a file being written.
        if (!error.empty()) {
            Finish(vfhTaskFailed, error);
            return;
        }
        Finish(accepted ? vfhTaskSucceeded : vfhTaskCancelled);
    });
}

TVfpDialogFileOpen* TVfhCaCarvexIOJobTransitEepromUpload::Dialog() const
{
    return static_cast<TVfpDialogFileOpen*>(FDialog);
}

// Shows the file dialog without creating a task, since what to send is known only when a file has
// been chosen. OnResult goes on from there.
TVfhCaCarvexIOJobTransitEepromUpload* TVfhCaCarvexIOJobTransitEepromUpload::Open(
    TVfhCaCarvexIOJobTransitEepromUpload* job)
{
    try {
        VfcInTransaction(*job->FPresentation, [&] {
            TVfpDialogFileOpen* dialog = OpenDialog<TVfpDialogFileOpen>(*job->FPresentation, "Записать ППК", {});
            job->FDialog = dialog;
            VpsSubscribeCreated(*job->FPresentation, TVfpDialogOpenFileResultEvent::StaticClassInfo(), "Sender",
                                dialog, 2,
                                TVfcNotificationHandler::Bind<&TVfhCaCarvexIOJobTransitEepromUpload::OnResult>(job),
                                job->FResult);
            job->FPresentation->AddInstance(std::make_unique<TVfpDialogExecuteEvent>(dialog));
        });
    } catch (...) {
        // The job has not been started at this point, so it is ended and freed here before the
        // exception goes on to the caller, who never receives the pointer.
        job->FDone = true;
        job->Free();
        throw;
    }
    return job;
}

TVfhCaCarvexIOJobTransitEepromUpload* TVfhCaCarvexIOJobTransitEepromUpload::Create(
    TVfhCaDeviceIOController* controller, std::uint16_t account, TVfcStorageAbstractClient* presentation)
{
    VFC_ASSERT(presentation);
    // Asked before the job is allocated, so an exception here leaves nothing behind. StartUpload
    // checks the connection again, as the dialog can stay open for any length of time.
    VfhReceiverConnectionOf(controller);
    auto* job = new TVfhCaCarvexIOJobTransitEepromUpload(controller, presentation);
    job->FByAccount = true;
    job->FAccount = account;
    return Open(job);
}

TVfhCaCarvexIOJobTransitEepromUpload* TVfhCaCarvexIOJobTransitEepromUpload::CreateBySerial(
    TVfhCaDeviceIOController* controller, const TVfhNativeSerial& serial, TVfcStorageAbstractClient* presentation)
{
    VFC_ASSERT(presentation);
    VfhReceiverConnectionOf(controller);
    auto* job = new TVfhCaCarvexIOJobTransitEepromUpload(controller, presentation);
    job->FExpectedSerial = serial;
    return Open(job);
}

void TVfhCaCarvexIOJobTransitEepromUpload::StartUpload(const std::vector<std::uint8_t>& bytes)
{
    // The connection may have ended while the dialog was open: the file goes nowhere.
    TVfhCaDeviceIOControllerJobConnection* connection = FController->ConnectionJob();
    if (!connection || !connection->IsConnected()) throw EVfhCaDeviceNotConnected();
    TVfhCarvexMcProtocol* protocol = ProtocolOf(FController);
    const TVfhNativeMdRemoteEeprom file = TVfhNativeMdRemoteEeprom::CreateFromBytes(bytes);
    // The file must belong to the panel the user picked: by account the numbers must be equal, by
    // serial the serials must. An expected serial of all zeros demands nothing and accepts any
    // file.
    if (FByAccount && file.GetAccount() != FAccount) throw Exception(SWrongAccount);
    if (!FByAccount && !AllBytes(FExpectedSerial, 0) && file.GetSerial() != FExpectedSerial)
        throw Exception(SWrongAccount);
    std::vector<std::uint8_t> image = VfhCarvexRemoteImageToWrite(file);
    // The reference is the file's mask or, if it has none, its image as it was before clearing, so
    // in the cleared region it can differ from the image to be written. The resize gives both the
    // same length, filling with zeros or cutting the end.
    std::vector<std::uint8_t> reference = file.GetMask().empty() ? file.GetImage() : file.GetMask();
    reference.resize(image.size());
    // Kept so that JobFinished can rebuild the file around the new reference once the panel has
    // been written.
    FFileBytes = bytes;
    if (FByAccount)
        FTask = new TVfhCarvexMcTaskTransitEepromUpload(protocol, file.GetDeviceType(), file.GetSerial(),
                                                        file.GetAccount(), 0, std::move(reference), std::move(image), 0);
    else
        FTask = new TVfhCarvexMcTaskTransitEepromUpload(protocol, file.GetDeviceType(), file.GetSerial(), 0,
                                                        std::move(reference), std::move(image), 0);
    StartWith(FTask);
}

void TVfhCaCarvexIOJobTransitEepromUpload::OnResult(TObject*, const TVfcNotification& notification)
{
    Dispatch([&] {
        auto* event = static_cast<TVfpDialogOpenFileResultEvent*>(notification.Instance);
        const bool accepted = event->Result == vfpResultAccepted;
        // Copied before the transaction deletes the event that owns the data.
        const std::vector<std::uint8_t> bytes(event->Data.begin(), event->Data.end());
        FFileName = Dialog()->Filename;
        std::string error;
        try {
            VfcInTransaction(*FPresentation, [&] {
                if (FPresentation->ContainsInstance(event)) FPresentation->DeleteInstance(event);
                // The dialog is closed before the upload starts. What StartUpload throws, such as
                // a wrong account or a lost connection, is caught below and ends the job as failed
                // with that text.
                EndDialog();
                if (accepted) StartUpload(bytes);
            });
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!error.empty()) {
            LogMessage(2, "Transit write: " + error);
            Finish(vfhTaskFailed, error);
            return;
        }
        // An accepted file leaves the job running: the transfer has been started, and JobFinished
        // will end it.
        if (!accepted) Finish(vfhTaskCancelled);
    });
}

void TVfhCaCarvexIOJobTransitEepromUpload::JobFinished(TVfhMcTaskState state)
{
    if (state == vfhTaskSucceeded) {
        // The file now records what the panel holds, so the next write is a
        // difference against it.
        if (!HandOver([&] {
                const TVfhNativeMdRemoteEeprom old = TVfhNativeMdRemoteEeprom::CreateFromBytes(FFileBytes);
                // Only the reference is replaced; type, account, serial and image come from the
                // file as it was opened. It is saved under the same name, and after a failed
                // transfer this step is skipped, so the file keeps its old reference.
                TVfhNativeMdRemoteEeprom updated(old.GetDeviceType(), old.GetAccount(), old.GetSerial(),
                                                 old.GetImage(), FTask->Reference());
                const std::vector<std::uint8_t> bytes = updated.SaveToBytes();
                VfcInTransaction(*FPresentation, [&] {
                    FPresentation->AddInstance(std::make_unique<TVfpDialogSaveExecute>(
                        FFileName, TVfcByteDynArray(bytes.begin(), bytes.end()), TVfpDialogSaveExecute::Overwrite));
                });
            }))
            return;
    }
    Finish(state);
}

namespace {

TVfhHarvelFirmwareSource SourceOf(const TVfcUrl& url)
{
    TVfhHarvelFirmwareSource source;
    source.Field1 = url.UserName;
    source.Field2 = url.Password;
    source.Field3 = url.Host;
    source.Field4 = url.Port;
    source.Field5 = url.Path;
    source.Field6 = url.Document;
    return source;
}

} // namespace

// The panel is addressed by account, with a null serial pointer. CreateBySerial is the
// counterpart, passing account 0 and the serial; the other arguments are the same in both.
TVfhCaCarvexIOJobTransitFirmwareUpdate* TVfhCaCarvexIOJobTransitFirmwareUpdate::Create(
    TVfhCaDeviceIOController* controller, std::uint16_t periodMinutes, std::uint8_t mode, const TVfcUrl& url,
    std::uint16_t account)
{
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    auto* job = new TVfhCaCarvexIOJobTransitFirmwareUpdate(controller, 0);
    return TVfhCaDeviceIOControllerJob::Start(
        job, new TVfhCarvexMcTaskTransitFirmwareUpload(protocol, account, nullptr, SourceOf(url), 1, periodMinutes, mode));
}

TVfhCaCarvexIOJobTransitFirmwareUpdate* TVfhCaCarvexIOJobTransitFirmwareUpdate::CreateBySerial(
    TVfhCaDeviceIOController* controller, std::uint16_t periodMinutes, std::uint8_t mode, const TVfcUrl& url,
    const TVfhNativeSerial& serial)
{
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    auto* job = new TVfhCaCarvexIOJobTransitFirmwareUpdate(controller, 0);
    return TVfhCaDeviceIOControllerJob::Start(
        job, new TVfhCarvexMcTaskTransitFirmwareUpload(protocol, 0, &serial, SourceOf(url), 1, periodMinutes, mode));
}

void RegisterCarvexIO() { RegisterCarvexModel(); }

} // namespace Vek
