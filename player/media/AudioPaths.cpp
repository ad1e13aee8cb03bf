#include "AudioPaths.h"

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Playlists nested deeper than this are not read: no real collection needs it.
const int kMaxDepth = 32;

std::string Lower(std::string text)
{
	// The lambda takes unsigned char because std::tolower is undefined for negative values, which
	// bytes above 127 have where char is signed.
	std::transform(text.begin(), text.end(), text.begin(),
	               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return text;
}

// Gives "flac" for "B.FLAC". std::filesystem sees no extension in a name such as ".ogg", whose
// only dot comes first, so that name gives an empty string.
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
	// Each group is added only if the table lists its container, so a libsndfile built without
	// MPEG support does not make mp3 files pass the filter.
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
		// An escape needs two hex digits: "%20" gives 2 * 16 + 0 = 32, a space, while "100%.ogg"
		// keeps its percent sign.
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

std::string TrimLine(const std::string& line)
{
	const char* space = " \t\r\n";
	size_t first = line.find_first_not_of(space);
	if (first == std::string::npos)
		return std::string();
	size_t last = line.find_last_not_of(space);
	return line.substr(first, last - first + 1);
}

// "http://host/x", "smb://share/y": a scheme and "://", other than file://.
bool IsStreamUrl(const std::string& line)
{
	// A file name may contain "://" too, so the part before it must look like a scheme: a letter
	// first, then letters, digits, plus, minus or dot.
	size_t colon = line.find("://");
	if (colon == std::string::npos || colon == 0 ||
	    !std::isalpha(static_cast<unsigned char>(line[0])))
		return false;
	for (size_t i = 1; i < colon; i++) {
		unsigned char c = static_cast<unsigned char>(line[i]);
		if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
			return false;
	}
	return true;
}

// Reads a whole playlist file. Opened without blocking and checked on the
// opened descriptor: a named pipe put in its place would block for ever.
// Reads a playlist file piece by piece, handing each to take until it
// answers false: a playlist of a million lines is never held whole.
bool ReadPlaylistFile(const std::string& path,
                      const std::function<bool(std::string_view piece)>& take, std::string* error)
{
	int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0) {
		*error = std::strerror(errno);
		return false;
	}
	struct stat status;
	if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
		::close(fd);
		*error = "not a regular file";
		return false;
	}
	if (status.st_size > off_t(kMaxPlaylistFileBytes)) {
		::close(fd);
		*error = "a playlist file larger than " + std::to_string(kMaxPlaylistFileBytes) +
		         " bytes is not read";
		return false;
	}
	std::vector<char> chunk(65536);
	size_t total = 0;
	for (;;) {
		ssize_t got = ::read(fd, chunk.data(), chunk.size());
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			*error = std::strerror(errno);
			::close(fd);
			return false;
		}
		// A file that grew past the limit since it was looked at is read
		// up to it.
		if (got == 0 || total + size_t(got) > kMaxPlaylistFileBytes)
			break;
		total += size_t(got);
		if (!take(std::string_view(chunk.data(), size_t(got))))
			break;
	}
	::close(fd);
	return true;
}

// A folder by its device and inode, which every path to it shares.
typedef std::pair<dev_t, ino_t> FolderID;

// Where an input was found: a playlist's line, numbered from 1, and the
// name that line gives (before it is found from the playlist's folder).
struct Listing
{
	const fs::path& playlist;
	size_t line;
	const std::string& name;
};

class Collector
{
public:
	Collector(const std::function<bool()>& stopped, size_t maxEntries, const NameOrder& order,
	          const std::function<void(std::string path)>& found)
	    : fStopped(stopped), fMaxEntries(maxEntries), fOrder(order), fFound(found)
	{
	}

	AudioPaths result;

