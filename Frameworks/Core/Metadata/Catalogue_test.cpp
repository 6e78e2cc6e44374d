/*
 * Exercises the metadata catalogue from class registration to message text, using the shared store
 * model and a few tiny local classes. The tests register classes, call Build to link them into
 * parent chains, then read attributes, snapshots, qualifiers, editors and validation messages back
 * through the linked metadata. A test that needs a class of its own builds a private catalogue,
 * while the fixture tests each get a fresh ready-made one whose classes they may alter. A
 * container that counts change notices stands in as the client, so a test can tell a real write
 * from a skipped one.
 */
#include "Frameworks/Core/Metadata/Catalogue.h"

#include <gtest/gtest.h>
#include <set>
#include <string_view>
#include <tuple>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Data/Variant.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Metadata/ValidationText.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Testing/StoreModel.h"

namespace Vek {
namespace {

using Testing::TTestGroup;
using Testing::TTestItem;
using Testing::TTestSubItem;

// Reduces an attribute list to its names in list order, so one comparison checks both membership
// and position and a failure prints readable text.
std::vector<std::string> Names(const TVfcMetadataClass::TAttributeList& list)
{
    std::vector<std::string> names;
    for (const TVfcMetadataAttribute* a : list) names.push_back(a->Name());
    return names;
}

TEST(MetadataCatalogue, SubclassRegisteredBeforeItsParentLinksAndListsInheritedAttributesFirst)
{
    TVfcMetadataCatalogue catalogue;
    // The subclass goes in before its parent on purpose: linking has to find the parent by class,
    // not rely on registration order.
    TTestSubItem::RegisterMetadata(catalogue);
    TTestGroup::RegisterMetadata(catalogue);
    TTestItem::RegisterMetadata(catalogue);
    catalogue.Build();
    catalogue.Build();  // harmless

    TVfcMetadataClass* sub = catalogue.GetMetadataByInstanceClass(&TTestSubItem::StaticClassInfo());
    TVfcMetadataClass* item = catalogue.GetMetadataByInstanceClass(&TTestItem::StaticClassInfo());
    EXPECT_EQ(sub->Parent(), item);
    // The lookup raises for an unregistered class, so this line also requires the catalogue to
    // hold an entry for TObject.
    EXPECT_EQ(item->Parent(), catalogue.GetMetadataByInstanceClass(&TObject::StaticClassInfo()));
    // TTestItem has a parent itself and is still the family root, so the root is not simply the
    // last class of the parent chain.
    EXPECT_EQ(sub->FamilyRoot(), item);
    EXPECT_EQ(item->Subclasses(), std::vector<TVfcMetadataClass*>{sub});

    // The exact order matters because snapshot values are indexed by position: a parent attribute
    // must have the same index in the subclass. None of the eight is calculated, so the full and
    // stored lists agree, and the five object and three value attributes together make up the
    // whole.
    const std::vector<std::string> all{"Name", "Value", "Group", "Link", "Owner", "Part", "Extra", "Flag"};
    EXPECT_EQ(Names(sub->Attributes()), all);
    EXPECT_EQ(Names(sub->StoredAttributes()), all);
    EXPECT_EQ(Names(sub->ObjectAttributes()), (std::vector<std::string>{"Group", "Link", "Owner", "Part", "Extra"}));
    EXPECT_EQ(Names(sub->ValueAttributes()), (std::vector<std::string>{"Name", "Value", "Flag"}));
    // A snapshot of a subclass instance is read through the parent's attributes.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(sub->StoredAttributes()[i]->StoredIndex(), int(i));

    TVfcMetadataClass* byName = nullptr;
    // The all-lowercase spelling checks that class names ignore case. The assertion stops the test
    // here if nothing is found, since byName would still be nil.
    ASSERT_TRUE(catalogue.TryGetMetadataByName("ttestsubitem", byName));
    EXPECT_EQ(byName, sub);
    // The lookup goes through the subclass, so it covers inherited attributes as well as mixed
    // case.
    EXPECT_EQ(sub->GetAttributeByName("vALUE")->Caption, "Значение");
    EXPECT_EQ(item->GetAttributeByName("Group")->Caption, "Группа");  // object attributes take the target's caption
}

TEST(MetadataCatalogue, UnregisteredClassesAndNamesAreRefused)
{
    // Only the subclass is registered. Registration itself is accepted, and the absent parent
    // shows up when Build links the classes.
    TVfcMetadataCatalogue catalogue;
    TTestSubItem::RegisterMetadata(catalogue);
    // Handlers are tried in order, so the assertion handler stands before the general one: an
    // absent parent must be reported as an ordinary Exception with this text, not as a failed
    // assertion.
    try {
        catalogue.Build();
        FAIL() << "Build linked a class without its parent";
    } catch (const EAssertionFailed&) {
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot find class type TTestItem");
    }

    auto full = Testing::MakeTestCatalogue();
    EXPECT_THROW(full->GetMetadataByInstanceClass(&TVfcMetadataCatalogue::StaticClassInfo()), Exception);
    try {
        full->GetMetadataByInstanceClass(&TTestItem::StaticClassInfo())->GetAttributeByName("Nope");
        FAIL();
    } catch (const EAssertionFailed& e) {
        // An unknown attribute name, unlike an unknown class, must end in a failed assertion. Only
        // the start of the message is compared, because more text follows the opening bracket.
        EXPECT_TRUE(e.Message().starts_with("Cannot find attribute TTestItem.Nope (")) << e.Message();
    }
}

// Its single byte matches the field size of 1 given when the enumeration attribute is created.
class TMode : public TObject {
    VEK_CLASS(TMode, TObject)
public:
    std::uint8_t Mode = 0;
};

// Sixteen bits hold at most 0xFFFF, which gives the hexadecimal test its upper limit.
class TWord : public TObject {
    VEK_CLASS(TWord, TObject)
public:
    std::uint16_t Word = 0;
};

// Three equal fields, so that the change levels differ through flags alone.
class TLevels : public TObject {
    VEK_CLASS(TLevels, TObject)
public:
    std::int32_t A = 0, B = 0, C = 0;
};

class TLevelsSub : public TLevels {
    VEK_CLASS(TLevelsSub, TLevels)
public:
    std::int32_t D = 0;
};

// Shared by the two callbacks below because they are bound as plain functions and carry no data of
// their own. A test must clear it before triggering them.
std::vector<std::string> CallbackOrder;
void InitializeParent(TObject*, TObject*, bool) { CallbackOrder.push_back("parent"); }
void InitializeSub(TObject*, TObject*, bool added) { CallbackOrder.push_back(added ? "sub added" : "sub"); }
// Writes the background only; the text colour and highlight stay as the caller passed them.
void ParentAppearance(TObject*, TObject*, std::uint32_t& background, std::uint32_t&, bool&) { background = 7; }

// Collects what a validation tree reports, in order. It does not own the vector it points to, so
// both the vector and the sink have to outlive the tree.
struct TSink {
    std::vector<std::pair<std::string, TVfcInstanceState>>* Out;
    // Static, because the delegate passes the bound sink as the first argument.
    static void OnChange(TSink* sink, TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage& m,
                         TVfcInstanceState state)
    {
        sink->Out->emplace_back(m.Text, state);
    }
};

TEST(MetadataCatalogue, ChangeLevelsAndCallbacksFollowTheClassChain)
{
    TVfcMetadataCatalogue catalogue;
    // The empty delegate means no attribute registration runs during Build; this test adds its
    // attributes by hand afterwards.
    TVfcMetadataClass* sub = TVfcMetadataClass::Create(catalogue, {}, TLevelsSub::StaticClassInfo(), 0);
    TVfcMetadataClass* parent =
        TVfcMetadataClass::Create(catalogue, {}, TLevels::StaticClassInfo(), vfcMetaClassFamilyRoot | vfcMetaClassPlainLevel3);
    parent->InitializeCallback = TVfcInstanceInitializeEvent::FromFunction<&InitializeParent>();
    parent->AppearanceCallback = TVfcInstanceAppearanceEvent::FromFunction<&ParentAppearance>();
    sub->InitializeCallback = TVfcInstanceInitializeEvent::FromFunction<&InitializeSub>();
    // Build must come before the attributes are created. A new attribute joins its class and the
    // descendants linked by then, and the subclass needs the parent's level 3 flag before D gets
    // its level.
    catalogue.Build();
    EXPECT_TRUE(sub->Flags() & vfcMetaClassPlainLevel3);  // taken over from the parent

    struct TCase {
        TVfcMetadataClass* Class;
        std::unique_ptr<TVfcMetadataAttributeAccessor> Accessor;
        std::uint32_t Flags;
        std::uint8_t Level;
    };
    // The class flag raises plain attributes to level 3, so A and D, which have no flags, get 3.
    // An explicit level flag on the attribute wins over it: B gets 2 and C gets 1. D also shows
    // that the flag counts in the subclass.
    TCase cases[] = {
        {parent, TVfcMetadataAttributeAccessorField<&TLevels::A>::Create(), 0, 3},
        {parent, TVfcMetadataAttributeAccessorField<&TLevels::B>::Create(), vfcAttrLevel2, 2},
        {parent, TVfcMetadataAttributeAccessorField<&TLevels::C>::Create(), vfcAttrLevel1, 1},
        {sub, TVfcMetadataAttributeAccessorField<&TLevelsSub::D>::Create(), 0, 3},
    };
    int n = 0;
    for (TCase& c : cases) {
        // The accessor is moved out of the case here, so only its flags and level may be used
        // afterwards.
        const TVfcMetadataAttribute* a = TVfcMetadataAttribute::Create(
            *c.Class, "A" + std::to_string(n++), std::move(c.Accessor), TVfcDataAccessorOrdinal32S::Class(), c.Flags);
        EXPECT_EQ(a->ChangeLevel(), c.Level) << a->Name();
    }
    TLevelsSub instance;
    // The snapshot holds zeros for all four fields and is not renewed below, so the differences
    // add up. B (level 2) and C (level 1) differ first and the larger level, 2, is answered; once
    // D (level 3) differs too, the answer is 3.
    auto copy = sub->TakeCopy(&instance);
    instance.B = 1;
    instance.C = 1;
    EXPECT_EQ(sub->GetChangeLevel(&instance, *copy), 2);
    instance.D = 1;
    EXPECT_EQ(sub->GetChangeLevel(&instance, *copy), 3);

    CallbackOrder.clear();
    // Each class sets its own callback and both must run, ancestor first, so that a subclass can
    // build on what its parent initialized.
    sub->InitializeInstance(nullptr, &instance, true);
    EXPECT_EQ(CallbackOrder, (std::vector<std::string>{"parent", "sub added"}));
    std::uint32_t background = 0, text = 0;
    bool highlight = false;
    sub->GetInstanceAppearance(nullptr, &instance, background, text, highlight);
    EXPECT_EQ(background, 7u);  // inherited
}

// A container that counts what SetValue tells it.
class TCountingContainer : public TObject {
    VEK_CLASS(TCountingContainer, TObject)
public:
    int Changes = 0;
    // Has the shape of the repository's change handler, so the container arrives as an argument
    // instead of as this. Creations and removals are not counted, which lets a test read Changes
    // as the number of effective writes.
    static void Changed(TObject* container, TObject*, TVfcInstanceState state)
    {
        if (state == vfcInstanceChanged) ++static_cast<TCountingContainer*>(container)->Changes;
    }
};

// What a class declares read by its own rules alone narrows a change's
// validation to those rules only when everything changed is so declared, and
// only in that class: a subclass's rules may read it.
TEST(MetadataCatalogue, AttributesReadByTheirOwnRulesAloneAreTheDeclaringClasssOnly)
{
    TVfcMetadataCatalogue catalogue;
    TTestGroup::RegisterMetadata(catalogue);
    // RegisterMetadata returns the class metadata, so the declaration can be made on the spot,
    // before the catalogue is built.
    TTestItem::RegisterMetadata(catalogue)->ReadByOwnRulesOnly({"Name"});
    TTestSubItem::RegisterMetadata(catalogue);
    catalogue.Build();
    const TVfcMetadataClass* item = catalogue.GetMetadataByInstanceClass(&TTestItem::StaticClassInfo());
    const TVfcMetadataClass* sub = catalogue.GetMetadataByInstanceClass(&TTestSubItem::StaticClassInfo());
    using Changed = std::set<std::string_view>;
    EXPECT_TRUE(item->ReadByOwnRulesOnly(Changed{"Name"}));
    // One undeclared name is enough to refuse the whole set: rules other than its own may read
    // Value, so every rule has to be asked again.
    EXPECT_FALSE(item->ReadByOwnRulesOnly(Changed{"Name", "Value"}));
    // "Every name is declared" would hold trivially for an empty set, so this case must be refused
    // explicitly.
    EXPECT_FALSE(item->ReadByOwnRulesOnly(Changed{})) << "nothing changed asks every rule";
    // TTestSubItem inherits the attribute Name but not the declaration about it.
    EXPECT_FALSE(sub->ReadByOwnRulesOnly(Changed{"Name"}));
}

// Gives each test its own catalogue, so captions, qualifiers and callbacks changed in one test do
// not reach the next.
class MetadataValues : public ::testing::Test {
protected:
    // Runs once for the whole suite, because the container repository is reached through static
    // calls and is not part of the fixture object.
    static void SetUpTestSuite()
    {
        TVfcContainerInfoRepository::Register(std::make_unique<TVfcContainerInfo>(
            TCountingContainer::StaticClassInfo(), nullptr, nullptr, nullptr, nullptr, &TCountingContainer::Changed));
    }
    // Members are initialized in declaration order, and Item is looked up in Catalogue, so
    // Catalogue has to stay above it.
    std::unique_ptr<TVfcMetadataCatalogue> Catalogue = Testing::MakeTestCatalogue();
    TVfcMetadataClass* Item = Catalogue->GetMetadataByInstanceClass(&TTestItem::StaticClassInfo());
    TCountingContainer Container;
};

TEST_F(MetadataValues, SetValueWritesOnlyDifferentValuesAndRefusesWrongKinds)
{
    TTestItem item;
    const TVfcMetadataAttribute* value = Item->GetAttributeByName("Value");
    value->SetValue(&Container, &item, TVfcDataAccessorOrdinal32S::FromValue(5));
    EXPECT_EQ(item.Value, 5);
    EXPECT_EQ(Container.Changes, 1);
    // The 8-bit 5 is converted to the attribute's 32-bit kind before the comparison. It then
    // equals the stored 5, so nothing is written and the count stays at 1.
    value->SetValue(&Container, &item, TVfcDataAccessorOrdinal8U::FromValue(5));  // converted, same value
    EXPECT_EQ(Container.Changes, 1);
    try {
        // The text "7" looks like a number but is still refused: SetValue checks the kind of the
        // value and does not parse strings. The error names the required and the given kind.
        value->SetValue(&Container, &item, TVfcDataAccessorString::FromValue("7"));
        FAIL();
    } catch (const EVfcMetadataAttributeValidationError& e) {
        EXPECT_STREQ(e.what(), "Неверный тип значения \"Значение\". Требуется тип: 6, тип значения: 11");
    }
    // The refusal comes before the write, so the earlier value survives.
    EXPECT_EQ(item.Value, 5);
}

TEST_F(MetadataValues, SnapshotsRecordStoredValuesAndChangeLevels)
{
    TTestGroup group;
    TTestItem item;
    item.Name = "a";
    item.Group = &group;
    auto copy = Item->TakeCopy(&item);
    EXPECT_EQ(Item->GetChangeLevel(&item, *copy), 0);
    EXPECT_EQ(Item->GetCreationLevel(&item), 2);
    item.Value = 3;
    std::unique_ptr<TVfcInstanceCopy> before;
    // Only Value differs, 0 in the copy against 3 in the instance. SyncCopy answers its level, 2,
    // writes 3 into the copy and keeps the previous state in before, which therefore still reads
    // 0.
    EXPECT_EQ(Item->SyncCopy(&item, *copy, {}, &before), 2);
    ASSERT_TRUE(before);
    EXPECT_EQ(Item->GetAttributeByName("Value")->ReadCopy(*before).ToInteger(), 0);
    EXPECT_EQ(Item->GetAttributeByName("Value")->ReadCopy(*copy).ToInteger(), 3);
    // Without a mapper the reference is copied as it is, so the snapshot points at the very same
    // group.
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(Item->GetAttributeByName("Group")->ReadCopy(*copy)), &group);

