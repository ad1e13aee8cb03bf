#include "DesktopDisplay.h"

#include "InputCodes.h"
#include "ScreenDensity.h"
#include "WorkArea.h"
#include "X11Errors.h"
#include "display/KeyMap.h"

#include <OS.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

namespace kit {

namespace {

using namespace input;

// How long Flush() waits for the display thread before giving up, so that a
// wedged desktop makes callers fail instead of hang.
const auto kFlushTimeout = std::chrono::seconds(10);

int32 PixelWidth(RectF frame)
{
	return std::max(1, int32(std::lround(frame.right - frame.left)) + 1);
}

int32 PixelHeight(RectF frame)
{
	return std::max(1, int32(std::lround(frame.bottom - frame.top)) + 1);
}

uint32 ButtonBit(uint8 sdlButton)
{
	switch (sdlButton) {
	case SDL_BUTTON_LEFT:
		return B_PRIMARY_MOUSE_BUTTON;
	case SDL_BUTTON_RIGHT:
		return B_SECONDARY_MOUSE_BUTTON;
	case SDL_BUTTON_MIDDLE:
		return B_TERTIARY_MOUSE_BUTTON;
	default:
		return 0;
	}
}

uint32 ModifiersFrom(uint16 mod)
{
	uint32 modifiers = 0;
	if (mod & KMOD_LSHIFT)
		modifiers |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	if (mod & KMOD_RSHIFT)
		modifiers |= B_SHIFT_KEY | B_RIGHT_SHIFT_KEY;
	if (mod & KMOD_LCTRL)
		modifiers |= B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
	if (mod & KMOD_RCTRL)
		modifiers |= B_CONTROL_KEY | B_RIGHT_CONTROL_KEY;
	// The platform's command key sits where a PC keyboard has Alt, and its
	// option key where the Windows key is.
	if (mod & KMOD_LALT)
		modifiers |= B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
	if (mod & KMOD_RALT)
		modifiers |= B_COMMAND_KEY | B_RIGHT_COMMAND_KEY;
	if (mod & KMOD_LGUI)
		modifiers |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
	if (mod & KMOD_RGUI)
		modifiers |= B_OPTION_KEY | B_RIGHT_OPTION_KEY;
	if (mod & KMOD_CAPS)
		modifiers |= B_CAPS_LOCK;
	if (mod & KMOD_NUM)
		modifiers |= B_NUM_LOCK;
	return modifiers;
}

// The special-key byte of a key that types no text, or 0.
char SpecialByte(SDL_Keycode sym)
{
	switch (sym) {
	case SDLK_BACKSPACE:
		return B_BACKSPACE;
	case SDLK_TAB:
		return B_TAB;
	case SDLK_RETURN:
	case SDLK_KP_ENTER:
		return B_RETURN;
	case SDLK_ESCAPE:
		return B_ESCAPE;
	case SDLK_LEFT:
		return B_LEFT_ARROW;
	case SDLK_RIGHT:
		return B_RIGHT_ARROW;
	case SDLK_UP:
		return B_UP_ARROW;
	case SDLK_DOWN:
		return B_DOWN_ARROW;
	case SDLK_HOME:
		return B_HOME;
	case SDLK_END:
		return B_END;
	case SDLK_PAGEUP:
		return B_PAGE_UP;
	case SDLK_PAGEDOWN:
		return B_PAGE_DOWN;
	case SDLK_INSERT:
		return B_INSERT;
	case SDLK_DELETE:
		return B_DELETE;
	default:
		if (sym >= SDLK_F1 && sym <= SDLK_F12)
			return B_FUNCTION_KEY;
		return 0;
	}
}

struct ScancodeKey
{
	SDL_Scancode scancode;
	int32 key;
};

const ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},       {SDL_SCANCODE_PRINTSCREEN, 0x0e},
    {SDL_SCANCODE_SCROLLLOCK, 0x0f},   {SDL_SCANCODE_PAUSE, 0x10},
    {SDL_SCANCODE_GRAVE, 0x11},        {SDL_SCANCODE_0, 0x1b},
    {SDL_SCANCODE_MINUS, 0x1c},        {SDL_SCANCODE_EQUALS, 0x1d},
    {SDL_SCANCODE_BACKSPACE, 0x1e},    {SDL_SCANCODE_INSERT, 0x1f},
    {SDL_SCANCODE_HOME, 0x20},         {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x22}, {SDL_SCANCODE_KP_DIVIDE, 0x23},
    {SDL_SCANCODE_KP_MULTIPLY, 0x24},  {SDL_SCANCODE_KP_MINUS, 0x25},
    {SDL_SCANCODE_TAB, 0x26},          {SDL_SCANCODE_LEFTBRACKET, 0x31},
    {SDL_SCANCODE_RIGHTBRACKET, 0x32}, {SDL_SCANCODE_BACKSLASH, 0x33},
    {SDL_SCANCODE_DELETE, 0x34},       {SDL_SCANCODE_END, 0x35},
    {SDL_SCANCODE_PAGEDOWN, 0x36},     {SDL_SCANCODE_KP_7, 0x37},
    {SDL_SCANCODE_KP_8, 0x38},         {SDL_SCANCODE_KP_9, 0x39},
    {SDL_SCANCODE_KP_PLUS, 0x3a},      {SDL_SCANCODE_CAPSLOCK, 0x3b},
    {SDL_SCANCODE_SEMICOLON, 0x45},    {SDL_SCANCODE_APOSTROPHE, 0x46},
    {SDL_SCANCODE_RETURN, 0x47},       {SDL_SCANCODE_KP_4, 0x48},
    {SDL_SCANCODE_KP_5, 0x49},         {SDL_SCANCODE_KP_6, 0x4a},
    {SDL_SCANCODE_LSHIFT, 0x4b},       {SDL_SCANCODE_COMMA, 0x53},
    {SDL_SCANCODE_PERIOD, 0x54},       {SDL_SCANCODE_SLASH, 0x55},
    {SDL_SCANCODE_RSHIFT, 0x56},       {SDL_SCANCODE_UP, 0x57},
    {SDL_SCANCODE_KP_1, 0x58},         {SDL_SCANCODE_KP_2, 0x59},
    {SDL_SCANCODE_KP_3, 0x5a},         {SDL_SCANCODE_KP_ENTER, 0x5b},
    {SDL_SCANCODE_LCTRL, 0x5c},        {SDL_SCANCODE_LALT, 0x5d},
    {SDL_SCANCODE_SPACE, 0x5e},        {SDL_SCANCODE_RALT, 0x5f},
    {SDL_SCANCODE_RCTRL, 0x60},        {SDL_SCANCODE_LEFT, 0x61},
    {SDL_SCANCODE_DOWN, 0x62},         {SDL_SCANCODE_RIGHT, 0x63},
    {SDL_SCANCODE_KP_0, 0x64},         {SDL_SCANCODE_KP_PERIOD, 0x65},
    {SDL_SCANCODE_LGUI, 0x66},         {SDL_SCANCODE_RGUI, 0x67},
    {SDL_SCANCODE_APPLICATION, 0x68},
};

