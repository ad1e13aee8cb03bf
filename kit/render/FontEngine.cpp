#include "FontEngine.h"

#include "Utf8.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

namespace {

// Widths kept per font generation: enough for the rows a window shows many
// times over, bounded however many strings pass through.
const size_t kMaxCachedWidths = 65536;
// Laid-out texts are larger (a layout with its glyphs); this holds the rows
// of several full windows.
const size_t kMaxCachedLines = 1024;
// What the width cache of one font may hold, counted by its texts' bytes.
const size_t kMaxCachedWidthBytes = 4 * 1024 * 1024;
// What the laid-out texts of all fonts may hold together: their layouts
// (about 130 bytes a byte of text) and their coverage images, which grow
// with the square of the scale (a row's label at scale 16 covers megabytes).
// Rows of megabyte-long names, or many windows drawn at a high scale, would
// otherwise take gigabytes.
const size_t kMaxCachedLineBytes = 16 * 1024 * 1024;
const size_t kLayoutBytesPerByte = 130;
// A coverage larger than this share of the budget is not kept at all: it
// would push every other line out.
const size_t kMaxKeptCoverageBytes = kMaxCachedLineBytes / 4;
// A text is drawn only as far as it can reach on a canvas: no window is
// wider than 16,384 pixels, which no font fills with fewer bytes than this.
const int32 kMaxDrawnBytes = 64 * 1024;
// Texts shorter than this are laid out whole; longer ones only as far as
// the clip reaches.
const size_t kShortText = 512;

// The byte count of the text to use: its length, or up to its NUL, at
// most limit.
int32 BoundedLength(const char* utf8, int32 length, int32 limit)
{
	if (length < 0)
		return int32(strnlen(utf8, size_t(limit)));
	return std::min(length, limit);
}

// The largest cut at most `at` that does not split a UTF-8 sequence.
size_t CharacterBoundary(const std::string& text, size_t at)
{
	if (at >= text.size())
		return text.size();
	while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
		at--;
	return at;
}

std::string FontKey(const FontSpec& font, int32 scale)
{
	return font.family + '\n' + font.style + '\n' + std::to_string(font.size) + '\n' +
	       std::to_string(scale);
}

// The font at `scale` device pixels a point.
PangoFontDescription* DescriptionFor(const FontSpec& fontSpec, int32 scale)
{
	PangoFontDescription* description = pango_font_description_new();
	pango_font_description_set_family(description, fontSpec.family.c_str());
	bool bold = fontSpec.style.find("Bold") != std::string::npos;
	pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
	if (fontSpec.style.find("Oblique") != std::string::npos)
		pango_font_description_set_style(description, PANGO_STYLE_OBLIQUE);
	else if (fontSpec.style.find("Italic") != std::string::npos)
		pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
	// At 72 dpi a point is a pixel.
	pango_font_description_set_size(description,
	                                int(std::lround(fontSpec.size * scale * PANGO_SCALE)));
	return description;
}

} // namespace

FontEngine::Line::~Line()
{
	if (layout != nullptr)
		g_object_unref(layout);
}

FontEngine::Font::~Font()
{
	if (layout != nullptr)
		g_object_unref(layout);
	if (description != nullptr)
		pango_font_description_free(description);
}

FontEngine& FontEngine::Default()
{
	// Never destroyed: window threads may still draw while the process
	// exits, and pango needs no clean-up.
	static FontEngine* engine = new FontEngine();
	return *engine;
}

FontEngine::FontEngine()
{
	// Fontconfig is initialised here, before pango would do it on a thread
	// of its own: its configuration and caches then come from this thread,
	// in an order every later user of them is known to follow.
	FcInit();
	fFontMap = pango_cairo_font_map_new();
	pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fFontMap), 72);
	fContext = pango_font_map_create_context(fFontMap);
	pango_cairo_context_set_resolution(fContext, 72);

	// Grey anti-aliasing and unhinted metrics: text looks the same on every
	// screen and measures the same on every canvas, whatever its transform.
	cairo_font_options_t* options = cairo_font_options_create();
	cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
	cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
	pango_cairo_context_set_font_options(fContext, options);
	cairo_font_options_destroy(options);
}

