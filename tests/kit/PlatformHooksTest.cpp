// Every hook of the classes the kit provides, overridden with `override`:
// a hook the kit declares with another signature, or not virtual, where the
// platform's class has it virtual fails this file's build. An add-on that
// overrides a hook then behaves here as on the platform. The cases below
// check that the kit itself calls through the hooks it declares.

#include <Application.h>
#include <Button.h>
#include <Control.h>
#include <Handler.h>
#include <Invoker.h>
#include <ListItem.h>
#include <ListView.h>
#include <Looper.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StatusBar.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The overrides pass their arguments on, so the class behaves like the kit's own; the check is
// that each override compiles.
class HookHandler : public BHandler
{
public:
	void MessageReceived(BMessage* message) override { BHandler::MessageReceived(message); }
	void SetNextHandler(BHandler* handler) override { BHandler::SetNextHandler(handler); }
};

class HookLooper : public BLooper
{
public:
	// Takes the target handler next to the message. A kit version with other parameters would
	// leave this override with nothing to override.
	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		BLooper::DispatchMessage(message, handler);
	}
	void MessageReceived(BMessage* message) override { BLooper::MessageReceived(message); }
	// Returns the thread ID that the base gives; a different return type in the kit would also
	// stop the build.
	thread_id Run() override { return BLooper::Run(); }
	void Quit() override { BLooper::Quit(); }
	bool QuitRequested() override { return BLooper::QuitRequested(); }
};

// No test creates one, so it starts no application: compiling the class is its whole test.
class HookApplication : public BApplication
{
public:
	HookApplication() : BApplication("application/x-vnd.test-hooks") {}
	thread_id Run() override { return BApplication::Run(); }
	void Quit() override { BApplication::Quit(); }
	bool QuitRequested() override { return BApplication::QuitRequested(); }
	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		BApplication::DispatchMessage(message, handler);
	}
	void MessageReceived(BMessage* message) override { BApplication::MessageReceived(message); }
	// This hook and the next five have empty bodies. Their signatures are checked against the kit
	// like the others, but they do not call the base.
	void ReadyToRun() override {}
	void ArgvReceived(int32 argc, char** argv) override {}
	void AppActivated(bool active) override {}
	void RefsReceived(BMessage* message) override {}
	void AboutRequested() override {}
	void Pulse() override {}
};

// Never opened by a test; it is checked by compiling, like the application class above.
class HookWindow : public BWindow
{
public:
	HookWindow() : BWindow(BRect(0, 0, 10, 10), "hooks", B_TITLED_WINDOW, 0) {}
	void Quit() override { BWindow::Quit(); }
	bool QuitRequested() override { return BWindow::QuitRequested(); }
	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		BWindow::DispatchMessage(message, handler);
	}
	void MessageReceived(BMessage* message) override { BWindow::MessageReceived(message); }
	// The notification hooks of the window are left empty, while Show, Hide and Minimize forward
	// because the base does the work in them.
	void FrameMoved(BPoint newPosition) override {}
	void FrameResized(float newWidth, float newHeight) override {}
	void WindowActivated(bool active) override {}
	void Show() override { BWindow::Show(); }
	void Hide() override { BWindow::Hide(); }
	void Minimize(bool minimize) override { BWindow::Minimize(minimize); }
	void Zoom(BPoint origin, float width, float height) override {}
};

