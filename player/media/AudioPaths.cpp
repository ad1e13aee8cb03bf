#include "AudioPaths.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Playlists naming each other, or folders linked into themselves, must not
// make the walk endless.
const int kMaxDepth = 32;

std::string Lower(std::string text)
{
	std::transform(text.begin(), text.end(), text.begin(),
	               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return text;
}

std::string Extension(const std::string& path)
{
	std::string ext = fs::path(path).extension().string();
	if (!ext.empty() && ext[0] == '.')
		ext.erase(0, 1);
	return Lower(ext);
}

// The extensions of every container libsndfile was built with, plus the
// spellings in common use that its table leaves out.
std::set<std::string> BuildAudioExtensions()
{
	std::set<std::string> extensions;
	int count = 0;
	sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
	for (int i = 0; i < count; i++) {
		SF_FORMAT_INFO info = {};
		info.format = i;
		if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info)) == 0 &&
		    info.extension != nullptr)
			extensions.insert(Lower(info.extension));
	}
	if (extensions.count("oga") != 0) {
		extensions.insert("ogg");
		extensions.insert("opus");
	}
	if (extensions.count("aiff") != 0) {
		extensions.insert("aif");
		extensions.insert("aifc");
	}
	if (extensions.count("m1a") != 0) {
		extensions.insert("mp3");
		extensions.insert("mp2");
		extensions.insert("mp1");
		extensions.insert("mpa");
	}
	// Header-less files cannot be opened without being told their format.
	extensions.erase("raw");
	return extensions;
}

const std::set<std::string>& AudioExtensions()
{
	static const std::set<std::string> sExtensions = BuildAudioExtensions();
	return sExtensions;
}

std::string Problem(const std::string& path, const std::string& reason)
{
	return path + ": " + reason;
}

int HexValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return -1;
}

// "file:///music/A%20B.ogg" names "/music/A B.ogg".
std::string FromFileUrl(const std::string& url)
{
	std::string path;
	size_t start = url.find('/', 7);
	if (start == std::string::npos)
		return std::string();
	for (size_t i = start; i < url.size(); i++) {
		if (url[i] == '%' && i + 2 < url.size() && HexValue(url[i + 1]) >= 0 &&
		    HexValue(url[i + 2]) >= 0) {
			path += static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
			i += 2;
		} else {
			path += url[i];
		}
	}
	return path;
}

std::string TrimLine(std::string line)
{
	const char* space = " \t\r\n";
	size_t first = line.find_first_not_of(space);
	if (first == std::string::npos)
		return std::string();
	size_t last = line.find_last_not_of(space);
	return line.substr(first, last - first + 1);
}

class Collector
{
public:
	AudioPaths result;

	void AddInput(const std::string& path, int depth, const std::string& listedIn);

private:
	void AddFolder(const fs::path& folder, int depth);
	void AddPlaylist(const fs::path& playlist, int depth);

	// Canonical paths of the folders and playlists being expanded right now.
	std::set<std::string> fOpen;
};

void Collector::AddInput(const std::string& path, int depth, const std::string& listedIn)
{
	std::string where = listedIn.empty() ? std::string() : " (listed in " + listedIn + ")";
	std::error_code code;
	fs::file_status status = fs::status(path, code);
	if (code || !fs::exists(status)) {
		std::string reason = code ? code.message() : "no such file or directory";
		result.problems.push_back(Problem(path, reason + where));
		return;
	}
	if (fs::is_directory(status))
		AddFolder(path, depth);
	else if (IsPlaylistFileName(path))
		AddPlaylist(path, depth);
	else
		result.files.push_back(path);
}

void Collector::AddFolder(const fs::path& folder, int depth)
{
	std::error_code code;
	std::string canonical = fs::canonical(folder, code).string();
	if (code) {
		result.problems.push_back(Problem(folder.string(), code.message()));
		return;
	}
	if (depth > kMaxDepth || fOpen.count(canonical) != 0) {
		result.problems.push_back(Problem(folder.string(), "folder contains itself"));
		return;
	}

	std::vector<fs::path> children;
	fs::directory_iterator it(folder, code);
	for (; !code && it != fs::directory_iterator(); it.increment(code))
		children.push_back(it->path());
	if (code) {
		result.problems.push_back(Problem(folder.string(), code.message()));
		return;
	}
	std::sort(children.begin(), children.end(),
	          [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

	fOpen.insert(canonical);
	for (const fs::path& child : children) {
		std::error_code childCode;
		fs::file_status status = fs::status(child, childCode);
		if (childCode) {
			// A dangling link in a folder is not worth a report of its own.
			if (fs::is_symlink(fs::symlink_status(child, childCode)))
				continue;
			result.problems.push_back(Problem(child.string(), "cannot be read"));
			continue;
		}
		if (fs::is_directory(status))
			AddFolder(child, depth + 1);
		else if (fs::is_regular_file(status) && IsAudioFileName(child.string()))
			result.files.push_back(child.string());
	}
	fOpen.erase(canonical);
}

void Collector::AddPlaylist(const fs::path& playlist, int depth)
{
	std::error_code code;
	std::string canonical = fs::canonical(playlist, code).string();
	if (code) {
		result.problems.push_back(Problem(playlist.string(), code.message()));
		return;
	}
	if (depth > kMaxDepth || fOpen.count(canonical) != 0) {
		result.problems.push_back(Problem(playlist.string(), "playlist lists itself"));
		return;
	}
	std::ifstream in(playlist, std::ios::binary);
	if (!in) {
		result.problems.push_back(Problem(playlist.string(), "cannot be opened"));
		return;
	}

	fOpen.insert(canonical);
	fs::path folder = playlist.parent_path();
	std::string line;
	bool first = true;
	while (std::getline(in, line)) {
		if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
			line.erase(0, 3);
		first = false;
		line = TrimLine(line);
		if (line.empty() || line[0] == '#')
			continue;
		fs::path entry =
		    line.compare(0, 7, "file://") == 0 ? fs::path(FromFileUrl(line)) : fs::path(line);
		if (entry.empty())
			continue;
		if (entry.is_relative())
			entry = folder / entry;
		AddInput(entry.lexically_normal().string(), depth + 1, playlist.string());
	}
	fOpen.erase(canonical);
}

} // namespace

bool IsAudioFileName(const std::string& path)
{
	std::string ext = Extension(path);
	return !ext.empty() && AudioExtensions().count(ext) != 0;
}

bool IsPlaylistFileName(const std::string& path)
{
	std::string ext = Extension(path);
	return ext == "m3u" || ext == "m3u8";
}

AudioPaths CollectAudioPaths(const std::vector<std::string>& inputs)
{
	Collector collector;
	for (const std::string& input : inputs)
		collector.AddInput(input, 0, std::string());
	return std::move(collector.result);
}
