#include <View.h>

#include <AppDefs.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include "LockCheck.h"
#include "WindowPrivate.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using kit::ToPointF;
using kit::ToRectF;
using kit::WindowPrivate;

namespace {

kit::Rgba ToRgba(rgb_color color)
{
	kit::Rgba result;
	result.red = color.red;
	result.green = color.green;
	result.blue = color.blue;
	result.alpha = color.alpha;
	return result;
}

kit::FontSpec SpecOf(const BFont& font)
{
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	kit::FontSpec fontSpec;
	fontSpec.family = family;
	fontSpec.style = style;
	fontSpec.size = font.Size();
	return fontSpec;
}

// How far an edge moves when its parent grows by (dx, dy), for the 4-bit
// rule naming the parent edge it follows.
float VerticalShift(uint32 rule, float dy)
{
	switch (rule) {
	case _VIEW_BOTTOM_:
		return dy;
	case _VIEW_CENTER_:
		return dy / 2;
	default:
		return 0;
	}
}

float HorizontalShift(uint32 rule, float dx, bool rightEdge)
{
	switch (rule) {
	case _VIEW_RIGHT_:
		return dx;
	case _VIEW_CENTER_:
		return dx / 2;
	case _VIEW_LEFT_ | _VIEW_RIGHT_:
		// B_FOLLOW_LEFT | B_FOLLOW_RIGHT: the left edge stays, the
		// right edge follows the right.
		return rightEdge ? dx : 0;
	default:
		return 0;
	}
}

} // namespace

struct BView::Data
{
	std::vector<BView*> children;
	std::vector<State> stateStack;
	kit::Canvas* canvasOverride = NULL;
};

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fFrame(frame), fScrollOffset(0, 0), fResizingMode(resizingMode),
      fFlags(flags), fParent(NULL), fWindow(NULL), fVerScroller(NULL), fHorScroller(NULL),
      fViewColor(make_color(255, 255, 255)), fData(new Data), fEventMask(0), fEventOptions(0),
      fMouseEventMask(0), fHidden(0), fPointerInside(false)
{
	fState.high = make_color(0, 0, 0);
	fState.low = make_color(255, 255, 255);
	fState.pen = BPoint(0, 0);
	fState.penSize = 1;
	fState.font = *be_plain_font;
	fState.mode = B_OP_COPY;
}

BView::~BView()
{
	if (fParent != NULL)
		fParent->RemoveChild(this);
	else if (fWindow != NULL)
		_Detach();
	// Children go with their parent, last first.
	while (!fData->children.empty()) {
		BView* child = fData->children.back();
		fData->children.pop_back();
		child->fParent = NULL;
		delete child;
	}
	if (fVerScroller != NULL)
		fVerScroller->fTarget = NULL;
	if (fHorScroller != NULL)
		fHorScroller->fTarget = NULL;
	delete fData;
}

// #pragma mark - hierarchy

void BView::AddChild(BView* child, BView* before)
{
	if (child == NULL || child == this || child->fParent != NULL)
		return;
	if (!kit::CheckLocked(fWindow, "BView::AddChild"))
		return;
	auto position = fData->children.end();
	if (before != NULL) {
		position = std::find(fData->children.begin(), fData->children.end(), before);
		if (position == fData->children.end())
			return;
	}
	fData->children.insert(position, child);
	child->fParent = this;
	if (fWindow != NULL) {
		child->_Attach(fWindow);
		child->_CallAttached();
		child->_CallAllAttached();
		child->Invalidate();
	}
}

bool BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;
	if (!kit::CheckLocked(fWindow, "BView::RemoveChild"))
		return false;
	if (child->fWindow != NULL) {
		BRect area = child->ConvertToWindow(child->Bounds());
		child->_CallDetached();
		child->_CallAllDetached();
		WindowPrivate::Invalidate(fWindow, area);
		child->_Detach();
	}
	auto position = std::find(fData->children.begin(), fData->children.end(), child);
	if (position != fData->children.end())
		fData->children.erase(position);
	child->fParent = NULL;
	return true;
}

