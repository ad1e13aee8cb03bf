#ifndef HOST_PLUGIN_DESCRIPTOR_H
#define HOST_PLUGIN_DESCRIPTOR_H

#include "StaticCheck.h"

#include <SupportDefs.h>

#include <cstddef>

struct plugin_info;
class HostStreamReader;
struct plugin_instance_ops;

enum
{
	PLUGIN_DESCRIPTOR_MAGIC = 'face',
	PLUGIN_INSTANCE_MAGIC = 'filt',
	PLUGIN_LAYOUT_VERSION = 4
};

// create_fn(instance_out, text, text, value, info, reader): makes one
// instance, stores it through instance_out and returns the instance's
// operations record.
typedef plugin_instance_ops* (*plugin_create_fn)(void** instance, const char* text1,
                                                 const char* text2, uint32 value, plugin_info* info,
                                                 HostStreamReader* reader);
// destroy_fn(unused, instance).
typedef void (*plugin_destroy_fn)(void* unused, void* instance);
typedef void (*plugin_about_fn)(void);
typedef void (*plugin_configure_fn)(void);

// The record an add-on image describes each of its plug-ins with; eleven
// 32-bit words on the platform.
struct plugin_descriptor
{
	uint32 magic;          // PLUGIN_DESCRIPTOR_MAGIC
	uint32 layout_version; // PLUGIN_LAYOUT_VERSION
	const char* id;
	uint32 version;
	uint32 flags;
	const char* name;
	const char* about_text;
	plugin_about_fn about_fn;
	plugin_configure_fn configure_fn;
	plugin_create_fn create_fn;
	plugin_destroy_fn destroy_fn;
};

// The per-instance operations record create_fn returns.
struct plugin_instance_ops
{
	uint32 magic;          // PLUGIN_INSTANCE_MAGIC
	uint32 layout_version; // PLUGIN_LAYOUT_VERSION
	void* op_1;
	void* op_2;
	void* op_3;
	void* op_4;
};

#if defined(__i386__)
HOST_STATIC_CHECK(sizeof(plugin_descriptor) == 44, plugin_descriptor_is_44_bytes_on_x86);
HOST_STATIC_CHECK(offsetof(plugin_descriptor, destroy_fn) == 40, destroy_fn_is_the_eleventh_word);
HOST_STATIC_CHECK(sizeof(plugin_instance_ops) == 24, plugin_instance_ops_is_24_bytes_on_x86);
#endif

// The one symbol the host looks up in an add-on image, by this plain name:
// a NULL-terminated array of descriptor pointers.
typedef plugin_descriptor** (*get_plugin_list_fn)(void);
#define PLUGIN_LIST_SYMBOL "get_plugin_list"
extern "C" plugin_descriptor** get_plugin_list(void);

#endif