    // These changes are made after the sync, so the copy still holds 3 and "a". Restoring brings
    // back both values and answers the largest level among them.
    item.Value = 9;
    item.Name = "b";
    EXPECT_EQ(Item->RestoreFromCopy(*copy, &item), 2);
    EXPECT_EQ(item.Value, 3);
    EXPECT_EQ(item.Name, "a");
}

TEST_F(MetadataValues, EnumerationAttributeRestrictsShowsAndParsesItsCaptions)
{
    TVfcMetadataCatalogue catalogue;
    TVfcMetadataAttribute* attribute = nullptr;
    TVfcMetadataClass* c = TVfcMetadataClass::Create(catalogue, {}, TMode::StaticClassInfo(), 1);
    catalogue.Build();
    // Captions are matched to values counting from the low bound: 1 is "Один", 2 is "Два" and 3 is
    // "two". Their number has to fit the range from 1 to 3.
    attribute = TVfcMetadataAttribute::CreateEnumeration(*c, "Mode",
                                                         TVfcMetadataAttributeAccessorField<&TMode::Mode>::Create(), 1,
                                                         1, 3, {"Один", "Два", "two"});
    TMode m;
    TCountingContainer container;
    // Captions are matched ignoring case: "TWO" finds the third caption, which stands for 1 + 2 =
    // 3.
    attribute->Visualizer().AssignDisplayValue(&container, &m, TVfcDataAccessorString::FromValue("TWO"), nullptr);
    EXPECT_EQ(m.Mode, 3);
    TVfcDataContainer shown = attribute->Read(&m);
    // Visualize works in place and replaces the number in the container with its caption, so the
    // raw value is gone afterwards.
    attribute->Visualizer().Visualize(shown);
    EXPECT_EQ(TVfcDataAccessorString::GetValue(shown), "two");
    try {
        // A raw 4 is of the right kind but lies above the high bound of 3, so the range
        // restriction that came with the enumeration refuses it.
        attribute->SetValue(&container, &m, TVfcDataAccessorOrdinal8U::FromValue(4));
        FAIL();
    } catch (const EVfcMetadataAttributeValidationError& e) {
        EXPECT_STREQ(e.what(), "Значение поля выходит за границы");
    }
    // A text that matches no caption is a failed assertion, whereas the out-of-range number above
    // is a validation error.
    EXPECT_THROW(attribute->Visualizer().AssignDisplayValue(&container, &m, TVfcDataAccessorString::FromValue("x"),
                                                            nullptr),
                 EAssertionFailed);
    // The enumeration brings a lookup editor of its own, so the default editor is switched off.
    EXPECT_FALSE(attribute->UsesDefaultEditor());
    auto* editor = dynamic_cast<TVfcEditorLookup*>(attribute->GetEditor(&container, &m, *c));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetItemsText(), "Один, Два, two");
}

