#ifndef _BUTTON_H
#define _BUTTON_H

// A push button: a press and a release inside it, or space or return while
// it has the focus, invoke it. Its frame is at least as high as its font
// needs.
//
// Threads: as BView.

#include <Control.h>

class BButton : public BControl
{
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
	        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BButton();

	// BView hooks
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void AttachedToWindow();
	virtual void GetPreferredSize(float* width, float* height);

	// BControl hooks
	virtual void SetLabel(const char* label);

	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const;

private:
	float _MinimumHeight() const;

	bool fTracking;
	bool fDefault;
};

#endif
