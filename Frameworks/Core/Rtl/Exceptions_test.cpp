/*
 * Checks class metadata, exceptions and delegates in separate tests. A small hierarchy provides a
 * base class, a descendant with its own unit name and an abstract class for the metadata checks. A
 * counter object and a free function adding to a global are the delegate's targets.
 */
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace Vek {
namespace {

class TBaseThing : public TObject {
    VEK_CLASS(TBaseThing, TObject)
};
class TDerivedThing : public TBaseThing {
    VEK_CLASS_IN(TDerivedThing, TBaseThing, "Vek.Testing.Things")
};
class TAbstractThing : public TBaseThing {
    VEK_CLASS(TAbstractThing, TBaseThing)
public:
    virtual void Run() = 0;
};

TEST(ClassInfo, NamesInheritanceAndFactories)
{
    TDerivedThing d;
    const TObject& o = d;
    EXPECT_STREQ(o.ClassName(), "TDerivedThing");
    EXPECT_STREQ(o.GetClassInfo().UnitName(), "Vek.Testing.Things");
    EXPECT_TRUE(o.Is<TBaseThing>());
    EXPECT_FALSE(TBaseThing().Is<TDerivedThing>());
    // Distance counts parent steps upwards: TDerivedThing to TBaseThing to TObject is 2. The
    // reverse direction below gives -1, not a negative count of steps.
    EXPECT_EQ(TDerivedThing::StaticClassInfo().DistanceTo(&TObject::StaticClassInfo()), 2);
    EXPECT_EQ(TBaseThing::StaticClassInfo().DistanceTo(&TDerivedThing::StaticClassInfo()), -1);

    std::unique_ptr<TObject> made(TDerivedThing::StaticClassInfo().CreateInstance());
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->ClassName(), "TDerivedThing");
    // An abstract class has metadata but cannot be instantiated, so its factory answers nullptr.
    EXPECT_EQ(TAbstractThing::StaticClassInfo().CreateInstance(), nullptr);
}

TEST(Exceptions, AssertionNamesFileAndLine)
{
    try {
        VFC_ASSERT(1 + 1 == 3);
        // Reached only when the assertion does not throw; FAIL also leaves the test, skipping the
        // checks below.
        FAIL() << "no exception";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(e.Message().find("Assertion failure"), std::string::npos);
        EXPECT_NE(e.File().find("Exceptions_test.cpp"), std::string::npos);
        EXPECT_GT(e.Line(), 0);
    }
    EXPECT_THROW(RaiseOSError(2, "open"), EOSError);
}

} // namespace
} // namespace Vek

#include "Frameworks/Core/Rtl/Delegate.h"

namespace Vek {
namespace {

struct Counter {
    int Total = 0;
    void Add(int n) { Total += n; }
    void Sub(int n) { Total -= n; }
};
int gFree = 0;
void FreeAdd(int n) { gFree += n; }

TEST(Delegate, EqualityFollowsObjectAndMethod)
{
    Counter a, b;
    // The global outlives a test run, so a repeated run in one process needs this reset.
    gFree = 0;
    using D = Delegate<void(int)>;
    D addA = D::Bind<&Counter::Add>(&a);
    EXPECT_TRUE(addA == D::Bind<&Counter::Add>(&a));
    EXPECT_FALSE(addA == D::Bind<&Counter::Add>(&b));
    EXPECT_FALSE(addA == D::Bind<&Counter::Sub>(&a));
    EXPECT_FALSE(D());
    addA(5);
    D::FromFunction<&FreeAdd>()(3);
    EXPECT_EQ(a.Total, 5);
    EXPECT_EQ(gFree, 3);
}

} // namespace
} // namespace Vek
