/*
 * Carries settings, accounts, log records and arming commands between an Ostrel receiver and its
 * model objects. A read job runs protocol tasks and, once they succeed, passes their results to
 * the Apply functions in one transaction. A write goes the other way: the Wanted functions turn
 * the model into records, and synchronizing tasks take those to the receiver. The two directions
 * share the BridgeProtocolRead and BridgeOptionsRead marks, which stop a write from sending values
 * that no read has brought. Most jobs wrap their exchanges in a device lock; the transit jobs go
 * without it.
 */
#include "CaOstrel/IO/Jobs.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "Application/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Ostrel/Application/Ostrel.h"

namespace Vek {

namespace {

// This bit of the bridge options also has a model flag of its own, UseZeroTerminatedMessages,
// which decides it when a write is built.
constexpr std::uint8_t ZeroTerminatedOption = 0x20;
// Stands for "no prefix" in the receiver's record, so it can never be used as a prefix itself.
constexpr std::uint16_t NoPrefix = 0xFFFF;

TVfhOstrel* ReceiverOf(TVfhCaDeviceIOController* controller)
{
    return static_cast<TVfhOstrel*>(
        VfhReceiverDeviceOf(controller, TVfhOstrel::StaticClassInfo(), "a GPRS receiver"));
}

TVfhCarvexMcProtocol* ProtocolOf(TVfhCaDeviceIOController* controller) { return VfhCarvexProtocolOf(controller); }

// Decodes with the code page that the write side encodes with; the two must stay the same for a
// text to survive a read followed by a write.
std::string Text(const std::string& eightBit) { return DecodeCodePageText(VfhReceiverCodePage, eightBit); }

} // namespace

// ---------------------------------------------------------------------------
// Applying a read

void VfhOstrelApplyAccounts(TVfcStorageAbstractClient* client, TVfhOstrel* receiver,
                            const std::vector<TVfhCarvexMdAccount>& records)
{
    // The stored accounts are updated by difference, so those that still match keep their objects.
    // Each record found takes its account out of this list, and what is left at the end is
    // deleted. With 1, 2 and 3 stored and 2, 3 and 4 read, 2 and 3 are untouched, 1 is deleted and
    // 4 is added; an empty read deletes all of this receiver's accounts.
    std::vector<TVfhOstrelAccount*> old;
    for (TObject* instance : client->GetInstances(TVfhOstrelAccount::StaticClassInfo()))
        if (instance->InheritsFrom(TVfhOstrelAccount::StaticClassInfo()) &&
            static_cast<TVfhOstrelAccount*>(instance)->Device == receiver)
            old.push_back(static_cast<TVfhOstrelAccount*>(instance));
    // Fixes the order of the deletions by account number; accounts with equal numbers keep the
    // order the client gave them.
    std::stable_sort(old.begin(), old.end(),
                     [](const TVfhOstrelAccount* a, const TVfhOstrelAccount* b) { return a->Account < b->Account; });

    // New accounts wait here until every record has been matched, so an exception on the way
    // leaves the client unchanged.
    std::vector<std::unique_ptr<TVfhOstrelAccount>> created;
    for (const TVfhCarvexMdAccount& record : records) {
        // The match is by text: a stored serial in lower case is another one.
        const std::string serial = MacAddressToText(VfhCarvexRecordSerial(record));
        const auto kept = std::find_if(old.begin(), old.end(), [&](const TVfhOstrelAccount* a) {
            return a->Account == record.Number && a->SerialText == serial;
        });
        if (kept != old.end()) {
            // Taken out so that one stored account answers for one record. Two equal records
            // against a single stored account keep that one and create a second.
            old.erase(kept);
            continue;
        }
        auto account = std::make_unique<TVfhOstrelAccount>(receiver);
        account->Account = record.Number;
        account->SerialText = serial;
        created.push_back(std::move(account));
    }
    // Deletions go before additions: an account whose serial has changed matches nothing, so the
    // old object leaves before the new one with the same number arrives.
    for (TVfhOstrelAccount* gone : old)
        if (client->ContainsInstance(gone)) client->DeleteInstance(gone);
    for (auto& account : created) client->AddInstance(std::move(account));
}

void VfhOstrelApplyBridgeSettings(TVfcStorageAbstractClient* client, TVfhOstrel* receiver,
                                  const TVfhCarvexBridgeSettings& b, std::uint16_t bridgeAccount)
{
    TVfhOstrelRS232* rs232 = receiver->RS232;
    VFC_ASSERT(rs232);
    // Set without a flag check because the account comes from a task of its own, not from the
    // bridge settings record.
    rs232->Account = bridgeAccount;
    // A field whose flag is missing was not in the answer, and the model keeps its earlier value.
    if (b.Flags & b.HasCommunicationTimeout)
        receiver->SoftwareCommunicationTimeout = VfhReceiverSeconds(b.CommunicationTimeout);
    // What this read did not bring is not the receiver's to be given back:
    // kept from an earlier read, it may be another receiver's.
    receiver->BridgeProtocolRead = b.Flags & b.HasProtocol;
    // With the mark cleared, the old protocol value stays in the model, but
    // VfhOstrelWantedBridgeSettings will not send it.
    if (receiver->BridgeProtocolRead) receiver->Protocol = b.Protocol;
    receiver->BridgeOptionsRead = b.Flags & b.HasOptions;
    if (receiver->BridgeOptionsRead) {
        // The options are stored whole and the zero-termination bit is copied out as well: 0x21 is
        // kept as 0x21 and sets the flag.
        receiver->BridgeOptions = b.Options;
        receiver->UseZeroTerminatedMessages = b.Options & ZeroTerminatedOption;
    }
    // Only the low 24 bits are taken, which also keeps the signed field from going negative;
    // 115200, or 0x1C200, fits easily.
    if (b.Flags & b.HasBaudRate) rs232->BaudRate = static_cast<std::int32_t>(b.BaudRate & 0xFFFFFF);
    if (b.Flags & b.HasHeartBeatPeriod) rs232->HeartBeatPeriod = VfhReceiverSeconds(b.HeartBeatPeriod);
    // Announces the RS232 object alone. The fields changed on the receiver itself are announced by
    // the caller, as JobFinished does after all the Apply calls.
    client->UpdateInstance(rs232);
}

void VfhOstrelApplyInitialSettings(TVfcStorageAbstractClient* client, TVfhOstrel* receiver,
                                   const TVfhGildoranInitialSettings& s)
{
    using S = TVfhGildoranInitialSettings;
    TVfhOstrelEthernet* e = receiver->Ethernet;
    VFC_ASSERT(e);
    // The cast keeps the bits: an address with its top bit set becomes a negative number in the
    // model.
    if (s.Flags & S::HasGateway) e->Gateway = static_cast<std::int32_t>(s.Gateway);
    if (s.Flags & S::HasHeartBeat) e->HeartBeatPeriod = VfhReceiverSeconds(s.HeartBeatPeriod);
    if (s.Flags & S::HasAddress) e->Address = static_cast<std::int32_t>(s.Address);
    if (s.Flags & S::HasMask) e->SubnetMask = static_cast<std::int32_t>(s.SubnetMask);
    // Taken before the server port below, which then replaces the outgoing one: a pair of 5000 and
    // 5001 with a server port of 6000 ends as 5000 and 6000.
    if (s.Flags & S::HasPorts) {
        e->PortIncomming = s.IncomingPort;
        e->PortOutgoing = s.OutgoingPort;
    }
    // The server port is the record's own field, whether or not the pair
    // came with it: without it the pair's outgoing port is what the
    // receiver uses.
    if (s.Flags & S::HasServerPort) e->PortOutgoing = s.ServerPort;
    if (s.Flags & S::HasServer1) e->Server1 = static_cast<std::int32_t>(s.Server1);
    if (s.Flags & S::HasServer2) e->Server2 = static_cast<std::int32_t>(s.Server2);
    VfhOstrelTakeAccessPoint(s, e->AccessPoint, e->AccessPointLogin, e->AccessPointPassword);
    // Switched off first, so an answer without the prefix field leaves the prefix unused; the
    // stored number itself is then not touched.
    receiver->UseAccountPrefix = false;
    if (s.Flags & S::HasAccountPrefix) {
        // The record's field is signed, so "no prefix" arrives as -1. The cast turns it back into
        // 0xFFFF before the comparison; a field of 18 gives the prefix 18 and switches it on.
        const auto prefix = static_cast<std::uint16_t>(s.AccountPrefix);
        receiver->AccountPrefix = prefix == NoPrefix ? 0 : prefix;
        receiver->UseAccountPrefix = prefix != NoPrefix;
    }
    client->UpdateInstance(e);
}

// ---------------------------------------------------------------------------
// Building a write

TVfhCarvexBridgeSettings VfhOstrelWantedBridgeSettings(const TVfhOstrel* receiver, TVfhReceiverKept& kept)
{
    VFC_ASSERT(receiver && receiver->RS232);
    TVfhCarvexBridgeSettings b;
    // The conversion is given the field's name because a number of seconds that does not fit the
    // record's byte is refused, and the user must know which field to change.
    SetBridgeSettingsCommunicationTimeout(
        b, VfhCarvexByteOfSeconds(receiver->SoftwareCommunicationTimeout, "Контроль доставки извещений"));
    // The model's flag replaces whatever the stored options say about this bit: 0x21 with the flag
    // off gives 0x01, and 0x01 with it on gives 0x21.
    SetBridgeSettingsOptions(b, std::uint8_t((receiver->BridgeOptions & ~ZeroTerminatedOption) |
                                             (receiver->UseZeroTerminatedMessages ? ZeroTerminatedOption : 0)));
    // A protocol neither read nor chosen is the receiver's own.
    if (receiver->BridgeProtocolRead) SetBridgeSettingsProtocol(b, receiver->Protocol);
    else kept.Keep("Режим моста");
    SetBridgeSettingsBaudRate(b, static_cast<std::uint32_t>(receiver->RS232->BaudRate));
    SetBridgeSettingsHeartBeatPeriod(
        b, VfhCarvexByteOfSeconds(receiver->RS232->HeartBeatPeriod, "Тестовый период RS232"));
    return b;
}

std::uint8_t VfhOstrelKeptBridgeOptions(const TVfhOstrel* receiver)
{
    VFC_ASSERT(receiver);
    // Gives the option bits that the synchronizing task is to leave as the receiver has them.
    // After a read that brought the options there are none; otherwise the mask is 0xDF, every bit
    // but the zero-termination one, which the model's flag still decides.
    return receiver->BridgeOptionsRead ? 0 : std::uint8_t(~ZeroTerminatedOption);
}

void VfhOstrelSetWantedPrefix(TVfhGildoranInitialSettings& s, const TVfhOstrel* receiver)
{
    // The reverse of the reading side: a prefix that is off is sent as 0xFFFF, which the signed
    // field holds as -1. A stored prefix of 0xFFFF would therefore read back as none.
    SetInitialSettingsAccountPrefix(
        s, static_cast<std::int16_t>(receiver->UseAccountPrefix ? receiver->AccountPrefix : NoPrefix));
}

void VfhOstrelSetWantedAccessPoint(TVfhGildoranInitialSettings& s, const std::string& name, const std::string& login,
                                   const std::string& password)
{
    // Sets all three texts, empty ones included. Where an empty text must not reach the receiver,
    // the caller has to decide that first, as VfhOstrelWantedInitialSettings does through the kept
    // list.
    SetInitialSettingsAccessPoint(s, EncodeCodePageText(VfhReceiverCodePage, name));
    SetInitialSettingsAccessPointLogin(s, EncodeCodePageText(VfhReceiverCodePage, login));
    SetInitialSettingsAccessPointPassword(s, EncodeCodePageText(VfhReceiverCodePage, password));
}

void VfhOstrelTakeAccessPoint(const TVfhGildoranInitialSettings& s, std::string& name, std::string& login,
                              std::string& password)
{
    using S = TVfhGildoranInitialSettings;
    // Each text is replaced only if the record carries it; otherwise the caller's string is left
    // as it was, so pass in the current values and not blanks.
    if (s.Flags & S::HasAccessPoint) name = Text(GetInitialSettingsAccessPoint(s));
    if (s.Flags & S::HasLogin) login = Text(GetInitialSettingsAccessPointLogin(s));
    if (s.Flags & S::HasPassword) password = Text(GetInitialSettingsAccessPointPassword(s));
}

TVfhGildoranInitialSettings VfhOstrelWantedInitialSettings(const TVfhOstrel* receiver, TVfhReceiverKept& kept)
{
    VFC_ASSERT(receiver && receiver->Ethernet);
    const TVfhOstrelEthernet* e = receiver->Ethernet;
    TVfhGildoranInitialSettings s;
    SetInitialSettingsDescriptor2(s, 1);
    // Sent, a new pane's empty texts would take the receiver off its network.
    if (kept.Sends(e->AccessPoint, "Точка доступа"))
        SetInitialSettingsAccessPoint(s, EncodeCodePageText(VfhReceiverCodePage, e->AccessPoint));
    // A text held back is simply absent from the record, and its caption tells the kept list which
    // field that was.
    if (kept.Sends(e->AccessPointLogin, "Пользователь"))
        SetInitialSettingsAccessPointLogin(s, EncodeCodePageText(VfhReceiverCodePage, e->AccessPointLogin));
    if (kept.Sends(e->AccessPointPassword, "Пароль"))
        SetInitialSettingsAccessPointPassword(s, EncodeCodePageText(VfhReceiverCodePage, e->AccessPointPassword));
    SetInitialSettingsSetupMode(s, true);
    // The prefix goes into the record whatever the kept list says, since "no prefix" has a value
    // of its own to send.
    VfhOstrelSetWantedPrefix(s, receiver);
    return s;
}

std::array<std::uint8_t, 6> VfhOstrelCheckedSerial(TVfcStorageAbstractClient* client,
                                                    const TVfhOstrelAccount* account)
{
    VFC_ASSERT(client && account);
    // The account's own validation comes first, so its more exact message wins over the general
    // one for a malformed serial.
    std::string error = TVfhOstrelAccount::ValidateSerialText(client, *account);
    std::array<std::uint8_t, 6> serial{};
    // An empty text is no serial at all: nothing to address.
    if (error.empty() && account->GetSerial(serial) != vfhMacParsed) error = VfhReceiverSerialMalformed;
    // Both refusals leave as one exception, so a caller that gets a result has a parsed serial and
    // never the zeros it was initialised with.
    if (!error.empty()) throw Exception(error);
    return serial;
}

// ---------------------------------------------------------------------------
// Settings jobs

TVfhCarvexMcProtocol* TVfhCaOstrelIOJobGetSettings::Require(TVfhCaDeviceIOController* controller)
{
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    // The result is not used; the lookup is made for the refusal it may give.
    ReceiverOf(controller);
    return protocol;
}

TVfhMcTask* TVfhCaOstrelIOJobGetSettings::CreateRoot(TVfhCarvexMcProtocol* protocol)
{
    // The four tasks are kept in members because JobFinished reads their results after the block
    // has run.
    FAccounts = new TVfhCarvexMcTaskAccountGetEx(protocol);
    FBridgeAccount = new TVfhCarvexMcTaskBridgeAccountGet(protocol);
    FBridge = new TVfhCarvexMcTaskBridgeSettingsGet(protocol);
    FInitial = new TVfhGildoranMcTaskInitialSettingsGet(protocol);
    // One lock covers the whole block, so another job that needs the lock cannot come in between
    // these reads.
    return Locked(new TVfhMcTaskBlock({FAccounts, FBridge, FBridgeAccount, FInitial}, 2));
}

void TVfhCaOstrelIOJobGetSettings::ApplyInitialSettings(const TVfhGildoranInitialSettings& settings)
{
    VfhOstrelApplyInitialSettings(FController->Client(), ReceiverOf(FController), settings);
}

void TVfhCaOstrelIOJobGetSettings::JobFinished(TVfhMcTaskState state)
{
    // Nothing is applied unless the whole block succeeded; any other end leaves the model as it
    // was and is reported with its own state.
    if (state == vfhTaskSucceeded) {
        const bool applied = HandOver([&] {
            TVfcStorageAbstractClient* client = FController->Client();
            TVfhOstrel* receiver = ReceiverOf(FController);
            // One transaction for all the parts, so nobody sees the new accounts together with the
            // old settings.
            VfcInTransaction(*client, [&] {
                VfhOstrelApplyAccounts(client, receiver, FAccounts->Accounts);
                VfhOstrelApplyBridgeSettings(client, receiver, FBridge->Settings(), FBridgeAccount->Account());
                ApplyInitialSettings(FInitial->Settings());
                // Comes last because the Apply functions write the receiver's own fields but
                // announce only its RS232 and Ethernet objects.
                client->UpdateInstance(receiver);
            });
        });
        if (!applied) return;
    }
    Finish(state);
}

std::optional<std::uint16_t> VfhOstrelWantedBridgeAccount(const TVfhOstrel* receiver, TVfhReceiverKept& kept)
{
    VFC_ASSERT(receiver && receiver->RS232);
    // No value means that the account is not to be written; VfhOstrelSetSettingsTasks then creates
    // no task for it.
    if (!kept.Sends(receiver->RS232->Account, "Аккаунт моста")) return std::nullopt;
    return static_cast<std::uint16_t>(receiver->RS232->Account);
}

TVfhMcTask* VfhOstrelSetSettingsTasks(TVfhCarvexMcProtocol* protocol, const TVfhOstrel* receiver,
                                      const TVfhGildoranInitialSettings& wanted, TVfhReceiverKept& kept,
                                      TVfhGildoranMcTaskInitialSettingsSynchronize** initialOut,
                                      std::vector<TVfhMcTaskBlock*>* synchronizations)
{
    VFC_ASSERT(protocol && receiver);
    // Built before any task, so that a value the receiver cannot hold leaves nothing behind.
    const TVfhCarvexBridgeSettings bridgeWanted = VfhOstrelWantedBridgeSettings(receiver, kept);
    const std::optional<std::uint16_t> accountWanted = VfhOstrelWantedBridgeAccount(receiver, kept);
    // One read of the initial settings serves both the bridge and the account synchronization,
    // which is why it stands first in the block.
    auto* get = new TVfhGildoranMcTaskInitialSettingsGet(protocol);
    auto* bridge = new TVfhCarvexMcTaskBridgeSettingsSynchronize(protocol, get, false);
    bridge->Wanted = bridgeWanted;
    bridge->KeptOptions = VfhOstrelKeptBridgeOptions(receiver);
    std::vector<TVfhMcTask*> tasks{get, bridge};
    // Holds only the synchronizing tasks for the caller to watch; the plain read is left out.
    std::vector<TVfhMcTaskBlock*> synchronized{bridge};
    if (accountWanted) {
        auto* account = new TVfhCarvexMcTaskBridgeAccountSynchronize(protocol, *accountWanted, get);
        tasks.push_back(account);
        synchronized.push_back(account);
    }
    auto* initial = new TVfhGildoranMcTaskInitialSettingsSynchronize(protocol, true);
    initial->Wanted = wanted;
    tasks.push_back(initial);
    synchronized.push_back(initial);
    // Either output may be null when the caller has no use for it. What they receive points into
    // the returned block and adds no ownership.
    if (initialOut) *initialOut = initial;
    if (synchronizations) *synchronizations = std::move(synchronized);
    return new TVfhMcTaskBlock(tasks, 2);
}

TVfhCaOstrelIOJobSetSettings* TVfhCaOstrelIOJobSetSettings::Create(TVfhCaDeviceIOController* controller,
                                                                   bool overRead)
{
    // Everything that can refuse the write comes before the job is created: the protocol, the
    // receiver, and the values that do not fit their records.
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    const TVfhOstrel* receiver = ReceiverOf(controller);
    TVfhReceiverKept kept(overRead);
    const TVfhGildoranInitialSettings wanted = VfhOstrelWantedInitialSettings(receiver, kept);
    TVfhGildoranMcTaskInitialSettingsSynchronize* initial = nullptr;
    std::vector<TVfhMcTaskBlock*> synchronizations;
    TVfhMcTask* tasks = VfhOstrelSetSettingsTasks(protocol, receiver, wanted, kept, &initial, &synchronizations);
    auto* job = new TVfhCaOstrelIOJobSetSettings(controller, 0);
    // The job learns what to watch before it is started, so no result can arrive ahead of that.
    job->Watch(wanted, initial, std::move(synchronizations));
    return Start(job, job->Locked(tasks));
}

// ---------------------------------------------------------------------------
// Connection and log

TVfhOstrelMcTaskConnection::TVfhOstrelMcTaskConnection(TVfhGildoranMcProtocol* protocol, TVfhMcTask* loopTypeQuery)
    : TVfhMcTaskBlock({new TVfhGildoranMcTaskTypeGet(protocol, true),
                       new TVfhMcTaskLoop(new TVfhMcTaskBlock({loopTypeQuery, new TVfhMcTaskDelay(PollIntervalMs)}, 2),
                                          2)},
                      2)
{
}

void TVfhOstrelMcTaskConnection::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    // Only the first child, the type query made by the constructor, is judged here; the end of the
    // polling loop keeps its own verdict.
    if (child != Task(0)) return;
    auto* type = static_cast<TVfhGildoranMcTaskTypeGet*>(child);
    // An answer from a device of another type turns a successful exchange into a failed
    // connection.
    if (type->Type() != type->DeviceType()) verdict = vfhTaskFailed;
}