// The hooks of BView, shared by the views below through a template so each
// class of the kit is checked with its own inherited set. Records the
// drawing-state hooks it sees.
template <class Base> class HookViewOf : public Base
{
public:
	using Base::Base;

	// Naming the base makes the call skip virtual dispatch; a plain call would enter this same
	// override again without end.
	void AttachedToWindow() override { Base::AttachedToWindow(); }
	void AllAttached() override { Base::AllAttached(); }
	void DetachedFromWindow() override { Base::DetachedFromWindow(); }
	void AllDetached() override { Base::AllDetached(); }
	void Draw(BRect updateRect) override { Base::Draw(updateRect); }
	void DrawAfterChildren(BRect updateRect) override { Base::DrawAfterChildren(updateRect); }
	void MouseDown(BPoint where) override { Base::MouseDown(where); }
	void MouseUp(BPoint where) override { Base::MouseUp(where); }
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override
	{
		Base::MouseMoved(where, transit, dragMessage);
	}
	void KeyDown(const char* bytes, int32 numBytes) override { Base::KeyDown(bytes, numBytes); }
	void KeyUp(const char* bytes, int32 numBytes) override { Base::KeyUp(bytes, numBytes); }
	void FrameMoved(BPoint newPosition) override { Base::FrameMoved(newPosition); }
	void FrameResized(float newWidth, float newHeight) override
	{
		Base::FrameResized(newWidth, newHeight);
	}
	void TargetedByScrollView(BScrollView* scrollView) override
	{
		Base::TargetedByScrollView(scrollView);
	}
	void WindowActivated(bool active) override { Base::WindowActivated(active); }
	// A default argument is taken from the static type of the call and does not take part in
	// matching the override, so it is repeated here for callers that use the derived class.
	void MakeFocus(bool focus = true) override { Base::MakeFocus(focus); }
	void Pulse() override { Base::Pulse(); }
	void GetPreferredSize(float* width, float* height) override
	{
		Base::GetPreferredSize(width, height);
	}
	void ResizeToPreferred() override { Base::ResizeToPreferred(); }
	void SetFlags(uint32 flags) override { Base::SetFlags(flags); }
	void SetResizingMode(uint32 mode) override { Base::SetResizingMode(mode); }
	void SetViewColor(rgb_color color) override { Base::SetViewColor(color); }
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override
	{
		Base::SetFont(font, mask);
	}
	void MessageReceived(BMessage* message) override { Base::MessageReceived(message); }
	void ScrollTo(BPoint where) override { Base::ScrollTo(where); }
	// Declaring this hides the base's overload that takes colour components, so that one can be
	// called through a BView pointer but not on the derived class directly.
	void SetHighColor(rgb_color color) override
	{
		// Notes the hook before forwarding. The space at the end separates the words, so two calls
		// read "high low ".
		fSeen += "high ";
		Base::SetHighColor(color);
	}
	void SetLowColor(rgb_color color) override
	{
		fSeen += "low ";
		Base::SetLowColor(color);
	}
	void SetDrawingMode(drawing_mode mode) override
	{
		fSeen += "mode ";
		Base::SetDrawingMode(mode);
	}
	void SetPenSize(float size) override
	{
		fSeen += "pen ";
		Base::SetPenSize(size);
	}
	// Showing and hiding are recorded in the same string as the drawing setters, so a test sees
	// the order across both groups.
	void Show() override
	{
		fSeen += "show ";
		Base::Show();
	}
	void Hide() override
	{
		fSeen += "hide ";
		Base::Hide();
	}

	// Grows with each recorded call and is not cleared. Virtual calls made by the base's
	// constructor do not reach these overrides, so a new view starts with an empty string.
	std::string fSeen;
};

// The plain view of the tests below; its constructor passes the frame, name, resizing mode and
// flags to the constructor that the template inherits.
class HookView : public HookViewOf<BView>
{
public:
	HookView() : HookViewOf<BView>(BRect(0, 0, 10, 10), "view", B_FOLLOW_NONE, B_WILL_DRAW) {}
};

// Deriving from the template with BControl instantiates it, so each of the view overrides is
// matched against what BControl declares or inherits.
class HookControl : public HookViewOf<BControl>
{
public:
	HookControl()
	    : HookViewOf<BControl>(BRect(0, 0, 10, 10), "control", "label", NULL, B_FOLLOW_NONE,
	                           B_WILL_DRAW)
	{
	}
	// Invoke, SetMessage and SetTarget come from the BInvoker side of a control, which the
	// template for views does not cover.
	status_t Invoke(BMessage* message = NULL) override { return BControl::Invoke(message); }
	void SetLabel(const char* label) override { BControl::SetLabel(label); }
	void SetValue(int32 value) override { BControl::SetValue(value); }
	void SetEnabled(bool enabled) override { BControl::SetEnabled(enabled); }
	status_t SetMessage(BMessage* message) override { return BControl::SetMessage(message); }
	// Both forms of SetTarget are overridden, since declaring only one would hide the other for
	// callers of this class.
	status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL) override
	{
		return BControl::SetTarget(handler, looper);
	}
	status_t SetTarget(BMessenger messenger) override { return BControl::SetTarget(messenger); }
};

