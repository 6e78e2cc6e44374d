// A text of a family's configuration is typed only where the device keeps
// what is typed: for a new configuration of every device "Новый" offers,
// each stored text attribute of each object that has an editor of its own
// gets it from the server, as a card's cell asks for one, what is typed
// through it reaches the object, and a text longer than any text field of a
// device's image is refused; a text registered without an editor (a serial
// the device reports, a code no image holds) gets none and is shown
// read-only.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Testing/RandomConfiguration.h"
#include "UI/OfferedTypes_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

std::vector<std::uint16_t> OfferedByTheWindow(TVfhDelmaroMainForm& form)
{
    std::vector<std::uint16_t> types;
    for (auto& a : form.CreateActions()) types.push_back(a->Descriptor().Descriptor->GetTypeId());
    return types;
}

class CardEditorsOffered : public PanelWindow {};

TEST_F(CardEditorsOffered, EveryFamilyNewOffersHasItsTypingTest)
{
    EXPECT_EQ(OfferedByTheWindow(*Window->MainForm()),
              std::vector<std::uint16_t>(std::begin(Offered), std::end(Offered)));
}

class CardEditors : public PanelWindow, public ::testing::WithParamInterface<std::uint16_t> {};

// A text of this many characters fits no text field of any image (the
// longest, a radio panel's firmware address, holds 128 bytes).
constexpr std::size_t BeyondEveryField = 129;

// The texts that keep "1" in the form the device gives it back: a number
// typed as a server address is the address it stands for.
const std::map<std::string, std::string> kShownAs = {
    {"TVfhQuendralCommunicatorGsmSimCard.Server1Address", "0.0.0.1"},
    {"TVfhQuendralCommunicatorGsmSimCard.Server2Address", "0.0.0.1"},
};

// Whether the editor refuses the text, as its control and its check do.
bool Refuses(TVfcEditor& editor, const std::string& text)
{
    if (auto* masked = dynamic_cast<TVfcEditorStringMasked*>(&editor); masked && !masked->MatchesMask(text))
        return true;
    std::string error;
    editor.Validate(TVfcDataAccessorString::FromValue(text), error);
    return !error.empty();
}

TEST_P(CardEditors, EveryTextTakesWhatIsTypedUpToItsFieldOrIsShownOnly)
{
    const std::uint16_t type = GetParam();
    const std::string family(GetDeviceDescriptor(type).GetModelName());
    SCOPED_TRACE(family);
    TVfhSoCaDevicePane& pane = NewPane(type);
    if (::testing::Test::HasFatalFailure()) return;
    TVfcStorageAbstractClient& client = pane.Client();
    std::set<std::string> typedWithoutEditor;
    std::set<std::string> unbounded;
    std::set<std::string> refused;
    std::vector<TObject*> instances = client.GetInstances(TObject::StaticClassInfo());
    // The configuration's own objects: the device and its items, with what
    // they hold; the pane's layouts are no device's.
    const TConfigurationScope scope{[](TObject* o) {
                                        return o->InheritsFrom(TVfhNativeDevice::StaticClassInfo()) ||
                                               o->InheritsFrom(TVfhNativeDeviceItem::StaticClassInfo());
                                    },
                                    {}};
    std::vector<TObject*> configuration = TConfigurationText::Select(client, scope);
    const std::set<TObject*> kept(configuration.begin(), configuration.end());
    for (TObject* instance : instances) {
        TVfcMetadataClass* metaClass = client.Catalogue().GetMetadata(instance);
        if (!metaClass) continue;
        for (TVfcMetadataAttribute* attribute : metaClass->StoredAttributes()) {
            if (!attribute->DataAccessor() || attribute->DataAccessor()->GetKind() != vfcKindString) continue;
            const std::string where = std::string(instance->ClassName()) + "." + attribute->Name();
            // An editor given on purpose to no one (a context that hands out none) is the family's choice;
            // an attribute with nothing registered is shown, never typed.
            TVfcMetadataAttributeQualifiers* set = metaClass->GetQualifiers(attribute);
            const bool registered = set && (set->DefaultEditor || !set->ContextEditors.empty());
            std::unique_ptr<TVpsEditor> editor;
            InPresentation([&] { editor = CreateServerEditorForAttribute(*pane.DetailPane(), instance, *attribute); });
            if (!editor) continue;
            if (!registered) typedWithoutEditor.insert(where);
            // The caption a list shows for an item is the program's, kept in
            // no device.
            TVfcEditor* core = kept.count(instance) && attribute->Name() != "Caption"
                                   ? attribute->GetEditor(&client, instance, *metaClass)
                                   : nullptr;
            if (core) {
                TVfcAutoRef<TVfcEditor> hold(core);
                for (const char* letter : {"1", "a", "A", "Я"}) {
                    std::string text;
                    for (std::size_t i = 0; i < BeyondEveryField; ++i) text += letter;
                    if (!Refuses(*core, text)) unbounded.insert(where + " (" + letter + ")");
                }
            }
            try {
                VfcInTransaction(client, [&] { editor->AssignValue(TVfcDataAccessorString::FromValue(std::string("1"))); });
                const std::string now = attribute->Read(instance).ToText(vfcTextDisplay);
                const auto shown = kShownAs.find(where);
                if (now != (shown == kShownAs.end() ? "1" : shown->second))
                    refused.insert(where + " holds \"" + now + "\"");
            } catch (const Exception& e) {
                // A clear refusal of "1" is a rule of the field's, not a dead field.
                if (std::string(e.what()).find("Assertion failure") != std::string::npos)
                    refused.insert(where + ": " + e.what());
            }
            InPresentation([&] { editor.reset(); });
        }
    }
    std::string list;
    for (const std::string& s : typedWithoutEditor) list += s + "\n";
    EXPECT_EQ(list, "") << "texts typed though nothing gives them an editor";
    list.clear();
    for (const std::string& s : unbounded) list += s + "\n";
    EXPECT_EQ(list, "") << "texts whose editor takes more than any image keeps";
    list.clear();
    for (const std::string& s : refused) list += s + "\n";
    EXPECT_EQ(list, "") << "texts that lost what was typed";
}

// Each family a test of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Families, CardEditors, ::testing::ValuesIn(Offered), TOfferedTypeName());

} // namespace
} // namespace Vek::Testing
