#ifndef BARS_BAR_DRAG_H
#define BARS_BAR_DRAG_H

#include <Point.h>
#include <SupportDefs.h>

class BStatusBar;

// The press and drag of a bar, as the volume and the position bar share it:
// a press with the primary button alone inside the hit band starts a drag,
// which asks for every pointer event until the button is released and goes
// on wherever the pointer goes. The press and each move of the drag put the
// bar at the value under the pointer (0 to the maximum across the band) and
// post it to the bar's window as a request.
//
// A press always sends its value, the one the bar already shows included:
// the bar learns the host's value at the next tick, so what it shows may be
// a value the host has left, and the press is the user's choice. A move that
// changes nothing sends nothing. A bar whose maximum is not above 0 offers
// nothing to choose and sends nothing.
//
// Threads: used only on the bar's window thread.
class BarDrag
{
public:
	// The requests have the code what and carry the value as float field.
	BarDrag(uint32 what, const char* field);

	// The work of the bar's hooks before they pass the event on to
	// BStatusBar: where is refreshed from the pointer (GetMouse), as the
	// base class then takes it.
	void MouseDown(BStatusBar* bar, BPoint* where, float maximum);
	void MouseMoved(BStatusBar* bar, BPoint* where, float maximum);
	void MouseUp();

	bool IsTracking() const { return tracking; }

private:
	void _SetValueAt(BStatusBar* bar, BPoint where, float maximum, bool press);

	const uint32 what;
	const char* const field;
	// From a press inside the hit band until the button is released.
	bool tracking;
};

#endif
