#include "CaDunmar/IO/Jobs.h"

#include "Application/IO.h"
#include "CaCarvex/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Dunmar/Application/Dunmar.h"

namespace Vek {

namespace {

TVfhDunmar* ReceiverOf(TVfhCaDeviceIOController* controller)
{
    TVfhNativeDevice* device = controller->Device();
    if (!device || !device->InheritsFrom(TVfhDunmar::StaticClassInfo()))
        throw Exception("The controller's device is not an Ethernet receiver");
    return static_cast<TVfhDunmar*>(device);
}

std::string Text(const std::string& eightBit) { return DecodeCodePageText(VfhReceiverCodePage, eightBit); }
std::string EightBit(const std::string& text) { return EncodeCodePageText(VfhReceiverCodePage, text); }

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
    receiver->UseGprsReceiver = false;
    if (s.Flags & S::HasAccessPoint) {
        receiver->GprsReceiverAccessPoint = Text(GetInitialSettingsAccessPoint(s));
        receiver->UseGprsReceiver = !receiver->GprsReceiverAccessPoint.empty();
    }
    if (s.Flags & S::HasLogin) receiver->GprsReceiverAccessPointLogin = Text(GetInitialSettingsAccessPointLogin(s));
    if (s.Flags & S::HasPassword)
        receiver->GprsReceiverAccessPointPassword = Text(GetInitialSettingsAccessPointPassword(s));
}

TVfhGildoranInitialSettings VfhDunmarWantedInitialSettings(const TVfhDunmar* receiver)
{
    VFC_ASSERT(receiver && receiver->Ethernet);
    const TVfhOstrelEthernet* e = receiver->Ethernet;
    TVfhGildoranInitialSettings s;
    SetInitialSettingsDescriptor2(s, 1);
    SetInitialSettingsAddress(s, static_cast<std::uint32_t>(e->Address));
    SetInitialSettingsSubnetMask(s, static_cast<std::uint32_t>(e->SubnetMask));
    // The receiver listens and answers on one port.
    const auto port = static_cast<std::uint16_t>(e->PortIncomming);
    SetInitialSettingsPorts(s, port, port);
    SetInitialSettingsSetupMode(s, true);
    if (receiver->UseEthernetServer) {
        SetInitialSettingsServer1(s, static_cast<std::uint32_t>(receiver->EthernetServer));
        SetInitialSettingsServerPort(s, static_cast<std::uint16_t>(receiver->EthernetServerPort));
    } else {
        SetInitialSettingsServer1(s, 0);
    }
    if (receiver->UseGprsReceiver) {
        SetInitialSettingsAccessPoint(s, EightBit(receiver->GprsReceiverAccessPoint));
        SetInitialSettingsAccessPointLogin(s, EightBit(receiver->GprsReceiverAccessPointLogin));
        SetInitialSettingsAccessPointPassword(s, EightBit(receiver->GprsReceiverAccessPointPassword));
    } else {
        SetInitialSettingsAccessPoint(s, std::string());
    }
    VfhOstrelSetWantedPrefix(s, receiver);
    return s;
}

void TVfhCaDunmarIOJobGetSettings::ApplyInitialSettings(const TVfhGildoranInitialSettings& settings)
{
    VfhDunmarApplyInitialSettings(FController->Client(), ReceiverOf(FController), settings);
}

TVfhCaDunmarIOJobSetSettings* TVfhCaDunmarIOJobSetSettings::Create(TVfhCaDeviceIOController* controller)
{
    VFC_ASSERT(controller && controller->ConnectionJob());
    const TVfhDunmar* receiver = ReceiverOf(controller);
    TVfhMcTask* tasks = VfhOstrelSetSettingsTasks(controller, receiver, VfhDunmarWantedInitialSettings(receiver));
    auto* job = new TVfhCaDunmarIOJobSetSettings(controller, 0);
    return Start(job, job->Locked(tasks));
}

} // namespace Vek
