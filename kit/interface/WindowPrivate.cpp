/*
 * Does the work that a window and its views share: it gathers invalid areas, draws the view tree,
 * passes the pixels to the display and routes input to views. Invalidate() merges areas into one
 * rectangle, and Update() later draws them through Render() and DrawTree() and presents the
 * result. CanvasFor() serves the drawing calls of views, inside an update or outside one. Mouse
 * and key handlers first collect their target views, then check that each is still attached before
 * calling its hook. Buffers draw on one pixel budget for all windows, and one record names the
 * active window; each has its own mutex.
 */
#include "WindowPrivate.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <ScrollBar.h>
#include <View.h>
#include <Window.h>

#include "InputState.h"
#include "LockCheck.h"
#include "LooperRegistry.h"
#include "WindowData.h"
#include "display/Display.h"
#include "interface/WindowPixels.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kit {

RectF ToRectF(BRect rect)
{
	RectF result;
	result.left = rect.left;
	result.top = rect.top;
	result.right = rect.right;
	result.bottom = rect.bottom;
	return result;
}

PointF ToPointF(BPoint point)
{
	PointF result;
	result.x = point.x;
	result.y = point.y;
	return result;
}

namespace {

// The buffer's pixels that a rectangle of window coordinates covers.
RectF DevicePixels(const PixelBuffer& buffer, BRect rect)
{
	// Edges are inclusive, so the far side runs to the last pixel of its unit. At scale 2, (1.5,
	// 0)-(3.2, 4) touches units 1 to 4 across and 0 to 4 down, which gives pixels (2, 0)-(9, 9).
	const float scale = float(buffer.scale);
	return RectF{std::floor(rect.left) * scale, std::floor(rect.top) * scale,
	             (std::ceil(rect.right) + 1) * scale - 1, (std::ceil(rect.bottom) + 1) * scale - 1};
}

} // namespace

// The part of the view that shows, in window coordinates: its bounds cut
// by every ancestor's.
BRect WindowPrivate::VisibleRect(BView* view)
{
	// The result is an invalid rectangle when an ancestor cuts the view away entirely; callers
	// have to test for that.
	BRect visible = view->ConvertToWindow(view->Bounds());
	for (BView* parent = view->fParent; parent != NULL && visible.IsValid();
	     parent = parent->fParent)
		visible = visible & parent->ConvertToWindow(parent->Bounds());
	return visible;
}

// A view is not its own ancestor, so HandleMouse() tests for equality separately.
bool WindowPrivate::IsAncestor(BView* ancestor, BView* view)
{
	for (BView* parent = view->fParent; parent != NULL; parent = parent->fParent) {
		if (parent == ancestor)
			return true;
	}
	return false;
}

namespace {

// The window that is active, named by a messenger so that a window that is
// gone is never touched.
std::mutex sActiveLock;
// Never deleted here, so it stays usable while other statics are destroyed at exit. Guarded by
// sActiveLock.
BMessenger* sActiveWindow = new BMessenger;

// Keeps the order of asking and holds a view once, so that no event reaches it twice.
void AddUnique(std::vector<BView*>& views, BView* view)
{
	if (std::find(views.begin(), views.end(), view) == views.end())
		views.push_back(view);
}

void Remove(std::vector<BView*>& views, BView* view)
{
	views.erase(std::remove(views.begin(), views.end(), view), views.end());
}

} // namespace

// Lists a parent before its children and siblings in child order, which is the order Tab follows.
// A hidden view drops out with everything below it, and `view` itself is not listed.
void WindowPrivate::CollectNavigable(BView* view, std::vector<BView*>& views)
{
	for (BView* child : ViewPrivate::Children(view)) {
		if (child->fHidden > 0)
			continue;
		if ((child->Flags() & B_NAVIGABLE) != 0)
			views.push_back(child);
		CollectNavigable(child, views);
	}
}

