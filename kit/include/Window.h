#ifndef _WINDOW_H
#define _WINDOW_H

// A window on the display: a looper with its own thread (started by the
// first Show) and a tree of views. Its frame is the content area in screen
// coordinates, so Bounds() is (0, 0, width, height).
//
// After each batch of messages the window's thread redraws what was
// invalidated (each affected view, parents before children, erased to its
// view colour, then Draw under a clip) and hands the frame to the display.
// Input from the display arrives as B_MOUSE_DOWN, B_MOUSE_MOVED,
// B_MOUSE_UP, B_MOUSE_WHEEL_CHANGED, B_KEY_DOWN and B_KEY_UP messages,
// which DispatchMessage routes to the views.
//
// Threads: construction and everything up to Show() happen on the
// creating thread, which holds the lock (a looper is created locked);
// afterwards every call needs the window's lock, which the window's own
// thread holds while it dispatches and draws. Quit() may be called from any
// thread that holds the lock; it consumes the lock and deletes the window.

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Point.h>
#include <Rect.h>

class BMessage;
class BView;

namespace kit {
class WindowPrivate;
}

class BWindow : public BLooper
{
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BWindow();

	// BLooper hooks
	virtual void Quit();
	virtual bool QuitRequested();
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);

	// Hooks.
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void Show();
	virtual void Hide();
	virtual void Minimize(bool minimize);
	virtual void Zoom(BPoint origin, float width, float height);
	void SetTitle(const char* title);

	void Close() { Quit(); }
	bool IsHidden() const;
	bool IsMinimized() const;
	void Activate(bool active = true);
	bool IsActive() const;

	// Views added to the window itself have no parent view.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	// Searches the whole view tree.
	BView* FindView(const char* name) const;
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;

	const char* Title() const;
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void MoveBy(float dx, float dy);
	// Moves and resizes the views by their resizing modes, calls
	// FrameResized on views that asked for frame events, then
	// FrameResized(width, height) on the window itself.
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	window_look Look() const;
	window_feel Feel() const;
	window_type Type() const;
	uint32 Flags() const;
	uint32 Workspaces() const;
	status_t SetLook(window_look look);
	status_t SetFeel(window_feel feel);
	status_t SetFlags(uint32 flags);

	// Draws what is invalid now instead of after the current batch.
	void UpdateIfNeeded();
	bool NeedsUpdate() const;
	void DisableUpdates();
	void EnableUpdates();
	void Flush() const;
	void Sync() const;

private:
	friend class BView;
	friend class kit::WindowPrivate;
	struct Data;

	// BLooper hooks
	virtual void DispatchBatchDone();

	void _Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	           uint32 workspace);

	Data* fData;
};

#endif
