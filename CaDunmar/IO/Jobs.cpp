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

TVfhGildoranInitialSettings VfhDunmarWantedInitialSettings(const TVfhDunmar* receiver, bool overRead)
{
    VFC_ASSERT(receiver && receiver->Ethernet);
    const TVfhOstrelEthernet* e = receiver->Ethernet;
    TVfhGildoranInitialSettings s;
    SetInitialSettingsDescriptor2(s, 1);
    // Over a receiver not read, an address of 0 is a new pane's blank that
    // nobody typed: sent, it would cut the receiver off, which keeps its own.
    if (overRead || e->Address != 0) SetInitialSettingsAddress(s, static_cast<std::uint32_t>(e->Address));
    SetInitialSettingsSubnetMask(s, static_cast<std::uint32_t>(e->SubnetMask));
    // The receiver listens and answers on one port.
    const auto port = static_cast<std::uint16_t>(e->PortIncomming);
    SetInitialSettingsPorts(s, port, port);
    SetInitialSettingsSetupMode(s, true);
    // A server not used is address 0; the port, the login and the password
    // go whatever is used: the receiver reports them back as they are, so
    // what the pane shows after a read is what it wrote.
    SetInitialSettingsServer1(s, receiver->UseEthernetServer ? static_cast<std::uint32_t>(receiver->EthernetServer) : 0);
    // A server port of 0 is a new pane's blank as well.
    if (overRead || receiver->EthernetServerPort != 0)
        SetInitialSettingsServerPort(s, static_cast<std::uint16_t>(receiver->EthernetServerPort));
    VfhOstrelSetWantedAccessPoint(s, receiver->UseGprsReceiver ? receiver->GprsReceiverAccessPoint : std::string(),
                                  receiver->GprsReceiverAccessPointLogin, receiver->GprsReceiverAccessPointPassword);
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
    VFC_ASSERT(controller && controller->ConnectionJob());
    const TVfhDunmar* receiver = DunmarOf(controller);
    const TVfhGildoranInitialSettings wanted = VfhDunmarWantedInitialSettings(receiver, overRead);
    TVfhGildoranMcTaskInitialSettingsSynchronize* initial = nullptr;
    std::vector<TVfhMcTaskBlock*> synchronizations;
    TVfhMcTask* tasks = VfhOstrelSetSettingsTasks(controller, receiver, wanted, overRead, &initial, &synchronizations);
    auto* job = new TVfhCaDunmarIOJobSetSettings(controller, 0);
    job->Watch(wanted, initial, std::move(synchronizations));
    return Start(job, job->Locked(tasks));
}

} // namespace Vek
