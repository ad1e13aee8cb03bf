#ifndef _FONT_H
#define _FONT_H

// Fonts by family, style and size. Sizes are in points at 72 dpi, so a
// 12-point font is 12 pixels high. Widths and heights are real metrics of
// the font the drawing backend uses.
//
// Threads: a BFont is a value; the global fonts are read-only and may be
// read from any thread.

#include <InterfaceDefs.h>
#include <SupportDefs.h>

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Which properties BView::SetFont copies.
enum
{
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_ALL = 0x000000FF
};

// Faces.
enum
{
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040
};

// Spacing modes.
enum
{
	B_CHAR_SPACING = 0,
	B_STRING_SPACING = 1,
	B_BITMAP_SPACING = 2,
	B_FIXED_SPACING = 3
};

struct font_height
{
	float ascent;
	float descent;
	float leading;
};

class BFont
{
public:
	// A copy of be_plain_font (once the fonts exist), else DejaVu Sans 12.
	BFont();
	BFont(const BFont& font);
	BFont(const BFont* font);
	BFont& operator=(const BFont& font);

	status_t SetFamilyAndStyle(const font_family family, const font_style style);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	// Keeps the family, chooses the style that has these faces.
	status_t SetFamilyAndFace(const font_family family, uint16 face);

	void SetSize(float size);
	float Size() const;
	void SetShear(float shear);
	float Shear() const;
	void SetRotation(float rotation);
	float Rotation() const;
	void SetSpacing(uint8 spacing);
	uint8 Spacing() const;
	void SetEncoding(uint8 encoding);
	uint8 Encoding() const;
	void SetFace(uint16 face);
	uint16 Face() const;
	void SetFlags(uint32 flags);
	uint32 Flags() const;

	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
	                     float widthArray[]) const;
	void GetHeight(font_height* height) const;

	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const;

	void PrintToStream() const;

private:
	void _SetStyleFromFace();

	font_family fFamily;
	font_style fStyle;
	float fSize;
	float fShear;
	float fRotation;
	uint8 fSpacing;
	uint8 fEncoding;
	uint16 fFace;
	uint32 fFlags;
	// Metrics are asked of the backend once per family, style and size.
	mutable bool fHeightValid;
	mutable font_height fHeight;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

#endif
