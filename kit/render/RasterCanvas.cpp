#include "RasterCanvas.h"

#include "FontEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// Pixel edges of an inclusive rectangle: (0,0)-(9,9) spans 0 .. 10.
struct PixelSpan
{
	double left, top, right, bottom;
	bool Empty() const { return right <= left || bottom <= top; }
};

// Coordinates are held within this many device pixels of the origin before
// cairo sees them: twice the largest canvas (16,384 pixels a side), and near
// enough for cairo's numbers (its fixed point, and a stroker that loses
// lines past about 100,000 pixels). Farther ones went wrong there: a clip
// edge near 1e30 let pixels escape it, and an ellipse that size took
// seconds.
const double kFar = 1 << 15;

// NaN stays NaN, which every caller then finds empty or out of range.
double Near(double value)
{
	return value < -kFar ? -kFar : value > kFar ? kFar : value;
}

PixelSpan SpanOf(RectF rect)
{
	// Exact for a rectangle: what lies beyond kFar units is off every
	// canvas, and cairo fills and clips by rectangles that size at any scale.
	return PixelSpan{Near(std::round(rect.left)), Near(std::round(rect.top)),
	                 Near(std::round(rect.right) + 1), Near(std::round(rect.bottom) + 1)};
}

// Cuts the segment from (x1, y1) to (x2, y2) to the square within `far` of
// the origin, keeping its direction (Liang and Barsky's clipping); false
// when none of it lies there.
bool CutToNear(double& x1, double& y1, double& x2, double& y2, double far)
{
	const double dx = x2 - x1, dy = y2 - y1;
	double enter = 0, leave = 1;
	const double edges[4][2] = {{-dx, x1 + far}, {dx, far - x1}, {-dy, y1 + far}, {dy, far - y1}};
	for (const auto& [p, q] : edges) {
		if (!(std::isfinite(p) && std::isfinite(q)))
			return false;
		if (p == 0) {
			if (q < 0)
				return false;
			continue;
		}
		const double t = q / p;
		if (p < 0)
			enter = std::max(enter, t);
		else
			leave = std::min(leave, t);
	}
	if (enter > leave)
		return false;
	// Each new end from the old end nearer it, which keeps what lies within
	// reach from cancelling against a far end.
	const double ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
	if (enter > 0) {
		x1 = ox1 + enter * dx;
		y1 = oy1 + enter * dy;
	}
	if (leave < 1) {
		x2 = ox2 - (1 - leave) * dx;
		y2 = oy2 - (1 - leave) * dy;
	}
	return true;
}

// A polygon cut to the same square, one side at a time (Sutherland and
// Hodgman's clipping): the part that can show, unchanged.
std::vector<PointF> PolygonNear(const std::vector<PointF>& points, double far)
{
	// A vertex at no place at all is left out.
	std::vector<PointF> polygon;
	for (const PointF& point : points) {
		if (std::isfinite(point.x) && std::isfinite(point.y))
			polygon.push_back(point);
	}
	for (int side = 0; side < 4 && !polygon.empty(); side++) {
		auto inside = [side, far](const PointF& p) {
			const double v = side < 2 ? p.x : p.y;
			return side % 2 == 0 ? v >= -far : v <= far;
		};
		// Where the edge from `in` (inside) to `out` crosses the side,
		// measured from `in`: from the far end, a vertex at 1e30 would
		// cancel what lies within the canvas's reach.
		auto cross = [side, far](const PointF& in, const PointF& out) {
			const double edge = side % 2 == 0 ? -far : far;
			const double inV = side < 2 ? in.x : in.y, outV = side < 2 ? out.x : out.y;
			const double t = (edge - inV) / (outV - inV);
			return PointF{float(in.x + t * (double(out.x) - in.x)),
			              float(in.y + t * (double(out.y) - in.y))};
		};
		std::vector<PointF> kept;
		for (size_t i = 0; i < polygon.size(); i++) {
			const PointF& a = polygon[i];
			const PointF& b = polygon[(i + 1) % polygon.size()];
			if (inside(a)) {
				kept.push_back(a);
				if (!inside(b))
					kept.push_back(cross(a, b));
			} else if (inside(b)) {
				kept.push_back(cross(b, a));
			}
		}
		polygon.swap(kept);
	}
	return polygon;
}

