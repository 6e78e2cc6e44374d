/*
 * Checks the base device model end to end: devices and items are created against an in-memory
 * store, changed through metadata attributes or live source-state records, and then compared by
 * field, state mask or displayed text. A record enters through the device, which picks the item by
 * kind and number; the item turns the value or bits into its own field and states. The fixture's
 * helpers open the transaction for attribute writes and applied records, while tests that call the
 * model directly open it themselves. Expected masks are compared whole, so a state left over from
 * an earlier step also fails the check.
 */
#include "Native/Conventional/Application/Devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/DeviceModelStore.h"

namespace Vek {
namespace {

using Testing::TDeviceModelStore;

// GoogleTest builds a new fixture for every TEST_F, so numbers, captions and validation messages
// from one test cannot reach another.
class DeviceModel : public ::testing::Test {
public:
    // Declared before Client because members are initialized in declaration order and the
    // reference binds to a part of this object.
    TDeviceModelStore Model;
    TVfcStorageClient& Client = Model.Client;

    TVfhNativeDevice* NewDevice(std::uint16_t type = 85)
    {
        // Create rather than the bare constructor, since the defaults and the default caption are
        // applied only after construction. The unique_ptr goes to the store and the test works
        // with the plain pointer it gets back.
        return Model.Add(TVfhNativeDevice::Create(&Client, type));
    }
    template <class T, class... Args>
    T* NewItem(Args&&... args)
    {
        // T has to be named by the caller. The arguments follow the constructor of T without the
        // client: number, caption and device for inputs, relays and phone numbers, but number and
        // device for kinds whose caption is built in, such as the battery.
        return Model.Add(TVfhNativeDeviceItem::Create<T>(&Client, std::forward<Args>(args)...));
    }
    TVfcMetadataAttribute* Attribute(TObject* instance, const char* name)
    {
        // The name must be one registered for the instance's class: Set and Shown use the result
        // without a null check.
        return Client.Catalogue().GetMetadata(instance)->GetAttributeByName(name);
    }
    void Set(TObject* instance, const char* name, TVfcDataContainer value)
    {
        // Writing through the attribute instead of the field is what sets off the follow-up work,
        // such as renaming the device or the item. The lambda captures by reference, which is fine
        // as it runs before Set returns.
        Model.InTransaction([&] { Attribute(instance, name)->SetValue(&Client, instance, value); });
    }
    std::string Shown(TObject* instance, const char* name)
    {
        TVfcMetadataAttribute* attribute = Attribute(instance, name);
        // The visualizer rewrites the container in place, so it works on the value read here and
        // leaves the instance's field as it was.
        TVfcDataContainer value = attribute->ReadFor(&Client, instance);
        attribute->Visualizer().Visualize(value);
        return value.ToText(vfcTextDisplay);
    }
    void Apply(TVfhNativeDevice* device, const TVfhNativeMcSourceState& state)
    {
        Model.InTransaction([&] { device->ApplySourceState(&Client, state); });
    }
    static TVfhNativeMcSourceState ValueState(std::uint8_t kind, std::uint32_t number, std::uint32_t value)
    {
        TVfhNativeMcSourceState state;
        state.Init(kind, number);
        // The flag tells the receiver that Value32a is filled. It is added after Init, so flags
        // that Init may have set are kept.
        state.Flags |= TVfhNativeMcSourceState::HasValue32a;
        state.Value32a = value;
        return state;
    }
    static TVfhNativeMcSourceState BitsState(std::uint8_t kind, std::uint32_t number,
                                             std::initializer_list<unsigned> bits)
    {
        TVfhNativeMcSourceState state;
        state.Init(kind, number);
        // Set even when the list of bits is empty: a record that reports no active state is
        // different from one that carries no states.
        state.Flags |= TVfhNativeMcSourceState::HasStates;
        for (unsigned b : bits) state.SetState(b, true);
        return state;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        // Gathers the texts of the whole tree, so an empty result means that nothing in the store
        // is reported, not just nothing for one instance.
        Client.ValidationTree()->ForEach([&](const TVfcMetadataValidationMessage& m) { texts.push_back(m.Text); });
        return texts;
    }
};

// Taken from the descriptor table so the tests hold whatever the models are called. Both strings
// are built before main runs, so GetDeviceDescriptor must already work at that point.
const std::string ModelName85(GetDeviceDescriptor(85).GetModelName());
const std::string ModelName84(GetDeviceDescriptor(84).GetModelName());

TEST_F(DeviceModel, ANewDeviceCarriesItsModelNameAndFactoryDefaults)
{
    TVfhNativeDevice* device = NewDevice();
    EXPECT_EQ(device->Caption, ModelName85);
    EXPECT_TRUE(device->Default);
    // Compares addresses: the device points at the shared table entry and holds no copy of it.
    EXPECT_EQ(device->Descriptor, &GetDeviceDescriptor(85));
    EXPECT_EQ(Shown(device, "FirmwareVersion"), "?");
    EXPECT_EQ(Shown(device, "TypeCaption"), ModelName85);
    EXPECT_EQ(Shown(device, "TypeId"), ModelName85);
    EXPECT_EQ(device->State->StateCode, vfhStateUnknown);

    // The factory mark is the program's note, which a read clears: no one
    // types it.
    const TVfcMetadataClass& metaClass = *Client.Catalogue().GetMetadata(device);
    EXPECT_TRUE(Attribute(device, "Default")->IsFixed(&Client, device, metaClass));

    // The high byte is the major and the low byte the minor number, so 0x0102 reads as 1.2. Until
    // now the field was 0, shown as a question mark.
    device->FirmwareVersion = 0x0102;
    EXPECT_EQ(Shown(device, "FirmwareVersion"), "1.2");
    // The account is shown as four hexadecimal digits with leading zeros: 0x0A1, decimal 161,
    // becomes 00A1.
    device->Account = 0x0A1;
    EXPECT_EQ(Shown(device, "Account"), "00A1");
    // An unknown type still has a descriptor, the default entry, so the model name can be read
    // without a null check even on a device made without a client.
    EXPECT_EQ(TVfhNativeDevice(nullptr, 9999).GetModelName(), "Неизвестное устройство");
}

TEST_F(DeviceModel, ChangingTheTypeRenamesOnlyADeviceThatCarriesItsModelName)
{
    TVfhNativeDevice* named = NewDevice();
    TVfhNativeDevice* own = NewDevice();
    Model.InTransaction([&] {
        // From here the caption no longer equals the model name, which is the condition for a type
        // change to leave it alone. The field is written directly, so UpdateInstance has to report
        // the change.
        own->Caption = "Объект на Садовой";
        Client.UpdateInstance(own);
    });
    Set(named, "TypeId", TVfcDataAccessorOrdinal16U::FromValue(84));
    Set(own, "TypeId", TVfcDataAccessorOrdinal16U::FromValue(84));
    EXPECT_EQ(named->Caption, ModelName84);
    EXPECT_EQ(named->Descriptor, &GetDeviceDescriptor(84));
    EXPECT_EQ(own->Caption, "Объект на Садовой");
    EXPECT_EQ(own->TypeId, 84);

    // The type is also entered by its model name; an unknown name gives type 0.
    Model.InTransaction([&] {
        Attribute(named, "TypeId")->Visualizer().AssignDisplayValue(&Client, named,
                                                                    TVfcDataAccessorString::FromValue(ModelName85),
                                                                    nullptr);
    });
    EXPECT_EQ(named->TypeId, 85);
    EXPECT_EQ(named->Caption, ModelName85);
    // The lookup finds no model and yields code 0, whose descriptor is the default entry. The
    // caption was still the model name of type 85 from the step before, so it follows once more.
    Model.InTransaction([&] {
        Attribute(named, "TypeId")->Visualizer().AssignDisplayValue(&Client, named,
                                                                    TVfcDataAccessorString::FromValue("Нет такого"),
                                                                    nullptr);
    });
    EXPECT_EQ(named->TypeId, 0);
    EXPECT_EQ(named->Caption, "Неизвестное устройство");

    // SetValue takes its client as a plain TObject pointer, so the compiler accepts a wrong class;
    // the writer's own check has to stop it at run time.
    TObject notAClient;
    EXPECT_THROW(Attribute(named, "TypeId")->SetValue(&notAClient, named, TVfcDataAccessorOrdinal16U::FromValue(84)),
                 EAssertionFailed);
}

TEST_F(DeviceModel, ItemsFollowTheirDefaultCaptionWhenRenumbered)
{
    TVfhNativeDevice* device = NewDevice();
    // Three starting points: an empty caption that becomes the default one, a caption of the
    // item's own, and a battery whose constructor supplies a caption without a number.
    auto* input = NewItem<TVfhNativeDeviceItemInput>(3, std::string(), device);
    auto* relay = NewItem<TVfhNativeDeviceItemRelay>(1, std::string("Сирена"), device);
    auto* battery = NewItem<TVfhNativeDeviceItemBattery>(1, device);
    EXPECT_EQ(input->Caption, "Вход 3");
    EXPECT_EQ(battery->Caption, "Батарея");
    EXPECT_EQ(input->GetFullCaption(), ModelName85 + " / Вход 3");

    // The input's caption equals the default for its old number 3, so it is rebuilt for 5. The
    // relay's caption differs from the default for number 1 and stays.
    Set(input, "Id", TVfcDataAccessorOrdinal32S::FromValue(5));
    Set(relay, "Id", TVfcDataAccessorOrdinal32S::FromValue(2));
    EXPECT_EQ(input->Id, 5);
    EXPECT_EQ(input->Caption, "Вход 5");
    EXPECT_EQ(relay->Caption, "Сирена");

    // With no device the full caption has no prefix, and with no client the class caption cannot
    // be looked up, so the default caption is empty.
    TVfhNativeDeviceItemInput loose(nullptr, 1, "Одинокий", nullptr);
    EXPECT_EQ(loose.GetFullCaption(), "Одинокий");
    EXPECT_EQ(loose.GetDefaultCaption(nullptr), "");

    TObject notAClient;
    EXPECT_THROW(Attribute(input, "Id")->SetValue(&notAClient, input, TVfcDataAccessorOrdinal32S::FromValue(7)),
                 EAssertionFailed);
}

TEST_F(DeviceModel, ADuplicateNumberIsReportedByValidationOnly)
{
    TVfhNativeDevice* device = NewDevice();
    TVfhNativeDevice* other = NewDevice();
    // Uniqueness is judged by device, item class and number together. These three items all have
    // number 1 but differ in device or class, so no message appears.
    NewItem<TVfhNativeDeviceItemInput>(1, std::string(), device);
    NewItem<TVfhNativeDeviceItemInput>(1, std::string(), other);   // another device
    NewItem<TVfhNativeDeviceItemRelay>(1, std::string(), device);  // another class
    EXPECT_TRUE(Messages().empty());
    auto* second = NewItem<TVfhNativeDeviceItemInput>(2, std::string(), device);
    // The write itself succeeds and the number is stored; the clash shows up only in the
    // validation tree, as one message for the pair and not one for each input.
    Set(second, "Id", TVfcDataAccessorOrdinal32S::FromValue(1));
    EXPECT_EQ(second->Id, 1);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Настройки элемента устройства с указанным порядковым номером уже существует"}));
}

TEST_F(DeviceModel, SourceStatesReachTheDeviceAndItsItems)
{
    TVfhNativeDevice* device = NewDevice();
    auto* battery = NewItem<TVfhNativeDeviceItemBattery>(1, device);
    auto* tamper = NewItem<TVfhNativeDeviceItemTamper>(1, device);

    // Number 0 reaches the item numbered 1, just as number 1 does below. The value is in
    // thousandths of a volt: 12600 becomes 12.6.
    Apply(device, ValueState(4, 0, 12600));
    EXPECT_DOUBLE_EQ(battery->Voltage, 12.6);
    EXPECT_EQ(Shown(battery, "Voltage"), "12,60 V");
    Apply(device, ValueState(4, 1, 12600));
    EXPECT_DOUBLE_EQ(battery->Voltage, 12.6);

    // One record can carry states and a value together. Kind 0 addresses the device itself: bit 6
    // gives the tamper state, and the 16-bit value 0x0203 becomes firmware 2.3.
    TVfhNativeMcSourceState own = BitsState(0, 0, {6});
    own.Flags |= TVfhNativeMcSourceState::HasValue16;
    own.Value16 = 0x0203;
    Apply(device, own);
    EXPECT_EQ(device->Mask(), VfhStateMask({vfhStateTamperViolated}));
    EXPECT_EQ(Shown(device, "FirmwareVersion"), "2.3");

    Apply(device, BitsState(6, 1, {6}));
    EXPECT_EQ(tamper->Mask(), VfhStateMask({vfhStateTamperViolated}));

    // Records for items that do not exist, of other kinds, or with numbers no
    // item can have change nothing.
    for (const TVfhNativeMcSourceState& ignored :
         {ValueState(4, 2, 11000), ValueState(3, 1, 11000), ValueState(4, 0xFFFFFFFFu, 11000),
          ValueState(4, 0x80000001u, 11000), BitsState(5, 1, {9})})
        Apply(device, ignored);
    // A record wrongly matched would have left 11.0 here. The two huge numbers do not fit the
    // signed 32-bit Id; 0xFFFFFFFF, for one, would turn into -1. The device has no item of kind 5
    // at all.
    EXPECT_DOUBLE_EQ(battery->Voltage, 12.6);
    EXPECT_EQ(Shown(battery, "Voltage"), "12,60 V");
}

TEST_F(DeviceModel, BatteryReportsAddTheirChargeStates)
{
    TVfhNativeDevice* device = NewDevice();
    auto* battery = NewItem<TVfhNativeDeviceItemBattery>(1, device);
    // The rows fix the precedence: bit 27 (critical) wins over bit 8 (low), and with neither of
    // them nor any trouble bit the charge counts as high, even for an empty report. Bits 7 and 9
    // give trouble states and no charge state. All rows use the same battery, so each one must
    // also clear what the previous one set.
    struct Case {
        std::vector<unsigned> Bits;
        std::uint32_t Mask;
    } cases[] = {
        {{27}, VfhStateMask({vfhStateBatteryCritical})},
        {{8}, VfhStateMask({vfhStateBatteryLow})},
        {{0}, VfhStateMask({vfhStateBatteryHigh})},
        {{}, VfhStateMask({vfhStateBatteryHigh})},
        {{8, 27, 7}, VfhStateMask({vfhStateBatteryCritical})},  // critical clears the trouble the common part adds
        {{7, 9}, VfhStateMask({vfhStateCommunicationTrouble, vfhStateTrouble})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Bits));
        TVfhStateBits bits{};
        // Bit b lies in byte b / 8 at position b % 8, lowest bit first: bit 27 is 0x08 in byte 3,
        // and bit 9 is 0x02 in byte 1.
        for (unsigned b : c.Bits) bits[b / 8] |= std::uint8_t(1u << (b % 8));
        Model.InTransaction([&] { battery->ApplyStateReport(&Client, bits); });
        EXPECT_EQ(battery->Mask(), c.Mask);
    }
    // State bits say nothing about the voltage, which is still 0 and therefore shown as unknown.
    EXPECT_EQ(Shown(battery, "Voltage"), "?");
}

TEST_F(DeviceModel, GsmLevelsGiveTheirSignalStates)
{
    TVfhNativeDevice* device = NewDevice();
    auto* gsm = NewItem<TVfhNativeDeviceItemCommunicatorGsm>(1, device);
    // Pairs on both sides of each boundary: -74 gives code 20 and -75 gives 19, -84 gives 19 and
    // -85 gives 18, -94 gives 18 and -95 gives 17. The order also moves the level back up, from
    // -95 to -51, so the lower state has to be removed.
    const std::pair<std::int32_t, std::uint8_t> levels[] = {
        {-74, 20}, {-75, 19}, {-84, 19}, {-85, 18}, {-94, 18}, {-95, 17}, {-51, 20}, {-120, 17},
    };
    for (const auto& [level, code] : levels) {
        SCOPED_TRACE(level);
        // The signed level travels in an unsigned field: -74 is sent as 0xFFFFFFB6 and comes back
        // as -74 when read as a signed 32-bit number.
        Apply(device, ValueState(8, 0, static_cast<std::uint32_t>(level)));
        EXPECT_EQ(gsm->Signal, level);
        // A state code is the position of its bit in the mask, so code 20 is the mask 0x100000.
        EXPECT_EQ(gsm->Mask(), std::uint32_t(1) << code);
        EXPECT_EQ(gsm->State->StateCode, code);
    }

    // No signal with trouble present keeps the trouble and drops the level.
    Model.InTransaction([&] { gsm->ChangeStates(&Client, 0, VfhStateMask({vfhStateCommunicationTrouble})); });
    Apply(device, ValueState(8, 0, static_cast<std::uint32_t>(-113)));
    EXPECT_EQ(gsm->Mask(), VfhStateMask({vfhStateCommunicationTrouble}));
    // The field keeps the raw level; only the display hides it, because -113 is below the lowest
    // shown level of -112.
    EXPECT_EQ(gsm->Signal, -113);
    EXPECT_EQ(Shown(gsm, "Signal"), "?");

    // Without trouble it goes back to its default state and forgets the level.
    Apply(device, ValueState(8, 0, static_cast<std::uint32_t>(-80)));
    // The first mask of ChangeStates is removed and the second added, so this takes the trouble
    // away. The -80 sent just before gives the final report a level to forget.
    Model.InTransaction([&] { gsm->ChangeStates(&Client, VfhStateMask({vfhStateCommunicationTrouble}), 0); });
    Apply(device, ValueState(8, 0, 0));
    EXPECT_EQ(gsm->Mask(), VfhStateMask({vfhStateUnknown}));
    EXPECT_EQ(gsm->Signal, 0);
}

TEST_F(DeviceModel, RadioLevelsComeFromTheValueBytes)
{
    TVfhNativeDevice* device = NewDevice();
    auto* srd = NewItem<TVfhNativeDeviceItemCommunicatorSrd>(1, device);
    // The lowest byte is the signal as a signed 8-bit number: 0xB9 is 185, and 185 - 256 = -71.
    // The next byte is the noise.
    Apply(device, ValueState(13, 1, 0x000000B9));  // signal -71, noise 0
    EXPECT_EQ(srd->Signal, -71);
    EXPECT_EQ(srd->Noise, 0);
    EXPECT_EQ(Shown(srd, "SignalNoiseText"), "-71/?");
    EXPECT_EQ(srd->Mask(), VfhStateMask({vfhStateSignalGood}));

    // The boundaries differ from those of the GSM communicator: code 20 ends at -64, 19 at -74 and
    // 18 at -104, while -127 is the lowest level that still counts.
    const std::pair<std::int8_t, std::uint8_t> levels[] = {
        {-64, 20}, {-65, 19}, {-74, 19}, {-75, 18}, {-104, 18}, {-105, 17}, {-127, 17},
    };
    for (const auto& [level, code] : levels) {
        SCOPED_TRACE(int(level));
        // The level goes through an unsigned byte before widening; otherwise the sign bits of a
        // negative number would fill the upper bytes and overwrite the noise. For -64 the value is
        // 0x9CC0, and 0x9C is 156 - 256 = -100.
        Apply(device, ValueState(13, 1, std::uint32_t(std::uint8_t(level)) | 0x9C00u));  // noise -100
        EXPECT_EQ(srd->Signal, level);
        EXPECT_EQ(srd->Noise, -100);
        EXPECT_EQ(srd->Mask(), std::uint32_t(1) << code);
    }
    EXPECT_EQ(srd->GetSignalNoiseText(), "-127/-100");
    // 0x80 is -128, one below the lowest valid level. Unlike the GSM item, which stored -113 as it
    // came, this one ends with a signal of 0 and the unknown state.
    Apply(device, ValueState(13, 1, 0x9C80u));  // signal -128: none
    EXPECT_EQ(srd->Mask(), VfhStateMask({vfhStateUnknown}));
    EXPECT_EQ(srd->Signal, 0);
}

TEST(DeviceVisualizers, LevelsAndVoltagesAreShownWithTheirUnits)
{
    struct Case {
        TVfcMetadataAttributeVisualizer* Visualizer;
        TVfcDataContainer Value;
        const char* Text;
    };
    // The visualizers need neither client nor instance, just the value. They must outlive the
    // table below, which holds pointers to them.
    TVfhVisualizerCommunicatorGsmSignal gsm;
    TVfhVisualizerCommunicatorSrdSignal srd;
    TVfhVisualizerDeviceItemBatteryVoltage voltage;
    TVfhVisualizerDeviceFirmwareVersion firmware;
    Case cases[] = {
        {&gsm, TVfcDataAccessorOrdinal32S::FromValue(-113), "?"},
        {&gsm, TVfcDataAccessorOrdinal32S::FromValue(-112), "-112 dBm"},
        {&gsm, TVfcDataAccessorOrdinal32S::FromValue(0), "?"},
        {&srd, TVfcDataAccessorOrdinal32S::FromValue(-128), "?"},
        {&srd, TVfcDataAccessorOrdinal32S::FromValue(-127), "-127 dBm"},
        {&voltage, TVfcDataAccessorDouble::FromValue(0), "?"},
        {&voltage, TVfcDataAccessorDouble::FromValue(-1), "?"},
        {&voltage, TVfcDataAccessorDouble::FromValue(13.456), "13,46 V"},
        {&firmware, TVfcDataAccessorOrdinal16U::FromValue(0x0A0B), "10.11"},
    };
    for (Case& c : cases) {
        // Replaces the value in the case itself, which is why the loop takes its cases by
        // non-const reference.
        c.Visualizer->Visualize(c.Value);
        EXPECT_EQ(c.Value.ToText(vfcTextDisplay), c.Text);
    }
}

TEST_F(DeviceModel, DeletingAPhoneNumberRenumbersTheOthersOfItsDevice)
{
    TVfhNativeDevice* device = NewDevice();
    TVfhNativeDevice* other = NewDevice();
    std::vector<TVfhNativeDevicePhoneNumber*> numbers;
    for (int i = 1; i <= 3; ++i)
        numbers.push_back(NewItem<TVfhNativeDevicePhoneNumber>(i, std::string(), device));
    // Number 3 on another device, where nothing precedes it: a renumbering that ignored the device
    // would change it.
    auto* foreign = NewItem<TVfhNativeDevicePhoneNumber>(3, std::string(), other);
    EXPECT_EQ(numbers[2]->Caption, "Номер 3");

    // Removing number 2 closes the gap, so 3 becomes 2, and its default caption follows. The
    // vector keeps the pointer to the deleted record, so the checks below use only indexes 0 and
    // 2.
    Model.InTransaction([&] { Client.DeleteInstance(numbers[1]); });
    EXPECT_EQ(numbers[0]->Id, 1);
    EXPECT_EQ(numbers[2]->Id, 2);
    EXPECT_EQ(numbers[2]->Caption, "Номер 2");
    EXPECT_EQ(foreign->Id, 3);
}

TEST_F(DeviceModel, ResettingADeviceResetsItsItems)
{
    TVfhNativeDevice* device = NewDevice();
    TVfhNativeDevice* other = NewDevice();
    auto* battery = NewItem<TVfhNativeDeviceItemBattery>(1, device);
    auto* gsm = NewItem<TVfhNativeDeviceItemCommunicatorGsm>(1, device);
    auto* srd = NewItem<TVfhNativeDeviceItemCommunicatorSrd>(1, device);
    auto* foreign = NewItem<TVfhNativeDeviceItemTamper>(1, other);
    // Every source must first leave its default state, or the checks after the reset would pass
    // without any work done. In 0xA0B0 the signal is -80 (0xB0) and the noise -96 (0xA0).
    Apply(device, ValueState(4, 1, 13000));
    Apply(device, ValueState(8, 1, static_cast<std::uint32_t>(-70)));
    Apply(device, ValueState(13, 1, 0xA0B0));
    Apply(device, BitsState(0, 0, {9}));
    Apply(other, BitsState(6, 1, {6}));

    Model.InTransaction([&] { device->ResetStates(&Client); });
    for (TVfhEventSource* source : std::initializer_list<TVfhEventSource*>{device, battery, gsm, srd})
        EXPECT_EQ(source->Mask(), VfhStateMask({vfhStateUnknown}));
    EXPECT_EQ(battery->Voltage, 0);
    EXPECT_EQ(gsm->Signal, 0);
    EXPECT_EQ(srd->Signal, 0);
    EXPECT_EQ(srd->Noise, 0);
    // The other device's tamper keeps its state: a reset covers the items of the device it is
    // called on, not those of the whole store.
    EXPECT_EQ(foreign->Mask(), VfhStateMask({vfhStateTamperViolated}));
}

TEST_F(DeviceModel, PreparedDevicesTakeTheirDescriptorAndDefaultCaption)
{
    // Builds the device from metadata instead of through Create. The order matters: define the
    // attribute values, prepare, extract, add to the store, then initialize the added instance.
    TVfcInstanceFactory factory(&Client, TVfhNativeDevice::StaticClassInfo());
    factory.AddAttributeDefinition("TypeId", TVfcDataAccessorOrdinal16U::FromValue(84));
    factory.Prepare();
    // ASSERT ends the test here if preparation failed, so the lines below never work with an
    // instance that was not built.
    ASSERT_EQ(factory.State(), TVfcInstanceFactory::vfcFactoryReady);
    std::unique_ptr<TObject> taken = factory.ExtractInstance();
    // The plain pointer is taken before the unique_ptr is moved into the client, as it is still
    // needed afterwards. The cast holds because the factory was given this very class.
    auto* device = static_cast<TVfhNativeDevice*>(taken.get());
    // The descriptor already follows the type before the device is in the store; the caption is
    // checked only after it has been added and initialized.
    EXPECT_EQ(device->Descriptor, &GetDeviceDescriptor(84));
    Model.InTransaction([&] {
        Client.AddInstance(std::move(taken));
        TVfcInstanceFactory::InitializeAddedInstance(&Client, device);
    });
    EXPECT_EQ(device->Caption, ModelName84);
}

} // namespace
} // namespace Vek
