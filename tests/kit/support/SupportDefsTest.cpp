// Types and codes: the platform's sizes, error codes and four-character codes.

#include <AppDefs.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SupportDefs, TypesHaveThePlatformsSizes)
{
	EXPECT_EQ(sizeof(int8), 1u);
	EXPECT_EQ(sizeof(int16), 2u);
	EXPECT_EQ(sizeof(int32), 4u);
	EXPECT_EQ(sizeof(int64), 8u);
	EXPECT_EQ(sizeof(status_t), 4u);
	EXPECT_EQ(sizeof(bigtime_t), 8u);
	EXPECT_EQ(min_c(3, -2), -2);
	EXPECT_EQ(max_c(3, -2), 3);
}

TEST(SupportDefs, ErrorsAreNegativeAndDistinct)
{
	const status_t errors[] = {
	    B_ERROR,       B_NO_MEMORY,       B_BAD_VALUE,    B_NAME_NOT_FOUND,    B_BAD_INDEX,
	    B_BAD_TYPE,    B_TIMED_OUT,       B_WOULD_BLOCK,  B_MISMATCHED_VALUES, B_BAD_PORT_ID,
	    B_BAD_HANDLER, B_BAD_THREAD_ID,   B_BAD_SEM_ID,   B_ENTRY_NOT_FOUND,   B_NOT_SUPPORTED,
	    B_BAD_REPLY,   B_DUPLICATE_REPLY, B_BAD_IMAGE_ID, B_ALREADY_RUNNING,   B_NO_INIT};
	std::set<status_t> seen;
	for (status_t error : errors) {
		EXPECT_LT(error, 0) << error;
		EXPECT_TRUE(seen.insert(error).second) << "duplicate " << error;
	}
	EXPECT_EQ(B_OK, 0);
	EXPECT_EQ(B_ERROR, -1);
}

TEST(SupportDefs, FourCharacterCodesPutTheFirstCharacterHighest)
{
	EXPECT_EQ(uint32('runr'), 0x72756E72u);
	EXPECT_EQ(uint32(B_INT32_TYPE), 0x4C4F4E47u);     // 'LONG'
	EXPECT_EQ(uint32(B_STRING_TYPE), 0x43535452u);    // 'CSTR'
	EXPECT_EQ(uint32(B_QUIT_REQUESTED), 0x5F515251u); // '_QRQ'
}

} // namespace
