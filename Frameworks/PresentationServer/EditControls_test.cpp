/*
 * Exercises edit controls and static texts from both ends of the stores. The fixture's form hosts
 * the controls; tests change devices through the domain client, or act as the user by writing
 * through the Renderer client, and then compare domain objects, model values and heard
 * notifications. Counts of model objects before and after show whether controls, descriptors and
 * events are cleaned up. Changes made on the server side run inside a Server transaction.
 */
#include "Frameworks/PresentationServer/EditControls.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Pages.h"
#include "Frameworks/PresentationServer/PresentationFixture_test.h"

namespace Vek {
namespace {

using Testing::TTestDevice;

// Device has Parent as its parent, so "$.[Name]" gives a path within one object and
// "$.[Parent].[Name]" one that crosses a reference.
class EditControls : public Testing::PresentationFixture {
protected:
    void SetUp() override
    {
        Form = MakeMainForm(DomainClient);
        Parent = AddDevice("Пульт");
        Device = AddDevice("Датчик", Parent);
    }
    // Freeing the form deletes model objects, which calls for a transaction. A test that has
    // already freed it leaves an empty pointer, and the reset does nothing.
    void TearDown() override { VfcInTransaction(Server, [&] { Form.reset(); }); }

    TTestDevice* AddDevice(const char* name, TTestDevice* parent = nullptr)
    {
        auto device = std::make_unique<TTestDevice>();
        device->Name = name;
        device->Parent = parent;
        return AddDomain(DomainClient, std::move(device));
    }
    // An edit control hosted by the form, which owns it.
    TVpsEditControl* Show(TObject* instance, const char* path)
    {
        return VfcInTransaction(Server, [&] {
            auto control = std::make_unique<TVpsEditControl>(*Form->Application(), instance, path, false, true);
            // The raw pointer is taken before ownership moves to the form. It is good only until
            // the form drops the control or the shown instance is deleted.
            TVpsEditControl* raw = control.get();
            Form->SetChild(std::move(control));
            return raw;
        });
    }
    // Plays the user: the value is written through Renderer rather than Server, so the control
    // hears it as input and carries it to the domain.
    void Type(TVpsEditControl* control, TVfcDataContainer value)
    {
        VfcInTransaction(Renderer, [&] {
            control->Model()->Value = std::move(value);
            Renderer.UpdateInstance(control->Model());
        });
    }
    static std::string Text(const TVfcDataContainer& value) { return value.ToText(); }
    static TVfcDataContainer Typed(const char* text) { return TVfcDataAccessorString::FromValue(std::string(text)); }

    std::unique_ptr<TVpsMainForm> Form;
    TTestDevice* Parent = nullptr;
    TTestDevice* Device = nullptr;
};

TEST_F(EditControls, ShowsTheAttributeAndWritesTheUsersValueBackInADomainTransaction)
{
    TVpsEditControl* name = Show(Device, "$.[Name]");
    TVfpEditControl* model = name->Model();
    EXPECT_EQ(Text(model->Value), "Датчик");
    EXPECT_TRUE(model->OccupyRestSpace);
    ASSERT_TRUE(model->Editor && model->Editor->Is<TVfpEditorString>());
    EXPECT_EQ(static_cast<TVfpEditorString*>(model->Editor)->Emptyness, TVfpEditorString::NotEmpty);

    Testing::THeard domain;
    // Listening starts after the control is made, so the counts below cover only what follows.
    domain.Listen(DomainClient, 3);
    Type(name, Typed("Извещатель"));
    EXPECT_EQ(Device->Name, "Извещатель");
    EXPECT_EQ(domain.Count(Device, vfcInstanceChanged), 1);

    // The server's own refresh writes the model but nothing goes back.
    VfcInTransaction(DomainClient, [&] {
        Device->Name = "Датчик 2";
        DomainClient.UpdateInstance(Device);
    });
    EXPECT_EQ(Text(model->Value), "Датчик 2");
    EXPECT_EQ(Device->Name, "Датчик 2");
    // One change came from typing and one from the update just made. A refresh that wrote back to
    // the domain would make it three.
    EXPECT_EQ(domain.Count(Device, vfcInstanceChanged), 2);

    // Key presses are consumed without any other effect.
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpKeyPressEvent>(model, false, false, false, 13, "Датчик 2", 3));
    });
    EXPECT_EQ(CountModel(TVfpKeyPressEvent::StaticClassInfo()), 0u);
    // Still two: the key press was removed from the store without touching the device.
    EXPECT_EQ(domain.Count(Device, vfcInstanceChanged), 2);
}

