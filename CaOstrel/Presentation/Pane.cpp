/*
 * Joins the receiver's model, its jobs and its pages into one pane. The base class drives it
 * through overrides: the catalogue, the stored layouts, the device, the mode controller and the
 * jobs for connecting, reading, writing and the log. Account pages register themselves here to
 * hear of state changes, and come back to the pane for their jobs. A write first passes the write
 * guard, which can show what would be sent; the end of each job is reported to the guard, so it
 * knows whether settings have been read. The registration functions at the end make the family
 * known to the program.
 */
#include "CaOstrel/Presentation/Pane.h"

#include <algorithm>

#include "CaCarvex/IO.h"
#include "CaOstrel/IO/Jobs.h"
#include "CaOstrel/Presentation/Controller.h"
#include "CaOstrel/Presentation/FormAccount.h"
#include "CaOstrel/Presentation/Layouts.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Forms/Events.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Ostrel/Application/Ostrel.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/ReceiverAccounts.h"
#include "Presentation/So/ReceiverWrite.h"

namespace Vek {

// The type id is kept for CreateDevice, which makes the receiver object with it.
TVfhSoCaOstrelPane::TVfhSoCaOstrelPane(TVpsApplication& application, std::uint8_t channel, std::uint16_t typeId)
    : TVfhSoCaDevicePane(application, channel), FTypeId(typeId)
{
}

// The loop runs over a copy of the list because DetachPage erases from FPages; walking the list
// itself would leave the loop with an invalid iterator after the first page. Each page loses its
// pointer to the pane here, so releasing its content later does not call back into a destroyed
// object.
TVfhSoCaOstrelPane::~TVfhSoCaOstrelPane()
{
    // The pages go with the base's controls, after this pane has gone.
    for (TVfhOstrelSoCaFormAccount* page : std::vector<TVfhOstrelSoCaFormAccount*>(FPages)) DetachPage(page);
    // The guard and the accounts helper were both built on this pane, so they go while its own
    // part still exists.
    FWriteGuard.reset();
    FAccounts.reset();
}

void TVfhSoCaOstrelPane::AttachPage(TVfhOstrelSoCaFormAccount* page)
{
    // Each attached page has one entry in the list and one change handler; DetachPage removes
    // both.
    FPages.push_back(page);
    AddChangedHandler(TVfhSoCaDevicePaneChangedEvent::Bind<&TVfhOstrelSoCaFormAccount::PaneChanged>(page));
}

void TVfhSoCaOstrelPane::DetachPage(TVfhOstrelSoCaFormAccount* page)
{
    const auto it = std::find(FPages.begin(), FPages.end(), page);
    // A page that is not in the list is ignored, so detaching it a second time does nothing.
    if (it == FPages.end()) return;
    FPages.erase(it);
    // The handler is bound anew from the same method and page, and is removed because it equals
    // the one added in AttachPage. The two bindings must stay alike.
    RemoveChangedHandler(TVfhSoCaDevicePaneChangedEvent::Bind<&TVfhOstrelSoCaFormAccount::PaneChanged>(page));
    // Last step: from now on the page's UpdateTools returns at once and its Pane() throws.
    page->PaneGone();
}

// The cast relies on CreateDevice, which makes a TVfhOstrel.
TVfhOstrel* TVfhSoCaOstrelPane::Receiver() const { return static_cast<TVfhOstrel*>(Device()); }

std::unique_ptr<TVfcMetadataCatalogue> TVfhSoCaOstrelPane::CreateCatalogue()
{
    // The base's catalogue comes first and the receiver's classes are added to it, so the pane
    // knows both.
    std::unique_ptr<TVfcMetadataCatalogue> catalogue = TVfhSoCaDevicePane::CreateCatalogue();
    RegisterOstrelMetadata(*catalogue);
    return catalogue;
}

void TVfhSoCaOstrelPane::Populate()
{
    TVfhSoCaDevicePane::Populate();
    // The layouts have to be in the store before the controller looks up the accounts view and
    // before a page opens its bar by id.
    VfhOstrelDefineLayouts(Client());
}

std::unique_ptr<TVfhNativeDevice> TVfhSoCaOstrelPane::CreateDevice()
{
    auto receiver = std::make_unique<TVfhOstrel>(&Client(), FTypeId);
    receiver->InitializeDefaults(&Client());
    return receiver;
}

std::unique_ptr<TVpsSoModeController> TVfhSoCaOstrelPane::CreateModeController(TModeParts& parts)
{
    // The controller fills its own parts structure, and the parts then move into the base's.
    // Moving a unique_ptr does not move the object behind it, so the plain pointers the controller
    // holds stay valid.
    TVfhSoCaOstrelController::TParts own;
    auto controller = TVfhSoCaOstrelController::Create(*this, ControllerFlags, Receiver(), own);
    parts.Tree = std::move(own.Tree);
    parts.UnitList = std::move(own.UnitList);
    parts.DetailPane = std::move(own.DetailPane);
    return controller;
}

std::uint8_t TVfhSoCaOstrelPane::GetPaneFlags() const { return PaneDeviceInformation; }

TVpsForm* TVfhSoCaOstrelPane::CreateSettingsForm(TVpsFormManager& manager, TVfhOstrel* device)
{
    // The three ids name the bar, the item and the grid stored by VfhOstrelDefineLayouts. The form
    // edits the receiver object in place.
    return new TVfhNativeSoForm(manager, device, TVpsForm::ModeEditImmediate, vfhOstrelSettingsBar,
                                vfhOstrelSettingsItem, vfhOstrelSettingsGrid);
}

TVfhCaDeviceIOControllerJob* TVfhSoCaOstrelPane::CreateConnectionJob(TVfhSoActionDeviceConnect& action)
{
    // The receiver is reached by serial port or by UDP, where a random local port is taken for the
    // connection. Other channels give null, that is, no job.
    switch (action.GetChannel()) {
    case vfhChannelSerial: return TVfhCaOstrelIOJobConnection::CreateSerial(Controller(), action.GetSerialPort());
    case vfhChannelUdp:
        return TVfhCaOstrelIOJobConnection::CreateUdp(Controller(), action.GetIpPort(),
                                                      TVfhSoActionDeviceConnect::GetRandomLocalPort(),
                                                      action.GetIpAddress());
    default: return nullptr;
    }
}

TVfhCaDeviceIOControllerJob* TVfhSoCaOstrelPane::CreateReadJob()
{
    return TVfhCaOstrelIOJobGetSettings::Create(Controller());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaOstrelPane::CreateWriteJob()
{
    // Null means that the guard did not allow the write. The text goes in as a function, so it is
    // built only if the guard asks for it. Before CreateFamilyActions has run there is no guard,
    // and the job is created directly.
    if (FWriteGuard && !FWriteGuard->Allows([this] { return WriteConsequences(); })) return nullptr;
    return CreateSettingsWriteJob();
}

TVfhCaDeviceIOControllerJob* TVfhSoCaOstrelPane::CreateSettingsWriteJob()
{
    // The job gets the same HoldsRead answer that WriteConsequences starts from, so the text shown
    // and the settings sent rest on the same knowledge.
    return TVfhCaOstrelIOJobSetSettings::Create(Controller(), HoldsRead());
}

// Without a guard nothing counts as read.
bool TVfhSoCaOstrelPane::HoldsRead() const { return FWriteGuard && FWriteGuard->HoldsRead(); }

std::string TVfhSoCaOstrelPane::BridgeConsequences(TVfhReceiverKept& kept) const
{
    using G = TVfhSoReceiverWriteGuard;
    TVfhOstrel* receiver = Receiver();
    // The wanted settings come from a shared helper that also records in kept what is left as it
    // is; the caller turns that record into the closing line.
    const TVfhCarvexBridgeSettings bridge = VfhOstrelWantedBridgeSettings(receiver, kept);
    std::vector<G::TShown> shown = {{"SoftwareCommunicationTimeout"}, {"UseZeroTerminatedMessages"}};
    // The protocol is listed only when its flag is set, that is, when it is part of the write. The
    // fields are added in the order in which they are to appear.
    if (bridge.Flags & bridge.HasProtocol) shown.push_back({"Protocol"});
    shown.insert(shown.end(), {{"UseAccountPrefix"}, {"AccountPrefix"}});
    std::vector<G::TShown> rs232;
    // The account follows the same rule and is left out when the helper does not want it written.
    if (VfhOstrelWantedBridgeAccount(receiver, kept)) rs232.push_back({"Account"});
    rs232.insert(rs232.end(), {{"BaudRate"}, {"HeartBeatPeriod", false, "Тестовый период RS232"}});
    // The result has two lines, the receiver's own values and then those of its RS232 part, each
    // closed by a full stop.
    return G::ValuesLine(Client(), receiver, shown) + ".\n" + G::ValuesLine(Client(), receiver->RS232, rs232) + ".";
}

std::string TVfhSoCaOstrelPane::WriteConsequences() const
{
    using G = TVfhSoReceiverWriteGuard;
    using S = TVfhGildoranInitialSettings;
    // One record serves the whole text: the two steps below both add to it, so KeptLine has to
    // come last.
    TVfhReceiverKept kept(HoldsRead());
    const S wanted = VfhOstrelWantedInitialSettings(Receiver(), kept);
    std::string text = BridgeConsequences(kept);
    std::vector<G::TShown> sent;
    // Only the fields whose flag is set are named. With the access point flag alone the line holds
    // one value; with no flag set the line is left out.
    if (wanted.Flags & S::HasAccessPoint) sent.push_back({"AccessPoint"});
    if (wanted.Flags & S::HasLogin) sent.push_back({"AccessPointLogin"});
    // The password is marked as masked, so the question does not show it in plain text.
    if (wanted.Flags & S::HasPassword) sent.push_back({.Name = "AccessPointPassword", .Masked = true});
    if (!sent.empty()) text += "\n" + G::ValuesLine(Client(), Receiver()->Ethernet, sent) + ".";
    return text + G::KeptLine(kept);
}

void TVfhSoCaOstrelPane::DeviceJobEnded(TVfhCaDeviceIOControllerJob* job, std::int32_t endState, bool read,
                                        bool write)
{
    // The guard is told whether the job was a connection, whether it read or wrote, and whether it
    // succeeded. A null job counts as no connection, and an end state other than vfhTaskSucceeded
    // counts as a failure.
    if (FWriteGuard)
        FWriteGuard->JobEnded(job && job->Is<TVfhCaDeviceIOControllerJobConnection>(), read, write,
                              endState == vfhTaskSucceeded);
}

TVfhCaDeviceIOControllerJobGetLog* TVfhSoCaOstrelPane::CreateGetLogJob(std::uint32_t position)
{
    return TVfhCaDeviceIOControllerJobGetLog::Create<TVfhCaOstrelIOJobGetLog>(Controller(), position);
}

TVpsForm* TVfhSoCaOstrelPane::GetEventsLogForm()
{
    TVpsForm* open = nullptr;
    // A journal that is already open is returned as it is, so a second one is not made. Otherwise
    // the controller opens it pinned, and without a controller the result is null.
    if (FindOpenForm(TVfhSoFormEvents::StaticClassInfo(), open)) return open;
    // The cast holds because CreateModeController makes this type of controller.
    auto* controller = static_cast<TVfhSoCaOstrelController*>(ModeController());
    return controller ? controller->OpenPinned(TVfhSoCaOstrelController::EventsFormId) : nullptr;
}

void TVfhSoCaOstrelPane::CreateFamilyActions()
{
    // Until this has run, both helpers are null; the write path and HoldsRead test for that.
    FAccounts = std::make_unique<TVfhSoReceiverAccounts>(*this, TVfhOstrelAccount::StaticClassInfo(), nullptr);
    FWriteGuard = std::make_unique<TVfhSoReceiverWriteGuard>(*this);
}

// ---------------------------------------------------------------------------
// The account page's jobs

TVfhCaDeviceIOControllerJob* TVfhSoCaOstrelPane::CreateAccountRemoveJob(TVfhOstrelAccount* account)
{
    return TVfhCaOstrelIOJobAccountRemove::Create(Controller(), account);
}

TVfhCaDeviceIOControllerJob* TVfhSoCaOstrelPane::CreateTransitStateGetJob(const TSerial& serial)
{
    return TVfhCaOstrelIOJobTransitStateGet::Create(Controller(), serial);
}

TVfhCaDeviceIOControllerJob* TVfhSoCaOstrelPane::CreateTransitArmJob(const TSerial& serial, std::uint8_t group)
{
    // The job takes the group before the serial, the reverse of this method's own order.
    return TVfhCaOstrelIOJobTransitArm::Create(Controller(), group, serial);
}

TVfhCaDeviceIOControllerJob* TVfhSoCaOstrelPane::CreateTransitEepromDownloadJob(std::uint16_t account,
                                                                                const TSerial& serial)
{
    // The serial goes before the account here, again unlike the parameters above. Both panel
    // configuration jobs also get the presentation client, which the state and arm jobs do not.
    return TVfhCaCarvexIOJobTransitEepromDownload::CreateBySerial(Controller(), serial, account,
                                                                  &PresentationClient());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaOstrelPane::CreateTransitEepromUploadJob(const TSerial& serial)
{
    return TVfhCaCarvexIOJobTransitEepromUpload::CreateBySerial(Controller(), serial, &PresentationClient());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaOstrelPane::CreateTransitFirmwareUpdateJob(const TSerial& serial,
                                                                                const TVfcUrl& url)
{
    // The target is chosen by the serial, and the address has already been parsed by the page.
    return TVfhCaCarvexIOJobTransitFirmwareUpdate::CreateBySerial(Controller(), 0, 0, url, serial);
}

void RegisterOstrelPane()
{
    // Binds the pane class to the receiver's type id, so that the pane for this type is made from
    // this class.
    VfhRegisterDevicePane<TVfhSoCaOstrelPane>(4, VfhOstrelTypeId, vfhPaneKindReceiver);
}

void RegisterOstrel()
{
    // The model is registered first, then the jobs that work on it, and the pane that uses both
    // comes last.
    RegisterOstrelModel();
    RegisterOstrelIO();
    RegisterOstrelPane();
}

} // namespace Vek