int32 KeyCodeForScancode(SDL_Scancode scancode)
{
	if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
		char letter[2] = {char('a' + (scancode - SDL_SCANCODE_A)), 0};
		return KeyCodeForBytes(letter);
	}
	if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
		return kKey1 + (scancode - SDL_SCANCODE_1);
	if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
		return kKeyF1 + (scancode - SDL_SCANCODE_F1);
	for (const ScancodeKey& entry : kScancodeKeys) {
		if (entry.scancode == scancode)
			return entry.key;
	}
	return 0;
}

bool IsModifierKey(SDL_Keycode sym)
{
	switch (sym) {
	case SDLK_LSHIFT:
	case SDLK_RSHIFT:
	case SDLK_LCTRL:
	case SDLK_RCTRL:
	case SDLK_LALT:
	case SDLK_RALT:
	case SDLK_LGUI:
	case SDLK_RGUI:
	case SDLK_CAPSLOCK:
	case SDLK_NUMLOCKCLEAR:
	case SDLK_SCROLLLOCK:
	case SDLK_MODE:
		return true;
	default:
		return false;
	}
}

} // namespace

// #pragma mark - life

DesktopDisplay* DesktopDisplay::Create()
{
	std::unique_ptr<DesktopDisplay> display(new DesktopDisplay());
	if (!display->_Start())
		return nullptr;
	int32 requested = RequestedScale();
	display->SetScale(requested > 0 ? requested : ScreenScale());
	return display.release();
}

DesktopDisplay::DesktopDisplay() = default;

