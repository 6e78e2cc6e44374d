#pragma once
// The device pane of a control-panel family, written once: the family's
// catalogue, default layouts, panel model, navigation, serial jobs and
// memory-image hooks in the workbench's pane. A family's pane class derives
// from TVfhSoCaPanelPaneT over its pane data (P):
//
//   using Panel, Controller (a TVfhSoCaPanelController with Kinds());
//   ImageSize; IO (a TVfhSoCaPanelIO<Panel>: its image generator and parser,
//   serial connection and write jobs); RegisterMetadata(catalogue) and
//   DefineLayouts(client).
// The pane data need not bring the image declarations with it, which clash
// with the file-block ones in one translation unit: IO is defined in the
// family's pane source, by VfhSoCaPanelIO.
//
// Optional in P: RemoteBlank, an image range {Offset, Size} (the users'
// records) left zero in a remote configuration image, which never carries
// the panel's codes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Presentation/So/CaPanelController.h"

namespace Vek {

// A family's image and serial jobs as its pane reaches them.
template <class Panel>
struct TVfhSoCaPanelIO {
    void (*Generate)(TVfcStorageAbstractClient* client, Panel* panel, std::span<std::uint8_t> image) = nullptr;
    void (*Parse)(TVfcStorageAbstractClient* client, Panel* panel, std::span<const std::uint8_t> image) = nullptr;
    TVfhCaDeviceIOControllerJob* (*Connect)(TVfhCaDeviceIOController* controller, std::uint32_t port) = nullptr;
    TVfhCaDeviceIOControllerJob* (*Write)(TVfhCaDeviceIOController* controller) = nullptr;
};

// The IO of a family from its image generator and parser (static Generate,
// Parse) and its connection and write jobs (static Create).
template <class Panel, class Generator, class Parser, class Connection, class SetSettings>
constexpr TVfhSoCaPanelIO<Panel> VfhSoCaPanelIO()
{
    return {&Generator::Generate, &Parser::Parse,
            [](TVfhCaDeviceIOController* controller, std::uint32_t port) -> TVfhCaDeviceIOControllerJob* {
                return Connection::Create(controller, port);
            },
            [](TVfhCaDeviceIOController* controller) -> TVfhCaDeviceIOControllerJob* {
                return SetSettings::Create(controller);
            }};
}

// A range of a memory image.
struct TVfhSoCaImageRange {
    std::size_t Offset = 0;
    std::size_t Size = 0;
};

template <class P>
class TVfhSoCaPanelPaneT : public TVfhSoCaDevicePane {
public:
    using TVfhSoCaDevicePane::TVfhSoCaDevicePane;

    typename P::Panel* Panel() const { return static_cast<typename P::Panel*>(Device()); }

    // The image hooks, public for the pane's owner and tests: a fresh image
    // of the model, and the model brought into line with an image (inside
    // the caller's domain transaction).
    void GenerateMemoryImage(TVfcByteDynArray& bytes) override
    {
        bytes.assign(P::ImageSize, 0);
        P::IO.Generate(&Client(), Panel(), bytes);
    }
    void LoadMemoryImage(std::span<const std::uint8_t> bytes) override { P::IO.Parse(&Client(), Panel(), bytes); }
    void GenerateRemoteMemoryImage(TVfcByteDynArray& bytes) override
    {
        TVfhSoCaDevicePane::GenerateRemoteMemoryImage(bytes);
        if constexpr (requires { P::RemoteBlank; }) {
            const TVfhSoCaImageRange& blank = P::RemoteBlank;
            if (bytes.size() >= blank.Offset + blank.Size)
                std::fill_n(bytes.begin() + blank.Offset, blank.Size, std::uint8_t(0));
        }
    }

protected:
    std::unique_ptr<TVfcMetadataCatalogue> CreateCatalogue() override
    {
        std::unique_ptr<TVfcMetadataCatalogue> catalogue = TVfhSoCaDevicePane::CreateCatalogue();
        P::RegisterMetadata(*catalogue);
        return catalogue;
    }
    void Populate() override
    {
        TVfhSoCaDevicePane::Populate();
        P::DefineLayouts(Client());
    }
    std::unique_ptr<TVfhNativeDevice> CreateDevice() override
    {
        // The default configuration refers to the panel; the pane stores the
        // panel in the same transaction.
        auto panel = std::make_unique<typename P::Panel>(&Client());
        panel->InitializeDefaults(&Client());
        return panel;
    }
    std::unique_ptr<TVpsSoModeController> CreateModeController(TModeParts& parts) override
    {
        using C = typename P::Controller;
        TVfhSoCaPanelController::TParts own;
        TVfhSoCaPanelController::MakeParts(*this, C::Kinds(), own);
        auto controller = std::make_unique<C>(
            *Application(), TVpsSoModeController::KeepFormFolders | TVpsSoModeController::EditableUnitList,
            C::Kinds(), Panel(), own);
        parts.Tree = std::move(own.Tree);
        parts.UnitList = std::move(own.UnitList);
        parts.DetailPane = std::move(own.DetailPane);
        return controller;
    }
    std::uint8_t GetPaneFlags() const override { return PaneDeviceInformation | PaneSaveToFile | PaneMemoryMaps; }
    // The panels are reached over a serial line only.
    TVfhCaDeviceIOControllerJob* CreateConnectionJob(TVfhSoActionDeviceConnect& action) override
    {
        if (action.GetChannel() != vfhChannelSerial) return nullptr;
        return P::IO.Connect(Controller(), action.GetSerialPort());
    }
    TVfhCaDeviceIOControllerJob* CreateWriteJob() override { return P::IO.Write(Controller()); }
    TVfhCaDeviceIOControllerJob* CreateMemoryMapDownloadJob(const std::string& fileName) override
    {
        // The save request is the renderer's business, so it goes to the
        // presentation store, not the domain one.
        return TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap::Create(Controller(), &PresentationClient(),
                                                                          P::ImageSize, 0, fileName);
    }
};

} // namespace Vek
