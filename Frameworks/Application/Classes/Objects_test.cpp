/*
 * Tests captions, class registries and binary objects. The caption tests use two small classes in
 * a metadata catalogue, with a store and client built anew for each test; instances are added or
 * updated in transactions, and the resulting messages are read from the client's validation tree.
 * The registry and resource tests work on process-wide tables, so they clear them when done to
 * keep entries from reaching other tests.
 */
#include "Frameworks/Application/Classes/Objects.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/MetaContainers/User.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Validation.h"

namespace Vek {
namespace {

// A named class of its own with a unique-name rule, and a subclass that
// keeps its parent's default caption.
class TNamedThing : public TVfaDomainObject {
    VEK_CLASS(TNamedThing, TVfaDomainObject)
public:
    explicit TNamedThing(std::string caption = {}) : TVfaDomainObject(std::move(caption)) { ApplyDefaultCaption(); }
    std::string GetDefaultCaption() const override { return "Вещь"; }

    // Compares among TNamedThing and its subclasses whatever the instance's own class, so the
    // message begins with "Вещь" for a TSpecialThing as well.
    static void Validate(TObject* client, TObject* instance, std::string& text)
    {
        CheckUniqueCaption(static_cast<TVfaDomainObject*>(instance), client, StaticClassInfo(), nullptr, text);
    }
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        // Adds a second rule to the inherited attribute, beside the check for an empty caption.
        // The lookup result is dereferenced, so Caption must already be declared when this
        // callback runs.
        TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("Caption"), *c,
                                                TVfcAttributeValidationEvent::FromFunction<&Validate>());
    }
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 0)
            ->Caption = "Вещь";
    }
};

class TSpecialThing : public TNamedThing {
    VEK_CLASS(TSpecialThing, TNamedThing)
public:
    // Runs after the TNamedThing constructor has set "Вещь", and replaces that default with this
    // class's own.
    explicit TSpecialThing(std::string caption = {}) : TNamedThing(std::move(caption)) { ApplyDefaultCaption(); }
    std::string GetDefaultCaption() const override { return "Особая вещь"; }
    static void RegisterAttributes(TVfcMetadataClass*) {}
    static void RegisterMetadata(TVfcMetadataCatalogue& catalogue)
    {
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&RegisterAttributes>(),
                                  StaticClassInfo(), 0);
    }
};

// Registers base classes before the classes derived from them and builds last, once every class
// and initialiser is in place. TVfaFolder is left out because the tests use it only as a plain
// object and as a class to look up.
std::unique_ptr<TVfcMetadataCatalogue> MakeObjectsCatalogue()
{
    auto catalogue = std::make_unique<TVfcMetadataCatalogue>();
    TVfcUser::RegisterMetadata(*catalogue);
    TVfaObject::RegisterMetadata(*catalogue);
    TVfaDomainObject::RegisterMetadata(*catalogue);
    TVfaBinaryObject::RegisterMetadata(*catalogue);
    TVfaIcon::RegisterMetadata(*catalogue);
    TNamedThing::RegisterMetadata(*catalogue);
    TSpecialThing::RegisterMetadata(*catalogue);
    catalogue->Build();
    return catalogue;
}

class DomainObjects : public ::testing::Test {
public:
    // The client is given a change callback, but the tests ignore it and read the tree through
    // Messages.
    void OnMessage(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage&, TVfcInstanceState) {}
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        Client.ValidationTree()->ForEach([&](const TVfcMetadataValidationMessage& m) { texts.push_back(m.Text); });
        return texts;
    }
    // Ownership passes to the client; the raw pointer returned lets a test edit the instance
    // later.
    template <class T>
    T* Add(std::string caption)
    {
        return VfcInTransaction(Client, [&] { return Client.AddInstance(std::make_unique<T>(std::move(caption))); });
    }

    // Must be declared before Client, which is constructed from it and has to be destroyed first.
    TVfcStorage Store{MakeObjectsCatalogue()};
    TVfcStorageClient Client{Store, 0, nullptr, nullptr,
                             TVfcMetadataValidationTree::TChangeEvent::Bind<&DomainObjects::OnMessage>(this)};
};

