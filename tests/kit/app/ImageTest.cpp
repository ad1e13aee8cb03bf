// Add-on images: loading, symbol lookup against the loading executable, and
// the loader's error text.

#include <image.h>

#include "app/AddOnImage.h"

#include <gtest/gtest.h>

#include <string>

extern "C" __attribute__((visibility("default"))) int qm_test_host_value(void)
{
	return 41;
}

namespace {

TEST(Image, AnAddOnResolvesTheExecutablesSymbols)
{
	image_id image = load_add_on(QM_TEST_ADD_ON);
	ASSERT_GT(image, 0) << kit::AddOnLastError();
	EXPECT_STREQ(kit::AddOnLastError(), "");

	int (*function)(void) = NULL;
	ASSERT_EQ(get_image_symbol(image, "qm_test_add_on_value", B_SYMBOL_TYPE_TEXT,
	                           reinterpret_cast<void**>(&function)),
	          B_OK);
	EXPECT_EQ(function(), 42);
	int* data = NULL;
	ASSERT_EQ(get_image_symbol(image, "qm_test_add_on_data", B_SYMBOL_TYPE_DATA,
	                           reinterpret_cast<void**>(&data)),
	          B_OK);
	EXPECT_EQ(*data, 5);

	void* missing = &image;
	EXPECT_EQ(get_image_symbol(image, "no_such_symbol", B_SYMBOL_TYPE_ANY, &missing),
	          B_ENTRY_NOT_FOUND);
	EXPECT_EQ(missing, &image);
	EXPECT_NE(std::string(kit::AddOnLastError()).find("no_such_symbol"), std::string::npos);

	EXPECT_EQ(unload_add_on(image), B_OK);
	EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
	EXPECT_EQ(get_image_symbol(image, "qm_test_add_on_value", B_SYMBOL_TYPE_ANY, &missing),
	          B_BAD_IMAGE_ID);
}

TEST(Image, LoadFailuresSayWhy)
{
	struct Case
	{
		const char* name;
		const char* path;
		status_t expected;
	};
	const Case cases[] = {
	    {"missing file", "/nonexistent/add-on.so", B_ENTRY_NOT_FOUND},
	    // A file that exists but is no shared object.
	    {"not an image", QM_TEST_NOT_AN_ADD_ON, B_ERROR},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(load_add_on(c.path), c.expected) << c.name;
		EXPECT_STRNE(kit::AddOnLastError(), "") << c.name;
	}
}

} // namespace
