#ifndef _IMAGE_H
#define _IMAGE_H

// Add-on images: shared objects loaded at run time. An add-on resolves its
// references to the kit and to the loading application from the process
// (the application exports its symbols for that), as add-ons link against
// their host on the platform; its own symbols stay private to it, so two
// add-ons may define the same names.
//
// Threads: every function may be called from any thread.

#include <OS.h>
#include <SupportDefs.h>

typedef int32 image_id;

enum
{
	B_SYMBOL_TYPE_DATA = 0x1,
	B_SYMBOL_TYPE_TEXT = 0x2,
	B_SYMBOL_TYPE_ANY = 0x5
};

// A positive image id, or a negative error when the file cannot be loaded
// (B_ENTRY_NOT_FOUND when it does not exist, B_ERROR otherwise).
image_id load_add_on(const char* path);
// B_OK, or B_BAD_IMAGE_ID when the id names no loaded add-on.
status_t unload_add_on(image_id image);
// Looks a symbol up by its plain name: B_OK and *location, B_BAD_IMAGE_ID, or
// B_ENTRY_NOT_FOUND when the image has no such symbol (or B_BAD_VALUE for a
// bad argument). The symbol type is accepted for compatibility: a shared
// object does not say whether a name is code or data.
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);

#endif
