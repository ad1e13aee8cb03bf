/*
 * Wraps a target view in a border and adds scroll bars on request. The constructor does all the
 * layout: it sizes itself around the target's current frame, takes the target in as a child,
 * places the bars beside it and then tells the target. After that the class only repaints the
 * border and its focus highlight, while the scrolling itself runs directly between each BScrollBar
 * and the target.
 */
#include <ScrollView.h>

namespace {

// The scroll bar sits one pixel past the target and is this wide in all.
const float kBarSpan = B_V_SCROLL_BAR_WIDTH + 1;

// Grows the target's frame outwards by the border, then adds room for the bars at the right and
// bottom, so the target keeps its place on screen once it is moved inside. Without a target it
// starts from a single pixel at the origin.
BRect FrameAround(BView* target, bool horizontal, bool vertical, float border)
{
	BRect frame = target != NULL ? target->Frame() : BRect(0, 0, 0, 0);
	frame.InsetBy(-border, -border);
	if (vertical)
		frame.right += kBarSpan;
	if (horizontal)
		frame.bottom += kBarSpan;
	return frame;
}

} // namespace

// These widths must match the number of rings that Draw paints, because the target and the bars
// are inset by them.
float BScrollView::_BorderSize(border_style border)
{
	switch (border) {
	case B_FANCY_BORDER:
		return 2;
	case B_PLAIN_BORDER:
		return 1;
	default:
		return 0;
	}
}

// The base class initializer reads the target's frame in the coordinates of its future parent.
// This has to happen before MoveTo below changes that frame.
BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(FrameAround(target, horizontal, vertical, _BorderSize(border)), name, resizingMode,
            flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fHorizontal(NULL), fVertical(NULL), fBorder(border), fHighlighted(false)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	float inset = _BorderSize(border);
	if (target != NULL) {
		target->MoveTo(inset, inset);
		AddChild(target);
	}
	BRect bounds = Bounds();
	if (vertical) {
		// The bar's left edge lands one pixel past the target's right edge, since the frame was
		// widened by kBarSpan, one more than the bar's width. With both bars present, each is
		// shortened by kBarSpan so that they leave the corner free.
		BRect frame(bounds.right - inset - B_V_SCROLL_BAR_WIDTH, inset, bounds.right - inset,
		            bounds.bottom - inset - (horizontal ? kBarSpan : 0));
		// The bar hooks itself up to the target in its own constructor. Its range of 0 to 0 shows
		// no knob and allows no movement until SetRange is called.
		fVertical = new BScrollBar(frame, "_VSB_", target, 0, 0, B_VERTICAL);
		AddChild(fVertical);
	}
	if (horizontal) {
		BRect frame(inset, bounds.bottom - inset - B_H_SCROLL_BAR_HEIGHT,
		            bounds.right - inset - (vertical ? kBarSpan : 0), bounds.bottom - inset);
		fHorizontal = new BScrollBar(frame, "_HSB_", target, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
	// Comes last so that the target can already reach both bars through ScrollBar().
	if (target != NULL)
		target->TargetedByScrollView(this);
}

BScrollView::~BScrollView()
{
}

void BScrollView::Draw(BRect updateRect)
{
	if (fBorder == B_NO_BORDER)
		return;
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	BRect bounds = Bounds();
	if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(fHighlighted ? ui_color(B_KEYBOARD_NAVIGATION_COLOR)
		                          : tint_color(panel, B_DARKEN_2_TINT));
		StrokeRect(bounds);
		return;
	}
	// A sunken two-pixel bevel; its inner ring shows the keyboard focus.
	SetHighColor(tint_color(panel, B_DARKEN_1_TINT));
	// The left line owns the bottom left corner and the top line the top right one. The light
	// lines start one pixel further in so that they don't paint over them.
	StrokeLine(BPoint(bounds.left, bounds.bottom), BPoint(bounds.left, bounds.top));
	StrokeLine(BPoint(bounds.left, bounds.top), BPoint(bounds.right, bounds.top));
	SetHighColor(make_color(255, 255, 255));
	StrokeLine(BPoint(bounds.left + 1, bounds.bottom), BPoint(bounds.right, bounds.bottom));
	StrokeLine(BPoint(bounds.right, bounds.bottom), BPoint(bounds.right, bounds.top + 1));
	BRect inner = bounds.InsetByCopy(1, 1);
	if (fHighlighted) {
		SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		StrokeRect(inner);
	} else {
		SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
		StrokeLine(BPoint(inner.left, inner.bottom), BPoint(inner.left, inner.top));
		StrokeLine(BPoint(inner.left, inner.top), BPoint(inner.right, inner.top));
		SetHighColor(panel);
		StrokeLine(BPoint(inner.left + 1, inner.bottom), BPoint(inner.right, inner.bottom));
		StrokeLine(BPoint(inner.right, inner.bottom), BPoint(inner.right, inner.top + 1));
	}
}

void BScrollView::FrameResized(float newWidth, float newHeight)
{
	// The border is drawn along the edges, which moved.
	Invalidate();
}

// Returns NULL for a bar that was not asked for in the constructor.
BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVertical : fHorizontal;
}

BView* BScrollView::Target() const
{
	return fTarget;
}

void BScrollView::SetBorder(border_style border)
{
	fBorder = border;
	Invalidate();
}

border_style BScrollView::Border() const
{
	return fBorder;
}

status_t BScrollView::SetBorderHighlighted(bool highlighted)
{
	// An unchanged state skips the redraw, which avoids flicker on repeated calls. With
	// B_NO_BORDER the state is stored but Draw shows nothing of it.
	if (fHighlighted == highlighted)
		return B_OK;
	fHighlighted = highlighted;
	Invalidate();
	return B_OK;
}

bool BScrollView::IsBorderHighlighted() const
{
	return fHighlighted;
}
