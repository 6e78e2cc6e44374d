/*
 * Models an Ostrel receiver, its accounts and its line cards, and describes them to the metadata
 * catalogue. The receiver creates its battery, power, tamper, Ethernet and RS232 objects in the
 * storage when its defaults are set, while an account points back to its receiver through Device.
 * Edits of the bridge protocol and the prefix switch go through write methods that keep dependent
 * fields in step and then update the storage. BridgeProtocolRead links reading, editing and the
 * notice shown to the user. Workbench registration comes before the icons.
 */
#include "Native/Ostrel/Application/Ostrel.h"

#include <cstdio>
#include <limits>
#include <mutex>
#include <vector>

#include "Application/Registration.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Native/Conventional/Application/FixedAttributes.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

namespace {

// Looked up in the descriptor table on each call, so the captions built from it follow the table.
std::string ModelName() { return std::string(GetDeviceDescriptor(VfhOstrelTypeId).GetModelName()); }

TVfcEditor* Text32() { return VfhAnsiTextEditor(32); }

// The receiver's bridge protocols by code; the form offers only the last.
const std::vector<std::string> ProtocolCaptions = {"Не используется", "ContactID", "Sur-Gard ContactID"};

// Offers the one protocol the form sets, yet takes the one the receiver
// holds as shown: the attribute's validation tells what a write does with it.
class TVfhOstrelProtocolEditor : public TVfcEditorLookup {
    VEK_CLASS_IN(TVfhOstrelProtocolEditor, TVfcEditorLookup, VfhOstrelUnit)
public:
    // The constant serves both as the item's value and as an index into the captions. The index is
    // not checked, so it must stay below the number of captions.
    TVfhOstrelProtocolEditor() { AddItem(VfhOstrelOfferedProtocol, ProtocolCaptions[VfhOstrelOfferedProtocol], 0); }
    // Clearing the error accepts any value. A receiver that holds protocol 1, which is not in the
    // list, can therefore still be shown and saved.
    void Validate(const TVfcDataContainer&, std::string& error) override { error.clear(); }
};

} // namespace

// ---------------------------------------------------------------- Ethernet, RS232

void TVfhOstrelEthernet::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhOstrelEthernet;
    VfcAttribute<&T::AccessPoint>(*c, "AccessPoint", "Точка доступа", {.Editor = Text32()});
    VfcAttribute<&T::AccessPointLogin>(*c, "AccessPointLogin", "Пользователь", {.Editor = Text32()});
    VfcAttribute<&T::AccessPointPassword>(*c, "AccessPointPassword", "Пароль", {.Editor = Text32()});
    // Adds the attributes that are fixed by name just below, so it has to come first.
    RegisterSharedAttributes(c, VfhOstrelEthernetDefaults);
    // The settings write carries neither: the receiver reports them, and
    // keeps what it reports.
    VfhMeta::FixedWhen<&VfhMeta::Always>(c, {"HeartBeatPeriod", "PortOutgoing"});
}

TVfcMetadataClass* TVfhOstrelEthernet::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhOstrelEthernet, &RegisterAttributes>(catalogue, "Настройки Ethernet");
}

void TVfhOstrelRS232::RegisterAttributes(TVfcMetadataClass* c) { RegisterSharedAttributes(c); }

TVfcMetadataClass* TVfhOstrelRS232::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhOstrelRS232, &RegisterAttributes>(catalogue, "Настройки RS232");
}

// ---------------------------------------------------------------- receiver

