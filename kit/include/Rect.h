#ifndef _RECT_H
#define _RECT_H

// A rectangle by its four edges, inclusive: BRect(0, 0, 9, 9) covers ten by
// ten pixels, Width() is right - left (9) and IntegerWidth() its rounded-up
// integer. A rectangle is valid when left <= right and top <= bottom; the
// default rectangle (0, 0, -1, -1) is not.

#include <Point.h>
#include <SupportDefs.h>

class BRect
{
public:
	float left;
	float top;
	float right;
	float bottom;

	BRect() : left(0), top(0), right(-1), bottom(-1) {}
	BRect(float left, float top, float right, float bottom)
	    : left(left), top(top), right(right), bottom(bottom)
	{
	}
	BRect(BPoint leftTop, BPoint rightBottom)
	    : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
	{
	}

	void Set(float left, float top, float right, float bottom);
	void PrintToStream() const;

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }

	void SetLeftTop(const BPoint point);
	void SetRightBottom(const BPoint point);
	void SetLeftBottom(const BPoint point);
	void SetRightTop(const BPoint point);

	// Insetting moves every edge inwards (negative values grow the rect).
	void InsetBy(BPoint inset);
	void InsetBy(float dx, float dy);
	// Offsetting moves the whole rect, keeping its size.
	void OffsetBy(BPoint delta);
	void OffsetBy(float dx, float dy);
	// Moves the rect so that its left-top corner is at the point.
	void OffsetTo(BPoint point);
	void OffsetTo(float x, float y);

	BRect& InsetBySelf(BPoint inset);
	BRect& InsetBySelf(float dx, float dy);
	BRect InsetByCopy(BPoint inset) const;
	BRect InsetByCopy(float dx, float dy) const;
	BRect& OffsetBySelf(BPoint delta);
	BRect& OffsetBySelf(float dx, float dy);
	BRect OffsetByCopy(BPoint delta) const;
	BRect OffsetByCopy(float dx, float dy) const;
	BRect& OffsetToSelf(BPoint point);
	BRect& OffsetToSelf(float x, float y);
	BRect OffsetToCopy(BPoint point) const;
	BRect OffsetToCopy(float x, float y) const;

	bool operator==(BRect other) const;
	bool operator!=(BRect other) const;
	// The intersection (invalid when the rects do not meet).
	BRect operator&(BRect other) const;
	// The smallest rect that holds both.
	BRect operator|(BRect other) const;

	bool IsValid() const { return left <= right && top <= bottom; }
	float Width() const { return right - left; }
	int32 IntegerWidth() const;
	float Height() const { return bottom - top; }
	int32 IntegerHeight() const;

	// Whether both are valid and share at least one point.
	bool Intersects(BRect other) const;
	bool Contains(BPoint point) const;
	bool Contains(BRect other) const;
};

#endif
