/*
 * Checks a lookup that offers an output the zones of one device it has no link to yet, where a
 * link is an object holding one output and one zone. Small test classes go into a metadata
 * catalogue, a storage is built on it, and the tests change objects in transactions of one storage
 * client and then compare the choices. The lookup is made once and is expected to follow later
 * commits by itself, so a refresh is asked for just once, to see that it changes nothing. Tests
 * that keep a lookup detach it at the end, while the client it works on still exists.
 */
#include "Frameworks/Application/Classes/AssociationEditors.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/MetaContainers/User.h"
#include "Frameworks/Core/Metadata/Accessors.h"

namespace Vek {
namespace {

// Has no attributes of its own: it exists so that zones can be told apart by the device they point
// to.
class TTestDevice : public TVfaDomainObject {
    VEK_CLASS(TTestDevice, TVfaDomainObject)
public:
    static void RegisterAttributes(TVfcMetadataClass*) {}
};

class TTestZone : public TVfaDomainObject {
    VEK_CLASS(TTestZone, TVfaDomainObject)
public:
    TTestZone() = default;
    TTestZone(TTestDevice* device, std::int32_t number, std::string caption)
        : TVfaDomainObject(std::move(caption)), Device(device), Number(number)
    {
    }
    TTestDevice* Device = nullptr;
    std::int32_t Number = 0;
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        TVfcMetadataObjectAttribute::Create(*c, "Device", TVfcMetadataAttributeAccessorField<&TTestZone::Device>::Create(),
                                            TTestDevice::StaticClassInfo(), vfcRefCascadeUp);
        TVfcMetadataAttribute::Create(*c, "Number", TVfcMetadataAttributeAccessorField<&TTestZone::Number>::Create(),
                                      TVfcDataAccessorOrdinal32S::Class());
    }
};

class TTestOutput : public TVfaDomainObject {
    VEK_CLASS(TTestOutput, TVfaDomainObject)
public:
    static void RegisterAttributes(TVfcMetadataClass*) {}
};

class TTestReaction : public TVfaObject {
    VEK_CLASS(TTestReaction, TVfaObject)
public:
    TTestReaction() = default;
    TTestReaction(TTestOutput* output, TTestZone* zone) : Output(output), Zone(zone) {}
    TTestOutput* Output = nullptr;
    TTestZone* Zone = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c)
    {
        TVfcMetadataObjectAttribute::Create(*c, "Output", TVfcMetadataAttributeAccessorField<&TTestReaction::Output>::Create(),
                                            TTestOutput::StaticClassInfo(), vfcRefCascadeUp);
        // With vfcRefCascadeUp a link goes when its zone is deleted; the second test deletes a
        // linked zone and counts on that.
        TVfcMetadataObjectAttribute::Create(*c, "Zone", TVfcMetadataAttributeAccessorField<&TTestReaction::Zone>::Create(),
                                            TTestZone::StaticClassInfo(), vfcRefCascadeUp);
    }
};

// The zones of one device, ordered by number.
class TZoneLookup : public TVfaEditorLookupAssociationItemInstance {
public:
    // "Output" and "Zone" have to match the attribute names registered by TTestReaction, because
    // the base finds both ends of a link by name. The last argument is the ordering mode, under
    // which the smallest number becomes the default value.
    TZoneLookup(TObject* client, TTestOutput* output, TTestDevice* device)
        : TVfaEditorLookupAssociationItemInstance(client, output, TTestReaction::StaticClassInfo(), "Output", "Zone",
                                                  TTestZone::StaticClassInfo(), 1),
          FDevice(device)
    {
    }
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override
    {
        // The container holds the candidate instance. Its zone number becomes the Order of the
        // lookup item, which ChoicesByOrder sorts by.
        return static_cast<TTestZone*>(TVfcDataAccessorInstance::GetValue(target))->Number;
    }
    // Devices are compared by address and the zone is read afresh on each call, so a zone moved to
    // another device fails here the next time it is judged.
    bool AcceptInstance(TObject* instance) override { return static_cast<TTestZone*>(instance)->Device == FDevice; }

private:
    TTestDevice* FDevice;
};