TEST_F(DomainObjects, ANewObjectTakesTheDefaultCaptionOfItsOwnClass)
{
    EXPECT_EQ(TNamedThing().Caption, "Вещь");
    EXPECT_EQ(TSpecialThing().Caption, "Особая вещь");
    // A caption given by the caller survives both constructors' calls to ApplyDefaultCaption.
    EXPECT_EQ(TSpecialThing("Моя").Caption, "Моя");
    EXPECT_EQ(TVfaFolder().Caption, "Папка");
    // The base class has no default text, and its constructor does not ask for one.
    EXPECT_EQ(TVfaDomainObject().Caption, "");
    EXPECT_EQ(TVfaFolder("x").ToString(), "x");

    // A prepared instance gets the default whatever its constructor left.
    TVfcInstanceFactory factory(&Client, TSpecialThing::StaticClassInfo());
    factory.Prepare();
    ASSERT_EQ(factory.State(), TVfcInstanceFactory::vfcFactoryReady);
    EXPECT_EQ(static_cast<TVfaDomainObject*>(factory.PendingInstance())->Caption, "Особая вещь");
    // The initialiser replaces whatever the constructor or a preset left.
    TVfcInstanceFactory named(&Client, TNamedThing::StaticClassInfo());
    named.AddAttributeDefinition("Caption", TVfcDataAccessorString::FromValue("Preset"));
    named.Prepare();
    EXPECT_EQ(static_cast<TVfaDomainObject*>(named.PendingInstance())->Caption, "Вещь");
}

TEST_F(DomainObjects, CaptionsMustBeFilledAndUniqueIgnoringLatinCase)
{
    TNamedThing* first = Add<TNamedThing>("Alpha");
    EXPECT_TRUE(Messages().empty());  // compared with itself it is no duplicate

    // "ALPHA" and "Alpha" fold to the same letters, so this one addition yields the duplicate
    // message.
    TNamedThing* second = Add<TSpecialThing>("ALPHA");  // a derived class counts too
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Вещь с указанным названием уже существует"}));
    VfcInTransaction(Client, [&] {
        second->Caption = "";
        Client.UpdateInstance(second);
    });
    // The duplicate message is gone as well: an empty caption no longer matches "Alpha", which
    // leaves only the rule for empty captions.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Название не может быть пустым"}));
    std::string message;
    TVfaDomainObject::CheckUniqueCaption(first, &Client, TNamedThing::StaticClassInfo(), nullptr, message);
    EXPECT_EQ(message, "");
    // Set directly, without a transaction: the calls below run the check by hand, and it reads the
    // Caption fields of the instances themselves.
    second->Caption = "Альфа";
    first->Caption = "альфа";  // Cyrillic letters fold too
    TVfaDomainObject::CheckUniqueCaption(first, &Client, TNamedThing::StaticClassInfo(), nullptr, message);
    EXPECT_EQ(message, "Вещь с указанным названием уже существует");
    // The other caption, "Альфа", is a prefix of this one, which must not count as equal.
    first->Caption = "Альфа1";
    TVfaDomainObject::CheckUniqueCaption(first, &Client, TNamedThing::StaticClassInfo(), nullptr, message);
    EXPECT_EQ(message, "");
    // Ё takes the 0x50 step to ё, while the other Cyrillic capitals take 0x20.
    EXPECT_TRUE(VfaSameCaption("ЁЛКА Ok", "ёлка oK"));
    // Case is folded but letters are not merged: Е folds to 0x0435 and Ё to 0x0451.
    EXPECT_FALSE(VfaSameCaption("Елка", "Ёлка"));
    EXPECT_FALSE(VfaSameCaption("Alpha", "Alph"));
    // Both end in a malformed byte. They compare as 0x800000FF and 0x800000FE, where a shared
    // invalid mark would have made them equal.
    EXPECT_FALSE(VfaSameCaption("a\xFF", "a\xFE"));
    second->Caption = "alpha";
    first->Caption = "Alpha";
    TVfaDomainObject::CheckUniqueCaption(first, &Client, TNamedThing::StaticClassInfo(), nullptr, message);
    EXPECT_EQ(message, "Вещь с указанным названием уже существует");
}

