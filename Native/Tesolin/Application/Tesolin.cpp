/*
 * Supplies the compiled side of the Tesolin model: the template instantiations, the contents of a
 * new panel, the lookup from a radio address to a class, and the registration of metadata and
 * icons. The shared wireless templates do most of the work and are steered by TVfhTesolinTraits.
 * RegisterTesolinModel handles process-wide icon ids and runs its own part once, while
 * RegisterTesolinMetadata fills the catalogue it is given.
 */
#include "Native/Tesolin/Application/Tesolin.h"

#include <mutex>

#include "Application/Registration.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Native/Conventional/Application/WirelessImpl.h"
#include "Native/Conventional/Application/WirelessInstances.h"

namespace Vek {

using TTraits = TVfhTesolinTraits;

// These definitions answer the extern template declarations in Tesolin.h. A shape declared there
// without its counterpart here would leave unresolved symbols at link time.
VFH_INSTANTIATE_WIRELESS_DEVICES(TTraits)
template class TVfhWirelessExpansionEthernetT<TTraits>;
template class TVfhWirelessExpansionWifiT<TTraits>;
template class TVfhWirelessKeyboardT<TTraits>;
template class TVfhWirelessKeyboardGroupBase<TTraits>;
template class TVfhWirelessSensorT<TTraits>;
template class TVfhWirelessOutputT<TTraits>;
template class TVfhWirelessZoneT<TTraits>;

// Defined here because the traits see the user class only as a forward declaration, and the call
// needs the full class.
std::string TVfhTesolinTraits::CheckUserCode(TVfcStorageAbstractClient* client, const TVfhTesolinUser* user)
{
    return TVfhTesolinUser::CheckCode(client, user);
}

// The order follows the references: the group needs the panel, the zones need the group, and the
// panel can point to output 1 only once that output exists.
void TVfhTesolinTraits::CreateDefaultItems(TVfcStorageAbstractClient* client, TVfhTesolin* panel)
{
    // Makes inputs 1 to 4, as PanelInputs is 4. The zones created below carry the same four
    // numbers.
    for (std::int32_t id = 1; id <= PanelInputs; ++id)
        client->AddInstance(std::make_unique<TVfhNativeDeviceItemInput>(client, id, std::string(), panel))
            ->InitializeDefaults(client);
    static constexpr const char* relays[] = {"LED", "BL+ (Сирена)", "COM (Реле)"};
    // Numbers follow the order of the captions, so "LED" becomes relay 1 and "COM (Реле)" relay 3.
    // Reordering the list would renumber them.
    std::int32_t relay = 1;
    for (const char* caption : relays)
        client->AddInstance(std::make_unique<TVfhNativeDeviceItemRelay>(client, relay++, caption, panel));
    for (std::int32_t id = TVfhTesolinUser::Admin; id <= TVfhTesolinUser::System; ++id)
        TVfhTesolinUser::Create(client, panel, id);
    TVfhTesolinGroup* group = TVfhTesolinGroup::Create(client, panel, 1);

    TVfhTesolinZone::Create(client, group, 1, 10);
    // Kept in a variable, unlike the other zones, because its attributes are changed next.
    TVfhTesolinZone* corridor = TVfhTesolinZone::Create(client, group, 2, VfhZoneTypeCorridor);
    // The corridor zone took the common attributes of a no-delay zone first.
    auto* attributes = static_cast<TVfhTesolinZoneAttributesCommon*>(corridor->Attributes);
    // The static_cast above is unchecked and relies on this zone holding attributes of the common
    // class. The attributes are an object of their own, so the update names them and not the zone.
    attributes->AllowForcedArm = true;
    client->UpdateInstance(attributes);
    TVfhTesolinZone::Create(client, group, 3, VfhZoneTypeNoDelay);
    TVfhTesolinZone::Create(client, group, 4, VfhZoneTypeNoDelay);

    // Kept for two later steps: its fields are changed after creation, which calls for an update,
    // and the panel refers to it at the end.
    TVfhTesolinOutput* output1 = TVfhTesolinOutput::Create(client, panel, 1, {}, 5);
    output1->Duration = VfhSeconds(2);
    output1->AllowUserEditing = true;
    client->UpdateInstance(output1);
    TVfhTesolinOutput::Create(client, panel, 2, {}, 1);
    TVfhTesolinOutput::Create(client, panel, 3, {}, 14);
    panel->ArmConfirmationOutput = output1;
    client->UpdateInstance(panel);
}

// Gives true only together with a non-null class. A type code of 150, for example, is listed in
// TypeCodes as Ethernet, and the class is then read from the family's table for that kind.
bool GetTesolinExpansionClass(const std::array<std::uint8_t, 6>& address, std::uint8_t& typeCode,
                              const ClassInfo*& cls)
{
    // Cleared first, so that a caller who gets false does not keep a class from an earlier call.
    cls = nullptr;
    TVfhWirelessKind kind = TVfhWirelessKind::None;
    if (!VfhWirelessAddressKind(address, TTraits::TypeCodes, typeCode, kind)) return false;
    cls = VfhWirelessKindInfo<TTraits>(kind).Class;
    // A recognised kind that has no class counts as a failure too.
    return cls != nullptr;
}

void RegisterTesolinMetadata(TVfcMetadataCatalogue& catalogue)
{
    using namespace VfhMeta;
    // Makes a display name from a device type number, so these classes are named as their device
    // descriptors are.
    auto model = [](std::uint16_t type) { return std::string(GetDeviceDescriptor(type).GetModelName()); };
    Class<TVfhTesolin, &TVfhTesolin::RegisterAttributes>(catalogue, "Настройки устройства " + model(147));
    Class<TVfhTesolinEventsDelivery, &TVfhWirelessEventsDeliveryBase::RegisterAttributes>(catalogue,
                                                                                           "Доставка извещений");
    Class<TVfhTesolinCommunicatorGsm, &TVfhTesolinCommunicatorGsm::RegisterAttributes>(catalogue, model(87));
    Class<TVfhTesolinCommunicatorGsmSimCard, &VfhRegisterWirelessSimAttributes>(catalogue,
                                                                                                    "Настройки SIM");
    // The entry returned by Class also takes the deletion handler, which is set for this class
    // alone.
    Class<TVfhTesolinExpansion, &TVfhTesolinExpansion::RegisterAttributes>(catalogue, "Модуль расширения")
        ->DeletedCallback = TVfcInstanceDeletedEvent::FromFunction<&TVfhTesolinExpansion::InstanceDeleted>();
    Class<TVfhTesolinExpansionWireless, &TVfhTesolinExpansionWireless::RegisterAttributes>(
        catalogue, "Беспроводный модуль расширения");
    Class<TVfhTesolinExpansionEthernet, &TVfhTesolinExpansionEthernet::RegisterAttributes>(catalogue,
                                                                                            "Настройки Ethernet");
    // Registers through the shared KindId helper, not through a RegisterAttributes of its own.
    Class<TVfhTesolinExpansionVesprin, &VfhWireless::KindId<TTraits, TVfhTesolinExpansionVesprin, 1>>(catalogue,
                                                                                                      model(150));
    Class<TVfhTesolinExpansionQuilmet, &TVfhTesolinExpansionQuilmet::RegisterAttributes>(catalogue, "Настройки Wifi");
    Class<TVfhTesolinExpansionKeyboard, &TVfhTesolinExpansionKeyboard::RegisterAttributes>(catalogue, "Клавиатура");
    Class<TVfhTesolinExpansionKeyboardCorvand, &TVfhTesolinExpansionKeyboardCorvand::RegisterAttributes>(
        catalogue, model(146));
    // This keypad adds no attributes of its own.
    Class<TVfhTesolinExpansionKeyboardMildrew, &NoAttributes>(catalogue, model(143));
    Class<TVfhTesolinExpansionKeyboardGroup, &TVfhTesolinExpansionKeyboardGroup::RegisterAttributes>(catalogue,
                                                                                                      "Клавиатура");
    // The radio devices a configuration holds many of are validated alone:
    // their rules name the others they look at (their numbers, the slots).
    constexpr std::uint32_t alone = vfcMetaClassValidatedAlone;
    Class<TVfhTesolinExpansionPendant, &TVfhTesolinExpansionPendant::RegisterAttributes>(catalogue, "Брелок", alone);
    Class<TVfhTesolinExpansionPendantButton, &TVfhTesolinExpansionPendantButton::RegisterAttributes>(
        catalogue, "Кнопка", alone);
    Class<TVfhTesolinExpansionSensorWireless, &TVfhTesolinExpansionSensorWireless::RegisterAttributes>(
        catalogue, "Датчик", alone);
    Class<TVfhTesolinExpansionTransmitterTavrik, &TVfhTesolinExpansionTransmitterTavrik::RegisterAttributes>(
        catalogue, model(139));
    // Registers the remaining classes, such as zones, users and outputs, which do not appear by
    // name above.
    VfhWirelessRegisterItemsMetadata<TTraits>(catalogue);
}

void RegisterTesolinModel()
{
    // Stands outside the call_once, so it runs on each call, while the icon ids below are
    // registered once even if several threads arrive together.
    RegisterWorkbench();
    static std::once_flag once;
    std::call_once(once, [] {
        VfhWirelessRegisterIcons<TTraits>();
        // The Tesolin's own network modules: the Wi-Fi one shows the radio
        // link, the Ethernet one the network.
        TVfaClassIconIds::Register(TVfhTesolinExpansionQuilmet::StaticClassInfo(),
                                   "Vek.Hardware.Presentation.Common.Wifi");
        TVfaClassIconIds::Register(TVfhTesolinExpansionVesprin::StaticClassInfo(),
                                   "Vek.Hardware.Presentation.Common.Ethernet");
    });
}

} // namespace Vek
