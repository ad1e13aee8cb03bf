// The raster canvas, checked by its pixels: rectangles and straight lines
// cover exactly their pixels, the clip and the origin hold, and text is
// drawn at its size with the font asked for; an erase put off and text
// blended by the canvas itself give the pixels drawing at once through
// cairo gives.

#include "render/Canvas.h"

#include "AllocatedBytes.h"
#include "FontEngine.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace kit;

namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 128, 0, 255};
const uint32 kWhitePixel = 0xFFFFFFFF;
const uint32 kRedPixel = 0xFFFF0000;
const uint32 kGreenPixel = 0xFF008000;

class RasterCanvasTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fBuffer.Resize(64, 48);
		fCanvas = CreateRasterCanvas(fBuffer);
		ASSERT_NE(fCanvas, nullptr);
		fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
	}

	// Pixels darker than mid grey, and their bounding box.
	int32 DarkPixels(int32* left = nullptr, int32* top = nullptr, int32* right = nullptr,
	                 int32* bottom = nullptr) const
	{
		int32 count = 0, l = fBuffer.width, t = fBuffer.height, r = -1, b = -1;
		for (int32 y = 0; y < fBuffer.height; y++) {
			for (int32 x = 0; x < fBuffer.width; x++) {
				uint32 pixel = fBuffer.PixelAt(x, y);
				int32 luma = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
				if (luma < 3 * 128) {
					count++;
					l = std::min(l, x);
					t = std::min(t, y);
					r = std::max(r, x);
					b = std::max(b, y);
				}
			}
		}
		if (left != nullptr) {
			*left = l;
			*top = t;
			*right = r;
			*bottom = b;
		}
		return count;
	}

	int32 CountPixels(uint32 value) const
	{
		return int32(std::count(fBuffer.pixels.begin(), fBuffer.pixels.end(), value));
	}

	PixelBuffer fBuffer;
	std::unique_ptr<Canvas> fCanvas;
};

TEST_F(RasterCanvasTest, FillRectCoversExactlyItsInclusivePixels)
{
	struct Case
	{
		RectF rect;
		int32 pixels;
	} cases[] = {
	    {{10, 5, 19, 14}, 100}, {{0, 0, 0, 0}, 1},
	    {{3, 40, 62, 40}, 60},  {{60, 44, 70, 50}, 4 * 4}, // cut at the buffer's edge
	    {{20, 20, 10, 30}, 0},                             // invalid
	};
	for (const Case& c : cases) {
		fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
		fCanvas->FillRect(c.rect, kRed);
		EXPECT_EQ(CountPixels(kRedPixel), c.pixels);
		if (c.pixels > 0) {
			EXPECT_EQ(fBuffer.PixelAt(int32(c.rect.left), int32(c.rect.top)), kRedPixel);
			EXPECT_EQ(fBuffer.PixelAt(int32(c.rect.left) - 1, int32(c.rect.top)),
			          c.rect.left > 0 ? kWhitePixel : 0u);
		}
	}
	fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
	fCanvas->FillRect(RectF{10, 5, 19, 14}, kRed);
	EXPECT_EQ(fBuffer.PixelAt(19, 14), kRedPixel);
	EXPECT_EQ(fBuffer.PixelAt(20, 14), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(19, 15), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(9, 5), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(10, 4), kWhitePixel);
}

TEST_F(RasterCanvasTest, OnePixelLinesCoverOneColumnOrRowEndsIncluded)
{
	fCanvas->StrokeLine(PointF{10, 5}, PointF{10, 20}, kRed, 1);
	for (int32 y = 5; y <= 20; y++)
		EXPECT_EQ(fBuffer.PixelAt(10, y), kRedPixel) << y;
	EXPECT_EQ(CountPixels(kRedPixel), 16);
	EXPECT_EQ(fBuffer.PixelAt(9, 10), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(11, 10), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(10, 4), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(10, 21), kWhitePixel);

	fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
	fCanvas->StrokeLine(PointF{30, 7}, PointF{20, 7}, kRed, 1);
	EXPECT_EQ(CountPixels(kRedPixel), 11);
	EXPECT_EQ(fBuffer.PixelAt(20, 7), kRedPixel);
	EXPECT_EQ(fBuffer.PixelAt(30, 7), kRedPixel);
	EXPECT_EQ(fBuffer.PixelAt(25, 6), kWhitePixel);

	// A wider pen grows about the line: three columns centred on it.
	fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
	fCanvas->StrokeLine(PointF{40, 10}, PointF{40, 19}, kRed, 3);
	EXPECT_EQ(CountPixels(kRedPixel), 3 * 12);
	EXPECT_EQ(fBuffer.PixelAt(39, 15), kRedPixel);
	EXPECT_EQ(fBuffer.PixelAt(41, 15), kRedPixel);
	EXPECT_EQ(fBuffer.PixelAt(42, 15), kWhitePixel);
}