int32 PenPixels(float penSize)
{
	return std::max<int32>(1, int32(std::lround(penSize)));
}

// An opaque colour as a pixel of the buffer (premultiplied ARGB, which for
// an opaque colour is the colour itself).
uint32 OpaquePixel(Rgba color)
{
	return 0xFF000000u | uint32(color.red) << 16 | uint32(color.green) << 8 | uint32(color.blue);
}

// Each of the four 8-bit channels of a pixel times alpha / 255, rounded as
// cairo's compositing (pixman) rounds it; two channels at a time, in the
// halves of a word.
uint32 Multiply(uint32 pixel, uint32 alpha)
{
	uint32 redBlue = (pixel & 0x00FF00FF) * alpha + 0x00800080;
	redBlue = ((((redBlue >> 8) & 0x00FF00FF) + redBlue) >> 8) & 0x00FF00FF;
	uint32 alphaGreen = ((pixel >> 8) & 0x00FF00FF) * alpha + 0x00800080;
	alphaGreen = (((alphaGreen >> 8) & 0x00FF00FF) + alphaGreen) & 0xFF00FF00;
	return redBlue | alphaGreen;
}

// An opaque source pixel through coverage `alpha` over a destination
// pixel, as cairo composites a colour through a mask. No channel can
// overflow: its two parts are at most alpha and 255 - alpha.
uint32 Over(uint32 source, uint32 alpha, uint32 destination)
{
	return Multiply(source, alpha) + Multiply(destination, 255 - alpha);
}

// Applies an opaque colour's pixel through `count` coverage values to a
// row of pixels.
void BlendRow(uint32* row, const uint8* alpha, int32 count, uint32 pixel)
{
	int32 x = 0;
#if defined(__SSE2__)
	// Four pixels at a time, with the arithmetic of Multiply and Over on
	// 16-bit lanes (t * 257 >> 16 is the same rounding as (t >> 8) + t >> 8).
	// Most of a text's box is blank or fully covered, which needs none.
	const __m128i zero = _mm_setzero_si128();
	const __m128i half = _mm_set1_epi16(0x80);
	const __m128i rounding = _mm_set1_epi16(0x101);
	const __m128i opaque = _mm_set1_epi16(0xFF);
	const __m128i solid = _mm_set1_epi32(int32(pixel));
	const __m128i source = _mm_unpacklo_epi8(solid, zero);
	auto multiply = [&](__m128i value, __m128i by) {
		return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(value, by), half), rounding);
	};
	for (; x + 4 <= count; x += 4) {
		uint32 four;
		memcpy(&four, alpha + x, sizeof(four));
		if (four == 0)
			continue;
		__m128i* target = reinterpret_cast<__m128i*>(row + x);
		if (four == 0xFFFFFFFF) {
			_mm_storeu_si128(target, solid);
			continue;
		}
		__m128i lanes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32(four)), zero);
		lanes = _mm_unpacklo_epi16(lanes, lanes);
		const __m128i alphaLow = _mm_unpacklo_epi32(lanes, lanes);
		const __m128i alphaHigh = _mm_unpackhi_epi32(lanes, lanes);
		const __m128i destination = _mm_loadu_si128(target);
		const __m128i low =
		    _mm_add_epi16(multiply(source, alphaLow), multiply(_mm_unpacklo_epi8(destination, zero),
		                                                       _mm_sub_epi16(opaque, alphaLow)));
		const __m128i high = _mm_add_epi16(
		    multiply(source, alphaHigh),
		    multiply(_mm_unpackhi_epi8(destination, zero), _mm_sub_epi16(opaque, alphaHigh)));
		_mm_storeu_si128(target, _mm_packus_epi16(low, high));
	}
#endif
	for (; x < count; x++) {
		if (alpha[x] != 0)
			row[x] = alpha[x] == 0xFF ? pixel : Over(pixel, alpha[x], row[x]);
	}
}

} // namespace

RasterCanvas::RasterCanvas(PixelBuffer& buffer) : fBuffer(buffer)
{
}

RasterCanvas::~RasterCanvas()
{
	_Unbind();
}

