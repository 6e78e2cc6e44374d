// Every registered family's pane, with one item of every kind its lists
// offer added: what an editor admits is what the device keeps in that place.
// A duration comes back as a whole count of the unit its image field keeps,
// so its editor refuses anything finer; a device keeps an account only when
// it is the pane's own device (a panel, or a receiver that reports one), so no
// module's, radio device's or such receiver's account is editable.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Questions_test.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/CaDevicePanes.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

TVfcDuration Ms(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Milliseconds); }
TVfcDuration Sec(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Seconds); }
TVfcDuration Min(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Minutes); }

// A value finer than the image keeps, and the nearest one it keeps, by the
// attribute's name wherever a family declares it.
struct TUnitCase {
    const char* Attribute;
    TVfcDuration Refused;
    TVfcDuration Kept;
};
const TUnitCase kUnitCases[] = {
    {"AlarmEventCounterResetTime", Ms(1000), Min(1)},
    {"Ac220LossTimeout", Sec(30), Min(1)},
    {"SensorTroublesSendDelay", Sec(25), Min(1)},
    {"SystemEventCounterResetTime", Min(145), Min(140)},
    {"TestPeriodGsm", Sec(90), Min(2)},
    {"AutomaticArmTime", Sec(30), Min(1)},
    {"AutomaticDisarmTime", Sec(30), Min(1)},
    {"ArmDelay", Sec(30), Min(1)},
    {"EnterTimeout", Ms(1500), Sec(20)},
    {"Duration", Ms(1500), Sec(2)},
};

class EveryFamilyKeptValues : public ServerFixture {
protected:
    static void SetUpTestSuite() { RegisterWorkbenchUI(); }
    void TearDown() override
    {
        VfcInTransaction(Server, [&] { Pane.reset(); });
    }

    // One item added in every folder whose list offers an add.
    void AddOneOfEveryKind()
    {
        if (!Pane->FolderTree()) return;
        for (std::uint8_t kind = 1; kind < VfhNativeSoTreeKindCount; ++kind) {
            if (!Pane->FolderTree()->FindKind(kind)) continue;
            VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
            TVpsSoUnitList* list = Pane->UnitList();
            if (!list || list->GetHidden()) continue;
            TVfpToolButton* button = list->AddButton()->Button();
            if (!button || button->Disabled || button->Hidden) continue;
            VfcInTransaction(Renderer, [&] {
                Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(button, button, nullptr));
            });
            AnswerEveryQuestionYes(Renderer);
        }
        for (TVpsForm* form : Pane->GetFormManager()->Forms())
            if (form->OwnsClient() &&
                (form->EditState() == TVpsForm::Modified || form->EditState() == TVpsForm::Invalid)) {
                VfcInTransaction(Server, [&] { form->RequestClose(); });
                AnswerEveryQuestionYes(Renderer);
            }
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

std::string Validated(TVfcEditor& editor, TVfcDuration value)
{
    std::string error;
    editor.Validate(TVfcDataAccessorDuration::FromValue(value), error);
    return error;
}

TEST_F(EveryFamilyKeptValues, EditorsAdmitOnlyWhatTheDeviceKeepsInThatPlace)
{
    const auto& entries = TVfhSoDevicePaneFactory::Instance()->GetDescriptors();
    std::set<std::uint16_t> types;
    std::map<std::string, int> checked;
    for (const TDevicePaneDescriptor& entry : std::vector<TDevicePaneDescriptor>(entries)) {
        const std::uint16_t type = entry.Descriptor->GetTypeId();
        if (!types.insert(type).second) continue;
        const std::string family = std::string(entry.Descriptor->GetModelName()) + " (" + std::to_string(type) + ")";
        SCOPED_TRACE(family);
        Pane = VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(type, Root()); });
        ASSERT_NE(Pane, nullptr);
        AddOneOfEveryKind();
        TVfcStorageAbstractClient& client = Pane->Client();
        // The receivers keep accounts for their lines, the panels reporting
        // to them and their bridge alone.
        const bool ownAccount = entry.Kind != vfhPaneKindReceiver;
        for (TObject* o : client.GetInstances(TObject::StaticClassInfo())) {
            TVfcMetadataClass* meta = client.Catalogue().GetMetadata(o);
            if (!meta) continue;
            for (const TUnitCase& k : kUnitCases) {
                TVfcMetadataAttribute* a = nullptr;
                if (!meta->TryGetAttributeByName(k.Attribute, a)) continue;
                TVfcAutoRef<TVfcEditor> editor(a->GetEditor(&client, o, *meta));
                auto* duration = dynamic_cast<TVfcEditorDuration*>(editor.Get());
                if (!duration) continue;
                const std::string where = family + " " + o->ClassName() + "." + k.Attribute;
                EXPECT_NE(Validated(*duration, k.Refused), "") << where << " takes " << k.Refused.ToString();
                EXPECT_EQ(Validated(*duration, k.Kept), "") << where << " refuses " << k.Kept.ToString();
                ++checked[k.Attribute];
            }
            if (o->InheritsFrom(TVfhNativeDevice::StaticClassInfo())) {
                TVfcAutoRef<TVfcEditor> account(meta->GetAttributeByName("Account")->GetEditor(&client, o, *meta));
                const bool kept = ownAccount && o == Pane->Device();
                EXPECT_EQ(bool(account), kept) << family << " " << o->ClassName() << ".Account";
            }
        }
        VfcInTransaction(Server, [&] { Pane.reset(); });
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(types.size(), 15u) << "every family's pane is registered";
    for (const TUnitCase& k : kUnitCases) EXPECT_GT(checked[k.Attribute], 0) << k.Attribute << " met nowhere";
}

} // namespace
} // namespace Vek::Testing