TEST_F(MetadataValues, IntegerVisualizerShowsAndReadsHexadecimal)
{
    TVfcMetadataCatalogue catalogue;
    TVfcMetadataClass* c = TVfcMetadataClass::Create(catalogue, {}, TWord::StaticClassInfo(), 1);
    catalogue.Build();
    // Both attributes read the same field and differ only in the visualizer's second argument, so
    // the value 10 appears as "000A" through one and as "A" through the other.
    auto* padded = TVfcMetadataAttribute::Create(*c, "Padded", TVfcMetadataAttributeAccessorField<&TWord::Word>::Create(),
                                                 TVfcDataAccessorOrdinal16U::Class(), 0,
                                                 std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false));
    auto* bare = TVfcMetadataAttribute::Create(*c, "Bare", TVfcMetadataAttributeAccessorField<&TWord::Word>::Create(),
                                               TVfcDataAccessorOrdinal16U::Class(), 0,
                                               std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, true));
    TWord w;
    w.Word = 10;
    struct TCase {
        TVfcMetadataAttribute* Attribute;
        const char* Shown;
    } cases[] = {{padded, "000A"}, {bare, "A"}};
    for (const TCase& c : cases) {
        TVfcDataContainer v = c.Attribute->Read(&w);
        c.Attribute->Visualizer().Visualize(v);
        EXPECT_EQ(TVfcDataAccessorString::GetValue(v), c.Shown);
    }
    TCountingContainer container;
    // The text is read as hexadecimal without a prefix: "1F" is 1 * 16 + 15 = 31.
    padded->Visualizer().AssignDisplayValue(&container, &w, TVfcDataAccessorString::FromValue("1F"), nullptr);
    EXPECT_EQ(w.Word, 0x1F);
    // Hexadecimal 10000 is 65536, one more than a 16-bit field can hold. The validation error
    // derives from Exception, so its handler must come first or the general one would hide it.
    try {
        padded->Visualizer().AssignDisplayValue(&container, &w, TVfcDataAccessorString::FromValue("10000"), nullptr);
        FAIL();
    } catch (const EVfcMetadataAttributeValidationError&) {
        FAIL() << "a typed-in value out of range is a plain Exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Значение поля выходит за границы");
    }
    // Text that is not a number at all raises a conversion error, a different type from the range
    // error above.
    EXPECT_THROW(padded->Visualizer().AssignDisplayValue(&container, &w, TVfcDataAccessorString::FromValue("xyz"),
                                                         nullptr),
                 EConvertError);
    // Neither refused input may disturb the value set before.
    EXPECT_EQ(w.Word, 0x1F);
}