TVfhCaOstrelIOJobConnection* TVfhCaOstrelIOJobConnection::CreateSerial(TVfhCaDeviceIOController* controller,
                                                                       std::uint32_t portNumber)
{
    VFC_ASSERT(controller && controller->Device());
    const TVfhNativeMdDeviceDescriptorExtended& descriptor = *controller->Device()->Descriptor;
    TVfhMcProtocolTransport* transport = TVfhCaDeviceIOManager::Instance()->CreateSerialTransport(descriptor);
    return TVfhCaDeviceIOControllerJobConnection::CreateSerial<TVfhCaOstrelIOJobConnection>(
        controller, transport, new TVfhCarvexMcProtocol, portNumber, descriptor.GetBaudRate());
}

TVfhCaOstrelIOJobConnection* TVfhCaOstrelIOJobConnection::CreateUdp(TVfhCaDeviceIOController* controller,
                                                                    std::uint16_t remotePort, std::uint16_t localPort,
                                                                    std::uint32_t remoteAddress)
{
    VFC_ASSERT(controller && controller->Device());
    const TVfhNativeMdDeviceDescriptorExtended& descriptor = *controller->Device()->Descriptor;
    TVfhMcProtocolTransport* transport = TVfhCaDeviceIOManager::Instance()->CreateTransport(descriptor, vfhTransportUdp);
    // The order of arguments differs from this method's own: address, local port, remote port
    // here, against remote port, local port, address above. Both ports have the same type, so the
    // compiler would not notice them swapped.
    return TVfhCaDeviceIOControllerJobConnection::CreateUdp<TVfhCaOstrelIOJobConnection>(
        controller, transport, new TVfhCarvexMcProtocol, remoteAddress, localPort, remotePort);
}

