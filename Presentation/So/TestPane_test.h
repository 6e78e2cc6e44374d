#pragma once
// A small device family for the pane tests: a device pane over the common
// device model of the Cordane type (a 6882-byte image over the serial line),
// whose image carries the account in its first two bytes (big-endian) and a
// refusal mark in the third, and one class of named items whose name must
// not be empty.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Application/IOController.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Presentation/So/Actions.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/CaDevicePanes.h"

namespace Vek::Testing {

class TTestPaneItem : public TObject {
    VEK_CLASS(TTestPaneItem, TObject)
public:
    std::string Name = "Элемент";
    std::string ToString() const override { return Name; }

    static void Validate(TObject*, TObject* instance, std::string& text)
    {
        const std::string& name = static_cast<TTestPaneItem*>(instance)->Name;
        text = name.empty() ? "Имя не задано" : name == "!" ? "Имя недопустимо" : "";
    }
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        auto* name = TVfcMetadataAttribute::Create(*c, "Name",
                                                   TVfcMetadataAttributeAccessorField<&TTestPaneItem::Name>::Create(),
                                                   TVfcDataAccessorString::Class());
        name->Caption = "Имя";
        TVfcMetadataAttributeValidation::Create(*name, *c, TVfcAttributeValidationEvent::FromFunction<&Validate>());
    }
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass* c = TVfcMetadataClass::Create(
            catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(), StaticClassInfo(), 1);
        c->Caption = "Тестовый элемент";
    }
};

// The family's write: the whole image from address 0 under the device lock;
// a success drops the connection, as the panels' writes do.
class TTestWriteJob : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS(TTestWriteJob, TVfhCaDeviceIOControllerJobProgress)
public:
    static TTestWriteJob* Create(TVfhCaDeviceIOController* controller, const std::vector<std::uint8_t>& image)
    {
        TVfhCaDeviceIOControllerJobConnection* connection = controller->ConnectionJob();
        auto* write = new TVfhHarvelMcTaskEepromSetEx(connection->Protocol(), 0, image.data(),
                                                      static_cast<std::uint32_t>(image.size()));
        auto* job = new TTestWriteJob(controller);
        return Start(job, job->Locked(write));
    }

protected:
    explicit TTestWriteJob(TVfhCaDeviceIOController* controller)
        : TVfhCaDeviceIOControllerJobProgress(controller, FlagDropConnection)
    {
    }
};

// Forms for nothing: the pane tests look at the pane, not at family forms.
class TTestFormManager : public TVpsFormManager {
    VEK_CLASS(TTestFormManager, TVpsFormManager)
public:
    using TVpsFormManager::TVpsFormManager;
    std::vector<TObject*> Asked;

protected:
    TVpsForm* CreateFormFor(TObject* instance) override
    {
        Asked.push_back(instance);
        return nullptr;
    }
};

// Folders 2 (modules) and 12 (zones); the selected folder is only remembered.
class TTestModeController : public TVpsSoModeController {
public:
    using TVpsSoModeController::TVpsSoModeController;
    int NodeChanges = 0;

protected:
    void TreeNodeChanged() override { ++NodeChanges; }
};

class TTestDevicePane : public TVfhSoCaDevicePane {
    VEK_CLASS(TTestDevicePane, TVfhSoCaDevicePane)
public:
    static constexpr std::uint16_t Type = 85;
    static constexpr std::size_t ImageSize = 6882;
    // The feature set the next pane answers.
    static inline std::uint8_t PaneFlags = PaneDeviceInformation | PaneSaveToFile;
    // The line the next connection goes to (0: the connect action's choice).
    static inline std::uint32_t LinePort = 0;
    // The scanner the next pane's connect action follows (nil: the process's).
    static inline TVfhCaDeviceIOSerialPortsScanner* Scanner = nullptr;

    TTestDevicePane(TVpsApplication& application, std::uint8_t channel) : TVfhSoCaDevicePane(application, channel) {}

    static void Register()
    {
        TDevicePaneDescriptor entry;
        if (!TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(Type, entry))
            TVfhSoDevicePaneFactory::Instance()->RegisterPane(4, ClassOf<TTestDevicePane>(), Type, vfhPaneKindPanel);
    }

