#ifndef KIT_DISPLAY_DISPLAY_H
#define KIT_DISPLAY_DISPLAY_H

// Where windows appear. A window hands each finished frame to the display
// and receives input from it as platform messages (B_MOUSE_DOWN,
// B_MOUSE_MOVED, B_MOUSE_UP, B_MOUSE_WHEEL_CHANGED, B_KEY_DOWN, B_KEY_UP,
// B_QUIT_REQUESTED when the user closes it, and a resize request), posted to
// the window through a messenger so that input for a window that is gone is
// dropped.
//
// Two implementations: the headless display (keeps each window's pixels,
// snapshots them to PNG, injects input; deterministic) and the desktop
// display (one SDL2 window per BWindow, real mouse and keyboard; every SDL
// call is made on the desktop display's own thread).
//
// Threads: every method may be called from any thread.

#include "render/Canvas.h"

#include <Messenger.h>
#include <SupportDefs.h>

#include <atomic>
#include <memory>
#include <string>

namespace kit {

struct WindowInput;

typedef int32 DisplayWindowID;

// The most pixels a window's side may have: what an X server can show. A
// window asked to be larger is held at it (a 20,000-pixel square would take
// 1.6 GB of pixels).
const int32 kMaxWindowSide = 16384;

// What a display knows of one of its windows.
struct DisplayWindowInfo
{
	std::string title;
	RectF frame; // screen coordinates, edges inclusive
	bool shown = false;
	int64 framesPresented = 0;
};

enum
{
	// Sent by the display to a window whose on-screen size the user
	// changed: float "width", float "height" (the new bounds' right and
	// bottom, as BWindow::ResizeTo takes them).
	kMsgDisplayResized = 'QDrs',
	// Sent by the display to a window the user moved on the screen:
	// BPoint "where", the new left top corner of its content in screen
	// coordinates. The window takes the new position into its frame and
	// calls FrameMoved().
	kMsgDisplayMoved = 'QDmv',
	// Sent to a window to wait for it: the window handles every message
	// queued before it, redraws what is invalid, hands the frame to the
	// display, then replies.
	kMsgSyncWindow = 'QDsy'
};

class Display
{
public:
	virtual ~Display() = default;

	// The process's display, made on first use: the desktop display when
	// an X or Wayland display is present and SDL2 can open it, unless
	// UseHeadless() was called first or QM_HEADLESS=1 is set; the headless
	// display otherwise.
	static Display* Current();
	// Makes Current() choose the headless display; it only has effect before
	// the first call of Current(). Without pixels, windows record what they
	// draw instead of rasterizing it (their frames and snapshots are empty):
	// for programs that check the state of windows and never their pixels,
	// which then run many times faster.
	static void UseHeadless(bool pixels = true);
	virtual bool IsHeadless() const = 0;
	// Whether windows rasterize what they draw for this display.
	virtual bool KeepsPixels() const { return true; }
	// Device pixels per unit of the platform's coordinates for the windows
	// added from now on (1, 2, ...). Frames, input and everything else the
	// display exchanges with windows stay in the platform's units; only the
	// pixel buffers presented are this many times larger. QM_SCALE sets it;
	// otherwise the desktop display takes it from the screen's density and
	// the headless display keeps 1.
	int32 Scale() const { return fScale.load(); }
	// Sets the scale of the windows added from now on (0 or less means 1).
	void SetScale(int32 scale) { fScale.store(scale > 0 ? scale : 1); }

	// A new window, hidden until ShowWindow. frame is in screen coordinates.
	virtual DisplayWindowID AddWindow(const BMessenger& target, const char* title, RectF frame) = 0;
	virtual void RemoveWindow(DisplayWindowID id) = 0;
	virtual void ShowWindow(DisplayWindowID id, bool show) = 0;
	virtual void SetWindowTitle(DisplayWindowID id, const char* title) = 0;
	virtual void SetWindowFrame(DisplayWindowID id, RectF frame) = 0;
	virtual void ActivateWindow(DisplayWindowID id) = 0;

	// The window's whole frame; `dirty` (in the frame's pixels) is what
	// changed since the last frame.
	virtual void PresentFrame(DisplayWindowID id, const PixelBuffer& frame, RectF dirty) = 0;

	// The pixels last presented for the window (an empty buffer when none).
	virtual PixelBuffer Snapshot(DisplayWindowID id) = 0;

	// Input as a user gives it, delivered to the window exactly as real
	// input is (the same messages, fields and ordering). Coordinates are in
	// window coordinates. The display keeps the pointer position, the
	// buttons held and the modifiers, and counts clicks ("clicks" 2 for a
	// second press within the double-click interval at the same spot).
	void InjectMouseMove(DisplayWindowID id, PointF where);
	// buttons: the full set held after the change (0 releases all).
	void InjectMouseButtons(DisplayWindowID id, PointF where, uint32 buttons);
	void InjectWheel(DisplayWindowID id, float deltaX, float deltaY);
	// bytes: the UTF-8 bytes or the platform's special-key byte (B_UP_ARROW,
	// B_RETURN, ...); key: the platform's key code, or 0 to take the one of the
	// US keyboard key that types the first byte; a key down and a key up.
	void InjectKey(DisplayWindowID id, const char* bytes, int32 key, uint32 modifiers);
	// The modifier keys (B_SHIFT_KEY, B_COMMAND_KEY, ...) held from now on,
	// reported in the window's later mouse messages (a shift-click); the
	// window gets B_MODIFIERS_CHANGED as when a user presses them.
	void InjectModifiers(DisplayWindowID id, uint32 modifiers);
	// The user resizes the window to width x height pixels less one (the new
	// bounds' right and bottom): the display posts kMsgDisplayResized.
	virtual void InjectResize(DisplayWindowID id, float width, float height) {}
	// The user clicks the window's close control: B_QUIT_REQUESTED.
	virtual void InjectClose(DisplayWindowID id) {}

	// False when the display has no such window.
	virtual bool GetWindowInfo(DisplayWindowID id, DisplayWindowInfo* info) { return false; }

	// The scale QM_SCALE asks for, or 0 when it is not set or not a number.
	static int32 RequestedScale();

protected:
	// The input of a window, which the injected input goes through; null
	// when the display has no such window.
	virtual std::shared_ptr<WindowInput> InputOf(DisplayWindowID id) = 0;

private:
	std::atomic<int32> fScale{1};
};

} // namespace kit

#endif
