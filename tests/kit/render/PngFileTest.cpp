// Snapshots are written as PNG files; reading one back with cairo gives the
// pixels that were written.

#include "render/Canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace kit;

namespace {

std::string TempPath(const char* name)
{
	return std::string(testing::TempDir()) + "qm-" + std::to_string(getpid()) + "-" + name;
}

TEST(PngFileTest, WritesPixelsThatReadBackUnchanged)
{
	PixelBuffer buffer;
	buffer.Resize(37, 21);
	auto canvas = CreateRasterCanvas(buffer);
	ASSERT_NE(canvas, nullptr);
	canvas->FillRect(RectF{0, 0, 36, 20}, Rgba{216, 216, 216, 255});
	canvas->FillRect(RectF{3, 4, 12, 9}, Rgba{255, 203, 0, 255});
	canvas->StrokeLine(PointF{0, 20}, PointF{36, 0}, Rgba{0, 0, 229, 255}, 1);
	canvas->DrawString("PNG", -1, PointF{14, 17}, FontSpec(), Rgba{0, 0, 0, 255});

	std::string path = TempPath("roundtrip.png");
	std::string error;
	ASSERT_EQ(WritePng(buffer, path.c_str(), &error), B_OK) << error;

	cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
	ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
	ASSERT_EQ(cairo_image_surface_get_width(image), 37);
	ASSERT_EQ(cairo_image_surface_get_height(image), 21);
	const unsigned char* data = cairo_image_surface_get_data(image);
	int stride = cairo_image_surface_get_stride(image);
	int32 differences = 0;
	for (int32 y = 0; y < 21; y++) {
		const uint32* row = reinterpret_cast<const uint32*>(data + y * stride);
		for (int32 x = 0; x < 37; x++) {
			if (row[x] != buffer.PixelAt(x, y))
				differences++;
		}
	}
	EXPECT_EQ(differences, 0);
	cairo_surface_destroy(image);
	remove(path.c_str());
}

TEST(PngFileTest, ReportsWhatCannotBeWritten)
{
	PixelBuffer buffer;
	buffer.Resize(4, 4);
	std::string error;
	EXPECT_EQ(WritePng(buffer, "/nonexistent-directory/x.png", &error), B_ERROR);
	EXPECT_NE(error.find("/nonexistent-directory/x.png"), std::string::npos) << error;

	PixelBuffer empty;
	error.clear();
	EXPECT_EQ(WritePng(empty, TempPath("empty.png").c_str(), &error), B_BAD_VALUE);
	EXPECT_FALSE(error.empty());
	EXPECT_EQ(WritePng(buffer, nullptr), B_BAD_VALUE);
}

} // namespace