void RasterCanvas::_Unbind()
{
	if (fCairo != nullptr)
		cairo_destroy(fCairo);
	if (fSurface != nullptr)
		cairo_surface_destroy(fSurface);
	fCairo = nullptr;
	fSurface = nullptr;
	fBoundPixels = nullptr;
	fCairoDrew = fWroteDirectly = false;
	// An erase put off belonged to the memory let go.
	fPending = Box();
}

bool RasterCanvas::_Bind()
{
	if (fBuffer.width <= 0 || fBuffer.height <= 0 || fBuffer.pixels.empty())
		return false;
	if (fCairo != nullptr && fBoundPixels == fBuffer.pixels.data() &&
	    fBoundWidth == fBuffer.width && fBoundHeight == fBuffer.height &&
	    fBoundStride == fBuffer.stride && fBoundScale == std::max<int32>(1, fBuffer.scale))
		return true;

	_Unbind();
	fSurface = cairo_image_surface_create_for_data(
	    reinterpret_cast<unsigned char*>(fBuffer.pixels.data()), CAIRO_FORMAT_ARGB32, fBuffer.width,
	    fBuffer.height, fBuffer.stride);
	if (cairo_surface_status(fSurface) != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(fSurface);
		fSurface = nullptr;
		return false;
	}
	fCairo = cairo_create(fSurface);
	fBoundScale = std::max<int32>(1, fBuffer.scale);
	cairo_scale(fCairo, fBoundScale, fBoundScale);
	fBoundPixels = fBuffer.pixels.data();
	fBoundWidth = fBuffer.width;
	fBoundHeight = fBuffer.height;
	fBoundStride = fBuffer.stride;
	_ApplyClip();
	return true;
}

bool RasterCanvas::_Begin()
{
	if (fClipped && !fClip.IsValid())
		return false;
	return _Bind();
}

void RasterCanvas::_ApplyClip()
{
	if (fCairo == nullptr)
		return;
	cairo_reset_clip(fCairo);
	fClipBox = Box{0, 0, fBoundWidth, fBoundHeight};
	if (!fClipped || !fClip.IsValid())
		return;
	PixelSpan span = SpanOf(fClip);
	cairo_rectangle(fCairo, span.left, span.top, span.right - span.left, span.bottom - span.top);
	cairo_clip(fCairo);
	fClipBox = _DeviceBox(span.left, span.top, span.right, span.bottom);
}

RasterCanvas::Box RasterCanvas::_DeviceBox(double left, double top, double right,
                                           double bottom) const
{
	// Clamped before the conversion, which keeps huge and non-finite
	// coordinates in range (NaN ends up on an edge, so its box is empty).
	const double scale = fBoundScale;
	auto x = [&](double value) {
		return int32(
		    std::min<double>(fClipBox.right, std::max<double>(fClipBox.left, value * scale)));
	};
	auto y = [&](double value) {
		return int32(
		    std::min<double>(fClipBox.bottom, std::max<double>(fClipBox.top, value * scale)));
	};
	return Box{x(left), y(top), x(right), y(bottom)};
}

void RasterCanvas::_SetColor(Rgba color)
{
	cairo_set_source_rgba(fCairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
	                      color.alpha / 255.0);
}

void RasterCanvas::_BeforeCairo()
{
	if (!fPending.Empty()) {
		_Store(fPending, fPendingPixel);
		fPending = Box();
	}
	if (fWroteDirectly) {
		cairo_surface_mark_dirty(fSurface);
		fWroteDirectly = false;
	}
	fCairoDrew = true;
}

void RasterCanvas::_BeforeDirect()
{
	if (fCairoDrew) {
		cairo_surface_flush(fSurface);
		fCairoDrew = false;
	}
	fWroteDirectly = true;
}

void RasterCanvas::_Store(const Box& box, uint32 pixel)
{
	_BeforeDirect();
	// The first row is filled and copied to the others: a copy runs at the
	// memory's speed, a loop of single stores several times slower.
	const size_t words = size_t(fBuffer.stride / 4);
	uint32* first = fBuffer.pixels.data() + size_t(box.top) * words + size_t(box.left);
	const size_t width = size_t(box.right - box.left);
	std::fill(first, first + width, pixel);
	for (uint32* row = first + words; row < first + size_t(box.bottom - box.top) * words;
	     row += words)
		memcpy(row, first, width * sizeof(uint32));
}

