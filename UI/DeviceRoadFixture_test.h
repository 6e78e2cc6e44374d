#pragma once
// The fixture of the roads that take panes of every family to simulated
// devices and to files: panes made through the pane factory, the user's
// steps on a simulated line, and the panes a test holds dropped before the
// server goes.
#include <cstdint>
#include <memory>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/DeviceRoad.h"
#include "Testing/MainThreadPump.h"
#include "UI/Registration.h"
#include "UI/ScannedServerFixture_test.h"

namespace Vek::Testing {

// Every group of the pane's configuration given an account, as validation
// asks of a new Gravet configuration's group before it is written.
template <class Group>
void GiveGroupsAnAccount(TVfhSoCaDevicePane& pane)
{
    TVfcStorageAbstractClient& client = pane.Client();
    VfcInTransaction(client, [&] {
        for (TObject* group : client.GetInstances(Group::StaticClassInfo()))
            client.Catalogue().GetMetadata(group)->GetAttributeByName("Account")->SetValue(
                &client, group, TVfcDataAccessorOrdinal32S::FromValue(0x04D2));
    });
}

class DeviceRoadFixture : public ScannedServerFixture {
protected:
    static void SetUpTestSuite() { RegisterWorkbenchUI(); }
    void TearDown() override
    {
        Drop();
        FSteps.reset();
        ScannedServerFixture::TearDown();
    }
    void Drop(std::unique_ptr<TVfhSoCaDevicePane>& pane)
    {
        if (pane) VfcInTransaction(Server, [&] { pane.reset(); });
    }
    // Drops every pane the test holds.
    virtual void Drop() = 0;
    std::unique_ptr<TVfhSoCaDevicePane> NewPane(std::uint16_t type)
    {
        return VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(type, Root()); });
    }
    // The steps a user takes with a pane on a simulated line.
    TDeviceRoad& Steps()
    {
        if (!FSteps)
            FSteps = std::make_unique<TDeviceRoad>(Renderer, Pump, *Source, *Scanner,
                                                   [this](TVfhSoCaDevicePane& pane) { ChooseSerialChannel(pane); });
        return *FSteps;
    }

    TMainThreadPump Pump;

    // The pane's save to a configuration file: its bytes, or empty.
    TVfcByteDynArray Save(TVfhSoCaDevicePane& pane)
    {
        VfcInTransaction(Server, [&] { pane.Save(TVfhSoCaDevicePane::FilterConfiguration, "road.dlc"); });
        TVfcByteDynArray bytes;
        for (TObject* o : Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo())) {
            bytes = static_cast<TVfpDialogSaveExecute*>(o)->Data;
            VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(o); });
        }
        return bytes;
    }

    // The site's file: a new pane of the type reads the panel on the line
    // and saves it; empty where the read failed.
    TVfcByteDynArray SiteFile(std::uint16_t type, TDeviceRoadLine& line)
    {
        std::unique_ptr<TVfhSoCaDevicePane> pane = NewPane(type);
        const std::string failed = Steps().ConnectAndRead(*pane, line);
        EXPECT_EQ(failed, "") << "the read for the site's file";
        TVfcByteDynArray file;
        if (failed.empty()) file = Save(*pane);
        Steps().Disconnect(*pane);
        Drop(pane);
        return file;
    }
    // A configuration file opened as the program opens one; null where refused.
    std::unique_ptr<TVfhSoCaDevicePane> OpenSiteFile(const TVfcByteDynArray& file)
    {
        return VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "site.dlc", false); });
    }

private:
    std::unique_ptr<TDeviceRoad> FSteps;
};

} // namespace Vek::Testing
