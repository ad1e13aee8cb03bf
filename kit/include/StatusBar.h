#ifndef _STATUS_BAR_H
#define _STATUS_BAR_H

// A progress bar with texts: the label and the text at the left, the
// trailing text and the trailing label at the right, and below them the
// bar, filled from the left in the bar colour in proportion to value /
// maximum. Update keeps the value within 0 .. maximum; SetMaxValue leaves
// the value as it is.
//
// Threads: as BView.

#include <View.h>

class BStatusBar : public BView
{
public:
	BStatusBar(BRect frame, const char* name, const char* label = NULL,
	           const char* trailingLabel = NULL);
	virtual ~BStatusBar();

	// BView hooks
	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MessageReceived(BMessage* message);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);

	virtual void SetBarColor(rgb_color color);
	virtual void SetBarHeight(float height);
	virtual void SetText(const char* text);
	virtual void SetTrailingText(const char* text);
	virtual void SetMaxValue(float max);
	// Adds delta to the value (kept within 0 .. maximum) and replaces the
	// texts that are not NULL.
	virtual void Update(float delta, const char* text = NULL, const char* trailingText = NULL);
	// Value 0, maximum 100, both texts cleared, both labels replaced.
	virtual void Reset(const char* label = NULL, const char* trailingLabel = NULL);
	virtual void SetTo(float value, const char* text = NULL, const char* trailingText = NULL);

	float CurrentValue() const;
	float MaxValue() const;
	rgb_color BarColor() const;
	float BarHeight() const;
	const char* Text() const;
	const char* TrailingText() const;
	const char* Label() const;
	const char* TrailingLabel() const;

private:
	float _TextHeight() const;
	BRect _BarFrame() const;
	void _GrowToFit();

	// The labels and texts (StatusBar.cpp).
	struct Data;
	Data* fData;
	float fMax;
	float fCurrent;
	float fBarHeight;
	rgb_color fBarColor;
};

#endif