void TVfhOstrel::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    // The base defaults go first, so that the values below have the last word.
    TVfhNativeDevice::InitializeDefaults(client);
    SoftwareCommunicationTimeout = VfhReceiverMinutes(1);
    HeartBeatModeGsm = 1;
    Protocol = 0;
    BridgeOptions = 0;
    // Both flags start as false: nothing has been read yet, so the zeros above are placeholders
    // and not the receiver's settings.
    BridgeOptionsRead = false;
    BridgeProtocolRead = false;
    UseZeroTerminatedMessages = true;
    // Without a storage there is nowhere to put the owned objects; the receiver then has its plain
    // values alone.
    if (!client) return;
    // A receiver prepared again (a factory's defaults hook) keeps its objects.
    if (!Battery) Battery = client->AddInstance(std::make_unique<TVfhNativeDeviceItemBattery>(client, 1, this));
    // The storage takes the new object over through the unique_ptr, and the member keeps what
    // AddInstance returns. Each object has its own test, so one that is missing is added without
    // replacing the others.
    if (!Ethernet) Ethernet = client->AddInstance(std::make_unique<TVfhOstrelEthernet>());
    if (!Power) Power = client->AddInstance(std::make_unique<TVfhNativeDeviceItemPower>(client, 1, this));
    if (!RS232) RS232 = client->AddInstance(std::make_unique<TVfhOstrelRS232>());
    if (!Tamper) Tamper = client->AddInstance(std::make_unique<TVfhNativeDeviceItemTamper>(client, 1, this));
    // Runs for objects kept from an earlier call too, so preparing a receiver again resets these
    // three. Ethernet and RS232 are not in the list.
    for (TVfhNativeDeviceItem* item : std::initializer_list<TVfhNativeDeviceItem*>{Battery, Power, Tamper})
        item->InitializeDefaults(client);
    // A receiver not yet added to the storage has nothing there to update.
    if (client->ContainsInstance(this)) client->UpdateInstance(this);
}

void TVfhOstrel::ApplySourceState(TVfcStorageAbstractClient* client, const TVfhNativeMcSourceState& state)
{
    TVfhNativeDevice::ApplySourceState(client, state);
    // Handles the line cards after the receiver's own state, with TVfhOstrelCommunicator as the
    // class of a card.
    VfhApplyLineCardState<TVfhOstrelCommunicator>(client, this, state);
}

void TVfhOstrel::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhOstrel;
    VfcAttribute<&T::AccountPrefix>(*c, "AccountPrefix", "Префикс для аккаунтов",
                                    {.Editor = TVfcEditorIntegerLine::CreateRange(0, 65533, 1),
                                     .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false)});
    VfcAttribute<&T::Battery>(*c, "Battery", "Аккумулятор", {.Reference = vfcRefOwned});
    VfcAttribute<&T::BridgeOptions>(*c, "BridgeOptions", "Опции моста");
    VfcAttribute<&T::BridgeOptionsRead>(*c, "BridgeOptionsRead", "Опции моста вычитаны");
    VfcAttribute<&T::BridgeProtocolRead>(*c, "BridgeProtocolRead", "Режим моста вычитан");
    VfcAttribute<&T::Ethernet>(*c, "Ethernet", "Настройки Ethernet", {.Reference = vfcRefOwned});
    VfhRegisterReceiverHeartBeatAttributes<T>(*c);
    VfcAttribute<&T::Power>(*c, "Power", "БП 220В", {.Reference = vfcRefOwned});
    // Reads come straight from the field, but an edit goes through WriteProtocol, which also sets
    // BridgeProtocolRead. Code that assigns the field directly must set that flag itself.
    VfcAttribute<&T::Protocol, &T::WriteProtocol>(
        *c, "Protocol", "Режим моста", {.Editor = new TVfhOstrelProtocolEditor(), .Captions = ProtocolCaptions});
    VfcAttribute<&T::RS232>(*c, "RS232", "Настройки RS232", {.Reference = vfcRefOwned});
    VfhRegisterReceiverSoftwareAttributes<T>(*c);
    VfcAttribute<&T::Tamper>(*c, "Tamper", "Тампер", {.Reference = vfcRefOwned});
    // The write method is needed because switching the prefix off must also clear its value.
    VfcAttribute<&T::UseAccountPrefix, &T::WriteUseAccountPrefix>(*c, "UseAccountPrefix",
                                                                    "Использовать префикс для аккаунтов");
    VfcAttribute<&T::UseZeroTerminatedMessages>(*c, "UseZeroTerminatedMessages", "Формат данных - с символом 0x0");
    // No settings job reads or writes these: the receiver keeps its own, and
    // keeps accounts for the panels and its bridge, none of its own.
    VfhMeta::FixedWhen<&VfhMeta::Always>(c, {"Account", "HeartBeatModeEthernet", "HeartBeatModeGsm",
                                             "HeartBeatPassThroughEthernet", "HeartBeatPassThroughGsm",
                                             "SoftwareCommunicationTroubleEnabled"});
    // The bridge's option byte is the receiver's: kept as read and sent back
    // as it came, never typed. The protocol is shown as read; the one the
    // form offers may be chosen over it.
    VfhMeta::FixedWhen<&VfhMeta::Always>(c, {"BridgeOptions", "BridgeOptionsRead", "BridgeProtocolRead"});
    // What the write does with the protocol shown: a line of its own, not a
    // refusal (a protocol held but not offered is no error: the write keeps it).
    VfcCalculatedAttribute<std::string, &T::ReadProtocolNotice>(*c, "BridgeProtocolNotice", "Режим моста при записи");
    // The receiver knows a prefix only while it is used: without one it
    // holds "none", and no prefix is kept aside.
    VfhMeta::FixedWhen<&PrefixNotUsed>(c, {"AccountPrefix"});
}

