#include <Font.h>

#include "render/Canvas.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace {

void CopyName(char* to, const char* from, size_t size)
{
	if (from == NULL)
		from = "";
	strncpy(to, from, size - 1);
	to[size - 1] = '\0';
}

// Font metrics cost a backend round trip; every list row asks for them when
// it is added, so they are kept per family, style and size.
struct MetricsCache
{
	std::mutex lock;
	std::map<std::tuple<std::string, std::string, float>, font_height> heights;
};

MetricsCache& Cache()
{
	static MetricsCache* cache = new MetricsCache;
	return *cache;
}

kit::FontSpec SpecOf(const char* family, const char* style, float size)
{
	kit::FontSpec fontSpec;
	fontSpec.family = family;
	fontSpec.style = style;
	fontSpec.size = size;
	return fontSpec;
}

BFont MakeFont(const char* family, const char* style, float size)
{
	BFont font;
	font.SetFamilyAndStyle(family, style);
	font.SetSize(size);
	return font;
}

} // namespace

// The global fonts. A plain default font is built before them from
// literals, so BFont() never reads an object that is not constructed yet.
static const BFont sPlainFont = MakeFont("DejaVu Sans", "Book", 10.0f);
static const BFont sBoldFont = MakeFont("DejaVu Sans", "Bold", 12.0f);
static const BFont sFixedFont = MakeFont("DejaVu Sans Mono", "Book", 12.0f);

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

BFont::BFont()
    : fSize(12.0f), fShear(90.0f), fRotation(0.0f), fSpacing(B_CHAR_SPACING), fEncoding(0),
      fFace(B_REGULAR_FACE), fFlags(0), fHeightValid(false), fHeight{0, 0, 0}
{
	CopyName(fFamily, "DejaVu Sans", sizeof(fFamily));
	CopyName(fStyle, "Book", sizeof(fStyle));
}

BFont::BFont(const BFont& font)
{
	*this = font;
}

BFont::BFont(const BFont* font) : BFont()
{
	if (font != NULL)
		*this = *font;
}

BFont& BFont::operator=(const BFont& font)
{
	memcpy(fFamily, font.fFamily, sizeof(fFamily));
	memcpy(fStyle, font.fStyle, sizeof(fStyle));
	fSize = font.fSize;
	fShear = font.fShear;
	fRotation = font.fRotation;
	fSpacing = font.fSpacing;
	fEncoding = font.fEncoding;
	fFace = font.fFace;
	fFlags = font.fFlags;
	fHeightValid = font.fHeightValid;
	fHeight = font.fHeight;
	return *this;
}

status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	if (family != NULL && family[0] != '\0')
		CopyName(fFamily, family, sizeof(fFamily));
	if (style != NULL && style[0] != '\0')
		CopyName(fStyle, style, sizeof(fStyle));
	else
		CopyName(fStyle, "Book", sizeof(fStyle));
	std::string name = fStyle;
	bool bold = name.find("Bold") != std::string::npos;
	bool italic =
	    name.find("Oblique") != std::string::npos || name.find("Italic") != std::string::npos;
	fFace = (bold ? B_BOLD_FACE : 0) | (italic ? B_ITALIC_FACE : 0);
	if (fFace == 0)
		fFace = B_REGULAR_FACE;
	fHeightValid = false;
	return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != NULL)
		CopyName(*family, fFamily, sizeof(font_family));
	if (style != NULL)
		CopyName(*style, fStyle, sizeof(font_style));
}

status_t BFont::SetFamilyAndFace(const font_family family, uint16 face)
{
	if (family != NULL && family[0] != '\0')
		CopyName(fFamily, family, sizeof(fFamily));
	SetFace(face);
	return B_OK;
}

void BFont::_SetStyleFromFace()
{
	bool bold = (fFace & B_BOLD_FACE) != 0;
	bool italic = (fFace & B_ITALIC_FACE) != 0;
	const char* style = bold ? (italic ? "Bold Oblique" : "Bold") : (italic ? "Oblique" : "Book");
	CopyName(fStyle, style, sizeof(fStyle));
	fHeightValid = false;
}

void BFont::SetSize(float size)
{
	if (size <= 0)
		return;
	if (size != fSize)
		fHeightValid = false;
	fSize = size;
}

float BFont::Size() const
{
	return fSize;
}

void BFont::SetShear(float shear)
{
	fShear = shear;
}

float BFont::Shear() const
{
	return fShear;
}

void BFont::SetRotation(float rotation)
{
	fRotation = rotation;
}

float BFont::Rotation() const
{
	return fRotation;
}

void BFont::SetSpacing(uint8 spacing)
{
	fSpacing = spacing;
}

uint8 BFont::Spacing() const
{
	return fSpacing;
}

void BFont::SetEncoding(uint8 encoding)
{
	fEncoding = encoding;
}

uint8 BFont::Encoding() const
{
	return fEncoding;
}

void BFont::SetFace(uint16 face)
{
	if (face == 0)
		face = B_REGULAR_FACE;
	fFace = face;
	_SetStyleFromFace();
}

uint16 BFont::Face() const
{
	return fFace;
}

void BFont::SetFlags(uint32 flags)
{
	fFlags = flags;
}

uint32 BFont::Flags() const
{
	return fFlags;
}

float BFont::StringWidth(const char* string) const
{
	if (string == NULL)
		return 0;
	return StringWidth(string, (int32)strlen(string));
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length <= 0)
		return 0;
	return kit::StringWidth(SpecOf(fFamily, fStyle, fSize), string, length);
}

void BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
                            float widthArray[]) const
{
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void BFont::GetHeight(font_height* height) const
{
	if (height == NULL)
		return;
	if (!fHeightValid) {
		MetricsCache& cache = Cache();
		auto key = std::make_tuple(std::string(fFamily), std::string(fStyle), fSize);
		std::lock_guard<std::mutex> guard(cache.lock);
		auto found = cache.heights.find(key);
		if (found == cache.heights.end()) {
			kit::FontMetrics metrics = kit::GetFontMetrics(SpecOf(fFamily, fStyle, fSize));
			font_height computed = {metrics.ascent, metrics.descent, metrics.leading};
			found = cache.heights.emplace(key, computed).first;
		}
		fHeight = found->second;
		fHeightValid = true;
	}
	*height = fHeight;
}

bool BFont::operator==(const BFont& font) const
{
	return strcmp(fFamily, font.fFamily) == 0 && strcmp(fStyle, font.fStyle) == 0 &&
	       fSize == font.fSize && fShear == font.fShear && fRotation == font.fRotation &&
	       fSpacing == font.fSpacing && fEncoding == font.fEncoding && fFace == font.fFace &&
	       fFlags == font.fFlags;
}

bool BFont::operator!=(const BFont& font) const
{
	return !(*this == font);
}

void BFont::PrintToStream() const
{
	printf("BFont { %s %s %.1f }\n", fFamily, fStyle, fSize);
}
