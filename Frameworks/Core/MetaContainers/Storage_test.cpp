/*
 * Runs the storage clients through transactions, commits, failures and notifications, with gtest
 * fixtures that build a fresh store for each test. A change goes through a client's transaction
 * into the store's master, and recorders subscribed to the other clients show who hears of it and
 * with which value. The plain clients work on the master instances themselves. The caching clients
 * work on copies that reach the master on Apply, so their tests translate between copy and master
 * before comparing. Subscriptions and commit handlers are set up before the transaction under
 * test, and a handler that refuses commits is taken off again before the store is used further.
 */
#include "Frameworks/Core/MetaContainers/Storage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Testing/StoreModel.h"

namespace Vek {
namespace {

using Testing::TTestItem;

// Records what a client's subscribers hear, with the item's value at the time.
struct TStoreRecorder {
    struct TEntry {
        // A bare pointer kept for comparing identities; it doesn't keep the instance alive after a
        // deletion.
        TObject* Instance;
        TVfcInstanceState State;
        // 0 when the subscriber's own client made the change, 1 when another client did. The
        // subscription mask has bit 1 << Origin for each: mask 1 hears own changes, 2 those of
        // others, 3 both.
        std::uint8_t Origin;
        // Copied when the notification arrives, because a later reaction may change the item.
        // Stays 0 for an instance that isn't a TTestItem.
        std::int32_t Value;
    };
    std::vector<TEntry> Entries;
    TVfcStorageAbstractClient* ReactWith = nullptr;
    bool Raise = false;

    // Records first, then raises or reacts. So a failing handler still leaves its entry, and a
    // reacting one shows the value from before its own answer. The test against 42 ends the
    // exchange: an item that already holds 42 is not changed again, so an answer can't set off
    // another answer.
    void On(TObject*, const TVfcNotification& n)
    {
        auto* item = dynamic_cast<TTestItem*>(n.Instance);
        Entries.push_back({n.Instance, n.State, n.Origin, item ? item->Value : 0});
        if (Raise) throw std::runtime_error("handler failed");
        // A reacting client answers a change by setting the value to 42.
        if (ReactWith && item && n.State == vfcInstanceChanged && item->Value != 42)
            VfcInTransaction(*ReactWith, [&] {
                item->Value = 42;
                ReactWith->UpdateInstance(item);
            });
    }
    // A subscription covers one state, so creating, changing and destroying need one each. The
    // handler is bound to this recorder's address, so the recorder must neither move nor go away
    // while the client can still notify it.
    void SubscribeTo(TVfcStorageAbstractClient& client, std::uint8_t originMask)
    {
        for (TVfcInstanceState state : {vfcInstanceCreated, vfcInstanceChanged, vfcInstanceDestroyed}) {
            TVfcSubscription subscription;
            client.Notifier().Subscribe(
                TVfcSubscriptionParameters::Create(nullptr, &TTestItem::StaticClassInfo(), state, originMask, false,
                                                   nullptr, TVfcNotificationHandler::Bind<&TStoreRecorder::On>(this)),
                subscription);
        }
    }
};

// Keeps no state and throws at phase 1 alone, so the phase 3 call that follows a refused commit
// passes through it.
void RefuseCommit(TVfcStorage*, std::uint8_t phase, bool)
{
    if (phase == 1) throw std::runtime_error("commit refused");
}

// Refuses the commit at one phase and records what phase 3 is told.
struct TPhaseRefusal {
    std::uint8_t Phase = 0;
    std::vector<bool> Finished;
    void On(TVfcStorage*, std::uint8_t phase, bool success)
    {
        // Recorded before the refusal is tested, so the outcome would be kept even if Phase were
        // 3.
        if (phase == 3) Finished.push_back(success);
        if (phase == Phase) throw std::runtime_error("commit refused");
    }
};

class Storage : public ::testing::Test {
protected:
    // Adds one item in a transaction of its own. The store takes the item over, and the returned
    // pointer is the client's own instance, usable in later transactions while the item stays
    // stored.
    TTestItem* Commit(TVfcStorageAbstractClient& client, const char* name, std::int32_t value = 0)
    {
        return VfcInTransaction(client, [&] { return client.AddInstance(Testing::MakeItem(name, value)); });
    }