TVfhMcTask* TVfhCaOstrelIOJobConnection::CreateConnectionTask(TVfhGildoranMcProtocol* protocol)
{
    // The query passed in is the one that the loop repeats; the constructor makes a separate one
    // for the first check, so the two do not share a state.
    return new TVfhOstrelMcTaskConnection(protocol, new TVfhGildoranMcTaskTypeGet(protocol, true));
}

TVfhOstrelMcTaskLogPass::TVfhOstrelMcTaskLogPass(TVfhMcTask* read, std::uint32_t pauseMs)
    : TVfhMcTaskBlock({read, new TVfhMcTaskDelay(pauseMs)}, 2)
{
}

void TVfhOstrelMcTaskLogPass::ChildFinished(TVfhMcTask* child, uint8_t&)
{
    // Reacts to the first read that succeeds and to nothing later. The pause is the other child
    // and is ignored, and a failed read leaves the mark clear, so a later pass can still report.
    if (FCaughtUp || child != Task(0) || child->State() != vfhTaskSucceeded || !Job()) return;
    FCaughtUp = true;
    TVfhMcEvent::Post<TVfhOstrelMcEventLogCaughtUp>(Job());
}

TVfhMcTask* TVfhCaOstrelIOJobGetLog::CreateLogTask(TVfhGildoranMcProtocol* protocol, uint32_t position)
{
    // The parameter is of the wider protocol type, while the log task built below needs the Carvex
    // one, hence the check before it is used as such.
    VFC_ASSERT(protocol && protocol->InheritsFrom(TVfhCarvexMcProtocol::StaticClassInfo()));
    // The position lives in the job because the task is given its address and the loop runs the
    // same task again and again; a local variable would be gone by the second use.
    FPosition = position;
    // Each pass holds the receiver only while it reads, so that a settings
    // read or write goes between passes rather than among their exchanges.
    auto* read = Locked(new TVfhCarvexMcTaskLogGetExRegardlessPresence(protocol, &FPosition, false));
    return new TVfhMcTaskLoop(new TVfhOstrelMcTaskLogPass(read, PassIntervalMs), 2);
}

