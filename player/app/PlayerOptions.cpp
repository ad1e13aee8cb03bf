#include "PlayerOptions.h"

#include "OutsideText.h"

const char* PlayerOptions::Usage()
{
	return "usage: quillmere-player [--headless] [--verbose] [--add-ons DIR] [--script FILE] [PATH "
	       "...]";
}

bool PlayerOptions::Parse(int argc, const char* const* argv, std::string* error)
{
	bool onlyPaths = false;
	for (int i = 1; i < argc; i++) {
		std::string argument = argv[i];
		if (onlyPaths || argument.empty() || argument[0] != '-') {
			paths.push_back(argument);
			continue;
		}
		if (argument == "--") {
			onlyPaths = true;
		} else if (argument == "--headless") {
			headless = true;
		} else if (argument == "--verbose") {
			verbose = true;
		} else if (argument == "--help" || argument == "-h") {
			help = true;
		} else if (argument == "--add-ons" || argument == "--script") {
			if (i + 1 >= argc) {
				*error = argument + " needs a value";
				return false;
			}
			(argument == "--add-ons" ? addOnFolder : script) = argv[++i];
		} else {
			*error = "unknown option " + EscapedText(argument);
			return false;
		}
	}
	return true;
}
