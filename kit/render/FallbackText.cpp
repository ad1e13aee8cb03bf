// The text metrics and the stand-ins for drawing of builds without the
// graphics libraries (the 32-bit build). The numbers are a fixed
// approximation of DejaVu Sans at 72 dpi, so that layouts computed from them
// look like the real ones and never depend on the machine.

#include "render/Canvas.h"

#include "Utf8.h"

#include <cmath>

namespace kit {

namespace {

bool IsBold(const FontSpec& font)
{
	return font.style.find("Bold") != std::string::npos;
}

bool IsFixed(const FontSpec& font)
{
	return font.family.find("Mono") != std::string::npos;
}

} // namespace

float StringWidth(const FontSpec& font, const char* utf8, int32 length)
{
	if (font.size <= 0)
		return 0;
	float advance = IsFixed(font) ? 0.6f : IsBold(font) ? 0.65f : 0.55f;
	// Whole pixels, as pango's rounded glyph positions give: layouts built
	// on these widths then centre and align exactly, on every target.
	return std::round(float(CountCodePoints(utf8, length)) * advance * font.size);
}

float StringWidthWithin(const FontSpec& font, const char* utf8, int32 length, float)
{
	// Counting code points costs no more than the cut would.
	return StringWidth(font, utf8, length);
}

FontMetrics GetFontMetrics(const FontSpec& font)
{
	if (font.size <= 0)
		return FontMetrics();
	// DejaVu's ascender and descender: 1901 and 483 units of 2048, no line gap.
	FontMetrics metrics;
	metrics.ascent = font.size * 1901.0f / 2048.0f;
	metrics.descent = font.size * 483.0f / 2048.0f;
	metrics.leading = 0;
	return metrics;
}

std::unique_ptr<Canvas> CreateRasterCanvas(PixelBuffer& buffer)
{
	return nullptr;
}

status_t WritePng(const PixelBuffer& buffer, const char* path, std::string* error)
{
	if (error != nullptr)
		*error = "PNG output needs a build with the graphics libraries";
	return B_NOT_SUPPORTED;
}

} // namespace kit
