#ifndef KIT_RENDER_CANVAS_H
#define KIT_RENDER_CANVAS_H

// The drawing backend views draw through. Two implementations: the raster
// canvas (cairo and pango into a PixelBuffer; graphics builds only) and the
// recording canvas (a list of calls, for tests and for reading what a view
// shows). Coordinates are float pixels in the canvas's own space (a
// window's pixel buffer), after the origin offset is applied; a pixel
// (x, y) covers x .. x+1, so a one-pixel line at integer x is drawn through
// the pixel centre x + 0.5 to stay crisp, as the platform draws.
//
// Threads: a canvas is used by one thread at a time (a window's thread).

#include <SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

namespace kit {

struct PointF
{
	float x = 0, y = 0;
};

// Edges inclusive, as the platform's rectangles: (0,0)-(9,9) covers 10x10
// pixels.
struct RectF
{
	float left = 0, top = 0, right = -1, bottom = -1;
	bool IsValid() const { return left <= right && top <= bottom; }
};

struct Rgba
{
	uint8 red = 0, green = 0, blue = 0, alpha = 255;
};

// A font by family, style and size in points (72 dpi: a 12-point font is
// 12 pixels high).
struct FontSpec
{
	std::string family = "DejaVu Sans";
	std::string style = "Book"; // "Book", "Bold", "Oblique", "Bold Oblique"
	float size = 12;
};

struct FontMetrics
{
	float ascent = 0, descent = 0, leading = 0;
};

// Text measurement, without a canvas. Real metrics (pango) in graphics
// builds; a fixed, deterministic approximation otherwise.
float StringWidth(const FontSpec& font, const char* utf8, int32 length = -1);
// The same for a text that is drawn, measured only as far as `reach`: the
// width of the whole text when it is narrower, and otherwise that of a start
// of it at least `reach` wide, so that a label of megabytes is shaped only
// as far as it can show (and never past the most a canvas draws of a text).
float StringWidthWithin(const FontSpec& font, const char* utf8, int32 length, float reach);
FontMetrics GetFontMetrics(const FontSpec& font);

// An ARGB32 (premultiplied, native endian, cairo's CAIRO_FORMAT_ARGB32)
// pixel buffer; the stride is in bytes.
struct PixelBuffer
{
	int32 width = 0, height = 0, stride = 0;
	// Device pixels per unit of the platform's coordinates: a raster canvas
	// on the buffer draws everything this many times larger, so a window
	// on a dense screen keeps its size and draws sharply.
	int32 scale = 1;
	std::vector<uint32> pixels; // height * stride / 4 words
	// False, leaving the buffer empty, when the memory cannot be had.
	bool Resize(int32 newWidth, int32 newHeight);
	uint32 PixelAt(int32 x, int32 y) const;
};

class Canvas
{
public:
	virtual ~Canvas() = default;

	// Offset added to every coordinate below.
	virtual void SetOrigin(PointF origin) = 0;
	// Drawing is limited to this rectangle (in canvas coordinates, not
	// offset by the origin); an invalid rectangle draws nothing.
	virtual void SetClip(RectF clip) = 0;
	virtual void ClearClip() = 0;

	// Fills every pixel of the inclusive rectangle.
	virtual void FillRect(RectF rect, Rgba color) = 0;
	// Fills the rectangle as FillRect does, to erase a view before it draws.
	// A canvas may put the fill off until something else is drawn on its
	// pixels or Flush is called, and leave out the part an opaque fill
	// covers first: a view that paints all of itself then costs one fill of
	// its area, not two.
	virtual void EraseRect(RectF rect, Rgba color) { FillRect(rect, color); }
	// Draws whatever has been put off; the pixels are final after it.
	virtual void Flush() {}
	// The one-pixel-wide (penSize) outline along the rectangle's edge pixels.
	virtual void StrokeRect(RectF rect, Rgba color, float penSize) = 0;
	// A line through the centres of the two end pixels.
	virtual void StrokeLine(PointF from, PointF to, Rgba color, float penSize) = 0;
	virtual void FillPolygon(const PointF* points, int32 count, Rgba color) = 0;
	virtual void FillEllipse(RectF rect, Rgba color) = 0;
	// Draws UTF-8 text with its baseline's left end at `baseline`.
	virtual void DrawString(const char* utf8, int32 length, PointF baseline, const FontSpec& font,
	                        Rgba color) = 0;
};

// One recorded call of the recording canvas.
struct DrawCall
{
	enum Kind
	{
		kFillRect,
		kStrokeRect,
		kStrokeLine,
		kFillPolygon,
		kFillEllipse,
		kDrawString
	};
	Kind kind;
	RectF rect;                 // fill/stroke rect, ellipse; the text's bounding box for strings
	std::vector<PointF> points; // line ends, polygon points, the baseline for strings
	Rgba color;
	float penSize = 1;
	std::string text;
	FontSpec font;
	PointF origin;        // the origin in force
	RectF clip;           // the clip in force (invalid when none)
	bool clipped = false; // whether a clip was in force
};

class RecordingCanvas : public Canvas
{
public:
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

	// Calls as drawn, coordinates already offset by the origin.
	const std::vector<DrawCall>& Calls() const { return fCalls; }
	void Clear() { fCalls.clear(); }

private:
	DrawCall& _Add(DrawCall::Kind kind, Rgba color);

	std::vector<DrawCall> fCalls;
	PointF fOrigin;
	RectF fClip;
	bool fClipped = false;
};

// A raster canvas drawing into the buffer, or NULL where the build has no
// graphics libraries.
std::unique_ptr<Canvas> CreateRasterCanvas(PixelBuffer& buffer);

// Writes the buffer as a PNG file. B_NOT_SUPPORTED where the build has no
// graphics libraries; B_ERROR (and a message in *error) when writing fails.
// A symbolic link is followed and the file it names replaced; a path that
// names anything but a regular file or nothing (a pipe, a device, a folder)
// is refused with B_NOT_ALLOWED and left as it is.
status_t WritePng(const PixelBuffer& buffer, const char* path, std::string* error = nullptr);

} // namespace kit

#endif
