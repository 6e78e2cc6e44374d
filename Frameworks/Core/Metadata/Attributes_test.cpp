/*
 * Tests how one-line attribute declarations turn into metadata: the data accessor picked for a
 * member, caption fallbacks, setters, editors and enumerations. Two small classes declare their
 * attributes in RegisterAttributes; the fixture registers both in a fresh catalogue and then
 * builds it, which is when those declarations run. The tests look attributes up by name and apply
 * them to a plain instance on the stack.
 */
#include "Frameworks/Core/Metadata/Attributes.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/Containers/Editors.h"

namespace Vek {
namespace {

class TAtTarget : public TObject {
    VEK_CLASS(TAtTarget, TObject)
public:
    static void RegisterAttributes(TVfcMetadataClass*) {}
};

class TAtThing : public TObject {
    VEK_CLASS(TAtThing, TObject)
public:
    bool Enabled = false;
    std::uint16_t Account = 0;
    std::int32_t Delay = 0;
    double Issued = 0;
    std::string Name;
    std::uint8_t Mode = 0;
    bool Armed = false;
    TAtTarget* Target = nullptr;
    // Counts setter calls, so a test can tell a write through WriteDelay from a direct write to
    // Delay.
    std::int32_t Written = 0;

    void WriteDelay(TObject*, const TVfcDataContainer& value)
    {
        Delay = value.ToInteger();
        ++Written;
    }
    // Has no field behind it: the value is worked out at each read, so a Delay of 7 reads as 14.
    void ReadTwice(TObject*, TVfcDataContainer& value) { value = TVfcDataAccessorOrdinal32S::FromValue(2 * Delay); }

    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        using T = TAtThing;
        VfcAttribute<&T::Enabled>(*c, "Enabled", "Включено");
        VfcAttribute<&T::Account>(*c, "Account", "Аккаунт", {.Editor = TVfcEditorIntegerLine::CreateRange(0, 100)});
        VfcAttribute<&T::Delay, &T::WriteDelay>(*c, "Delay", "Задержка");
        // The member is a plain double, so the date accessor has to be named here.
        VfcAttribute<&T::Issued>(*c, "Issued", "Дата", {.Data = TVfcDataAccessorDateTime::Class()});
        VfcAttribute<&T::Name>(*c, "Name", "");
        // Captions are numbered from Low: 1 is a, 2 is b, 3 is c, and 0 is out of range.
        VfcAttribute<&T::Mode>(*c, "Mode", "Режим", {.Captions = {"a", "b", "c"}, .Low = 1});
        VfcAttribute<&T::Armed>(*c, "Armed", "Взято", {.Captions = {"нет", "да"}});
        // The reference needs TAtTarget to be registered in the same catalogue.
        VfcAttribute<&T::Target>(*c, "Target", "", {.Reference = vfcRefOwnedClear});
        VfcCalculatedAttribute<std::int32_t, &T::ReadTwice>(*c, "Twice", "Дважды");
    }
};

struct MetadataAttributes : ::testing::Test {
    MetadataAttributes()
    {
        // The caption is set before Build because the Target attribute copies it when the
        // registration callbacks run.
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&TAtTarget::RegisterAttributes>(),
                                  TAtTarget::StaticClassInfo(), 0)
            ->Caption = "Цель";
        Thing = TVfcMetadataClass::Create(
            catalogue, TVfcMetadataRegistrationEvent::FromFunction<&TAtThing::RegisterAttributes>(),
            TAtThing::StaticClassInfo(), 0);
        // RegisterAttributes runs in here; before this call the lookups in A would find nothing.
        catalogue.Build();
    }
    TVfcMetadataAttribute* A(const char* name) const { return Thing->GetAttributeByName(name); }

    TVfcMetadataCatalogue catalogue;
    // Borrowed from the catalogue, which owns the class.
    TVfcMetadataClass* Thing = nullptr;
};

} // namespace

TEST_F(MetadataAttributes, TheKindFollowsTheMembersTypeUnlessTheOptionsSayOtherwise)
{
    EXPECT_EQ(A("Enabled")->DataAccessor(), TVfcDataAccessorBoolean::Class());
    EXPECT_EQ(A("Account")->DataAccessor(), TVfcDataAccessorOrdinal16U::Class());
    EXPECT_EQ(A("Delay")->DataAccessor(), TVfcDataAccessorOrdinal32S::Class());
    EXPECT_EQ(A("Issued")->DataAccessor(), TVfcDataAccessorDateTime::Class());
    EXPECT_EQ(A("Name")->DataAccessor(), TVfcDataAccessorString::Class());
    EXPECT_EQ(A("Twice")->DataAccessor(), TVfcDataAccessorOrdinal32S::Class());
    EXPECT_TRUE(A("Twice")->IsCalculated());
    EXPECT_EQ(A("Account")->Caption, "Аккаунт");
    EXPECT_EQ(A("Name")->Caption, "Name");  // no caption: the name

    // Stops the test before the cast below if the attribute is not an object attribute.
    ASSERT_TRUE(A("Target")->IsObject());
    auto* target = static_cast<TVfcMetadataObjectAttribute*>(A("Target"));
    EXPECT_EQ(&target->TargetClass().InstanceClass(), &TAtTarget::StaticClassInfo());
    EXPECT_EQ(target->ReferenceKind(), vfcRefOwnedClear);
    EXPECT_EQ(target->Caption, "Цель");  // no caption of its own: the target's
}

TEST_F(MetadataAttributes, SettersEditorsAndEnumerationsAreDeclaredInTheSameLine)
{
    TAtThing thing;
    // The setter receives every change.
    A("Delay")->SetValue(nullptr, &thing, TVfcDataAccessorOrdinal32S::FromValue(7));
    EXPECT_EQ(thing.Delay, 7);
    EXPECT_EQ(thing.Written, 1);
    // A Boolean gets its check box, a named editor replaces the default one.
    EXPECT_NE(A("Enabled")->GetEditor(nullptr, &thing, *Thing), nullptr);
    TVfcEditor* account = A("Account")->GetEditor(nullptr, &thing, *Thing);
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(account->Is<TVfcEditorIntegerLine>());
    // A plain string declared without an editor has none, so null is the expected answer.
    EXPECT_EQ(A("Name")->GetEditor(nullptr, &thing, *Thing), nullptr);
    // Captions make an enumeration from Low, restricted to its range.
    EXPECT_EQ(A("Mode")->CheckValue(nullptr, &thing, TVfcDataAccessorOrdinal8U::FromValue(3)).ToInteger(), 3);
    EXPECT_THROW(A("Mode")->CheckValue(nullptr, &thing, TVfcDataAccessorOrdinal8U::FromValue(0)),
                 EVfcMetadataAttributeValidationError);
    // Visualize works in place: the number 2 goes in and its caption comes out in the same
    // container.
    TVfcDataContainer shown = TVfcDataAccessorOrdinal8U::FromValue(2);
    A("Mode")->Visualizer().Visualize(shown);
    EXPECT_EQ(TVfcDataAccessorString::GetValue(shown), "b");
    EXPECT_EQ(A("Armed")->DataAccessor(), TVfcDataAccessorBoolean::Class());
    EXPECT_TRUE(A("Armed")->GetEditor(nullptr, &thing, *Thing)->Is<TVfcEditorLookup>());
}

} // namespace Vek
