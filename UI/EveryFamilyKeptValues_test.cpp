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
#include "Native/Conventional/Application/Panels.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Questions_test.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/CaDevicePanes.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

// Both tests create panes through the factory and judge them by the metadata attributes of the
// objects in their client store, not by the widgets of a form. AddOneOfEveryKind first fills that
// store the way a user would, by posting tool clicks. The first test then offers durations to the
// editors' Validate and stores nothing. The second writes reaction types and dependent values into
// the store, and compares the editors offered and the values left with a table for each family.
// The fixture holds one pane at a time, and each is released inside a server transaction before
// the next is made.
TVfcDuration Ms(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Milliseconds); }
// The count is 16 bits wide here and in the two neighbours: a literal of 70000 would wrap to 4464,
// so a longer time has to be given in a coarser unit.
TVfcDuration Sec(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Seconds); }
TVfcDuration Min(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Minutes); }

// A value finer than the image keeps, and the nearest one it keeps, by the
// attribute's name wherever a family declares it.
struct TUnitCase {
    const char* Attribute;
    TVfcDuration Refused;
    TVfcDuration Kept;
};
// Each pair brackets the unit from both sides. Ms(1000) is a whole second and is still refused
// where minutes are kept; 145 minutes is refused where 140 is taken, so a whole number of minutes
// is not always enough. A new row needs a duration editor under that name in at least one family,
// or the count at the end of the first test fails.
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
        // A fatal assertion leaves a test before the reset at the end of its loop, so the pane may
        // still be alive here and has to go inside a server transaction. After a normal end the
        // pointer is already null.
        VfcInTransaction(Server, [&] { Pane.reset(); });
    }

    // One item added in every folder whose list offers an add.
    void AddOneOfEveryKind()
    {
        // A pane without folders gets nothing added; the checks then run on what a new pane
        // already holds.
        if (!Pane->FolderTree()) return;
        for (std::uint8_t kind = 1; kind < VfhNativeSoTreeKindCount; ++kind) {
            if (!Pane->FolderTree()->FindKind(kind)) continue;
            // The folder is selected before the list is asked for, because the list and its add
            // tool are those of the current selection.
            VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
            TVpsSoUnitList* list = Pane->UnitList();
            if (!list || list->GetHidden()) continue;
            TVfpToolButton* button = list->AddButton()->Button();
            // The click below is posted straight to the renderer, so the states that would stop a
            // user's mouse have to be tested here.
            if (!button || button->Disabled || button->Hidden) continue;
            VfcInTransaction(Renderer, [&] {
                Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(button, button, nullptr));
            });
            AnswerEveryQuestionYes(Renderer);
        }
        // A form that owns its client holds its edits apart from the pane's store. Closing it and
        // answering yes comes before the tests scan that store, so that a pending item can be
        // among the objects checked.
        for (TVpsForm* form : Pane->GetFormManager()->Forms())
            if (form->OwnsClient() &&
                (form->EditState() == TVpsForm::Modified || form->EditState() == TVpsForm::Invalid)) {
                VfcInTransaction(Server, [&] { form->RequestClose(); });
                AnswerEveryQuestionYes(Renderer);
            }
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

// Returns the editor's complaint, with an empty string meaning that the value is admitted. Nothing
// is written to the object.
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
        // Several descriptors may share a type id; the first one stands for the type.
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
                // The cast covers two cases at once: a null editor, where the attribute is
                // read-only for this object, and an editor of another kind, where the same name is
                // not a duration.
                auto* duration = dynamic_cast<TVfcEditorDuration*>(editor.Get());
                if (!duration) continue;
                const std::string where = family + " " + o->ClassName() + "." + k.Attribute;
                EXPECT_NE(Validated(*duration, k.Refused), "") << where << " takes " << k.Refused.ToString();
                // Without this half, an editor that refuses everything would pass. For Duration,
                // 1500 ms must bring a message and 2 s must not.
                EXPECT_EQ(Validated(*duration, k.Kept), "") << where << " refuses " << k.Kept.ToString();
                ++checked[k.Attribute];
            }
            if (o->InheritsFrom(TVfhNativeDevice::StaticClassInfo())) {
                TVfcAutoRef<TVfcEditor> account(meta->GetAttributeByName("Account")->GetEditor(&client, o, *meta));
                // In a panel's pane this is true for one object, the pane's own device, and false
                // for modules and radio devices. In a receiver's pane it is false for every
                // device, the receiver included.
                const bool kept = ownAccount && o == Pane->Device();
                EXPECT_EQ(bool(account), kept) << family << " " << o->ClassName() << ".Account";
            }
        }
        VfcInTransaction(Server, [&] { Pane.reset(); });
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(types.size(), 15u) << "every family's pane is registered";
    // Indexing the map yields 0 for a name that was never counted, so a renamed attribute fails
    // here instead of silently going unchecked.
    for (const TUnitCase& k : kUnitCases) EXPECT_GT(checked[k.Attribute], 0) << k.Attribute << " met nowhere";
}


