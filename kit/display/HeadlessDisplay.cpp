/*
 * Keeps a record for each window in a table and, unless pixels are turned off, a copy of its
 * latest frame for Snapshot() to hand out. fLock guards the table, the records and fActive.
 * Methods that reach an existing window's translator look the window up under fLock, release it
 * and only then take the window's input lock, so posting a message does not hold up the table. The
 * shared pointer from the lookup keeps the window alive if RemoveWindow() runs in between.
 */
#include "HeadlessDisplay.h"

#include <OS.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace kit {

namespace {

// Frame edges are inclusive: left 0 and right 99 make 100 pixels. A frame whose right lies well
// before its left counts as 0 wide, not negative.
int32 PixelWidth(RectF frame)
{
	return std::max(0, int32(std::lround(frame.right - frame.left)) + 1);
}

int32 PixelHeight(RectF frame)
{
	return std::max(0, int32(std::lround(frame.bottom - frame.top)) + 1);
}

} // namespace

std::shared_ptr<HeadlessDisplay::Window> HeadlessDisplay::_Find(DisplayWindowID id)
{
	std::lock_guard<std::mutex> lock(fLock);
	return fWindows.Find(id);
}

std::shared_ptr<WindowInput> HeadlessDisplay::InputOf(DisplayWindowID id)
{
	std::shared_ptr<Window> window = _Find(id);
	// Points at the input but shares ownership of the whole window, so the input and its lock stay
	// valid for the caller after the window leaves the table.
	return window != nullptr ? std::shared_ptr<WindowInput>(window, &window->input) : nullptr;
}

DisplayWindowID HeadlessDisplay::AddWindow(const BMessenger& target, const char* title, RectF frame)
{
	auto window = std::make_shared<Window>(target);
	window->info.title = title != nullptr ? title : "";
	window->info.frame = frame;
	// No input lock is needed yet, as no other thread can find the window before Add().
	window->input.translator.SetSize(PixelWidth(frame), PixelHeight(frame));
	std::lock_guard<std::mutex> lock(fLock);
	return fWindows.Add(window);
}

void HeadlessDisplay::RemoveWindow(DisplayWindowID id)
{
	std::lock_guard<std::mutex> lock(fLock);
	fWindows.Remove(id);
	if (fActive == id)
		fActive = 0;
}

void HeadlessDisplay::ShowWindow(DisplayWindowID id, bool show)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (std::shared_ptr<Window> window = fWindows.Find(id))
		window->info.shown = show;
}

void HeadlessDisplay::SetWindowTitle(DisplayWindowID id, const char* title)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (std::shared_ptr<Window> window = fWindows.Find(id))
		window->info.title = title != nullptr ? title : "";
}

void HeadlessDisplay::SetWindowFrame(DisplayWindowID id, RectF frame)
{
	std::shared_ptr<Window> window;
	{
		std::lock_guard<std::mutex> lock(fLock);
		window = fWindows.Find(id);
		if (window == nullptr)
			return;
		window->info.frame = frame;
	}
	// Taken after fLock is released. SetSize() posts nothing, so a frame set through this call is
	// not reported back as a resize.
	std::lock_guard<std::mutex> inputLock(window->input.lock);
	window->input.translator.SetSize(PixelWidth(frame), PixelHeight(frame));
}

void HeadlessDisplay::ActivateWindow(DisplayWindowID id)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fWindows.Contains(id))
		fActive = id;
}

DisplayWindowID HeadlessDisplay::ActiveWindow()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fActive;
}

void HeadlessDisplay::PresentFrame(DisplayWindowID id, const PixelBuffer& frame, RectF dirty)
{
	std::lock_guard<std::mutex> lock(fLock);
	std::shared_ptr<Window> window = fWindows.Find(id);
	if (window == nullptr)
		return;
	window->info.framesPresented++;
	// Without pixels the window's buffer holds nothing drawn.
	if (!fPixels)
		return;
	// The window's buffer always holds its whole frame, so copying what
	// changed keeps the copy whole too; a frame of another size (the first
	// one, or one after a resize) is copied entire. A small change (a bar
	// moving) then costs a small copy rather than the whole window's.
	PixelBuffer& kept = window->pixels;
	// Matching stride and pixel count also let the partial copy below use one offset for both
	// buffers.
	if (kept.width != frame.width || kept.height != frame.height || kept.stride != frame.stride ||
	    kept.pixels.size() != frame.pixels.size()) {
		// The old copy goes first; a copy whose memory cannot be had leaves
		// the window without pixels rather than ending the process.
		kept = PixelBuffer();
		try {
			kept = frame;
		} catch (const std::bad_alloc&) {
			kept = PixelBuffer();
		}
	} else {
		// Rounds outward so that partly covered pixels are copied, then clips to the frame: a
		// dirty left of 10.2 and right of 20.5 copy columns 10 to 21.
		const int32 left = std::max<int32>(0, int32(std::floor(dirty.left)));
		const int32 top = std::max<int32>(0, int32(std::floor(dirty.top)));
		const int32 right = std::min<int32>(frame.width - 1, int32(std::ceil(dirty.right)));
		const int32 bottom = std::min<int32>(frame.height - 1, int32(std::ceil(dirty.bottom)));
		const int32 words = frame.stride / 4;
		// A dirty area that clips to nothing copies no row; without the test on left and right the
		// range could run backwards.
		for (int32 y = top; y <= bottom && left <= right; y++) {
			const size_t start = size_t(y) * words + left;
			std::copy(frame.pixels.begin() + start,
			          frame.pixels.begin() + start + (right - left + 1),
			          kept.pixels.begin() + start);
		}
	}
}

PixelBuffer HeadlessDisplay::Snapshot(DisplayWindowID id)
{
	std::lock_guard<std::mutex> lock(fLock);
	std::shared_ptr<Window> window = fWindows.Find(id);
	try {
		return window != nullptr ? window->pixels : PixelBuffer();
	} catch (const std::bad_alloc&) {
		// Nothing to write rather than an abort.
		return PixelBuffer();
	}
}

bool HeadlessDisplay::GetWindowInfo(DisplayWindowID id, DisplayWindowInfo* info)
{
	std::lock_guard<std::mutex> lock(fLock);
	return fWindows.GetInfo(id, info);
}

void HeadlessDisplay::InjectResize(DisplayWindowID id, float width, float height)
{
	std::shared_ptr<Window> window;
	{
		std::lock_guard<std::mutex> lock(fLock);
		window = fWindows.Find(id);
		if (window == nullptr)
			return;
		RectF& frame = window->info.frame;
		// Inclusive edges again: a width of 99.6 rounds to 100, so right is left + 100 and the
		// translator is told 101 pixels.
		frame.right = frame.left + std::max(0.0f, std::round(width));
		frame.bottom = frame.top + std::max(0.0f, std::round(height));
	}
	std::lock_guard<std::mutex> lock(window->input.lock);
	window->input.translator.Resized(int32(std::max(0.0f, std::round(width))) + 1,
	                                 int32(std::max(0.0f, std::round(height))) + 1);
}

void HeadlessDisplay::InjectClose(DisplayWindowID id)
{
	if (auto window = _Find(id)) {
		std::lock_guard<std::mutex> lock(window->input.lock);
		window->input.translator.CloseRequested();
	}
}

} // namespace kit
