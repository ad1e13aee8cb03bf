#include "ConsoleLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

ConsoleLine::ConsoleLine(const std::string& line) : fLine(line)
{
}

bool ConsoleLine::Next(std::string* word)
{
	_SkipBlanks();
	if (fPosition >= fLine.size())
		return false;
	size_t start = fPosition;
	while (fPosition < fLine.size() && !IsBlank(fLine[fPosition]))
		fPosition++;
	*word = fLine.substr(start, fPosition - start);
	return true;
}

bool ConsoleLine::NextInt32(int32* value, const char* what)
{
	std::string word;
	if (!Next(&word))
		return Fail(std::string("missing ") + what);
	errno = 0;
	char* end = nullptr;
	long long number = std::strtoll(word.c_str(), &end, 10);
	if (end == word.c_str() || *end != '\0' || errno == ERANGE ||
	    number < std::numeric_limits<int32>::min() || number > std::numeric_limits<int32>::max()) {
		return Fail(std::string("bad ") + what + " '" + word + "'");
	}
	*value = int32(number);
	return true;
}

bool ConsoleLine::NextDouble(double* value, const char* what)
{
	std::string word;
	if (!Next(&word))
		return Fail(std::string("missing ") + what);
	char* end = nullptr;
	double number = std::strtod(word.c_str(), &end);
	if (end == word.c_str() || *end != '\0' || !std::isfinite(number))
		return Fail(std::string("bad ") + what + " '" + word + "'");
	*value = number;
	return true;
}

bool ConsoleLine::Rest(std::string* text, const char* what)
{
	_SkipBlanks();
	size_t end = fLine.size();
	while (end > fPosition && IsBlank(fLine[end - 1]))
		end--;
	if (end <= fPosition)
		return Fail(std::string("missing ") + what);
	*text = fLine.substr(fPosition, end - fPosition);
	fPosition = fLine.size();
	return true;
}

bool ConsoleLine::AtEnd()
{
	_SkipBlanks();
	return fPosition >= fLine.size();
}

bool ConsoleLine::Fail(const std::string& message)
{
	if (fError.empty())
		fError = message;
	return false;
}

void ConsoleLine::_SkipBlanks()
{
	while (fPosition < fLine.size() && IsBlank(fLine[fPosition]))
		fPosition++;
}

bool NoMoreArguments(ConsoleLine& line)
{
	return line.AtEnd() || line.Fail("too many arguments");
}
