#ifndef KIT_INTERFACE_WINDOW_DATA_H
#define KIT_INTERFACE_WINDOW_DATA_H

// The state of a BWindow, shared by the window and its views. Touched only
// with the window locked.

#include <Rect.h>
#include <Window.h>

#include "display/Display.h"
#include "render/Canvas.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class BView;

struct BWindow::Data
{
	std::string title;
	BRect frame;
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	window_type type = B_TITLED_WINDOW;
	uint32 flags = 0;
	uint32 workspaces = B_CURRENT_WORKSPACE;
	float minWidth = 0, maxWidth = 32768, minHeight = 0, maxHeight = 32768;

	// The root of the view tree; views added to the window are its
	// children (and report no parent).
	BView* top = nullptr;
	BView* focus = nullptr;
	std::unordered_set<BView*> attached;
	// Views that asked for every pointer event (SetEventMask or
	// SetMouseEventMask), in the order they asked.
	std::vector<BView*> pointerViews;
	std::vector<BView*> keyboardViews;
	BView* lastUnder = nullptr;

	int32 showLevel = 1;
	bool running = false;
	bool active = false;
	bool minimized = false;
	// Set while the destructor takes the views down: the looper is already
	// out of the registry and its handlers leave it as they are deleted.
	bool dying = false;
	kit::DisplayWindowID displayID = -1;

	// Drawing.
	kit::PixelBuffer buffer;
	// The scale the buffer was last given, 0 for no pixels at all (-1
	// before the first): a change to less than the display's is said once.
	int32 bufferScale = -1;
	std::unique_ptr<kit::Canvas> canvas;
	bool rasterCanvas = false;
	BRect invalid;
	bool hasInvalid = false;
	// Drawn outside an update (a view drawing on its own); presented after
	// the batch.
	BRect drawnOutside;
	bool hasDrawnOutside = false;
	bool updatePosted = false;
	int32 dispatching = 0;
	int32 updatesDisabled = 0;
	int64 updateCount = 0;
	bool inUpdate = false;
	kit::Canvas* drawCanvas = nullptr;
	BRect updateRect;
	BView* canvasView = nullptr;

	// Pointer and keys, as of the last input message.
	BPoint pointer;
	uint32 buttons = 0;
	uint32 modifiers = 0;
};

#endif