    using TVfhSoCaDevicePane::GenerateRemoteMemoryImage;

protected:
    std::unique_ptr<TVfcMetadataCatalogue> CreateCatalogue() override
    {
        auto catalogue = TVfhSoCaDevicePane::CreateCatalogue();
        TTestPaneItem::RegisterMetadata(*catalogue);
        return catalogue;
    }
    std::unique_ptr<TVfhSoActionDeviceConnect> CreateConnectAction(std::uint8_t initialChannel, std::uint8_t channels,
                                                                   std::uint8_t order) override
    {
        return std::make_unique<TVfhSoActionDeviceConnect>(PaneApplication(), initialChannel, channels, order, Scanner);
    }
    // The device type the family's panes are made for.
    virtual std::uint16_t DeviceType() const { return Type; }
    std::size_t ImageBytes() const { return Device()->Descriptor->GetMemorySize(); }
    std::unique_ptr<TVfhNativeDevice> CreateDevice() override
    {
        return TVfhNativeDevice::Create(&Client(), DeviceType());
    }
    std::unique_ptr<TVpsSoModeController> CreateModeController(TModeParts& parts) override
    {
        TVpsApplication& application = PaneApplication();
        parts.Tree = std::make_unique<TVfhNativeSoTreePane>(application, (1u << 2) | (1u << 12));
        parts.UnitList = std::make_unique<TVpsSoUnitList>(application, TVpsSoUnitList::ViewChoice);
        parts.DetailPane =
            std::make_unique<TVpsDetailPane>(application, std::make_unique<TTestFormManager>(*this));
        return std::make_unique<TTestModeController>(application, parts.Tree.get(), parts.UnitList.get(),
                                                     parts.DetailPane.get(), 0);
    }
    std::uint8_t GetPaneFlags() const override { return PaneFlags; }
    // A serial connection to the test's line when it named one, else to the
    // port the connect action holds.
    TVfhCaDeviceIOControllerJob* CreateConnectionJob(TVfhSoActionDeviceConnect& action) override
    {
        const std::uint32_t port = LinePort ? LinePort : action.GetSerialPort();
        const TVfhNativeMdDeviceDescriptorExtended& descriptor = *Device()->Descriptor;
        auto* manager = TVfhCaDeviceIOManager::Instance();
        return TVfhCaDeviceIOControllerJobConnection::CreateSerial(Controller(), manager->CreateSerialTransport(descriptor),
                                                                   new TVfhHarvelMcProtocol, port,
                                                                   descriptor.GetBaudRate());
    }
    TVfhCaDeviceIOControllerJob* CreateWriteJob() override
    {
        TVfcByteDynArray image;
        GenerateMemoryImage(image);
        return TTestWriteJob::Create(Controller(), image);
    }

    void GenerateMemoryImage(TVfcByteDynArray& bytes) override
    {
        bytes.assign(ImageBytes(), 0);
        bytes[0] = static_cast<std::uint8_t>(Device()->Account >> 8);
        bytes[1] = static_cast<std::uint8_t>(Device()->Account);
    }
    void LoadMemoryImage(std::span<const std::uint8_t> bytes) override
    {
        if (bytes.size() != ImageBytes() || bytes[2] == 0xEE) throw Exception("Образ не подходит");
        // A reader's own check that fails on what the device gave.
        VFC_ASSERT(bytes[2] != 0xEF);
        Device()->Account = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
        Client().UpdateInstance(Device());
    }
};

// The same family for a wireless panel type that also restores its factory
// settings, registers expansion modules and takes firmware, and whose image
// is read on connecting while the model is at its defaults.
class TTestWirelessPane : public TTestDevicePane {
    VEK_CLASS(TTestWirelessPane, TTestDevicePane)
public:
    static constexpr std::uint16_t Type = 144;
    static constexpr std::size_t ImageSize = 2244;

    using TTestDevicePane::TTestDevicePane;

    static void Register()
    {
        TDevicePaneDescriptor entry;
        if (!TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(Type, entry))
            TVfhSoDevicePaneFactory::Instance()->RegisterPane(8, ClassOf<TTestWirelessPane>(), Type, vfhPaneKindPanel);
    }

protected:
    std::uint16_t DeviceType() const override { return Type; }
};

} // namespace Vek::Testing
