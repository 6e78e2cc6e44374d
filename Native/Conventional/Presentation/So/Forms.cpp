/*
 * Lays out the form of a native device as an explorer bar with a single-row grid in one of its
 * items, and warns while the device still holds its default code. The constructor builds the
 * content and, where a default code exists, adds a warning line and subscribes to changes of the
 * device. Each change rechecks the code and shows or hides the line, and the cell hints use the
 * same check and wording. Releasing the content ends the subscription before the controls go.
 */
#include "Native/Conventional/Presentation/So/Forms.h"

#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/Pages.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

TVfhNativeSoForm::TVfhNativeSoForm(TVpsFormManager& manager, TObject* instance, std::uint8_t mode,
                                   std::int32_t explorerBarConfigurationId,
                                   std::int32_t explorerBarItemConfigurationId, std::int32_t gridConfigurationId)
    : TVpsForm(manager, instance, mode)
{
    TVpsApplication& application = *Application();
    auto bar = std::make_unique<TVpsExplorerBar>(application, explorerBarConfigurationId);
    // The form keeps plain pointers to the bar and the grid while ownership moves into the
    // content, so ReleaseContent has to clear them.
    FExplorerBar = bar.get();
    SetContent(std::move(bar));
    // View mode alone makes the grid read-only; the other modes leave it editable.
    auto report = std::make_unique<TVpsGridReport>(application, gridConfigurationId,
                                                   mode == ModeView ? TVpsGrid::ReadOnly : 0);
    report->OnGetCellHint =
        Delegate<void(TVpsGridItem*, TVpsGridColumn*, std::string&)>::Bind<&TVfhNativeSoForm::CellHint>(this);
    if (Instance()) report->Rows()->Add(Instance());
    FReport = report.get();
    TVpsExplorerBarItem* card = FExplorerBar->ItemControlByConfigurationId(explorerBarItemConfigurationId);
    // The code field shows dots: a code a new configuration gives would
    // reach the panel unseen, so the card says it in a line above the
    // fields, on view while the field holds it.
    auto* item = dynamic_cast<TVfhNativeDeviceItem*>(Instance());
    TVfcStorageAbstractClient* client = application.DomainClient();
    // Without a device item, a domain client or a default code there is nothing to warn about: the
    // grid fills the card by itself and no subscription is made.
    if (!item || !client || item->DefaultCode().empty()) {
        card->SetChild(std::move(report));
        return;
    }
    auto area = std::make_unique<TVpsSplitter>(application, 1, 0, false);
    auto text = std::make_unique<TVpsStaticText>(application, std::string(), TVfpStaticText::Warning);
    FDefaultCodeLine = text.get();
    area->SetFirstControl(std::move(text));
    area->SetSecondControl(std::move(report));
    card->SetChild(std::move(area));
    // Sets the first state of the line, since the subscription below reports later changes only.
    ShowDefaultCodeLine();
    VpsSubscribeInstance(*client, item, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVfhNativeSoForm::ItemChanged>(this), FItemChanged);
}

// An empty result stands for "not held" as well as for a missing item or client, so callers need
// just one test.
std::string TVfhNativeSoForm::DefaultCodeHeld() const
{
    auto* item = dynamic_cast<TVfhNativeDeviceItem*>(Instance());
    TVfcStorageAbstractClient* client = Application() ? Application()->DomainClient() : nullptr;
    if (!item || !client) return {};
    return VfhHoldsDefaultCode(*client, *item) ? item->DefaultCode() : std::string();
}

void TVfhNativeSoForm::ShowDefaultCodeLine()
{
    if (!FDefaultCodeLine) return;
    const std::string preset = DefaultCodeHeld();
    // The text is rewritten only while there is a code to name. Otherwise the old text stays in
    // the model, and hiding the line below keeps it out of sight.
    if (!preset.empty()) {
        TVfpStaticText* model = FDefaultCodeLine->Model();
        model->Text = VfhDefaultCodeHint(preset);
        PresentationClient().UpdateInstance(model);
    }
    FDefaultCodeLine->SetHidden(preset.empty());
}

void TVfhNativeSoForm::ItemChanged(TObject*, const TVfcNotification&)
{
    // The notification comes from the domain client, but the line's model belongs to the
    // presentation store, so the update runs in a transaction of that store.
    VfcInTransaction(PresentationClient(), [&] { ShowDefaultCodeLine(); });
}

std::string TVfhNativeSoForm::ValueHint(const std::string& attribute)
{
    if (attribute == "CodePage") return VfhCodePageHint;
    return {};
}

// Shared by the warning line and the cell hint so that both say the same; for the code "1234" the
// sentence names 1234 right after the colon.
std::string VfhDefaultCodeHint(const std::string& code)
{
    return "Код по умолчанию: " + code +
           ". Его задаёт новая конфигурация, и он будет записан в прибор, пока код не сменят.";
}

void TVfhNativeSoForm::CellHint(TVpsGridItem* row, TVpsGridColumn* column, std::string& hint)
{
    const auto* expression = dynamic_cast<TVpsGridColumnExpression*>(column);
    if (!expression || !expression->Attribute()) return;
    // The incoming hint is replaced only when there are words for the attribute, so a hint set
    // beforehand survives for the other columns.
    if (std::string words = ValueHint(expression->Attribute()->Name()); !words.empty()) hint = std::move(words);
    // The code field shows dots: while it holds the code a new configuration
    // gives (which the panel gets unseen otherwise, no question asking where
    // the panel held none), the card says which code that is.
    auto* item = row ? dynamic_cast<TVfhNativeDeviceItem*>(row->Instance()) : nullptr;
    TVfcStorageAbstractClient* client = Application() ? Application()->DomainClient() : nullptr;
    if (!item || !client || expression->Attribute()->Name() != "Code") return;
    // Runs last, so for the code field this text wins over anything set above.
    if (VfhHoldsDefaultCode(*client, *item)) hint = VfhDefaultCodeHint(item->DefaultCode());
}

void TVfhNativeSoForm::ReleaseContent()
{
    if (TVfcStorageAbstractClient* client = Application() ? Application()->DomainClient() : nullptr)
        VfcUnsubscribe(FItemChanged, client);
    FDefaultCodeLine = nullptr;
    FReport = nullptr;
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