bool BView::RemoveSelf()
{
	if (fParent == NULL)
		return false;
	return fParent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
	return (int32)fData->children.size();
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= (int32)fData->children.size())
		return NULL;
	return fData->children[index];
}

BView* BView::NextSibling() const
{
	if (fParent == NULL)
		return NULL;
	auto& siblings = fParent->fData->children;
	auto position = std::find(siblings.begin(), siblings.end(), this);
	if (position == siblings.end() || position + 1 == siblings.end())
		return NULL;
	return *(position + 1);
}

BView* BView::PreviousSibling() const
{
	if (fParent == NULL)
		return NULL;
	auto& siblings = fParent->fData->children;
	auto position = std::find(siblings.begin(), siblings.end(), this);
	if (position == siblings.end() || position == siblings.begin())
		return NULL;
	return *(position - 1);
}

BView* BView::Parent() const
{
	if (fParent != NULL && fWindow != NULL && fParent == WindowPrivate::TopView(fWindow))
		return NULL;
	return fParent;
}

BWindow* BView::Window() const
{
	return fWindow;
}

BView* BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	if (Name() != NULL && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fData->children) {
		BView* found = child->FindView(name);
		if (found != NULL)
			return found;
	}
	return NULL;
}

void BView::_Attach(BWindow* window)
{
	fWindow = window;
	window->AddHandler(this);
	if (fParent != NULL)
		SetNextHandler(fParent == WindowPrivate::TopView(window) ? (BHandler*)window : fParent);
	WindowPrivate::ViewAttached(window, this);
	for (BView* child : fData->children)
		child->_Attach(window);
}

void BView::_Detach()
{
	for (BView* child : fData->children)
		child->_Detach();
	if (fWindow == NULL)
		return;
	WindowPrivate::ViewDetached(fWindow, this);
	if (!WindowPrivate::IsDying(fWindow))
		fWindow->RemoveHandler(this);
	fWindow = NULL;
	fPointerInside = false;
}

void BView::_CallAttached()
{
	AttachedToWindow();
	// A hook may remove children; walk a copy and skip the ones gone.
	std::vector<BView*> children = fData->children;
	for (BView* child : children) {
		if (std::find(fData->children.begin(), fData->children.end(), child) !=
		    fData->children.end())
			child->_CallAttached();
	}
}

void BView::_CallAllAttached()
{
	std::vector<BView*> children = fData->children;
	for (BView* child : children) {
		if (std::find(fData->children.begin(), fData->children.end(), child) !=
		    fData->children.end())
			child->_CallAllAttached();
	}
	AllAttached();
}

void BView::_CallDetached()
{
	DetachedFromWindow();
	for (BView* child : fData->children)
		child->_CallDetached();
}

void BView::_CallAllDetached()
{
	for (BView* child : fData->children)
		child->_CallAllDetached();
	AllDetached();
}

// #pragma mark - hooks

void BView::AttachedToWindow()
{
}

void BView::AllAttached()
{
}

void BView::DetachedFromWindow()
{
}

void BView::AllDetached()
{
}

void BView::Draw(BRect updateRect)
{
}

void BView::DrawAfterChildren(BRect updateRect)
{
}

void BView::MouseDown(BPoint where)
{
}

void BView::MouseUp(BPoint where)
{
}

void BView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
	// Tab moves the keyboard focus through the navigable views.
	if (fWindow != NULL && numBytes == 1 && bytes[0] == B_TAB) {
		uint32 modifiers = WindowPrivate::Modifiers(fWindow);
		if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0)
			WindowPrivate::Navigate(fWindow, (modifiers & B_SHIFT_KEY) != 0);
	}
}

void BView::KeyUp(const char* bytes, int32 numBytes)
{
}

void BView::FrameMoved(BPoint newPosition)
{
}

void BView::FrameResized(float newWidth, float newHeight)
{
}

void BView::TargetedByScrollView(BScrollView* scrollView)
{
}

void BView::WindowActivated(bool active)
{
}

void BView::Pulse()
{
}

