// The add-on loader: images that load give one instance per descriptor,
// made with the controller in plugin_info and destroyed again; every image
// that cannot be used gives one line naming the file and the reason.

#include "AddOnLoader.h"
#include "PlayerController.h"

#include <Application.h>
#include <image.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

namespace {

// The add-ons add handlers to be_app, so the tests run with an application
// that this (the constructing) thread keeps locked, as the player's
// application thread is while it loads add-ons.
class ApplicationEnvironment : public testing::Environment
{
public:
	void SetUp() override { fApplication = new BApplication("application/x-vnd.Quillmere-Test"); }
	void TearDown() override
	{
		fApplication->Unlock();
		delete fApplication;
	}

private:
	BApplication* fApplication = nullptr;
};

testing::Environment* const sEnvironment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

const std::string kAddOns = QM_TEST_ADDON_DIR;

struct Loaded
{
	std::vector<std::string> lines;
	PlayerController controller;
	AddOnLoader loader{&controller, [this](const std::string& line) { lines.push_back(line); }};
};

int CallCounter(image_id image, const char* name)
{
	void* symbol = nullptr;
	EXPECT_EQ(B_OK, get_image_symbol(image, name, B_SYMBOL_TYPE_TEXT, &symbol)) << name;
	return symbol != nullptr ? reinterpret_cast<int (*)()>(symbol)() : -1;
}

TEST(AddOnLoaderTest, AGoodImageGivesOneInstancePerDescriptor)
{
	Loaded loaded;
	EXPECT_EQ(2, loaded.loader.LoadFolder(kAddOns + "/good"));
	EXPECT_TRUE(loaded.lines.empty()) << loaded.lines.front();
	ASSERT_EQ(1u, loaded.loader.Images().size());
	image_id image = loaded.loader.Images()[0];
	EXPECT_EQ(2, loaded.loader.CountInstances());
	EXPECT_EQ(2, CallCounter(image, "test_addon_created"));
	EXPECT_EQ(0, CallCounter(image, "test_addon_bad_arguments"));
	EXPECT_EQ(2, loaded.controller.CountWatchers());

	loaded.loader.DestroyAll();
	EXPECT_EQ(0, loaded.loader.CountInstances());
	EXPECT_EQ(2, CallCounter(image, "test_addon_destroyed"));
	EXPECT_EQ(0, loaded.controller.CountWatchers());
	loaded.loader.UnloadImages();
	EXPECT_TRUE(loaded.loader.Images().empty());
}

TEST(AddOnLoaderTest, EveryBadImageIsReportedAndSkipped)
{
	Loaded loaded;
	// wrong-layout.so holds a good descriptor after its bad one.
	EXPECT_EQ(1, loaded.loader.LoadFolder(kAddOns + "/bad"));
	EXPECT_EQ(1, loaded.loader.CountInstances());

	struct Case
	{
		const char* file;
		const char* reason;
	};
	const Case kCases[] = {
	    {"no-symbol.so", "no get_plugin_list symbol: "},
	    {"not-an-image.so", "cannot load the image: "},
	    {"wrong-layout.so", "descriptor 0 has layout version 3 (expected 4)"},
	    {"wrong-magic.so", "descriptor 0 has the wrong magic 0x6661636b (expected 0x66616365)"},
	};
	ASSERT_EQ(4u, loaded.lines.size());
	for (size_t i = 0; i < 4; i++) {
		const Case& c = kCases[i];
		SCOPED_TRACE(c.file);
		std::string prefix = "add-on " + kAddOns + "/bad/" + c.file + ": ";
		const std::string& line = loaded.lines[i];
		EXPECT_EQ(0u, line.find(prefix + c.reason)) << line;
		EXPECT_EQ(std::string::npos, line.find('\n'));
		// The dynamic loader's own explanation follows the colon.
		if (std::string(c.reason).back() == ' ') {
			EXPECT_GT(line.size(), prefix.size() + std::string(c.reason).size()) << line;
		}
	}
	loaded.loader.DestroyAll();
}

// Cut copies of a built add-on (an interrupted copy into the add-ons
// folder): refused in one line before the dynamic loader maps them, where a
// segment past the end of the file would raise SIGBUS inside dlopen.
TEST(AddOnLoaderTest, CutImagesAreRefusedBeforeTheyAreMapped)
{
	std::string whole = kAddOns + "/good/test-good.so";
	std::ifstream in(whole, std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_GT(bytes.size(), 4096u);
	std::string folder = testing::TempDir() + "qm-cut-add-ons-" + std::to_string(getpid());
	std::filesystem::create_directories(folder);

	for (size_t size :
	     {size_t(64), size_t(200), bytes.size() / 4, bytes.size() / 2, bytes.size() - 1}) {
		SCOPED_TRACE(size);
		std::string path = folder + "/cut-" + std::to_string(size) + ".so";
		std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(size));
		Loaded loaded;
		EXPECT_EQ(0, loaded.loader.LoadImage(path));
		ASSERT_EQ(1u, loaded.lines.size());
		EXPECT_EQ(0u, loaded.lines[0].find("add-on " + path + ": cannot load the image: " + path +
		                                   ": truncated image: " + std::to_string(size) +
		                                   " bytes where its headers need "))
		    << loaded.lines[0];
	}
	std::filesystem::remove_all(folder);
}

TEST(AddOnLoaderTest, MissingFilesAndFolders)
{
	Loaded loaded;
	EXPECT_EQ(0, loaded.loader.LoadFolder(kAddOns + "/no-such-folder"));
	EXPECT_EQ(0, loaded.loader.LoadImage(kAddOns + "/good/no-such-file.so"));
	ASSERT_EQ(2u, loaded.lines.size());
	EXPECT_EQ("add-ons folder " + kAddOns + "/no-such-folder: No such file or directory",
	          loaded.lines[0]);
	EXPECT_EQ(0u, loaded.lines[1].find("add-on " + kAddOns +
	                                   "/good/no-such-file.so: cannot load the image: "));
	EXPECT_EQ(0, loaded.loader.CountInstances());
}

TEST(AddOnLoaderTest, TheDefaultFolderIsNextToTheExecutable)
{
	std::string folder = AddOnLoader::DefaultFolder();
	std::string suffix = "/../add-ons";
	ASSERT_GT(folder.size(), suffix.size());
	EXPECT_EQ(suffix, folder.substr(folder.size() - suffix.size()));
	EXPECT_EQ('/', folder[0]);
}

} // namespace
