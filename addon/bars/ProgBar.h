#ifndef BARS_PROG_BAR_H
#define BARS_PROG_BAR_H

#include "BarDrag.h"

#include <StatusBar.h>
#include <String.h>

enum
{
	// Posted to the window when the user picks a playing position in the
	// bar: float "prog", in seconds from 0 to the bar's maximum.
	kMsgPositionRequest = 'rqpc'
};

// Shows the playing position as "Time: MM:SS" against the current entry's
// length (its maximum) and turns presses and drags in its bar into position
// requests.
//
// Threads: used only on the owning window's thread.
class ProgBar : public BStatusBar
{
public:
	ProgBar(BRect frame);
	virtual ~ProgBar();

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