void RasterCanvas::_Cover(const Box& box)
{
	Box& pending = fPending;
	if (pending.Empty())
		return;
	const bool spansWidth = box.left <= pending.left && box.right >= pending.right;
	const bool spansHeight = box.top <= pending.top && box.bottom >= pending.bottom;
	if (spansWidth && box.top <= pending.top)
		pending.top = std::max(pending.top, box.bottom);
	else if (spansWidth && box.bottom >= pending.bottom)
		pending.bottom = std::min(pending.bottom, box.top);
	else if (spansHeight && box.left <= pending.left)
		pending.left = std::max(pending.left, box.right);
	else if (spansHeight && box.right >= pending.right)
		pending.right = std::min(pending.right, box.left);
}

void RasterCanvas::_Settle(const Box& box)
{
	Box& pending = fPending;
	if (pending.Empty() || box.Empty() || box.right <= pending.left || box.left >= pending.right ||
	    box.bottom <= pending.top || box.top >= pending.bottom)
		return;
	// Rows are drawn from the top down, so what meets the erase put off
	// is nearly always its top: only the band it reaches is drawn now.
	Box band = pending;
	if (box.top <= pending.top && box.bottom < pending.bottom) {
		band.bottom = box.bottom;
		pending.top = box.bottom;
	} else if (box.top > pending.top && box.bottom >= pending.bottom) {
		band.top = box.top;
		pending.bottom = box.top;
	} else
		pending = Box();
	_Store(band, fPendingPixel);
}

void RasterCanvas::_FillPixels(double left, double top, double right, double bottom, Rgba color)
{
	if (right <= left || bottom <= top)
		return;
	if (color.alpha == 255) {
		Box box = _DeviceBox(left, top, right, bottom);
		if (box.Empty())
			return;
		_Cover(box);
		_Settle(box);
		_Store(box, OpaquePixel(color));
		return;
	}
	_BeforeCairo();
	_SetColor(color);
	cairo_rectangle(fCairo, left, top, right - left, bottom - top);
	cairo_fill(fCairo);
}

void RasterCanvas::_Blend(const FontEngine::Coverage& coverage, Rgba color)
{
	Box box{std::max(fClipBox.left, coverage.left + coverage.inkLeft),
	        std::max(fClipBox.top, coverage.top + coverage.inkTop),
	        std::min(fClipBox.right, coverage.left + coverage.inkRight),
	        std::min(fClipBox.bottom, coverage.top + coverage.inkBottom)};
	if (box.Empty())
		return;
	_Settle(box);
	_BeforeDirect();
	const uint32 pixel = OpaquePixel(color);
	const size_t words = size_t(fBuffer.stride / 4);
	const int32 width = box.right - box.left;
	for (int32 y = box.top; y < box.bottom; y++) {
		const uint8* alpha = coverage.pixels + size_t(y - coverage.top) * size_t(coverage.stride) +
		                     size_t(box.left - coverage.left);
		uint32* row = fBuffer.pixels.data() + size_t(y) * words + size_t(box.left);
		BlendRow(row, alpha, width, pixel);
	}
}

void RasterCanvas::SetOrigin(PointF origin)
{
	fOrigin = origin;
}

void RasterCanvas::SetClip(RectF clip)
{
	fClip = clip;
	fClipped = true;
	_ApplyClip();
}

void RasterCanvas::ClearClip()
{
	fClipped = false;
	fClip = RectF();
	_ApplyClip();
}

void RasterCanvas::FillRect(RectF rect, Rgba color)
{
	if (!rect.IsValid() || !_Begin())
		return;
	PixelSpan span = SpanOf(RectF{rect.left + fOrigin.x, rect.top + fOrigin.y,
	                              rect.right + fOrigin.x, rect.bottom + fOrigin.y});
	_FillPixels(span.left, span.top, span.right, span.bottom, color);
}