void BView::MakeFocus(bool focus)
{
	if (fWindow == NULL)
		return;
	WindowPrivate::MakeFocus(fWindow, this, focus);
}

void BView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = fFrame.Width();
	if (height != NULL)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BView::SetFlags(uint32 flags)
{
	fFlags = flags;
}

void BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}

void BView::SetViewColor(rgb_color color)
{
	if (fViewColor == color)
		return;
	fViewColor = color;
	Invalidate();
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	if ((mask & B_FONT_ALL) == B_FONT_ALL) {
		fState.font = *font;
		return;
	}
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		fState.font.SetFamilyAndStyle(family, style);
	} else if ((mask & B_FONT_FACE) != 0)
		fState.font.SetFace(font->Face());
	if ((mask & B_FONT_SIZE) != 0)
		fState.font.SetSize(font->Size());
	if ((mask & B_FONT_SHEAR) != 0)
		fState.font.SetShear(font->Shear());
	if ((mask & B_FONT_ROTATION) != 0)
		fState.font.SetRotation(font->Rotation());
	if ((mask & B_FONT_SPACING) != 0)
		fState.font.SetSpacing(font->Spacing());
	if ((mask & B_FONT_ENCODING) != 0)
		fState.font.SetEncoding(font->Encoding());
	if ((mask & B_FONT_FLAGS) != 0)
		fState.font.SetFlags(font->Flags());
}

void BView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		// The wheel scrolls the view's own scroll bar; a view without one
		// passes it on to its parent.
		BScrollBar* bar = fVerScroller != NULL ? fVerScroller : fHorScroller;
		if (bar != NULL) {
			bar->MessageReceived(message);
			return;
		}
	}
	BHandler::MessageReceived(message);
}

// #pragma mark - geometry

BRect BView::Frame() const
{
	return fFrame;
}

BRect BView::Bounds() const
{
	return BRect(fScrollOffset.x, fScrollOffset.y, fScrollOffset.x + fFrame.Width(),
	             fScrollOffset.y + fFrame.Height());
}

void BView::MoveTo(BPoint where)
{
	BRect frame = fFrame;
	frame.OffsetTo(where);
	_SetFrame(frame);
}

void BView::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void BView::MoveBy(float dx, float dy)
{
	MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}

void BView::ResizeTo(float width, float height)
{
	BRect frame = fFrame;
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	_SetFrame(frame);
}

void BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BView::_SetFrame(BRect frame)
{
	if (frame == fFrame)
		return;
	BRect oldFrame = fFrame;
	if (fWindow != NULL)
		Invalidate();
	fFrame = frame;
	float dx = frame.Width() - oldFrame.Width();
	float dy = frame.Height() - oldFrame.Height();
	bool moved = frame.LeftTop() != oldFrame.LeftTop();
	bool resized = dx != 0 || dy != 0;
	if (resized) {
		std::vector<BView*> children = fData->children;
		for (BView* child : children)
			child->_ParentResized(dx, dy);
	}
	if (fWindow != NULL)
		Invalidate();
	if ((fFlags & B_FRAME_EVENTS) != 0) {
		if (moved)
			FrameMoved(frame.LeftTop());
		if (resized)
			FrameResized(frame.Width(), frame.Height());
	}
}

void BView::_ParentResized(float dx, float dy)
{
	uint32 mode = fResizingMode;
	BRect frame = fFrame;
	frame.top += VerticalShift((mode >> 12) & 0xf, dy);
	frame.left += HorizontalShift((mode >> 8) & 0xf, dx, false);
	frame.bottom += VerticalShift((mode >> 4) & 0xf, dy);
	frame.right += HorizontalShift(mode & 0xf, dx, true);
	_SetFrame(frame);
}

void BView::ScrollTo(BPoint where)
{
	if (where == fScrollOffset)
		return;
	fScrollOffset = where;
	Invalidate();
	if (fVerScroller != NULL)
		fVerScroller->SetValue(where.y);
	if (fHorScroller != NULL)
		fHorScroller->SetValue(where.x);
}

void BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fScrollOffset.x + dx, fScrollOffset.y + dy));
}

BScrollBar* BView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVerScroller : fHorScroller;
}

uint32 BView::Flags() const
{
	return fFlags;
}

uint32 BView::ResizingMode() const
{
	return fResizingMode;
}

// #pragma mark - coordinates

void BView::ConvertToParent(BPoint* point) const
{
	point->x += fFrame.left - fScrollOffset.x;
	point->y += fFrame.top - fScrollOffset.y;
}

BPoint BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}

void BView::ConvertToParent(BRect* rect) const
{
	rect->OffsetBy(fFrame.left - fScrollOffset.x, fFrame.top - fScrollOffset.y);
}

BRect BView::ConvertToParent(BRect rect) const
{
	ConvertToParent(&rect);
	return rect;
}

void BView::ConvertFromParent(BPoint* point) const
{
	point->x -= fFrame.left - fScrollOffset.x;
	point->y -= fFrame.top - fScrollOffset.y;
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}

void BView::ConvertFromParent(BRect* rect) const
{
	rect->OffsetBy(fScrollOffset.x - fFrame.left, fScrollOffset.y - fFrame.top);
}

BRect BView::ConvertFromParent(BRect rect) const
{
	ConvertFromParent(&rect);
	return rect;
}

BPoint BView::_WindowOffset() const
{
	BPoint offset(0, 0);
	for (const BView* view = this; view != NULL; view = view->fParent) {
		offset.x += view->fFrame.left - view->fScrollOffset.x;
		offset.y += view->fFrame.top - view->fScrollOffset.y;
	}
	return offset;
}

BPoint BView::ConvertToWindow(BPoint point) const
{
	return point + _WindowOffset();
}

BRect BView::ConvertToWindow(BRect rect) const
{
	BPoint offset = _WindowOffset();
	rect.OffsetBy(offset.x, offset.y);
	return rect;
}

BPoint BView::ConvertFromWindow(BPoint point) const
{
	return point - _WindowOffset();
}

BRect BView::ConvertFromWindow(BRect rect) const
{
	BPoint offset = _WindowOffset();
	rect.OffsetBy(-offset.x, -offset.y);
	return rect;
}

void BView::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToWindow(*point);
	if (fWindow != NULL)
		fWindow->ConvertToScreen(point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void BView::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToWindow(*rect);
	if (fWindow != NULL)
		fWindow->ConvertToScreen(rect);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void BView::ConvertFromScreen(BPoint* point) const
{
	if (fWindow != NULL)
		fWindow->ConvertFromScreen(point);
	*point = ConvertFromWindow(*point);
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BView::ConvertFromScreen(BRect* rect) const
{
	if (fWindow != NULL)
		fWindow->ConvertFromScreen(rect);
	*rect = ConvertFromWindow(*rect);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

// #pragma mark - drawing state

void BView::SetViewColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color BView::ViewColor() const
{
	return fViewColor;
}

void BView::SetHighColor(rgb_color color)
{
	fState.high = color;
}

// The component forms go through the hooks, so that a view that overrides
// the hook sees every change.
void BView::SetHighColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetHighColor(make_color(red, green, blue, alpha));
}

rgb_color BView::HighColor() const
{
	return fState.high;
}

void BView::SetLowColor(rgb_color color)
{
	fState.low = color;
}

void BView::SetLowColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetLowColor(make_color(red, green, blue, alpha));
}

rgb_color BView::LowColor() const
{
	return fState.low;
}

void BView::SetDrawingMode(drawing_mode mode)
{
	fState.mode = mode;
}

drawing_mode BView::DrawingMode() const
{
	return fState.mode;
}

void BView::SetPenSize(float size)
{
	fState.penSize = size < 0 ? 0 : size;
}

float BView::PenSize() const
{
	return fState.penSize;
}

void BView::MovePenTo(BPoint where)
{
	fState.pen = where;
}

void BView::MovePenTo(float x, float y)
{
	fState.pen = BPoint(x, y);
}

void BView::MovePenBy(float dx, float dy)
{
	fState.pen.x += dx;
	fState.pen.y += dy;
}

BPoint BView::PenLocation() const
{
	return fState.pen;
}

void BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fState.font;
}

