// Every registered family's pane walked as a user walks it, looking for forms
// that outlive what they show: every folder and every item's form opened one
// after another (each closing the one before), every object those forms
// showed changed, objects deleted while their forms stay pinned (from the
// form and from the list) and every tool those forms still offer used, then
// the configuration read from a simulated device on a pseudo-terminal. The
// sanitizer build turns any handler left behind by a freed form into a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Application/IOController.h"
#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/EditControl.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Questions_test.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/MainThreadPump.h"
#include "Testing/PaneImage.h"
#include "Testing/SimulatedCarvex.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/Registration.h"
#include "UI/ScannedServerFixture_test.h"
#include "Testing/QuietJobs.h"

#include "Native/Carvex/Presentation/So/Forms/Account.h"

namespace Vek::Testing {
namespace {

constexpr const char* DeletedNotice = "Редактируемый объект удален";

class EveryFamilyForms : public ScannedServerFixture {
protected:
    static void SetUpTestSuite() { RegisterWorkbenchUI(); }
    void TearDown() override
    {
        VfcInTransaction(Server, [&] { Pane.reset(); });
        TVfhCaDeviceIOManager::FreeInstance();
        ScannedServerFixture::TearDown();
    }

    TVpsFormManager& Forms() { return *Pane->GetFormManager(); }
    TVpsForm* FormOf(const TObject* instance)
    {
        for (TVpsForm* form : Forms().Forms())
            if (form->Instance() == instance) return form;
        return nullptr;
    }
    bool Alive(TObject* instance) { return instance && Pane->Client().ContainsInstance(instance); }
    // The objects the open forms show, noted as they open.
    void NoteShown()
    {
        for (TVpsForm* form : Forms().Forms())
            if (form->Instance()) Shown.insert(form->Instance());
    }
    std::vector<TObject*> Rows()
    {
        std::vector<TObject*> rows;
        TVpsSoUnitList* list = Pane->UnitList();
        if (!list || list->GetHidden() || !list->Grid() || !list->Grid()->Rows()) return rows;
        for (TVpsItem* row : list->Grid()->Rows()->GetItems()) rows.push_back(row->Instance());
        return rows;
    }
    // What the renderer posts when the user double-clicks the row.
    void DoubleClick(TObject* instance)
    {
        TVpsGrid* grid = Pane->UnitList()->Grid();
        auto* row = static_cast<TVpsGridItem*>(grid->Rows()->FindItemByInstance(instance));
        ASSERT_NE(row, nullptr);
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpGridDoubleClickEvent>(grid->Model(), row->Row()));
        });
        NoteShown();
    }
    static bool Offered(const TVfpControl* control)
    {
        if (control->Disabled) return false;
        for (const TVfpControl* c = control; c; c = c->Parent)
            if (c->Hidden) return false;
        return true;
    }
    void Click(TVfpToolButton* button)
    {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(button, button, nullptr));
        });
        AnswerQuestions();
    }
    void Click(TVpsToolButton* button) { Click(button->Button()); }
    void AnswerQuestions() { AnswerEveryQuestionYes(Renderer); }
    std::set<TObject*> Buttons()
    {
        auto all = Renderer.GetInstances(TVfpToolButton::StaticClassInfo());
        return {all.begin(), all.end()};
    }
    static std::string Notice(TVpsForm* form)
    {
        TVpsControl* area = form->MessageArea();
        return area && area->Is<TVpsStaticText>() ? static_cast<TVpsStaticText*>(area)->Model()->Text : std::string();
    }

    // Every folder, and in each every row's form, one after another; the add
    // tool once where the list offers it.
    void OpenEverything()
    {
        NoteShown();
        if (!Pane->FolderTree()) return;
        for (std::uint8_t kind = 1; kind < VfhNativeSoTreeKindCount; ++kind) {
            if (!Pane->FolderTree()->FindKind(kind)) continue;
            VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
            NoteShown();
            TVpsSoUnitList* list = Pane->UnitList();
            if (!list->GetHidden() && Offered(list->AddButton()->Button())) {
                Click(list->AddButton());
                NoteShown();
            }
            for (TObject* row : Rows()) DoubleClick(row);
        }
    }
    // A change of every object a form showed, as an edit reports it.
    void ChangeEverythingShown()
    {
        TVfcStorageAbstractClient& client = Pane->Client();
        for (TObject* instance : Shown)
            if (Alive(instance)) VfcInTransaction(client, [&] { client.UpdateInstance(instance); });
        VfcInTransaction(client, [&] { client.UpdateInstance(Pane->Device()); });
    }
    // In every folder the first object whose form offers its delete goes
    // from that form, and the next from the list, each with its form
    // pinned; the forms then say so, and every tool they still offer is used.
    void DeleteWithPinnedForms()
    {
        if (!Pane->FolderTree()) return;
        for (std::uint8_t kind = 1; kind < VfhNativeSoTreeKindCount; ++kind) {
            if (!Pane->FolderTree()->FindKind(kind)) continue;
            VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
            int deleted = 0;
            for (TObject* row : Rows()) {
                if (deleted == 2) break;
                if (!Alive(row) || !Pane->UnitList()->Grid()->Rows()->FindItemByInstance(row)) continue;
                const std::set<TObject*> before = Buttons();
                DoubleClick(row);
                TVpsForm* form = FormOf(row);
                if (!form || !form->DeleteButton() || !Offered(form->DeleteButton()->Button())) continue;
                SCOPED_TRACE(form->GetClassInfo().Name());
                VfcInTransaction(Server, [&] { form->PinToggle()->SetChecked(true); });
                std::vector<TObject*> tools;
                for (TObject* button : Buttons())
                    if (!before.count(button)) tools.push_back(button);
                if (deleted == 0) {
                    Click(form->DeleteButton());
                } else {
                    VfcInTransaction(Server, [&] { Pane->UnitList()->Grid()->SelectInstance(row); });
                    Click(Pane->UnitList()->RemoveButton());
                }
                ++deleted;
                if (!Alive(row)) {
                    EXPECT_EQ(form->Instance(), nullptr);
                    // A family whose deletion reaches the device only with the
                    // write says so in its own words.
                    if (!form->Is<TVfhCarvexSoFormAccount>()) EXPECT_EQ(Notice(form), DeletedNotice);
                    else EXPECT_EQ(Notice(form), TVfhCarvexSoFormAccount::SDeletedNotice);
                    EXPECT_EQ(form->Content(), nullptr);
                }
                for (TObject* tool : tools)
                    if (Renderer.ContainsInstance(tool) && Offered(static_cast<TVfpToolButton*>(tool)))
                        Click(static_cast<TVfpToolButton*>(tool));
                ChangeEverythingShown();
            }
        }
        for (TVpsForm* form : Forms().Forms())
            VfcInTransaction(Server, [&] { form->PinToggle()->SetChecked(false); });
    }

    void Plug(const std::string& path, std::uint32_t port)
    {
        Source->Plug(path);
        ASSERT_TRUE(Pump.PumpUntil([&] { return Scanner->Ports()[port] && Scanner->Probes().empty(); },
                                   std::chrono::seconds(60)));
    }
    // The pane reads the device on the line as the user reads it; what the
    // read brings is the device's business, a crash is not.
    void Read(std::uint32_t port)
    {
        ChooseSerialChannel(*Pane);
        Pane->ConnectSerial(port);
        ASSERT_TRUE(Pump.PumpUntil([&] { return (Pane->StateFlags() & TVfhSoCaDevicePane::StateConnected) != 0; },
                                   std::chrono::seconds(30)));
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpActionExecuteEvent>(Pane->ReadAction()->Model()));
        });
        AnswerQuestions();
        ASSERT_TRUE(Pump.PumpUntil([&] { return (Pane->StateFlags() & TVfhSoCaDevicePane::StateBusy) == 0; },
                                   std::chrono::seconds(60)));
    }
    void ReadFromSimulatedDevice(const TDevicePaneDescriptor& entry)
    {
        if (!Pane->ReadAction()) return;
        const std::uint16_t type = entry.Descriptor->GetTypeId();
        if (entry.Kind == vfhPaneKindReceiver) {
            TSimulatedCarvexLine line(type);
            line.Start();
            Plug(line.Pty.SlavePath(), line.PortNumber());
            if (!HasFatalFailure()) Read(line.PortNumber());
            VfcInTransaction(Server, [&] { Pane.reset(); });
            TVfhCaDeviceIOManager::FreeInstance();
            line.Stop();
        } else {
            TSimulatedPanelLine line(type, entry.Descriptor->GetMemorySize());
            line.AnswerProbes = true;
            if (!FreshImage.empty()) line.Panel.SetImage(FreshImage);
            line.Start();
            Plug(line.Path(), line.PortNumber());
            if (!HasFatalFailure()) Read(line.PortNumber());
            VfcInTransaction(Server, [&] { Pane.reset(); });
            TVfhCaDeviceIOManager::FreeInstance();
            line.Stop();
        }
    }

    TMainThreadPump Pump;
    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::set<TObject*> Shown;
    // What a new pane of the family generates: the simulated panel's memory.
    TVfcByteDynArray FreshImage;
};

