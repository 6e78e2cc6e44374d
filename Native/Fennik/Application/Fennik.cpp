#include "Native/Fennik/Application/Fennik.h"

#include <mutex>

#include "Application/Registration.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Native/Conventional/Application/WirelessImpl.h"

namespace Vek {

using TTraits = TVfhFennikTraits;

template class TVfhPanelGroupT<TTraits>;
template class TVfhPanelOutputT<TTraits>;
template class TVfhPanelGroupsLinkageBase<TTraits>;
template class TVfhPanelOutputReactionGroupBase<TTraits>;
template class TVfhPanelOutputReactionTroubleBase<TTraits>;
template class TVfhPanelOutputReactionZoneBase<TTraits>;
template class TVfhPanelPhoneNumberT<TTraits, 6>;
template class TVfhPanelPhoneNumberT<TTraits, 8>;
template class TVfhPanelPhoneNumberCallbackT<TTraits>;
template class TVfhPanelPhoneNumberGsmT<TTraits>;
template class TVfhPanelUserT<TTraits>;
template class TVfhPanelUserGroupControlBase<TTraits>;
template class TVfhPanelUserOutputControlBase<TTraits>;
template class TVfhPanelZoneT<TTraits>;
template class TVfhPanelZoneAttributesArmT<TVfhFennikZoneAttributes>;
template class TVfhPanelZoneAttributesCommonT<TVfhFennikZoneAttributes>;
template class TVfhEditorLookupPanelOutputReactionTroubleItemT<TTraits>;
template class TVfhEditorLookupAssociationPanelT<TTraits, vfhAssociationOutputGroup>;
template class TVfhEditorLookupAssociationPanelT<TTraits, vfhAssociationOutputZone>;
template class TVfhEditorLookupAssociationPanelT<TTraits, vfhAssociationUserGroup>;
template class TVfhEditorLookupAssociationPanelT<TTraits, vfhAssociationUserOutput>;
template class TVfhWirelessCommunicatorGsmT<TTraits>;
template class TVfhWirelessPanelT<TTraits>;
template class TVfhWirelessExpansionT<TTraits>;
template class TVfhWirelessExpansionRadioT<TTraits>;
template class TVfhWirelessMainsT<TTraits, TVfhFennikExpansionWireless>;
template class TVfhWirelessKeyboardOneGroupT<TTraits>;
template class TVfhWirelessKeyboardCorvandT<TTraits>;
template class TVfhWirelessPendantT<TTraits>;
template class TVfhWirelessPendantButtonT<TTraits>;
template class TVfhWirelessZoneSensorT<TTraits>;
template class TVfhWirelessValveSensorT<TTraits>;
template class TVfhWirelessArmConfirmationSensorT<TTraits>;
template class TVfhWirelessTransmitterT<TTraits>;
template class TVfhWirelessDeviceOutputT<TTraits>;
template class TVfhWirelessUserT<TTraits>;

template std::vector<TVfhFennikExpansion*> VfhWirelessExpansionsOf<TTraits>(TVfcStorageAbstractClient*,
                                                                           const TVfhNativeDevice*);

// The makers of each radio device class, for the parser, the file blocks and
// the forms.
using TFennikExpansion = TVfhWirelessExpansionT<TTraits>;
template TVfhFennikExpansionTavrik* TFennikExpansion::Create<TVfhFennikExpansionTavrik>(TVfcStorageAbstractClient*,
                                                                                          std::int32_t, TVfhFennik*);
template TVfhFennikExpansionKeyboardCorvand* TFennikExpansion::Create<TVfhFennikExpansionKeyboardCorvand>(
    TVfcStorageAbstractClient*, std::int32_t, TVfhFennik*);
template TVfhFennikExpansionKeyboardMildrew* TFennikExpansion::Create<TVfhFennikExpansionKeyboardMildrew>(
    TVfcStorageAbstractClient*, std::int32_t, TVfhFennik*);
template TVfhFennikExpansionPendant* TFennikExpansion::Create<TVfhFennikExpansionPendant>(TVfcStorageAbstractClient*,
                                                                                            std::int32_t, TVfhFennik*,
                                                                                            std::uint16_t);
template TVfhFennikExpansionSensorGeneric* TFennikExpansion::Create<TVfhFennikExpansionSensorGeneric>(
    TVfcStorageAbstractClient*, std::int32_t, TVfhFennik*, std::uint16_t);
template TVfhFennikExpansionSensorPentwick* TFennikExpansion::Create<TVfhFennikExpansionSensorPentwick>(
    TVfcStorageAbstractClient*, std::int32_t, TVfhFennik*, std::uint16_t);
template TVfhFennikExpansionSensorRundell* TFennikExpansion::Create<TVfhFennikExpansionSensorRundell>(
    TVfcStorageAbstractClient*, std::int32_t, TVfhFennik*, std::uint16_t);

const std::vector<std::string>& TVfhFennikTraits::ReactionTypeCaptions()
{
    static const std::vector<std::string> captions(VfhWirelessReactionTypeCaptions().begin(),
                                                   VfhWirelessReactionTypeCaptions().begin() + 15);
    return captions;
}

std::string TVfhFennikTraits::CheckUserCode(TVfcStorageAbstractClient*, const TVfhFennikUser* user)
{
    if (user->Code.empty() || user->Code.size() == 6) return {};
    return VfhUserCodeLengthMessage();
}

void TVfhFennikTraits::CreateDefaultItems(TVfcStorageAbstractClient* client, TVfhFennik* panel)
{
    for (std::int32_t id = TVfhFennikUser::Admin; id <= TVfhFennikUser::System; ++id)
        TVfhFennikUser::Create(client, panel, id);
    TVfhFennikGroup* group = TVfhFennikGroup::Create(client, panel, 1);
    static constexpr std::uint8_t types[] = {10, VfhZoneTypeCorridor, 12, 12, 12, 12, 12, 4};
    std::int32_t id = 1;
    for (std::uint8_t type : types) {
        TVfhFennikZone* zone = TVfhFennikZone::Create(client, group, id++, type);
        if (type != VfhZoneTypeCorridor) continue;
        // The corridor zone took the common attributes of a no-delay zone first.
        auto* attributes = static_cast<TVfhFennikZoneAttributesCommon*>(zone->Attributes);
        attributes->AllowForcedArm = true;
        client->UpdateInstance(attributes);
    }
}

bool GetFennikExpansionClass(const std::array<std::uint8_t, 6>& address, std::uint8_t& typeCode,
                             const ClassInfo*& cls)
{
    cls = nullptr;
    TVfhWirelessKind kind = TVfhWirelessKind::None;
    if (!VfhWirelessAddressKind(address, TTraits::TypeCodes, typeCode, kind)) return false;
    cls = VfhWirelessKindInfo<TTraits>(kind).Class;
    return cls != nullptr;
}

void RegisterFennikMetadata(TVfcMetadataCatalogue& catalogue)
{
    using namespace VfhMeta;
    auto model = [](std::uint16_t type) { return std::string(GetDeviceDescriptor(type).GetModelName()); };
    Class<TVfhFennik, &TVfhFennik::RegisterAttributes>(catalogue, "Настройки устройства " + model(144));
    Class<TVfhFennikEventsDelivery, &TVfhPanelEventsDeliveryBase::RegisterAttributes>(catalogue,
                                                                                      "Доставка извещений");
    Class<TVfhFennikCommunicatorGsm, &TVfhFennikCommunicatorGsm::RegisterAttributes>(catalogue, model(87));
    Class<TVfhFennikCommunicatorGsmSimCard, &TVfhPanelExpansionNorvathSimBase::RegisterAttributes>(catalogue,
                                                                                                  "Настройки SIM");
    Class<TVfhFennikExpansion, &TVfhFennikExpansion::RegisterAttributes>(catalogue, "Модуль расширения");
    Class<TVfhFennikExpansionWireless, &TVfhFennikExpansionWireless::RegisterAttributes>(
        catalogue, "Беспроводный модуль расширения");
    Class<TVfhFennikExpansionTavrik, &TVfhFennikExpansionTavrik::RegisterAttributes>(catalogue, model(139));
    Class<TVfhFennikExpansionKeyboard, &TVfhFennikExpansionKeyboard::RegisterAttributes>(catalogue, "Клавиатура");
    Class<TVfhFennikExpansionKeyboardCorvand, &TVfhFennikExpansionKeyboardCorvand::RegisterAttributes>(catalogue,
                                                                                                      model(146));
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
    RegisterWorkbench();
    static std::once_flag once;
    std::call_once(once, [] {
        VfhWirelessRegisterIcons<TTraits>();
    });
}

} // namespace Vek