void BView::SetFontSize(float size)
{
	fState.font.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
	fState.font.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
	return fState.font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fState.font.StringWidth(string, length);
}

void BView::PushState()
{
	fData->stateStack.push_back(fState);
}

void BView::PopState()
{
	if (fData->stateStack.empty())
		return;
	fState = fData->stateStack.back();
	fData->stateStack.pop_back();
}

// #pragma mark - drawing

rgb_color BView::_PatternColor(const pattern& p) const
{
	if (p == B_SOLID_HIGH)
		return fState.high;
	if (p == B_SOLID_LOW)
		return fState.low;
	// Other patterns are drawn as the mix of high and low colour in the
	// proportion of their set bits.
	int bits = 0;
	for (int i = 0; i < 8; i++) {
		for (uint8 byte = p.data[i]; byte != 0; byte &= byte - 1)
			bits++;
	}
	float high = bits / 64.0f;
	auto mix = [high](uint8 a, uint8 b) { return (uint8)std::lround(a * high + b * (1 - high)); };
	return make_color(
	    mix(fState.high.red, fState.low.red), mix(fState.high.green, fState.low.green),
	    mix(fState.high.blue, fState.low.blue), mix(fState.high.alpha, fState.low.alpha));
}

void BView::FillRect(BRect rect, pattern p)
{
	kit::Canvas* canvas = kit::ViewPrivate::CanvasOf(this);
	if (canvas == NULL || !rect.IsValid())
		return;
	canvas->FillRect(ToRectF(rect), ToRgba(_PatternColor(p)));
}

void BView::StrokeRect(BRect rect, pattern p)
{
	kit::Canvas* canvas = kit::ViewPrivate::CanvasOf(this);
	if (canvas == NULL || !rect.IsValid())
		return;
	canvas->StrokeRect(ToRectF(rect), ToRgba(_PatternColor(p)), fState.penSize);
}

void BView::StrokeLine(BPoint end, pattern p)
{
	StrokeLine(fState.pen, end, p);
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	fState.pen = end;
	kit::Canvas* canvas = kit::ViewPrivate::CanvasOf(this);
	if (canvas == NULL)
		return;
	canvas->StrokeLine(ToPointF(start), ToPointF(end), ToRgba(_PatternColor(p)), fState.penSize);
}

void BView::FillTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
	kit::Canvas* canvas = kit::ViewPrivate::CanvasOf(this);
	if (canvas == NULL)
		return;
	kit::PointF points[3] = {ToPointF(a), ToPointF(b), ToPointF(c)};
	canvas->FillPolygon(points, 3, ToRgba(_PatternColor(p)));
}

void BView::StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
	BPoint pen = fState.pen;
	StrokeLine(a, b, p);
	StrokeLine(b, c, p);
	StrokeLine(c, a, p);
	fState.pen = pen;
}

