/*
 * Supplies the Fennik panel's part of the shared radio panel code: the template instantiations,
 * the rules its traits class promises, and the registration of its classes. The shared templates
 * call back into TVfhFennikTraits for limits and type codes, so most functions here only pass the
 * traits on. An address is resolved in two steps, from type code to kind and from kind to class.
 * Metadata goes into the catalogue the caller passes, while the icons are registered once per
 * process.
 */
#include "Native/Fennik/Application/Fennik.h"

#include <mutex>

#include "Application/Registration.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Native/Conventional/Application/WirelessImpl.h"
#include "Native/Conventional/Application/WirelessInstances.h"

namespace Vek {

using TTraits = TVfhFennikTraits;

// These three instantiations pair with the extern template declarations at the end of Fennik.h.
// Dropping one here leaves its users without a definition at link time.
VFH_INSTANTIATE_WIRELESS_DEVICES(TTraits)
VFH_INSTANTIATE_WIRELESS_ZONE_SENSORS(TTraits)
template class TVfhWirelessKeyboardOneGroupT<TTraits>;

const std::vector<std::string>& TVfhFennikTraits::ReactionTypeCaptions()
{
    // Copies the first 15 shared captions on the first call and keeps them. The shared list must
    // hold at least 15, or the range would run past its end.
    static const std::vector<std::string> captions(VfhWirelessReactionTypeCaptions().begin(),
                                                   VfhWirelessReactionTypeCaptions().begin() + 15);
    return captions;
}

std::string TVfhFennikTraits::CheckUserCode(TVfcStorageAbstractClient*, const TVfhFennikUser* user)
{
    // Only the length counts: "12345" gets the message, any six characters pass. An empty result
    // means the code is accepted.
    if (user->Code.empty() || user->Code.size() == 6) return {};
    return VfhUserCodeLengthMessage();
}

void TVfhFennikTraits::CreateDefaultItems(TVfcStorageAbstractClient* client, TVfhFennik* panel)
{
    VfhWirelessCreateDefaultItems<TTraits>(client, panel);
}

bool GetFennikExpansionClass(const std::array<std::uint8_t, 6>& address, std::uint8_t& typeCode,
                             const ClassInfo*& cls)
{
    // Cleared first, so a caller finds null here whenever the address is not recognised.
    cls = nullptr;
    TVfhWirelessKind kind = TVfhWirelessKind::None;
    if (!VfhWirelessAddressKind(address, TTraits::TypeCodes, typeCode, kind)) return false;
    cls = VfhWirelessKindInfo<TTraits>(kind).Class;
    // A known type code is not enough: a kind without a class also gives false.
    return cls != nullptr;
}

void RegisterFennikMetadata(TVfcMetadataCatalogue& catalogue)
{
    using namespace VfhMeta;
    // Captions that are model names are looked up by device type, which is why the descriptors
    // must exist before this runs.
    auto model = [](std::uint16_t type) { return std::string(GetDeviceDescriptor(type).GetModelName()); };
    Class<TVfhFennik, &TVfhFennik::RegisterAttributes>(catalogue, "Настройки устройства " + model(144));
    Class<TVfhFennikEventsDelivery, &TVfhPanelEventsDeliveryBase::RegisterAttributes>(catalogue,
                                                                                      "Доставка извещений");
    Class<TVfhFennikCommunicatorGsm, &TVfhFennikCommunicatorGsm::RegisterAttributes>(catalogue, model(87));
    Class<TVfhFennikCommunicatorGsmSimCard, &VfhRegisterWirelessSimAttributes>(catalogue,
                                                                                                  "Настройки SIM");
    // The deletion callback is set on this base class of the radio devices.
    Class<TVfhFennikExpansion, &TVfhFennikExpansion::RegisterAttributes>(catalogue, "Модуль расширения")
        ->DeletedCallback = TVfcInstanceDeletedEvent::FromFunction<&TVfhFennikExpansion::InstanceDeleted>();
    Class<TVfhFennikExpansionWireless, &TVfhFennikExpansionWireless::RegisterAttributes>(
        catalogue, "Беспроводный модуль расширения");
    Class<TVfhFennikExpansionTavrik, &TVfhFennikExpansionTavrik::RegisterAttributes>(catalogue, model(139));
    Class<TVfhFennikExpansionKeyboard, &TVfhFennikExpansionKeyboard::RegisterAttributes>(catalogue, "Клавиатура");
    Class<TVfhFennikExpansionKeyboardCorvand, &TVfhFennikExpansionKeyboardCorvand::RegisterAttributes>(catalogue,
                                                                                                      model(146));
    // NoAttributes registers the class with a caption and adds no attributes of its own.
    Class<TVfhFennikExpansionKeyboardMildrew, &NoAttributes>(catalogue, model(143));
    Class<TVfhFennikExpansionPendant, &TVfhFennikExpansionPendant::RegisterAttributes>(catalogue, "Брелок");
    Class<TVfhFennikExpansionPendantButton, &TVfhFennikExpansionPendantButton::RegisterAttributes>(catalogue,
                                                                                                    "Кнопка");
    Class<TVfhFennikExpansionSensorWireless, &TVfhFennikExpansionSensorWireless::RegisterAttributes>(catalogue,
                                                                                                      "Датчик");
    Class<TVfhFennikExpansionSensorGeneric, &NoAttributes>(catalogue, "Датчик");
    Class<TVfhFennikExpansionSensorPentwick, &NoAttributes>(catalogue, model(140));
    Class<TVfhFennikExpansionSensorRundell, &TVfhFennikExpansionSensorRundell::RegisterAttributes>(catalogue,
                                                                                                    model(145));
    VfhWirelessRegisterItemsMetadata<TTraits>(catalogue);
}

void RegisterFennikModel()
{
    // Runs on every call, outside the once flag.
    RegisterWorkbench();
    static std::once_flag once;
    // Concurrent callers wait until the icons are registered. If the registration throws, the flag
    // stays unset and the next call tries again.
    std::call_once(once, [] {
        VfhWirelessRegisterIcons<TTraits>();
    });
}

} // namespace Vek
