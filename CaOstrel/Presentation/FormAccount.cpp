/*
 * Builds the page of one account and turns its tools into receiver jobs. The constructor lays out
 * the card with its tool groups and the events report, and registers the page with the pane. From
 * then on the pane reports its state to PaneChanged, and UpdateTools enables or disables the tools
 * to match. A click goes through a small handler to a public method, which takes the checked
 * serial and asks the pane to create the job; removal hands over the account itself. The pane
 * pointer is cleared when page and pane part, after which the tools' methods throw instead of
 * reaching it.
 */
#include "CaOstrel/Presentation/FormAccount.h"

#include <cstdio>

#include "CaOstrel/IO/Jobs.h"
#include "CaOstrel/Presentation/Layouts.h"
#include "CaOstrel/Presentation/Pane.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Url.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Native/Ostrel/Application/Ostrel.h"

namespace Vek {

namespace {

// Shared by the card and the events report: both grids only show data, and changes go through the
// tools.
constexpr std::uint8_t ReportOptions = TVpsGrid::ReadOnly | TVpsGrid::StyledRows;

TVfpIcon* Icon(TVpsApplication& application, const char* id)
{
    return application.ResourceIconManager().GetIcon(id, false);
}

TVpsToolButton* Button(TVpsToolGroup& group, const char* caption, const char* hint, TVfpIcon* icon,
                       std::int32_t order)
{
    auto* button = new TVpsToolButton(group, caption, icon, hint, 0, true);
    // Zero means that no order is set and the button keeps its default place, as the two
    // configuration buttons do; the query button passes 1 and the arm button 3.
    if (order > 0) button->SetOrder(order);
    return button;
}

std::string TextOf(const TVpsToolEditor* editor)
{
    const TVfcDataContainer& value = editor->GetValue();
    // An empty container becomes an empty string, so a caller can test for missing text with
    // empty() alone.
    return value.IsEmpty() ? std::string() : value.ToText(vfcTextDisplay);
}

void SetValue(TVpsToolEditor& editor, const TVfcDataContainer& value)
{
    // The value goes to the inner editor, and the client is then told that this editor has
    // changed. Both steps belong together.
    editor.Editor()->SetValue(value);
    editor.PresentationClient().UpdateInstance(editor.Editor());
}

void Disable(TVpsControl* control, bool disabled)
{
    // Null is accepted because a form may have no delete tool. Comparing first means that
    // repeating the same state sets nothing on the control.
    if (control && control->GetDisabled() != disabled) control->SetDisabled(disabled);
}

} // namespace

TVfhOstrelSoCaFormAccount::TVfhOstrelSoCaFormAccount(TVfhSoCaOstrelPane& pane, std::uint8_t mode, TObject* account,
                                                     TVpsFormManager& manager)
    : TVpsForm(manager, account, mode), FPane(&pane)
{
    // Account() casts the instance without a check, so the exact class is asserted here, once,
    // before the page uses it.
    VFC_ASSERT(account && &account->GetClassInfo() == &TVfhOstrelAccount::StaticClassInfo());
    // Deleting an account means removing it in the receiver: the store
    // follows once the receiver has acknowledged. A monitoring station's
    // account is not lost on one click: the tool asks first, as a list's
    // delete does, and says what goes.
    if (DeleteButton()) {
        DeleteButton()->OnClick = TVpsNotifyEvent::Bind<&TVfhOstrelSoCaFormAccount::OnRemove>(this);
        DeleteButton()->SetConfirmation(SRemoveQuestion);
    }
    // From here the pane may call PaneChanged although the tools do not exist yet; that method
    // returns while FQuery is null.
    pane.AttachPage(this);

    TVpsApplication& application = *Application();
    auto owned = std::make_unique<TVpsExplorerBar>(application, vfhOstrelAccountBar);
    // SetContent takes the ownership, so a plain pointer is kept for placing the card and the
    // events further down.
    TVpsExplorerBar* bar = owned.get();
    SetContent(std::move(owned));

    auto card = std::make_unique<TVpsTooledGrid>(application);
    auto report = std::make_unique<TVpsGridReport>(application, vfhOstrelAccountGrid, ReportOptions);
    // The card's report gets its row by hand: the one account of this page. The events report
    // below is filled by its filter instead.
    report->Rows()->Add(account);
    card->SetGrid(std::move(report));
    card->EditGroup()->SetHidden(true);
    card->MoveGroup()->SetHidden(true);
    FCard = card.get();

    auto* state = new TVpsToolGroup(card->Section());
    FQuery = Button(*state, "Опросить", "Опросить устройство", Icon(application, "Vek.Hardware.Presentation.Forms.Action.Query"),
                    1);
    FQuery->OnClick = TVpsNotifyEvent::Bind<&TVfhOstrelSoCaFormAccount::OnQuery>(this);

    auto* arm = new TVpsToolGroup(card->Section());
    FArm = Button(*arm, "Поставить под охрану", "Поставить под охрану все группы в устройстве",
                  Icon(application, "Vek.Hardware.Presentation.Forms.Action.Arm"), 3);
    FArm->OnClick = TVpsNotifyEvent::Bind<&TVfhOstrelSoCaFormAccount::OnArm>(this);
    FGroup = new TVpsToolEditor(*arm, "Группа охраны", nullptr, "", 0, false);
    FGroup->SetOrder(2);
    // The range allows groups 1 to 16, so a value from this editor always fits the byte that Arm
    // sends.
    FGroup->SetEditor(std::make_unique<TVpsEditorIntegerLine>(*FGroup, TVfcEditorIntegerLine::CreateRange(1, 16, 0)));
    // The editor starts at 1, the same group that Arm falls back to when the field has been
    // emptied.
    SetValue(*FGroup, TVfcDataAccessorOrdinal32S::FromValue(std::int32_t(1)));

    auto* remote = new TVpsToolGroup(card->Section());
    FDownload = Button(*remote, "Вычитать ППК",
                       "Получить конфигурацию устройства с указанным аккаунтом и сохранить в файл",
                       Icon(application, "Vek.Hardware.Presentation.Forms.Action.DeviceDownload"), 0);
    FDownload->OnClick = TVpsNotifyEvent::Bind<&TVfhOstrelSoCaFormAccount::OnDownload>(this);
    FUpload = Button(*remote, "Записать ППК", "Загрузить конфигурацию в устройство и применить её",
                     Icon(application, "Vek.Hardware.Presentation.Forms.Action.DeviceUpload"), 0);
    FUpload->OnClick = TVpsNotifyEvent::Bind<&TVfhOstrelSoCaFormAccount::OnUpload>(this);

    auto* firmware = new TVpsToolGroup(card->Section());
    FAddress = new TVpsToolEditor(
        *firmware, "Адрес", nullptr,
        "FTP адрес, по которому будет скачана микропрограмма устройством для последующего обновления", 0, false);
    FAddress->SetOrder(1);
    FAddress->Editor()->Size = TVfpToolEditor::SizeDouble;
    FAddress->SetEditor(std::make_unique<TVpsEditorStringMasked>(
        *FAddress, new TVfcEditorStringMasked("(ftp:\\/\\/){1}.{74}")));
    // The starting text is set before OnChange is bound, so it does not run UpdateTools while the
    // firmware button is still missing.
    SetValue(*FAddress, TVfcDataAccessorString::FromValue(std::string("ftp://")));
    FAddress->OnChange = TVpsNotifyEvent::Bind<&TVfhOstrelSoCaFormAccount::OnAddressChanged>(this);
    FFirmware = Button(*firmware, "Обновить ПО", "Удаленное обновление микропрограммы устройства",
                       Icon(application, "Vek.Hardware.Presentation.Forms.Action.UploadFirmware"), 4);
    FFirmware->OnClick = TVpsNotifyEvent::Bind<&TVfhOstrelSoCaFormAccount::OnFirmware>(this);

    bar->ItemControlByConfigurationId(vfhOstrelAccountItem)->SetChild(std::move(card));

    // The events of this serial as it is now.
    TVfcScriptVariableList variables;
    // The name must match the variable in the events grid's filter, which keeps the events whose
    // Serial equals it. The text is read once, here, so a serial changed later does not change the
    // filter of an open page.
    variables.SetValue("Serial", TVfcDataAccessorString::FromValue(Account()->SerialText));
    auto events = TVpsGridReport::CreateMonitored(application, vfhOstrelEventsGrid, nullptr, &variables, ReportOptions);
    events->SetOccupyRestSpace(true);
    FEvents = events.get();
    TVpsExplorerBarItem* item = bar->ItemControlByConfigurationId(vfhOstrelEventsItem);
    item->SetChild(std::move(events));
    item->SetOccupyRestSpace(true);

    // PaneChanged hears only of later changes, so the tools take the pane's present state here,
    // after the last of them has been made.
    UpdateTools();
}

void TVfhOstrelSoCaFormAccount::ReleaseContent()
{
    // The base lets go of the content first, then the page leaves the pane, and the pointers into
    // the content are cleared. DetachPage also clears FPane, and a pane that has gone before has
    // already cleared it. With FQuery null, a late PaneChanged or UpdateTools does nothing.
    TVpsForm::ReleaseContent();
    if (FPane) FPane->DetachPage(this);
    FCard = nullptr;
    FEvents = nullptr;
    FQuery = FArm = FDownload = FUpload = FFirmware = nullptr;
    FGroup = FAddress = nullptr;
}

TVfhOstrelAccount* TVfhOstrelSoCaFormAccount::Account() const { return static_cast<TVfhOstrelAccount*>(Instance()); }

std::string TVfhOstrelSoCaFormAccount::GetCaption() const
{
    const TVfhOstrelAccount* account = Account();
    if (!account) return {};
    char text[8];
    // The number is padded with zeros to four digits: account 171 is 0xAB and gives "00AB". Four
    // digits and the terminator take five of the eight bytes.
    std::snprintf(text, sizeof text, "%04X", unsigned(account->Account));
    return text;
}

TVfpIcon* TVfhOstrelSoCaFormAccount::GetIcon() const
{
    // The second argument is true while the page holds a changed or an invalid value; the tools'
    // icons pass false.
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Forms.Account",
                                                        EditState() == Modified || EditState() == Invalid);
}

