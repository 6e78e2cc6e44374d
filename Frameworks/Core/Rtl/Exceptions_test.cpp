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
    EXPECT_EQ(TDerivedThing::StaticClassInfo().DistanceTo(&TObject::StaticClassInfo()), 2);
    EXPECT_EQ(TBaseThing::StaticClassInfo().DistanceTo(&TDerivedThing::StaticClassInfo()), -1);

    std::unique_ptr<TObject> made(TDerivedThing::StaticClassInfo().CreateInstance());
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->ClassName(), "TDerivedThing");
    EXPECT_EQ(TAbstractThing::StaticClassInfo().CreateInstance(), nullptr);
}

TEST(Exceptions, AssertionNamesFileAndLine)
{
    try {
        VFC_ASSERT(1 + 1 == 3);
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
