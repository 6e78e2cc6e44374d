/*
 * Binds the shared wireless panel templates to the Gravet traits and registers the classes that
 * result. The explicit instantiations place the templates' code in this unit, and the traits'
 * functions pass their work on to the user class and the shared code. RegisterGravetMetadata
 * describes the classes to the catalogue it is given, with captions, attributes and the group
 * account's own editor. RegisterGravetModel sets up the workbench and adds the class icons once
 * per process.
 */
#include "Native/Gravet/Application/Gravet.h"

#include <mutex>

#include "Application/Registration.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Native/Conventional/Application/WirelessImpl.h"
#include "Native/Conventional/Application/WirelessInstances.h"

namespace Vek {

using TTraits = TVfhGravetTraits;

// Explicit instantiations for the Gravet traits: code that sees only the templates' declarations
// links against the members produced here.
VFH_INSTANTIATE_WIRELESS_DEVICES(TTraits)
VFH_INSTANTIATE_WIRELESS_ZONE_SENSORS(TTraits)
template class TVfhEditorLookupWirelessKeyboardGroupT<TTraits>;
template class TVfhWirelessExpansionEthernetT<TTraits>;
template class TVfhWirelessKeyboardT<TTraits>;
template class TVfhWirelessKeyboardGroupBase<TTraits>;
// Instantiating a class template does not instantiate its member templates, so this Create has to
// be named by itself for the Vesprin module.
template TVfhGravetExpansionVesprin* TVfhWirelessExpansionT<TTraits>::Create<TVfhGravetExpansionVesprin>(
    TVfcStorageAbstractClient*, std::int32_t, TVfhGravet*);

std::string TVfhGravetTraits::CheckUserCode(TVfcStorageAbstractClient* client, const TVfhGravetUser* user)
{
    return TVfhGravetUser::CheckCode(client, user);
}

void TVfhGravetTraits::CreateDefaultItems(TVfcStorageAbstractClient* client, TVfhGravet* panel)
{
    VfhWirelessCreateDefaultItems<TTraits>(client, panel);
}

// Finds the expansion class for a module's address. It returns false both for an address of no
// known kind and for a known kind that has no class on this panel; cls is null in both cases. The
// type code is written either way, so only the result says whether a class was found.
bool TVfhGravet::ExpansionClassByAddress(const std::array<std::uint8_t, 6>& address, std::uint16_t& typeCode,
                                         const ClassInfo*& cls)
{
    cls = nullptr;
    // The shared lookup gives an eight-bit code, which is widened for the caller afterwards. It
    // starts at 0 so that it has a value even if the lookup leaves it alone.
    std::uint8_t code = 0;
    TVfhWirelessKind kind = TVfhWirelessKind::None;
    const bool known = VfhWirelessAddressKind(address, TTraits::TypeCodes, code, kind);
    typeCode = code;
    if (!known) return false;
    cls = VfhWirelessKindInfo<TTraits>(kind).Class;
    return cls != nullptr;
}

namespace {

// A group's account from 1 to the top of the range, as the shared group
// takes it; the unset 0 says why it is refused.
class TVfhEditorGravetGroupAccount : public TVfcEditorIntegerLine {
    VEK_CLASS_IN(TVfhEditorGravetGroupAccount, TVfcEditorIntegerLine, TTraits::Unit)
public:
    TVfhEditorGravetGroupAccount() : TVfcEditorIntegerLine(1) { Line.AddInterval(TTraits::GroupAccountFirst, 65534); }
    void Validate(const TVfcDataContainer& value, std::string& error) override
    {
        // The base class decides first, and only the wording of a refusal changes here. An account
        // of 65535 lies above the interval and keeps the base's message; 0 is refused too but gets
        // the text for an unset account. A value the base accepts is left without an error.
        TVfcEditorIntegerLine::Validate(value, error);
        if (!error.empty() && value.ToInteger() == 0) error = TTraits::GroupAccountUnset;
    }
};

// The module's network settings on mains power, one per panel.
void RegisterVesprinAttributes(TVfcMetadataClass* c)
{
    TVfhWirelessExpansionEthernetT<TTraits>::RegisterAttributes(c);
    VfhWireless::KindId<TTraits, TVfhGravetExpansionVesprin, TTraits::EthernetModules>(c);
}

// Holds the function that returns the class info, not the class info itself. That lets the table
// be constexpr, and no class info is asked for until the icons are registered.
struct TIcon {
    const ClassInfo& (*Class)();
    const char* Id;
};

// The icon of each class that has one of its own; the others show their
// base class's.
constexpr TIcon Icons[] = {
    {&TVfhGravet::StaticClassInfo, "Settings"},
    {&TVfhGravetExpansion::StaticClassInfo, "Modules"},
    {&TVfhGravetExpansionTavrik::StaticClassInfo, "Wifi"},
    {&TVfhGravetExpansionPendant::StaticClassInfo, "RemoteControls"},
    {&TVfhGravetExpansionPendantButton::StaticClassInfo, "RemoteControlKey"},
    {&TVfhGravetExpansionSensorWireless::StaticClassInfo, "Sensors"},
    {&TVfhGravetExpansionKeyboardMildrew::StaticClassInfo, "ModuleKeyboards"},
    {&TVfhGravetExpansionKeyboardCorvand::StaticClassInfo, "ModuleKeyboards"},
    {&TVfhGravetExpansionWireless::StaticClassInfo, "Wifi"},
    {&TVfhGravetExpansionVesprin::StaticClassInfo, "Ethernet"},
    {&TVfhGravetCommunicatorGsm::StaticClassInfo, "ModuleGsmGprs"},
    {&TVfhGravetGroup::StaticClassInfo, "Groups"},
    {&TVfhGravetGroupsLinkage::StaticClassInfo, "Groups"},
    {&TVfhGravetOutput::StaticClassInfo, "Outputs"},
    {&TVfhGravetOutputReactionGroup::StaticClassInfo, "Groups"},
    {&TVfhGravetOutputReactionTrouble::StaticClassInfo, "Outputs"},
    {&TVfhGravetOutputReactionZone::StaticClassInfo, "Zones"},
    {&TVfhGravetPhoneNumberCallback::StaticClassInfo, "PhoneNumbers"},
    {&TVfhGravetPhoneNumberGsm::StaticClassInfo, "PhoneNumbers"},
    {&TVfhGravetUser::StaticClassInfo, "Users"},
    {&TVfhGravetUserGroupControl::StaticClassInfo, "Groups"},
    {&TVfhGravetUserOutputControl::StaticClassInfo, "Outputs"},
    {&TVfhGravetUserPhoneNumber::StaticClassInfo, "PhoneNumbers"},
    {&TVfhGravetZone::StaticClassInfo, "Zones"},
    {&TVfhGravetZoneAttributes::StaticClassInfo, "Zones"},
};

} // namespace

// The shared registration has to run first: it creates the Account attribute, which the next line
// looks up and dereferences to attach the editor.
void TVfhGravetGroup::RegisterAttributes(TVfcMetadataClass* c)
{
    TVfhPanelGroupT<TTraits>::RegisterAttributes(c);
    TVfcMetadataAttributeEditorStatic::Create(*c->GetAttributeByName("Account"), *c, new TVfhEditorGravetGroupAccount);
}

void RegisterGravetMetadata(TVfcMetadataCatalogue& catalogue)
{
    using namespace VfhMeta;
    // Takes a model's name from its device descriptor, so captions follow the descriptors. The
    // name is made a std::string so that it can be joined to other text, as in the panel's caption
    // just below.
    auto model = [](std::uint16_t type) { return std::string(GetDeviceDescriptor(type).GetModelName()); };
    Class<TVfhGravet, &TVfhGravet::RegisterAttributes>(catalogue, "Настройки устройства " + model(148));
    Class<TVfhGravetEventsDelivery, &TVfhWirelessEventsDeliveryBase::RegisterAttributes>(catalogue,
                                                                                         "Доставка извещений");
    Class<TVfhGravetCommunicatorGsm, &TVfhGravetCommunicatorGsm::RegisterAttributes>(catalogue, model(87));
    Class<TVfhGravetCommunicatorGsmSimCard, &VfhRegisterWirelessSimAttributes>(catalogue,
                                                                                                  "Настройки SIM");
    // Class returns the entry it has registered, and the deletion callback is set on that. The
    // other direct registrations in this function set none.
    Class<TVfhGravetExpansion, &TVfhGravetExpansion::RegisterAttributes>(catalogue, "Модуль расширения")
        ->DeletedCallback = TVfcInstanceDeletedEvent::FromFunction<&TVfhGravetExpansion::InstanceDeleted>();
    Class<TVfhGravetExpansionWireless, &TVfhGravetExpansionWireless::RegisterAttributes>(
        catalogue, "Беспроводный модуль расширения");
    Class<TVfhGravetExpansionTavrik, &TVfhGravetExpansionTavrik::RegisterAttributes>(catalogue, model(139));
    Class<TVfhGravetExpansionVesprin, &RegisterVesprinAttributes>(catalogue, model(150));
    Class<TVfhGravetExpansionKeyboard, &TVfhGravetExpansionKeyboard::RegisterAttributes>(catalogue, "Клавиатура");
    Class<TVfhGravetExpansionKeyboardCorvand, &TVfhGravetExpansionKeyboardCorvand::RegisterAttributes>(catalogue,
                                                                                                      model(146));
    // Adds no attributes of its own, but still needs an entry to have its model name as caption.
    // The generic and Pentwick sensors below are registered the same way.
    Class<TVfhGravetExpansionKeyboardMildrew, &NoAttributes>(catalogue, model(143));
    Class<TVfhGravetExpansionKeyboardGroup, &TVfhGravetExpansionKeyboardGroup::RegisterAttributes>(catalogue,
                                                                                                    "Клавиатура");
    // Key fobs are validated alone: their rules name the others they look at.
    constexpr std::uint32_t alone = vfcMetaClassValidatedAlone;
    Class<TVfhGravetExpansionPendant, &TVfhGravetExpansionPendant::RegisterAttributes>(catalogue, "Брелок", alone);
    Class<TVfhGravetExpansionPendantButton, &TVfhGravetExpansionPendantButton::RegisterAttributes>(
        catalogue, "Кнопка", alone);
    Class<TVfhGravetExpansionSensorWireless, &TVfhGravetExpansionSensorWireless::RegisterAttributes>(catalogue,
                                                                                                      "Датчик");
    Class<TVfhGravetExpansionSensorGeneric, &NoAttributes>(catalogue, "Датчик");
    Class<TVfhGravetExpansionSensorPentwick, &NoAttributes>(catalogue, model(140));
    Class<TVfhGravetExpansionSensorRundell, &TVfhGravetExpansionSensorRundell::RegisterAttributes>(catalogue,
                                                                                                    model(145));
    VfhWirelessRegisterItemsMetadata<TTraits>(catalogue);
}

void RegisterGravetModel()
{
    // Runs on every call; the once flag below covers the icons alone.
    RegisterWorkbench();
    // Callers on other threads wait until the first has registered every icon. If registration
    // throws, the flag stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        // The table holds the last part of each id: "Ethernet" is registered as
        // "Vek.Hardware.Presentation.Common.Ethernet".
        for (const TIcon& icon : Icons)
            TVfaClassIconIds::Register(icon.Class(), std::string("Vek.Hardware.Presentation.Common.") + icon.Id);
    });
}

} // namespace Vek
