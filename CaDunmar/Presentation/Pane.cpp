/*
 * Supplies the Dunmar receiver's own parts to the Ostrel pane it derives from: metadata, layouts,
 * a new device, the settings form and the read and write jobs. The settings form subscribes to
 * changes of its device and works out again, on each notification, which rows are shown. Before a
 * write, WriteConsequences builds the question's text from the same wanted settings the write
 * starts from, so text and write have to change together. RegisterDunmar ties the pane to the
 * model and the jobs.
 */
#include "CaDunmar/Presentation/Pane.h"

#include "CaDunmar/IO/Jobs.h"
#include "CaOstrel/Presentation/Layouts.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Dunmar/Application/Dunmar.h"
#include "Presentation/So/ReceiverWrite.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Settings page

TFormCommunicationSettings::TFormCommunicationSettings(TVpsFormManager& manager, TVfhDunmar* device)
    : TVfhNativeSoForm(manager, device, ModeEditImmediate, vfhOstrelSettingsBar, vfhOstrelSettingsItem,
                       vfhDunmarSettingsGrid),
      FDevice(device)
{
    // Notifications report later changes, so the flags' present state has to be applied once here.
    // The caller's transaction covers this call.
    UpdateRowVisibility();
    VpsSubscribeInstance(*Application()->DomainClient(), device, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TFormCommunicationSettings::DeviceChanged>(this),
                         FDeviceChanged);
}

void TFormCommunicationSettings::ReleaseContent()
{
    // The subscription was made on the domain client, so it is ended on that client, and before
    // the base class lets go of the content that DeviceChanged would touch. The application or its
    // client may already be gone when the form closes.
    if (Application() && Application()->DomainClient()) VfcUnsubscribe(FDeviceChanged, Application()->DomainClient());
    TVfhNativeSoForm::ReleaseContent();
}

void TFormCommunicationSettings::UpdateRowVisibility()
{
    TVpsGridReport* card = Report();
    if (!card || !FDevice) return;
    // Three flags drive six rows: with UseGprsReceiver off, for example, the access point, its
    // login and its password all disappear together.
    const struct {
        const char* Expression;
        bool Visible;
    } rows[] = {
        {"$.[EthernetServer]", FDevice->UseEthernetServer},
        {"$.[EthernetServerPort]", FDevice->UseEthernetServer},
        {"$.[GprsReceiverAccessPoint]", FDevice->UseGprsReceiver},
        {"$.[GprsReceiverAccessPointLogin]", FDevice->UseGprsReceiver},
        {"$.[GprsReceiverAccessPointPassword]", FDevice->UseGprsReceiver},
        {"$.[AccountPrefix]", FDevice->UseAccountPrefix},
    };
    for (const auto& row : rows) VfhSetCardLineVisible(*card, row.Expression, row.Visible);
}

// The notification's details are ignored because the flags are read again from FDevice. Unlike the
// constructor, this handler has no caller's presentation transaction to run in, so it opens one.
void TFormCommunicationSettings::DeviceChanged(TObject*, const TVfcNotification&)
{
    // Lines change only when their flag did (VfhSetCardLineVisible compares).
    VfcInTransaction(PresentationClient(), [&] { UpdateRowVisibility(); });
}

// ---------------------------------------------------------------------------
// Pane

TVfhSoCaDunmarPane::TVfhSoCaDunmarPane(TVpsApplication& application, std::uint8_t channel)
    : TVfhSoCaOstrelPane(application, channel, VfhDunmarTypeId)
{
}

std::unique_ptr<TVfcMetadataCatalogue> TVfhSoCaDunmarPane::CreateCatalogue()
{
    // The base catalogue comes first and is extended in place, so it describes the Ostrel types
    // and the Dunmar ones together.
    std::unique_ptr<TVfcMetadataCatalogue> catalogue = TVfhSoCaOstrelPane::CreateCatalogue();
    TVfhDunmar::RegisterMetadata(*catalogue);
    return catalogue;
}

void TVfhSoCaDunmarPane::Populate()
{
    TVfhSoCaOstrelPane::Populate();
    VfhDunmarDefineLayouts(Client());
}