	void AddInput(const std::string& path, int depth, const Listing* listing = nullptr);
	// Ends the problems with how many were not listed.
	void Finish();

private:
	// A folder named by an input or a playlist line: walked with what its
	// own walk has read, and the folders that contain it.
	void WalkFolder(const fs::path& folder, int depth);
	void AddFolder(const fs::path& folder, int depth);
	void Skip(const fs::path& path, SkipReason reason);
	void AddPlaylist(const fs::path& playlist, int depth);
	void AddLine(const std::string& line, size_t number, const fs::path& playlist, int depth);
	// Adds a problem, unless kMaxProblemsPerLoad were added already, which
	// are then only counted.
	void Report(const std::string& problem);
	// A problem with what a playlist's line names: the playlist is named
	// once, with the first of its lines reported, and the lines after it
	// by their number and name alone, so that a playlist of thousands of
	// missing files in a deep folder does not repeat its path thousands of
	// times over.
	void ReportListed(const Listing& listing, const std::string& reason);
	// A problem with the path itself or with what a playlist lists.
	void ReportInput(const std::string& path, const Listing* listing, const std::string& reason);
	// True once the walk is to end; asks whether it was stopped.
	bool Ended();
	// Counts one more entry; false once the walk is to end (stopped, or
	// past the limit, which is then reported once).
	bool Step(const std::string& path);
	// A folder or playlist that is being expanded already is reported once.
	void ReportLoop(const std::string& canonical, const std::string& problem);

	// A file found: into result.files, or to fFound when set.
	void AddFile(std::string path);

	const std::function<bool()>& fStopped;
	const size_t fMaxEntries;
	const NameOrder& fOrder;
	const std::function<void(std::string path)>& fFound;
	size_t fEntries = 0;
	bool fEnded = false;
	// Canonical paths of the playlists being expanded right now.
	std::set<std::string> fOpen;
	std::set<std::string> fLoopsReported;
	// The walk of a named folder: the folders that contain it and those
	// being read (a link to one of them is a loop), and those read.
	std::set<FolderID> fEnclosing;
	std::set<FolderID> fRead;
	size_t fUnreported = 0;
	// The playlist the last problem named, whose further lines need not
	// name it again; empty after any other problem.
	std::string fNamedPlaylist;
};

void Collector::Report(const std::string& problem)
{
	fNamedPlaylist.clear();
	if (result.problems.size() < kMaxProblemsPerLoad)
		result.problems.push_back(problem);
	else
		fUnreported++;
}

void Collector::ReportListed(const Listing& listing, const std::string& reason)
{
	const std::string playlist = listing.playlist.string();
	const std::string line = "line " + std::to_string(listing.line) + ": " + listing.name;
	if (playlist != fNamedPlaylist) {
		Report(Problem(playlist + ", " + line, reason));
		fNamedPlaylist = playlist;
	} else if (result.problems.size() < kMaxProblemsPerLoad) {
		result.problems.push_back(Problem(line, reason));
	} else {
		fUnreported++;
	}
}

void Collector::ReportInput(const std::string& path, const Listing* listing,
                            const std::string& reason)
{
	if (listing != nullptr)
		ReportListed(*listing, reason);
	else
		Report(Problem(path, reason));
}

void Collector::Finish()
{
	if (fUnreported > 0)
		result.problems.push_back("and " + std::to_string(fUnreported) + " more");
}

void Collector::Skip(const fs::path& path, SkipReason reason)
{
	result.skipped.push_back(SkippedPath{path.string(), reason});
}

bool Collector::Ended()
{
	// Once fEnded is set the stop test is not asked again, so a walk ended by the limit keeps
	// result.stopped false.
	if (!fEnded && fStopped && fStopped()) {
		fEnded = true;
		result.stopped = true;
	}
	return fEnded;
}

bool Collector::Step(const std::string& path)
{
	if (Ended())
		return false;
	// With a limit of 3, the fourth entry raises the count to 4, reports the problem and sets
	// fEnded, so later calls return at Ended() and add no second report.
	if (++fEntries > fMaxEntries) {
		fEnded = true;
		// Said whatever else was said: the load is incomplete.
		result.problems.push_back(Problem(path, "stopped after " + std::to_string(fMaxEntries) +
		                                            " entries, the most one load reads"));
		return false;
	}
	return true;
}

void Collector::AddFile(std::string path)
{
	if (fFound)
		fFound(std::move(path));
	else
		result.files.push_back(std::move(path));
}

void Collector::ReportLoop(const std::string& canonical, const std::string& problem)
{
	if (fLoopsReported.insert(canonical).second)
		Report(problem);
}

void Collector::AddInput(const std::string& path, int depth, const Listing* listing)
{
	if (!Step(path))
		return;
	if (path.find('\0') != std::string::npos) {
		ReportInput(path, listing, "a name cannot contain a NUL byte");
		return;
	}
	std::error_code code;
	fs::file_status status = fs::status(path, code);
	if (code || !fs::exists(status)) {
		ReportInput(path, listing, code ? code.message() : "no such file or directory");
		return;
	}
	if (fs::is_directory(status))
		WalkFolder(path, depth);
	else if (IsPlaylistFileName(path))
		AddPlaylist(path, depth);
	else
		AddFile(path);
}

