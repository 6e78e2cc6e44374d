#pragma once
// The form of an output: its card and the lists its reaction type uses (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms.Output).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVfhCordaneOutput;
class TVpsExplorerBar;
class TVpsGridReport;

class TVfhCordaneSoFormOutput : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormOutput, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Output")
public:
    enum : std::int32_t { Bar = 19230, GeneralItem = 19231, GroupsItem = 19232, TroublesItem = 19233, ZonesItem = 19234, GeneralGrid = 19235, GroupsGrid = 19236, TroublesGrid = 19237, ZonesGrid = 19238 };

    // Stores the form's default layout settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);

    // Caller's presentation transaction; the object as the manager knows it.
    TVfhCordaneSoFormOutput(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);

    // Reaction categories of the reaction types.
    enum : std::uint8_t { CategoryNone = 0, CategoryGroups = 1, CategoryTroubles = 2, CategoryZones = 3 };
    // The category of a reaction type (types past the table have none).
    static std::uint8_t ReactionCategory(std::uint8_t reactionType);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    TVpsGridReport* Card() const noexcept { return FCard; }

protected:
    void ReleaseContent() override;

private:
    void SetCardLines();
    void SetReactionItems();
    void OnOutputChanged(TObject*, const TVfcNotification& notification);

    TVfhCordaneOutput* FOutput = nullptr;
    TVpsExplorerBar* FExplorerBar = nullptr;
    TVpsGridReport* FCard = nullptr;
    TVfcSubscription FOutputChanged;
};

} // namespace Vek