    // A member of the base fixture, so it is built before and destroyed after the clients that a
    // test body or a derived fixture declares. Those clients hold on to it and must go first.
    TVfcStorage Store{Testing::MakeTestCatalogue()};
};

TEST_F(Storage, ASecondClientCannotBeginWhileTheFirstHoldsTheStoreAndHearsOfItsChangesOnce)
{
    TVfcStorageClient a(Store), b(Store);
    TStoreRecorder heardByA, heardByB;
    heardByA.SubscribeTo(a, 3);
    heardByB.SubscribeTo(b, 3);

    a.BeginTransaction();
    try {
        b.BeginTransaction();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Storage locked by another client");
    }
    // The refused begin must not have counted, or b would later appear to be inside a transaction
    // it never got.
    EXPECT_EQ(b.Depth(), 0);
    a.BeginTransaction();  // nested: only counts
    TTestItem* item = a.AddInstance(Testing::MakeItem("x"));
    a.EndTransaction();
    // The inner end takes the depth from 2 to 1 and commits nothing; the notifications wait for
    // the outer end, which takes it to 0.
    EXPECT_TRUE(heardByB.Entries.empty());
    a.EndTransaction();

    ASSERT_EQ(heardByB.Entries.size(), 1u);
    EXPECT_EQ(heardByB.Entries[0].Instance, item);
    EXPECT_EQ(heardByB.Entries[0].State, vfcInstanceCreated);
    EXPECT_EQ(heardByB.Entries[0].Origin, 1);
    ASSERT_EQ(heardByA.Entries.size(), 1u);
    EXPECT_EQ(heardByA.Entries[0].Origin, 0);
    // A finished commit leaves no log entries behind and gives up the lock.
    EXPECT_EQ(Store.Master().LogLength(), 0);
    EXPECT_EQ(Store.LockOwner(), nullptr);
    EXPECT_EQ(a.GetInstanceRights(item), 11u);
}

// Traces one commit: plain renames the item while Value is 0, r1 answers by setting 42 inside that
// commit, and r2, r3 and the client notified in the commit each hear once, with 42 already in
// place. Rename and reaction reach them as a single change.
TEST_F(Storage, AReactionReachesTheOtherReactingClientsInTheSameCommit)
{
    TVfcStorageClient plain(Store);
    TVfcStorageClient r1(Store, TVfcStorageClient::vfcClientReacting);
    TVfcStorageClient r2(Store, TVfcStorageClient::vfcClientReacting);
    TVfcStorageClient r3(Store, TVfcStorageClient::vfcClientReacting);
    TVfcStorageClient late(Store, TVfcStorageClient::vfcClientNotifiedInCommit);
    TTestItem* item = Commit(plain, "x");

    TStoreRecorder reactor, second, third, committer, inCommit;
    reactor.ReactWith = &r1;
    reactor.SubscribeTo(r1, 2);
    second.SubscribeTo(r2, 2);
    third.SubscribeTo(r3, 2);
    // Mask 2 leaves out plain's own rename, so whatever this recorder hears must come from the
    // reaction.
    committer.SubscribeTo(plain, 2);
    inCommit.SubscribeTo(late, 2);

    VfcInTransaction(plain, [&] {
        item->Name = "y";
        plain.UpdateInstance(item);
    });
    for (TStoreRecorder* r : {&second, &third, &inCommit}) {
        ASSERT_EQ(r->Entries.size(), 1u);
        EXPECT_EQ(r->Entries[0].State, vfcInstanceChanged);
        EXPECT_EQ(r->Entries[0].Value, 42);  // the reaction is already in
    }
    // One entry only: r1 hears the rename, but its own answer has origin 0 for it and mask 2 drops
    // that.
    ASSERT_EQ(reactor.Entries.size(), 1u);
    // The committing client hears of the reaction only.
    ASSERT_EQ(committer.Entries.size(), 1u);
    EXPECT_EQ(committer.Entries[0].Origin, 1);
    EXPECT_EQ(item->Value, 42);
}

TEST_F(Storage, AFailedTransactionOrCommitLeavesTheStoreAsItWas)
{
    TVfcStorageClient a(Store), b(Store);
    TTestItem* item = Commit(a, "x", 1);
    // Here the body itself throws, before any commit starts. VfcInTransaction cancels and passes
    // the exception on: Value goes from 2 back to 1, and "y" is gone, which leaves a count of 1.
    EXPECT_THROW(VfcInTransaction(a,
                                  [&] {
                                      item->Value = 2;
                                      a.UpdateInstance(item);
                                      a.AddInstance(Testing::MakeItem("y"));
                                      throw std::runtime_error("stop");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(item->Value, 1);
    EXPECT_EQ(Store.Master().Count(), 1u);

    // Here the body succeeds and the refusal comes while committing, so the undo has to start from
    // the commit. The handler is kept in a variable because the same value is needed to remove it.
    const auto handler = TVfcStorageCommittingEvent::FromFunction<&RefuseCommit>();
    Store.AddCommittingHandler(handler);
    EXPECT_THROW(VfcInTransaction(a,
                                  [&] {
                                      item->Value = 3;
                                      a.UpdateInstance(item);
                                  }),
                 std::runtime_error);
    Store.RemoveCommittingHandler(handler);
    EXPECT_EQ(item->Value, 1);
    EXPECT_EQ(Store.Master().LogLength(), 0);
    EXPECT_EQ(a.Depth(), 0);
    // A commit by b would throw the lock exception if a still held the store. The count of 2 is
    // "x" and "z".
    Commit(b, "z");  // the store is free again
    EXPECT_EQ(Store.Master().Count(), 2u);
}

TEST_F(Storage, ACommitRefusedAtAnyPhaseRestoresTheMasterAndSaysItFailed)
{
    // Phases 0 to 2 can refuse; phase 3 reports the outcome. Each round builds its own store, so
    // the counts start from one item every time.
    for (std::uint8_t phase : {0, 1, 2}) {
        SCOPED_TRACE(int(phase));
        TVfcStorage store{Testing::MakeTestCatalogue()};
        TVfcStorageClient a(store), b(store);
        TTestItem* item = Commit(a, "x", 1);
        TStoreRecorder heardByB;
        heardByB.SubscribeTo(b, 3);
        TPhaseRefusal refusal{phase, {}};
        const auto handler = TVfcStorageCommittingEvent::Bind<&TPhaseRefusal::On>(&refusal);
        store.AddCommittingHandler(handler);
        EXPECT_THROW(VfcInTransaction(a,
                                      [&] {
                                          item->Value = 2;
                                          a.UpdateInstance(item);
                                          a.AddInstance(Testing::MakeItem("y"));
                                      }),
                     std::runtime_error);
        // Must come off before b's transaction below, which it would refuse as well.
        store.RemoveCommittingHandler(handler);
        EXPECT_EQ(item->Value, 1);
        EXPECT_EQ(store.Master().Count(), 1u);
        // Subscribers of other clients hear nothing of a commit that was refused, whichever phase
        // refused it.
        EXPECT_TRUE(heardByB.Entries.empty());
        // Exactly one false: phase 3 is reached once even when phase 0 already threw, and it
        // learns that the commit failed.
        EXPECT_EQ(refusal.Finished, std::vector<bool>{false});
        EXPECT_EQ(store.LockOwner(), nullptr);
        EXPECT_EQ(a.Depth(), 0);

        // Usable afterwards, by either client.
        VfcInTransaction(b, [&] {
            item->Value = 5;
            b.UpdateInstance(item);
        });
        EXPECT_EQ(item->Value, 5);
        Commit(a, "z");
        EXPECT_EQ(store.Master().Count(), 2u);
    }
}

// The commit by a doesn't throw, although one subscriber does: the failure stays with the client
// whose subscriber raised it. That client loses its storage, so two of the three clients remain
// registered, and the object itself lives on until the test ends.
TEST_F(Storage, AClientWhoseSubscriberFailsIsCutOffAndTheOthersStillHear)
{
    TVfcStorageClient a(Store);
    auto failing = std::make_unique<TVfcStorageClient>(Store);
    TVfcStorageClient listening(Store);
    TStoreRecorder bad, good;
    bad.Raise = true;
    bad.SubscribeTo(*failing, 2);
    good.SubscribeTo(listening, 2);
    Commit(a, "x");
    EXPECT_EQ(failing->Storage(), nullptr);
    EXPECT_EQ(good.Entries.size(), 1u);
    EXPECT_EQ(Store.Clients().size(), 2u);
}

TEST_F(Storage, SystemUserIsMadeOnceOnRequest)
{
    // With false the call only looks, and returns null while there is no system user; with true it
    // creates one the first time and returns the same one afterwards.
    EXPECT_EQ(Store.GetSystemUser(false), nullptr);
    TVfcUser* system = Store.GetSystemUser(true);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->IsSystem());
    EXPECT_EQ(Store.GetSystemUser(true), system);
    // Creating the system user on request leaves nothing pending in the master's log.
    EXPECT_EQ(Store.Master().LogLength(), 0);
    TVfcStorageClient a(Store, 0, system);
    // The system user counts as its own owner.
    EXPECT_EQ(a.GetInstanceOwner(system), system);

    // The privilege setter stores the user through the client and drops its domain.
    TVfcStorageClient b(Store);
    TTestItem* domain = Commit(b, "domain");
    // The domain is set first so that the null checked at the end can only come from the privilege
    // setter.
    VfcInTransaction(b, [&] {
        system->Domain = domain;
        b.UpdateInstance(system);
    });
    const TVfcMetadataAttribute* privilege =
        Store.Catalogue().GetMetadataByInstanceClass(&TVfcUser::StaticClassInfo())->GetAttributeByName("Privilege");
    // SetValue gets the client because the setter stores the user through it, which needs b's open
    // transaction. Nothing here calls UpdateInstance.
    VfcInTransaction(b, [&] { privilege->SetValue(&b, system, TVfcDataAccessorOrdinal32S::FromValue(0x10000000)); });
    EXPECT_EQ(system->Identity, 0x10000000u);
    EXPECT_EQ(system->Domain, nullptr);
}

TEST_F(Storage, ClientsWorkOnlyOnTheThreadOfTheirStorage)
{
    TVfcStorageClient a(Store);
    bool refused = false;
    std::thread([&] {
        // Caught inside the thread, since an exception leaving a thread function ends the process.
        // The flag is read after join, which makes the plain bool sufficient.
        try {
            a.BeginTransaction();
        } catch (const EAssertionFailed&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
    // The thread check comes before the lock and the depth are touched, so the refused call leaves
    // both as they were.
    EXPECT_EQ(Store.LockOwner(), nullptr);
    EXPECT_EQ(a.Depth(), 0);
}

TEST_F(Storage, RightsFollowTheOwnerAndThePrivilegeOfTheUser)
{
    TVfcUser* system = Store.GetSystemUser(true);
    TVfcStorageClient admin(Store);
    TVfcUser* plainUser = nullptr;
    TVfcUser* privileged = nullptr;
    VfcInTransaction(admin, [&] {
        plainUser = admin.AddInstance(std::make_unique<TVfcUser>());
        privileged = admin.AddInstance(std::make_unique<TVfcUser>());
        privileged->Identity = vfcUserPrivileged;
        admin.UpdateInstance(privileged);
    });
    // Each client acts for one user, and what it adds belongs to that user: "mine" to plainUser,
    // "system's" to the system user.
    TVfcStorageClient own(Store, 0, plainUser), other(Store, 0, privileged), bySystem(Store, 0, system);
    TTestItem* mine = Commit(own, "mine");
    TTestItem* systems = Commit(bySystem, "system's");
    EXPECT_EQ(own.GetInstanceOwner(mine), plainUser);
    // An owner gets 11 on its own item. The privileged user also gets 11 on a plain user's item,
    // but on the system user's item it gets 3, just like the plain user.
    struct TCase {
        TVfcStorageClient* Client;
        TTestItem* Item;
        std::uint32_t Rights;
    } cases[] = {{&own, mine, 11}, {&own, systems, 3}, {&other, mine, 11}, {&other, systems, 3}, {&bySystem, systems, 11}};
    for (const TCase& c : cases) EXPECT_EQ(c.Client->GetInstanceRights(c.Item), c.Rights) << c.Item->Name;
}

// Instances that aren't test items pass, so users and groups stay visible. A test item passes only
// if its Link is the domain, so the item serving as the domain is itself hidden: its Link is null.
bool SameGroupAsDomain(TObject* domain, TObject* instance)
{
    auto* item = dynamic_cast<TTestItem*>(instance);
    return !item || item->Link == domain;
}

TEST_F(Storage, ADomainFilterHidesInstancesOfOtherDomains)
{
    TVfcStorageClient writer(Store);
    TTestItem* domain = Commit(writer, "domain");
    TVfcUser* user = VfcInTransaction(writer, [&] {
        auto u = std::make_unique<TVfcUser>();
        u->Domain = domain;
        return writer.AddInstance(std::move(u));
    });
    Store.DomainFilter = TVfcStorageDomainFilter::FromFunction<&SameGroupAsDomain>();
    TVfcStorageClient reader(Store, 0, user);
    TStoreRecorder heard;
    heard.SubscribeTo(reader, 2);
    // Of the two items added, "out" has no link and is filtered from the reader's notifications as
    // well as from its lists, which leaves one entry.
    TTestItem* inside = VfcInTransaction(writer, [&] {
        auto in = Testing::MakeItem("in");
        in->Link = domain;
        writer.AddInstance(Testing::MakeItem("out"));
        return writer.AddInstance(std::move(in));
    });
    ASSERT_EQ(heard.Entries.size(), 1u);
    EXPECT_EQ(heard.Entries[0].Instance, inside);
    EXPECT_EQ(reader.GetInstances(TTestItem::StaticClassInfo()), TVfcInstanceDynArray{inside});
    // The writer has no user and so no domain: it lists "domain", "out" and "in", where the reader
    // lists "in" alone.
    EXPECT_EQ(writer.GetInstances(TTestItem::StaticClassInfo()).size(), 3u);

    // Walked step by step as well; a user without a domain sees everything.
    auto walk = reader.Enumerate(TVfcEnumerationParameters::Create(&reader, &TTestItem::StaticClassInfo()));
    // The filtering enumerator is used just for the client whose user has a domain; the writer
    // below gets an unfiltered one.
    EXPECT_TRUE(walk->Is<TVfcStorageDomainEnumerator>());
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(walk->Current(), inside);
    EXPECT_FALSE(walk->MoveNext());
    auto whole = writer.Enumerate(TVfcEnumerationParameters::Create(&writer, &TTestItem::StaticClassInfo()));
    EXPECT_FALSE(whole->Is<TVfcStorageDomainEnumerator>());
    EXPECT_EQ(whole->ToArray().size(), 3u);
}

// ---------------------------------------------------------------------------

void ValidatePositive(TObject*, TObject* instance, std::string& text)
{
    // The text is written for values below 0 and left alone from 0 up; untouched text means the
    // value passes. The cast relies on the validation being attached to an attribute of TTestItem.
    if (static_cast<TTestItem*>(instance)->Value < 0) text = "Значение должно быть положительным";
}

struct TStateLog {
    std::vector<std::uint8_t> States;
    // Counts validation messages that were taken away, not store instances.
    int Removed = 0;
    // Reads the state during the callback, so the log holds the state after each change.
    void OnState(TVfcStorageAbstractClient* client) { States.push_back(client->State()); }
    void OnMessage(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage&, TVfcInstanceState state)
    {
        if (state == vfcInstanceDestroyed) ++Removed;
    }
};

// Adds a plain and a caching client on the same store. Item is the master instance with value 1
// and Copy is the caching client's counterpart; each may be changed only through its own client.
class CachingClient : public Storage {
protected:
    void SetUp() override
    {
        Item = Commit(Plain, "x", 1);
        Caching.OnStateChanged = Delegate<void(TVfcStorageAbstractClient*)>::Bind<&TStateLog::OnState>(&Log);
        // Asking for the translation is what gives the caching client its copy, so Item has to be
        // committed first.
        Copy = static_cast<TTestItem*>(Caching.TranslateInstance(Item, &Plain));
    }
    // Sets the value inside the transaction and then reports it with UpdateInstance. The item must
    // belong to the given client: Item with Plain, Copy with Caching.
    void Change(TVfcStorageAbstractClient& client, TTestItem* item, std::int32_t value)
    {
        VfcInTransaction(client, [&] {
            item->Value = value;
            client.UpdateInstance(item);
        });
    }

    // Declared before Caching, whose constructor binds its address, so that it also outlives the
    // client.
    TStateLog Log;
    TVfcStorageClient Plain{Store};
    // The false turns automatic applying off: transactions gather in the copies until Apply is
    // called.
    TVfcStorageCachingClient Caching{
        Store, 0, nullptr, false,
        TVfcMetadataValidationTree::TChangeEvent::Bind<&TStateLog::OnMessage>(&Log)};
    TTestItem* Item = nullptr;
    TTestItem* Copy = nullptr;
};

TEST_F(CachingClient, ChangesStayPendingUntilApplyAndACancelUndoesOnlyItsOwnTransaction)
{
    ASSERT_NE(Copy, Item);
    EXPECT_EQ(Plain.TranslateInstance(Copy, &Caching), Item);
    TStoreRecorder heard;
    heard.SubscribeTo(Plain, 2);

    Change(Caching, Copy, 5);
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientPending);
    Caching.BeginTransaction();
    Copy->Value = 6;
    Caching.UpdateInstance(Copy);
    // Undoes this transaction alone: Copy goes from 6 back to 5, the value of the earlier closed
    // transaction, and not to the master's 1.
    Caching.CancelTransaction();
    EXPECT_EQ(Copy->Value, 5);
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientPending);
    EXPECT_EQ(Item->Value, 1);
    EXPECT_TRUE(heard.Entries.empty());

    EXPECT_THROW(Caching.AddInstance(Testing::MakeItem("outside")), EAssertionFailed);  // no open transaction
    VfcInTransaction(Caching, [&] { Caching.AddInstance(Testing::MakeItem("new", 7)); });
    Caching.Apply();
    EXPECT_EQ(Item->Value, 5);
    EXPECT_EQ(Store.Master().Count(), 2u);
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientClean);
    // The state handler runs when the state changes and not for each transaction: one entry for
    // becoming pending, none for the cancelled or the second transaction, and one for becoming
    // clean on Apply.
    EXPECT_EQ(Log.States, (std::vector<std::uint8_t>{1, 0}));
    // One Apply carries both closed transactions: the changed "x" and the created "new".
    ASSERT_EQ(heard.Entries.size(), 2u);
    EXPECT_EQ(heard.Entries[0].Origin, 1);

    // A deletion in the copies deletes the master instance on Apply.
    VfcInTransaction(Caching, [&] { Caching.DeleteInstance(Copy); });
    Caching.Apply();
    EXPECT_EQ(Store.Master().Count(), 1u);
}

TEST_F(CachingClient, AMasterChangeToACopyTheClientChangedPutsItOutOfStep)
{
    Change(Caching, Copy, 5);
    // Both sides now differ from the common start of 1: the copy holds 5 and the master 9. The
    // client doesn't merge them, and refuses new transactions from here on.
    Change(Plain, Item, 9);
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientOutOfStep);
    EXPECT_EQ(Log.States.back(), TVfcStorageAbstractClient::vfcClientOutOfStep);
    EXPECT_THROW(Caching.BeginTransaction(), EAssertionFailed);
}

TEST_F(CachingClient, MasterChangesToUntouchedCopiesAreTakenOver)
{
    TStoreRecorder heard;
    heard.SubscribeTo(Caching, 2);
    Change(Plain, Item, 9);
    EXPECT_EQ(Copy->Value, 9);
    ASSERT_EQ(heard.Entries.size(), 1u);
    // The caching client's subscribers are given its copy, never the master instance that was
    // changed.
    EXPECT_EQ(heard.Entries[0].Instance, Copy);
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientClean);
}

TEST_F(CachingClient, FailingValidationsKeepTheChangesFromTheMasterUntilFixed)
{
    TVfcMetadataClass* items = Store.Catalogue().GetMetadataByInstanceClass(&TTestItem::StaticClassInfo());
    TVfcMetadataAttributeValidation::Create(*items->GetAttributeByName("Value"), *items,
                                            TVfcAttributeValidationEvent::FromFunction<&ValidatePositive>());
    // A failing validation doesn't stop the transaction from closing. The copy keeps -1, and the
    // state shows that the pending change is invalid.
    Change(Caching, Copy, -1);
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
    ASSERT_EQ(Caching.ValidationTree()->MessageCount(), 1);
    EXPECT_NE(Caching.ValidationTree()->GetMessageText(5).find("Значение должно быть положительным"), std::string::npos);
    // Doesn't throw with a message outstanding; it leaves the master at 1 and the change pending.
    Caching.Apply();
    EXPECT_EQ(Item->Value, 1);

    Change(Caching, Copy, 3);
    // Closing the transaction validates the value again, and 3 removes the message. After that the
    // same Apply call goes through.
    EXPECT_EQ(Log.Removed, 1);
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientPending);
    Caching.Apply();
    EXPECT_EQ(Item->Value, 3);
}

TEST_F(CachingClient, ReferencesBetweenCopiesBecomeReferencesBetweenMasterInstances)
{
    auto* group = VfcInTransaction(Plain, [&] { return Plain.AddInstance(std::make_unique<Testing::TTestGroup>()); });
    VfcInTransaction(Plain, [&] {
        Item->Group = group;
        Plain.UpdateInstance(Item);
    });
    auto* groupCopy = static_cast<Testing::TTestGroup*>(Caching.TranslateInstance(group, &Plain));
    EXPECT_EQ(Copy->Group, groupCopy);  // the untouched copy followed the master

    // The master item refers to the group, so the copy of the group may not go.
    EXPECT_THROW(VfcInTransaction(Caching, [&] { Caching.DeleteInstance(groupCopy); }), EVfcReferenceRestriction);
    // The refused deletion was cancelled with its transaction, so the copy is still there to be
    // referred to below.
    EXPECT_TRUE(Caching.ContainsInstance(groupCopy));

    TTestItem* added = VfcInTransaction(Caching, [&] {
        auto item = Testing::MakeItem("new");
        item->Group = groupCopy;
        item->Part = new TTestItem;  // owned, stored along
        return Caching.AddInstance(std::move(item));
    });
    Caching.Apply();
    // After Apply the added item has a master counterpart, which is a separate object. Its Group
    // must be the master's group and not groupCopy, and the Part that came along must be in the
    // master too.
    TTestItem* master = static_cast<TTestItem*>(Plain.TranslateInstance(added, &Caching));
    ASSERT_NE(master, added);
    EXPECT_TRUE(Store.Master().Contains(master));
    EXPECT_EQ(master->Group, group);
    ASSERT_NE(master->Part, nullptr);
    EXPECT_TRUE(Store.Master().Contains(master->Part));

    // The copy now stands for the new master instance.
    Change(Caching, added, 12);
    Caching.Apply();
    EXPECT_EQ(master->Value, 12);
}

// A caching client copies a class's master instances when it lists the class;
// it skips the walk while the master has gained none, so what the master
// gains without telling its clients (a quiet load) must still be listed.
TEST_F(CachingClient, ListingAClassCopiesWhatTheMasterGainedUntold)
{
    // This first listing matters: it walks the class once, so the later one would skip the walk if
    // the quiet gain went unnoticed.
    EXPECT_EQ(Caching.GetInstances(TTestItem::StaticClassInfo()), TVfcInstanceDynArray{Copy});
    TStoreRecorder heard;
    heard.SubscribeTo(Caching, 2);
    bool created = false;
    // release() gives up ownership, because the master is handed the bare pointer.
    TTestItem* loaded = Testing::MakeItem("loaded", 2).release();
    Store.Master().FindOrCreateNodeQuiet(loaded, created);
    ASSERT_TRUE(created);
    EXPECT_TRUE(heard.Entries.empty());

    const TVfcInstanceDynArray listed = Caching.GetInstances(TTestItem::StaticClassInfo());
    ASSERT_EQ(listed.size(), 2u);
    // Picks whichever entry isn't Copy, so the test doesn't depend on the order of the list.
    EXPECT_EQ(Plain.TranslateInstance(listed[0] == Copy ? listed[1] : listed[0], &Caching), loaded);
    // Listing again must return the same copies, not make new ones.
    EXPECT_EQ(Caching.GetInstances(TTestItem::StaticClassInfo()), listed);
}

// What refers to an owner comes from the store's references: in a caching
// client the master's referrers not yet copied, and the client's own new ones,
// but not those it deleted, nor referrers of other owners.
TEST_F(CachingClient, AnOwnersReferrersIncludeUncopiedMasterOnesAndNotTheDeleted)
{
    auto* group = VfcInTransaction(Plain, [&] { return Plain.AddInstance(std::make_unique<Testing::TTestGroup>()); });
    auto* other = VfcInTransaction(Plain, [&] { return Plain.AddInstance(std::make_unique<Testing::TTestGroup>()); });
    TTestItem* member = VfcInTransaction(Plain, [&] {
        auto item = Testing::MakeItem("member");
        item->Group = group;
        return Plain.AddInstance(std::move(item));
    });
    VfcInTransaction(Plain, [&] {
        auto item = Testing::MakeItem("elsewhere");
        item->Group = other;
        Plain.AddInstance(std::move(item));
    });
    EXPECT_EQ(Plain.GetReferencingInstances(group, TTestItem::StaticClassInfo()), TVfcInstanceDynArray{member});
    // The class narrows the result: the group has a referrer, but no group refers to it.
    EXPECT_TRUE(Plain.GetReferencingInstances(group, Testing::TTestGroup::StaticClassInfo()).empty());

    auto* groupCopy = static_cast<Testing::TTestGroup*>(Caching.TranslateInstance(group, &Plain));
    const TVfcInstanceDynArray found = Caching.GetReferencingInstances(groupCopy, TTestItem::StaticClassInfo());
    // "member" had no copy until this call, which makes one. "elsewhere" refers to the other group
    // and stays out.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Plain.TranslateInstance(found[0], &Caching), member);

    TTestItem* added = VfcInTransaction(Caching, [&] {
        auto item = Testing::MakeItem("new");
        item->Group = groupCopy;
        return Caching.AddInstance(std::move(item));
    });
    VfcInTransaction(Caching, [&] { Caching.DeleteInstance(found[0]); });
    // Nothing has been applied, so in the master "member" still refers to the group. The client's
    // own pending deletion hides it, and its pending addition is listed.
    EXPECT_EQ(Caching.GetReferencingInstances(groupCopy, TTestItem::StaticClassInfo()), TVfcInstanceDynArray{added});
}

TEST_F(CachingClient, AReactionToItsOwnAppliedChangeIsNoConflict)
{
    TVfcStorageClient reacting(Store, TVfcStorageClient::vfcClientReacting);
    TStoreRecorder reactor;
    reactor.ReactWith = &reacting;
    reactor.SubscribeTo(reacting, 2);
    Change(Caching, Copy, 5);
    Caching.Apply();
    // Apply brings 5 to the master, and the reacting client turns it into 42 within that commit.
    // The copy takes the 42 over and the client ends clean, although it had changed that very copy
    // itself.
    EXPECT_EQ(Item->Value, 42);
    EXPECT_EQ(Copy->Value, 42);
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientClean);
}

