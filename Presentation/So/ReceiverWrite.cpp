#include "Presentation/So/ReceiverWrite.h"

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Dialogs.h"
#include "Native/Conventional/Application/ReceiverIO.h"
#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

namespace {

// A value in the words its card shows: a flag as its check box says it;
// an enumeration's caption is its visualizer's.
std::string ShownText(const TVfcDataContainer& value)
{
    if (value.IsEmpty()) return {};
    if (value.Kind == vfcKindBoolean) return value.IsNil() ? "Нет" : "Да";
    return value.ToText(vfcTextDisplay);
}

} // namespace

TVfhSoReceiverWriteGuard::TVfhSoReceiverWriteGuard(TVfhSoCaDevicePane& pane) : FPane(pane) {}

TVfhSoReceiverWriteGuard::~TVfhSoReceiverWriteGuard()
{
    if (!FQuestion || !FPane.Application()) return;
    // The question's model leaves the presentation store with it.
    VfcInTransaction(FPane.PresentationClient(), [&] { FQuestion.reset(); });
}

bool TVfhSoReceiverWriteGuard::Allows(const std::function<std::string()>& consequences)
{
    if (FKnown || FAgreed) {
        FAgreed = false;
        return true;
    }
    std::string text = std::string(SNotRead) + "\n" + consequences() + "\n" + SKeepAdvice + "\n" + SQuestion;
    VfcInTransaction(FPane.PresentationClient(), [&] {
        // Only the latest question is answered.
        FQuestion = std::make_unique<TVpsDialogConfirmation>(
            *FPane.Application(), std::move(text), vfpMessageWarning, vfpButtonsYesNo, vfpDefaultNo,
            TVpsDialogResultEvent::Bind<&TVfhSoReceiverWriteGuard::Answered>(this));
        FQuestion->Execute();
    });
    return false;
}

std::string TVfhSoReceiverWriteGuard::Asked() const
{
    return FQuestion && FQuestion->Model() ? FQuestion->Model()->Message : std::string();
}

void TVfhSoReceiverWriteGuard::Answered(TVpsDialogConfirmation* dialog, std::uint8_t answer)
{
    if (dialog != FQuestion.get()) return;
    // Asked first, the pane may have changed since: the write needs it idle
    // and connected, as the action does. A line that went while the
    // technician read the question took nothing, whatever the answer, and
    // the status says so after what the connection's loss said.
    const std::uint8_t state = FPane.StateFlags();
    if (!(state & TVfhSoCaDevicePane::StateConnected)) {
        FPane.SetState(state, SLost);
        return;
    }
    if (answer != vfpResultYes) {
        // The status said what the connection did: it now says what the write did.
        FPane.SetState(state, SCancelled);
        return;
    }
    if (state & TVfhSoCaDevicePane::StateBusy) return;
    FAgreed = true;
    try {
        FPane.WriteSettings();
    } catch (...) {
        FAgreed = false;
        throw;
    }
    FAgreed = false;
}

void TVfhSoReceiverWriteGuard::JobEnded(bool connection, bool read, bool write, bool succeeded)
{
    if (connection) {
        FKnown = FRead = false;
        return;
    }
    if (!succeeded) return;
    if (read || write) FKnown = true;
    if (read) FRead = true;
}

std::string TVfhSoReceiverWriteGuard::ValuesLine(TVfcStorageAbstractClient& client, TObject* instance,
                                                 const std::vector<TShown>& attributes)
{
    std::string line;
    if (!instance) return line;
    TVfcMetadataClass* metaClass = client.Catalogue().FindMetadataByInstanceClass(&instance->GetClassInfo());
    if (!metaClass) return line;
    TVfcDataContainer value;
    for (const TShown& wanted : attributes) {
        TVfcMetadataAttribute* attribute = nullptr;
        if (!metaClass->TryGetAttributeByName(wanted.Name, attribute)) continue;
        attribute->Accessor().Read(instance, value);
        std::string shown;
        if (wanted.Address && !value.IsEmpty()) {
            // The first octet is the lowest byte.
            const auto number = static_cast<std::uint32_t>(value.ToInteger());
            shown = std::to_string(number & 0xFF) + "." + std::to_string((number >> 8) & 0xFF) + "." +
                    std::to_string((number >> 16) & 0xFF) + "." + std::to_string(number >> 24);
        } else {
            attribute->Visualizer().Visualize(value);
            shown = ShownText(value);
            if (wanted.Masked && !shown.empty()) shown = "••••••";
        }
        line += line.empty() ? "• " : ", ";
        line += (wanted.Caption.empty() ? attribute->Caption : std::string(wanted.Caption)) + ": " +
                (shown.empty() ? std::string("—") : shown);
    }
    return line;
}

std::string TVfhSoReceiverWriteGuard::KeptLine(const TVfhReceiverKept& kept)
{
    return kept.Captions().empty() ? std::string() : "\n• " + std::string(SKept) + kept.Captions() + ".";
}

} // namespace Vek