// Tests in order: not read, then offered, then held but not offered. The first has to lead, since
// an unread Protocol is just the default 0 and would otherwise be reported as a held protocol.
std::string TVfhOstrel::ProtocolNotice() const
{
    // Short enough for the card's line at 1152 px.
    if (!BridgeProtocolRead) return "Не вычитан: запись его не изменит";
    if (Protocol == VfhOstrelOfferedProtocol) return "Как показан";
    // Codes with a caption show it, others show their number: 1 gives «ContactID», 7 gives plain
    // 7. The size test also keeps the index within the captions.
    const std::string held = Protocol < ProtocolCaptions.size() ? "«" + ProtocolCaptions[Protocol] + "»"
                                                                : std::to_string(Protocol);
    return held + " не предлагается: запись его не изменит";
}

void TVfhOstrel::ReadProtocolNotice(TObject*, TVfcDataContainer& value)
{
    // The text is worked out on each read and not stored, so it follows the protocol and its flag.
    value = TVfcDataAccessorString::FromValue(ProtocolNotice());
}

void TVfhOstrel::WriteProtocol(TObject* client, const TVfcDataContainer& value)
{
    TVfcStorageAbstractClient* storage = VfhCheckClient(client);
    // The cast keeps the low byte, so values are expected to lie within 0 to 255; the editor's own
    // validation refuses none.
    Protocol = static_cast<std::uint8_t>(value.ToInteger());
    // Chosen, it is the technician's: the write sends it.
    BridgeProtocolRead = true;
    // Comes after both fields are set, so that the storage sees them change together.
    storage->UpdateInstance(this);
}

// True makes AccountPrefix fixed. The cast is unchecked, so the rule may be attached to this class
// alone.
bool TVfhOstrel::PrefixNotUsed(TObject*, TObject* instance) { return !static_cast<TVfhOstrel*>(instance)->UseAccountPrefix; }

void TVfhOstrel::WriteUseAccountPrefix(TObject* client, const TVfcDataContainer& value)
{
    TVfcStorageAbstractClient* storage = VfhCheckClient(client);
    // Any nonzero number counts as on.
    UseAccountPrefix = value.ToInteger() != 0;
    // The old prefix is lost: after switching off and on again, the user starts from 0.
    if (!UseAccountPrefix) AccountPrefix = 0;
    storage->UpdateInstance(this);
}

TVfcMetadataClass* TVfhOstrel::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhOstrel, &RegisterAttributes>(catalogue, "Настройки устройства " + ModelName());
}

// ---------------------------------------------------------------- account

void TVfhOstrelAccount::SetDefaultSerial() { SerialText = VfhOstrelNoSerial; }

// Ignores both arguments: an account gets the placeholder serial whichever way the flag is set.
void TVfhOstrelAccount::InitializeInstance(TObject*, bool) { SetDefaultSerial(); }

TVfhMacParse TVfhOstrelAccount::GetSerial(std::array<std::uint8_t, 6>& serial) const
{
    // The caller must look at the returned result before using the bytes, since the text may be
    // the placeholder or malformed.
    return ParseMacAddress(serial, SerialText);
}

std::string TVfhOstrelAccount::ToString() const
{
    char buffer[8];
    // Upper-case hexadecimal without leading zeros: account 255 reads as FF.
    std::snprintf(buffer, sizeof buffer, "%X", unsigned(Account));
    return buffer;
}