// An item deleted with the items that go along with it: the other clients'
// copies of them all go too, in whatever order the store tells of them, and
// those clients stay in step.
TEST_F(CachingClient, AnItemDeletedWithWhatGoesAlongLeavesEveryClientInStep)
{
    TTestItem* follower = VfcInTransaction(Plain, [&] {
        auto item = Testing::MakeItem("follower");
        // Owner is the reference that makes the follower go along when Item is deleted.
        item->Owner = Item;
        return Plain.AddInstance(std::move(item));
    });
    auto* followerCopy = static_cast<TTestItem*>(Caching.TranslateInstance(follower, &Plain));
    ASSERT_NE(followerCopy, nullptr);
    TVfcStorageCachingClient deleting(Store, 0, nullptr, false);
    TStoreRecorder heard;
    heard.SubscribeTo(Caching, 2);
    // Only Item's copy is deleted by name; the master count of 0 shows that the follower went as
    // well.
    VfcInTransaction(deleting, [&] { deleting.DeleteInstance(deleting.TranslateInstance(Item, &Plain)); });
    deleting.Apply();
    EXPECT_EQ(Store.Master().Count(), 0u);
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientClean);
    EXPECT_FALSE(Caching.ContainsInstance(Copy));
    EXPECT_FALSE(Caching.ContainsInstance(followerCopy));
    // One notification for each of the two copies, with neither told twice.
    EXPECT_EQ(heard.Entries.size(), 2u);
    EXPECT_TRUE(Caching.GetInstances(TTestItem::StaticClassInfo()).empty());
}

