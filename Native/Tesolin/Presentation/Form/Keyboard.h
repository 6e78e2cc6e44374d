#pragma once
// The form of a radio keypad (unit
// Vek.Hardware.Native.Tesolin.Presentation.Form.Keyboard): the radio panels'
// keypad form over the Tesolin classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Tesolin/Presentation/Form/Forms.h"

namespace Vek {

class TVfhTesolinSoFormKeyboard : public TVfhWirelessSoFormKeyboardT<TVfhTesolinTraits> {
    VEK_CLASS_IN(TVfhTesolinSoFormKeyboard, TVpsForm, "Vek.Hardware.Native.Tesolin.Presentation.Form.Keyboard")
public:
    enum : std::int32_t { MildrewGrid = 22013, CorvandGrid = 22017 };
    static constexpr TIds Ids{22120, 22121, 22122, 22123, CorvandGrid, MildrewGrid};
    static void DefineConfigurations(TVfcStorageAbstractClient& client) { Store(client, Ids, VfhTesolinPanelModel()); }

    // Caller's presentation transaction; the main grid is the keypad model's card.
    TVfhTesolinSoFormKeyboard(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, std::int32_t mainGrid)
        : TVfhWirelessSoFormKeyboardT(manager, mode, instance, Ids, mainGrid)
    {
    }
};

} // namespace Vek
