#pragma once
// What the radio panels' texts keep, as typed tests over a family record F
// (instantiate WirelessPaneTexts with it): the record of the radio panes'
// shared tests (Presentation/So/WirelessPaneTests_test.h), of which these
// need Pane, Controller, Panel, User, UserForm, Group, TypeId and Register().
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Frameworks/Core/Containers/Editors.h"
#include "Native/Conventional/Application/Wireless.h"
#include "Presentation/So/WirelessPaneTests_test.h"

namespace Vek::Testing {

template <class F>
class WirelessPaneTexts : public WirelessPane<F> {
protected:
    // The names the panel's code page says it cannot hold, each quoted in
    // its one message; no name is refused on its own.
    std::set<std::string> NamesThePageCannotHold()
    {
        std::set<std::string> names;
        for (const TVfcMetadataValidationMessage& m : this->Pane->ValidationMessages()) {
            if (!m.Attribute) continue;
            EXPECT_NE(m.Attribute->Name(), "Name") << m.Text;
            if (m.Instance != this->Panel() || m.Attribute->Name() != "CodePage") continue;
            for (std::size_t open = m.Text.find('"'); open != std::string::npos;) {
                const std::size_t close = m.Text.find('"', open + 1);
                if (close == std::string::npos) break;
                names.insert(m.Text.substr(open + 1, close - open - 1));
                open = m.Text.find('"', close + 1);
            }
        }
        return names;
    }
    // The names of the pane's objects that hold a letter outside ASCII.
    std::set<std::string> NamesBeyondAscii()
    {
        std::set<std::string> names;
        for (TObject* o : this->C().GetInstances(TObject::StaticClassInfo())) {
            TVfcMetadataAttribute* name = nullptr;
            TVfcMetadataClass* metaClass = this->C().Catalogue().GetMetadata(o);
            if (!metaClass->TryGetAttributeByName("Name", name)) continue;
            // A name that is not typed (a special user's caption) is not the panel's to keep.
            if (name->IsFixed(&this->C(), o, *metaClass)) continue;
            const std::string text = name->Read(o).ToText(vfcTextDisplay);
            if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                names.insert(text);
        }
        return names;
    }
    void SetCodePage(std::uint8_t page)
    {
        this->Edit([&] {
            this->Panel()->CodePage = page;
            this->C().UpdateInstance(this->Panel());
        });
    }
};

TYPED_TEST_SUITE_P(WirelessPaneTexts);

// The panel writes a name's letters its code page has not as blanks ("Раздел
// 1" would come back "1"): one message on the code page names every such
// name, whether the page or the name changed last, and none is left once the
// page holds them again.
TYPED_TEST_P(WirelessPaneTexts, NamesTheCodePageCannotHoldAreNamedWhenThePageOrTheNameChanges)
{
    using F = TypeParam;
    EXPECT_EQ(this->NamesThePageCannotHold(), std::set<std::string>{});
    const std::set<std::string> cyrillic = this->NamesBeyondAscii();
    ASSERT_TRUE(cyrillic.count("Раздел 1"));
    for (std::uint8_t page : {0, 2}) {
        SCOPED_TRACE(int(page));
        this->SetCodePage(page);
        EXPECT_EQ(this->NamesThePageCannotHold(), cyrillic);
    }
    // Western letters the page holds are no cause; once the page changes to
    // one without them, they are.
    this->Edit([&] {
        typename F::Group* group = this->template ById<typename F::Group>(*this->Pane, 1);
        group->Name = "Zóna ä";
        this->C().UpdateInstance(group);
    });
    std::set<std::string> others = cyrillic;
    others.erase("Раздел 1");
    EXPECT_EQ(this->NamesThePageCannotHold(), others);
    this->SetCodePage(1);
    EXPECT_EQ(this->NamesThePageCannotHold(), std::set<std::string>{"Zóna ä"});
}

// A SIM login or password ends where the panel meets a byte 0xFF, which "я"
// is in the page it is written in: its editor refuses the letter and says
// why, and a stored one (from a file) is named by the same message.
TYPED_TEST_P(WirelessPaneTexts, ASimLoginOrPasswordRefusesTheLetterThatEndsIt)
{
    auto* sim = this->Panel()->CommunicatorGsm->Sim1;
    for (const char* name : {"Login", "Password"}) {
        TVfcMetadataClass& meta = *this->C().Catalogue().GetMetadata(sim);
        TVfcAutoRef<TVfcEditor> editor(meta.GetAttributeByName(name)->GetEditor(&this->C(), sim, meta));
        ASSERT_TRUE(editor) << name;
        std::string error;
        editor->Validate(TVfcDataAccessorString::FromValue("г.яХa"), error);
        EXPECT_EQ(error, VfhSimTextEndMessage) << name;
        editor->Validate(TVfcDataAccessorString::FromValue("г.ЯХa" + std::string(27, 'x')), error);
        EXPECT_EQ(error, "") << name;
    }
    auto simMessages = [&] {
        std::vector<std::string> texts;
        for (const TVfcMetadataValidationMessage& m : this->Pane->ValidationMessages())
            if (m.Instance == sim) texts.push_back((m.Attribute ? m.Attribute->Name() : std::string()) + ": " + m.Text);
        return texts;
    };
    EXPECT_EQ(simMessages(), std::vector<std::string>{});
    this->Edit([&] {
        sim->Login = "г.яХa";
        sim->Password = "пароль";
        this->C().UpdateInstance(sim);
    });
    EXPECT_EQ(simMessages(), (std::vector<std::string>{"Login: " + std::string(VfhSimTextEndMessage)}));
}

REGISTER_TYPED_TEST_SUITE_P(WirelessPaneTexts, NamesTheCodePageCannotHoldAreNamedWhenThePageOrTheNameChanges,
                            ASimLoginOrPasswordRefusesTheLetterThatEndsIt);


} // namespace Vek::Testing
