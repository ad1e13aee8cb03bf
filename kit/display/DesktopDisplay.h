#ifndef KIT_DISPLAY_DESKTOP_DISPLAY_H
#define KIT_DISPLAY_DESKTOP_DISPLAY_H

// The display on a desktop: one SDL2 window per BWindow, showing the frames
// the window presents, and the user's mouse and keyboard turned into the
// platform's input messages (through the same InputTranslator that injected
// input takes, so both arrive alike).
//
// Threads: every public method may be called from any thread. SDL is only
// ever called on the display's own thread, which the constructor starts:
// other threads queue requests to it and wake it with an SDL user event.
// fLock guards the window table, the request queue and each window's
// presented pixels; each window's input lock serialises its translator
// between the display thread (real input) and injecting threads.

#include "DisplayWindowTable.h"
#include "InputTranslator.h"
#include "display/Display.h"

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

struct SDL_Window;
union SDL_Event;

namespace kit {

class DesktopDisplay : public Display
{
public:
	// Starts the display thread and SDL's video on it; NULL when SDL cannot
	// open the desktop.
	static DesktopDisplay* Create();
	~DesktopDisplay() override;

	// Display
	bool IsHeadless() const override { return false; }
	DisplayWindowID AddWindow(const BMessenger& target, const char* title, RectF frame) override;
	void RemoveWindow(DisplayWindowID id) override;
	void ShowWindow(DisplayWindowID id, bool show) override;
	void SetWindowTitle(DisplayWindowID id, const char* title) override;
	void SetWindowFrame(DisplayWindowID id, RectF frame) override;
	void ActivateWindow(DisplayWindowID id) override;
	void PresentFrame(DisplayWindowID id, const PixelBuffer& frame, RectF dirty) override;
	PixelBuffer Snapshot(DisplayWindowID id) override;
	void InjectResize(DisplayWindowID id, float width, float height) override;
	void InjectClose(DisplayWindowID id) override;
	bool GetWindowInfo(DisplayWindowID id, DisplayWindowInfo* info) override;

	// Waits until the display thread has carried out every request queued
	// before this call (windows created, frames on screen). False when the
	// display thread is gone.
	bool Flush();
	// The SDL window id of a window (0 until its SDL window exists), for
	// tests that find it on the desktop.
	uint32 NativeWindowID(DisplayWindowID id);

private:
	struct Window
	{
		explicit Window(const BMessenger& target) : input(target) {}
		DisplayWindowID id = 0;
		// Device pixels a unit, fixed when the window is added: SDL's
		// sizes, positions and input are in device pixels, the rest in
		// units.
		int32 scale = 1;
		DisplayWindowInfo info;    // fLock
		PixelBuffer presented;     // fLock: the last frame handed in
		bool framePending = false; // fLock
		std::atomic<uint32> nativeID{0};
		SDL_Window* sdl = nullptr; // display thread
		WindowInput input;
		// Keys held down and what each typed, for their key-up
		// messages (display thread).
		std::unordered_map<int32, std::pair<std::string, int32>> keysDown;
		// A printing key whose text SDL delivers in the following text
		// event (display thread).
		int32 pendingScancode = -1;
		int32 pendingKey = 0;
		int32 pendingRawChar = 0;
		// The size last asked of SDL, whose change events are not the user's.
		int32 requestedWidth = -1, requestedHeight = -1;
	};

	DesktopDisplay();
	bool _Start();
	void _Run(std::promise<bool>* started);
	void _Queue(std::function<void()> request);
	void _RunRequests();
	std::shared_ptr<Window> _Find(DisplayWindowID id);
	std::shared_ptr<WindowInput> InputOf(DisplayWindowID id) override;

	// Display thread only.
	void _CreateNative(const std::shared_ptr<Window>& window);
	// Moves and, where it must, shrinks a window's device-pixel frame into
	// the work area of the screen it is on (the screen less the panels the
	// window manager keeps), and tells the window of a size or position it
	// did not ask for. Display thread.
	void _FitToWorkArea(Window& window, int32* x, int32* y, int32* width, int32* height);
	void _DestroyNative(Window& window);
	void _ShowFrame(Window& window);
	void _HandleEvent(const SDL_Event& event);
	void _HandleWindowEvent(Window& window, const SDL_Event& event);
	void _HandleKey(Window& window, const SDL_Event& event, bool down);
	void _HandleText(Window& window, const char* text);
	Window* _FindNative(uint32 nativeID);

	std::thread fThread;
	std::atomic<bool> fQuitting{false};
	std::atomic<bool> fRunning{false};
	uint32 fWakeEventType = 0;

	std::mutex fLock;
	std::deque<std::function<void()>> fRequests;
	DisplayWindowTable<Window> fWindows;

	// Display thread only.
	std::unordered_map<uint32, std::shared_ptr<Window>> fNative;
	PixelBuffer fUpload;
};

} // namespace kit

#endif
