/*
 * Tests the factory against a real in-memory store, using small classes that register their own
 * metadata. TFactoryItem covers the ordinary cases: a required reference, a value its editor can
 * correct, and a value that can be made impossible to correct. TPingPong has two values that keep
 * invalidating each other, which exercises the correction limit. The fixture builds a new
 * catalogue, store and client for each test, adds one owner in a transaction, and records the
 * states reported by a factory that is bound to it.
 */
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/MetaContainers/User.h"
#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"

namespace Vek {
namespace {

// Has no attributes; it exists only as the target of TFactoryItem's Owner reference.
class TFactoryOwner : public TObject {
    VEK_CLASS(TFactoryOwner, TObject)
public:
    static void RegisterAttributes(TVfcMetadataClass*) {}
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 1);
    }
};

// A required owner, a number from 1..16 whose editor can correct it, and a
// code whose lookup offers nothing when `Stuck` is set.
class TFactoryItem : public TObject {
    VEK_CLASS(TFactoryItem, TObject)
public:
    TFactoryOwner* Owner = nullptr;
    // Starts at 0, outside the editor's range of 1 to 16, so an instance without a preset needs
    // one correction.
    std::int32_t Number = 0;
    std::int32_t Code = 0;
    std::int32_t Initialised = 0;
    std::int32_t InitialisedAdded = 0;

    // Read each time a Code editor is made, so a test must set it before Prepare. Being static, it
    // outlives a test and is reset in SetUp.
    static inline bool Stuck = false;

    // Separate counters show which pass ran: Prepare passes false, InitializeAddedInstance passes
    // true.
    void Initialize(TObject*, bool added)
    {
        if (added) ++InitialisedAdded;
        else ++Initialised;
    }
    static TVfcEditor* CodeEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*)
    {
        auto* lookup = new TVfcEditorLookup();
        // 7 is the only value offered. With Stuck set the lookup is empty, so it has no default to
        // replace the initial 0.
        if (!Stuck) lookup->AddItem(7, "seven", 0);
        return lookup;
    }
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        // The reference is neither owned nor marked as possibly empty, so CheckRequiredReferences
        // demands a value for it.
        TVfcMetadataObjectAttribute::Create(*c, "Owner", TVfcMetadataAttributeAccessorField<&TFactoryItem::Owner>::Create(),
                                            TFactoryOwner::StaticClassInfo(), vfcRefCascadeUp);
        auto* number = TVfcMetadataAttribute::Create(
            *c, "Number", TVfcMetadataAttributeAccessorField<&TFactoryItem::Number>::Create(),
            TVfcDataAccessorOrdinal32S::Class());
        // One editor object made at registration, in contrast to Code below, whose editor comes
        // from a callback.
        TVfcMetadataAttributeEditorStatic::Create(*number, *c, TVfcEditorIntegerLine::CreateRange(1, 16));
        auto* code = TVfcMetadataAttribute::Create(*c, "Code", TVfcMetadataAttributeAccessorField<&TFactoryItem::Code>::Create(),
                                                   TVfcDataAccessorOrdinal32S::Class());
        TVfcMetadataAttributeEditor::Create(*code, *c, TVfcAttributeEditorEvent::FromFunction<&CodeEditor>());
    }
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        // The callback is set on the class that Create returns; InitializeInstance reaches
        // TFactoryItem::Initialize through it.
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 1)
            ->InitializeCallback = VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TFactoryItem::Initialize>();
    }
};

// Two values whose editors follow the instance and each demand the other
// value plus one, so every correction invalidates the other value.
class TPingPong : public TObject {
    VEK_CLASS(TPingPong, TObject)
public:
    std::int32_t X = 0;
    std::int32_t Y = 0;

    // Counts requests for a default value, in both editors together. It is static because the
    // factory creates the editors itself, and SetUp resets it.
    static inline int Corrections = 0;

    class TEditorNext : public TVfcEditorIntegerLine {
    public:
        TEditorNext(TObject* client, TObject* instance, bool forX)
            : TVfcEditorIntegerLine(0, client, instance, true), FForX(forX)
        {
            // Sets the interval at once, so the first validation already has a wanted value to
            // compare with.
            Recount();
        }
        // The previous version passed in is not needed, since Recount reads the current values
        // from the instance.
        void Refresh(TObject*) override { Recount(); }
        bool GetDefaultValue(TVfcDataContainer& value) override
        {
            // ValidateEntry asks for a default only after finding an invalid value, so each call
            // stands for one correction.
            ++Corrections;
            return TVfcEditorIntegerLine::GetDefaultValue(value);
        }