TEST_F(MetadataValues, CalculatedAttributesNeedTheirClient)
{
    TVfcMetadataClass* users = Catalogue->GetMetadataByInstanceClass(&TVfcUser::StaticClassInfo());
    TVfcUser user;
    user.Identity = vfcUserSystem;
    const TVfcMetadataAttribute* isSystem = users->GetAttributeByName("IsSystem");
    EXPECT_TRUE(isSystem->IsCalculated());
    EXPECT_EQ(isSystem->ChangeLevel(), 1);
    // The value is worked out with the help of the client, so it has to be read with ReadFor. Read
    // has no client to pass on and ends in an assertion.
    EXPECT_TRUE(TVfcDataAccessorBoolean::GetValue(isSystem->ReadFor(&Container, &user)));
    try {
        isSystem->Read(&user);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.Message().starts_with("This method should never be called (")) << e.Message();
    }
    // A calculated attribute has no place in a snapshot, so IsSystem is absent from the stored
    // list.
    EXPECT_EQ(Names(users->StoredAttributes()), (std::vector<std::string>{"Domain", "Privilege"}));
}

// Qualifiers declared in a subclass copy the inherited set; the parent's set is untouched.
TEST_F(MetadataValues, QualifierSetsAreCopiedIntoTheSubclassThatDeclaresOne)
{
    TVfcMetadataClass* sub = Catalogue->GetMetadataByInstanceClass(&TTestSubItem::StaticClassInfo());
    const TVfcMetadataAttribute* value = Item->GetAttributeByName("Value");
    auto* r1 = TVfcMetadataAttributeRestrictionInteger::Create(*value, *Item, 0, 100);
    auto* v1 = TVfcMetadataAttributeValidation::Create(*value, *Item, {});
    // As long as the subclass declares nothing of its own, both classes answer the very same set
    // object.
    EXPECT_EQ(sub->GetQualifiers(value), Item->GetQualifiers(value));
    // This first declaration in the subclass gives it its own set, starting with the inherited r1
    // and v1. The parent's v3, created next, still has to reach that set.
    auto* v2 = TVfcMetadataAttributeValidation::Create(*value, *sub, {});
    auto* v3 = TVfcMetadataAttributeValidation::Create(*value, *Item, {});

    // The sets are fetched only after all qualifiers exist, because the subclass's pointer changes
    // once it gets its own set.
    TVfcMetadataAttributeQualifiers* parentSet = Item->GetQualifiers(value);
    TVfcMetadataAttributeQualifiers* subSet = sub->GetQualifiers(value);
    ASSERT_NE(parentSet, subSet);
    EXPECT_EQ(parentSet->Restrictions, std::vector<TVfcMetadataAttributeRestriction*>{r1});
    EXPECT_EQ(parentSet->Validations, (std::vector<TVfcMetadataAttributeValidation*>{v1, v3}));
    EXPECT_EQ(subSet->Restrictions, std::vector<TVfcMetadataAttributeRestriction*>{r1});
    // The parent's later validation goes before the subclass's own.
    EXPECT_EQ(subSet->Validations, (std::vector<TVfcMetadataAttributeValidation*>{v1, v3, v2}));

    // A qualifier from an unrelated class, or one that does not fit the kind, is a programming error.
    const TVfcMetadataAttribute* name = Item->GetAttributeByName("Name");
    TVfcMetadataClass* group = Catalogue->GetMetadataByInstanceClass(&TTestGroup::StaticClassInfo());
    EXPECT_THROW(TVfcMetadataAttributeValidation::Create(*name, *group, {}), EAssertionFailed);
    try {
        // An integer range cannot judge a string, and the mismatch is caught when the qualifier is
        // created, before any value is checked. The message names the qualifier, the data kind and
        // the attribute.
        TVfcMetadataAttributeRestrictionInteger::Create(*name, *Item, 0, 1);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.Message().starts_with("TVfcMetadataAttributeRestrictionInteger is not applicable to "
                                            "TVfcDataAccessorString for attribute: TTestItem.Name ("))
            << e.Message();
    }
}

