#ifndef KIT_DISPLAY_HEADLESS_DISPLAY_H
#define KIT_DISPLAY_HEADLESS_DISPLAY_H

// The display without a screen: it keeps each window's last presented
// pixels for snapshots, and input exists only as injected. Everything it
// does follows from the calls made on it, so tests that use it are
// deterministic.
//
// Threads: every method may be called from any thread. One lock guards the
// window table and the pixels; each window's input has a lock of its own,
// held while its messages are posted so that input injected from several
// threads reaches the window in one order.

#include "DisplayWindowTable.h"
#include "InputTranslator.h"
#include "display/Display.h"

#include <memory>
#include <mutex>

namespace kit {

class HeadlessDisplay : public Display
{
public:
	explicit HeadlessDisplay(bool pixels = true) : fPixels(pixels) {}
	~HeadlessDisplay() override = default;

	// Display
	bool IsHeadless() const override { return true; }
	bool KeepsPixels() const override { return fPixels; }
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

	// The window activated last (0 when none is left).
	DisplayWindowID ActiveWindow();

private:
	struct Window
	{
		explicit Window(const BMessenger& target) : input(target) {}
		DisplayWindowInfo info;
		PixelBuffer pixels;
		WindowInput input;
	};

	std::shared_ptr<Window> _Find(DisplayWindowID id);
	std::shared_ptr<WindowInput> InputOf(DisplayWindowID id) override;

	const bool fPixels;
	std::mutex fLock;
	DisplayWindowTable<Window> fWindows;
	DisplayWindowID fActive = 0;
};

} // namespace kit

#endif
