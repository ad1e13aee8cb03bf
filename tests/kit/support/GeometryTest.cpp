// BPoint and BRect: inclusive edges, as the platform's rectangles.

#include <Point.h>
#include <Rect.h>

#include <gtest/gtest.h>

namespace {

TEST(BRect, DefaultIsInvalidAndSizesAreEdgeDifferences)
{
	BRect none;
	EXPECT_FALSE(none.IsValid());
	BRect rect(0, 0, 9, 19);
	EXPECT_TRUE(rect.IsValid());
	EXPECT_EQ(rect.Width(), 9);
	EXPECT_EQ(rect.Height(), 19);
	EXPECT_EQ(BRect(0, 0, 9.5, 1).IntegerWidth(), 10);
	EXPECT_EQ(rect.LeftTop(), BPoint(0, 0));
	EXPECT_EQ(rect.RightBottom(), BPoint(9, 19));
	EXPECT_EQ(rect.LeftBottom(), BPoint(0, 19));
	EXPECT_EQ(rect.RightTop(), BPoint(9, 0));
}

TEST(BRect, ContainsAndIntersectsIncludeTheEdges)
{
	BRect rect(10, 10, 20, 20);
	struct PointCase
	{
		BPoint point;
		bool inside;
	};
	const PointCase points[] = {
	    {BPoint(10, 10), true},   {BPoint(20, 20), true},    {BPoint(15, 12), true},
	    {BPoint(9.9, 15), false}, {BPoint(15, 20.1), false},
	};
	for (const PointCase& c : points)
		EXPECT_EQ(rect.Contains(c.point), c.inside) << c.point.x << "," << c.point.y;

	struct RectCase
	{
		BRect other;
		bool intersects;
		bool contains;
	};
	const RectCase rects[] = {
	    {BRect(20, 20, 30, 30), true, false},
	    {BRect(21, 10, 30, 20), false, false},
	    {BRect(12, 12, 18, 18), true, true},
	    {BRect(0, 0, 40, 40), true, false},
	    {BRect(), false, false},
	};
	for (const RectCase& c : rects) {
		EXPECT_EQ(rect.Intersects(c.other), c.intersects);
		EXPECT_EQ(rect.Contains(c.other), c.contains);
	}
}

TEST(BRect, IntersectionAndUnion)
{
	BRect a(0, 0, 10, 10), b(5, 5, 20, 8);
	EXPECT_EQ(a & b, BRect(5, 5, 10, 8));
	EXPECT_EQ(a | b, BRect(0, 0, 20, 10));
	EXPECT_FALSE((a & BRect(11, 0, 12, 1)).IsValid());
}

TEST(BRect, InsetAndOffset)
{
	BRect rect(0, 0, 10, 20);
	rect.InsetBy(2, 3);
	EXPECT_EQ(rect, BRect(2, 3, 8, 17));
	rect.OffsetBy(1, -1);
	EXPECT_EQ(rect, BRect(3, 2, 9, 16));
	rect.OffsetTo(0, 0);
	EXPECT_EQ(rect, BRect(0, 0, 6, 14));
	EXPECT_EQ(rect.InsetByCopy(-1, -1), BRect(-1, -1, 7, 15));
	EXPECT_EQ(rect.OffsetToCopy(BPoint(10, 10)), BRect(10, 10, 16, 24));
	EXPECT_EQ(rect, BRect(0, 0, 6, 14));
}

TEST(BPoint, ArithmeticAndConstrain)
{
	BPoint point(3, 4);
	EXPECT_EQ(point + BPoint(1, 1), BPoint(4, 5));
	EXPECT_EQ(point - BPoint(1, 1), BPoint(2, 3));
	point.ConstrainTo(BRect(0, 0, 2, 10));
	EXPECT_EQ(point, BPoint(2, 4));
	EXPECT_EQ(B_ORIGIN, BPoint(0, 0));
}

} // namespace