TEST_F(RasterCanvasTest, DiagonalLinesTouchBothEnds)
{
	fCanvas->StrokeLine(PointF{5, 5}, PointF{25, 25}, kBlack, 1);
	EXPECT_NE(fBuffer.PixelAt(5, 5), kWhitePixel);
	EXPECT_NE(fBuffer.PixelAt(15, 15), kWhitePixel);
	EXPECT_NE(fBuffer.PixelAt(25, 25), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(25, 5), kWhitePixel);
}

TEST_F(RasterCanvasTest, StrokeRectDrawsTheEdgePixelsOnly)
{
	fCanvas->StrokeRect(RectF{10, 10, 19, 19}, kRed, 1);
	EXPECT_EQ(CountPixels(kRedPixel), 36);
	for (int32 i = 10; i <= 19; i++) {
		EXPECT_EQ(fBuffer.PixelAt(i, 10), kRedPixel);
		EXPECT_EQ(fBuffer.PixelAt(i, 19), kRedPixel);
		EXPECT_EQ(fBuffer.PixelAt(10, i), kRedPixel);
		EXPECT_EQ(fBuffer.PixelAt(19, i), kRedPixel);
	}
	EXPECT_EQ(fBuffer.PixelAt(11, 11), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(9, 10), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(20, 19), kWhitePixel);

	// A translucent outline is applied once at the corners too.
	fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
	fCanvas->StrokeRect(RectF{30, 30, 39, 39}, Rgba{0, 0, 0, 128}, 2);
	uint32 corner = fBuffer.PixelAt(30, 30), edge = fBuffer.PixelAt(35, 31);
	EXPECT_EQ(corner, edge);
	EXPECT_NE(edge, kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(32, 32), kWhitePixel);
}

TEST_F(RasterCanvasTest, ClipLimitsDrawingAndTheOriginOffsetsIt)
{
	fCanvas->SetClip(RectF{10, 10, 19, 19});
	fCanvas->FillRect(RectF{0, 0, 63, 47}, kRed);
	EXPECT_EQ(CountPixels(kRedPixel), 100);
	EXPECT_EQ(fBuffer.PixelAt(10, 10), kRedPixel);
	EXPECT_EQ(fBuffer.PixelAt(9, 10), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(20, 19), kWhitePixel);

	// The clip stays in canvas coordinates when the origin moves.
	fCanvas->SetOrigin(PointF{15, 15});
	fCanvas->FillRect(RectF{0, 0, 20, 20}, kGreen);
	EXPECT_EQ(CountPixels(kGreenPixel), 25);
	EXPECT_EQ(fBuffer.PixelAt(15, 15), kGreenPixel);
	EXPECT_EQ(fBuffer.PixelAt(14, 15), kRedPixel);

	// An invalid clip draws nothing; clearing it draws everywhere.
	fCanvas->SetClip(RectF());
	fCanvas->FillRect(RectF{-15, -15, 48, 32}, kGreen);
	EXPECT_EQ(CountPixels(kGreenPixel), 25);
	fCanvas->ClearClip();
	fCanvas->SetOrigin(PointF{0, 0});
	fCanvas->FillRect(RectF{0, 0, 63, 47}, kGreen);
	EXPECT_EQ(CountPixels(kGreenPixel), 64 * 48);
}