DesktopDisplay::~DesktopDisplay()
{
	fQuitting.store(true);
	if (fRunning.load()) {
		SDL_Event wake = {};
		wake.type = fWakeEventType;
		SDL_PushEvent(&wake);
	}
	if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
		fThread.join();
	else if (fThread.joinable())
		fThread.detach();
}

bool DesktopDisplay::_Start()
{
	std::promise<bool> started;
	std::future<bool> result = started.get_future();
	fThread = std::thread(&DesktopDisplay::_Run, this, &started);
	if (!result.get()) {
		fThread.join();
		return false;
	}
	return true;
}

void DesktopDisplay::_Run(std::promise<bool>* started)
{
	// The process decides about its signals, a click that activates a
	// window also reaches it, and closing a window is its BWindow's
	// business, not a request to quit the program.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
	// Frames are copied into the window system's own framebuffer (shared
	// memory on X11) rather than through an OpenGL texture: no GPU driver is
	// needed, and a software one adds nothing but threads and cost.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		started->set_value(false);
		return;
	}
	const char* driver = SDL_GetCurrentVideoDriver();
	if (driver != nullptr && std::strcmp(driver, "x11") == 0)
		TolerateLostWakeUps();
	fWakeEventType = SDL_RegisterEvents(1);
	if (fWakeEventType == uint32(-1)) {
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		started->set_value(false);
		return;
	}
	SDL_StartTextInput();
	fRunning.store(true);
	started->set_value(true);

	while (!fQuitting.load()) {
		SDL_Event event;
		if (SDL_WaitEventTimeout(&event, 250)) {
			do
				_HandleEvent(event);
			while (SDL_PollEvent(&event));
		}
		_RunRequests();
	}

	for (auto& entry : fNative) {
		if (entry.second->sdl != nullptr)
			SDL_DestroyWindow(entry.second->sdl);
		entry.second->sdl = nullptr;
	}
	fNative.clear();
	fRunning.store(false);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopDisplay::_Queue(std::function<void()> request)
{
	bool wake;
	{
		std::lock_guard<std::mutex> lock(fLock);
		wake = fRequests.empty();
		fRequests.push_back(std::move(request));
	}
	if (wake) {
		SDL_Event event = {};
		event.type = fWakeEventType;
		SDL_PushEvent(&event);
	}
}

void DesktopDisplay::_RunRequests()
{
	std::deque<std::function<void()>> requests;
	{
		std::lock_guard<std::mutex> lock(fLock);
		requests.swap(fRequests);
	}
	for (auto& request : requests)
		request();
}

bool DesktopDisplay::Flush()
{
	if (!fRunning.load())
		return false;
	auto done = std::make_shared<std::promise<void>>();
	std::future<void> finished = done->get_future();
	_Queue([done]() { done->set_value(); });
	return finished.wait_for(kFlushTimeout) == std::future_status::ready;
}

std::shared_ptr<DesktopDisplay::Window> DesktopDisplay::_Find(DisplayWindowID id)
{
	std::lock_guard<std::mutex> lock(fLock);
	return fWindows.Find(id);
}

std::shared_ptr<WindowInput> DesktopDisplay::InputOf(DisplayWindowID id)
{
	std::shared_ptr<Window> window = _Find(id);
	return window != nullptr ? std::shared_ptr<WindowInput>(window, &window->input) : nullptr;
}

uint32 DesktopDisplay::NativeWindowID(DisplayWindowID id)
{
	auto window = _Find(id);
	return window ? window->nativeID.load() : 0;
}

// #pragma mark - windows

DisplayWindowID DesktopDisplay::AddWindow(const BMessenger& target, const char* title, RectF frame)
{
	auto window = std::make_shared<Window>(target);
	window->info.title = title != nullptr ? title : "";
	window->info.frame = frame;
	window->scale = Scale();
	window->input.translator.SetSize(PixelWidth(frame), PixelHeight(frame));
	{
		std::lock_guard<std::mutex> lock(fLock);
		window->id = fWindows.Add(window);
	}
	_Queue([this, window]() { _CreateNative(window); });
	return window->id;
}

void DesktopDisplay::RemoveWindow(DisplayWindowID id)
{
	std::shared_ptr<Window> window;
	{
		std::lock_guard<std::mutex> lock(fLock);
		window = fWindows.Remove(id);
		if (window == nullptr)
			return;
	}
	_Queue([this, window]() { _DestroyNative(*window); });
}