void RasterCanvas::EraseRect(RectF rect, Rgba color)
{
	if (color.alpha != 255) {
		FillRect(rect, color);
		return;
	}
	if (!rect.IsValid() || !_Begin())
		return;
	PixelSpan span = SpanOf(RectF{rect.left + fOrigin.x, rect.top + fOrigin.y,
	                              rect.right + fOrigin.x, rect.bottom + fOrigin.y});
	if (span.Empty())
		return;
	Box box = _DeviceBox(span.left, span.top, span.right, span.bottom);
	if (box.Empty())
		return;
	// One erase is kept put off: what this one leaves of the last (a
	// parent's, around its child) is drawn now.
	_Cover(box);
	if (!fPending.Empty())
		_Store(fPending, fPendingPixel);
	fPending = box;
	fPendingPixel = OpaquePixel(color);
}

void RasterCanvas::Flush()
{
	if (fPending.Empty())
		return;
	// Binding to memory that moved lets the erase go with the old memory.
	if (_Bind() && !fPending.Empty())
		_Store(fPending, fPendingPixel);
	fPending = Box();
}

void RasterCanvas::StrokeRect(RectF rect, Rgba color, float penSize)
{
	if (!rect.IsValid() || !_Begin())
		return;
	PixelSpan s = SpanOf(RectF{rect.left + fOrigin.x, rect.top + fOrigin.y, rect.right + fOrigin.x,
	                           rect.bottom + fOrigin.y});
	double pen = PenPixels(penSize);
	if (s.right - s.left <= 2 * pen || s.bottom - s.top <= 2 * pen) {
		_FillPixels(s.left, s.top, s.right, s.bottom, color);
		return;
	}
	// Four bands that do not overlap, so a translucent colour is applied
	// once at the corners too.
	_FillPixels(s.left, s.top, s.right, s.top + pen, color);
	_FillPixels(s.left, s.bottom - pen, s.right, s.bottom, color);
	_FillPixels(s.left, s.top + pen, s.left + pen, s.bottom - pen, color);
	_FillPixels(s.right - pen, s.top + pen, s.right, s.bottom - pen, color);
}

void RasterCanvas::StrokeLine(PointF from, PointF to, Rgba color, float penSize)
{
	if (!_Begin())
		return;
	double x1 = std::round(from.x + fOrigin.x), y1 = std::round(from.y + fOrigin.y);
	double x2 = std::round(to.x + fOrigin.x), y2 = std::round(to.y + fOrigin.y);
	int32 pen = PenPixels(penSize);
	// The pen's extra width lies half on each side of the line.
	// The odd pixel goes after the line.
	const int32 beforePixels = (pen - 1) / 2;
	double before = beforePixels, after = pen - before;
	if (x1 == x2 || y1 == y2) {
		// Horizontal and vertical lines cover exactly the pixels from one end
		// to the other, ends included.
		_FillPixels(std::min(x1, x2) - before, std::min(y1, y2) - before, std::max(x1, x2) + after,
		            std::max(y1, y2) + after, color);
		return;
	}
	if (!CutToNear(x1, y1, x2, y2, kFar / fBoundScale))
		return;
	_BeforeCairo();
	_SetColor(color);
	// Through the end pixels' centres; square caps reach the outer halves of
	// the end pixels.
	cairo_set_line_width(fCairo, pen);
	cairo_set_line_cap(fCairo, CAIRO_LINE_CAP_SQUARE);
	cairo_move_to(fCairo, x1 + 0.5, y1 + 0.5);
	cairo_line_to(fCairo, x2 + 0.5, y2 + 0.5);
	cairo_stroke(fCairo);
}