void TVfhCaOstrelIOJobGetLog::Attach(TVfhMcJob* job)
{
    TVfhCaDeviceIOControllerJobGetLog::Attach(job);
    // The log pass posts its event when a read first succeeds. The filter lets through only the
    // event of this object's own job, so several log jobs do not answer for one another.
    FCaughtUpSubscription = FManager->Subscribe(
        TVfhOstrelMcEventLogCaughtUp::StaticClassInfo(),
        [this](TVfhMcEvent&) {
            Dispatch([this] {
                // Checked inside the dispatched call, since the job may have finished between the
                // event and this moment.
                if (FCaughtUp || FDone) return;
                FCaughtUp = true;
                TVfhCaDeviceIONotifyValue value;
                // Here 100 says that the log has been read up to its present end. The job itself
                // goes on polling for new records.
                value.Number = 100;
                FController->Notify(this, vfhNotifyProgress, value);
            });
        },
        [this](const TVfhMcEvent& e) { return static_cast<const TVfhOstrelMcEventLogCaughtUp&>(e).Job() == FJob; });
}

void TVfhCaOstrelIOJobGetLog::Release()
{
    // The handlers hold a pointer to this object, so the subscription is ended before the base
    // releases the job. The manager may be null if the job was never attached.
    if (FManager) FManager->Unsubscribe(FCaughtUpSubscription);
    TVfhCaDeviceIOControllerJobGetLog::Release();
}