TEST_F(EveryFamilyForms, NoFormOutlivesWhatItShowsInAnyFamily)
{
    const auto& entries = TVfhSoDevicePaneFactory::Instance()->GetDescriptors();
    std::set<std::uint16_t> types;
    for (const TDevicePaneDescriptor& entry : std::vector<TDevicePaneDescriptor>(entries)) {
        const std::uint16_t type = entry.Descriptor->GetTypeId();
        if (!types.insert(type).second) continue;
        SCOPED_TRACE(std::string(entry.Descriptor->GetModelName()) + " (" + std::to_string(type) + ")");
        Shown.clear();
        Pane = VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(type, Root()); });
        ASSERT_NE(Pane, nullptr);
        // A new pane whose defaults do not validate generates nothing: its
        // simulated panel keeps its own blank memory.
        FreshImage.clear();
        if (entry.Kind != vfhPaneKindReceiver && Pane->ReadAction() &&
            Pane->Client().State() != TVfcStorageAbstractClient::vfcClientPendingInvalid)
            FreshImage = TPaneImage::Of(*Pane);
        OpenEverything();
        ChangeEverythingShown();
        DeleteWithPinnedForms();
        ChangeEverythingShown();
        ReadFromSimulatedDevice(entry);
        VfcInTransaction(Server, [&] { Pane.reset(); });
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(types.size(), 15u) << "every family's pane is registered";
}

} // namespace
} // namespace Vek::Testing