TEST_F(EditControls, AnEnumerationIsShownAndTypedByItsName)
{
    TVpsEditControl* mode = Show(Device, "$.[Mode]");
    EXPECT_EQ(Text(mode->Model()->Value), "Выключен");
    EXPECT_TRUE(mode->Model()->Editor->Is<TVfpEditorLookup>());
    Type(mode, Typed("Тревога"));
    // The control deals in names while the attribute holds a number: typing "Тревога" stores 2.
    EXPECT_EQ(Device->Mode, 2);
    EXPECT_EQ(Text(mode->Model()->Value), "Тревога");
}

TEST_F(EditControls, ChangingAnObjectOnThePathRefreshesAndAnUnrelatedChangeEvaluatesNothing)
{
    TVpsEditControl* parentName = Show(Device, "$.[Parent].[Name]");
    EXPECT_EQ(Text(parentName->Model()->Value), "Пульт");
    // Added before listening begins, and not on the path, which runs from Device to Parent.
    // Renaming it must therefore leave the model alone, until Device is pointed at it further
    // down.
    TTestDevice* other = AddDevice("Клавиатура");

    Testing::THeard renderer;
    renderer.Listen(Renderer, 2);
    VfcInTransaction(DomainClient, [&] {
        other->Name = "Клавиатура 2";
        DomainClient.UpdateInstance(other);
    });
    EXPECT_EQ(renderer.Count(parentName->Model(), vfcInstanceChanged), 0);

    VfcInTransaction(DomainClient, [&] {
        Parent->Name = "Пульт 2";
        DomainClient.UpdateInstance(Parent);
    });
    EXPECT_EQ(Text(parentName->Model()->Value), "Пульт 2");
    // Exactly one notification, for the renaming of Parent; the unrelated renaming added none.
    EXPECT_EQ(renderer.Count(parentName->Model(), vfcInstanceChanged), 1);

    // The path now leads elsewhere: the control follows, and typing writes
    // the object the path reaches now.
    VfcInTransaction(DomainClient, [&] {
        Device->Parent = other;
        DomainClient.UpdateInstance(Device);
    });
    EXPECT_EQ(Text(parentName->Model()->Value), "Клавиатура 2");
    // The editor was made for Parent. Typing works on the new object because OnModelChanged finds
    // the holder again and rebinds the editor before assigning, so Parent keeps "Пульт 2".
    Type(parentName, Typed("Клавиатура 3"));
    EXPECT_EQ(other->Name, "Клавиатура 3");
    EXPECT_EQ(Parent->Name, "Пульт 2");
}

TEST_F(EditControls, AFailingValidationIsReportedWithItsMessage)
{
    // Declared ahead of the validating client, whose change event is bound to it, so it outlives
    // that client. Messages reported as destroyed are left out, which keeps the list to those that
    // appeared or changed.
    struct TMessages {
        std::vector<std::string> Texts;
        void On(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage& m, TVfcInstanceState state)
        {
            if (state != vfcInstanceDestroyed) Texts.push_back(m.Text);
        }
    } messages;
    TVfcStorageClient validating(Domain, 0, Current->CoreUser, nullptr,
                                 TVfcMetadataValidationTree::TChangeEvent::Bind<&TMessages::On>(&messages));
    // The control writes through the domain client of its form's application, so a second form on
    // the validating client is needed to have the typing validated.
    auto form = MakeMainForm(validating);
    TVpsEditControl* name = VfcInTransaction(Server, [&] {
        form->SetChild(std::make_unique<TVpsEditControl>(*form->Application(), Device, "$.[Name]", false, false));
        return static_cast<TVpsEditControl*>(form->Child());
    });
    Type(name, Typed(""));
    // Validation reports but does not refuse: the empty name reaches the device and the message
    // comes as well.
    EXPECT_EQ(Device->Name, "");
    EXPECT_EQ(messages.Texts, (std::vector<std::string>{"Значение поля не может быть пустым"}));
    // TearDown frees only the fixture's form; this one needs its own transaction, while the
    // validating client still exists.
    VfcInTransaction(Server, [&] { form.reset(); });
}

