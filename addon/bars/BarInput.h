#ifndef BARS_BAR_INPUT_H
#define BARS_BAR_INPUT_H

// What the volume and position bars share: where a press counts, how a
// pointer position becomes a value, and how a value becomes the integer the
// bar's text shows.

#include <Rect.h>
#include <SupportDefs.h>

class BStatusBar;

// The strip of the bar a press must hit, in the bar's own coordinates: 14
// pixels high, ending 5 above the bottom edge and 2 short of the right edge.
BRect BarHitBand(BRect bounds);

// Turns the pointer at `where` into a value from 0 to maximum across the
// hit band, moves the bar there and posts a `what` request carrying the
// value as float `field` to the bar's window. Nothing happens when the bar
// already shows that value, or when the band has no width to measure by.
void BarRequestValueAt(BStatusBar* bar, BPoint where, float maximum, uint32 what,
                       const char* field);

// Truncates toward zero; values beyond the int32 range saturate and a value
// that is not a number gives 0, so that no text is built from an undefined
// conversion.
int32 BarTruncate(double value);

#endif
