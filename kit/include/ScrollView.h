#ifndef _SCROLL_VIEW_H
#define _SCROLL_VIEW_H

// Wraps a target view with a border and scroll bars: the scroll view's
// frame is the target's frame grown by the border and the bars, and the
// target moves inside it.
//
// Threads: as BView.

#include <ScrollBar.h>
#include <View.h>

class BScrollView : public BView
{
public:
	BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	            uint32 flags = 0, bool horizontal = false, bool vertical = false,
	            border_style border = B_FANCY_BORDER);
	virtual ~BScrollView();

	// BView hooks
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);

	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const;
	virtual void SetBorder(border_style border);
	border_style Border() const;
	// Highlights the border in the keyboard-navigation colour.
	virtual status_t SetBorderHighlighted(bool highlighted);
	bool IsBorderHighlighted() const;

private:
	static float _BorderSize(border_style border);

	BView* fTarget;
	BScrollBar* fHorizontal;
	BScrollBar* fVertical;
	border_style fBorder;
	bool fHighlighted;
};

#endif
