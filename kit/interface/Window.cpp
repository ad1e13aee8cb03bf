#include <Window.h>

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <ScrollBar.h>
#include <View.h>

#include "InputState.h"
#include "WindowData.h"
#include "WindowList.h"
#include "WindowPrivate.h"
#include "display/Display.h"

#include <algorithm>
#include <cstring>

namespace {

window_look LookOf(window_type type)
{
	switch (type) {
	case B_MODAL_WINDOW:
		return B_MODAL_WINDOW_LOOK;
	case B_DOCUMENT_WINDOW:
		return B_DOCUMENT_WINDOW_LOOK;
	case B_BORDERED_WINDOW:
		return B_BORDERED_WINDOW_LOOK;
	case B_FLOATING_WINDOW:
		return B_FLOATING_WINDOW_LOOK;
	default:
		return B_TITLED_WINDOW_LOOK;
	}
}

window_feel FeelOf(window_type type)
{
	switch (type) {
	case B_MODAL_WINDOW:
		return B_MODAL_APP_WINDOW_FEEL;
	case B_FLOATING_WINDOW:
		return B_FLOATING_APP_WINDOW_FEEL;
	default:
		return B_NORMAL_WINDOW_FEEL;
	}
}

// The view of the window's root: it covers the window and is never shown
// to the window's user as a parent.
class TopView : public BView
{
public:
	TopView(BRect frame) : BView(frame, "top view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW) {}
};

// The deepest visible view that contains `where` (window coordinates);
// later children lie above earlier ones.
BView* ViewAt(BView* view, BPoint where)
{
	for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
		BView* child = view->ChildAt(i);
		if (child->IsHidden())
			continue;
		BPoint local = kit::ViewPrivate::ConvertFromWindow(child, where);
		if (child->Bounds().Contains(local))
			return ViewAt(child, where);
	}
	return view;
}

} // namespace

using kit::ToRectF;
using kit::WindowPrivate;

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title)
{
	_Init(frame, title, LookOf(type), FeelOf(type), flags, workspace);
	fData->type = type;
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspace)
    : BLooper(title)
{
	_Init(frame, title, look, feel, flags, workspace);
}

void BWindow::_Init(BRect frame, const char* title, window_look look, window_feel feel,
                    uint32 flags, uint32 workspace)
{
	fData = new Data;
	Data& data = *fData;
	data.title = title != NULL ? title : "";
	data.frame = frame;
	// Held within what a screen can show, as every resize is.
	data.frame.right = std::min(data.frame.right, data.frame.left + float(kit::kMaxWindowSide - 1));
	data.frame.bottom =
	    std::min(data.frame.bottom, data.frame.top + float(kit::kMaxWindowSide - 1));
	data.look = look;
	data.feel = feel;
	data.flags = flags;
	data.workspaces = workspace;
	data.type = B_UNTYPED_WINDOW;
	if (look == B_TITLED_WINDOW_LOOK && feel == B_NORMAL_WINDOW_FEEL)
		data.type = B_TITLED_WINDOW;
	else if (look == B_DOCUMENT_WINDOW_LOOK && feel == B_NORMAL_WINDOW_FEEL)
		data.type = B_DOCUMENT_WINDOW;

	data.top = new TopView(Bounds());
	data.top->_Attach(this);

	data.buffer.scale = kit::Display::Current()->Scale();
	kit::WindowPrivate::SizeBuffer(this, Bounds().Width(), Bounds().Height());

	kit::RegisterWindow(this, this);
	data.displayID =
	    kit::Display::Current()->AddWindow(BMessenger(this), data.title.c_str(), ToRectF(frame));
}

BWindow::~BWindow()
{
	Data& data = *fData;
	data.dying = true;
	kit::UnregisterWindow(this);
	if (data.displayID >= 0)
		kit::Display::Current()->RemoveWindow(data.displayID);
	data.displayID = -1;

	// The views go with the window; they hear that they are detached
	// first, while the tree is still whole.
	BView* top = data.top;
	for (int32 i = 0; i < top->CountChildren(); i++) {
		top->ChildAt(i)->_CallDetached();
		top->ChildAt(i)->_CallAllDetached();
	}
	data.focus = nullptr;
	top->_Detach();
	data.top = nullptr;
	delete top;
	kit::WindowPrivate::ReleaseBuffer(this);
	delete fData;
}