template <class T>
void RegisterClass(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&T::RegisterAttributes>(),
                              T::StaticClassInfo(), 0);
}

// Registers the framework's base classes before the test classes, and a class before those that
// refer to it: devices before zones, zones and outputs before reactions. Build comes last, when
// everything has been registered.
std::unique_ptr<TVfcMetadataCatalogue> MakeCatalogue()
{
    auto catalogue = std::make_unique<TVfcMetadataCatalogue>();
    TVfcUser::RegisterMetadata(*catalogue);
    TVfaObject::RegisterMetadata(*catalogue);
    TVfaDomainObject::RegisterMetadata(*catalogue);
    RegisterClass<TTestDevice>(*catalogue);
    RegisterClass<TTestZone>(*catalogue);
    RegisterClass<TTestOutput>(*catalogue);
    RegisterClass<TTestReaction>(*catalogue);
    catalogue->Build();
    return catalogue;
}

class AssociationLookup : public ::testing::Test {
public:
    // Public because a test body belongs to a class derived from this fixture, and C++ does not
    // let it form a pointer to a protected member through the base's name.
    void OnModify(TVfcEditor*) { ++Modifications; }

protected:
    // Runs a transaction of its own, so the lookup can be checked right after the call. The
    // instance is moved into the client and the returned pointer does not own it.
    template <class T, class... Args>
    T* Add(Args&&... args)
    {
        return VfcInTransaction(Client, [&] { return Client.AddInstance(std::make_unique<T>(std::forward<Args>(args)...)); });
    }
    void Delete(TObject* instance)
    {
        VfcInTransaction(Client, [&] { Client.DeleteInstance(instance); });
    }
    static std::string Choices(const TVfcEditorLookup& lookup) { return lookup.GetItemsText(); }
    std::string ChoicesByOrder(TVfcEditorLookup& lookup)
    {
        // Texts follow the zones' numbers here.
        std::vector<std::pair<std::int32_t, std::string>> items;
        for (TTestZone* z : Zones) {
            // Items are keyed by the zone's address. Zones missing from the Zones vector are
            // therefore not reported here even if the lookup offers them.
            if (TVfcEditorLookupItem* item = lookup.FindItem(reinterpret_cast<std::uintptr_t>(z)))
                items.emplace_back(item->Order, item->Text);
        }
        // Pairs compare by Order first and by text second, so the result depends neither on the
        // sequence in Zones nor on addresses.
        std::sort(items.begin(), items.end());
        std::string text;
        for (const auto& [order, caption] : items) text += (text.empty() ? "" : ",") + caption;
        return text;
    }

    // Declared before Client, which is built on it; members are destroyed in reverse, so the
    // client goes first.
    TVfcStorage Store{MakeCatalogue()};
    TVfcStorageClient Client{Store};
    std::vector<TTestZone*> Zones;
    int Modifications = 0;
};

