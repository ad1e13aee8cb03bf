#ifndef KIT_RENDER_RASTER_CANVAS_H
#define KIT_RENDER_RASTER_CANVAS_H

// The canvas of graphics builds: cairo draws straight into a PixelBuffer's
// memory (CAIRO_FORMAT_ARGB32), pango draws the text. Rectangles and
// horizontal or vertical lines are filled on whole pixels, so edges are
// crisp; other shapes are anti-aliased.
//
// What a list's redraw is made of, opaque rectangles and opaque text, is
// written into the buffer here rather than through cairo, with the pixels
// cairo would give: a fill stores the colour, a text applies its kept
// coverage with cairo's own rounding. A row then costs the pixels it
// touches and none of cairo's set-up for each call. An erase is put off
// (EraseRect) and left out where opaque fills cover it.
//
// Threads: one thread at a time, like every canvas. The buffer may be
// resized between calls; the canvas rebinds to its memory on the next call.

#include "FontEngine.h"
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
	void EraseRect(RectF rect, Rgba color) override;
	void Flush() override;
	void StrokeRect(RectF rect, Rgba color, float penSize) override;
	void StrokeLine(PointF from, PointF to, Rgba color, float penSize) override;
	void FillPolygon(const PointF* points, int32 count, Rgba color) override;
	void FillEllipse(RectF rect, Rgba color) override;
	void DrawString(const char* utf8, int32 length, PointF baseline, const FontSpec& font,
	                Rgba color) override;

private:
	// Device pixels, right and bottom exclusive.
	struct Box
	{
		int32 left = 0, top = 0, right = 0, bottom = 0;
		bool Empty() const { return right <= left || bottom <= top; }
	};

	// Binds cairo to the buffer's current memory; false when there is
	// nothing to draw into.
	bool _Bind();
	// _Bind, and false too when the clip is empty.
	bool _Begin();
	void _Unbind();
	void _ApplyClip();
	void _SetColor(Rgba color);
	// Fills whole pixels of user space (the edges are whole numbers).
	void _FillPixels(double left, double top, double right, double bottom, Rgba color);
	// The device pixels of whole pixels of user space, within the clip.
	Box _DeviceBox(double left, double top, double right, double bottom) const;

	// Before cairo draws: what is put off is drawn, and cairo learns of
	// what was written past it.
	void _BeforeCairo();
	// Before the buffer is written past cairo: what cairo drew is in the
	// buffer, and cairo is told of the writing at its next drawing.
	void _BeforeDirect();
	// Writes a colour into every pixel of the box.
	void _Store(const Box& box, uint32 pixel);
	// Applies an opaque colour through a text's coverage, within the clip.
	void _Blend(const FontEngine::Coverage& coverage, Rgba color);
	// Takes out of the erase put off what an opaque fill of the box paints
	// over anyway, where what is left is still a rectangle.
	void _Cover(const Box& box);
	// Draws the part of the erase put off that meets the box, before
	// something is drawn there.
	void _Settle(const Box& box);

	PixelBuffer& fBuffer;
	cairo_surface_t* fSurface = nullptr;
	cairo_t* fCairo = nullptr;
	const void* fBoundPixels = nullptr;
	int32 fBoundWidth = 0, fBoundHeight = 0, fBoundStride = 0, fBoundScale = 1;
	PointF fOrigin;
	RectF fClip;
	bool fClipped = false;
	// The clip in device pixels, within the buffer.
	Box fClipBox;
	// Which of cairo and this canvas wrote the buffer last: cairo must
	// finish before the canvas writes, and hear of it before it draws again.
	bool fCairoDrew = false, fWroteDirectly = false;
	// The erase put off, and its colour.
	Box fPending;
	uint32 fPendingPixel = 0;
};

} // namespace kit

#endif