// What a family's image generator writes of an output, by reaction type:
// its timing (duration, signal type, inversion, the user's control), its
// groups list or group flag, its troubles list, its zones list.
constexpr std::uint8_t kTiming = 1, kGroups = 2, kTroubles = 4, kZones = 8;
struct TOutputWrites {
    std::uint16_t Type;
    std::vector<std::uint8_t> ByReaction;
};
// The position in the list is the numeric value of ReactionType, so the order must not change. For
// type 97, reaction 1 gives 1 + 4 = 5: timing and troubles are written, groups and zones are not.
// A 0 means that none of the four sets is written.
const TOutputWrites kOutputWrites[] = {
    {97, {kTiming | kGroups | kZones, kTiming | kTroubles, kTiming | kGroups, kTiming | kGroups, kTiming, 0}},
    {81, {kTiming | kGroups | kZones, kTiming | kTroubles, kTiming | kGroups, kGroups, kTiming}},
    {48, {kTiming, kTiming | kGroups | kZones, kTiming | kGroups | kZones, kTiming | kGroups | kZones,
          kTiming | kGroups | kZones, kTiming | kGroups | kZones, kTiming | kGroups | kZones, kTiming | kTroubles,
          kTiming | kGroups, kTiming | kGroups, kTiming, kTiming | kGroups | kZones, kTiming | kGroups | kZones, kGroups}},
    {147, {kTiming, kTiming | kGroups | kZones, kTiming | kGroups | kZones, kTiming | kGroups | kZones,
           kTiming | kGroups | kZones, kTiming | kGroups | kZones, kTiming | kGroups | kZones, kTiming | kTroubles,
           kTiming | kGroups, kTiming | kGroups, kTiming, kTiming | kGroups | kZones, kTiming | kGroups | kZones,
           kTiming | kZones, kTiming, kTiming | kGroups}},
    {262, {kTiming | kZones, kTiming | kTroubles, 0}},
};

struct TOutputValue {
    const char* Attribute;
    std::uint8_t Written;
};
// The two group attributes, a list and a flag, share one bit. An attribute that an output's class
// does not declare is skipped by the test, so one table serves every family.
const TOutputValue kOutputValues[] = {
    {"Duration", kTiming},          {"Inversed", kTiming},           {"SignalType", kTiming},
    {"AllowUserEditing", kTiming},  {"ReactionGroupsType", kGroups}, {"ReactionGroupType", kGroups},
    {"ReactionTroublesType", kTroubles}, {"ReactionZonesType", kZones},
};

// The value an output's attribute takes where its reaction type has the panel
// keep none: what a read of the panel leaves it.
bool Settled(const char* attribute, const TVfcDataContainer& value)
{
    const std::string name = attribute;
    // Compared in milliseconds, so a leftover of half a second does not pass for zero.
    if (name == "Duration") return TVfcDataAccessorDuration::GetValue(value).ToInt64(TVfcDurationUnits::Milliseconds) == 0;
    if (name == "ReactionGroupsType" || name == "ReactionTroublesType" || name == "ReactionZonesType")
        return value.ToInteger() == vfhListNone;
    return value.ToInteger() == 0;
}

// A value other than the settled one, where the editor takes one.
TVfcDataContainer Unsettled(const char* attribute)
{
    const std::string name = attribute;
    if (name == "Duration") return TVfcDataAccessorDuration::FromValue(Sec(2));
    // The empty container tells the caller to leave the signal type alone; its editor is still
    // checked under every reaction.
    if (name == "SignalType") return {};
    if (name == "Inversed" || name == "AllowUserEditing" || name == "ReactionGroupType")
        return TVfcDataAccessorBoolean::FromValue(true);
    return TVfcDataAccessorOrdinal8U::FromValue(vfhListAll);
}

