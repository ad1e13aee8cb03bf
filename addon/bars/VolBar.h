#ifndef BARS_VOL_BAR_H
#define BARS_VOL_BAR_H

#include "BarDrag.h"

#include <StatusBar.h>
#include <String.h>

enum
{
	// Posted to the window when the user picks a volume in the bar:
	// float "vol", from 0 to 2.
	kMsgVolumeRequest = 'rqvc'
};

// Shows the host's volume as "Vol: N%" and turns presses and drags in its
// bar into volume requests.
//
// Threads: used only on the owning window's thread.
class VolBar : public BStatusBar
{
public:
	VolBar(BRect frame);
	virtual ~VolBar();

	// BView hooks
	virtual void AttachedToWindow();
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);

	// BStatusBar hooks
	virtual void Update(float delta, const char* text = NULL, const char* trailingText = NULL);

private:
	BString label;
	// The press and drag in the bar, tracking from a press in its band
	// until the button is released.
	BarDrag drag;
};

#endif