// Needs no members: its class info serves as the key under which context editors are registered.
class TContext : public TObject {
    VEK_CLASS(TContext, TObject)
};

// Answers one static object for every instance, so the callers receive a pointer they must not
// delete.
TObject* ContextOf(TObject*, TObject*)
{
    static TContext context;
    return &context;
}

// This maker and the next return different editor classes, so a test can tell from the class name
// which of them was used.
TVfcEditor* MakeStringEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*)
{
    return new TVfcEditorString(1);
}
TVfcEditor* MakeMaskedEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*)
{
    return new TVfcEditorStringMasked("[0-9]+", 0, 0);
}

TEST_F(MetadataValues, ContextEditorOfASubclassReplacesTheParentsInTheSubclassOnly)
{
    TVfcMetadataClass* sub = Catalogue->GetMetadataByInstanceClass(&TTestSubItem::StaticClassInfo());
    // Set on the parent class alone; the subclass's instances are expected to get their context
    // through it as well.
    Item->EditorContextCallback = TVfcEditorContextEvent::FromFunction<&ContextOf>();
    const TVfcMetadataAttribute* name = Item->GetAttributeByName("Name");
    TVfcMetadataAttributeEditor::Create(*name, *Item, TVfcAttributeEditorEvent::FromFunction<&MakeStringEditor>(),
                                        &TContext::StaticClassInfo());
    TVfcMetadataAttributeEditor::Create(*name, *sub, TVfcAttributeEditorEvent::FromFunction<&MakeMaskedEditor>(),
                                        &TContext::StaticClassInfo());
    TTestItem item;
    TTestSubItem subItem;
    // The auto reference keeps the new editor alive while it is examined and releases it at the
    // end of the test.
    TVfcAutoRef<TVfcEditor> parentEditor(name->GetEditor(&Container, &item, *Item));
    TVfcAutoRef<TVfcEditor> subEditor(name->GetEditor(&Container, &subItem, *sub));
    EXPECT_STREQ(parentEditor->ClassName(), "TVfcEditorString");
    EXPECT_STREQ(subEditor->ClassName(), "TVfcEditorStringMasked");
    EXPECT_FALSE(name->UsesDefaultEditor());
}