// ---------------------------------------------------------------------------
// Account removal and transit

TVfhCaOstrelIOJobAccountRemove* TVfhCaOstrelIOJobAccountRemove::Create(TVfhCaDeviceIOController* controller,
                                                                       TVfhOstrelAccount* account)
{
    VFC_ASSERT(controller && account);
    // The serial first: an account that fails its validation is the user's to fix.
    const TVfhNativeSerial serial = VfhOstrelCheckedSerial(controller->Client(), account);
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    auto* job = new TVfhCaOstrelIOJobAccountRemove(controller, account);
    return Start(job, job->Locked(new TVfhCarvexMcTaskSerialDeleteEx(protocol, {serial})));
}

void TVfhCaOstrelIOJobAccountRemove::JobFinished(TVfhMcTaskState state)
{
    // The receiver goes first: the account leaves the model only after its serial has been deleted
    // there, so a failure keeps it in the list to be tried again.
    if (state == vfhTaskSucceeded) {
        const bool applied = HandOver([&] {
            TVfcStorageAbstractClient* client = FController->Client();
            VfcInTransaction(*client, [&] {
                // Gone meanwhile (a read that no longer found it): nothing left to do.
                if (client->ContainsInstance(FAccount)) client->DeleteInstance(FAccount);
            });
        });
        if (!applied) return;
    }
    Finish(state);
}

