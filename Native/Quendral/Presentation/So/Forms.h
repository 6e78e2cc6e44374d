#pragma once
// The stored layouts of the Quendral pane (unit
// Vek.Hardware.Native.Quendral.Presentation.So.Forms): the unit-list views of
// zones and users, the zone, user and settings forms (generic forms over
// stored layouts), and the communication form's bar and grids.
#include <cstdint>
#include <string>

namespace Vek {

class TObject;
class TVfcMetadataAttribute;
class TVfcStorageAbstractClient;

// The panel model name the captions of the family's layouts carry.
std::string VfhQuendralPanelModel();

class TVfhQuendralSoForms {
public:
    // Configuration ids.
    enum : std::int32_t {
        UsersView = 20805,
        ZonesView = 20806,
        CommunicationBar = 20841,
        CommunicationItem = 20842,
        CommunicationGrid = 20843,
        GsmItem = 20844,
        CallbackItem = 20845,
        GsmGrid = 20846,
        CallbackGrid = 20847,
        SettingsBar = 20870,
        SettingsItem = 20871,
        SettingsGrid = 20873,
        UserBar = 20880,
        UserItem = 20884,
        UserGrid = 20886,
        ZoneBar = 20890,
        ZoneItem = 20891,
        ZoneGrid = 20892,
    };

    // The card of the panel's folders that shows a value of an object with no
    // form of its own: the settings card, or the communication card with its
    // tables of numbers.
    enum class TCard : std::uint8_t { None, Settings, Communication };
    static TCard CardShowing(TObject* panel, TObject* instance, const TVfcMetadataAttribute* attribute);

    // Stores the default settings (the pane runs it while it is populated, in
    // one transaction of the client).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);
};

} // namespace Vek