// An item first touched by a deletion elsewhere (its link cleared), then
// changed by the client in a later transaction: the apply takes the change,
// so the master lets the old part go.
TEST_F(CachingClient, AChangeAfterALinkClearedByADeletionReachesTheMaster)
{
    TTestItem* linked = Commit(Plain, "linked");
    TTestItem* oldPart = Commit(Plain, "old part");
    VfcInTransaction(Plain, [&] {
        Item->Link = linked;
        Item->Part = oldPart;
        Plain.UpdateInstance(Item);
    });
    auto* linkedCopy = Caching.TranslateInstance(linked, &Plain);
    auto* oldPartCopy = Caching.TranslateInstance(oldPart, &Plain);
    VfcInTransaction(Caching, [&] { Caching.DeleteInstance(linkedCopy); });
    ASSERT_EQ(Copy->Link, nullptr);
    VfcInTransaction(Caching, [&] {
        // The new part is in place and Copy is updated before the old part's copy is deleted, so
        // by then Copy no longer refers to it.
        Copy->Part = Caching.AddInstance(Testing::MakeItem("new part"));
        Copy->Value = 4;
        Caching.UpdateInstance(Copy);
        Caching.DeleteInstance(oldPartCopy);
    });
    Caching.Apply();
    EXPECT_EQ(Caching.State(), TVfcStorageAbstractClient::vfcClientClean);
    EXPECT_EQ(Item->Value, 4);
    EXPECT_EQ(Item->Link, nullptr);
    ASSERT_NE(Item->Part, nullptr);
    EXPECT_EQ(Item->Part->Name, "new part");
    // The master held three items; "linked" and "old part" went and "new part" came, which leaves
    // two.
    EXPECT_EQ(Store.Master().Count(), 2u);
}

