#include "BarDrag.h"

#include "BarInput.h"

#include "Numeric.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <StatusBar.h>
#include <Window.h>

BarDrag::BarDrag(uint32 what, const char* field) : what(what), field(field), tracking(false)
{
}

void BarDrag::MouseDown(BStatusBar* bar, BPoint* where, float maximum)
{
	uint32 buttons = 0;
	bar->GetMouse(where, &buttons, true);
	if (buttons != B_PRIMARY_MOUSE_BUTTON || !BarHitBand(bar->Bounds()).Contains(*where))
		return;
	tracking = true;
	bar->SetEventMask(B_POINTER_EVENTS, 0);
	_SetValueAt(bar, *where, maximum, true);
}

void BarDrag::MouseMoved(BStatusBar* bar, BPoint* where, float maximum)
{
	uint32 buttons = 0;
	bar->GetMouse(where, &buttons, true);
	// A drag that began in the band goes on wherever the pointer goes.
	if (buttons == B_PRIMARY_MOUSE_BUTTON && tracking)
		_SetValueAt(bar, *where, maximum, false);
}

void BarDrag::MouseUp()
{
	tracking = false;
}

void BarDrag::_SetValueAt(BStatusBar* bar, BPoint where, float maximum, bool press)
{
	if (!(maximum > 0))
		return;
	const BRect band = BarHitBand(bar->Bounds());
	float value = where.x / (band.right - band.left) * maximum;
	// A band without width has nothing to measure by.
	if (IsNaN(value))
		return;
	value = Clamp(value, 0.0f, maximum);

	const float current = bar->CurrentValue();
	if (value == current && !press)
		return;

	// The bar's own Update (virtual) also rewrites its text.
	if (value != current)
		bar->Update(value - current, NULL, NULL);
	BMessage request(what);
	if (request.AddFloat(field, value) == B_OK && bar->Window() != NULL)
		bar->Window()->PostMessage(&request);
}
