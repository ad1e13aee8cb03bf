// PNG output of pixel buffers through cairo's PNG writer.

#include "render/Canvas.h"

#include <cairo.h>

namespace kit {

status_t WritePng(const PixelBuffer& buffer, const char* path, std::string* error)
{
	auto fail = [error](const std::string& message, status_t status) {
		if (error != nullptr)
			*error = message;
		return status;
	};
	if (path == nullptr || *path == '\0')
		return fail("no file name given", B_BAD_VALUE);
	if (buffer.width <= 0 || buffer.height <= 0)
		return fail("the image is empty", B_BAD_VALUE);

	// cairo only reads the pixels while writing, so pointing a surface at
	// the const buffer is safe.
	cairo_surface_t* surface = cairo_image_surface_create_for_data(
	    reinterpret_cast<unsigned char*>(const_cast<uint32*>(buffer.pixels.data())),
	    CAIRO_FORMAT_ARGB32, buffer.width, buffer.height, buffer.stride);
	cairo_status_t status = cairo_surface_status(surface);
	if (status == CAIRO_STATUS_SUCCESS)
		status = cairo_surface_write_to_png(surface, path);
	cairo_surface_destroy(surface);
	if (status != CAIRO_STATUS_SUCCESS)
		return fail(std::string("cannot write ") + path + ": " + cairo_status_to_string(status),
		            B_ERROR);
	return B_OK;
}

} // namespace kit