// Repeats the control hooks on BButton, because a class in between could declare one of them with
// another signature.
class HookButton : public HookViewOf<BButton>
{
public:
	HookButton() : HookViewOf<BButton>(BRect(0, 0, 10, 10), "button", "label", NULL) {}
	void SetLabel(const char* label) override { BButton::SetLabel(label); }
	// New with BButton: a plain control has no default state, so HookControl cannot check it.
	void MakeDefault(bool isDefault) override { BButton::MakeDefault(isDefault); }
	status_t Invoke(BMessage* message = NULL) override { return BButton::Invoke(message); }
	void SetValue(int32 value) override { BButton::SetValue(value); }
	void SetEnabled(bool enabled) override { BButton::SetEnabled(enabled); }
};

class HookListView : public HookViewOf<BListView>
{
public:
	HookListView() : HookViewOf<BListView>(BRect(0, 0, 10, 10), "list") {}
	status_t Invoke(BMessage* message = NULL) override { return BListView::Invoke(message); }
	// The two forms of AddItem are separate hooks: one appends, the other inserts at an index.
	// AddList below is paired in the same way.
	bool AddItem(BListItem* item) override { return BListView::AddItem(item); }
	bool AddItem(BListItem* item, int32 index) override { return BListView::AddItem(item, index); }
	bool AddList(BList* newItems) override { return BListView::AddList(newItems); }
	bool AddList(BList* newItems, int32 index) override
	{
		return BListView::AddList(newItems, index);
	}
	bool RemoveItem(BListItem* item) override { return BListView::RemoveItem(item); }
	// Removing by index returns the item itself, whereas removing by pointer returns only whether
	// it worked. The return types must match the kit's as well.
	BListItem* RemoveItem(int32 index) override { return BListView::RemoveItem(index); }
	bool RemoveItems(int32 index, int32 count) override
	{
		return BListView::RemoveItems(index, count);
	}
	void MakeEmpty() override { BListView::MakeEmpty(); }
	void SelectionChanged() override { BListView::SelectionChanged(); }
	void SetListType(list_view_type type) override { BListView::SetListType(type); }
	// Selection and invocation messages have a setter each, and both are hooks, separate from the
	// Invoke above.
	void SetSelectionMessage(BMessage* message) override
	{
		BListView::SetSelectionMessage(message);
	}
	void SetInvocationMessage(BMessage* message) override
	{
		BListView::SetInvocationMessage(message);
	}
};

class HookScrollBar : public HookViewOf<BScrollBar>
{
public:
	// A vertical bar without a target, with a range from 0 to 100.
	HookScrollBar() : HookViewOf<BScrollBar>(BRect(0, 0, 10, 100), "bar", NULL, 0, 100, B_VERTICAL)
	{
	}
	void ValueChanged(float newValue) override { BScrollBar::ValueChanged(newValue); }
};

class HookScrollView : public HookViewOf<BScrollView>
{
public:
	// Takes the view to be scrolled and leaves the flags, scroll bars and border to the base's
	// default arguments.
	explicit HookScrollView(BView* target) : HookViewOf<BScrollView>("scroll", target) {}
	void SetBorder(border_style border) override { BScrollView::SetBorder(border); }
	// Returns a status, unlike SetBorder. The last test below relies on the base's result being
	// passed through.
	status_t SetBorderHighlighted(bool highlighted) override
	{
		return BScrollView::SetBorderHighlighted(highlighted);
	}
};

