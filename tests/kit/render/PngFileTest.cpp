// Snapshots are written as PNG files; reading one back with cairo gives the
// pixels that were written.

#include "render/Canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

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
	// The reason alone: the caller names the file.
	EXPECT_EQ(error, "No such file or directory");

	PixelBuffer empty;
	error.clear();
	EXPECT_EQ(WritePng(empty, TempPath("empty.png").c_str(), &error), B_BAD_VALUE);
	EXPECT_FALSE(error.empty());
	EXPECT_EQ(WritePng(buffer, nullptr), B_BAD_VALUE);
}

// A write that fails part way (the disk fills up; here the file size limit
// stops it) leaves the file it was to replace as it was, and no temporary
// file behind.
TEST(PngFileTest, FailedWriteKeepsTheOldFile)
{
	std::string folder = TempPath("full");
	std::filesystem::create_directories(folder);
	std::string path = folder + "/snapshot.png";
	{
		std::ofstream old(path);
		old << "the previous snapshot";
	}
	PixelBuffer buffer;
	buffer.Resize(400, 400);
	// Noise, so that the picture does not compress below the limit.
	uint32 seed = 12345;
	for (uint32& pixel : buffer.pixels) {
		seed = seed * 1103515245u + 12345u;
		pixel = seed | 0xFF000000u;
	}

	struct rlimit saved;
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
	auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
	struct rlimit small = saved;
	small.rlim_cur = 4096;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
	std::string error;
	status_t status = WritePng(buffer, path.c_str(), &error);
	setrlimit(RLIMIT_FSIZE, &saved);
	std::signal(SIGXFSZ, previousHandler);

	EXPECT_EQ(status, B_ERROR);
	EXPECT_EQ(error, "File too large");
	std::ifstream in(path);
	std::stringstream kept;
	kept << in.rdbuf();
	EXPECT_EQ(kept.str(), "the previous snapshot");
	int files = 0;
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		(void)entry;
		files++;
	}
	EXPECT_EQ(files, 1);
	std::filesystem::remove_all(folder);
}

// Only a regular file is ever renamed over: a link is followed and the
// file it names replaced, the link itself kept; a named pipe, a device node
// or a folder in the snapshot's place is refused and left as it was.
TEST(PngFileTest, WritesOnlyOverRegularFiles)
{
	namespace fs = std::filesystem;
	PixelBuffer buffer;
	buffer.Resize(4, 4);
	struct Case
	{
		const char* what;
		// Makes what lies at the snapshot's path, in the folder; false
		// when this run cannot make it.
		std::function<bool(const std::string& folder, const std::string& path)> make;
		status_t status;
		std::string error;
		// The file that then holds the picture ("" for none).
		std::string written;
	};
	const Case kCases[] = {
	    {"a link to a file",
	     [](const std::string& folder, const std::string& path) {
		     std::ofstream(folder + "/real.png") << "old";
		     fs::create_symlink("real.png", path);
		     return true;
	     },
	     B_OK, "", "real.png"},
	    {"a link to a link to nothing yet",
	     [](const std::string& folder, const std::string& path) {
		     fs::create_symlink(folder + "/hop", path);
		     fs::create_symlink("new.png", folder + "/hop");
		     return true;
	     },
	     B_OK, "", "new.png"},
	    {"a named pipe",
	     [](const std::string&, const std::string& path) {
		     return mkfifo(path.c_str(), 0600) == 0;
	     },
	     B_NOT_ALLOWED, "not a regular file", ""},
	    {"a link to a named pipe",
	     [](const std::string& folder, const std::string& path) {
		     fs::create_symlink("pipe", path);
		     return mkfifo((folder + "/pipe").c_str(), 0600) == 0;
	     },
	     B_NOT_ALLOWED, "not a regular file", ""},
	    {"a folder",
	     [](const std::string&, const std::string& path) { return fs::create_directory(path); },
	     B_NOT_ALLOWED, "is a folder", ""},
	    // Making a device node needs root.
	    {"a device node",
	     [](const std::string&, const std::string& path) {
		     return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
	     },
	     B_NOT_ALLOWED, "not a regular file", ""},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.what);
		std::string folder = TempPath("special");
		fs::remove_all(folder);
		fs::create_directories(folder);
		std::string path = folder + "/snapshot.png";
		if (!c.make(folder, path)) {
			std::printf("skipped: cannot make %s here\n", c.what);
			fs::remove_all(folder);
			continue;
		}
		const fs::file_type before = fs::symlink_status(path).type();
		std::string error;
		EXPECT_EQ(c.status, WritePng(buffer, path.c_str(), &error)) << error;
		EXPECT_EQ(c.error, error);
		// What lay at the path is still there, of the same kind.
		EXPECT_EQ(before, fs::symlink_status(path).type());
		if (!c.written.empty()) {
			cairo_surface_t* image =
			    cairo_image_surface_create_from_png((folder + "/" + c.written).c_str());
			EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(image));
			cairo_surface_destroy(image);
		}
		// No temporary file is left behind.
		for (const auto& entry : fs::directory_iterator(folder))
			EXPECT_EQ(std::string::npos, entry.path().string().find(".tmp-")) << entry.path();
		fs::remove_all(folder);
	}
}

} // namespace
