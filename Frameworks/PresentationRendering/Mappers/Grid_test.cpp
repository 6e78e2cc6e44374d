#include "Frameworks/PresentationRendering/Mappers/Grid.h"

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Presentation/Grids.h"

#include <gtest/gtest.h>

namespace Vek {
namespace {

TEST(GridItemsMapper, RowsWithEqualLooksShareAStyleAndRestylingOneLeavesTheOther)
{
    TVprStyleMapper styles;
    TVprGridItemsMapper mapper;
    TVfpGridItem a;
    TVfpGridItem b;
    mapper.AddRow(&a, styles, VprRowLook(a));
    mapper.AddRow(&b, styles, VprRowLook(b));
    TVprStyle* sa = nullptr;
    TVprStyle* sb = nullptr;
    ASSERT_TRUE(mapper.StyleAt(0, sa));
    ASSERT_TRUE(mapper.StyleAt(1, sb));
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(sa->UseCount(), 2);

    // The shared style is never changed under the other row.
    b.BackgroundColor = 0x0000FF;
    EXPECT_TRUE(mapper.RestyleRow(&b, styles, VprRowLook(b)));
    ASSERT_TRUE(mapper.StyleAt(1, sb));
    EXPECT_NE(sa, sb);
    EXPECT_EQ(sa->Background(), QColor(255, 255, 255));
    EXPECT_EQ(sb->Background(), QColor(255, 0, 0));
    EXPECT_EQ(sa->UseCount(), 1);
    // The same look again is no change.
    EXPECT_FALSE(mapper.RestyleRow(&b, styles, VprRowLook(b)));
    // A row alone on its style takes the mapper's style of its new look too, so
    // that an equal look found later is the same style.
    a.BackgroundColor = 0x0000FF;
    EXPECT_TRUE(mapper.RestyleRow(&a, styles, VprRowLook(a)));
    ASSERT_TRUE(mapper.StyleAt(0, sa));
    EXPECT_EQ(sa, sb);
}

TEST(GridItemsMapper, IndexesFollowRemovalsAndMissesAreAssertions)
{
    TVprStyleMapper styles;
    TVprGridMapper mapper;
    std::vector<TVfpGridItem> rows(5);
    for (auto& r : rows) mapper.AddRow(&r, styles, VprRowLook(r));
    EXPECT_EQ(mapper.RemoveRow(&rows[1]), 1);
    EXPECT_EQ(mapper.IndexOfRow(&rows[4]), 3);
    EXPECT_EQ(mapper.RowAt(1), &rows[2]);
    EXPECT_EQ(mapper.FindRow(&rows[1]), -1);
    EXPECT_THROW(mapper.IndexOfRow(&rows[1]), EAssertionFailed);
    EXPECT_THROW(mapper.RowAt(4), EAssertionFailed);
    TVprStyle* style = nullptr;
    EXPECT_FALSE(mapper.StyleAt(4, style));

    TVfpGridField a;
    TVfpGridField b;
    mapper.AddField(&a);
    mapper.AddField(&b);
    EXPECT_EQ(mapper.IndexOfField(&b), 1);
    mapper.RemoveField(&a);
    EXPECT_EQ(mapper.IndexOfField(&b), 0);
    EXPECT_EQ(mapper.FieldAt(1), nullptr);
}

} // namespace
} // namespace Vek
