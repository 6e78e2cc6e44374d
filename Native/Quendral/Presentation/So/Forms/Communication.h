#pragma once
// The communication form of the Quendral pane (unit
// Vek.Hardware.Native.Quendral.Presentation.So.Forms.Communication): the
// communicator, SIM card and delivery settings of the panel as one card, and
// the tables of GSM and call-back numbers with their add tools.
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVpsGridReport;
class TVpsTooledGrid;

class TVfhQuendralSoFormCommunication : public TVpsForm {
    VEK_CLASS_IN(TVfhQuendralSoFormCommunication, TVpsForm,
                 "Vek.Hardware.Native.Quendral.Presentation.So.Forms.Communication")
public:
    // Caller's presentation transaction; the panel as the manager knows it.
    TVfhQuendralSoFormCommunication(TVpsFormManager& manager, std::uint8_t mode, TObject* panel);

    TVpsGridReport* Card() const noexcept { return FCard; }
    TVpsTooledGrid* GsmNumbers() const noexcept { return FGsm; }
    TVpsTooledGrid* CallbackNumbers() const noexcept { return FCallback; }

    // The communication icon.
    TVfpIcon* GetIcon() const override;

private:
    TVpsGridReport* FCard = nullptr;      // hosted by the bar
    TVpsTooledGrid* FGsm = nullptr;       // hosted by the bar
    TVpsTooledGrid* FCallback = nullptr;  // hosted by the bar
};

} // namespace Vek
