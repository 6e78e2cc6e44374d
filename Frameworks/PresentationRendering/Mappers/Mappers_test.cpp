/*
 * Checks the mappers through their public methods, with small local objects standing for models.
 * The instance mapper test counts destructor runs to tell owned targets from borrowed ones. The
 * style and colour tests compare against the application's palette and font, so they need a
 * QApplication to exist.
 */
#include "Frameworks/PresentationRendering/Mappers/Mappers.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

namespace Vek {
namespace {

// Raises the caller's counter when destroyed; the counter must outlive the target.
struct TTarget {
    explicit TTarget(int* freed) : Freed(freed) {}
    ~TTarget() { ++*Freed; }
    int* Freed;
};

TEST(VprInstanceMapper, MapsBothWaysReusesEntriesAndFreesOwnedTargets)
{
    int freed = 0;
    int a = 0, b = 0, c = 0;
    TTarget plain(&freed);
    auto* owned = new TTarget(&freed);
    {
        TVprInstanceMapper mapper;
        mapper.Add(&a, &plain);
        // Ownership belongs to this entry, not to the target, which matters once a second model
        // maps to it below.
        mapper.Add(&b, owned, true);
        TTarget* found = nullptr;
        ASSERT_TRUE(mapper.TryGetTarget(&a, found));
        EXPECT_EQ(found, &plain);
        EXPECT_EQ(mapper.GetModel(owned), &b);
        EXPECT_FALSE(mapper.TryGetTarget(static_cast<const void*>(nullptr), found));
        EXPECT_FALSE(mapper.TryGetTarget(&c, found));
        EXPECT_THROW(mapper.GetTarget<TTarget>(&c), EAssertionFailed);
        EXPECT_THROW(mapper.Add(&c, static_cast<TTarget*>(nullptr)), EAssertionFailed);

        mapper.Remove(&a);
        EXPECT_EQ(freed, 0) << "a target that is not owned stays";
        EXPECT_FALSE(mapper.TryGetTarget(&a, found));
        // The slot blanked by removing a is free again, so b and c make two live entries.
        mapper.Add(&c, &plain);
        EXPECT_EQ(mapper.Count(), 2u);
        // This replaces the target of c with the one b owns, but without ownership. Removing b
        // therefore deletes it once, and the mapper's destructor leaves c's pointer alone.
        mapper.Add(&c, owned);
        EXPECT_EQ(mapper.Count(), 2u) << "a model has one entry";
        mapper.Remove(&b);
        EXPECT_EQ(freed, 1) << "the owned target went with its entry";
    }
    EXPECT_EQ(freed, 1) << "the mapper's end frees nothing it does not own";
}

TEST(VprInstanceIdentifierMap, OneIdentifierPerModel)
{
    TVprInstanceIdentifierMap map;
    int a = 0, b = 0;
    // The low half of this identifier is 2, so a key cut to 32 bits would be found by the lookup
    // of 2 below.
    map.Add(&a, 0x1'0000'0002ull);
    map.Add(&b, 7);
    const void* model = nullptr;
    ASSERT_TRUE(map.TryGetModel(0x1'0000'0002ull, model));
    EXPECT_EQ(model, &a);
    EXPECT_FALSE(map.TryGetModel(2, model)) << "all 64 bits count";
    try {
        map.Add(&a, 9);
        FAIL();
    } catch (const Exception& e) {
        // Only the start of the message is compared, since the text of the pointer varies from run
        // to run.
        EXPECT_EQ(e.Message().rfind("Identifier 00000009 for instance ", 0), 0u) << e.Message();
    }
    map.Remove(&a);
    EXPECT_FALSE(map.TryGetModel(0x1'0000'0002ull, model));
    std::uint64_t id = 0;
    EXPECT_TRUE(map.TryGetIdentifier(&b, id));
    EXPECT_EQ(id, 7u);
}

TEST(VprStyleMapper, EqualRecordsShareOneStyle)
{
    TVprStyleMapper styles;
    TVprCellStyle record;
    record.Color = 0x0000FF;   // red
    record.Bold = 1;
    TVprStyle* first = styles.GetStyle(record);
    TVprStyle* second = styles.GetStyle(record);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->UseCount(), 2);
    EXPECT_EQ(first->Background(), QColor(255, 0, 0));
    EXPECT_TRUE(first->Font().bold());

    TVprCellStyle italic = record;
    italic.Italic = 1;
    EXPECT_NE(styles.GetStyle(italic), first);
    EXPECT_EQ(styles.Count(), 2u);

    first->ReleaseUse();
    first->ReleaseUse();
    // Two uses were taken, so this third release must stop at 0. The unused style still remains in
    // the map.
    first->ReleaseUse();
    EXPECT_EQ(first->UseCount(), 0);
    EXPECT_EQ(styles.Count(), 2u);

    TVprStyle* plain = styles.GetStyle(TVprCellStyle());
    EXPECT_EQ(plain->Background(), QColor(Qt::white)) << "default colours paint white cells";
    EXPECT_EQ(plain->TextColor(), QApplication::palette().color(QPalette::WindowText));
}

TEST(VprColor, ModelColoursCarryRedInTheLowByte)
{
    // The bytes from the top are blue FF, green 80 and red 40, the reverse of the order QColor
    // takes.
    EXPECT_EQ(VprColor(0x00FF8040), QColor(0x40, 0x80, 0xFF));
    EXPECT_EQ(VprModelColor(QColor(0x40, 0x80, 0xFF)), 0x00FF8040);
    EXPECT_EQ(VprColor(VprDefaultColor, Qt::green), QColor(Qt::green));
    EXPECT_EQ(VprColor(VprColorWindowText), QApplication::palette().color(QPalette::WindowText));
}

} // namespace
} // namespace Vek