void TVfhOstrelSoCaFormAccount::PaneChanged(TVfhSoCaDevicePane*, std::uint8_t kind)
{
    // Other kinds of change do not touch the tools, and a page whose content is not built or
    // already released has none to update.
    if (kind != TVfhSoCaDevicePane::vfhPaneChangedState || !FQuery) return;
    // The call comes from the pane rather than from a caller's transaction, so the page opens one
    // for the changes to its controls.
    VfcInTransaction(PresentationClient(), [&] { UpdateTools(); });
}

void TVfhOstrelSoCaFormAccount::OnAddressChanged(TObject*) { UpdateTools(); }

TVfhSoCaOstrelPane& TVfhOstrelSoCaFormAccount::Pane() const
{
    // A page outlives its pane only while both are taken apart.
    if (!FPane) throw Exception("The account page has no pane");
    return *FPane;
}

void TVfhOstrelSoCaFormAccount::UpdateTools()
{
    if (!FQuery || !FPane) return;
    const std::uint8_t flags = FPane->StateFlags();
    // The tools are free only when the receiver is connected and no job runs. Connected alone
    // gives false; connected and busy, or not connected at all, gives true.
    const bool busy = !(flags & TVfhSoCaDevicePane::StateConnected) || (flags & TVfhSoCaDevicePane::StateBusy);
    Disable(DeleteButton(), busy);
    for (TVpsControl* tool : std::initializer_list<TVpsControl*>{FArm, FQuery, FDownload, FUpload, FGroup})
        Disable(tool, busy);
    // The address takes only the busy state: were it to follow the firmware
    // button, clearing it would lock it for good.
    Disable(FAddress, busy);
    // The firmware button has a second condition, an address that is not empty, which is why
    // OnAddressChanged runs this method too.
    Disable(FFirmware, busy || TextOf(FAddress).empty());
}