// A transaction whose apply the master refuses is undone in the copies, and
// what its close validated and told goes with it: the message of the value
// restored is back, and the client's subscribers hear of the restored copy.
TEST_F(CachingClient, AnApplyRefusedLeavesTheMessagesAndTheShownValuesOfWhatStays)
{
    TVfcMetadataClass* items = Store.Catalogue().GetMetadataByInstanceClass(&TTestItem::StaticClassInfo());
    TVfcMetadataAttributeValidation::Create(*items->GetAttributeByName("Value"), *items,
                                            TVfcAttributeValidationEvent::FromFunction<&ValidatePositive>());
    TVfcStorageCachingClient automatic(Store, 0, nullptr, true,
                                       TVfcMetadataValidationTree::TChangeEvent::Bind<&TStateLog::OnMessage>(&Log));
    auto* copy = static_cast<TTestItem*>(automatic.TranslateInstance(Item, &Plain));
    // Even with automatic applying, the invalid -1 stays in the copy and the master keeps 1. This
    // is the earlier change that has to survive the refusal below.
    Change(automatic, copy, -1);
    ASSERT_NE(automatic.ValidationTree(), nullptr);
    ASSERT_EQ(automatic.ValidationTree()->MessageCount(), 1);
    TStoreRecorder heard;
    // Mask 1, because the restored value is told as the client's own change.
    heard.SubscribeTo(automatic, 1);
    TPhaseRefusal refusal{0, {}};
    const auto handler = TVfcStorageCommittingEvent::Bind<&TPhaseRefusal::On>(&refusal);
    Store.AddCommittingHandler(handler);
    // Closing with 3 passes validation and clears the message, then the automatic apply is refused
    // at phase 0. Value, message and state must all return to those of the -1 transaction, and not
    // to the master's 1.
    EXPECT_THROW(Change(automatic, copy, 3), std::runtime_error);
    Store.RemoveCommittingHandler(handler);
    EXPECT_EQ(copy->Value, -1);
    EXPECT_EQ(Item->Value, 1);
    EXPECT_EQ(automatic.ValidationTree()->MessageCount(), 1);
    EXPECT_EQ(automatic.State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
    ASSERT_FALSE(heard.Entries.empty());
    EXPECT_EQ(heard.Entries.back().Instance, copy);

    // With the handler gone the same change goes through, and takes the older pending -1 along
    // with it.
    Change(automatic, copy, 3);
    EXPECT_EQ(automatic.ValidationTree()->MessageCount(), 0);
    EXPECT_EQ(Item->Value, 3);
}

TEST_F(CachingClient, AutoApplyCommitsEachTransaction)
{
    TVfcStorageCachingClient automatic(Store, 0, nullptr, true);
    auto* copy = static_cast<TTestItem*>(automatic.TranslateInstance(Item, &Plain));
    // No call to Apply follows: closing the transaction brings 8 to the master and leaves nothing
    // pending.
    Change(automatic, copy, 8);
    EXPECT_EQ(Item->Value, 8);
    EXPECT_EQ(automatic.State(), TVfcStorageAbstractClient::vfcClientClean);
    // The other caching client's untouched copy follows.
    EXPECT_EQ(Copy->Value, 8);
}

} // namespace
} // namespace Vek