// The cast also holds for TTestSubItem instances, since that class derives from TTestItem.
bool NamedFixed(TObject*, TObject* instance) { return static_cast<TTestItem*>(instance)->Name == "fixed"; }

// A fixed attribute has no editor for the instances its rule names, neither
// the default editor nor a context one, in the declaring class and below.
TEST_F(MetadataValues, FixedAttributeOffersNoEditorForTheInstancesItsRuleNames)
{
    TVfcMetadataClass* sub = Catalogue->GetMetadataByInstanceClass(&TTestSubItem::StaticClassInfo());
    Item->EditorContextCallback = TVfcEditorContextEvent::FromFunction<&ContextOf>();
    const TVfcMetadataAttribute* name = Item->GetAttributeByName("Name");
    // Registered without a context class, unlike the subclass editor below, so the rule is tested
    // against both kinds of editor.
    TVfcMetadataAttributeEditor::Create(*name, *Item, TVfcAttributeEditorEvent::FromFunction<&MakeStringEditor>());
    TVfcMetadataAttributeEditor::Create(*name, *sub, TVfcAttributeEditorEvent::FromFunction<&MakeMaskedEditor>(),
                                        &TContext::StaticClassInfo());
    TVfcMetadataAttributeFixed::Create(*name, *Item, TVfcAttributeFixedEvent::FromFunction<&NamedFixed>());
    TTestItem open, fixed;
    TTestSubItem openSub, fixedSub;
    fixed.Name = fixedSub.Name = "fixed";
    // The first element spells out the tuple type so that the following braces can be converted to
    // it. The four rows pair an open and a fixed instance with each class.
    for (auto [instance, metaClass, expected] : {std::tuple<TTestItem*, TVfcMetadataClass*, bool>{&open, Item, false},
                                                 {&fixed, Item, true},
                                                 {&openSub, sub, false},
                                                 {&fixedSub, sub, true}}) {
        EXPECT_EQ(name->IsFixed(&Container, instance, *metaClass), expected);
        TVfcAutoRef<TVfcEditor> editor(name->GetEditor(&Container, instance, *metaClass));
        // Checks both directions: a fixed instance gets no editor, and an open one must still get
        // one.
        EXPECT_EQ(editor.Get() == nullptr, expected);
    }
    // The instance is named "fixed", but the rule belongs to Name and leaves its other attributes
    // alone.
    EXPECT_FALSE(Item->GetAttributeByName("Value")->IsFixed(&Container, &fixed, *Item));
}

