#ifndef BARS_BAR_INPUT_H
#define BARS_BAR_INPUT_H

// What the volume and position bars share besides their drag (BarDrag):
// where a press counts, and how a value becomes the integer the bar's text
// shows.

#include <Rect.h>
#include <SupportDefs.h>

// The strip of the bar a press must hit, in the bar's own coordinates: 14
// pixels high, ending 5 above the bottom edge and 2 short of the right edge.
BRect BarHitBand(BRect bounds);

// Truncates toward zero; values beyond the int32 range saturate and a value
// that is not a number gives 0, so that no text is built from an undefined
// conversion.
int32 BarTruncate(double value);

#endif
