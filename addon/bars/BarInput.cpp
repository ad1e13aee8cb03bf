#include "BarInput.h"

#include "Numeric.h"

#include <Message.h>
#include <StatusBar.h>
#include <Window.h>

namespace {

// The int32 range, written out: the platform's headers have no INT32_MAX.
const int32 kLargestInt32 = 2147483647;
const int32 kSmallestInt32 = -kLargestInt32 - 1;

} // namespace

BRect BarHitBand(BRect bounds)
{
	return BRect(bounds.left, bounds.bottom - 19, bounds.right - 2, bounds.bottom - 5);
}

void BarRequestValueAt(BStatusBar* bar, BPoint where, float maximum, uint32 what, const char* field)
{
	const BRect band = BarHitBand(bar->Bounds());
	float value = where.x / (band.right - band.left) * maximum;
	if (IsNaN(value))
		return;
	if (value < 0)
		value = 0;
	if (value > maximum)
		value = maximum;

	const float current = bar->CurrentValue();
	if (value == current)
		return;

	// The bar's own Update (virtual) also rewrites its text.
	bar->Update(value - current, NULL, NULL);
	BMessage request(what);
	if (request.AddFloat(field, value) == B_OK && bar->Window() != NULL)
		bar->Window()->PostMessage(&request);
}

int32 BarTruncate(double value)
{
	if (IsNaN(value))
		return 0;
	if (value >= 2147483647.0)
		return kLargestInt32;
	if (value <= -2147483648.0)
		return kSmallestInt32;
	return static_cast<int32>(value);
}