void DesktopDisplay::ShowWindow(DisplayWindowID id, bool show)
{
	auto window = _Find(id);
	if (!window)
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		window->info.shown = show;
	}
	_Queue([this, window, show]() {
		if (window->sdl == nullptr)
			return;
		if (show) {
			SDL_ShowWindow(window->sdl);
			_ShowFrame(*window);
		} else
			SDL_HideWindow(window->sdl);
	});
}

void DesktopDisplay::SetWindowTitle(DisplayWindowID id, const char* title)
{
	auto window = _Find(id);
	if (!window)
		return;
	std::string text = title != nullptr ? title : "";
	{
		std::lock_guard<std::mutex> lock(fLock);
		window->info.title = text;
	}
	_Queue([window, text]() {
		if (window->sdl != nullptr)
			SDL_SetWindowTitle(window->sdl, text.c_str());
	});
}

void DesktopDisplay::SetWindowFrame(DisplayWindowID id, RectF frame)
{
	auto window = _Find(id);
	if (!window)
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		window->info.frame = frame;
	}
	{
		std::lock_guard<std::mutex> lock(window->input.lock);
		window->input.translator.SetSize(PixelWidth(frame), PixelHeight(frame));
	}
	_Queue([this, window, frame]() {
		if (window->sdl == nullptr)
			return;
		const int32 scale = window->scale;
		int32 width = PixelWidth(frame) * scale, height = PixelHeight(frame) * scale;
		int32 x = int32(std::lround(frame.left * scale)), y = int32(std::lround(frame.top * scale));
		_FitToWorkArea(*window, &x, &y, &width, &height);
		window->requestedWidth = width;
		window->requestedHeight = height;
		SDL_SetWindowPosition(window->sdl, x, y);
		SDL_SetWindowSize(window->sdl, width, height);
	});
}

void DesktopDisplay::ActivateWindow(DisplayWindowID id)
{
	if (auto window = _Find(id)) {
		_Queue([window]() {
			if (window->sdl != nullptr)
				SDL_RaiseWindow(window->sdl);
		});
	}
}

void DesktopDisplay::PresentFrame(DisplayWindowID id, const PixelBuffer& frame, RectF dirty)
{
	std::shared_ptr<Window> window;
	{
		std::lock_guard<std::mutex> lock(fLock);
		window = fWindows.Find(id);
		if (window == nullptr)
			return;
		// A copy whose memory cannot be had leaves nothing to show rather
		// than ending the process.
		window->presented = PixelBuffer();
		try {
			window->presented = frame;
		} catch (const std::bad_alloc&) {
			window->presented = PixelBuffer();
		}
		window->info.framesPresented++;
		// One request at a time per window: frames handed in faster than
		// the screen takes them replace each other.
		if (window->framePending)
			return;
		window->framePending = true;
	}
	_Queue([this, window]() { _ShowFrame(*window); });
}

PixelBuffer DesktopDisplay::Snapshot(DisplayWindowID id)
{
	std::lock_guard<std::mutex> lock(fLock);
	std::shared_ptr<Window> window = fWindows.Find(id);
	try {
		return window != nullptr ? window->presented : PixelBuffer();
	} catch (const std::bad_alloc&) {
		return PixelBuffer();
	}
}

bool DesktopDisplay::GetWindowInfo(DisplayWindowID id, DisplayWindowInfo* info)
{
	std::lock_guard<std::mutex> lock(fLock);
	return fWindows.GetInfo(id, info);
}

// #pragma mark - display thread