    private:
        void Recount()
        {
            auto* self = static_cast<TPingPong*>(Instance());
            // The interval holds a single number. With Y at 3, the editor for X accepts only 4,
            // and correcting X to 4 then makes the editor for Y want 5.
            const std::int32_t wanted = (FForX ? self->Y : self->X) + 1;
            BeginUpdate();
            Line.Clear();
            Line.AddInterval(wanted, wanted);
            EndUpdate();
        }
        bool FForX;
    };

    static TVfcEditor* EditorX(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
    {
        return new TEditorNext(client, instance, true);
    }
    static TVfcEditor* EditorY(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
    {
        return new TEditorNext(client, instance, false);
    }
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        auto* x = TVfcMetadataAttribute::Create(*c, "X", TVfcMetadataAttributeAccessorField<&TPingPong::X>::Create(),
                                                TVfcDataAccessorOrdinal32S::Class());
        TVfcMetadataAttributeEditor::Create(*x, *c, TVfcAttributeEditorEvent::FromFunction<&EditorX>());
        auto* y = TVfcMetadataAttribute::Create(*c, "Y", TVfcMetadataAttributeAccessorField<&TPingPong::Y>::Create(),
                                                TVfcDataAccessorOrdinal32S::Class());
        TVfcMetadataAttributeEditor::Create(*y, *c, TVfcAttributeEditorEvent::FromFunction<&EditorY>());
    }
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 1);
    }
};

std::unique_ptr<TVfcMetadataCatalogue> MakeCatalogue()
{
    auto catalogue = std::make_unique<TVfcMetadataCatalogue>();
    TVfcUser::RegisterMetadata(*catalogue);
    TFactoryOwner::RegisterMetadata(*catalogue);
    TFactoryItem::RegisterMetadata(*catalogue);
    TPingPong::RegisterMetadata(*catalogue);
    // Build comes after all classes are registered, so that references between them, such as Owner
    // to TFactoryOwner, can be resolved.
    catalogue->Build();
    return catalogue;
}

class InstanceFactory : public ::testing::Test {
public:
    void SetUp() override
    {
        // Static members carry over from one test to the next, so they are reset here.
        TFactoryItem::Stuck = false;
        TPingPong::Corrections = 0;
        // The store keeps the owner; this pointer is only borrowed and serves as a preset for the
        // Owner attribute.
        Owner = VfcInTransaction(Client, [&] { return Client.AddInstance(std::make_unique<TFactoryOwner>()); });
    }
    void CountStates(TVfcInstanceFactory* f) { States.push_back(f->State()); }

    // Declared before Client, which is built on it and so must also be destroyed first.
    TVfcStorage Store{MakeCatalogue()};
    TVfcStorageClient Client{Store};
    TFactoryOwner* Owner = nullptr;
    std::vector<std::uint8_t> States;
};

// No Owner preset is given, so Prepare stops at the reference check, after the initialiser has run
// but before any editor is set up.
TEST_F(InstanceFactory, AMissingRequiredReferenceLeavesTheInstanceIncomplete)
{
    TVfcInstanceFactory factory(&Client, TFactoryItem::StaticClassInfo());
    factory.OnStateChange = TVfcInstanceFactoryStateEvent::Bind<&InstanceFactory::CountStates>(this);
    EXPECT_EQ(factory.GetInstanceClass(), &TFactoryItem::StaticClassInfo());
    factory.Prepare();
    EXPECT_EQ(factory.State(), TVfcInstanceFactory::vfcFactoryIncomplete);
    EXPECT_EQ(States, (std::vector<std::uint8_t>{1}));
    TObject* pending = factory.PendingInstance();
    factory.Prepare();  // already prepared: nothing happens
    EXPECT_EQ(factory.PendingInstance(), pending);
    // A refused extraction changes nothing: the instance stays pending and can still be taken by
    // force below.
    EXPECT_EQ(factory.ExtractInstance(), nullptr);

    std::unique_ptr<TObject> forced = factory.ExtractInstanceForced();
    ASSERT_EQ(forced.get(), pending);
    EXPECT_EQ(static_cast<TFactoryItem*>(forced.get())->Initialised, 1);
    EXPECT_EQ(factory.State(), TVfcInstanceFactory::vfcFactoryIdle);
    EXPECT_EQ(States, (std::vector<std::uint8_t>{1, 0}));
    // Nothing is pending and the state is already idle, so the call returns nil without another
    // notification.
    EXPECT_EQ(factory.ExtractInstanceForced(), nullptr);
}