// Text keeps to the clip as every other drawing does, whatever text was
// drawn before it with another clip.
TEST_F(RasterCanvasTest, ClipLimitsText)
{
	FontSpec font;
	const char* text = "\xC3\x9C\xC3\x85\xC3\x89 gj"; // ÜÅÉ gj
	for (float baseline : {16.0f, 20.0f, 12.0f}) {
		SCOPED_TRACE(baseline);
		fCanvas->ClearClip();
		fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
		fCanvas->SetClip(RectF{0, 30, 63, 47});
		fCanvas->DrawString(text, -1, PointF{2, 40}, font, kBlack);
		fCanvas->SetClip(RectF{0, 8, 63, 47});
		fCanvas->DrawString(text, -1, PointF{2, baseline}, font, kBlack);
		for (int32 y = 0; y < 8; y++) {
			for (int32 x = 0; x < 64; x++)
				EXPECT_EQ(fBuffer.PixelAt(x, y), kWhitePixel) << x << ", " << y;
		}
	}
}

// A row's label of hundreds of thousands of characters (a hostile title
// tag) draws its visible start exactly as its first words alone draw, and
// laying it out costs what shows, not what the label holds: laid out whole
// and cached, a 4 MB label took over half a gigabyte and seconds, and past
// 700,000 characters it drew as a garbled band.
TEST(HugeTextTest, ALongLabelDrawsItsVisibleStartAndIsNotKept)
{
	std::string words;
	while (words.size() < 4096)
		words += "Name " + std::to_string(words.size()) + " \xC3\xA9t\xC3\xA9 ";
	PixelBuffer expected;
	expected.Resize(400, 20);
	auto canvas = CreateRasterCanvas(expected);
	canvas->FillRect(RectF{0, 0, 399, 19}, kWhite);
	// Its first words alone, wider than the row, laid out whole.
	std::string start = words.substr(0, words.rfind(' ', 300));
	canvas->DrawString(start.c_str(), -1, PointF{3, 14}, FontSpec(), kBlack);

	size_t before = qmtest::AllocatedBytes();
	for (size_t size : {size_t(700000), size_t(1) << 20, size_t(4) << 20}) {
		SCOPED_TRACE(size);
		std::string label = words;
		while (label.size() < size)
			label += label.substr(0, std::min(label.size(), size - label.size()));
		PixelBuffer buffer;
		buffer.Resize(400, 20);
		auto drawn = CreateRasterCanvas(buffer);
		drawn->FillRect(RectF{0, 0, 399, 19}, kWhite);
		drawn->DrawString(label.c_str(), int32(label.size()), PointF{3, 14}, FontSpec(), kBlack);
		EXPECT_TRUE(buffer.pixels == expected.pixels);
	}
	EXPECT_LT(qmtest::AllocatedBytes(), before + (size_t(64) << 20));
}

// Names in any script show their glyphs: fontconfig's fallback finds a font
// for each, so none is drawn as the box that stands for a missing glyph. A
// box is told by its outline: the edges of its ink, dark from end to end.
TEST(TextCoverageTest, EveryScriptShowsGlyphsNotBoxes)
{
	auto draw = [](const char* text) {
		PixelBuffer buffer;
		buffer.Resize(40, 32);
		std::unique_ptr<Canvas> canvas = CreateRasterCanvas(buffer);
		canvas->FillRect(RectF{0, 0, 39, 31}, kWhite);
		canvas->DrawString(text, -1, PointF{8, 22}, FontSpec(), kBlack);
		return buffer;
	};
	auto dark = [](const PixelBuffer& buffer, int32 x, int32 y) {
		return (buffer.PixelAt(x, y) & 0xFF) < 230;
	};
	// How much of the ink's outermost rows and columns is inked (a box is
	// drawn in light grey).
	auto edgeCover = [&](const PixelBuffer& buffer) {
		int32 left = buffer.width, top = buffer.height, right = -1, bottom = -1;
		for (int32 y = 0; y < buffer.height; y++) {
			for (int32 x = 0; x < buffer.width; x++) {
				if (dark(buffer, x, y)) {
					left = std::min(left, x);
					top = std::min(top, y);
					right = std::max(right, x);
					bottom = std::max(bottom, y);
				}
			}
		}
		if (right < 0)
			return 0.0;
		int32 edge = 0, covered = 0;
		for (int32 x = left; x <= right; x++) {
			covered += dark(buffer, x, top) + dark(buffer, x, bottom);
			edge += 2;
		}
		for (int32 y = top; y <= bottom; y++) {
			covered += dark(buffer, left, y) + dark(buffer, right, y);
			edge += 2;
		}
		return double(covered) / edge;
	};
	// Unassigned code points: boxes, as the check must see them.
	for (const char* missing : {"\xCD\xB8", "\xF0\xAF\xBF\xBF"}) {
		SCOPED_TRACE(missing);
		EXPECT_GT(edgeCover(draw(missing)), 0.9);
	}
	const char* const samples[] = {
	    "\xC3\x85",         // Å, accented Latin
	    "\xC5\x92",         // Œ
	    "\xCE\xA8",         // Ψ, Greek
	    "\xD0\x96",         // Ж, Cyrillic
	    "\xE6\xBC\xA2",     // 漢, CJK ideograph
	    "\xE3\x81\x8B",     // か, kana
	    "\xED\x95\x9C",     // 한, Hangul
	    "\xE2\x99\xAA",     // ♪, symbols
	    "\xE2\x98\x85",     // ★
	    "\xF0\x9F\x8E\xB5", // 🎵, emoji
	    "\xF0\x9F\x98\x80", // 😀
	};
	for (const char* sample : samples) {
		SCOPED_TRACE(sample);
		const PixelBuffer pixels = draw(sample);
		EXPECT_LT(edgeCover(pixels), 0.75);
	}
}