void DesktopDisplay::_CreateNative(const std::shared_ptr<Window>& window)
{
	DisplayWindowInfo info;
	{
		std::lock_guard<std::mutex> lock(fLock);
		info = window->info;
	}
	const int32 scale = window->scale;
	int32 width = PixelWidth(info.frame) * scale, height = PixelHeight(info.frame) * scale;
	int32 x = int32(std::lround(info.frame.left * scale)),
	      y = int32(std::lround(info.frame.top * scale));
	_FitToWorkArea(*window, &x, &y, &width, &height);
	window->requestedWidth = width;
	window->requestedHeight = height;
	window->sdl = SDL_CreateWindow(info.title.c_str(), x, y, width, height,
	                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
	if (window->sdl == nullptr)
		return;
	uint32 nativeID = SDL_GetWindowID(window->sdl);
	window->nativeID.store(nativeID);
	fNative[nativeID] = window;
}

void DesktopDisplay::_FitToWorkArea(Window& window, int32* x, int32* y, int32* width, int32* height)
{
	// The screen that holds the window's top left corner, or the first.
	int screen = 0;
	for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
		SDL_Rect bounds;
		SDL_Point corner = {int(*x), int(*y)};
		if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
			screen = i;
			break;
		}
	}
	SDL_Rect area;
	if (SDL_GetDisplayUsableBounds(screen, &area) != 0 || area.w <= 0 || area.h <= 0)
		return;
	const RectF fitted =
	    FitWithin(RectF{float(*x), float(*y), float(*x + *width - 1), float(*y + *height - 1)},
	              RectF{float(area.x), float(area.y), float(area.x + area.w - 1),
	                    float(area.y + area.h - 1)});
	const int32 fittedWidth = int32(fitted.right - fitted.left) + 1;
	const int32 fittedHeight = int32(fitted.bottom - fitted.top) + 1;
	const bool moved = int32(fitted.left) != *x || int32(fitted.top) != *y;
	const bool resized = fittedWidth != *width || fittedHeight != *height;
	*x = int32(fitted.left);
	*y = int32(fitted.top);
	*width = fittedWidth;
	*height = fittedHeight;
	if (!moved && !resized)
		return;

	// The window learns its place and size in units, as after a move and a
	// resize by the user: the units the device pixels cover.
	const int32 scale = window.scale;
	const float left = float(*x) / float(scale), top = float(*y) / float(scale);
	const int32 unitsWide = std::max(1, *width / scale), unitsHigh = std::max(1, *height / scale);
	{
		std::lock_guard<std::mutex> lock(fLock);
		RectF& frame = window.info.frame;
		frame = RectF{left, top, left + float(unitsWide - 1), top + float(unitsHigh - 1)};
	}
	// Whole units: the window's size is what it will draw.
	*width = unitsWide * scale;
	*height = unitsHigh * scale;
	std::lock_guard<std::mutex> lock(window.input.lock);
	if (resized)
		window.input.translator.Resized(unitsWide, unitsHigh);
	if (moved)
		window.input.translator.Moved(left, top);
}

void DesktopDisplay::_DestroyNative(Window& window)
{
	if (window.sdl == nullptr)
		return;
	fNative.erase(window.nativeID.load());
	SDL_DestroyWindow(window.sdl);
	window.sdl = nullptr;
}

DesktopDisplay::Window* DesktopDisplay::_FindNative(uint32 nativeID)
{
	auto found = fNative.find(nativeID);
	return found != fNative.end() ? found->second.get() : nullptr;
}

void DesktopDisplay::_ShowFrame(Window& window)
{
	bool shown;
	{
		std::lock_guard<std::mutex> lock(fLock);
		window.framePending = false;
		shown = window.info.shown;
		fUpload = window.presented;
	}
	if (window.sdl == nullptr || !shown || fUpload.width <= 0 || fUpload.height <= 0)
		return;
	SDL_Surface* screen = SDL_GetWindowSurface(window.sdl);
	if (screen == nullptr)
		return;
	// cairo's ARGB32 is a native-endian 32-bit word per pixel, which is
	// SDL's ARGB8888.
	SDL_Surface* source =
	    SDL_CreateRGBSurfaceWithFormatFrom(fUpload.pixels.data(), fUpload.width, fUpload.height, 32,
	                                       fUpload.stride, SDL_PIXELFORMAT_ARGB8888);
	if (source == nullptr)
		return;
	SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
	if (screen->w > fUpload.width || screen->h > fUpload.height) {
		// The window is larger than the frame until the window redraws
		// at its new size; show the panel colour there meanwhile.
		SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 216, 216, 216));
	}
	// A frame drawn at a lower scale than the window's (all windows' pixels
	// ran short) is shown enlarged to the window's size.
	const int32 ratio = window.scale / std::max<int32>(1, fUpload.scale);
	if (ratio > 1) {
		SDL_Rect to{0, 0, fUpload.width * ratio, fUpload.height * ratio};
		SDL_BlitScaled(source, nullptr, screen, &to);
	} else {
		SDL_BlitSurface(source, nullptr, screen, nullptr);
	}
	SDL_FreeSurface(source);
	SDL_UpdateWindowSurface(window.sdl);
}

