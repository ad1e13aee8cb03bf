// Runs a fuzz target's inputs once each, without libFuzzer: the builds that
// are not made with clang (default, sanitizers, 32-bit) replay the seed
// corpus this way. Arguments are files or folders of files.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Collect(const std::string& path, std::vector<std::string>& files)
{
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		return;
	if (!S_ISDIR(info.st_mode)) {
		files.push_back(path);
		return;
	}
	DIR* folder = opendir(path.c_str());
	if (folder == NULL)
		return;
	std::vector<std::string> names;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	closedir(folder);
	std::sort(names.begin(), names.end());
	for (const std::string& name : names)
		Collect(path + "/" + name, files);
}

} // namespace

int main(int argc, char** argv)
{
	std::vector<std::string> files;
	for (int i = 1; i < argc; i++)
		Collect(argv[i], files);
	if (files.empty()) {
		fprintf(stderr, "no inputs\n");
		return 1;
	}

	LLVMFuzzerInitialize(&argc, &argv);
	for (const std::string& file : files) {
		std::ifstream in(file, std::ios::binary);
		std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
		                        std::istreambuf_iterator<char>());
		printf("replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
		fflush(stdout);
		LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
	}
	printf("replayed %zu inputs\n", files.size());
	return 0;
}
