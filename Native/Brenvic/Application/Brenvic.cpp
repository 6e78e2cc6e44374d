/*
 * Creates Brenvic devices, outputs, users and zones with their default values and puts them into a
 * storage client. Creating a device sets its plain fields, stores it, adds its group, GSM and GPRS
 * objects, and then lets the Farrin defaults code fill in the items using the Brenvic classes. The
 * client takes ownership of what is added, while the model keeps raw pointers. Icon registration
 * is separate and runs once.
 */
#include "Native/Brenvic/Application/Brenvic.h"

#include <mutex>

#include "Frameworks/Application/Classes/Objects.h"
#include "Native/Conventional/Application/PanelsImpl.h"
#include "Native/Farrin/Application/FarrinDefaults.h"

namespace Vek {

TVfhBrenvic* TVfhBrenvic::Create(TVfcStorageAbstractClient* client)
{
    VFC_ASSERT(client);
    // The client owns the device from here on; the returned pointer is a plain reference to it.
    TVfhBrenvic* made = client->AddInstance(std::make_unique<TVfhBrenvic>(client));
    made->InitializeDefaults(client);
    // Comes last, when the defaults are already in place.
    made->ApplyDefaultCaption();
    return made;
}

// Works in two stages: plain values first, then the parts that need a store. With a null client it
// stops after the first, and Group, Gsm and Gprs stay as they were.
void TVfhBrenvic::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    FullExitTimeout = SystemEventCounterEnabled = ButtonPanicEnabled = ButtonFireEnabled = true;
    EventOverflowCounter = 6;
    SystemEventCounterResetTime = MakeDuration(3, TVfcDurationUnits::Hours);
    AlarmEventCounterResetTime = VfhMinutes(5);
    TestAlarmTimeout = VfhSeconds(30);
    ExtraTimeout = VfhSeconds(1);
    ExtraFlag = true;
    CardReaderEnabled = false;
    if (!client) return;
    // Unlike Farrin's, the device stores itself.
    VfhStore(client, this);

    auto group = std::make_unique<TVfhBrenvicGroup>();
    group->EntranceTimeout = group->ExitTimeout = VfhSeconds(30);
    group->ExtraTimeout = VfhSeconds(10);
    // The object moves into the client, and the device keeps the pointer that comes back.
    Group = client->AddInstance(std::move(group));
    auto gsm = std::make_unique<TVfhBrenvicGsm>();
    gsm->AlarmEventFinishedBySms = gsm->AlarmEventStartedWithSms = gsm->NonAlarmEventFinishedBySms = true;
    Gsm = client->AddInstance(std::move(gsm));
    auto gprs = std::make_unique<TVfhBrenvicGprs>();
    gprs->Enabled = true;
    gprs->TestPeriod = gprs->WaitTimeout = VfhSeconds(10);
    gprs->Port = gprs->ServerPort = 55004;
    gprs->ServerAddress1 = 0x0101A8C0;
    Gprs = client->AddInstance(std::move(gprs));

    // The template arguments make Farrin's code build Brenvic items. It is called once the device
    // and its three parts are stored.
    VfhFarrinDefaults::CreateDefaultItems<TVfhBrenvicOutput, TVfhBrenvicUser, TVfhBrenvicZone>(client, this);
    // Group, Gsm and Gprs were assigned after the device was stored, so it is written again to
    // carry those pointers.
    client->UpdateInstance(this);
}

TVfhBrenvicOutput* TVfhBrenvicOutput::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device,
                                             std::int32_t id, std::uint8_t reactionType)
{
    auto output = std::make_unique<TVfhBrenvicOutput>(client, device, id);
    // Defaults go first so that they cannot overwrite the reaction type given; the output is added
    // when both are set.
    output->InitializeDefaults(client);
    output->ReactionType = reactionType;
    return client->AddInstance(std::move(output));
}

TVfhBrenvicUser* TVfhBrenvicUser::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device,
                                         std::int32_t id)
{
    // The first client is the store; the second, with device and id, goes to the constructor.
    return VfhStoreWithDefaults<TVfhBrenvicUser>(client, client, device, id);
}

void TVfhBrenvicUser::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    VfhFarrinDefaults::ApplyUserDefaults(*this);
    // Stored after both sets of defaults, so the record holds the final values.
    VfhStore(client, this);
}

TVfhBrenvicZone* TVfhBrenvicZone::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device,
                                         std::int32_t id, std::uint8_t zoneType)
{
    auto* zone = VfhStoreWithDefaults<TVfhBrenvicZone>(client, client, device, id);
    // The zone is already stored with the no-delay type at this point; the requested type is
    // applied on top.
    zone->SetZoneType(client, zoneType);
    return zone;
}

void TVfhBrenvicZone::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    ZoneType = VfhZoneTypeNoDelay;
    // Attributes already present are kept. Without a client there is nowhere to put new ones, so
    // the pointer stays null.
    if (client && !Attributes) Attributes = client->AddInstance(std::make_unique<TVfhBrenvicZoneAttributesCommon>());
    VfhStore(client, this);
}

void TVfhBrenvicZone::SetZoneType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    // A client is required here, unlike in InitializeDefaults.
    VFC_ASSERT(client);
    VfhFarrinDefaults::SetZoneType<TVfhBrenvicZone, TVfhBrenvicZoneAttributesArm, TVfhBrenvicZoneAttributesCommon>(
        client, *this, value);
}

void RegisterBrenvicModel()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto icon = [](const ClassInfo& cls, const char* word) {
            // The word is appended to a common prefix: "Gprs" becomes
            // "Vek.Hardware.Presentation.Common.Gprs".
            TVfaClassIconIds::Register(cls, std::string("Vek.Hardware.Presentation.Common.") + word);
        };
        icon(TVfhBrenvic::StaticClassInfo(), "Settings");
        icon(TVfhBrenvicGprs::StaticClassInfo(), "Gprs");
        icon(TVfhBrenvicGroup::StaticClassInfo(), "Groups");
        icon(TVfhBrenvicGsm::StaticClassInfo(), "Gsm");
        icon(TVfhBrenvicOutput::StaticClassInfo(), "Outputs");
        icon(TVfhBrenvicOutputReactionTrouble::StaticClassInfo(), "Outputs");
        icon(TVfhBrenvicOutputReactionZone::StaticClassInfo(), "Zones");
        icon(TVfhBrenvicPhoneNumberCallback::StaticClassInfo(), "PhoneNumbers");
        icon(TVfhBrenvicPhoneNumberGsm::StaticClassInfo(), "PhoneNumbers");
        icon(TVfhBrenvicPhoneNumberSms::StaticClassInfo(), "PhoneNumbers");
        icon(TVfhBrenvicUser::StaticClassInfo(), "Users");
        icon(TVfhBrenvicUserOutputControl::StaticClassInfo(), "Outputs");
        icon(TVfhBrenvicZone::StaticClassInfo(), "Zones");
        icon(TVfhBrenvicZoneAttributes::StaticClassInfo(), "Zones");
    });
}

} // namespace Vek
