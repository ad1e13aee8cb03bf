#ifndef _SCROLL_BAR_H
#define _SCROLL_BAR_H

// A scroll bar that scrolls its target view: its value is the target's
// scroll offset along its orientation, its range the part of the target's
// data that lies outside the target's bounds. Arrows step by the small
// step, a click in the trough by the large step, and the knob drags.
//
// Threads: as BView.

#include <View.h>

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

class BScrollBar : public BView
{
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	           orientation direction);
	virtual ~BScrollBar();

	// BView hooks
	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MessageReceived(BMessage* message);

	// Called after the value changed; scrolls the target.
	virtual void ValueChanged(float newValue);

	void SetValue(float value);
	float Value() const;
	// The visible part of the whole, 0 .. 1; sizes the knob.
	void SetProportion(float proportion);
	float Proportion() const;
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	void SetTarget(const char* targetName);
	BView* Target() const;
	orientation Orientation() const;

private:
	friend class BView;

	enum Part
	{
		kNone,
		kArrowDecrease,
		kArrowIncrease,
		kTroughDecrease,
		kTroughIncrease,
		kKnob
	};

	BRect _TroughRect() const;
	BRect _KnobRect() const;
	Part _PartAt(BPoint where) const;
	void _DrawArrow(BRect box, bool decrease, bool pressed);
	float _Along(BPoint point) const;

	BView* fTarget;
	orientation fOrientation;
	float fMin;
	float fMax;
	float fValue;
	float fProportion;
	float fSmallStep;
	float fLargeStep;
	Part fPressed;
	float fDragOffset;
};

#endif