std::string TVfhOstrelAccount::ValidateSerialText(TObject* client, const TVfhOstrelAccount& account)
{
    TVfcStorageAbstractClient* storageClient = VfhCheckClient(client);
    // The lambda answers whether another account already uses the serial. It gets the serial as
    // bytes, so the comparison does not depend on how the two texts are written.
    return VfhReceiverSerialError(account.SerialText, [&](const std::array<std::uint8_t, 6>& bytes) {
        for (TObject* instance : storageClient->GetInstances(TVfhOstrelAccount::StaticClassInfo())) {
            // The account under test is skipped, or it would count as its own duplicate. The class
            // test guards the cast that follows.
            if (instance == &account || !instance->InheritsFrom(TVfhOstrelAccount::StaticClassInfo())) continue;
            const auto* other = static_cast<const TVfhOstrelAccount*>(instance);
            // Serials must be unique within one receiver; accounts of different receivers may
            // share one.
            if (other->Device == account.Device && VfhReceiverSerialIs(other->SerialText, bytes)) return true;
        }
        return false;
    });
}

void TVfhOstrelAccount::Validate(TObject* client, TObject* instance, std::string& text)
{
    // Replaces the text on each call, so no message from an earlier check is left behind.
    text = ValidateSerialText(client, *static_cast<TVfhOstrelAccount*>(instance));
}

void TVfhOstrelAccount::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhOstrelAccount;
    // The range spans the whole signed 32-bit type, so it sets no narrower limit for an account.
    VfcAttribute<&T::Account>(
        *c, "Account", "Аккаунт",
        {.Editor = TVfcEditorIntegerLine::CreateRange(std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max(), 1),
         .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false)});
    VfcAttribute<&T::Device>(*c, "Device", ModelName(), {.Reference = vfcRefCascadeUp});
    // Five pairs of hexadecimal digits, each followed by a colon, then a sixth pair; both letter
    // cases pass. The mask checks the form alone, and duplicates are left to the validation below.
    VfcAttribute<&T::SerialText>(
        *c, "SerialText", "Серийный №",
        {.Editor = new TVfcEditorStringMasked("((\\d|[A-F]|[a-f]){2}:){5}(\\d|[A-F]|[a-f]){2}", 1)});
    // Finds the attribute by name, so it must follow the registration of SerialText.
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("SerialText"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::Validate>());
}

TVfcMetadataClass* TVfhOstrelAccount::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = VfhMeta::Class<TVfhOstrelAccount, &RegisterAttributes>(catalogue, "Аккаунт");
    // Ties InitializeInstance to the class, which is how an account comes by its placeholder
    // serial.
    c->InitializeCallback =
        VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfhOstrelAccount::InitializeInstance>();
    return c;
}

// ---------------------------------------------------------------- line card

void TVfhOstrelCommunicator::RegisterAttributes(TVfcMetadataClass* c) { RegisterSharedAttributes(c); }

TVfcMetadataClass* TVfhOstrelCommunicator::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhOstrelCommunicator, &RegisterAttributes>(catalogue, "Линейная карта");
}

// ---------------------------------------------------------------- registration

void RegisterOstrelMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfhOstrel::RegisterMetadata(catalogue);
    TVfhOstrelAccount::RegisterMetadata(catalogue);
    TVfhOstrelCommunicator::RegisterMetadata(catalogue);
    TVfhOstrelEthernet::RegisterMetadata(catalogue);
    TVfhOstrelRS232::RegisterMetadata(catalogue);
}

void RegisterOstrelModel()
{
    // Stands outside the once block, so it is called each time, and before the icons on the first
    // call.
    RegisterWorkbench();
    static std::once_flag once;
    std::call_once(once, [] {
        auto icon = [](const ClassInfo& cls, const char* id) { TVfaClassIconIds::Register(cls, id); };
        icon(TVfhOstrel::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Settings");
        icon(TVfhOstrelAccount::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Accounts");
        icon(TVfhOstrelCommunicator::StaticClassInfo(), "Vek.Hardware.Application.Communicator");
        icon(TVfhOstrelRS232::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Line");
    });
}

} // namespace Vek
