#ifndef _VIEW_H
#define _VIEW_H

// A rectangular area of a window that draws itself and answers the user.
// Views form a tree inside their window; a view's frame is in its parent's
// coordinates and its bounds, in its own, start at its scroll offset.
//
// Threads: once a view is attached to a window, every call must be made
// with the window locked (the window's own thread holds the lock while it
// dispatches messages and draws); a view that belongs to no window is used
// by one thread at a time.

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>

class BMessage;
class BScrollBar;
class BScrollView;
class BWindow;

namespace kit {
class ViewPrivate;
class WindowPrivate;
} // namespace kit

class BView : public BHandler
{
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	virtual ~BView();

	// Hierarchy. AddChild into a view that is in a window calls
	// AttachedToWindow on the new view and then on its children, then
	// AllAttached in the same order.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	// NULL for a view added to the window itself.
	BView* Parent() const;
	BWindow* Window() const;
	// Searches this view's subtree (this view included) by name.
	BView* FindView(const char* name) const;

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void TargetedByScrollView(BScrollView* scrollView);
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focus = true);
	virtual void Pulse();
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();
	virtual void SetFlags(uint32 flags);
	virtual void SetResizingMode(uint32 mode);
	virtual void SetViewColor(rgb_color color);
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);

	// BHandler hooks
	virtual void MessageReceived(BMessage* message);

	// Geometry.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	virtual void ScrollTo(BPoint where);
	void ScrollTo(float x, float y);
	void ScrollBy(float dx, float dy);
	// The scroll bar that targets this view, if any.
	BScrollBar* ScrollBar(orientation direction) const;

	uint32 Flags() const;
	uint32 ResizingMode() const;

	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	// Drawing state.
	void SetViewColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color ViewColor() const;
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color HighColor() const;
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color LowColor() const;
	virtual void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	virtual void SetPenSize(float size);
	float PenSize() const;
	void MovePenTo(BPoint where);
	void MovePenTo(float x, float y);
	void MovePenBy(float dx, float dy);
	BPoint PenLocation() const;
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	// Saves and restores the colours, pen, font and drawing mode.
	void PushState();
	void PopState();

	// Drawing, in this view's coordinates. Inside Draw the drawing is
	// clipped to the update rectangle; elsewhere to the view's visible area.
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint end, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void FillEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	// Draws with the baseline's left end at the pen (or at `where`), in the
	// high colour, and leaves the pen after the text.
	void DrawString(const char* string);
	void DrawString(const char* string, int32 length);
	void DrawString(const char* string, BPoint where);
	void DrawString(const char* string, int32 length, BPoint where);

	// Asks for Draw on the window's thread after the current messages.
	void Invalidate();
	void Invalidate(BRect rect);

	// Input.
	bool IsFocus() const;
	// The pointer and the buttons now (as of the input being handled), in
	// this view's coordinates.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	// B_POINTER_EVENTS: receive every pointer event of the window, even
	// outside the bounds, until the mask changes.
	status_t SetEventMask(uint32 mask, uint32 options = 0);
	uint32 EventMask() const;
	// The same, until all mouse buttons are released.
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;

	void Flush() const;
	void Sync() const;

private:
	friend class BWindow;
	friend class BScrollBar;
	friend class kit::ViewPrivate;
	friend class kit::WindowPrivate;

	struct State
	{
		rgb_color high;
		rgb_color low;
		BPoint pen;
		float penSize;
		BFont font;
		drawing_mode mode;
	};

	// Between this view's coordinates and its window's.
	BPoint ConvertToWindow(BPoint point) const;
	BRect ConvertToWindow(BRect rect) const;
	BPoint ConvertFromWindow(BPoint point) const;
	BRect ConvertFromWindow(BRect rect) const;

	void _Attach(BWindow* window);
	void _Detach();
	void _CallAttached();
	void _CallAllAttached();
	void _CallDetached();
	void _CallAllDetached();
	void _ParentResized(float dx, float dy);
	void _SetFrame(BRect frame);
	BPoint _WindowOffset() const;
	rgb_color _PatternColor(const pattern& p) const;
	void _InvalidateWindowRect(BRect windowRect);

	BRect fFrame;
	BPoint fScrollOffset;
	uint32 fResizingMode;
	uint32 fFlags;
	BView* fParent;
	BWindow* fWindow;
	BScrollBar* fVerScroller;
	BScrollBar* fHorScroller;
	rgb_color fViewColor;
	State fState;
	// The children in order, the pushed drawing states, and the canvas that
	// replaces the window's while the kit reads what the view draws
	// (View.cpp).
	struct Data;
	Data* fData;
	uint32 fEventMask;
	uint32 fEventOptions;
	uint32 fMouseEventMask;
	int32 fHidden;
	bool fPointerInside;
};

#endif