FontEngine::Font& FontEngine::_FontFor(const FontSpec& fontSpec, int32 scale)
{
	if (fLastFont != nullptr && scale == fLastScale && fontSpec.size == fLastSpec.size &&
	    fontSpec.family == fLastSpec.family && fontSpec.style == fLastSpec.style)
		return *fLastFont;
	Font& font = _FindFont(fontSpec, scale);
	fLastSpec = fontSpec;
	fLastScale = scale;
	fLastFont = &font;
	return font;
}

FontEngine::Font& FontEngine::_FindFont(const FontSpec& fontSpec, int32 scale)
{
	std::string key = FontKey(fontSpec, scale);
	auto found = fFonts.find(key);
	if (found != fFonts.end())
		return *found->second;

	auto font = std::make_unique<Font>();
	font->description = DescriptionFor(fontSpec, scale);
	font->layout = pango_layout_new(fContext);
	pango_layout_set_font_description(font->layout, font->description);
	// One line whatever the text holds: a row shows line breaks as glyphs
	// instead of growing.
	pango_layout_set_single_paragraph_mode(font->layout, TRUE);

	PangoFontMetrics* metrics = pango_context_get_metrics(fContext, font->description, nullptr);
	font->metrics.ascent = float(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
	font->metrics.descent = float(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
	float height = float(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
	font->metrics.leading = std::max(0.0f, height - font->metrics.ascent - font->metrics.descent);
	pango_font_metrics_unref(metrics);

	return *fFonts.emplace(key, std::move(font)).first->second;
}

float FontEngine::_Width(Font& font, const std::string& text)
{
	auto found = font.widths.find(text);
	if (found != font.widths.end())
		return found->second;
	float width;
	auto older = font.olderWidths.find(text);
	if (older != font.olderWidths.end())
		width = older->second;
	else {
		pango_layout_set_text(font.layout, text.data(), int(text.size()));
		PangoRectangle logical;
		pango_layout_get_extents(font.layout, nullptr, &logical);
		width = float(logical.width) / PANGO_SCALE;
	}
	if (font.widths.size() >= kMaxCachedWidths || font.widthBytes >= kMaxCachedWidthBytes) {
		font.olderWidths.swap(font.widths);
		font.widths.clear();
		font.widthBytes = 0;
	}
	font.widths.emplace(text, width);
	font.widthBytes += text.size();
	return width;
}

FontEngine::Line& FontEngine::_LineFor(Font& font, const std::string& text)
{
	auto found = font.lines.find(text);
	if (found != font.lines.end())
		return *found->second;

	auto line = std::make_unique<Line>();
	line->layout = pango_layout_new(fContext);
	pango_layout_set_font_description(line->layout, font.description);
	pango_layout_set_single_paragraph_mode(line->layout, TRUE);
	pango_layout_set_text(line->layout, text.data(), int(text.size()));
	// The layout's baseline depends on the text when a fallback font with a
	// taller ascent supplies some of its glyphs.
	line->baseline = double(pango_layout_get_baseline(line->layout)) / PANGO_SCALE;
	PangoRectangle ink;
	pango_layout_get_extents(line->layout, &ink, nullptr);
	line->inkLeft = double(ink.x) / PANGO_SCALE;
	line->inkTop = double(ink.y) / PANGO_SCALE - line->baseline;
	// Pango units overflow int for very long lines: add in double.
	line->inkRight = (double(ink.x) + ink.width) / PANGO_SCALE;
	line->inkBottom = (double(ink.y) + ink.height) / PANGO_SCALE - line->baseline;
	line->bytes = text.size() * kLayoutBytesPerByte;
	if (font.lines.size() >= kMaxCachedLines) {
		for (const auto& [key, kept] : font.lines)
			fLineBytes -= kept->bytes;
		font.lines.clear();
	}
	if (fLineBytes + line->bytes > kMaxCachedLineBytes)
		_DropLines(nullptr);
	fLineBytes += line->bytes;
	return *font.lines.emplace(text, std::move(line)).first->second;
}

void FontEngine::_DropLines(const Line* keep)
{
	for (auto& [name, font] : fFonts) {
		for (auto it = font->lines.begin(); it != font->lines.end();) {
			if (it->second.get() == keep) {
				++it;
				continue;
			}
			fLineBytes -= it->second->bytes;
			it = font->lines.erase(it);
		}
	}
}

size_t FontEngine::_VisibleLength(Font& font, const std::string& text, double width)
{
	if (text.size() <= kShortText)
		return text.size();
	// Doubling until the start is wider than what can show costs at most
	// twice the last layout; the part kept goes once as far again, so that
	// the glyphs shaped at the cut lie outside the clip.
	for (size_t length = kShortText; length < text.size(); length *= 2) {
		size_t cut = CharacterBoundary(text, length);
		pango_layout_set_text(font.layout, text.data(), int(cut));
		PangoRectangle logical;
		pango_layout_get_extents(font.layout, nullptr, &logical);
		if (double(logical.width) / PANGO_SCALE > width)
			return CharacterBoundary(text, cut * 2);
	}
	return text.size();
}

float FontEngine::StringWidth(const FontSpec& fontSpec, const char* utf8, int32 length)
{
	if (fontSpec.size <= 0 || utf8 == nullptr)
		return 0;
	std::lock_guard<std::mutex> lock(fLock);
	SanitizeUtf8(utf8, length, fText);
	if (fText.empty())
		return 0;
	return _Width(_FontFor(fontSpec), fText);
}

float FontEngine::StringWidthWithin(const FontSpec& fontSpec, const char* utf8, int32 length,
                                    float reach)
{
	if (fontSpec.size <= 0 || utf8 == nullptr)
		return 0;
	std::lock_guard<std::mutex> lock(fLock);
	SanitizeUtf8(utf8, BoundedLength(utf8, length, kMaxDrawnBytes), fText);
	if (fText.empty())
		return 0;
	Font& font = _FontFor(fontSpec);
	fText.resize(_VisibleLength(font, fText, std::max(0.0f, reach)));
	return _Width(font, fText);
}

FontMetrics FontEngine::Metrics(const FontSpec& fontSpec)
{
	if (fontSpec.size <= 0)
		return FontMetrics();
	std::lock_guard<std::mutex> lock(fLock);
	return _FontFor(fontSpec).metrics;
}

namespace {

// How far grid-fitting may move a glyph's outline, in pixels, beyond the ink
// extents measured without it.
const double kGridFittingSlack = 2;
// Far past the largest canvas, and well within int32.
const double kMaxPlace = 1 << 24;

// The part of an 8-bit alpha image that is not transparent, as left, top,
// right and bottom (the last two exclusive); all zero when it is blank.
void FindInk(cairo_surface_t* image, int32 box[4])
{
	cairo_surface_flush(image);
	const uint8* pixels = cairo_image_surface_get_data(image);
	const int32 stride = cairo_image_surface_get_stride(image);
	const int32 width = cairo_image_surface_get_width(image);
	const int32 height = cairo_image_surface_get_height(image);
	int32 left = width, top = height, right = 0, bottom = 0;
	for (int32 y = 0; y < height; y++) {
		const uint8* row = pixels + size_t(y) * size_t(stride);
		int32 first = 0;
		while (first < width && row[first] == 0)
			first++;
		if (first == width)
			continue;
		int32 last = width;
		while (row[last - 1] == 0)
			last--;
		left = std::min(left, first);
		right = std::max(right, last);
		top = std::min(top, y);
		bottom = y + 1;
	}
	if (right <= left)
		left = top = right = bottom = 0;
	box[0] = left;
	box[1] = top;
	box[2] = right;
	box[3] = bottom;
}

} // namespace

FontEngine::Line* FontEngine::_Prepare(const char* utf8, int32 length, double x, double y,
                                       const FontSpec& fontSpec, int32 scale, double clipRight,
                                       bool* kept)
{
	*kept = false;
	SanitizeUtf8(utf8, BoundedLength(utf8, length, kMaxDrawnBytes), fText);
	if (fText.empty())
		return nullptr;
	// Only as much of the text is laid out as can reach the clip's right
	// edge: a row's label of a megabyte shows its start like any other.
	Font& font = _FontFor(fontSpec, scale);
	fText.resize(_VisibleLength(font, fText, clipRight - x));
	Line& line = _LineFor(font, fText);
	// Cairo skips the clip when it finds the glyphs' extents inside it, but
	// it measures them without grid-fitting, which may lift an accent a pixel
	// higher and past the clip. So the glyphs' coverage is drawn into a mask
	// over their ink and its margin for grid-fitting, and the colour is
	// applied through that mask within the clip: no pixel lands outside the
	// clip, and a text is drawn the same whatever clip it meets.
	// The coverage is kept with the laid-out text, drawn over the whole ink
	// and margin (the clip is applied when it is used), so that redrawing a
	// text costs one masking rather than rendering its glyphs again.
	const double offsetX = x - std::floor(x), offsetY = y - std::floor(y);
	if (line.coverage != nullptr && line.offsetX == offsetX && line.offsetY == offsetY) {
		*kept = true;
		return &line;
	}
	if (line.coverage != nullptr) {
		line.coverage.reset();
		line.bytes -= line.coverageBytes;
		fLineBytes -= line.coverageBytes;
		line.coverageBytes = 0;
	}
	const double left = std::floor(offsetX + line.inkLeft - kGridFittingSlack);
	const double top = std::floor(offsetY + line.inkTop - kGridFittingSlack);
	const double right = std::ceil(offsetX + line.inkRight + kGridFittingSlack);
	const double bottom = std::ceil(offsetY + line.inkBottom + kGridFittingSlack);
	// An A8 row is padded to four bytes.
	const double coverageBytes = (std::ceil((right - left) / 4) * 4) * (bottom - top);
	if (!(coverageBytes <= double(kMaxKeptCoverageBytes)))
		return &line;
	cairo_surface_t* coverage =
	    cairo_image_surface_create(CAIRO_FORMAT_A8, int(right - left), int(bottom - top));
	if (cairo_surface_status(coverage) != CAIRO_STATUS_SUCCESS) {
		// Wider than an image cairo can make.
		cairo_surface_destroy(coverage);
		return &line;
	}
	line.coverageBytes = size_t(cairo_image_surface_get_stride(coverage)) *
	                     size_t(cairo_image_surface_get_height(coverage));
	if (fLineBytes + line.coverageBytes > kMaxCachedLineBytes)
		_DropLines(&line);
	line.bytes += line.coverageBytes;
	fLineBytes += line.coverageBytes;
	line.coverage = CoverageImage(coverage, cairo_surface_destroy);
	line.offsetX = offsetX;
	line.offsetY = offsetY;
	line.coverageLeft = int32(left);
	line.coverageTop = int32(top);
	cairo_t* mask = cairo_create(coverage);
	cairo_set_source_rgba(mask, 0, 0, 0, 1);
	cairo_move_to(mask, offsetX - left, offsetY - line.baseline - top);
	pango_cairo_show_layout(mask, line.layout);
	cairo_destroy(mask);
	FindInk(coverage, line.inkBox);
	*kept = true;
	return &line;
}

void FontEngine::Draw(cairo_t* cairo, const char* utf8, int32 length, PointF baseline,
                      const FontSpec& fontSpec, Rgba color, int32 scale)
{
	if (fontSpec.size <= 0 || utf8 == nullptr)
		return;
	scale = std::max<int32>(1, scale);
	// The text is laid out in device pixels and drawn in them.
	const double x = double(baseline.x) * scale, y = double(baseline.y) * scale;
	double clipLeft, clipTop, clipRight, clipBottom;
	cairo_save(cairo);
	cairo_identity_matrix(cairo);
	cairo_clip_extents(cairo, &clipLeft, &clipTop, &clipRight, &clipBottom);
	cairo_restore(cairo);
	std::lock_guard<std::mutex> lock(fLock);
	bool kept;
	Line* line = _Prepare(utf8, length, x, y, fontSpec, scale, clipRight, &kept);
	if (line == nullptr)
		return;
	cairo_save(cairo);
	cairo_identity_matrix(cairo);
	if (kept) {
		const double left = std::floor(x) + line->coverageLeft;
		const double top = std::floor(y) + line->coverageTop;
		cairo_rectangle(cairo, left, top, cairo_image_surface_get_width(line->coverage.get()),
		                cairo_image_surface_get_height(line->coverage.get()));
		cairo_clip(cairo);
		cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
		                      color.alpha / 255.0);
		cairo_mask_surface(cairo, line->coverage.get(), left, top);
	} else {
		// The coverage is drawn within the clip alone, into a group made
		// for this once.
		const double left = std::floor(x + line->inkLeft - kGridFittingSlack);
		const double top = std::floor(y + line->inkTop - kGridFittingSlack);
		const double right = std::ceil(x + line->inkRight + kGridFittingSlack);
		const double bottom = std::ceil(y + line->inkBottom + kGridFittingSlack);
		cairo_rectangle(cairo, left, top, right - left, bottom - top);
		cairo_clip(cairo);
		cairo_push_group_with_content(cairo, CAIRO_CONTENT_ALPHA);
		cairo_set_source_rgba(cairo, 0, 0, 0, 1);
		cairo_move_to(cairo, x, y - line->baseline);
		pango_cairo_show_layout(cairo, line->layout);
		cairo_pattern_t* group = cairo_pop_group(cairo);
		cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
		                      color.alpha / 255.0);
		cairo_mask(cairo, group);
		cairo_pattern_destroy(group);
	}
	cairo_restore(cairo);
}

bool FontEngine::GetCoverage(const char* utf8, int32 length, PointF baseline,
                             const FontSpec& fontSpec, int32 scale, double clipRight,
                             Coverage* coverage)
{
	if (fontSpec.size <= 0 || utf8 == nullptr)
		return false;
	scale = std::max<int32>(1, scale);
	const double x = double(baseline.x) * scale, y = double(baseline.y) * scale;
	// The coverage's place is counted in whole device pixels; a text far
	// off every canvas (or at no place at all) is left to Draw.
	if (!(std::fabs(x) < kMaxPlace && std::fabs(y) < kMaxPlace))
		return false;
	std::lock_guard<std::mutex> lock(fLock);
	bool kept;
	Line* line = _Prepare(utf8, length, x, y, fontSpec, scale, clipRight, &kept);
	if (line == nullptr || !kept)
		return false;
	coverage->image = line->coverage;
	coverage->pixels = cairo_image_surface_get_data(line->coverage.get());
	coverage->stride = cairo_image_surface_get_stride(line->coverage.get());
	coverage->left = int32(std::floor(x)) + line->coverageLeft;
	coverage->top = int32(std::floor(y)) + line->coverageTop;
	coverage->inkLeft = line->inkBox[0];
	coverage->inkTop = line->inkBox[1];
	coverage->inkRight = line->inkBox[2];
	coverage->inkBottom = line->inkBox[3];
	return true;
}

float StringWidth(const FontSpec& font, const char* utf8, int32 length)
{
	return FontEngine::Default().StringWidth(font, utf8, length);
}

float StringWidthWithin(const FontSpec& font, const char* utf8, int32 length, float reach)
{
	return FontEngine::Default().StringWidthWithin(font, utf8, length, reach);
}

FontMetrics GetFontMetrics(const FontSpec& font)
{
	return FontEngine::Default().Metrics(font);
}

} // namespace kit