// Parents hear before their children; `view` itself is not told.
void WindowPrivate::CallWindowActivated(BView* view, bool active)
{
	std::vector<BView*> children = ViewPrivate::Children(view);
	for (BView* child : children) {
		child->WindowActivated(active);
		CallWindowActivated(child, active);
	}
}

BView* WindowPrivate::TopView(BWindow* window)
{
	return window->fData->top;
}

void WindowPrivate::Invalidate(BWindow* window, BRect windowRect)
{
	if (!CheckLocked(window, "BView::Invalidate"))
		return;
	BWindow::Data& data = *window->fData;
	windowRect = windowRect & window->Bounds();
	if (!windowRect.IsValid())
		return;
	// One rectangle holds everything: (0, 0)-(10, 10) and (50, 50)-(60, 60) merge into (0, 0)-(60,
	// 60), and the whole of it is redrawn.
	data.invalid = data.hasInvalid ? (data.invalid | windowRect) : windowRect;
	data.hasInvalid = true;
	// Inside a dispatch the update follows the batch anyway; otherwise the
	// window's thread may be idle and needs a message to wake up.
	if (data.dispatching == 0 && !data.updatePosted) {
		// Keeps a single wake-up in the queue however many areas are invalidated before it is
		// dispatched.
		data.updatePosted = true;
		BMessage update(kMsgWindowUpdate);
		PostFromServer(window, &update);
	}
}

Canvas* WindowPrivate::CanvasFor(BWindow* window, BView* view)
{
	// Every drawing call of a view in a window comes here.
	if (!CheckLocked(window, "BView drawing"))
		return NULL;
	BWindow::Data& data = *window->fData;
	Canvas* canvas;
	if (data.inUpdate)
		canvas = data.drawCanvas;
	else {
		// Called for its side effect: it creates data.canvas if there is none, so the pointer
		// taken next is not null.
		HasRasterCanvas(window);
		canvas = data.canvas.get();
	}
	// canvasView names the view whose origin and clip the canvas now has, so a run of calls from
	// one view sets them once. Code that changes the canvas, the clip or the geometry must reset
	// canvasView, or the next call draws with stale settings.
	if (data.canvasView != view) {
		BRect clip = VisibleRect(view);
		if (data.inUpdate)
			clip = clip & data.updateRect;
		else if (clip.IsValid()) {
			// Recorded for the view's whole visible area, and only when the view changes, not on
			// each call.
			data.drawnOutside = data.hasDrawnOutside ? (data.drawnOutside | clip) : clip;
			data.hasDrawnOutside = true;
		}
		canvas->SetOrigin(ToPointF(view->_WindowOffset()));
		canvas->SetClip(ToRectF(clip));
		data.canvasView = view;
	}
	return canvas;
}

void WindowPrivate::ViewAttached(BWindow* window, BView* view)
{
	BWindow::Data& data = *window->fData;
	// The set lets later code ask about a pointer without reading the view behind it.
	data.attached.insert(view);
	// Masks set before the view had a window take effect now.
	if (view->fEventMask != 0 || view->fMouseEventMask != 0)
		EventMaskChanged(window, view);
}

void WindowPrivate::ViewDetached(BWindow* window, BView* view)
{
	BWindow::Data& data = *window->fData;
	// Every pointer to the view that the window keeps is dropped here, since the view may be
	// deleted next. A new BView* field in Data needs the same treatment.
	data.attached.erase(view);
	Remove(data.pointerViews, view);
	Remove(data.keyboardViews, view);
	if (data.focus == view)
		data.focus = nullptr;
	if (data.lastUnder == view)
		data.lastUnder = nullptr;
	if (data.canvasView == view)
		data.canvasView = nullptr;
}

bool WindowPrivate::IsDying(BWindow* window)
{
	return window->fData->dying;
}

bool WindowPrivate::IsAttached(BWindow* window, BView* view)
{
	// Compares the pointer only and does not read the view, so it can be asked about one that a
	// hook has removed.
	return window->fData->attached.count(view) != 0;
}