void RasterCanvas::FillPolygon(const PointF* points, int32 count, Rgba color)
{
	if (points == nullptr || count < 1 || !_Begin())
		return;
	// Vertices are pixels: the outline runs through their centres and a
	// one-pixel stroke along it covers the edge pixels, as a filled
	// rectangle covers its edges. Drawn as a group so that a translucent
	// colour does not add up where the fill and the stroke overlap.
	std::vector<PointF> vertices(static_cast<size_t>(count));
	for (int32 i = 0; i < count; i++) {
		vertices[size_t(i)] = PointF{std::round(points[i].x + fOrigin.x) + 0.5f,
		                             std::round(points[i].y + fOrigin.y) + 0.5f};
	}
	vertices = PolygonNear(vertices, kFar / fBoundScale);
	if (vertices.empty())
		return;
	_BeforeCairo();
	cairo_push_group(fCairo);
	cairo_set_operator(fCairo, CAIRO_OPERATOR_SOURCE);
	cairo_set_source_rgba(fCairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0, 1);
	for (size_t i = 0; i < vertices.size(); i++) {
		if (i == 0)
			cairo_move_to(fCairo, vertices[i].x, vertices[i].y);
		else
			cairo_line_to(fCairo, vertices[i].x, vertices[i].y);
	}
	cairo_close_path(fCairo);
	cairo_fill_preserve(fCairo);
	cairo_set_line_width(fCairo, 1);
	cairo_set_line_join(fCairo, CAIRO_LINE_JOIN_MITER);
	cairo_set_line_cap(fCairo, CAIRO_LINE_CAP_SQUARE);
	cairo_stroke(fCairo);
	cairo_pop_group_to_source(fCairo);
	cairo_paint_with_alpha(fCairo, color.alpha / 255.0);
}

void RasterCanvas::FillEllipse(RectF rect, Rgba color)
{
	if (!rect.IsValid() || !_Begin())
		return;
	const double left = std::round(double(rect.left) + fOrigin.x);
	const double top = std::round(double(rect.top) + fOrigin.y);
	const double right = std::round(double(rect.right) + fOrigin.x) + 1;
	const double bottom = std::round(double(rect.bottom) + fOrigin.y) + 1;
	if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) &&
	      std::isfinite(bottom)))
		return;
	if (std::max({-left, -top, right, bottom}) > kFar / fBoundScale) {
		// An ellipse reaching far past the canvas: nothing of it when it
		// misses the clip, the whole clip when it holds it, and otherwise
		// drawn within reach (a shape that large is nearly a straight edge
		// where it crosses a canvas).
		const double scale = fBoundScale;
		const double boxLeft = fClipBox.left / scale, boxTop = fClipBox.top / scale;
		const double boxRight = fClipBox.right / scale, boxBottom = fClipBox.bottom / scale;
		if (right <= boxLeft || left >= boxRight || bottom <= boxTop || top >= boxBottom)
			return;
		const double cx = (left + right) / 2, cy = (top + bottom) / 2;
		const double rx = (right - left) / 2, ry = (bottom - top) / 2;
		bool holds = true;
		for (double x : {boxLeft, boxRight}) {
			for (double y : {boxTop, boxBottom}) {
				const double u = (x - cx) / rx, v = (y - cy) / ry;
				holds = holds && u * u + v * v <= 1;
			}
		}
		if (holds) {
			_FillPixels(boxLeft, boxTop, boxRight, boxBottom, color);
			return;
		}
	}
	PixelSpan s = SpanOf(RectF{rect.left + fOrigin.x, rect.top + fOrigin.y, rect.right + fOrigin.x,
	                           rect.bottom + fOrigin.y});
	double rx = (s.right - s.left) / 2, ry = (s.bottom - s.top) / 2;
	_BeforeCairo();
	cairo_save(fCairo);
	cairo_translate(fCairo, s.left + rx, s.top + ry);
	cairo_scale(fCairo, rx, ry);
	cairo_arc(fCairo, 0, 0, 1, 0, 2 * M_PI);
	cairo_restore(fCairo);
	_SetColor(color);
	cairo_fill(fCairo);
}

void RasterCanvas::DrawString(const char* utf8, int32 length, PointF baseline, const FontSpec& font,
                              Rgba color)
{
	if (!_Begin())
		return;
	// On whole pixels: glyph positions are rounded within the text, so a
	// fractional start would blur every glyph.
	PointF at{std::round(baseline.x + fOrigin.x), std::round(baseline.y + fOrigin.y)};
	FontEngine& engine = FontEngine::Default();
	if (color.alpha == 255) {
		FontEngine::Coverage coverage;
		if (engine.GetCoverage(utf8, length, at, font, fBoundScale, fClipBox.right, &coverage)) {
			_Blend(coverage, color);
			return;
		}
	}
	_BeforeCairo();
	engine.Draw(fCairo, utf8, length, at, font, color, fBoundScale);
}

std::unique_ptr<Canvas> CreateRasterCanvas(PixelBuffer& buffer)
{
	return std::make_unique<RasterCanvas>(buffer);
}

} // namespace kit