std::unique_ptr<TVfhNativeDevice> TVfhSoCaDunmarPane::CreateDevice()
{
    // The defaults are set before the device is handed over, so the new owner gets it already
    // filled in.
    auto receiver = std::make_unique<TVfhDunmar>(&Client());
    receiver->InitializeDefaults(&Client());
    return receiver;
}

TVpsForm* TVfhSoCaDunmarPane::CreateSettingsForm(TVpsFormManager& manager, TVfhOstrel* device)
{
    // The hook is declared for the base receiver, but the form reads flags such as
    // UseEthernetServer, hence the checked cast.
    return new TFormCommunicationSettings(manager, VfhCheckedCast<TVfhDunmar>(device));
}

TVfhCaDeviceIOControllerJob* TVfhSoCaDunmarPane::CreateReadJob()
{
    return TVfhCaDunmarIOJobGetSettings::Create(Controller());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaDunmarPane::CreateSettingsWriteJob()
{
    // WriteConsequences starts from the same HoldsRead() value, so the question and the job work
    // from the same held state.
    return TVfhCaDunmarIOJobSetSettings::Create(Controller(), HoldsRead());
}

std::string TVfhSoCaDunmarPane::WriteConsequences() const
{
    using G = TVfhSoReceiverWriteGuard;
    using S = TVfhGildoranInitialSettings;
    const auto* receiver = static_cast<const TVfhDunmar*>(Receiver());
    TVfhOstrelEthernet* e = Receiver()->Ethernet;
    // What the write sends, as it builds it.
    TVfhReceiverKept kept(HoldsRead());
    // Flags tells which optional values go out. The address and the server port are listed below
    // only when their flag is set, while the subnet mask and the incoming port are listed
    // regardless.
    const S wanted = VfhDunmarWantedInitialSettings(receiver, kept);
    std::vector<G::TShown> own;
    if (wanted.Flags & S::HasAddress) own.push_back({"Address", true});
    own.insert(own.end(), {{"SubnetMask", true}, {"PortIncomming"}});
    std::vector<G::TShown> server = {{"UseEthernetServer"}};
    if (receiver->UseEthernetServer) server.push_back({"EthernetServer", true});
    if (wanted.Flags & S::HasServerPort) server.push_back({"EthernetServerPort"});
    std::string text = G::ValuesLine(Client(), e, own) + ".\n" + G::ValuesLine(Client(), Receiver(), server) + ".";
    // The settings the write cannot leave out that cut the receiver off.
    if (!receiver->UseEthernetServer)
        text += "\n• Приемник перестанет отправлять события на сервер по Ethernet: в конфигурации сервер не используется.";
    // With the GSM receiver on, its access point, login and password are listed, the password
    // masked. With it off, the flag and a fixed sentence are shown instead.
    if (receiver->UseGprsReceiver) {
        text += "\n" +
                G::ValuesLine(Client(), Receiver(),
                              {{"UseGprsReceiver"},
                               {"GprsReceiverAccessPoint"},
                               {"GprsReceiverAccessPointLogin"},
                               {.Name = "GprsReceiverAccessPointPassword", .Masked = true}}) +
                ".";
    } else {
        // The name the card may still hold is not what goes.
        text += "\n" + G::ValuesLine(Client(), Receiver(), {{"UseGprsReceiver"}}) + ".\n• " + SGsmOff;
    }
    // This is a statement of its own, so BridgeConsequences is done with kept before KeptLine
    // turns it into the closing line.
    text += "\n" + BridgeConsequences(kept);
    return text + G::KeptLine(kept);
}

void RegisterDunmarPane()
{
    VfhRegisterDevicePane<TVfhSoCaDunmarPane>(3, VfhDunmarTypeId, vfhPaneKindReceiver);
}

void RegisterDunmar()
{
    // The model goes first and the pane last, because the pane creates devices of that model and
    // hands out the jobs.
    RegisterDunmarModel();
    RegisterOstrelIO();
    RegisterDunmarPane();
}

} // namespace Vek