TEST_F(AssociationLookup, OffersTheZonesNotYetLinkedAndFollowsLinksAndZones)
{
    TTestDevice* device = Add<TTestDevice>();
    TTestDevice* otherDevice = Add<TTestDevice>();
    for (int n = 1; n <= 3; ++n) Zones.push_back(Add<TTestZone>(device, n, "Зона " + std::to_string(n)));
    // Deliberately kept out of Zones. ChoicesByOrder cannot see it, so the node count of 2 below
    // is what proves that it is not offered.
    Add<TTestZone>(otherDevice, 9, "Чужая");
    TTestOutput* output = Add<TTestOutput>();
    TTestOutput* otherOutput = Add<TTestOutput>();
    TTestReaction* toTwo = Add<TTestReaction>(output, Zones[1]);

    TVfcAutoRef<TZoneLookup> lookup(TVfaEditorLookupAssociationItem::Create<TZoneLookup>(&Client, output, device));
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1,Зона 3");
    EXPECT_EQ(lookup->Items().NodeCount(), 2);
    TVfcDataContainer value;
    ASSERT_TRUE(lookup->GetDefaultValue(value));  // ordering mode 1: the smallest number
    // Zones 1 and 3 are free, and 1 is the smaller number.
    EXPECT_EQ(TVfcDataAccessorInstance::GetValue(value), Zones[0]);

    lookup->AddModifyHandler(TVfcEditorModifyEvent::Bind<&AssociationLookup::OnModify>(this));
    Add<TTestReaction>(output, Zones[2]);
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1");
    Add<TTestReaction>(otherOutput, Zones[0]);  // another output's link changes nothing here
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1");
    // Zone 2 loses its only link and comes back, while zone 3 stays linked since the step before.
    Delete(toTwo);
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1,Зона 2");

    Zones.push_back(Add<TTestZone>(device, 4, "Зона 4"));
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1,Зона 2,Зона 4");
    VfcInTransaction(Client, [&] {
        Zones[0]->Caption = "Вход";
        Client.UpdateInstance(Zones[0]);
    });
    EXPECT_EQ(ChoicesByOrder(*lookup), "Вход,Зона 2,Зона 4");
    Delete(Zones[3]);
    Zones.pop_back();
    EXPECT_EQ(ChoicesByOrder(*lookup), "Вход,Зона 2");
    // Only shows that the handler was called; how many calls one commit makes is left open.
    EXPECT_GT(Modifications, 0);
    lookup->Detach();
}

TEST_F(AssociationLookup, ALinkedTargetIsNeverOfferedAgain)
{
    TTestDevice* device = Add<TTestDevice>();
    for (int n = 1; n <= 3; ++n) Zones.push_back(Add<TTestZone>(device, n, "Зона " + std::to_string(n)));
    TTestOutput* output = Add<TTestOutput>();
    TTestReaction* link = Add<TTestReaction>(output, Zones[1]);
    // Two links now join the same output and zone, so the lookup must not free the zone when just
    // one of them goes.
    TTestReaction* twin = Add<TTestReaction>(output, Zones[1]);  // stored data may already hold a duplicate
    TVfcAutoRef<TZoneLookup> lookup(TVfaEditorLookupAssociationItem::Create<TZoneLookup>(&Client, output, device));
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1,Зона 3");

    // Renaming a linked zone does not bring it back.
    VfcInTransaction(Client, [&] {
        Zones[1]->Caption = "Окно";
        Client.UpdateInstance(Zones[1]);
    });
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1,Зона 3");
    Delete(twin);  // still linked by the other
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1,Зона 3");

    // A link moved to another zone frees the old one and takes the new one.
    VfcInTransaction(Client, [&] {
        // The twin is gone, so this was the last link to zone 2, by now called "Окно". Moving it
        // frees zone 2 and takes zone 3, leaving zones 1 and 2.
        link->Zone = Zones[2];
        Client.UpdateInstance(link);
    });
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1,Окно");

    // Deleting a linked zone deletes its link; the zone is not offered.
    Delete(Zones[2]);
    Zones.pop_back();
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1,Окно");
    // Building the list again from the stored objects must give the same choices as following the
    // changes one by one did.
    lookup->Refresh(nullptr);
    EXPECT_EQ(ChoicesByOrder(*lookup), "Зона 1,Окно");

    // A zone moved to another device stops being offered.
    TTestDevice* other = Add<TTestDevice>();
    VfcInTransaction(Client, [&] {
        Zones[0]->Device = other;
        Client.UpdateInstance(Zones[0]);
    });
    EXPECT_EQ(ChoicesByOrder(*lookup), "Окно");
    lookup->Detach();
    EXPECT_EQ(lookup->Items().NodeCount(), 0);
}

TEST_F(AssociationLookup, TheClientMustBeAStorageClient)
{
    TVfcUser notAClient;
    // The user is a TObject but no storage client, so the constructor itself throws and no lookup
    // is left to detach.
    EXPECT_THROW(TZoneLookup(&notAClient, nullptr, nullptr), EAssertionFailed);
}

} // namespace
} // namespace Vek