void WindowPrivate::EventMaskChanged(BWindow* window, BView* view)
{
	BWindow::Data& data = *window->fData;
	// The two masks count together: when the mouse mask is cleared, a view whose event mask still
	// has B_POINTER_EVENTS stays in the list.
	if (((view->fEventMask | view->fMouseEventMask) & B_POINTER_EVENTS) != 0)
		AddUnique(data.pointerViews, view);
	else
		Remove(data.pointerViews, view);
	if (((view->fEventMask | view->fMouseEventMask) & B_KEYBOARD_EVENTS) != 0)
		AddUnique(data.keyboardViews, view);
	else
		Remove(data.keyboardViews, view);
}

void WindowPrivate::MakeFocus(BWindow* window, BView* view, bool focus)
{
	BWindow::Data& data = *window->fData;
	if (!focus) {
		// A view that is not the focus changes nothing. This matters when the previous focus gives
		// way below: data.focus already names the new view and has to stay.
		if (data.focus == view)
			data.focus = nullptr;
		return;
	}
	if (data.focus == view)
		return;
	BView* previous = data.focus;
	data.focus = view;
	// The previous focus hears about it through its own hook, which finds
	// the focus already moved.
	if (previous != nullptr && IsAttached(window, previous))
		previous->MakeFocus(false);
}

BView* WindowPrivate::Focus(BWindow* window)
{
	return window->fData->focus;
}

void WindowPrivate::Navigate(BWindow* window, bool backward)
{
	BWindow::Data& data = *window->fData;
	std::vector<BView*> views;
	CollectNavigable(data.top, views);
	if (views.empty())
		return;
	auto position = std::find(views.begin(), views.end(), data.focus);
	size_t next;
	// With no focus, or a focus view that is not navigable, the walk starts at the first view, or
	// at the last when going backward.
	if (position == views.end())
		next = backward ? views.size() - 1 : 0;
	else {
		size_t index = position - views.begin();
		// Wraps at both ends. With 3 views, forward from 2 gives 3 % 3 = 0, and backward from 0
		// gives (0 + 3 - 1) % 3 = 2. The size is added before the 1 is taken off because the index
		// is unsigned.
		next = backward ? (index + views.size() - 1) % views.size() : (index + 1) % views.size();
	}
	// Goes through the view's own hook, so a class that overrides MakeFocus() takes part.
	views[next]->MakeFocus(true);
}

void WindowPrivate::GetMouse(BWindow* window, BPoint* where, uint32* buttons)
{
	*where = window->fData->pointer;
	*buttons = window->fData->buttons;
}

uint32 WindowPrivate::Modifiers(BWindow* window)
{
	return window->fData->modifiers;
}

// #pragma mark - drawing