TEST_F(RasterCanvasTest, EllipsesAndPolygonsFillTheirInside)
{
	fCanvas->FillEllipse(RectF{10, 10, 29, 29}, kRed);
	EXPECT_EQ(fBuffer.PixelAt(20, 20), kRedPixel);
	EXPECT_EQ(fBuffer.PixelAt(10, 10), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(29, 29), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(19, 11), kRedPixel);
	EXPECT_NE(fBuffer.PixelAt(19, 10), kWhitePixel);
	EXPECT_EQ(fBuffer.PixelAt(19, 9), kWhitePixel);

	fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
	PointF square[] = {{40, 10}, {49, 10}, {49, 19}, {40, 19}};
	fCanvas->FillPolygon(square, 4, kRed);
	EXPECT_EQ(CountPixels(kRedPixel), 100);
	EXPECT_EQ(fBuffer.PixelAt(50, 15), kWhitePixel);
}

TEST_F(RasterCanvasTest, TextIsDrawnInItsBoxAboveTheBaseline)
{
	FontSpec font;
	const char* text = "Hello";
	fCanvas->DrawString(text, -1, PointF{8, 30}, font, kBlack);
	int32 left, top, right, bottom;
	int32 dark = DarkPixels(&left, &top, &right, &bottom);
	EXPECT_GT(dark, 20);
	FontMetrics metrics = GetFontMetrics(font);
	EXPECT_GE(left, 8);
	EXPECT_LE(right, 8 + int32(StringWidth(font, text)));
	EXPECT_GE(top, 30 - int32(metrics.ascent) - 1);
	// "Hello" has no descender: its ink ends on the baseline.
	EXPECT_EQ(bottom, 29);
}

TEST_F(RasterCanvasTest, TwelvePointTextIsTwelvePixelsHigh)
{
	// DejaVu's capitals are 0.73 em high: 8.75 pixels at 12 pixels an em.
	struct Case
	{
		float size;
		int32 minimum, maximum;
	} cases[] = {{12, 8, 10}, {24, 17, 19}};
	for (const Case& c : cases) {
		fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
		FontSpec font;
		font.size = c.size;
		fCanvas->DrawString("H", -1, PointF{10, 40}, font, kBlack);
		int32 left, top, right, bottom;
		ASSERT_GT(DarkPixels(&left, &top, &right, &bottom), 0);
		EXPECT_GE(bottom - top + 1, c.minimum) << c.size;
		EXPECT_LE(bottom - top + 1, c.maximum) << c.size;
	}
}

TEST_F(RasterCanvasTest, BoldTextIsDarkerAndWider)
{
	FontSpec plain, bold;
	bold.style = "Bold";
	fCanvas->DrawString("Mix", -1, PointF{2, 20}, plain, kBlack);
	int32 plainLeft, plainTop, plainRight, plainBottom;
	int32 plainDark = DarkPixels(&plainLeft, &plainTop, &plainRight, &plainBottom);
	fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
	fCanvas->DrawString("Mix", -1, PointF{2, 20}, bold, kBlack);
	int32 boldLeft, boldTop, boldRight, boldBottom;
	int32 boldDark = DarkPixels(&boldLeft, &boldTop, &boldRight, &boldBottom);
	EXPECT_GT(boldDark, plainDark);
	EXPECT_GT(boldRight, plainRight);
}