TEST_F(MetadataValues, ValidationTreeReportsAndSummarisesMessages)
{
    // Declared before the tree, as is the sink, so both are destroyed after it.
    std::vector<std::pair<std::string, TVfcInstanceState>> reported;
    TSink sink{&reported};
    TVfcMetadataValidationTree tree(&Container, TVfcMetadataValidationTree::TChangeEvent::WithData<&TSink::OnChange>(&sink));

    TTestItem a, b;
    a.Name = "A";
    b.Name = "B";
    const TVfcMetadataAttribute* value = Item->GetAttributeByName("Value");
    const TVfcMetadataAttribute* name = Item->GetAttributeByName("Name");
    // A message is identified by its instance and attribute. The first call creates it, the
    // identical second one reports nothing, and the third, with the value 2, counts as a change.
    // With a's Name and b's Value that makes three messages from five calls.
    tree.AddMessage({&a, value, "мало", TVfcDataAccessorOrdinal32S::FromValue(1)});
    tree.AddMessage({&a, value, "мало", TVfcDataAccessorOrdinal32S::FromValue(1)});  // unchanged
    tree.AddMessage({&a, value, "мало", TVfcDataAccessorOrdinal32S::FromValue(2)});  // value differs
    tree.AddMessage({&a, name, "пусто", TVfcDataAccessorString::FromValue("")});
    tree.AddMessage({&b, value, "много", TVfcDataAccessorOrdinal32S::FromValue(7)});
    EXPECT_EQ(tree.MessageCount(), 3);

    // At most two messages are written out; the remaining 3 - 2 = 1 appears as a count in the last
    // line.
    const std::string text = tree.GetMessageText(2);
    // Each object named as a list shows it, never as a path of the model.
    const std::vector<std::string> possible{"Элемент A, Значение: 2 — мало", "Элемент A, Имя: пусто",
                                            "Элемент B, Значение: 7 — много"};
    std::vector<std::string> lines;
    // Splits the text at the two-character separator, hence the step of 2. The part after the last
    // separator is kept as a line too.
    for (std::string rest = text;;) {
        const auto at = rest.find("\n\r");
        if (at == std::string::npos) {
            lines.push_back(rest);
            break;
        }
        lines.push_back(rest.substr(0, at));
        rest = rest.substr(at + 2);
    }
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_NE(lines[0], lines[1]);
    // Which two messages are shown depends on the tree's order, which follows object identity and
    // may vary between runs. Any two different ones of the three are therefore accepted.
    for (int i = 0; i < 2; ++i) EXPECT_NE(std::find(possible.begin(), possible.end(), lines[i]), possible.end()) << lines[i];
    EXPECT_EQ(lines[2], "... (1)");

    tree.RemoveInstanceMessages(&a);
    // Adding a message with an empty text removes the one held for that instance and attribute,
    // which leaves the tree empty.
    tree.AddMessage({&b, value, "", {}});
    EXPECT_TRUE(tree.IsEmpty());
    const std::vector<std::pair<std::string, TVfcInstanceState>> expected{
        {"мало", vfcInstanceCreated},  {"мало", vfcInstanceChanged},   {"пусто", vfcInstanceCreated},
        {"много", vfcInstanceCreated}, {"пусто", vfcInstanceDestroyed}, {"мало", vfcInstanceDestroyed},
        {"много", vfcInstanceDestroyed}};
    // Removal order within one instance follows the tree (by attribute identity), last first.
    ASSERT_EQ(reported.size(), expected.size());
    EXPECT_EQ(reported[0], expected[0]);
    EXPECT_EQ(reported[1], expected[1]);
    EXPECT_EQ(reported[6], expected[6]);
    // Removing a's messages reports both in an order the test cannot know, so only their state is
    // compared.
    EXPECT_EQ(reported[4].second, vfcInstanceDestroyed);
    EXPECT_EQ(reported[5].second, vfcInstanceDestroyed);
}

