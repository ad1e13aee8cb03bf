#ifndef KIT_RENDER_RASTER_CANVAS_H
#define KIT_RENDER_RASTER_CANVAS_H

// The canvas of graphics builds: cairo draws straight into a PixelBuffer's
// memory (CAIRO_FORMAT_ARGB32), pango draws the text. Rectangles and
// horizontal or vertical lines are filled on whole pixels, so edges are
// crisp; other shapes are anti-aliased.
//
// Threads: one thread at a time, like every canvas. The buffer may be
// resized between calls; the canvas rebinds to its memory on the next call.

#include "render/Canvas.h"

#include <cairo.h>

namespace kit {

class RasterCanvas : public Canvas
{
public:
	explicit RasterCanvas(PixelBuffer& buffer);
	~RasterCanvas() override;
	RasterCanvas(const RasterCanvas&) = delete;
	RasterCanvas& operator=(const RasterCanvas&) = delete;

	// Canvas
	void SetOrigin(PointF origin) override;
	void SetClip(RectF clip) override;
	void ClearClip() override;
	void FillRect(RectF rect, Rgba color) override;
	void StrokeRect(RectF rect, Rgba color, float penSize) override;
	void StrokeLine(PointF from, PointF to, Rgba color, float penSize) override;
	void FillPolygon(const PointF* points, int32 count, Rgba color) override;
	void FillEllipse(RectF rect, Rgba color) override;
	void DrawString(const char* utf8, int32 length, PointF baseline, const FontSpec& font,
	                Rgba color) override;

private:
	// Binds cairo to the buffer's current memory; false when there is
	// nothing to draw into or the clip is empty.
	bool _Begin();
	void _Unbind();
	void _ApplyClip();
	void _SetColor(Rgba color);
	void _FillPixels(double left, double top, double right, double bottom);

	PixelBuffer& fBuffer;
	cairo_surface_t* fSurface = nullptr;
	cairo_t* fCairo = nullptr;
	const void* fBoundPixels = nullptr;
	int32 fBoundWidth = 0, fBoundHeight = 0, fBoundStride = 0, fBoundScale = 1;
	PointF fOrigin;
	RectF fClip;
	bool fClipped = false;
};

} // namespace kit

#endif
