// Every text a family's configuration keeps can be typed: for a new
// configuration of every device "Новый" offers, each stored text attribute of
// each object gets an editor from the server, as a card's cell asks for one,
// and what is typed through it reaches the object.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <set>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/PresentationServer/Editors.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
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

TEST_P(CardEditors, EveryTextTakesWhatIsTyped)
{
    const std::uint16_t type = GetParam();
    const std::string family(GetDeviceDescriptor(type).GetModelName());
    SCOPED_TRACE(family);
    TVfhSoCaDevicePane& pane = NewPane(type);
    if (::testing::Test::HasFatalFailure()) return;
    TVfcStorageAbstractClient& client = pane.Client();
    std::set<std::string> untypable;
    std::set<std::string> refused;
    std::vector<TObject*> instances = client.GetInstances(TObject::StaticClassInfo());
    for (TObject* instance : instances) {
        TVfcMetadataClass* metaClass = client.Catalogue().GetMetadata(instance);
        if (!metaClass) continue;
        for (TVfcMetadataAttribute* attribute : metaClass->StoredAttributes()) {
            if (!attribute->DataAccessor() || attribute->DataAccessor()->GetKind() != vfcKindString) continue;
            const std::string where = std::string(instance->ClassName()) + "." + attribute->Name();
            // An editor given on purpose to no one (a context that hands out none) is the family's choice;
            // an attribute with nothing registered and no default is a field that takes no typing.
            TVfcMetadataAttributeQualifiers* set = metaClass->GetQualifiers(attribute);
            const bool registered = set && (set->DefaultEditor || !set->ContextEditors.empty());
            std::unique_ptr<TVpsEditor> editor;
            InPresentation([&] { editor = CreateServerEditorForAttribute(*pane.DetailPane(), instance, *attribute); });
            if (!editor) {
                if (!registered) untypable.insert(where);
                continue;
            }
            try {
                VfcInTransaction(client, [&] { editor->AssignValue(TVfcDataAccessorString::FromValue(std::string("1"))); });
                const std::string now = attribute->Read(instance).ToText(vfcTextDisplay);
                if (now != "1") refused.insert(where + " holds \"" + now + "\"");
            } catch (const Exception& e) {
                // A clear refusal of "1" is a rule of the field's, not a dead field.
                if (std::string(e.what()).find("Assertion failure") != std::string::npos)
                    refused.insert(where + ": " + e.what());
            }
            InPresentation([&] { editor.reset(); });
        }
    }
    std::string list;
    for (const std::string& s : untypable) list += s + "\n";
    EXPECT_EQ(list, "") << "texts that take no typing";
    list.clear();
    for (const std::string& s : refused) list += s + "\n";
    EXPECT_EQ(list, "") << "texts that lost what was typed";
}

// Each family a test of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Families, CardEditors, ::testing::ValuesIn(Offered), TOfferedTypeName());

} // namespace
} // namespace Vek::Testing