TEST_F(InstanceFactory, CorrectionsAreMadeWhilePreparingAndAgainOnceTheInstanceIsInTheStore)
{
    TVfcInstanceFactory factory(&Client, TFactoryItem::StaticClassInfo());
    // The lower-case name still finds the attribute registered as "Owner".
    factory.AddAttributeDefinition("owner", TVfcDataAccessorInstance::FromValue(Owner));
    factory.AddAttributeDefinition("Code", TVfcDataAccessorOrdinal8U::FromValue(7));  // converted to 32-bit
    factory.Prepare();
    ASSERT_EQ(factory.State(), TVfcInstanceFactory::vfcFactoryReady);
    auto* pending = static_cast<TFactoryItem*>(factory.PendingInstance());
    EXPECT_EQ(pending->Number, 1);  // the integer line's default
    EXPECT_EQ(pending->Owner, Owner);
    // Number and Code have restricted editors; Owner contributes no entry.
    EXPECT_EQ(factory.Editors().size(), 2u);

    std::unique_ptr<TObject> taken = factory.ExtractInstance();
    ASSERT_EQ(taken.get(), pending);
    EXPECT_EQ(pending->Number, 0);  // the preset and initialiser values, not the correction
    EXPECT_EQ(pending->Code, 7);
    EXPECT_TRUE(factory.Editors().empty());

    VfcInTransaction(Client, [&] {
        // The store takes ownership here, while `pending` still points at the same object and is
        // used for the checks below.
        TObject* added = Client.AddInstance(std::move(taken));
        TVfcInstanceFactory::InitializeAddedInstance(&Client, added);
    });
    // Extraction had put Number back to 0; the editor pass on the stored instance corrects it to 1
    // again, this time through the client.
    EXPECT_EQ(pending->Number, 1);
    EXPECT_EQ(pending->InitialisedAdded, 1);
    EXPECT_EQ(Store.Master().Count(), 2u);

    // The presets are not owned, so they remain in the factory and the second instance becomes
    // ready without being given them again.
    factory.Prepare();  // ready for the next one
    EXPECT_EQ(factory.State(), TVfcInstanceFactory::vfcFactoryReady);
    EXPECT_NE(factory.PendingInstance(), pending);
}

// Owner is preset, so the editors do run: Number is corrected from 0 to 1, while Code stays at 0
// with an empty lookup, which leaves exactly one invalid entry.
TEST_F(InstanceFactory, AnInvalidValueWithoutADefaultKeepsTheFactoryIncomplete)
{
    TFactoryItem::Stuck = true;
    TVfcInstanceFactory factory(&Client, TFactoryItem::StaticClassInfo());
    factory.AddAttributeDefinition("Owner", TVfcDataAccessorInstance::FromValue(Owner));
    factory.Prepare();
    EXPECT_EQ(factory.State(), TVfcInstanceFactory::vfcFactoryIncomplete);
    EXPECT_EQ(factory.InvalidCount(), 1);
    EXPECT_EQ(factory.ExtractInstance(), nullptr);
    // Destroying the factory frees what it prepared (LeakSanitizer watches).
}

// Both values start at 0 and the first validation sets both to 1. Re-evaluation then sets X to 2,
// Y to 3, X to 4, Y to 5 and X to 6, where the limit of five ends it.
TEST_F(InstanceFactory, MutuallyCorrectingEditorsStopAfterFiveCorrections)
{
    TVfcInstanceFactory factory(&Client, TPingPong::StaticClassInfo());
    factory.Prepare();
    // Two corrections in the first validation, then five while re-evaluating.
    EXPECT_EQ(TPingPong::Corrections, 2 + TVfcInstanceFactory::MaxDependentCorrections);
    // A corrected entry counts as valid, and Y's editor was last refreshed when X was 4, so no
    // entry is marked invalid when the loop stops.
    EXPECT_EQ(factory.State(), TVfcInstanceFactory::vfcFactoryReady);
    // A copy exists only for editors that watch the instance, so this also shows that both took
    // part in the re-evaluation.
    for (const auto& entry : factory.Editors()) EXPECT_NE(entry.Copy, nullptr);
}

TEST_F(InstanceFactory, ProgrammingErrorsAreAssertions)
{
    TVfcInstanceFactory factory(&Client, TFactoryItem::StaticClassInfo());
    // An unknown name fails in the attribute lookup, the text "x" cannot become a number, and a
    // number cannot be an owned instance.
    EXPECT_THROW(factory.AddAttributeDefinition("Missing", TVfcDataAccessorOrdinal32S::FromValue(1)), Exception);
    EXPECT_THROW(factory.AddAttributeDefinition("Number", TVfcDataAccessorString::FromValue("x")), EAssertionFailed);
    EXPECT_THROW(factory.AddAttributeDefinition("Number", TVfcDataAccessorOrdinal32S::FromValue(1), true),
                 EAssertionFailed);
    // Each failure happens before the definition is stored, so none leaves a partial entry behind.
    EXPECT_TRUE(factory.Definitions().empty());
    TVfcUser notAClient;
    // TVfcUser is a registered class but does not pass the meta-container checks in MetaInfoOf, so
    // the constructor throws.
    EXPECT_THROW(TVfcInstanceFactory(&notAClient, TFactoryItem::StaticClassInfo()), EAssertionFailed);
}

} // namespace
} // namespace Vek
