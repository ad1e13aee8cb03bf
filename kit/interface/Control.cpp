#include <Control.h>

#include <Message.h>
#include <OS.h>
#include <Window.h>

#include "ViewInvocation.h"

#include <string>

struct BControl::Data
{
	std::string label;
};

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, NULL, NULL),
      fData(new Data{label != NULL ? label : ""}), fValue(B_CONTROL_OFF), fEnabled(true),
      fFocusChanging(false)
{
}

BControl::~BControl()
{
	delete fData;
}

void BControl::AttachedToWindow()
{
	// A control takes on its parent's colours and, unless told otherwise,
	// reports to its window.
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	if (!Messenger().IsValid())
		SetTarget(Window());
}

void BControl::MakeFocus(bool focus)
{
	// A control that loses the focus because another view took it hears of
	// it with the focus already moved; it is redrawn all the same, so that
	// its focus mark goes.
	if (focus && IsFocus())
		return;
	fFocusChanging = true;
	BView::MakeFocus(focus);
	Invalidate();
	fFocusChanging = false;
}

void BControl::WindowActivated(bool active)
{
	// The focus mark shows only while the window is active.
	if (IsFocus())
		Invalidate();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	BView::KeyDown(bytes, numBytes);
}

void BControl::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

status_t BControl::Invoke(BMessage* message)
{
	BMessage copy;
	if (!kit::PrepareInvocation(*this, this, message, &copy))
		return B_BAD_VALUE;
	return kit::SendInvocation(*this, this, &copy);
}

void BControl::SetLabel(const char* label)
{
	std::string text = label != NULL ? label : "";
	if (text == fData->label)
		return;
	fData->label = text;
	Invalidate();
}

const char* BControl::Label() const
{
	return fData->label.c_str();
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

int32 BControl::Value() const
{
	return fValue;
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (!enabled && IsFocus())
		MakeFocus(false);
	Invalidate();
}

bool BControl::IsEnabled() const
{
	return fEnabled;
}

bool BControl::IsFocusChanging() const
{
	return fFocusChanging;
}

void BControl::SetValueNoUpdate(int32 value)
{
	fValue = value;
}
