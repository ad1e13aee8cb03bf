#ifndef _CONTROL_H
#define _CONTROL_H

// A view the user operates to give a value or a command; invoking it sends
// a copy of its message, with "when" and "source" added, to its target (by
// default its window).
//
// Threads: as BView.

#include <Invoker.h>
#include <View.h>

enum
{
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

class BControl : public BView, public BInvoker
{
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
	         uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	// BView hooks
	virtual void AttachedToWindow();
	virtual void MakeFocus(bool focus = true);
	virtual void WindowActivated(bool active);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MessageReceived(BMessage* message);

	// BInvoker hooks
	virtual status_t Invoke(BMessage* message = NULL);

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetValue(int32 value);
	int32 Value() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

protected:
	bool IsFocusChanging() const;
	void SetValueNoUpdate(int32 value);

private:
	// The label (Control.cpp).
	struct Data;
	Data* fData;
	int32 fValue;
	bool fEnabled;
	bool fFocusChanging;
};

#endif
