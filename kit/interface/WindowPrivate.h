#ifndef KIT_INTERFACE_WINDOW_PRIVATE_H
#define KIT_INTERFACE_WINDOW_PRIVATE_H

// What views, the introspection and tests reach inside a window. Every
// function needs the window locked.

#include <Message.h>
#include <Rect.h>
#include <Window.h>

#include "display/Display.h"
#include "render/Canvas.h"

#include <vector>

class BView;

namespace kit {

// Posted to a window to get an update cycle run when something was
// invalidated while its thread was idle.
const uint32 kMsgWindowUpdate = 'QWup';

// The canvas's geometry for the platform's.
RectF ToRectF(BRect rect);
PointF ToPointF(BPoint point);

class WindowPrivate
{
public:
	static BView* TopView(BWindow* window);
	// Adds the window rectangle to what the next update redraws.
	static void Invalidate(BWindow* window, BRect windowRect);
	// The canvas set up for drawing `view` (origin and clip), or NULL.
	static Canvas* CanvasFor(BWindow* window, BView* view);
	static void ViewAttached(BWindow* window, BView* view);
	static void ViewDetached(BWindow* window, BView* view);
	static void EventMaskChanged(BWindow* window, BView* view);
	static void MakeFocus(BWindow* window, BView* view, bool focus);
	static BView* Focus(BWindow* window);
	static void Navigate(BWindow* window, bool backward);
	static void GetMouse(BWindow* window, BPoint* where, uint32* buttons);
	static uint32 Modifiers(BWindow* window);
	static bool IsAttached(BWindow* window, BView* view);
	static bool IsDying(BWindow* window);

	// Draws the parts of the view tree that intersect `update` (window
	// coordinates) into `canvas`, as an update does.
	static void Render(BWindow* window, Canvas& canvas, BRect update);
	// How many updates drew something since the window was made.
	static int64 UpdateCount(BWindow* window);
	static bool HasRasterCanvas(BWindow* window);
	static DisplayWindowID DisplayID(BWindow* window);

	// The window's own machinery (Window.cpp and WindowPrivate.cpp).
	static void Update(BWindow* window);
	static void HandleMouse(BWindow* window, BMessage* message);
	static void HandleWheel(BWindow* window, BMessage* message);
	static void HandleKey(BWindow* window, BMessage* message);
	static void HandleDisplayResized(BWindow* window, BMessage* message);
	static void HandleDisplayMoved(BWindow* window, BMessage* message);
	static void SetActive(BWindow* window, bool active);
	// Sends the window a message of the window server's kind (its moves,
	// resizes, activation, updates): it is never refused or kept waiting
	// by a full port.
	static status_t PostFromServer(BWindow* window, BMessage* message);
	// Resizes the window and lays out its views; false when the size
	// stayed the same. With `post`, FrameResized follows through a
	// B_WINDOW_RESIZED message, as after a resize by program.
	static bool Resize(BWindow* window, float width, float height, bool post);
	// Gives the window's buffer the pixels of its new size (bounds' right and
	// bottom), within what all windows may hold together: at the display's
	// scale, or a lower one, or none (each said once on standard error).
	static void SizeBuffer(BWindow* window, float width, float height);
	// Gives the window's pixels back to what all windows may hold.
	static void ReleaseBuffer(BWindow* window);

private:
	static BRect VisibleRect(BView* view);
	static bool IsAncestor(BView* ancestor, BView* view);
	static void CollectNavigable(BView* view, std::vector<BView*>& views);
	static void CallWindowActivated(BView* view, bool active);
	static void DrawTree(BWindow* window, Canvas& canvas, BView* view, BRect update,
	                     BRect parentVisible);
};

// What the introspection needs of a view.
class ViewPrivate
{
public:
	// While set, the view draws into `canvas` (origin at the view's
	// position in its window, no clip) instead of its window's.
	static void SetCanvasOverride(BView* view, Canvas* canvas);
	// The canvas the view draws into now (its override, or its window's set
	// up for it), or NULL when it cannot draw.
	static Canvas* CanvasOf(BView* view);
	// The view's children in order.
	static const std::vector<BView*>& Children(const BView* view);
	// Between the view's coordinates and its window's.
	static BPoint ConvertToWindow(const BView* view, BPoint point);
	static BRect ConvertToWindow(const BView* view, BRect rect);
	static BPoint ConvertFromWindow(const BView* view, BPoint point);
};

} // namespace kit

#endif