// #pragma mark - BLooper hooks

void BWindow::Quit()
{
	if (fData->displayID >= 0 && fData->showLevel <= 0)
		kit::Display::Current()->ShowWindow(fData->displayID, false);
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	Data& data = *fData;
	data.dispatching++;
	bool handled = false;
	if (handler == this) {
		handled = true;
		switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			WindowPrivate::HandleMouse(this, message);
			break;
		case B_MOUSE_WHEEL_CHANGED:
			WindowPrivate::HandleWheel(this, message);
			break;
		case B_KEY_DOWN:
		case B_KEY_UP:
		case B_UNMAPPED_KEY_DOWN:
		case B_UNMAPPED_KEY_UP:
			WindowPrivate::HandleKey(this, message);
			break;
		case kit::kMsgDisplayResized:
			WindowPrivate::HandleDisplayResized(this, message);
			break;
		case kit::kMsgDisplayMoved:
			WindowPrivate::HandleDisplayMoved(this, message);
			break;
		case kit::kMsgSyncWindow:
			WindowPrivate::Update(this);
			message->SendReply(B_REPLY);
			break;
		case kit::kMsgWindowUpdate:
			data.updatePosted = false;
			break;
		case B_WINDOW_RESIZED: {
			float width, height;
			if (message->FindFloat("width", &width) == B_OK &&
			    message->FindFloat("height", &height) == B_OK)
				FrameResized(width, height);
			break;
		}
		case B_WINDOW_MOVED: {
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK)
				FrameMoved(where);
			break;
		}
		case B_WINDOW_ACTIVATED: {
			bool active;
			if (message->FindBool("active", &active) == B_OK)
				WindowPrivate::SetActive(this, active);
			break;
		}
		default:
			handled = false;
			break;
		}
	}
	if (!handled)
		BLooper::DispatchMessage(message, handler);
	data.dispatching--;
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BWindow::DispatchBatchDone()
{
	if (_IsTerminating())
		return;
	WindowPrivate::Update(this);
}

// #pragma mark - hooks

void BWindow::FrameMoved(BPoint newPosition)
{
}

void BWindow::FrameResized(float newWidth, float newHeight)
{
}

void BWindow::WindowActivated(bool active)
{
}

void BWindow::Show()
{
	Data& data = *fData;
	data.showLevel--;
	if (data.showLevel == 0) {
		kit::Display::Current()->ShowWindow(data.displayID, true);
		WindowPrivate::Invalidate(this, Bounds());
		if ((data.flags & B_AVOID_FOCUS) == 0)
			Activate(true);
	}
	if (!data.running) {
		data.running = true;
		Run();
	}
}

void BWindow::Hide()
{
	Data& data = *fData;
	data.showLevel++;
	if (data.showLevel == 1) {
		kit::Display::Current()->ShowWindow(data.displayID, false);
		if (data.active)
			WindowPrivate::SetActive(this, false);
	}
}

void BWindow::Minimize(bool minimize)
{
	if (fData->minimized == minimize)
		return;
	fData->minimized = minimize;
	kit::Display::Current()->ShowWindow(fData->displayID, !minimize && fData->showLevel <= 0);
}

void BWindow::Zoom(BPoint origin, float width, float height)
{
	MoveTo(origin);
	ResizeTo(width, height);
}

void BWindow::SetTitle(const char* title)
{
	fData->title = title != NULL ? title : "";
	SetName(fData->title.c_str());
	kit::Display::Current()->SetWindowTitle(fData->displayID, fData->title.c_str());
}

bool BWindow::IsHidden() const
{
	return fData->showLevel > 0;
}

bool BWindow::IsMinimized() const
{
	return fData->minimized;
}