TVfhCaOstrelIOJobTransitArm* TVfhCaOstrelIOJobTransitArm::Create(TVfhCaDeviceIOController* controller,
                                                                 std::uint8_t group, const TVfhNativeSerial& serial)
{
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    auto* task = new TVfhCarvexMcTaskTransitArm(protocol, 0, &serial, group);
    // The panel is armed at once, between the exchanges of a job that holds
    // the receiver (a read of many accounts).
    task->SetWithoutDeviceLock(true);
    // Started without Locked, unlike the settings jobs, in keeping with the mark set on the task.
    return Start(new TVfhCaOstrelIOJobTransitArm(controller, 0), task);
}

TVfhCaOstrelIOJobTransitStateGet* TVfhCaOstrelIOJobTransitStateGet::Create(TVfhCaDeviceIOController* controller,
                                                                           const TVfhNativeSerial& serial)
{
    TVfhCarvexMcProtocol* protocol = ProtocolOf(controller);
    auto* task = new TVfhCarvexMcTaskTransitStateGet(protocol, serial);
    // Marked as the arming task is, so a state query does not wait for a long read to give up the
    // receiver either.
    task->SetWithoutDeviceLock(true);
    return Start(new TVfhCaOstrelIOJobTransitStateGet(controller, 0), task);
}

// The jobs are created directly by their callers, so the model is all that is registered here.
void RegisterOstrelIO() { RegisterOstrelModel(); }

} // namespace Vek