void DesktopDisplay::_HandleEvent(const SDL_Event& event)
{
	bigtime_t now = system_time();
	switch (event.type) {
	case SDL_WINDOWEVENT:
		if (Window* window = _FindNative(event.window.windowID))
			_HandleWindowEvent(*window, event);
		break;
	case SDL_MOUSEMOTION:
		if (Window* window = _FindNative(event.motion.windowID)) {
			std::lock_guard<std::mutex> lock(window->input.lock);
			window->input.translator.SetModifiers(ModifiersFrom(SDL_GetModState()));
			const float scale = float(window->scale);
			window->input.translator.MouseMoved(
			    PointF{float(event.motion.x) / scale, float(event.motion.y) / scale}, now);
		}
		break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		if (Window* window = _FindNative(event.button.windowID)) {
			uint32 bit = ButtonBit(event.button.button);
			if (bit == 0)
				break;
			std::lock_guard<std::mutex> lock(window->input.lock);
			uint32 buttons = window->input.translator.Buttons();
			buttons = event.type == SDL_MOUSEBUTTONDOWN ? buttons | bit : buttons & ~bit;
			window->input.translator.SetModifiers(ModifiersFrom(SDL_GetModState()));
			const float scale = float(window->scale);
			window->input.translator.MouseButtons(
			    PointF{float(event.button.x) / scale, float(event.button.y) / scale}, buttons, now);
		}
		break;
	case SDL_MOUSEWHEEL:
		if (Window* window = _FindNative(event.wheel.windowID)) {
			float deltaX = event.wheel.preciseX, deltaY = event.wheel.preciseY;
			if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
				deltaX = -deltaX;
				deltaY = -deltaY;
			}
			// SDL counts a turn away from the user as positive; the
			// platform counts scrolling down as positive.
			std::lock_guard<std::mutex> lock(window->input.lock);
			window->input.translator.Wheel(deltaX, -deltaY, now);
		}
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		if (Window* window = _FindNative(event.key.windowID))
			_HandleKey(*window, event, event.type == SDL_KEYDOWN);
		break;
	case SDL_TEXTINPUT:
		if (Window* window = _FindNative(event.text.windowID))
			_HandleText(*window, event.text.text);
		break;
	default:
		break;
	}
}