TEST(ClassRegistries, TheMostDerivedRegisteredAncestorWinsAndALaterRegistrationReplaces)
{
    // The tables outlast a single test, so start from empty ones.
    TVfaClassIconIds::Clear();
    TVfaClassManagementStrings::Clear();
    TVfaClassIconIds::Register(TVfaDomainObject::StaticClassInfo(), "Domain");
    TVfaClassIconIds::Register(TSpecialThing::StaticClassInfo(), "Special");
    // Registered after its subclass on purpose: the lookup for TSpecialThing must still give
    // "Special", showing that depth of derivation outweighs order.
    TVfaClassIconIds::Register(TNamedThing::StaticClassInfo(), "Named");
    std::string id;
    EXPECT_TRUE(TVfaClassIconIds::FindIconId(TSpecialThing::StaticClassInfo(), id));
    EXPECT_EQ(id, "Special");
    EXPECT_TRUE(TVfaClassIconIds::FindIconId(TNamedThing::StaticClassInfo(), id));
    EXPECT_EQ(id, "Named");
    // TVfaFolder has no entry and derives directly from TVfaDomainObject, so it takes that entry.
    EXPECT_TRUE(TVfaClassIconIds::FindIconId(TVfaFolder::StaticClassInfo(), id));
    EXPECT_EQ(id, "Domain");
    // TVfaIcon descends from TVfaObject through TVfaBinaryObject, and neither is registered. The
    // id still holds "Domain" here, so the next check proves that a miss empties it.
    EXPECT_FALSE(TVfaClassIconIds::FindIconId(TVfaIcon::StaticClassInfo(), id));
    EXPECT_EQ(id, "");
    // The first entry for TNamedThing stays in the list; this later one wins.
    TVfaClassIconIds::Register(TNamedThing::StaticClassInfo(), "Named again");
    EXPECT_TRUE(TVfaClassIconIds::FindIconId(TNamedThing::StaticClassInfo(), id));
    EXPECT_EQ(id, "Named again");

    TVfaClassManagementStrings::Register(TVfaDomainObject::StaticClassInfo(), "add", "delete", "sure?");
    std::string add, del, question;
    EXPECT_TRUE(TVfaClassManagementStrings::Find(TSpecialThing::StaticClassInfo(), add, del, question));
    EXPECT_EQ(add + "|" + del + "|" + question, "add|delete|sure?");
    // Lookup goes from a class to its ancestors, never down, so an entry for TVfaDomainObject does
    // not serve its base TVfaObject.
    EXPECT_FALSE(TVfaClassManagementStrings::Find(TVfaObject::StaticClassInfo(), add, del, question));
    EXPECT_EQ(add + del + question, "");
    TVfaClassIconIds::Clear();
    TVfaClassManagementStrings::Clear();
}

TEST(BinaryObjects, CopyTheirBytesFromABufferOrAResource)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_EQ(TVfaBinaryObject::CreateFromBuffer(bytes, 3)->Data, (TVfcByteDynArray{1, 2, 3}));
    // Null is allowed here only because the length is 0.
    EXPECT_TRUE(TVfaBinaryObject::CreateFromBuffer(nullptr, 0)->Data.empty());

    // Static because the table keeps a view of these bytes, not a copy.
    static const std::uint8_t icon[] = {0, 0, 1, 0};
    TVfaResources::Register(nullptr, "Vek.Application.Filter", icon);
    TVfaResources::Register(nullptr, "Empty", {});
    EXPECT_EQ(TVfaBinaryObject::CreateFromResource("VEK.APPLICATION.FILTER")->Data, (TVfcByteDynArray{0, 0, 1, 0}));
    // A registered but empty resource raises the same error as an unknown one.
    EXPECT_THROW(TVfaBinaryObject::CreateFromResource("Empty"), EOSError);
    EXPECT_THROW(TVfaBinaryObject::CreateFromResource("Missing"), EOSError);
    // The address of icon serves merely as some non-null module key. The name exists only under
    // the null module, and there is no fallback to it.
    EXPECT_THROW(TVfaBinaryObject::CreateFromModuleResource(icon, "Vek.Application.Filter"), EOSError);
    TVfaResources::Clear();
}

} // namespace
} // namespace Vek