TEST_F(EveryFamilyKeptValues, AnOutputsValuesAreEditableExactlyWhereItsReactionTypeIsWritten)
{
    for (const TOutputWrites& family : kOutputWrites) {
        SCOPED_TRACE("type " + std::to_string(family.Type));
        Pane = VfcInTransaction(Server, [&] {
            return TVfhSoDevicePaneFactory::Instance()->CreatePane(family.Type, Root());
        });
        ASSERT_NE(Pane, nullptr);
        AddOneOfEveryKind();
        TVfcStorageAbstractClient& client = Pane->Client();
        // One output of every class (the panel's, a module's, a radio device's).
        std::map<std::string, TObject*> outputs;
        for (TObject* o : client.GetInstances(TObject::StaticClassInfo())) {
            TVfcMetadataClass* meta = client.Catalogue().GetMetadata(o);
            TVfcMetadataAttribute* a = nullptr;
            // Only the presence of both attributes matters, as the mark of an output; the pointer
            // is not used afterwards.
            if (meta && meta->TryGetAttributeByName("ReactionType", a) &&
                meta->TryGetAttributeByName("Duration", a))
                outputs.emplace(o->ClassName(), o);
        }
        // With no output found, the loop below would run zero times and the test would pass
        // without checking anything.
        ASSERT_FALSE(outputs.empty());
        for (const auto& entry : outputs) {
            const std::string& className = entry.first;
            TObject* output = entry.second;
            TVfcMetadataClass& meta = *client.Catalogue().GetMetadata(output);
            TVfcMetadataAttribute* reaction = meta.GetAttributeByName("ReactionType");
            auto settledWhereNotWritten = [&](const std::string& when) {
                const auto type = std::uint8_t(reaction->ReadFor(&client, output).ToInteger());
                // Guards the index into ByReaction below. A fatal failure here leaves only the
                // lambda, so the loops go on until HasFatalFailure is asked at the end of the
                // family.
                ASSERT_LT(type, family.ByReaction.size()) << className;
                for (const TOutputValue& v : kOutputValues) {
                    TVfcMetadataAttribute* a = nullptr;
                    if (!meta.TryGetAttributeByName(v.Attribute, a) || (family.ByReaction[type] & v.Written)) continue;
                    EXPECT_TRUE(Settled(v.Attribute, a->ReadFor(&client, output)))
                        << className << "." << v.Attribute << " under reaction " << int(type) << " " << when
                        << " holds a value the panel never receives";
                }
            };
            // As a new configuration and the lists' tools make it.
            settledWhereNotWritten("as made");
            // Sets the reaction type alone, in its own transaction. The test never clears the
            // dependent values itself, so they must settle as a consequence of this change.
            auto setType = [&](std::uint8_t type) {
                VfcInTransaction(client, [&] {
                    reaction->SetValue(&client, output, TVfcDataAccessorOrdinal8U::FromValue(type));
                });
            };
            // Every ordered pair is tried, a type followed by itself included: 6 reactions make 36
            // passes for type 97. The output is not reset between pairs.
            for (std::uint8_t from = 0; from < family.ByReaction.size(); ++from)
                for (std::uint8_t to = 0; to < family.ByReaction.size(); ++to) {
                    // Everything the first type lets the user change is changed.
                    setType(from);
                    for (const TOutputValue& v : kOutputValues) {
                        TVfcMetadataAttribute* a = nullptr;
                        const TVfcDataContainer value = Unsettled(v.Attribute);
                        if (!meta.TryGetAttributeByName(v.Attribute, a) || value.IsEmpty()) continue;
                        TVfcAutoRef<TVfcEditor> editor(a->GetEditor(&client, output, meta));
                        // No editor means that the user could not change the value under the first
                        // type, so it is left as it is.
                        if (editor) VfcInTransaction(client, [&] { a->SetValue(&client, output, value); });
                    }
                    setType(to);
                    for (const TOutputValue& v : kOutputValues) {
                        TVfcMetadataAttribute* a = nullptr;
                        if (!meta.TryGetAttributeByName(v.Attribute, a)) continue;
                        const bool written = (family.ByReaction[to] & v.Written) != 0;
                        // The editor is asked for again because the answer depends on the reaction
                        // type just set. For type 262 going from 0 to 1, timing stays editable,
                        // while a zones list set to vfhListAll must lose its editor and be back at
                        // vfhListNone.
                        TVfcAutoRef<TVfcEditor> editor(a->GetEditor(&client, output, meta));
                        EXPECT_EQ(bool(editor), written) << className << "." << v.Attribute << " under reaction "
                                                         << int(to) << (written ? " has no editor" : " is editable");
                    }
                    settledWhereNotWritten("after reaction " + std::to_string(from));
                }
        }
        VfcInTransaction(Server, [&] { Pane.reset(); });
        if (HasFatalFailure()) return;
    }
}

} // namespace
} // namespace Vek::Testing
