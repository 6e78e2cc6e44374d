#pragma once
// The steps the radio panels' window tests repeat: values typed into a form,
// a form opened as the user opens it, the registration of radio devices
// switched on and ended by deleting one, the panel's memory map saved, and a
// configuration saved and opened with the open action.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Native/Conventional/Application/Events.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {

class RadioPanelWindow : public PanelWindow {
protected:
    // Sets an attribute in the form's own client, as its editor does.
    void EditInForm(TVpsForm* form, const char* attribute, const std::string& text)
    {
        EditValue(form, attribute, TVfcDataAccessorString::FromValue(text));
    }
    void EditNumberInForm(TVpsForm* form, const char* attribute, std::int32_t value)
    {
        EditValue(form, attribute, TVfcDataAccessorOrdinal32S::FromValue(value));
    }
    TVpsForm* OpenForm(TVfhSoCaDevicePane& pane, TObject* instance)
    {
        TVpsForm* form = nullptr;
        InPresentation([&] { form = pane.GetFormManager()->OpenFormFor(instance); });
        return form;
    }
    template <class F>
    static bool Shows(TVfhSoCaDevicePane& pane)
    {
        TVpsForm* form = nullptr;
        return pane.FindOpenForm(F::StaticClassInfo(), form);
    }

    // Switches the registration of radio devices on with the pane's action
    // and waits until the connected panel registers.
    void StartRegistering(TVfhSoCaDevicePane& pane)
    {
        TVpsActionButtonBoolean* registration = pane.RegisterExpansionsAction();
        ASSERT_NE(registration, nullptr);
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(registration->Model()));
        ASSERT_TRUE(WaitUntil([&] { return registration->GetChecked() && !PanelRoundTripSteps::Has(pane, TVfhSoCaDevicePane::StateBusy); },
                              std::chrono::seconds(30)));
        ASSERT_TRUE(WaitUntil([&] { return Panel(pane).HasState(VfhStateRegistering); }, std::chrono::seconds(30)));
    }
    // Deleting a radio device while the panel registers switches the
    // registration off and returns the panel to normal.
    void ExpectDeletingEndsRegistration(TVfhSoCaDevicePane& pane, TObject* device)
    {
        VfcInTransaction(pane.Client(), [&] { pane.Client().DeleteInstance(device); });
        QCoreApplication::processEvents();
        EXPECT_FALSE(pane.RegisterExpansionsAction()->GetChecked());
        EXPECT_TRUE(WaitUntil([&] { return !Panel(pane).HasState(VfhStateRegistering); }, std::chrono::seconds(30)))
            << "the panel still registers";
        ASSERT_TRUE(WaitUntil([&] { return !PanelRoundTripSteps::Has(pane, TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    }

    // The panel's memory map, saved whole: its image from address 0 (the
    // download only internal builds offer as an action).
    template <class Pane>
    void ExpectMemoryMapSaved(TVfhSoCaDevicePane& pane, const TSimulatedPanelLine& line, std::size_t size)
    {
        struct TAccess : Pane {
            static TVfhCaDeviceIOControllerJob* Job(TVfhSoCaDevicePane& pane, const std::string& fileName)
            {
                return (static_cast<Pane&>(pane).*(&TAccess::CreateMemoryMapDownloadJob))(fileName);
            }
        };
        const std::string map = Folder.filePath("panel.map").toStdString();
        ASSERT_NE(TAccess::Job(pane, map), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(map)); },
                              std::chrono::seconds(60)));
        QFile saved(QString::fromStdString(map));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        const std::vector<std::uint8_t> image = line.Panel.Image();
        ASSERT_EQ(std::size_t(bytes.size()), size);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
        ASSERT_TRUE(WaitUntil([&] { return !PanelRoundTripSteps::Has(pane, TVfhSoCaDevicePane::StateBusy); }, std::chrono::seconds(30)));
    }

    // Saves the pane's configuration and opens the file as the user opens
    // one; the pane it opened in (nil on failure).
    TVfhSoCaDevicePane* SaveAndOpen(TVfhSoCaDevicePane& pane, const char* name)
    {
        const std::string fileName = Folder.filePath(name).toStdString();
        InPresentation([&] { pane.Save(TVfhSoCaDevicePane::FilterConfiguration, fileName); });
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(fileName)); }));
        TVfcByteDynArray file;
        TVfhDelmaroMainForm::ReadWholeFile(fileName, file);
        TVfhDelmaroMainForm& form = *Window->MainForm();
        InPresentation([&] { form.OpenFile(fileName, file); });
        return form.Pane() == &pane ? nullptr : form.Pane();
    }

private:
    void EditValue(TVpsForm* form, const char* attribute, const TVfcDataContainer& value)
    {
        TVfcStorageAbstractClient& client = *form->Application()->DomainClient();
        VfcInTransaction(client, [&] {
            TVfcMetadataAttribute* a = client.Catalogue().GetMetadata(form->Instance())->GetAttributeByName(attribute);
            TVfcDataContainer container = a->EmptyValue();
            container = value;
            a->SetValue(&client, form->Instance(), container);
        });
        QCoreApplication::processEvents();
    }
    static TVfhEventSource& Panel(TVfhSoCaDevicePane& pane) { return *static_cast<TVfhEventSource*>(pane.Device()); }
};

} // namespace Vek::Testing
