#ifndef HOST_FILE_INFO_H
#define HOST_FILE_INFO_H

#include "StaticCheck.h"

#include <SupportDefs.h>

#include <cstddef>

// What the host knows of one playlist entry's audio, filled by
// PrivatePlaylist::GetInfo. Its layout is fixed by the host: add-ons read
// the rate at byte 768 and the frame count at byte 784.
struct file_info
{
	char name[256];
	char path[512];
	float rate; // frames per second; 0 when unknown
	int32 channels;
	int32 sample_bits;
	int32 format;
	uint32 frame_count; // frames in the entry; 0 when unknown
	uint32 flags;
	int64 size; // bytes on disk; 0 for virtual entries
	char reserved[32];
};

HOST_STATIC_CHECK(offsetof(file_info, rate) == 768, file_info_rate_is_at_byte_768);
HOST_STATIC_CHECK(offsetof(file_info, frame_count) == 784, file_info_frame_count_is_at_byte_784);

#endif
