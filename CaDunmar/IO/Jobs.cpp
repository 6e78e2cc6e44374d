#include "CaDunmar/IO/Jobs.h"

#include "Application/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Dunmar/Application/Dunmar.h"

namespace Vek {

namespace {

TVfhDunmar* DunmarOf(TVfhCaDeviceIOController* controller)
{
    return static_cast<TVfhDunmar*>(
        VfhReceiverDeviceOf(controller, TVfhDunmar::StaticClassInfo(), "an Ethernet receiver"));
}


} // namespace

void VfhDunmarApplyInitialSettings(TVfcStorageAbstractClient* client, TVfhDunmar* receiver,
                                   const TVfhGildoranInitialSettings& s)
{
    using S = TVfhGildoranInitialSettings;
    VfhOstrelApplyInitialSettings(client, receiver, s);
    receiver->UseEthernetServer = false;
    if (s.Flags & S::HasServer1) {
        receiver->EthernetServer = static_cast<std::int32_t>(s.Server1);
        receiver->UseEthernetServer = s.Server1 != 0;
    }
    if (s.Flags & S::HasServerPort) receiver->EthernetServerPort = s.ServerPort;
    VfhOstrelTakeAccessPoint(s, receiver->GprsReceiverAccessPoint, receiver->GprsReceiverAccessPointLogin,
                             receiver->GprsReceiverAccessPointPassword);
    // A name it has not got is no name.
    receiver->UseGprsReceiver = (s.Flags & S::HasAccessPoint) && !receiver->GprsReceiverAccessPoint.empty();
}

TVfhGildoranInitialSettings VfhDunmarWantedInitialSettings(const TVfhDunmar* receiver, TVfhReceiverKept& kept)
{
    VFC_ASSERT(receiver && receiver->Ethernet);
    const TVfhOstrelEthernet* e = receiver->Ethernet;
    TVfhGildoranInitialSettings s;
    SetInitialSettingsDescriptor2(s, 1);
    // A blank address, sent, would cut the receiver off.
    if (kept.Sends(e->Address, "IP адрес")) SetInitialSettingsAddress(s, static_cast<std::uint32_t>(e->Address));
    SetInitialSettingsSubnetMask(s, static_cast<std::uint32_t>(e->SubnetMask));
    // The receiver listens and answers on one port.
    const auto port = static_cast<std::uint16_t>(e->PortIncomming);
    SetInitialSettingsPorts(s, port, port);
    SetInitialSettingsSetupMode(s, true);
    // A server not used is address 0; its port goes whatever is used: the
    // receiver reports it back as it is, so what the pane shows after a
    // read is what it wrote.
    SetInitialSettingsServer1(s, receiver->UseEthernetServer ? static_cast<std::uint32_t>(receiver->EthernetServer) : 0);
    if (kept.Sends(receiver->EthernetServerPort, "Порт сервера"))
        SetInitialSettingsServerPort(s, static_cast<std::uint16_t>(receiver->EthernetServerPort));
    // An empty access point name turns the GSM receiver off; its login and
    // password, which the card then hides, stay the receiver's whatever the
    // configuration holds (the question says so beside the empty name: they
    // are not among the settings left out as unset).
    if (receiver->UseGprsReceiver) {
        VfhOstrelSetWantedAccessPoint(s, receiver->GprsReceiverAccessPoint, receiver->GprsReceiverAccessPointLogin,
                                      receiver->GprsReceiverAccessPointPassword);
    } else {
        SetInitialSettingsAccessPoint(s, std::string());
    }
    VfhOstrelSetWantedPrefix(s, receiver);
    return s;
}

void TVfhCaDunmarIOJobGetSettings::ApplyInitialSettings(const TVfhGildoranInitialSettings& settings)
{
    VfhDunmarApplyInitialSettings(FController->Client(), DunmarOf(FController), settings);
}

TVfhCaDunmarIOJobSetSettings* TVfhCaDunmarIOJobSetSettings::Create(TVfhCaDeviceIOController* controller,
                                                                   bool overRead)
{
    TVfhCarvexMcProtocol* protocol = VfhCarvexProtocolOf(controller);
    const TVfhDunmar* receiver = DunmarOf(controller);
    TVfhReceiverKept kept(overRead);
    const TVfhGildoranInitialSettings wanted = VfhDunmarWantedInitialSettings(receiver, kept);
    TVfhGildoranMcTaskInitialSettingsSynchronize* initial = nullptr;
    std::vector<TVfhMcTaskBlock*> synchronizations;
    TVfhMcTask* tasks = VfhOstrelSetSettingsTasks(protocol, receiver, wanted, kept, &initial, &synchronizations);
    auto* job = new TVfhCaDunmarIOJobSetSettings(controller, 0);
    job->Watch(wanted, initial, std::move(synchronizations));
    return Start(job, job->Locked(tasks));
}

} // namespace Vek
