#include "render/Canvas.h"

#include "Utf8.h"

#include <algorithm>

namespace kit {

namespace {

PointF Offset(PointF p, PointF origin)
{
	return PointF{p.x + origin.x, p.y + origin.y};
}

RectF Offset(RectF r, PointF origin)
{
	return RectF{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
}

} // namespace

void RecordingCanvas::SetOrigin(PointF origin)
{
	fOrigin = origin;
}

void RecordingCanvas::SetClip(RectF clip)
{
	fClip = clip;
	fClipped = true;
}

void RecordingCanvas::ClearClip()
{
	fClip = RectF();
	fClipped = false;
}

DrawCall& RecordingCanvas::_Add(DrawCall::Kind kind, Rgba color)
{
	DrawCall call;
	call.kind = kind;
	call.color = color;
	call.origin = fOrigin;
	call.clip = fClip;
	call.clipped = fClipped;
	fCalls.push_back(std::move(call));
	return fCalls.back();
}

void RecordingCanvas::FillRect(RectF rect, Rgba color)
{
	_Add(DrawCall::kFillRect, color).rect = Offset(rect, fOrigin);
}

void RecordingCanvas::StrokeRect(RectF rect, Rgba color, float penSize)
{
	DrawCall& call = _Add(DrawCall::kStrokeRect, color);
	call.rect = Offset(rect, fOrigin);
	call.penSize = penSize;
}

void RecordingCanvas::StrokeLine(PointF from, PointF to, Rgba color, float penSize)
{
	DrawCall& call = _Add(DrawCall::kStrokeLine, color);
	call.points = {Offset(from, fOrigin), Offset(to, fOrigin)};
	call.penSize = penSize;
	call.rect = RectF{
	    std::min(call.points[0].x, call.points[1].x), std::min(call.points[0].y, call.points[1].y),
	    std::max(call.points[0].x, call.points[1].x), std::max(call.points[0].y, call.points[1].y)};
}

void RecordingCanvas::FillPolygon(const PointF* points, int32 count, Rgba color)
{
	DrawCall& call = _Add(DrawCall::kFillPolygon, color);
	for (int32 i = 0; points != nullptr && i < count; i++) {
		PointF p = Offset(points[i], fOrigin);
		call.points.push_back(p);
		if (i == 0)
			call.rect = RectF{p.x, p.y, p.x, p.y};
		else {
			call.rect.left = std::min(call.rect.left, p.x);
			call.rect.top = std::min(call.rect.top, p.y);
			call.rect.right = std::max(call.rect.right, p.x);
			call.rect.bottom = std::max(call.rect.bottom, p.y);
		}
	}
}

void RecordingCanvas::FillEllipse(RectF rect, Rgba color)
{
	_Add(DrawCall::kFillEllipse, color).rect = Offset(rect, fOrigin);
}

void RecordingCanvas::DrawString(const char* utf8, int32 length, PointF baseline,
                                 const FontSpec& font, Rgba color)
{
	DrawCall& call = _Add(DrawCall::kDrawString, color);
	call.text = SanitizeUtf8(utf8, length);
	call.font = font;
	PointF at = Offset(baseline, fOrigin);
	call.points = {at};
	// The box the text occupies: its advance from the baseline's left end,
	// and the font's ascent above and descent below the baseline.
	float width = StringWidth(font, call.text.c_str(), int32(call.text.size()));
	FontMetrics metrics = GetFontMetrics(font);
	call.rect = RectF{at.x, at.y - metrics.ascent, at.x + width - 1, at.y + metrics.descent};
}

} // namespace kit
