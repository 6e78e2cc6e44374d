/*
 * Checks the setup runner with small step classes that write their letter into a shared journal,
 * passed to them as the context. The order of letters shows when each step executed, and the State
 * values show where a run stopped. Refused classes and cycles are checked through the text of the
 * assertion they raise.
 */
#include "Frameworks/Application/Setups/Setups.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {
namespace {

// The context records the order in which steps executed.
class TJournal : public TObject {
    VEK_CLASS(TJournal, TObject)
public:
    std::vector<std::string> Executed;
    // Makes TStepC throw before it writes its letter.
    bool FailC = false;
};

class TStepB : public TVfaSetupItem {
    VEK_CLASS(TStepB, TVfaSetupItem)
public:
    void Execute() override { static_cast<TJournal*>(Context)->Executed.push_back("B"); }
};

// A needs B first.
class TStepA : public TVfaSetupItem {
    VEK_CLASS(TStepA, TVfaSetupItem)
public:
    void Execute() override
    {
        // FindItem gives nullptr when the list has no TStepB, and RunItem asserts on that, so this
        // step can only be used together with TStepB.
        Setup->RunItem(Setup->FindItem(TStepB::StaticClassInfo()));
        static_cast<TJournal*>(Context)->Executed.push_back("A");
    }
};

// Asks for itself while its state is still running, the shortest possible cycle.
class TStepSelf : public TVfaSetupItem {
    VEK_CLASS(TStepSelf, TVfaSetupItem)
public:
    void Execute() override { Setup->RunItem(this); }
};

class TStepC : public TVfaSetupItem {
    VEK_CLASS(TStepC, TVfaSetupItem)
public:
    void Execute() override
    {
        auto* journal = static_cast<TJournal*>(Context);
        if (journal->FailC) throw Exception("step failed");
        journal->Executed.push_back("C");
    }
};

// Derives from a step, not from the step base itself.
class TStepGrandChild : public TStepB {
    VEK_CLASS(TStepGrandChild, TStepB)
};

// Returns the message of a failed assertion, or an empty text when f raises nothing. Other
// exceptions pass through to the test.
std::string FailureText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EAssertionFailed& e) {
        return e.Message();
    }
    return {};
}

TEST(Setup, RunsEachStepOnceAndADependencyBeforeItsDependent)
{
    TJournal journal;
    TVfaSetup setup(&journal, {&TStepA::StaticClassInfo(), &TStepB::StaticClassInfo(), &TStepC::StaticClassInfo()});
    ASSERT_EQ(setup.Items().size(), 3u);
    EXPECT_EQ(setup.Items()[0]->Context, &journal);
    EXPECT_EQ(setup.Items()[0]->Setup, &setup);
    setup.Run();
    // A stands first in the list but runs B before writing its own letter; when the list reaches B
    // it is already done and is skipped.
    EXPECT_EQ(journal.Executed, (std::vector<std::string>{"B", "A", "C"}));
    for (const auto& item : setup.Items()) EXPECT_EQ(item->State, TVfaSetupItem::vfaSetupDone);

    setup.Run();  // nothing left to do
    EXPECT_EQ(journal.Executed.size(), 3u);
}

TEST(Setup, AnEmptyListRunsNothing)
{
    TVfaSetup setup(nullptr, {});
    setup.Run();
    EXPECT_TRUE(setup.Items().empty());
}

TEST(Setup, AStepThatNeedsItselfIsACircularDependency)
{
    TVfaSetup setup(nullptr, {&TStepSelf::StaticClassInfo()});
    const std::string text = FailureText([&] { setup.Run(); });
    // A match at position 0 checks the beginning only, so the message may carry more text after
    // it.
    EXPECT_EQ(text.rfind("Circular dependencies detected", 0), 0u) << text;
    EXPECT_EQ(setup.Items()[0]->State, TVfaSetupItem::vfaSetupRunning);
}

TEST(Setup, AFailingStepStaysRunningAndEndsTheRun)
{
    TJournal journal;
    journal.FailC = true;
    // The failing step comes first, so the untouched state of B proves that the exception ended
    // the loop.
    TVfaSetup setup(&journal, {&TStepC::StaticClassInfo(), &TStepB::StaticClassInfo()});
    EXPECT_THROW(setup.Run(), Exception);
    EXPECT_EQ(setup.Items()[0]->State, TVfaSetupItem::vfaSetupRunning);
    EXPECT_EQ(setup.Items()[1]->State, TVfaSetupItem::vfaSetupNotRun);
    EXPECT_TRUE(journal.Executed.empty());
}

TEST(Setup, RefusesForeignAndRepeatedClasses)
{
    // Its parent is TStepB, so it is refused although it inherits from TVfaSetupItem indirectly.
    EXPECT_EQ(FailureText([] { TVfaSetup(nullptr, {&TStepGrandChild::StaticClassInfo()}); })
                  .rfind("Inheritance does not accepted: TStepGrandChild", 0),
              0u);
    EXPECT_EQ(FailureText([] { TVfaSetup(nullptr, {&TJournal::StaticClassInfo()}); })
                  .rfind("Inheritance does not accepted: TJournal", 0),
              0u);
    EXPECT_EQ(FailureText([] { TVfaSetup(nullptr, {&TStepB::StaticClassInfo(), &TStepB::StaticClassInfo()}); })
                  .rfind("Class already exists: TStepB", 0),
              0u);
}

} // namespace
} // namespace Vek
