/*
 * Checks the order and lookup of registered container infos, and an instance monitor working
 * through such an info. The fixture swaps the start-up registrations out, so each test begins with
 * an empty repository and registers what it needs. The monitor test uses a small container with
 * its own notifier and compares one log of handler calls, while the notifier's node count shows
 * which subscriptions are live. The last test enumerates a real object tree through the info it
 * registers.
 */
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Containers/ObjectAvlTrees.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vek {
namespace {

// TBoxA, TBoxB and TBoxC form one line of descent, while TCrate shares only TObject with them and
// so has no registered ancestor.
class TBoxA : public TObject {
    VEK_CLASS(TBoxA, TObject)
};
class TBoxB : public TBoxA {
    VEK_CLASS(TBoxB, TBoxA)
};
class TBoxC : public TBoxB {
    VEK_CLASS(TBoxC, TBoxB)
};
class TCrate : public TObject {
    VEK_CLASS(TCrate, TObject)
};

// Lookup reads only the class, and Register accepts an info whose callbacks are all null.
std::unique_ptr<TVfcContainerInfo> InfoFor(const ClassInfo& cls)
{
    return std::make_unique<TVfcContainerInfo>(cls, nullptr, nullptr, nullptr, nullptr, nullptr);
}

class ContainerInfoRepository : public ::testing::Test {
protected:
    // The start-up registrations are set aside while the repository is tested alone.
    void SetUp() override { TVfcContainerInfoRepository::Swap(FStartUp); }
    void TearDown() override
    {
        // Must come before the swap: it frees the test's own infos, and the swap then trades the
        // emptied list for the start-up one. The other way round it would free the start-up
        // registrations.
        TVfcContainerInfoRepository::Finalize();
        TVfcContainerInfoRepository::Swap(FStartUp);
    }
    static TVfcContainerInfo* Get(const ClassInfo& cls)
    {
        return TVfcContainerInfoRepository::GetInfoByContainerClass(&cls);
    }

private:
    std::vector<std::unique_ptr<TVfcContainerInfo>> FStartUp;
};

TEST_F(ContainerInfoRepository, MostDerivedFirstWhicheverOrderTheyCome)
{
    for (bool derivedFirst : {true, false}) {
        SCOPED_TRACE(derivedFirst ? "B then A" : "A then B");
        // The second pass needs an empty list. Otherwise its infos would be dropped as duplicates
        // and the lookups would return those of the first pass.
        TVfcContainerInfoRepository::Finalize();
        auto a = InfoFor(TBoxA::StaticClassInfo());
        auto b = InfoFor(TBoxB::StaticClassInfo());
        // Taken before the moves, which leave a and b empty; the addresses stay the same inside
        // the repository.
        TVfcContainerInfo* ap = a.get();
        TVfcContainerInfo* bp = b.get();
        if (derivedFirst) {
            TVfcContainerInfoRepository::Register(std::move(b));
            TVfcContainerInfoRepository::Register(std::move(a));
        } else {
            TVfcContainerInfoRepository::Register(std::move(a));
            TVfcContainerInfoRepository::Register(std::move(b));
        }
        // With [A, B] the lookup of B would stop at A: B's own info proves [B, A].
        EXPECT_EQ(Get(TBoxB::StaticClassInfo()), bp);
        EXPECT_EQ(Get(TBoxA::StaticClassInfo()), ap);
        EXPECT_EQ(Get(TBoxC::StaticClassInfo()), bp);  // nearest registered ancestor
        EXPECT_EQ(Get(TCrate::StaticClassInfo()), nullptr);
        // Lookup goes from a class up to its ancestors, so a registered descendant does not answer
        // for TObject.
        EXPECT_EQ(Get(TObject::StaticClassInfo()), nullptr);
    }
}

TEST_F(ContainerInfoRepository, SecondInfoForAClassIsIgnored)
{
    auto first = InfoFor(TBoxA::StaticClassInfo());
    TVfcContainerInfo* fp = first.get();
    TVfcContainerInfoRepository::Register(std::move(first));
    TVfcContainerInfoRepository::Register(InfoFor(TBoxA::StaticClassInfo()));  // freed, not kept
    EXPECT_EQ(Get(TBoxA::StaticClassInfo()), fp);
    EXPECT_EQ(TVfcContainerInfoRepository::GetInfoByContainerClass(nullptr), nullptr);
}

// A container of instances with its own notifier, registered like the stores are.
class TShelf : public TObject {
    VEK_CLASS(TShelf, TObject)
public:
    TVfcNotifier Notifier{this};
    // What Enumerate walks. Put reports through the notifier without touching this tree, so a test
    // can announce an instance that was not added.
    TVfcObjectAvlTree Items;

    static int Subscribe(TObject* c, const TVfcSubscriptionParameters& p, TVfcSubscription& s)
    {
        return static_cast<TShelf*>(c)->Notifier.Subscribe(p, s);
    }
    static bool Unsubscribe(TObject* c, TVfcSubscription& s)
    {
        // Read first, because ending the subscription sets Id back to 0.
        bool live = s.Id != 0;
        static_cast<TShelf*>(c)->Notifier.Unsubscribe(s);
        return live;
    }
    static std::unique_ptr<TVfcObjectEnumerationClass> Enumerate(TObject* c, const TVfcEnumerationParameters& p)
    {
        return std::make_unique<TVfcAbstractObjectAvlTree::TEnumerationClass>(static_cast<TShelf*>(c)->Items, p);
    }
    void Put(TObject* item, TVfcInstanceState state)
    {
        TVfcNotification n;
        n.Instance = item;
        n.State = state;
        // Any non-null object will do; it lets the changed handler show that the old copy was
        // passed on.
        n.OldCopy = this;
        Notifier.PostAndDeliver({n});
    }
};

class TBook : public TObject {
    VEK_CLASS(TBook, TObject)
};
class TAlbum : public TObject {
    VEK_CLASS(TAlbum, TObject)
};

// One log shared by the three handlers, so the order of calls across them is checked too.
struct TSeen {
    std::vector<std::string> Lines;
    void Created(TObject* i) { Lines.push_back(std::string("created ") + i->ClassName()); }
    void Changed(TObject* i, TObject* old) { Lines.push_back(std::string("changed ") + i->ClassName() + (old ? " with copy" : "")); }
    void Destroyed(TObject* i) { Lines.push_back(std::string("destroyed ") + i->ClassName()); }
};

TEST_F(ContainerInfoRepository, InstanceMonitorFollowsOneClass)
{
    TVfcContainerInfoRepository::Register(std::make_unique<TVfcContainerInfo>(
        TShelf::StaticClassInfo(), &TShelf::Enumerate, nullptr, &TShelf::Subscribe, &TShelf::Unsubscribe, nullptr));
    TShelf shelf;
    TBook book1, book2;
    TAlbum album;
    shelf.Items.Add(&book1);
    shelf.Items.Add(&album);
    TSeen seen;
    {
        TVfcInstanceMonitor m;
        m.Init(&shelf, &TBook::StaticClassInfo(), 3);
        m.SetOnCreated(TVfcInstanceMonitor::TInstanceHandler::Bind<&TSeen::Created>(&seen));
        m.SetOnChanged(TVfcInstanceMonitor::TChangedHandler::Bind<&TSeen::Changed>(&seen));
        m.SetOnDestroyed(TVfcInstanceMonitor::TInstanceHandler::Bind<&TSeen::Destroyed>(&seen));
        // One node for each of the three handlers set.
        EXPECT_EQ(shelf.Notifier.NodeCount(), 3);
        m.NotifyExisting();
        shelf.Put(&book2, vfcInstanceCreated);
        shelf.Put(&album, vfcInstanceCreated);  // another class: not followed
        shelf.Put(&book2, vfcInstanceChanged);
        shelf.Put(&book1, vfcInstanceDestroyed);
        // The first line is book1, found by NotifyExisting, and the second is book2, reported by
        // Put. The album appears in neither way, though it is both in the tree and reported.
        EXPECT_EQ(seen.Lines, (std::vector<std::string>{"created TBook", "created TBook", "changed TBook with copy",
                                                        "destroyed TBook"}));
        // Clearing a handler ends its subscription.
        m.SetOnChanged({});
        EXPECT_EQ(shelf.Notifier.NodeCount(), 2);
        EXPECT_EQ(m.ChangedSubscription.Id, 0u);
        m.Finalize();
        EXPECT_EQ(shelf.Notifier.NodeCount(), 0);
        m.Finalize();  // a second call does nothing
    }
    {
        // The destructor ends the subscriptions too.
        TVfcInstanceMonitor m;
        m.Init(&shelf, &TBook::StaticClassInfo(), 3);
        m.SetOnCreated(TVfcInstanceMonitor::TInstanceHandler::Bind<&TSeen::Created>(&seen));
        EXPECT_EQ(shelf.Notifier.NodeCount(), 1);
    }
    EXPECT_EQ(shelf.Notifier.NodeCount(), 0);
}

TEST_F(ContainerInfoRepository, InstanceMonitorNeedsSubscriptionSupport)
{
    TVfcContainerInfoRepository::Register(std::make_unique<TVfcContainerInfo>(
        TBoxA::StaticClassInfo(), nullptr, nullptr, nullptr, nullptr, nullptr));
    TBoxA box;
    TCrate crate;
    TVfcInstanceMonitor m;
    // The box has an info but it lacks Subscribe; the crate below has no info at all. Both end in
    // the same assertion, and m stays unattached, so its destructor has nothing to end.
    EXPECT_THROW(m.Init(&box, &TObject::StaticClassInfo(), 3), EAssertionFailed);
    EXPECT_THROW(m.Init(&crate, &TObject::StaticClassInfo(), 3), EAssertionFailed);
}

TEST_F(ContainerInfoRepository, ObjectTreesCanBeEnumeratedThroughTheirInfo)
{
    // Needed because SetUp set the start-up registrations aside. TearDown frees this info again.
    RegisterObjectAvlTreeContainerInfo();
    TVfcObjectAvlTree tree;
    TBook b1, b2;
    TAlbum a1;
    for (TObject* o : std::initializer_list<TObject*>{&b1, &a1, &b2}) tree.Add(o);
    TVfcContainerInfo* info = TVfcContainerInfoRepository::GetInfoByContainerClass(&tree.GetClassInfo());
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->Enumerate, nullptr);
    // A tree offers enumeration but no subscription, so a monitor could not be initialized on it.
    EXPECT_EQ(info->Subscribe, nullptr);
    auto e = info->Enumerate(&tree, TVfcEnumerationParameters::Create(&tree, &TBook::StaticClassInfo()));
    std::vector<TObject*> got;
    while (e->MoveNext()) got.push_back(e->Current());
    std::vector<TObject*> want{&b1, &b2};
    // The order of the two books in memory is not fixed by the language, so the expected list is
    // sorted rather than written in order of declaration.
    std::sort(want.begin(), want.end());  // ascending by address
    EXPECT_EQ(got, want);
}

} // namespace
} // namespace Vek