void Collector::WalkFolder(const fs::path& folder, int depth)
{
	std::set<FolderID> enclosing, read;
	enclosing.swap(fEnclosing);
	read.swap(fRead);
	// The folders above it: a link inside it to one of them would walk the
	// whole tree around it before coming back.
	std::error_code code;
	fs::path above = fs::canonical(folder, code);
	while (!code && above.has_relative_path()) {
		above = above.parent_path();
		struct stat status;
		if (::stat(above.c_str(), &status) == 0)
			fEnclosing.insert(FolderID(status.st_dev, status.st_ino));
	}
	AddFolder(folder, depth);
	fEnclosing.swap(enclosing);
	fRead.swap(read);
}

void Collector::AddFolder(const fs::path& folder, int depth)
{
	struct stat status;
	if (::stat(folder.c_str(), &status) != 0) {
		Report(Problem(folder.string(), std::strerror(errno)));
		return;
	}
	const FolderID id(status.st_dev, status.st_ino);
	const std::string key = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
	if (fEnclosing.count(id) != 0) {
		ReportLoop(key, Problem(folder.string(), "folder contains itself"));
		return;
	}
	if (fRead.count(id) != 0) {
		Skip(folder, kSkippedFolderReadAlready);
		return;
	}
	if (depth > kMaxDepth) {
		ReportLoop(key, Problem(folder.string(),
		                        "nested more than " + std::to_string(kMaxDepth) + " levels deep"));
		return;
	}

	std::vector<fs::path> children;
	std::error_code code;
	fs::directory_iterator it(folder, code);
	for (; !code && it != fs::directory_iterator(); it.increment(code)) {
		if (!Step(it->path().string()))
			return;
		children.push_back(it->path());
	}
	if (code) {
		Report(Problem(folder.string(), code.message()));
		return;
	}
	// In byte order first, so that names the order given has as equal keep
	// one order from one walk to the next.
	std::sort(children.begin(), children.end(),
	          [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
	if (fOrder) {
		std::vector<std::string> names;
		names.reserve(children.size());
		for (const fs::path& child : children)
			names.push_back(child.filename().string());
		std::vector<fs::path> ordered;
		ordered.reserve(children.size());
		for (size_t index : fOrder(names))
			ordered.push_back(std::move(children[index]));
		children.swap(ordered);
	}

	fEnclosing.insert(id);
	fRead.insert(id);
	for (const fs::path& child : children) {
		if (Ended())
			break;
		std::error_code childCode;
		fs::file_status status = fs::status(child, childCode);
		if (childCode) {
			if (fs::is_symlink(fs::symlink_status(child, childCode)))
				Skip(child, kSkippedBrokenLink);
			else
				Report(Problem(child.string(), "cannot be read"));
			continue;
		}
		if (fs::is_directory(status))
			AddFolder(child, depth + 1);
		else if (!fs::is_regular_file(status))
			Skip(child, kSkippedNotRegular);
		else if (IsPlaylistFileName(child.string()))
			Skip(child, kSkippedPlaylist);
		else if (!IsAudioFileName(child.string()))
			Skip(child, kSkippedNotAudio);
		else
			AddFile(child.string());
	}
	fEnclosing.erase(id);
}

void Collector::AddPlaylist(const fs::path& playlist, int depth)
{
	std::error_code code;
	std::string canonical = fs::canonical(playlist, code).string();
	if (code) {
		Report(Problem(playlist.string(), code.message()));
		return;
	}
	if (fOpen.count(canonical) != 0) {
		ReportLoop(canonical, Problem(playlist.string(),
		                              "playlists list each other in a loop; not read again"));
		return;
	}
	if (depth > kMaxDepth) {
		ReportLoop(canonical,
		           Problem(playlist.string(),
		                   "nested more than " + std::to_string(kMaxDepth) + " levels deep"));
		return;
	}
	// Lines end with LF, CRLF or a lone CR; the empty piece between a CR
	// and its LF is no line of its own. A line may span pieces of the file.
	fOpen.insert(canonical);
	std::string line, error;
	bool first = true, afterCR = false, refused = false;
	size_t number = 0;
	auto take = [&](std::string_view piece) {
		if (first) {
			first = false;
			if (piece.substr(0, 2) == "\xFF\xFE" || piece.substr(0, 2) == "\xFE\xFF") {
				refused = true;
				return false;
			}
			if (piece.substr(0, 3) == "\xEF\xBB\xBF")
				piece.remove_prefix(3);
		}
		size_t start = 0;
		while (!Ended()) {
			const size_t end = piece.find_first_of("\r\n", start);
			if (end == std::string_view::npos) {
				line.append(piece.substr(start));
				break;
			}
			if (!(line.empty() && end == start && afterCR && piece[end] == '\n'))
				number++;
			line.append(piece.substr(start, end - start));
			AddLine(TrimLine(line), number, playlist, depth);
			line.clear();
			afterCR = piece[end] == '\r';
			start = end + 1;
		}
		return !Ended();
	};
	const bool read = ReadPlaylistFile(playlist.string(), take, &error);
	if (!line.empty() && !Ended() && read && !refused)
		AddLine(TrimLine(line), ++number, playlist, depth);
	fOpen.erase(canonical);
	if (refused)
		Report(Problem(playlist.string(), "written in UTF-16; only UTF-8 playlists are read"));
	else if (!read)
		Report(Problem(playlist.string(), "cannot be read: " + error));
}

void Collector::AddLine(const std::string& line, size_t number, const fs::path& playlist, int depth)
{
	if (line.empty() || line[0] == '#')
		return;
	bool fileUrl = line.compare(0, 7, "file://") == 0;
	if (!fileUrl && IsStreamUrl(line)) {
		if (Step(line))
			ReportListed(Listing{playlist, number, line}, "streams are not supported");
		return;
	}
	std::string name = fileUrl ? FromFileUrl(line) : line;
	if (name.empty())
		return;
	const Listing listing{playlist, number, name};
	if (name.find('\0') != std::string::npos) {
		// fs::path would take the name only up to the NUL: another file.
		AddInput(name, depth + 1, &listing);
		return;
	}
	fs::path entry(name);
	if (entry.is_relative())
		entry = playlist.parent_path() / entry;
	AddInput(entry.lexically_normal().string(), depth + 1, &listing);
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

const char* SkipReasonText(SkipReason reason)
{
	switch (reason) {
	case kSkippedNotAudio:
		return "not an audio file";
	case kSkippedPlaylist:
		return "a playlist file";
	case kSkippedNotRegular:
		return "not a regular file";
	case kSkippedBrokenLink:
		return "a link to nothing";
	case kSkippedFolderReadAlready:
	case kSkipReasonCount:
		break;
	}
	return "a folder read already";
}

std::string SkippedSummary(const std::vector<SkippedPath>& skipped)
{
	if (skipped.empty())
		return std::string();
	// The words for one and for many, alone and after a count.
	struct Words
	{
		const char* one;
		const char* many;
		const char* countedOne;
	};
	static const Words kWords[kSkipReasonCount] = {
	    {"not an audio file", "not audio files", "not an audio file"},
	    {"a playlist file", "playlist files", "playlist file"},
	    {"not a regular file", "not regular files", "not a regular file"},
	    {"a link to nothing", "links to nothing", "link to nothing"},
	    {"a folder read already", "folders read already", "folder read already"},
	};
	size_t counts[kSkipReasonCount] = {};
	size_t kinds = 0;
	for (const SkippedPath& item : skipped) {
		if (counts[item.reason]++ == 0)
			kinds++;
	}
	std::string text = std::to_string(skipped.size()) + " skipped: ";
	bool first = true;
	for (int reason = 0; reason < kSkipReasonCount; reason++) {
		const size_t count = counts[reason];
		if (count == 0)
			continue;
		const Words& words = kWords[reason];
		if (kinds == 1) {
			text += count == 1 ? words.one : words.many;
			break;
		}
		text += (first ? "" : ", ") + std::to_string(count) + " " +
		        (count == 1 ? words.countedOne : words.many);
		first = false;
	}
	return text;
}

AudioPaths CollectAudioPaths(const std::vector<std::string>& inputs,
                             const std::function<bool()>& stopped, size_t maxEntries,
                             const NameOrder& order,
                             const std::function<void(std::string path)>& found)
{
	Collector collector(stopped, maxEntries, order, found);
	for (const std::string& input : inputs)
		collector.AddInput(input, 0);
	collector.Finish();
	return std::move(collector.result);
}