void BView::FillEllipse(BRect rect, pattern p)
{
	kit::Canvas* canvas = kit::ViewPrivate::CanvasOf(this);
	if (canvas == NULL || !rect.IsValid())
		return;
	canvas->FillEllipse(ToRectF(rect), ToRgba(_PatternColor(p)));
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	FillEllipse(
	    BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::DrawString(const char* string)
{
	if (string != NULL)
		DrawString(string, (int32)strlen(string), fState.pen);
}

void BView::DrawString(const char* string, int32 length)
{
	DrawString(string, length, fState.pen);
}

void BView::DrawString(const char* string, BPoint where)
{
	if (string != NULL)
		DrawString(string, (int32)strlen(string), where);
}

void BView::DrawString(const char* string, int32 length, BPoint where)
{
	if (string == NULL)
		return;
	int32 available = (int32)strnlen(string, length < 0 ? SIZE_MAX : (size_t)length);
	if (length < 0 || length > available)
		length = available;
	// The pen moves past the text; a text that runs on beyond the view's
	// right edge is measured only that far (the pen then lies past the
	// edge, where nothing drawn from it shows), so that a label of
	// megabytes costs what shows rather than the shaping of all of it.
	const float reach = Bounds().right - where.x + 1;
	fState.pen = BPoint(
	    where.x + kit::StringWidthWithin(SpecOf(fState.font), string, length, reach), where.y);
	kit::Canvas* canvas = kit::ViewPrivate::CanvasOf(this);
	if (canvas == NULL || length == 0)
		return;
	canvas->DrawString(string, length, ToPointF(where), SpecOf(fState.font), ToRgba(fState.high));
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
	if (fWindow == NULL || !rect.IsValid())
		return;
	_InvalidateWindowRect(ConvertToWindow(rect));
}

void BView::_InvalidateWindowRect(BRect windowRect)
{
	// Only what shows through the view and its ancestors needs drawing.
	for (const BView* view = this; view != NULL && windowRect.IsValid(); view = view->fParent)
		windowRect = windowRect & view->ConvertToWindow(view->Bounds());
	if (windowRect.IsValid())
		WindowPrivate::Invalidate(fWindow, windowRect);
}

void BView::Flush() const
{
}

void BView::Sync() const
{
}

// #pragma mark - input

bool BView::IsFocus() const
{
	return fWindow != NULL && WindowPrivate::Focus(fWindow) == this;
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	BPoint where(0, 0);
	uint32 held = 0;
	if (fWindow != NULL) {
		WindowPrivate::GetMouse(fWindow, &where, &held);
		where = ConvertFromWindow(where);
	}
	if (location != NULL)
		*location = where;
	if (buttons != NULL)
		*buttons = held;
}

status_t BView::SetEventMask(uint32 mask, uint32 options)
{
	fEventMask = mask;
	fEventOptions = options;
	if (fWindow != NULL)
		WindowPrivate::EventMaskChanged(fWindow, this);
	return B_OK;
}

uint32 BView::EventMask() const
{
	return fEventMask;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	if (fWindow == NULL)
		return B_ERROR;
	BPoint where;
	uint32 buttons;
	WindowPrivate::GetMouse(fWindow, &where, &buttons);
	// Only meaningful while a button is held: it lasts until release.
	if (buttons == 0)
		return B_ERROR;
	fMouseEventMask = mask;
	WindowPrivate::EventMaskChanged(fWindow, this);
	return B_OK;
}

void BView::Show()
{
	if (fHidden > 0 && --fHidden == 0)
		Invalidate();
}

void BView::Hide()
{
	if (fHidden++ == 0 && fWindow != NULL) {
		BRect area = ConvertToWindow(Bounds());
		if (fParent != NULL)
			fParent->_InvalidateWindowRect(area);
		if (IsFocus())
			MakeFocus(false);
	}
}

bool BView::IsHidden() const
{
	for (const BView* view = this; view != NULL; view = view->fParent) {
		if (view->fHidden > 0)
			return true;
	}
	return false;
}

// #pragma mark - kit::ViewPrivate

void kit::ViewPrivate::SetCanvasOverride(BView* view, Canvas* canvas)
{
	view->fData->canvasOverride = canvas;
}

BPoint kit::ViewPrivate::ConvertToWindow(const BView* view, BPoint point)
{
	return view->ConvertToWindow(point);
}

kit::Canvas* kit::ViewPrivate::CanvasOf(BView* view)
{
	if (view->fData->canvasOverride != NULL)
		return view->fData->canvasOverride;
	if (view->fWindow == NULL || view->IsHidden())
		return NULL;
	return WindowPrivate::CanvasFor(view->fWindow, view);
}

const std::vector<BView*>& kit::ViewPrivate::Children(const BView* view)
{
	return view->fData->children;
}

BRect kit::ViewPrivate::ConvertToWindow(const BView* view, BRect rect)
{
	return view->ConvertToWindow(rect);
}

BPoint kit::ViewPrivate::ConvertFromWindow(const BView* view, BPoint point)
{
	return view->ConvertFromWindow(point);
}