class HookStatusBar : public HookViewOf<BStatusBar>
{
public:
	HookStatusBar() : HookViewOf<BStatusBar>(BRect(0, 0, 100, 30), "status") {}
	void SetBarColor(rgb_color color) override { BStatusBar::SetBarColor(color); }
	void SetBarHeight(float height) override { BStatusBar::SetBarHeight(height); }
	void SetText(const char* text) override { BStatusBar::SetText(text); }
	void SetTrailingText(const char* text) override { BStatusBar::SetTrailingText(text); }
	void SetMaxValue(float max) override { BStatusBar::SetMaxValue(max); }
	// The change in value is required and both texts may be left out. Reset lets its two labels be
	// left out in the same way.
	void Update(float delta, const char* text = NULL, const char* trailingText = NULL) override
	{
		BStatusBar::Update(delta, text, trailingText);
	}
	void Reset(const char* label = NULL, const char* trailingLabel = NULL) override
	{
		BStatusBar::Reset(label, trailingLabel);
	}
	void SetTo(float value, const char* text = NULL, const char* trailingText = NULL) override
	{
		BStatusBar::SetTo(value, text, trailingText);
	}
};

// Checks the hooks on BInvoker itself, apart from the classes above that inherit them along with a
// view.
class HookInvoker : public BInvoker
{
public:
	status_t SetMessage(BMessage* message) override { return BInvoker::SetMessage(message); }
	status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL) override
	{
		return BInvoker::SetTarget(handler, looper);
	}
	status_t SetTarget(BMessenger messenger) override { return BInvoker::SetTarget(messenger); }
	status_t Invoke(BMessage* message = NULL) override { return BInvoker::Invoke(message); }
};

class HookListItem : public BListItem
{
public:
	void SetEnabled(bool enabled) override { BListItem::SetEnabled(enabled); }
	// Left empty because BListItem leaves drawing to its subclasses and has no drawing of its own
	// to forward to.
	void DrawItem(BView* owner, BRect frame, bool complete = false) override {}
	void Update(BView* owner, const BFont* font) override { BListItem::Update(owner, font); }
};

// Covers the same three hooks on a concrete item, where DrawItem can forward to real drawing, and
// adds SetText.
class HookStringItem : public BStringItem
{
public:
	HookStringItem() : BStringItem("item") {}
	void SetEnabled(bool enabled) override { BStringItem::SetEnabled(enabled); }
	void DrawItem(BView* owner, BRect frame, bool complete = false) override
	{
		BStringItem::DrawItem(owner, frame, complete);
	}
	void Update(BView* owner, const BFont* font) override { BStringItem::Update(owner, font); }
	void SetText(const char* text) override { BStringItem::SetText(text); }
};

// The colour overloads that take components are not hooks: they reach the
// hook that takes an rgb_color, as on the platform.
TEST(PlatformHooksTest, TheDrawingStateSettersAndShowHideAreHooks)
{
	HookView view;
	// The calls go through the base type on purpose: if a setter were not virtual, the kit's
	// version would run and its word would be missing from the string.
	BView* base = &view;
	// The component form builds a colour and calls the virtual setter, so it adds one "high " and
	// leaves blue at 3.
	base->SetHighColor(1, 2, 3);
	base->SetLowColor(make_color(4, 5, 6));
	base->SetDrawingMode(B_OP_OVER);
	base->SetPenSize(2);
	// One Hide is balanced by one Show, so the view ends up not hidden.
	base->Hide();
	base->Show();
	// The exact text also proves that no setter passes through another recorded hook and none is
	// called twice.
	EXPECT_EQ(view.fSeen, "high low mode pen hide show ");
	// Reading the values back shows that the overrides reached the kit's setters and did not just
	// record the call.
	EXPECT_EQ(view.HighColor().blue, 3);
	EXPECT_EQ(view.PenSize(), 2);
	EXPECT_FALSE(view.IsHidden());
}

TEST(PlatformHooksTest, HighlightingAScrollViewsBorderReportsSuccess)
{
	// Allocated with new because the scroll view adopts its target as a child and deletes it along
	// with itself; a target on the stack would be destroyed twice.
	HookView* target = new HookView;
	HookScrollView scroll(target);
	BScrollView* base = &scroll;
	// Called through the base class, so the status travels from the kit through the override and
	// back.
	EXPECT_EQ(base->SetBorderHighlighted(true), B_OK);
	EXPECT_TRUE(scroll.IsBorderHighlighted());
	// Turning the highlight off must report success too, and the flag must follow it.
	EXPECT_EQ(base->SetBorderHighlighted(false), B_OK);
	EXPECT_FALSE(scroll.IsBorderHighlighted());
}

} // namespace
