#pragma once
// The save a user asks for on a device whose settings no configuration file
// holds: a changed configuration of the device is about to be replaced, the
// user answers that it be saved first, and hears why it cannot be; the
// configuration stays, still changed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Application/IOController.h"
#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Dialogs.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/MainThreadPump.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {

inline void ExpectSaveRefusedWithItsReason(std::uint16_t type)
{
    SCOPED_TRACE(type);
    TVfcStorage presentation{BuildPresentationCatalogue()};
    TVfcStorageClient server{presentation, TVfcStorageAbstractClient::vfcClientReacting};
    TVfcStorageClient renderer{presentation, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit};
    TMainThreadPump pump;
    TVfhCaDeviceIOSerialPortsScanner scanner(std::make_unique<TTestSerialPortSource>());
    auto form = VfcInTransaction(server, [&] {
        return std::make_unique<TVfhDelmaroMainForm>(server, std::vector<std::string>{}, &scanner);
    });
    auto settle = [&] { pump.PumpUntil([] { return false; }, std::chrono::milliseconds(50)); };
    TVpsAction* create = nullptr;
    for (auto& a : form->CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == type) create = a.get();
    ASSERT_NE(create, nullptr);
    auto press = [&] {
        VfcInTransaction(renderer, [&] { renderer.AddInstance(std::make_unique<TVfpActionExecuteEvent>(create->Model())); });
        settle();
    };
    press();
    TVfhSoCaDevicePane* pane = form->Pane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->SaveAction(), nullptr) << "the pane offers no configuration file";
    VfcInTransaction(pane->Client(), [&] {
        pane->Device()->Account = 4321;
        pane->Client().UpdateInstance(pane->Device());
    });
    ASSERT_TRUE(form->Modified());

    press();
    ASSERT_NE(form->ReplaceQuestion(), nullptr);
    VfcInTransaction(renderer, [&] {
        renderer.AddInstance(
            std::make_unique<TVfpDialogResultEvent>(form->ReplaceQuestion()->Model(), vfpResultYes, nullptr));
    });
    settle();
    ASSERT_NE(form->ErrorBox(), nullptr) << "not silence";
    // A device that takes a write is asked about writing, which needs it connected.
    EXPECT_EQ(form->ErrorBox()->Model()->Message, pane->WriteAction() ? TVfhDelmaroMainForm::WriteNotConnectedText
                                                                      : TVfhDelmaroMainForm::NoConfigurationFileText);
    EXPECT_EQ(form->Pane(), pane) << "the configuration stays";
    EXPECT_TRUE(form->Modified());

    VfcInTransaction(server, [&] { form.reset(); });
    TVfhCaDeviceIOManager::FreeInstance();
}

} // namespace Vek::Testing