std::array<std::uint8_t, 6> TVfhOstrelSoCaFormAccount::Serial() const
{
    return VfhOstrelCheckedSerial(&Pane().Client(), Account());
}

void TVfhOstrelSoCaFormAccount::QueryState() { Pane().CreateTransitStateGetJob(Serial()); }

void TVfhOstrelSoCaFormAccount::Arm()
{
    // The serial comes first: on a page without a pane, Pane() throws here before a job is asked
    // for.
    const auto serial = Serial();
    const TVfcDataContainer& value = FGroup->GetValue();
    // An emptied field counts as group 1.
    const std::int64_t group = value.IsEmpty() ? 1 : value.ToInteger();
    // The editor's range ends at 16, so the mask leaves its values as they are (16 & 0xFF is 16)
    // and only makes the narrowing to a byte explicit.
    Pane().CreateTransitArmJob(serial, static_cast<std::uint8_t>(group & 0xFF));
}

void TVfhOstrelSoCaFormAccount::DownloadPanel()
{
    const auto serial = Serial();
    // This job needs the account number beside the serial, while the upload below goes by the
    // serial alone.
    Pane().CreateTransitEepromDownloadJob(Account()->Account, serial);
}

void TVfhOstrelSoCaFormAccount::UploadPanel() { Pane().CreateTransitEepromUploadJob(Serial()); }

void TVfhOstrelSoCaFormAccount::UpdateFirmware()
{
    const auto serial = Serial();
    TVfcUrl url;
    // The mask lets through an address the parser refuses (a port out of
    // range): the user's error, told as such.
    if (!TVfcUrl::Parse(TextOf(FAddress), url)) throw Exception(SBadFtpAddress);
    // Reached only with a parsed address, so a bad one ends in the message above and no job is
    // created.
    Pane().CreateTransitFirmwareUpdateJob(serial, url);
}

// Nothing is deleted from the store here; the pane's job gets the account object, not the serial.
void TVfhOstrelSoCaFormAccount::RemoveAccount() { Pane().CreateAccountRemoveJob(Account()); }

} // namespace Vek