void WindowPrivate::DrawTree(BWindow* window, Canvas& canvas, BView* view, BRect update,
                             BRect parentVisible)
{
	BWindow::Data& data = *window->fData;
	if (view->fHidden > 0)
		return;
	BRect visible = view->ConvertToWindow(view->Bounds()) & parentVisible;
	if (!visible.IsValid())
		return;
	// A view outside the update is skipped with its children, which loses nothing because children
	// show only within their parent.
	BRect area = visible & update;
	if (!area.IsValid())
		return;
	canvas.SetOrigin(ToPointF(view->_WindowOffset()));
	canvas.SetClip(ToRectF(area));
	// Tells CanvasFor() that origin and clip are already right for the calls Draw() is about to
	// make.
	data.canvasView = view;
	// A transparent view keeps what its parent drew beneath it. For other colors the alpha is
	// fixed at 255, so the erase covers fully.
	if (view->fViewColor != B_TRANSPARENT_COLOR) {
		Rgba color;
		color.red = view->fViewColor.red;
		color.green = view->fViewColor.green;
		color.blue = view->fViewColor.blue;
		color.alpha = 255;
		canvas.EraseRect(ToRectF(view->ConvertFromWindow(area)), color);
	}
	if ((view->Flags() & B_WILL_DRAW) != 0)
		view->Draw(view->ConvertFromWindow(area));
	// Draw may add or remove children; walk a copy, skipping views gone.
	std::vector<BView*> children = ViewPrivate::Children(view);
	for (BView* child : children) {
		// The set is asked first, because child->fParent may be read only if the child still
		// exists. A child moved to another parent is skipped too.
		if (data.attached.count(child) != 0 && child->fParent == view)
			DrawTree(window, canvas, child, update, visible);
	}
	if ((view->Flags() & (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) ==
	    (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) {
		// The children have left their own origin and clip on the canvas, so this view's are set
		// again.
		canvas.SetOrigin(ToPointF(view->_WindowOffset()));
		canvas.SetClip(ToRectF(area));
		data.canvasView = view;
		view->DrawAfterChildren(view->ConvertFromWindow(area));
	}
}

void WindowPrivate::Render(BWindow* window, Canvas& canvas, BRect update)
{
	BWindow::Data& data = *window->fData;
	update = update & window->Bounds();
	if (!update.IsValid())
		return;
	// Saved and put back at the end, so that a Render() started from within a Draw() hook leaves
	// the outer update its canvas and rectangle.
	bool wasInUpdate = data.inUpdate;
	Canvas* previousCanvas = data.drawCanvas;
	BRect previousRect = data.updateRect;
	data.inUpdate = true;
	data.drawCanvas = &canvas;
	data.updateRect = update;
	data.canvasView = nullptr;
	DrawTree(window, canvas, data.top, update, window->Bounds());
	canvas.Flush();
	canvas.ClearClip();
	data.inUpdate = wasInUpdate;
	data.drawCanvas = previousCanvas;
	data.updateRect = previousRect;
	// The clip is gone and the canvas may be another one now, so the next CanvasFor() has to set
	// everything up again.
	data.canvasView = nullptr;
}

void WindowPrivate::Update(BWindow* window)
{
	BWindow::Data& data = *window->fData;
	// A Draw() hook that calls UpdateIfNeeded() returns here instead of starting a second update
	// inside the first.
	if (data.updatesDisabled > 0 || data.inUpdate)
		return;
	// After most messages nothing was invalidated or drawn.
	if (!data.hasInvalid && !data.hasDrawnOutside) {
		data.canvasView = nullptr;
		return;
	}
	Display* display = Display::Current();
	// A hidden window keeps its invalid area until it is shown.
	if (data.hasInvalid && data.showLevel <= 0) {
		// Cut again, because the window may have shrunk since the area was recorded.
		BRect update = data.invalid & window->Bounds();
		// Cleared before drawing, so an Invalidate() made by a Draw() hook is kept for the next
		// update and not wiped out by this one.
		data.hasInvalid = false;
		if (update.IsValid()) {
			HasRasterCanvas(window);
			// A recording canvas would otherwise go on collecting calls; after this it holds those
			// of the latest update. The cast holds because HasRasterCanvas() makes a
			// RecordingCanvas whenever rasterCanvas is false.
			if (!data.rasterCanvas)
				static_cast<RecordingCanvas*>(data.canvas.get())->Clear();
			Render(window, *data.canvas, update);
			data.updateCount++;
			display->PresentFrame(data.displayID, data.buffer, DevicePixels(data.buffer, update));
		}
	}
	if (data.hasDrawnOutside) {
		// Dropped without presenting if the window is hidden; Show() invalidates the whole window
		// when it reappears.
		data.hasDrawnOutside = false;
		if (data.showLevel <= 0)
			display->PresentFrame(data.displayID, data.buffer,
			                      DevicePixels(data.buffer, data.drawnOutside));
	}
	// Without this reset, a view that draws again in the next batch would skip the setup in
	// CanvasFor(), and its area would not be recorded for presenting.
	data.canvasView = nullptr;
}

int64 WindowPrivate::UpdateCount(BWindow* window)
{
	return window->fData->updateCount;
}

DisplayWindowID WindowPrivate::DisplayID(BWindow* window)
{
	return window->fData->displayID;
}

bool WindowPrivate::HasRasterCanvas(BWindow* window)
{
	BWindow::Data& data = *window->fData;
	// Created on first use, and again after Resize() has thrown the canvas away. If no raster
	// canvas can be had, the recording one steps in, so data.canvas is set on return.
	if (!data.canvas) {
		// A display that keeps no pixels gets the calls recorded instead.
		if (Display::Current()->KeepsPixels())
			data.canvas = CreateRasterCanvas(data.buffer);
		data.rasterCanvas = data.canvas != nullptr;
		if (!data.canvas)
			data.canvas.reset(new RecordingCanvas);
		data.canvasView = nullptr;
	}
	return data.rasterCanvas;
}

// #pragma mark - input

void WindowPrivate::HandleMouse(BWindow* window, BMessage* message)
{
	BWindow::Data& data = *window->fData;
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	int32 buttons;
	// Without the field, a release means that no button is down, and other messages keep the last
	// known buttons.
	if (message->FindInt32("buttons", &buttons) != B_OK)
		buttons = message->what == B_MOUSE_UP ? 0 : (int32)data.buttons;
	int32 modifiers;
	if (message->FindInt32("modifiers", &modifiers) == B_OK) {
		data.modifiers = (uint32)modifiers;
		SetCurrentModifiers((uint32)modifiers);
	}
	// Stored before any hook runs, so that GetMouse() called from a hook gives this message's
	// values.
	data.pointer = where;
	data.buttons = (uint32)buttons;

	BView* under = window->FindView(where);
	// The click that activates the window is still delivered to the view under it.
	if (message->what == B_MOUSE_DOWN && !data.active)
		window->Activate(true);

	// The view under the pointer, the one the pointer just left, and every
	// view that asked for all pointer events.
	std::vector<BView*> targets;
	if (under != nullptr)
		targets.push_back(under);
	if (message->what == B_MOUSE_MOVED) {
		// The view just left is a target once more so that it can hear B_EXITED_VIEW.
		if (data.lastUnder != nullptr && data.lastUnder != under)
			AddUnique(targets, data.lastUnder);
		data.lastUnder = under;
	}
	for (BView* view : data.pointerViews)
		AddUnique(targets, view);

	for (BView* view : targets) {
		// A hook may have removed or deleted views.
		if (!IsAttached(window, view))
			continue;
		BPoint local = view->ConvertFromWindow(where);
		switch (message->what) {
		case B_MOUSE_DOWN:
			view->MouseDown(local);
			break;
		case B_MOUSE_UP:
			view->MouseUp(local);
			break;
		case B_MOUSE_MOVED: {
			// A parent counts as inside while the pointer is over one of its descendants. Moving
			// from a parent onto its child, the child gets B_ENTERED_VIEW and the parent
			// B_INSIDE_VIEW; moving between siblings, the old one gets B_EXITED_VIEW.
			bool inside = under != nullptr && (view == under || IsAncestor(view, under));
			uint32 transit;
			if (inside)
				transit = view->fPointerInside ? B_INSIDE_VIEW : B_ENTERED_VIEW;
			else
				transit = view->fPointerInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW;
			// Written before the hook, since the view may be gone after it.
			view->fPointerInside = inside;
			view->MouseMoved(local, transit, NULL);
			break;
		}
		}
	}

	// The mouse mask lasts until the last button is up; a release with another button still held
	// does not end it. fEventMask is untouched.
	if (message->what == B_MOUSE_UP && buttons == 0) {
		// A copy, because EventMaskChanged() takes views out of data.pointerViews during the loop.
		std::vector<BView*> views = data.pointerViews;
		for (BView* view : views) {
			if (IsAttached(window, view) && view->fMouseEventMask != 0) {
				view->fMouseEventMask = 0;
				EventMaskChanged(window, view);
			}
		}
	}
}

void WindowPrivate::HandleWheel(BWindow* window, BMessage* message)
{
	BWindow::Data& data = *window->fData;
	// The wheel turns the scroll bar of the view under the pointer (or of
	// the nearest of its parents that has one), else the focus view's.
	auto barFor = [](BView* view) -> BScrollBar* {
		for (; view != nullptr; view = view->fParent) {
			if (BScrollBar* bar = dynamic_cast<BScrollBar*>(view))
				return bar;
			// At each level the vertical bar is preferred, and the horizontal one is used only
			// when there is none.
			if (BScrollBar* bar = view->ScrollBar(B_VERTICAL))
				return bar;
			if (BScrollBar* bar = view->ScrollBar(B_HORIZONTAL))
				return bar;
		}
		return nullptr;
	};
	// Uses the position of the last mouse message; no position is read from the wheel message.
	BScrollBar* bar = barFor(window->FindView(data.pointer));
	if (bar == nullptr)
		bar = barFor(data.focus);
	if (bar != nullptr)
		bar->MessageReceived(message);
}

void WindowPrivate::HandleKey(BWindow* window, BMessage* message)
{
	BWindow::Data& data = *window->fData;
	// Read before the test of the message type, so unmapped keys update the modifiers too although
	// no view hears of them.
	int32 modifiers;
	if (message->FindInt32("modifiers", &modifiers) == B_OK) {
		data.modifiers = (uint32)modifiers;
		SetCurrentModifiers((uint32)modifiers);
	}
	if (message->what != B_KEY_DOWN && message->what != B_KEY_UP)
		return;
	const char* bytes = NULL;
	char single[2] = {0, 0};
	// Without a string, the single byte is made into one. A byte of 0 gives length 0 and is
	// dropped below.
	if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL) {
		int8 byte;
		if (message->FindInt8("byte", &byte) != B_OK)
			return;
		single[0] = (char)byte;
		bytes = single;
	}
	int32 numBytes = (int32)strlen(bytes);
	if (numBytes == 0)
		return;

	std::vector<BView*> targets;
	// The focus view comes first, and AddUnique() keeps it from getting the key twice if it also
	// asked for keyboard events.
	if (data.focus != nullptr)
		targets.push_back(data.focus);
	for (BView* view : data.keyboardViews)
		AddUnique(targets, view);
	if (targets.empty()) {
		// Without a focus view, Tab still moves the focus.
		if (message->what == B_KEY_DOWN && numBytes == 1 && bytes[0] == B_TAB)
			Navigate(window, (data.modifiers & B_SHIFT_KEY) != 0);
		return;
	}
	for (BView* view : targets) {
		if (!IsAttached(window, view))
			continue;
		if (message->what == B_KEY_DOWN)
			view->KeyDown(bytes, numBytes);
		else
			view->KeyUp(bytes, numBytes);
	}
}

void WindowPrivate::HandleDisplayResized(BWindow* window, BMessage* message)
{
	float width, height;
	if (message->FindFloat("width", &width) != B_OK ||
	    message->FindFloat("height", &height) != B_OK)
		return;
	// The user's resize is itself the display's message: the window hears
	// of its new size at once, before anything queued after it.
	if (Resize(window, width, height, false)) {
		// Read back from the window because Resize() may have held the size to the limits.
		BRect bounds = window->Bounds();
		window->FrameResized(bounds.Width(), bounds.Height());
	}
}

void WindowPrivate::HandleDisplayMoved(BWindow* window, BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	// The window is already where the user put it: its frame (and with it
	// every conversion to and from the screen) follows, and the window
	// hears of it at once, as of a resize by the user.
	BWindow::Data& data = *window->fData;
	// A report of the place the window already has calls no hook.
	if (where == data.frame.LeftTop())
		return;
	data.frame.OffsetTo(where);
	window->FrameMoved(where);
}

namespace {

// The pixels all windows' buffers hold, within sPixelBudget.
std::mutex sPixelsLock;
int64 sPixelsInUse = 0;
int64 sPixelBudget = kMaxPixelsOfAllWindows;

bool TakePixels(int64 pixels)
{
	std::lock_guard<std::mutex> guard(sPixelsLock);
	// Refuses without changing the count. With a budget of 100 and 80 in use, 20 is granted and 21
	// is not. If the budget has been lowered below what is in use, the difference is negative and
	// requests fail until enough is given back.
	if (pixels > sPixelBudget - sPixelsInUse)
		return false;
	sPixelsInUse += pixels;
	return true;
}

void GivePixelsBack(int64 pixels)
{
	std::lock_guard<std::mutex> guard(sPixelsLock);
	sPixelsInUse -= pixels;
}

// What a window is drawn at, said when it changes: a window that cannot
// have its pixels is never a surprise, nor a crash.
void SayScale(const std::string& title, int32 width, int32 height, int32 wanted, int32 scale)
{
	const std::string size = std::to_string(width) + " x " + std::to_string(height);
	int64 most;
	{
		// Held only for the copy, not while printing.
		std::lock_guard<std::mutex> guard(sPixelsLock);
		most = sPixelBudget;
	}
	const std::string budget = std::to_string(most) + " pixels";
	if (scale == 0) {
		std::fprintf(stderr,
		             "%s: window \"%s\" of %s is not drawn: its pixels would pass the %s that "
		             "all windows may have\n",
		             program_invocation_short_name, title.c_str(), size.c_str(), budget.c_str());
	} else {
		std::fprintf(stderr,
		             "%s: window \"%s\" of %s is drawn at scale %d, not %d: its pixels would "
		             "pass the %s that all windows may have\n",
		             program_invocation_short_name, title.c_str(), size.c_str(), int(scale),
		             int(wanted), budget.c_str());
	}
}

} // namespace

void SetPixelsOfAllWindows(int64 pixels)
{
	std::lock_guard<std::mutex> guard(sPixelsLock);
	// Existing buffers stay as they are; the new budget counts from the next request for pixels.
	sPixelBudget = pixels;
}

int64 PixelsOfAllWindowsInUse()
{
	std::lock_guard<std::mutex> guard(sPixelsLock);
	return sPixelsInUse;
}

void WindowPrivate::ReleaseBuffer(BWindow* window)
{
	PixelBuffer& buffer = window->fData->buffer;
	// The count is read before Resize(0, 0) changes it.
	GivePixelsBack(int64(buffer.pixels.size()));
	buffer.Resize(0, 0);
}

void WindowPrivate::SizeBuffer(BWindow* window, float width, float height)
{
	BWindow::Data& data = *window->fData;
	// A window that records its drawing keeps no pixels.
	if (!Display::Current()->KeepsPixels())
		return;
	const int32 wanted = std::max<int32>(1, Display::Current()->Scale());
	// Edges are inclusive, so a width of 99 covers 100 units.
	const int64 unitsWide = int64(width) + 1, unitsHigh = int64(height) + 1;
	// The old pixels go back first, so that they can count toward the new buffer. The old contents
	// are lost, which is why Resize() invalidates the whole window.
	ReleaseBuffer(window);
	int32 given = 0;
	// Halving the scale quarters the pixels.
	for (int32 scale = wanted; scale >= 1 && given == 0; scale /= 2) {
		// 100 x 100 units need 160000 pixels at scale 4, 40000 at 2 and 10000 at 1; with 50000
		// left in the budget, 4 is refused and 2 is taken. The operands are 64-bit, so the product
		// is not cut to 32.
		const int64 pixels = unitsWide * scale * unitsHigh * scale;
		if (!TakePixels(pixels))
			continue;
		data.buffer.scale = scale;
		if (data.buffer.Resize(int32(unitsWide * scale), int32(unitsHigh * scale)))
			given = scale;
		else
			GivePixelsBack(pixels); // the memory itself could not be had
	}
	// An attempt that failed for lack of memory may have left a smaller scale in the buffer.
	if (given == 0)
		data.buffer.scale = wanted;
	// Resizing at the same reduced scale is reported once; getting the full scale back and losing
	// it again is reported anew.
	if (given != wanted && given != data.bufferScale)
		SayScale(data.title, int32(unitsWide), int32(unitsHigh), wanted, given);
	data.bufferScale = given;
}

bool WindowPrivate::Resize(BWindow* window, float width, float height, bool post)
{
	BWindow::Data& data = *window->fData;
	// The minimum is applied last, so it wins over a smaller maximum.
	width = std::max(data.minWidth, std::min(data.maxWidth, width));
	height = std::max(data.minHeight, std::min(data.maxHeight, height));
	// The frame's right and bottom edges are inclusive; the bound is on the
	// buffer's pixels, which a scaled window has more of per unit.
	const int32 largestPixels =
	    kit::kMaxWindowSide / std::max<int32>(1, Display::Current()->Scale()) - 1;
	// If kMaxWindowSide were 8000, scale 2 would give 8000 / 2 - 1 = 3999, which is 4000 units or
	// 8000 pixels. It is applied after the limits and so overrides a larger minimum.
	const float largest = float(largestPixels);
	width = std::min(width, largest);
	height = std::min(height, largest);
	if (width < 0 || height < 0)
		return false;
	if (width == data.frame.Width() && height == data.frame.Height())
		return false;
	data.frame.right = data.frame.left + width;
	data.frame.bottom = data.frame.top + height;
	// The canvas was made for the buffer that SizeBuffer() is about to replace, so it goes first;
	// the next drawing makes a new one.
	data.canvas.reset();
	data.canvasView = nullptr;
	SizeBuffer(window, width, height);
	data.top->ResizeTo(width, height);
	Invalidate(window, window->Bounds());
	if (!post)
		return true;

	// Posted, so that FrameResized() runs from DispatchMessage() and not inside the caller's
	// ResizeTo().
	BMessage resized(B_WINDOW_RESIZED);
	resized.AddInt64("when", system_time());
	resized.AddFloat("width", width);
	resized.AddFloat("height", height);
	PostFromServer(window, &resized);
	return true;
}

status_t WindowPrivate::PostFromServer(BWindow* window, BMessage* message)
{
	return LooperRegistry::Default().DeliverFromServer(BMessenger(window), *message);
}

void WindowPrivate::SetActive(BWindow* window, bool active)
{
	BWindow::Data& data = *window->fData;
	// Stops repeated requests, so each change calls the hooks once.
	if (data.active == active)
		return;
	data.active = active;
	BMessenger self(window);
	BMessenger previous;
	{
		// Held only while the record changes. The hooks run without it, since one that activates
		// another window comes back here and would wait for its own lock.
		std::lock_guard<std::mutex> guard(sActiveLock);
		if (active) {
			previous = *sActiveWindow;
			*sActiveWindow = self;
		} else if (*sActiveWindow == self)
			*sActiveWindow = BMessenger();
	}
	// The previous window belongs to another looper, so it is told by message and changes its own
	// state when it handles that. By then the record names the new window, which is why
	// deactivating clears the record only if it still names the window itself.
	if (active && previous.IsValid() && previous != self) {
		BMessage deactivate(B_WINDOW_ACTIVATED);
		deactivate.AddBool("active", false);
		LooperRegistry::Default().DeliverFromServer(previous, deactivate);
	}
	window->WindowActivated(active);
	CallWindowActivated(data.top, active);
	// Read after the hooks, which may have moved the focus.
	if (data.focus != nullptr)
		data.focus->Invalidate();
}

} // namespace kit