TEST_F(RasterCanvasTest, DrawsInvalidAndForeignTextWithoutHarm)
{
	const char* texts[] = {"\xff\xfe", "\xE6\x97\xA5\xE6\x9C\xAC", "a\xC3", "\xF0\x9F\x8E\xB5"};
	for (const char* text : texts) {
		fCanvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
		fCanvas->DrawString(text, -1, PointF{4, 30}, FontSpec(), kBlack);
		EXPECT_GT(DarkPixels(), 0) << text;
	}
	fCanvas->DrawString(nullptr, 5, PointF{4, 30}, FontSpec(), kBlack);
}

TEST_F(RasterCanvasTest, FollowsTheBufferWhenItIsResized)
{
	fBuffer.Resize(100, 80);
	fCanvas->FillRect(RectF{90, 70, 99, 79}, kRed);
	EXPECT_EQ(CountPixels(kRedPixel), 100);
	EXPECT_EQ(fBuffer.PixelAt(99, 79), kRedPixel);
	fBuffer.Resize(0, 0);
	fCanvas->FillRect(RectF{0, 0, 10, 10}, kRed);
	EXPECT_TRUE(fBuffer.pixels.empty());
}

} // namespace

// An erase put off, and partly left out under the opaque fills that cover
// it, ends in the same pixels as a fill drawn at once, whatever is drawn
// over it, across it or beside it before the canvas is flushed.
TEST(EraseTest, AnEraseLeftForLaterEndsAsAnImmediateFill)
{
	const Rgba kGrey{216, 216, 216, 255};
	const FontSpec font;
	using Erase = std::function<void(Canvas&, RectF, Rgba)>;
	struct Case
	{
		const char* name;
		std::function<void(Canvas&, const Erase&)> draw;
	} cases[] = {
	    {"nothing over it",
	     [](Canvas& c, const Erase& erase) {
		     erase(c, {4, 4, 59, 43}, kRed);
	     }},
	    {"rows from the top with text reaching into the next",
	     [&](Canvas& c, const Erase& erase) {
		     erase(c, {0, 0, 63, 47}, kWhite);
		     for (float top = 0; top < 30; top += 13) {
			     c.FillRect({0, top, 63, top + 12}, top == 13 ? kGreen : kWhite);
			     c.DrawString("gypsy \xC3\x89", -1, {2, top + 11}, font, kBlack);
		     }
	     }},
	    {"a parent's erase around its child's",
	     [&](Canvas& c, const Erase& erase) {
		     erase(c, {0, 0, 63, 47}, kGrey);
		     erase(c, {8, 8, 40, 30}, kWhite);
		     c.FillRect({8, 8, 40, 14}, kRed);
		     c.DrawString("Ag", -1, {10, 26}, font, kBlack);
	     }},
	    {"the parent's erase beside its child's",
	     [&](Canvas& c, const Erase& erase) {
		     erase(c, {0, 0, 63, 47}, kGrey);
		     erase(c, {0, 0, 50, 47}, kWhite);
		     c.FillRect({0, 40, 50, 47}, kGreen);
	     }},
	    {"translucent and anti-aliased drawing across it",
	     [&](Canvas& c, const Erase& erase) {
		     erase(c, {0, 0, 63, 47}, kWhite);
		     c.FillRect({10, 10, 30, 30}, Rgba{0, 0, 255, 100});
		     erase(c, {20, 0, 63, 47}, kGrey);
		     c.StrokeLine({0, 0}, {63, 47}, kRed, 1);
		     erase(c, {0, 20, 63, 47}, kWhite);
		     c.DrawString("Translucent", -1, {1, 35}, font, Rgba{0, 0, 0, 128});
		     erase(c, {0, 0, 30, 47}, kGreen);
		     PointF triangle[] = {{5, 5}, {25, 10}, {10, 40}};
		     c.FillPolygon(triangle, 3, kBlack);
	     }},
	    {"fills from the bottom and the sides, under other clips",
	     [&](Canvas& c, const Erase& erase) {
		     c.SetClip({2, 2, 60, 45});
		     erase(c, {0, 0, 63, 47}, kGreen);
		     c.SetClip({0, 30, 63, 47});
		     c.FillRect({0, 0, 63, 47}, kWhite);
		     c.ClearClip();
		     c.FillRect({0, 0, 5, 47}, kRed);
		     c.FillRect({58, 0, 63, 47}, kRed);
		     c.StrokeRect({20, 10, 40, 20}, kBlack, 1);
		     c.FillRect({25, 0, 30, 5}, kWhite);
	     }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		PixelBuffer expected, erased;
		for (PixelBuffer* buffer : {&expected, &erased}) {
			buffer->Resize(64, 48);
			std::fill(buffer->pixels.begin(), buffer->pixels.end(), 0xFF102030u);
		}
		auto immediate = CreateRasterCanvas(expected);
		c.draw(*immediate, [](Canvas& canvas, RectF r, Rgba color) { canvas.FillRect(r, color); });
		auto later = CreateRasterCanvas(erased);
		c.draw(*later, [](Canvas& canvas, RectF r, Rgba color) { canvas.EraseRect(r, color); });
		later->Flush();
		EXPECT_TRUE(erased.pixels == expected.pixels);
	}
}

// The canvas applies an opaque colour through a text's coverage itself;
// its pixels are those cairo composites from the same coverage, over any
// background, within any clip, at either density.
TEST(TextBlendTest, OpaqueTextGivesCairosPixels)
{
	struct Case
	{
		const char* text;
		Rgba color;
		int32 scale;
		RectF clip;
	} cases[] = {
	    {"Brass Lantern - Song 50000", kBlack, 1, {0, 0, 199, 39}},
	    {"\u00DCn\u00EFc\u00F6d\u00E9 gypsy \u65E5\u672C", kRed, 1, {5, 12, 150, 30}},
	    {"Zither Finale", Rgba{40, 90, 200, 255}, 2, {0, 0, 199, 39}},
	    {"Clipped through", kBlack, 2, {13, 15, 71, 26}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		PixelBuffer drawn, composited;
		for (PixelBuffer* buffer : {&drawn, &composited}) {
			buffer->scale = c.scale;
			buffer->Resize(200 * c.scale, 40 * c.scale);
			// Every pixel differs from its neighbours, so each blend of a
			// partly covered pixel shows.
			for (size_t i = 0; i < buffer->pixels.size(); i++)
				buffer->pixels[i] = 0xFF000000u | uint32(i * 2654435761u & 0xFFFFFF);
		}
		FontSpec font;
		const PointF baseline{3, 25};
		auto canvas = CreateRasterCanvas(drawn);
		canvas->SetClip(c.clip);
		canvas->DrawString(c.text, -1, baseline, font, c.color);

		cairo_surface_t* surface = cairo_image_surface_create_for_data(
		    reinterpret_cast<unsigned char*>(composited.pixels.data()), CAIRO_FORMAT_ARGB32,
		    composited.width, composited.height, composited.stride);
		cairo_t* cairo = cairo_create(surface);
		cairo_scale(cairo, c.scale, c.scale);
		cairo_rectangle(cairo, c.clip.left, c.clip.top, c.clip.right - c.clip.left + 1,
		                c.clip.bottom - c.clip.top + 1);
		cairo_clip(cairo);
		FontEngine::Default().Draw(cairo, c.text, -1, baseline, font, c.color, c.scale);
		cairo_destroy(cairo);
		cairo_surface_destroy(surface);

		int32 differing = 0;
		for (size_t i = 0; i < drawn.pixels.size(); i++)
			differing += drawn.pixels[i] != composited.pixels[i];
		EXPECT_EQ(differing, 0);
	}
}

// Paging through hundreds of distinct labels at a high scale keeps the
// text cache within its budget of bytes, coverage images included: counted
// by lines and text alone, it kept a thousand images of a row each, over
// 200 MB at scale 4 and gigabytes at scale 16.
TEST(HugeTextTest, TheTextCacheIsBoundedByBytesAtEveryScale)
{
	for (int32 scale : {1, 4, 16}) {
		SCOPED_TRACE(scale);
		PixelBuffer buffer;
		buffer.scale = scale;
		buffer.Resize(1000 * scale, 20 * scale);
		auto canvas = CreateRasterCanvas(buffer);
		const size_t before = qmtest::AllocatedBytes();
		size_t most = 0;
		for (int32 row = 0; row < 600; row++) {
			std::string label =
			    "Row " + std::to_string(row) + " of a scale " + std::to_string(scale) + " page: ";
			while (label.size() < 120)
				label += "words " + std::to_string(label.size()) + " ";
			canvas->DrawString(label.c_str(), -1, PointF{3, 14}, FontSpec(), kBlack);
			most = std::max(most, qmtest::AllocatedBytes());
		}
		EXPECT_LT(most, before + (size_t(40) << 20));
	}
}

// Coordinates far past any canvas (a scrolled view's, or a hostile one's)
// draw what of them shows, and nothing outside the clip: cut to the canvas's
// reach before cairo sees them, a clip edge near 1e30 no longer lets pixels
// escape, nor does an ellipse that size take seconds.
TEST(FarCoordinatesTest, DrawWhatShowsWithinTheClip)
{
	const float kFar = 1e30f;
	struct Case
	{
		const char* what;
		RectF clip;
		std::function<void(Canvas&)> draw;
		// Dark pixels expected at these, white at those.
		std::vector<std::pair<int32, int32>> black, white;
	};
	const Case kCases[] = {
	    {"an ellipse holding the canvas",
	     RectF{0, 10, 63, 20},
	     [=](Canvas& c) {
		     c.FillEllipse(RectF{-kFar, -kFar, kFar, kFar}, kBlack);
	     },
	     {{0, 10}, {63, 20}, {30, 15}},
	     {{30, 9}, {30, 21}}},
	    {"an ellipse beside the canvas",
	     RectF{0, 0, 63, 47},
	     [=](Canvas& c) {
		     c.FillEllipse(RectF{100, -kFar, kFar, kFar}, kBlack);
	     },
	     {},
	     {{63, 20}, {0, 0}}},
	    {"a clip reaching near 1e30",
	     RectF{-kFar, 10, kFar, 20},
	     [=](Canvas& c) {
		     c.FillEllipse(RectF{-10, -10, 100, 100}, kBlack);
		     c.FillPolygon(std::vector<PointF>{{-5, -5}, {70, -5}, {70, 60}}.data(), 3, kBlack);
		     c.StrokeLine(PointF{0, 0}, PointF{63, 47}, kBlack, 3);
	     },
	     {{30, 15}},
	     {{30, 9}, {30, 21}, {60, 5}, {60, 30}}},
	    // Far, but not so far that a float cannot say where the line is.
	    {"a line between far points",
	     RectF{0, 0, 63, 47},
	     [=](Canvas& c) {
		     c.StrokeLine(PointF{-1e9, -1e9}, PointF{1e9, 1e9}, kBlack, 1);
	     },
	     {{5, 5}, {40, 40}},
	     {{5, 30}, {40, 10}}},
	    {"a polygon with far vertices",
	     RectF{0, 0, 63, 47},
	     [=](Canvas& c) {
		     c.FillPolygon(std::vector<PointF>{{0, 0}, {kFar, 0}, {0, kFar}}.data(), 3, kBlack);
	     },
	     {{10, 10}, {60, 1}, {1, 45}},
	     {}},
	    {"a polygon with a vertex at no place",
	     RectF{0, 0, 63, 47},
	     [=](Canvas& c) {
		     c.FillPolygon(std::vector<PointF>{{0, 0}, {NAN, 5}, {40, 0}, {0, 40}}.data(), 4,
		                   kBlack);
		     // The canvas still draws afterwards.
		     c.FillRect(RectF{60, 40, 63, 47}, kBlack);
	     },
	     {{5, 5}, {62, 45}},
	     {{50, 30}}},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.what);
		PixelBuffer buffer;
		buffer.Resize(64, 48);
		auto canvas = CreateRasterCanvas(buffer);
		canvas->FillRect(RectF{0, 0, 63, 47}, kWhite);
		canvas->SetClip(c.clip);
		c.draw(*canvas);
		canvas->Flush();
		for (const auto& [x, y] : c.black) {
			const uint32 pixel = buffer.PixelAt(x, y);
			EXPECT_LT(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF), 3u * 128)
			    << x << ", " << y;
		}
		for (const auto& [x, y] : c.white)
			EXPECT_EQ(kWhitePixel, buffer.PixelAt(x, y)) << x << ", " << y;
	}
}