// An object is named once, as its list shows it, and the value stands
// plainly between the field and the message.
TEST_F(MetadataValues, AMessageNamesItsObjectOnceAndItsValuePlainly)
{
    // The rows show how caption and name combine. A caption already ending in "Alpha" does not
    // repeat it; the closing "SIM" gives way to "SIM1", which begins with it; "1A" is appended to
    // its caption; "Склад" stands alone; and without a name the caption remains.
    const struct {
        const char* ClassCaption;
        const char* Own;
        const char* Named;
    } cases[] = {
        {"Настройки устройства Alpha", "Alpha", "Настройки устройства Alpha"},
        {"Настройки SIM", "SIM1", "Настройки SIM1"},
        {"Аккаунт", "1A", "Аккаунт 1A"},
        {"Элемент", "Склад", "Склад"},
        {"Элемент", "", "Элемент"},
    };
    for (const auto& c : cases) {
        Item->Caption = c.ClassCaption;
        TTestItem item;
        item.Name = c.Own;
        EXPECT_EQ(VfcValidationObjectName(*Catalogue, &item), c.Named) << c.ClassCaption << " / " << c.Own;
    }

    Item->Caption = "Настройки устройства Alpha";
    TTestItem panel;
    panel.Name = "Alpha";
    const TVfcMetadataAttribute* value = Item->GetAttributeByName("Value");
    // The value to show is passed as ready text, while the message's own value stays empty. With
    // an empty text, as in the next check, the dash is dropped along with the value.
    EXPECT_EQ(VfcValidationLine(&Container, {&panel, value, "много", {}}, "4 ч 15 мин"),
              "Настройки устройства Alpha, Значение: 4 ч 15 мин — много");
    EXPECT_EQ(VfcValidationLine(&Container, {&panel, value, "пусто", {}}, ""),
              "Настройки устройства Alpha, Значение: пусто");
}

// What an out-of-bounds message adds: the values the editor allows, as its
// editor shows them.
TEST(ValidationText, AnEditorTellsTheValuesItAllows)
{
    // Builds an editor from closed intervals; the value type chooses the notation, 0 for decimal
    // and 1 for hexadecimal in the cases below.
    const auto line = [](std::uint8_t valueType, std::initializer_list<std::pair<std::int32_t, std::int32_t>> spans) {
        TVfcAutoRef<TVfcEditorIntegerLine> editor(new TVfcEditorIntegerLine(valueType));
        for (const auto& [low, high] : spans) editor->Line.AddInterval(low, high);
        return VfcEditorAllowedText(editor.Get());
    };
    const auto seconds = [](std::uint16_t n) { return TVfcDuration::Create(n, TVfcDurationUnits::Seconds); };
    // Each bound has its own type, so one side can be open. A duration given beside vfcBoundNone
    // is a mere placeholder.
    const auto duration = [](std::uint8_t minType, TVfcDuration min, std::uint8_t maxType, TVfcDuration max) {
        TVfcAutoRef<TVfcEditorDuration> editor(new TVfcEditorDuration(minType, min, maxType, max));
        return VfcEditorAllowedText(editor.Get());
    };
    struct TCase {
        const char* Name;
        std::string Told;
        std::string Expected;
    };
    // Two ranges are listed one by one, but four are drawn together from the first low to the last
    // high, with a remark that some values are taken: here 0x20, 0x30 and 0x40 are the gaps.
    // Durations are split into units, so 255 s becomes 4 * 60 + 15, "4 мин 15 с". Inclusive bounds
    // read "от" and "до", exclusive ones "больше" and "меньше".
    const TCase cases[] = {
        {"a range", line(0, {{1, 16}}), "от 1 до 16"},
        {"a hexadecimal range", line(1, {{1, 0xFFFE}}), "от 1 до FFFE"},
        {"one value", line(0, {{5, 5}}), "5"},
        {"a few ranges", line(0, {{1, 4}, {10, 20}}), "от 1 до 4, от 10 до 20"},
        {"a range with values taken", line(1, {{1, 0x1F}, {0x21, 0x2F}, {0x31, 0x3F}, {0x41, 0xFFFE}}),
         "от 1 до FFFE, кроме занятых"},
        {"nothing allowed", line(0, {}), ""},
        {"durations", duration(vfcBoundInclusive, seconds(3), vfcBoundInclusive, seconds(255)), "от 3 с до 4 мин 15 с"},
        {"a lower bound only", duration(vfcBoundInclusive, seconds(0), vfcBoundNone, {}), "от 0 с"},
        {"exclusive bounds", duration(vfcBoundExclusive, seconds(1), vfcBoundExclusive, seconds(10)),
         "больше 1 с, меньше 10 с"},
        {"no bounds", duration(vfcBoundNone, {}, vfcBoundNone, {}), ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(c.Told, c.Expected) << c.Name;
    TVfcAutoRef<TVfcEditor> plain(new TVfcEditorString());
    EXPECT_EQ(VfcEditorAllowedText(plain.Get()), "") << "an editor without bounds";
}

} // namespace
} // namespace Vek
