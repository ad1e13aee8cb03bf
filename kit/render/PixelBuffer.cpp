#include "render/Canvas.h"

#include <new>

namespace kit {

bool PixelBuffer::Resize(int32 newWidth, int32 newHeight)
{
	if (newWidth < 0)
		newWidth = 0;
	if (newHeight < 0)
		newHeight = 0;
	if (newWidth == width && newHeight == height)
		return true;
	// The old pixels go first, so that the new ones need not be had beside
	// them.
	std::vector<uint32>().swap(pixels);
	width = height = stride = 0;
	try {
		pixels.assign(size_t(newWidth) * size_t(newHeight), 0);
	} catch (const std::bad_alloc&) {
		return false;
	}
	width = newWidth;
	height = newHeight;
	// Four bytes a pixel and no padding: a valid CAIRO_FORMAT_ARGB32 stride
	// for every width, which lets cairo draw straight into this memory.
	stride = newWidth * 4;
	return true;
}

uint32 PixelBuffer::PixelAt(int32 x, int32 y) const
{
	if (x < 0 || y < 0 || x >= width || y >= height)
		return 0;
	return pixels[size_t(y) * size_t(stride / 4) + size_t(x)];
}

} // namespace kit
