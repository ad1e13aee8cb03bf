#ifndef _LIST_ITEM_H
#define _LIST_ITEM_H

// One row of a BListView. The list view sizes the item from its own font
// (Update) when the item is added, and asks it to draw itself (DrawItem).
//
// Threads: as the list view that holds it.

#include <Rect.h>
#include <SupportDefs.h>

class BFont;
class BListView;
class BView;

class BListItem
{
public:
	BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();

	// The size is read and set for every row a list sizes or lays out (a
	// hundred thousand at a time), so it is done in place.
	float Height() const { return fHeight; }
	float Width() const { return fWidth; }
	bool IsSelected() const;
	void Select();
	void Deselect();
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	void SetHeight(float height) { fHeight = height; }
	void SetWidth(float width) { fWidth = width; }
	void SetExpanded(bool expanded);
	bool IsExpanded() const;
	uint32 OutlineLevel() const;

	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	// Sets the width to the owner's and the height to what the font needs:
	// ascent + descent + leading, rounded up.
	virtual void Update(BView* owner, const BFont* font);

private:
	friend class BListView;

	float fWidth;
	float fHeight;
	uint32 fLevel;
	bool fSelected;
	bool fEnabled;
	bool fExpanded;
	// Where the item last was in its list; lets IndexOf find it without a
	// walk when the list has not moved it.
	int32 fIndexHint;
};

// A row that shows one line of text.
class BStringItem : public BListItem
{
public:
	BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BStringItem();

	// BListItem hooks
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false);
	virtual void Update(BView* owner, const BFont* font);

	virtual void SetText(const char* text);
	const char* Text() const;

private:
	// Not copyable: declared and never defined.
	BStringItem(const BStringItem&);
	BStringItem& operator=(const BStringItem&);

	// The text (StringItem.cpp).
	struct Data;
	Data* fData;
	float fBaselineOffset;
};

#endif
