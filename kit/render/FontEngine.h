#ifndef KIT_RENDER_FONT_ENGINE_H
#define KIT_RENDER_FONT_ENGINE_H

// Text through pango and fontconfig at 72 dpi (a 12-point font is 12 pixels
// high), shared by StringWidth, GetFontMetrics and the raster canvas. Text
// is measured at one device pixel per unit, and drawn laid out at the
// canvas's own density, so that a canvas at scale 2 shapes and grid-fits
// its glyphs at 144 dpi.
//
// Threads: any thread may call any method. Pango's objects are not safe to
// share between threads, and every window thread measures and draws text, so
// one mutex guards the font map, the context, the per-font layouts and the
// caches. Widths, metrics and the laid-out texts are cached per font, which
// keeps the frequent measuring and drawing of the same strings (list rows,
// labels, redrawn on every update that meets them) away from pango's
// itemising and shaping. The laid-out texts with their coverage images are
// bounded together, over all fonts and scales, by the bytes they hold (16
// MiB).

#include "render/Canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kit {

class FontEngine
{
public:
	static FontEngine& Default();

	float StringWidth(const FontSpec& font, const char* utf8, int32 length);
	// See kit::StringWidthWithin.
	float StringWidthWithin(const FontSpec& font, const char* utf8, int32 length, float reach);
	FontMetrics Metrics(const FontSpec& font);
	// Draws the text with its baseline's left end at `baseline` in the
	// cairo context's user space, within its clip; the context's user space
	// is `scale` device pixels a unit, without translation.
	void Draw(cairo_t* cairo, const char* utf8, int32 length, PointF baseline, const FontSpec& font,
	          Rgba color, int32 scale = 1);

	// A rendered coverage, shared by the cached line that keeps it and the
	// callers still blending it, on whatever threads they draw; the last of
	// them to let go destroys the image. The count is kept here rather than
	// left to cairo's own reference count: that one is atomic as well, but
	// inside a library built without the race checker, which therefore
	// cannot see that the last reader is done before the image is freed.
	using CoverageImage = std::shared_ptr<cairo_surface_t>;

	// The coverage of a text's glyphs as Draw applies it: an image of
	// 8-bit alpha whose pixel (0, 0) lies on the device pixel (left, top),
	// and the part of it that has ink (right and bottom exclusive). The
	// image is the engine's and never changes; this shares it, so it stays
	// valid however the engine's caches change meanwhile.
	struct Coverage
	{
		CoverageImage image;
		const uint8* pixels = nullptr;
		int32 stride = 0;
		int32 left = 0, top = 0;
		int32 inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
		Coverage() = default;
		Coverage(const Coverage&) = delete;
		Coverage& operator=(const Coverage&) = delete;
	};
	// The coverage of the text with its baseline's left end at `baseline`,
	// in device pixels of a canvas drawn at `scale`, laid out as far as
	// `clipRight` (device pixels), for a caller that applies the colour
	// itself. False when there is nothing to draw, or when the coverage is
	// too large to keep, which only Draw can draw.
	bool GetCoverage(const char* utf8, int32 length, PointF baseline, const FontSpec& font,
	                 int32 scale, double clipRight, Coverage* coverage);

private:
	// A text laid out once, drawn as often as it is asked for.
	struct Line
	{
		PangoLayout* layout = nullptr;
		double baseline = 0; // from the layout's top, in pixels
		// The glyphs' ink from the baseline's left end, in pixels, without
		// the grid-fitting of their outlines.
		double inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
		// The glyphs' coverage as last drawn, over their ink and its margin
		// for grid-fitting, for a baseline that lay `offsetX`, `offsetY`
		// past a whole pixel: a text drawn again at the same fraction of a
		// pixel (rows drawn at whole pixels always are) is not rendered
		// again.
		CoverageImage coverage;
		size_t coverageBytes = 0; // of the image's pixels
		double offsetX = 0, offsetY = 0;
		// The coverage's top left corner from the baseline's whole pixel,
		// and the part of it that has ink (left, top, right, bottom; the
		// last two exclusive).
		int32 coverageLeft = 0, coverageTop = 0;
		int32 inkBox[4] = {0, 0, 0, 0};
		// What the line is counted as holding: its layout, estimated from
		// its text, and its coverage.
		size_t bytes = 0;
		Line() = default;
		Line(const Line&) = delete;
		Line& operator=(const Line&) = delete;
		~Line();
	};

	struct Font
	{
		PangoFontDescription* description = nullptr;
		PangoLayout* layout = nullptr;
		FontMetrics metrics;
		// Two generations: when the newer fills up it becomes the older
		// and the older is dropped, so the strings in use stay cached.
		std::unordered_map<std::string, float> widths;
		std::unordered_map<std::string, float> olderWidths;
		size_t widthBytes = 0; // of the newer generation's texts
		std::unordered_map<std::string, std::unique_ptr<Line>> lines;
		~Font();
	};

	FontEngine();
	~FontEngine() = delete;

	Font& _FontFor(const FontSpec& font, int32 scale = 1);
	Font& _FindFont(const FontSpec& font, int32 scale);
	float _Width(Font& font, const std::string& text);
	Line& _LineFor(Font& font, const std::string& text);
	// Drops every font's laid-out texts but keep (which may be NULL).
	void _DropLines(const Line* keep);
	// The length of the start of the text that reaches at least width
	// device pixels (the whole text when it is short or narrower).
	size_t _VisibleLength(Font& font, const std::string& text, double width);
	// Lays out the visible part of the text for drawing at (x, y) in device
	// pixels and makes sure the line's coverage is rendered for that
	// position; NULL when there is nothing to draw. *kept is false when the
	// coverage is too large to keep.
	Line* _Prepare(const char* utf8, int32 length, double x, double y, const FontSpec& font,
	               int32 scale, double clipRight, bool* kept);

	std::mutex fLock;
	PangoFontMap* fFontMap = nullptr;
	PangoContext* fContext = nullptr;
	std::unordered_map<std::string, std::unique_ptr<Font>> fFonts;
	// What the laid-out texts of all fonts hold (Line::bytes), bounded by
	// a budget whatever the scale.
	size_t fLineBytes = 0;
	// The font last asked for, and its description: consecutive calls nearly
	// always name the same font, which then needs no key.
	FontSpec fLastSpec;
	int32 fLastScale = 1;
	Font* fLastFont = nullptr;
	// The text being measured or drawn, sanitized into memory kept from
	// call to call.
	std::string fText;
};

} // namespace kit

#endif
