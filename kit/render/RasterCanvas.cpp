#include "RasterCanvas.h"

#include "FontEngine.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Pixel edges of an inclusive rectangle: (0,0)-(9,9) spans 0 .. 10.
struct PixelSpan
{
	double left, top, right, bottom;
	bool Empty() const { return right <= left || bottom <= top; }
};

PixelSpan SpanOf(RectF rect)
{
	return PixelSpan{std::round(rect.left), std::round(rect.top), std::round(rect.right) + 1,
	                 std::round(rect.bottom) + 1};
}

int32 PenPixels(float penSize)
{
	return std::max<int32>(1, int32(std::lround(penSize)));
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
}

bool RasterCanvas::_Begin()
{
	if (fBuffer.width <= 0 || fBuffer.height <= 0 || fBuffer.pixels.empty())
		return false;
	if (fClipped && !fClip.IsValid())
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

void RasterCanvas::_ApplyClip()
{
	if (fCairo == nullptr)
		return;
	cairo_reset_clip(fCairo);
	if (!fClipped || !fClip.IsValid())
		return;
	PixelSpan span = SpanOf(fClip);
	cairo_rectangle(fCairo, span.left, span.top, span.right - span.left, span.bottom - span.top);
	cairo_clip(fCairo);
}

void RasterCanvas::_SetColor(Rgba color)
{
	cairo_set_source_rgba(fCairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
	                      color.alpha / 255.0);
}

void RasterCanvas::_FillPixels(double left, double top, double right, double bottom)
{
	if (right <= left || bottom <= top)
		return;
	cairo_rectangle(fCairo, left, top, right - left, bottom - top);
	cairo_fill(fCairo);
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
	_SetColor(color);
	_FillPixels(span.left, span.top, span.right, span.bottom);
}

void RasterCanvas::StrokeRect(RectF rect, Rgba color, float penSize)
{
	if (!rect.IsValid() || !_Begin())
		return;
	PixelSpan s = SpanOf(RectF{rect.left + fOrigin.x, rect.top + fOrigin.y, rect.right + fOrigin.x,
	                           rect.bottom + fOrigin.y});
	double pen = PenPixels(penSize);
	_SetColor(color);
	if (s.right - s.left <= 2 * pen || s.bottom - s.top <= 2 * pen) {
		_FillPixels(s.left, s.top, s.right, s.bottom);
		return;
	}
	// Four bands that do not overlap, so a translucent colour is applied
	// once at the corners too.
	_FillPixels(s.left, s.top, s.right, s.top + pen);
	_FillPixels(s.left, s.bottom - pen, s.right, s.bottom);
	_FillPixels(s.left, s.top + pen, s.left + pen, s.bottom - pen);
	_FillPixels(s.right - pen, s.top + pen, s.right, s.bottom - pen);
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
	_SetColor(color);
	if (x1 == x2 || y1 == y2) {
		// Horizontal and vertical lines cover exactly the pixels from one end
		// to the other, ends included.
		_FillPixels(std::min(x1, x2) - before, std::min(y1, y2) - before, std::max(x1, x2) + after,
		            std::max(y1, y2) + after);
		return;
	}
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
	cairo_push_group(fCairo);
	cairo_set_operator(fCairo, CAIRO_OPERATOR_SOURCE);
	cairo_set_source_rgba(fCairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0, 1);
	for (int32 i = 0; i < count; i++) {
		double x = std::round(points[i].x + fOrigin.x) + 0.5;
		double y = std::round(points[i].y + fOrigin.y) + 0.5;
		if (i == 0)
			cairo_move_to(fCairo, x, y);
		else
			cairo_line_to(fCairo, x, y);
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
	PixelSpan s = SpanOf(RectF{rect.left + fOrigin.x, rect.top + fOrigin.y, rect.right + fOrigin.x,
	                           rect.bottom + fOrigin.y});
	double rx = (s.right - s.left) / 2, ry = (s.bottom - s.top) / 2;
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
	FontEngine::Default().Draw(fCairo, utf8, length, at, font, color, fBoundScale);
}

std::unique_ptr<Canvas> CreateRasterCanvas(PixelBuffer& buffer)
{
	return std::make_unique<RasterCanvas>(buffer);
}

} // namespace kit
