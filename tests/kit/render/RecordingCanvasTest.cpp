// The recording canvas keeps every call with its coordinates offset by the
// origin and the clip in force, which is what tests and the window dump read.

#include "render/Canvas.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// Drives a recording canvas through its drawing calls and then reads the list it kept, checking
// kind, order, coordinates, colour, text and clip. The origin and clip set on the canvas are state
// that later calls pick up, so each test sets them before drawing. The last test covers the pixel
// buffer instead: its layout, and reads outside its bounds.
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 128};

TEST(RecordingCanvasTest, RecordsEveryKindOfCallInOrder)
{
	RecordingCanvas canvas;
	PointF triangle[] = {{0, 0}, {10, 0}, {5, 8}};
	canvas.FillRect(RectF{1, 2, 3, 4}, kRed);
	canvas.StrokeRect(RectF{5, 6, 7, 8}, kBlue, 2);
	canvas.StrokeLine(PointF{9, 1}, PointF{3, 7}, kRed, 1);
	canvas.FillPolygon(triangle, 3, kBlue);
	canvas.FillEllipse(RectF{0, 0, 9, 4}, kRed);
	canvas.DrawString("Hello", -1, PointF{2, 12}, FontSpec(), kBlue);

	const auto& calls = canvas.Calls();
	ASSERT_EQ(calls.size(), 6u);
	EXPECT_EQ(calls[0].kind, DrawCall::kFillRect);
	EXPECT_EQ(calls[0].rect.left, 1);
	EXPECT_EQ(calls[0].rect.bottom, 4);
	EXPECT_EQ(calls[0].color.red, 255);
	EXPECT_EQ(calls[1].kind, DrawCall::kStrokeRect);
	EXPECT_EQ(calls[1].penSize, 2);
	EXPECT_EQ(calls[1].color.alpha, 128);
	EXPECT_EQ(calls[2].kind, DrawCall::kStrokeLine);
	ASSERT_EQ(calls[2].points.size(), 2u);
	// The points keep the order they were given in, 9, 1 before 3, 7, while the rect is sorted so
	// that left is the smaller x.
	EXPECT_EQ(calls[2].points[0].x, 9);
	EXPECT_EQ(calls[2].points[1].y, 7);
	// A line's rect is the box spanned by its ends.
	EXPECT_EQ(calls[2].rect.left, 3);
	EXPECT_EQ(calls[2].rect.right, 9);
	EXPECT_EQ(calls[3].kind, DrawCall::kFillPolygon);
	ASSERT_EQ(calls[3].points.size(), 3u);
	// The box comes from the largest coordinates of the corners: x of 0, 10 and 5 gives 10, y of
	// 0, 0 and 8 gives 8.
	EXPECT_EQ(calls[3].rect.right, 10);
	EXPECT_EQ(calls[3].rect.bottom, 8);
	EXPECT_EQ(calls[4].kind, DrawCall::kFillEllipse);
	EXPECT_EQ(calls[4].rect.right, 9);
	EXPECT_EQ(calls[5].kind, DrawCall::kDrawString);
	EXPECT_EQ(calls[5].text, "Hello");
	EXPECT_EQ(calls[5].font.family, "DejaVu Sans");

	canvas.Clear();
	EXPECT_TRUE(canvas.Calls().empty());
}

TEST(RecordingCanvasTest, OffsetsByTheOriginButKeepsTheClipInCanvasCoordinates)
{
	RecordingCanvas canvas;
	canvas.SetOrigin(PointF{100, 50});
	canvas.SetClip(RectF{0, 0, 19, 9});
	canvas.FillRect(RectF{1, 2, 3, 4}, kRed);
	canvas.StrokeLine(PointF{0, 0}, PointF{5, 0}, kRed, 1);
	canvas.ClearClip();
	canvas.SetOrigin(PointF{0, 0});
	canvas.FillRect(RectF{1, 2, 3, 4}, kRed);

	const auto& calls = canvas.Calls();
	ASSERT_EQ(calls.size(), 3u);
	// Origin 100, 50 is added to each corner: 1 and 3 become 101 and 103, 2 and 4 become 52 and
	// 54. The clip's right edge stays 19.
	EXPECT_EQ(calls[0].rect.left, 101);
	EXPECT_EQ(calls[0].rect.top, 52);
	EXPECT_EQ(calls[0].rect.right, 103);
	EXPECT_EQ(calls[0].rect.bottom, 54);
	EXPECT_EQ(calls[0].origin.x, 100);
	EXPECT_TRUE(calls[0].clipped);
	EXPECT_EQ(calls[0].clip.right, 19);
	EXPECT_EQ(calls[1].points[1].x, 105);
	EXPECT_EQ(calls[1].points[1].y, 50);
	EXPECT_FALSE(calls[2].clipped);
	// An unclipped call holds an invalid rect, which SetClip can also set, so readers should go by
	// the clipped flag.
	EXPECT_FALSE(calls[2].clip.IsValid());
	EXPECT_EQ(calls[2].rect.left, 1);
}

