#pragma once
// The form of a radio keypad (unit
// Vek.Hardware.Native.Gravet.Presentation.So.Forms.Keyboard): the radio
// panels' keypad form over the Gravet classes and layout ids, its card the
// one of the keypad's model.
#include <cstdint>

#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Gravet/Presentation/So/Forms.h"

namespace Vek {

class TVfhGravetSoFormKeyboard : public TVfhWirelessSoFormKeyboardT<TVfhGravetTraits> {
    VEK_CLASS_IN(TVfhGravetSoFormKeyboard, TVpsForm, "Vek.Hardware.Native.Gravet.Presentation.So.Forms.Keyboard")
public:
    static constexpr const TVfhRadioFormIds::TKeyboard& Layout = TVfhGravetPresentation::Ids.Keyboard;
    static constexpr TIds Ids{Layout.Bar,
                              Layout.GeneralItem,
                              Layout.GroupsItem,
                              Layout.GroupsGrid,
                              TVfhGravetPresentation::Ids.Expansion.CorvandGrid,
                              TVfhGravetPresentation::Ids.Expansion.MildrewGrid};

    // Caller's presentation transaction; the card is the keypad model's.
    TVfhGravetSoFormKeyboard(TVpsFormManager& manager, std::int32_t cardGrid, std::uint8_t mode, TObject* instance)
        : TVfhWirelessSoFormKeyboardT(manager, mode, instance, Ids, cardGrid)
    {
    }
};

} // namespace Vek