void BWindow::Activate(bool active)
{
	if (active) {
		if (IsHidden())
			return;
		kit::Display::Current()->ActivateWindow(fData->displayID);
	}
	if (active == fData->active)
		return;
	WindowPrivate::SetActive(this, active);
}

bool BWindow::IsActive() const
{
	return fData->active;
}

// #pragma mark - views

void BWindow::AddChild(BView* child, BView* before)
{
	fData->top->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fData->top->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fData->top->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fData->top->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	BView* top = fData->top;
	for (int32 i = 0; i < top->CountChildren(); i++) {
		BView* found = top->ChildAt(i)->FindView(name);
		if (found != NULL)
			return found;
	}
	return NULL;
}

BView* BWindow::FindView(BPoint point) const
{
	if (!Bounds().Contains(point))
		return NULL;
	BView* view = ViewAt(fData->top, point);
	return view == fData->top ? NULL : view;
}

BView* BWindow::CurrentFocus() const
{
	return fData->focus;
}

// #pragma mark - geometry

const char* BWindow::Title() const
{
	return fData->title.c_str();
}

BRect BWindow::Frame() const
{
	return fData->frame;
}

BRect BWindow::Bounds() const
{
	return BRect(0, 0, fData->frame.Width(), fData->frame.Height());
}

void BWindow::MoveTo(BPoint where)
{
	Data& data = *fData;
	if (where == data.frame.LeftTop())
		return;
	data.frame.OffsetTo(where);
	kit::Display::Current()->SetWindowFrame(data.displayID, ToRectF(data.frame));
	BMessage moved(B_WINDOW_MOVED);
	moved.AddInt64("when", system_time());
	moved.AddPoint("where", where);
	kit::WindowPrivate::PostFromServer(this, &moved);
}

void BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(BPoint(fData->frame.left + dx, fData->frame.top + dy));
}

void BWindow::ResizeTo(float width, float height)
{
	if (WindowPrivate::Resize(this, width, height, true))
		kit::Display::Current()->SetWindowFrame(fData->displayID, ToRectF(fData->frame));
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fData->frame.Width() + dx, fData->frame.Height() + dy);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	fData->minWidth = minWidth;
	fData->maxWidth = maxWidth;
	fData->minHeight = minHeight;
	fData->maxHeight = maxHeight;
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                            float* maxHeight) const
{
	if (minWidth != NULL)
		*minWidth = fData->minWidth;
	if (maxWidth != NULL)
		*maxWidth = fData->maxWidth;
	if (minHeight != NULL)
		*minHeight = fData->minHeight;
	if (maxHeight != NULL)
		*maxHeight = fData->maxHeight;
}

void BWindow::ConvertToScreen(BPoint* point) const
{
	point->x += fData->frame.left;
	point->y += fData->frame.top;
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fData->frame.left, fData->frame.top);
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	point->x -= fData->frame.left;
	point->y -= fData->frame.top;
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	rect->OffsetBy(-fData->frame.left, -fData->frame.top);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

window_look BWindow::Look() const
{
	return fData->look;
}

window_feel BWindow::Feel() const
{
	return fData->feel;
}

window_type BWindow::Type() const
{
	return fData->type;
}

uint32 BWindow::Flags() const
{
	return fData->flags;
}

uint32 BWindow::Workspaces() const
{
	return fData->workspaces;
}

status_t BWindow::SetLook(window_look look)
{
	fData->look = look;
	return B_OK;
}

status_t BWindow::SetFeel(window_feel feel)
{
	fData->feel = feel;
	return B_OK;
}

status_t BWindow::SetFlags(uint32 flags)
{
	fData->flags = flags;
	return B_OK;
}

// #pragma mark - updates

void BWindow::UpdateIfNeeded()
{
	WindowPrivate::Update(this);
}

bool BWindow::NeedsUpdate() const
{
	return fData->hasInvalid;
}

void BWindow::DisableUpdates()
{
	fData->updatesDisabled++;
}

void BWindow::EnableUpdates()
{
	if (fData->updatesDisabled > 0)
		fData->updatesDisabled--;
}

void BWindow::Flush() const
{
}

void BWindow::Sync() const
{
}