void DesktopDisplay::_HandleWindowEvent(Window& window, const SDL_Event& event)
{
	bigtime_t now = system_time();
	switch (event.window.event) {
	case SDL_WINDOWEVENT_SIZE_CHANGED: {
		const int32 deviceWidth = event.window.data1, deviceHeight = event.window.data2;
		// The units that cover the window, a partly covered one included.
		const int32 width = std::max(1, (deviceWidth + window.scale - 1) / window.scale);
		const int32 height = std::max(1, (deviceHeight + window.scale - 1) / window.scale);
		bool byUser;
		{
			std::lock_guard<std::mutex> lock(fLock);
			RectF& frame = window.info.frame;
			bool requested =
			    deviceWidth == window.requestedWidth && deviceHeight == window.requestedHeight;
			if (requested)
				window.requestedWidth = window.requestedHeight = -1;
			byUser = !requested && (width != PixelWidth(frame) || height != PixelHeight(frame));
			if (byUser) {
				frame.right = frame.left + width - 1;
				frame.bottom = frame.top + height - 1;
			}
		}
		if (byUser) {
			std::lock_guard<std::mutex> lock(window.input.lock);
			window.input.translator.Resized(width, height);
		}
		_ShowFrame(window);
		break;
	}
	case SDL_WINDOWEVENT_MOVED: {
		bool byUser;
		const float scale = float(window.scale);
		float left = float(event.window.data1) / scale, top = float(event.window.data2) / scale;
		{
			std::lock_guard<std::mutex> lock(fLock);
			RectF& frame = window.info.frame;
			byUser = std::lround(frame.left * scale) != event.window.data1 ||
			         std::lround(frame.top * scale) != event.window.data2;
			float width = frame.right - frame.left, height = frame.bottom - frame.top;
			frame.left = left;
			frame.top = top;
			frame.right = left + width;
			frame.bottom = top + height;
		}
		if (byUser) {
			std::lock_guard<std::mutex> lock(window.input.lock);
			window.input.translator.Moved(left, top);
		}
		break;
	}
	case SDL_WINDOWEVENT_FOCUS_GAINED:
	case SDL_WINDOWEVENT_FOCUS_LOST: {
		std::lock_guard<std::mutex> lock(window.input.lock);
		window.input.translator.Activated(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
		break;
	}
	case SDL_WINDOWEVENT_EXPOSED:
		_ShowFrame(window);
		break;
	case SDL_WINDOWEVENT_LEAVE: {
		std::lock_guard<std::mutex> lock(window.input.lock);
		window.input.translator.MouseExited(now);
		break;
	}
	case SDL_WINDOWEVENT_CLOSE: {
		std::lock_guard<std::mutex> lock(window.input.lock);
		window.input.translator.CloseRequested();
		break;
	}
	default:
		break;
	}
}

void DesktopDisplay::_HandleKey(Window& window, const SDL_Event& event, bool down)
{
	bigtime_t now = system_time();
	const SDL_Keysym& keysym = event.key.keysym;
	std::lock_guard<std::mutex> lock(window.input.lock);
	if (IsModifierKey(keysym.sym)) {
		window.input.translator.ChangeModifiers(ModifiersFrom(keysym.mod), now);
		return;
	}
	window.input.translator.SetModifiers(ModifiersFrom(keysym.mod));
	int32 scancode = keysym.scancode;
	int32 key = KeyCodeForScancode(keysym.scancode);

	if (!down) {
		auto found = window.keysDown.find(scancode);
		if (found == window.keysDown.end())
			return;
		std::pair<std::string, int32> typed = found->second;
		window.keysDown.erase(found);
		window.input.translator.KeyUp(typed.first.c_str(), key, typed.second, now);
		return;
	}

	if (char special = SpecialByte(keysym.sym)) {
		char bytes[2] = {special, 0};
		window.keysDown[scancode] = {bytes, special};
		window.input.translator.KeyDown(bytes, key, special, now);
		return;
	}

	bool printing = keysym.sym >= 0x20 && keysym.sym < 0x7f;
	uint32 modifiers = window.input.translator.Modifiers();
	if (printing && (modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)) != 0) {
		// Shortcuts type no text, so SDL sends no text event: the key's
		// character stands for itself.
		char bytes[2] = {char(keysym.sym), 0};
		window.keysDown[scancode] = {bytes, int32(keysym.sym)};
		window.input.translator.KeyDown(bytes, key, int32(keysym.sym), now);
		return;
	}

	// The text follows in an SDL_TEXTINPUT event, which knows the layout
	// and the dead keys; remember the key until then.
	window.pendingScancode = scancode;
	window.pendingKey = key;
	window.pendingRawChar = printing ? int32(keysym.sym) : int32(UnshiftedCharForKey(key));
}

void DesktopDisplay::_HandleText(Window& window, const char* text)
{
	bigtime_t now = system_time();
	std::lock_guard<std::mutex> lock(window.input.lock);
	int32 key = 0, rawChar = RawCharForBytes(text);
	if (window.pendingScancode >= 0) {
		key = window.pendingKey;
		if (window.pendingRawChar != 0)
			rawChar = window.pendingRawChar;
		window.keysDown[window.pendingScancode] = {text, rawChar};
		window.pendingScancode = -1;
	}
	window.input.translator.KeyDown(text, key, rawChar, now);
}

// #pragma mark - injected input

void DesktopDisplay::InjectResize(DisplayWindowID id, float width, float height)
{
	auto window = _Find(id);
	if (!window)
		return;
	int32 pixelWidth = int32(std::max(0.0f, std::round(width))) + 1;
	int32 pixelHeight = int32(std::max(0.0f, std::round(height))) + 1;
	{
		std::lock_guard<std::mutex> lock(fLock);
		RectF& frame = window->info.frame;
		frame.right = frame.left + pixelWidth - 1;
		frame.bottom = frame.top + pixelHeight - 1;
	}
	_Queue([window, pixelWidth, pixelHeight]() {
		if (window->sdl == nullptr)
			return;
		window->requestedWidth = pixelWidth * window->scale;
		window->requestedHeight = pixelHeight * window->scale;
		SDL_SetWindowSize(window->sdl, window->requestedWidth, window->requestedHeight);
	});
	std::lock_guard<std::mutex> lock(window->input.lock);
	window->input.translator.Resized(pixelWidth, pixelHeight);
}

void DesktopDisplay::InjectClose(DisplayWindowID id)
{
	if (auto window = _Find(id)) {
		std::lock_guard<std::mutex> lock(window->input.lock);
		window->input.translator.CloseRequested();
	}
}

} // namespace kit