TEST_F(EditControls, RemovingTheInstanceFreesTheControlAndAFreedFormLeavesNoModelObjects)
{
    const std::size_t before = CountModel(TVfpObject::StaticClassInfo());
    VfcInTransaction(Server, [&] {
        auto splitter = std::make_unique<TVpsSplitter>(*Form->Application(), TVfpSplitter::Stacked,
                                                       TVfpSplitter::FirstFixed, true);
        splitter->SetFirstControl(
            std::make_unique<TVpsEditControl>(*Form->Application(), Device, "$.[Name]", false, false));
        splitter->SetSecondControl(
            std::make_unique<TVpsEditControl>(*Form->Application(), Device, "$.[Mode]", true, false));
        Form->SetChild(std::move(splitter));
    });
    auto* splitter = static_cast<TVpsSplitter*>(Form->Child());
    // Two controls, each with a descriptor; the lookup adds its three choices.
    EXPECT_EQ(CountModel(TVfpObject::StaticClassInfo()), before + 1 + 2 + 2 + 3);

    // Each control hears that its instance is gone and frees itself, and the splitter's slots
    // become empty. Of the eight added objects seven go, leaving the splitter.
    VfcInTransaction(DomainClient, [&] { DomainClient.DeleteInstance(Device); });
    EXPECT_EQ(splitter->FirstControl(), nullptr);
    EXPECT_EQ(splitter->SecondControl(), nullptr);
    EXPECT_EQ(CountModel(TVfpObject::StaticClassInfo()), before + 1);
    EXPECT_EQ(CountModel(TVfpEditor::StaticClassInfo()), 0u);

    // A form freed with its edit controls takes every model object along.
    TTestDevice* again = AddDevice("Сирена");
    VfcInTransaction(Server, [&] {
        splitter->SetFirstControl(
            std::make_unique<TVpsEditControl>(*Form->Application(), again, "$.[Mode]", false, false));
        Form.reset();
    });
    // Zero rather than the earlier count, because the form's own model objects, included in that
    // count, go too.
    EXPECT_EQ(CountModel(TVfpObject::StaticClassInfo()), 0u);
}

TEST_F(EditControls, AnExpressionThatIsNoEditableAttributePathIsRefusedAndChangesNothing)
{
    const std::size_t before = CountModel(TVfpObject::StaticClassInfo());
    // Assertion tells how each text must fail. The first two are refused while parsing. The last
    // two parse, but "$" is no attribute expression and "$.[Parent]" gets no editor, so an
    // assertion stops them.
    const struct {
        const char* Text;
        bool Assertion;
    } refused[] = {
        {"$.[Name", false},          // does not parse
        {"$.[Nothing]", false},      // no such attribute
        {"$", true},                 // not an attribute
        {"$.[Parent]", true},        // an attribute without core editor
    };
    for (const auto& c : refused) {
        try {
            Show(Device, c.Text);
            ADD_FAILURE() << c.Text;
        } catch (const EAssertionFailed&) {
            EXPECT_TRUE(c.Assertion) << c.Text;
        } catch (const Exception&) {
            EXPECT_FALSE(c.Assertion) << c.Text;
        }
        // The failure comes before the model control is inserted, and the exception must also
        // leave no server transaction open.
        EXPECT_EQ(CountModel(TVfpObject::StaticClassInfo()), before) << c.Text;
        EXPECT_EQ(Server.Depth(), 0);
    }
}

TEST_F(EditControls, AStaticTextAnswersClicksExactlyWhileItHasAHandler)
{
    auto* text = VfcInTransaction(Server, [&] {
        Form->SetChild(std::make_unique<TVpsStaticText>(*Form->Application(), "Первая\nВторая", TVfpStaticText::Warning));
        return static_cast<TVpsStaticText*>(Form->Child());
    });
    // A new text has no handler, so it starts read-only.
    EXPECT_TRUE(text->Model()->ReadOnly);
    struct TClicks {
        std::vector<std::int32_t> Lines;
        void On(std::int32_t line) { Lines.push_back(line); }
    } clicks;
    VfcInTransaction(Server, [&] { text->SetOnClick(TVpsStaticText::TClickEvent::Bind<&TClicks::On>(&clicks)); });
    EXPECT_FALSE(text->Model()->ReadOnly);
    VfcInTransaction(Renderer, [&] {
        Renderer.AddInstance(std::make_unique<TVfpStaticTextClickEvent>(text->Model(), 1));
    });
    // The index given in the event reaches the handler unchanged, and the event itself is
    // consumed.
    EXPECT_EQ(clicks.Lines, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(CountModel(TVfpStaticTextClickEvent::StaticClassInfo()), 0u);
    // An empty delegate makes the text read-only again. It also drops the binding to the local
    // clicks, which ends with this test while the text lives on until TearDown.
    VfcInTransaction(Server, [&] { text->SetOnClick({}); });
    EXPECT_TRUE(text->Model()->ReadOnly);
}

} // namespace
} // namespace Vek