TEST(RecordingCanvasTest, AStringsBoxSpansItsAdvanceAndTheFontsHeight)
{
	RecordingCanvas canvas;
	FontSpec font;
	canvas.SetOrigin(PointF{10, 0});
	canvas.DrawString("Playlist", -1, PointF{5, 20}, font, kRed);
	const DrawCall& call = canvas.Calls().at(0);
	FontMetrics metrics = GetFontMetrics(font);
	EXPECT_EQ(call.points.at(0).x, 15);
	EXPECT_EQ(call.rect.left, 15);
	// Right is inclusive, hence the minus one: the text starts at 5 + 10 = 15 and its last column
	// is one short of 15 plus the advance.
	EXPECT_FLOAT_EQ(call.rect.right, 15 + StringWidth(font, "Playlist") - 1);
	EXPECT_FLOAT_EQ(call.rect.top, 20 - metrics.ascent);
	EXPECT_FLOAT_EQ(call.rect.bottom, 20 + metrics.descent);
}

TEST(RecordingCanvasTest, KeepsTextUpToTheLengthAndCleansInvalidBytes)
{
	// Length counts bytes, and -1 reads to the terminator. Four bytes of "café" end between the
	// two bytes of é, and the lone first byte becomes one U+FFFD. Literals are split before "c"
	// because it would otherwise be read as another hex digit of the escape.
	struct Case
	{
		const char* text;
		int32 length;
		const char* recorded;
	} cases[] = {
	    {"Hello world", 5, "Hello"},
	    {"Hello", -1, "Hello"},
	    {"ab\xff"
	     "c",
	     -1,
	     "ab\xEF\xBF\xBD"
	     "c"},
	    {"caf\xC3\xA9", 4, "caf\xEF\xBF\xBD"}, // cut inside a sequence
	    {"", -1, ""},
	};
	for (const Case& c : cases) {
		RecordingCanvas canvas;
		canvas.DrawString(c.text, c.length, PointF{0, 10}, FontSpec(), kRed);
		EXPECT_EQ(canvas.Calls().at(0).text, c.recorded) << c.text;
	}
}

TEST(RecordingCanvasTest, PolygonWithoutPointsIsRecordedEmpty)
{
	RecordingCanvas canvas;
	// The count of 3 is ignored when the pointer is null, yet the call still takes its place in
	// the list.
	canvas.FillPolygon(nullptr, 3, kRed);
	ASSERT_EQ(canvas.Calls().size(), 1u);
	EXPECT_TRUE(canvas.Calls()[0].points.empty());
}

TEST(PixelBufferTest, ResizesToAPackedArgbBufferAndReadsPixels)
{
	PixelBuffer buffer;
	buffer.Resize(7, 3);
	EXPECT_EQ(buffer.width, 7);
	EXPECT_EQ(buffer.height, 3);
	// Stride is in bytes, 7 pixels of 4 bytes, while the vector counts whole pixels, 7 * 3 = 21.
	EXPECT_EQ(buffer.stride, 28);
	ASSERT_EQ(buffer.pixels.size(), 21u);
	buffer.pixels[2 * 7 + 6] = 0xFF123456;
	EXPECT_EQ(buffer.PixelAt(6, 2), 0xFF123456u);
	// Reads outside the buffer give 0. Column 7 of row 2 would be index 21, one past the last
	// pixel.
	EXPECT_EQ(buffer.PixelAt(7, 2), 0u);
	EXPECT_EQ(buffer.PixelAt(-1, 0), 0u);
	EXPECT_EQ(buffer.PixelAt(0, 3), 0u);

	// A negative width counts as 0, which leaves no pixels whatever the height.
	buffer.Resize(-4, 2);
	EXPECT_EQ(buffer.width, 0);
	EXPECT_TRUE(buffer.pixels.empty());
}

} // namespace
