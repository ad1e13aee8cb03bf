#include <String.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

int32 BoundedLength(const char* string, int32 maxLength)
{
	if (string == NULL || maxLength <= 0)
		return 0;
	const void* end = memchr(string, '\0', maxLength);
	return end ? static_cast<const char*>(end) - string : maxLength;
}

int32 SafeLength(const char* string)
{
	return string ? static_cast<int32>(strlen(string)) : 0;
}

const char* Safe(const char* string)
{
	return string ? string : "";
}

} // namespace

BString::BString() : fPrivateData(NULL), fLength(0), fCapacity(0)
{
}

BString::BString(const char* string) : BString()
{
	SetTo(string);
}

BString::BString(const char* string, int32 maxLength) : BString()
{
	SetTo(string, maxLength);
}

BString::BString(const BString& string) : BString()
{
	_Assign(string.String(), string.fLength);
}

BString::BString(BString&& string) noexcept
    : fPrivateData(string.fPrivateData), fLength(string.fLength), fCapacity(string.fCapacity)
{
	string.fPrivateData = NULL;
	string.fLength = 0;
	string.fCapacity = 0;
}

BString::~BString()
{
	free(fPrivateData);
}

char* BString::_Data() const
{
	return fPrivateData;
}

const char* BString::String() const
{
	return fPrivateData ? fPrivateData : "";
}

int32 BString::Length() const
{
	return fLength;
}

int32 BString::CountChars() const
{
	int32 count = 0;
	for (int32 i = 0; i < fLength; i++) {
		// Count every byte that does not continue a UTF-8 sequence.
		if ((static_cast<uchar>(fPrivateData[i]) & 0xc0) != 0x80)
			count++;
	}
	return count;
}

bool BString::IsEmpty() const
{
	return fLength == 0;
}

// Replaces removeLength bytes at offset with insertLength bytes of data.
// data may point into this string's own buffer.
void BString::_Splice(int32 offset, int32 removeLength, const char* data, int32 insertLength)
{
	offset = std::clamp(offset, int32(0), fLength);
	removeLength = std::clamp(removeLength, int32(0), fLength - offset);
	insertLength = max_c(insertLength, int32(0));
	int32 newLength = fLength - removeLength + insertLength;

	// Copy the inserted bytes first: they may live in the buffer that is
	// about to move.
	char* inserted = NULL;
	if (insertLength > 0) {
		inserted = static_cast<char*>(malloc(insertLength));
		if (inserted == NULL)
			return;
		memcpy(inserted, data, insertLength);
	}

	if (newLength + 1 > fCapacity) {
		int32 capacity = max_c(newLength + 1, fCapacity * 2);
		char* grown = static_cast<char*>(realloc(fPrivateData, capacity));
		if (grown == NULL) {
			free(inserted);
			return;
		}
		fPrivateData = grown;
		fCapacity = capacity;
	}
	if (fPrivateData == NULL) {
		free(inserted);
		return;
	}
	memmove(fPrivateData + offset + insertLength, fPrivateData + offset + removeLength,
	        fLength - offset - removeLength);
	if (inserted != NULL)
		memcpy(fPrivateData + offset, inserted, insertLength);
	free(inserted);
	fLength = newLength;
	fPrivateData[fLength] = '\0';
}

void BString::_Assign(const char* data, int32 length)
{
	// Text from this string's own buffer goes through _Splice, which copies
	// it first; any other text is copied straight in, without the temporary
	// copy, since strings are assigned far more often than spliced.
	length = max_c(length, int32(0));
	if (fPrivateData != NULL && data >= fPrivateData && data < fPrivateData + fCapacity) {
		_Splice(0, fLength, data, length);
		return;
	}
	if (length + 1 > fCapacity) {
		int32 capacity = max_c(length + 1, fCapacity * 2);
		char* grown = static_cast<char*>(realloc(fPrivateData, capacity));
		if (grown == NULL)
			return;
		fPrivateData = grown;
		fCapacity = capacity;
	}
	if (length > 0)
		memcpy(fPrivateData, data, length);
	fLength = length;
	fPrivateData[fLength] = '\0';
}

BString& BString::operator=(const BString& string)
{
	if (this != &string)
		_Assign(string.String(), string.fLength);
	return *this;
}

BString& BString::operator=(BString&& string) noexcept
{
	if (this != &string) {
		free(fPrivateData);
		fPrivateData = string.fPrivateData;
		fLength = string.fLength;
		fCapacity = string.fCapacity;
		string.fPrivateData = NULL;
		string.fLength = 0;
		string.fCapacity = 0;
	}
	return *this;
}

BString& BString::operator=(const char* string)
{
	return SetTo(string);
}

BString& BString::operator=(char c)
{
	return SetTo(c, 1);
}

BString& BString::SetTo(const char* string)
{
	_Assign(string, SafeLength(string));
	return *this;
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
	_Assign(string, BoundedLength(string, maxLength));
	return *this;
}

BString& BString::SetTo(const BString& string)
{
	return *this = string;
}

BString& BString::SetTo(const BString& string, int32 maxLength)
{
	if (this != &string)
		_Assign(string.String(), std::clamp(maxLength, int32(0), string.fLength));
	else
		Truncate(maxLength);
	return *this;
}

BString& BString::SetTo(char c, int32 count)
{
	_Assign("", 0);
	return Append(c, count);
}

BString& BString::Adopt(BString& from)
{
	if (this != &from) {
		*this = static_cast<BString&&>(from);
	}
	return *this;
}

BString& BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	if (fromOffset < 0 || fromOffset > fLength)
		return into;
	length = std::clamp(length, int32(0), fLength - fromOffset);
	if (&into == this) {
		BString copy(String() + fromOffset, length);
		into = copy;
	} else
		into.SetTo(String() + fromOffset, length);
	return into;
}

void BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == NULL || fromOffset < 0 || fromOffset > fLength)
		return;
	length = std::clamp(length, int32(0), fLength - fromOffset);
	memcpy(into, String() + fromOffset, length);
}

BString& BString::operator+=(const BString& string)
{
	return Append(string);
}

BString& BString::operator+=(const char* string)
{
	return Append(string);
}

BString& BString::operator+=(char c)
{
	return Append(c, 1);
}

BString& BString::Append(const BString& string)
{
	_Splice(fLength, 0, string.String(), string.fLength);
	return *this;
}

BString& BString::Append(const char* string)
{
	_Splice(fLength, 0, string, SafeLength(string));
	return *this;
}

BString& BString::Append(const BString& string, int32 length)
{
	_Splice(fLength, 0, string.String(), std::clamp(length, int32(0), string.fLength));
	return *this;
}

BString& BString::Append(const char* string, int32 length)
{
	_Splice(fLength, 0, string, BoundedLength(string, length));
	return *this;
}

BString& BString::Append(char c, int32 count)
{
	return Insert(c, count, fLength);
}

BString& BString::Prepend(const char* string)
{
	_Splice(0, 0, string, SafeLength(string));
	return *this;
}

BString& BString::Prepend(const BString& string)
{
	_Splice(0, 0, string.String(), string.fLength);
	return *this;
}

BString& BString::Prepend(const char* string, int32 length)
{
	_Splice(0, 0, string, BoundedLength(string, length));
	return *this;
}

BString& BString::Prepend(char c, int32 count)
{
	return Insert(c, count, 0);
}

BString& BString::Insert(const char* string, int32 position)
{
	_InsertAt(position, string, SafeLength(string));
	return *this;
}

BString& BString::Insert(const char* string, int32 length, int32 position)
{
	_InsertAt(position, string, BoundedLength(string, length));
	return *this;
}

BString& BString::Insert(const BString& string, int32 position)
{
	// A string inserted into itself leaves it as it was.
	if (&string != this)
		_InsertAt(position, string.String(), string.fLength);
	return *this;
}

BString& BString::Insert(char c, int32 count, int32 position)
{
	// Like text, a run that starts before the string loses what lies
	// before it.
	if (position < 0) {
		count += position;
		position = 0;
	}
	if (count <= 0 || position > fLength)
		return *this;
	char* run = static_cast<char*>(malloc(count));
	if (run == NULL)
		return *this;
	memset(run, c, count);
	_Splice(position, 0, run, count);
	free(run);
	return *this;
}

// A negative position drops that many leading bytes of the text, which the
// rest then goes in at the start; a position past the end inserts nothing.
void BString::_InsertAt(int32 position, const char* data, int32 length)
{
	if (position < 0) {
		int32 dropped = min_c(-position, length);
		data += dropped;
		length -= dropped;
		position = 0;
	}
	if (position <= fLength && length > 0)
		_Splice(position, 0, data, length);
}

BString& BString::Truncate(int32 newLength, bool lazy)
{
	// A negative length empties the string.
	newLength = max_c(newLength, int32(0));
	if (newLength < fLength)
		_Splice(newLength, fLength - newLength, NULL, 0);
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	// A negative start counts from 0; the length is kept.
	from = max_c(from, int32(0));
	if (from < fLength && length > 0)
		_Splice(from, length, NULL, 0);
	return *this;
}

BString& BString::RemoveFirst(const char* string)
{
	int32 at = FindFirst(string);
	if (at >= 0)
		Remove(at, SafeLength(string));
	return *this;
}

BString& BString::RemoveLast(const char* string)
{
	int32 at = FindLast(string);
	if (at >= 0)
		Remove(at, SafeLength(string));
	return *this;
}

BString& BString::RemoveAll(const char* string)
{
	return ReplaceAll(string, "");
}

BString& BString::RemoveSet(const char* setOfCharsToRemove)
{
	if (setOfCharsToRemove == NULL || fLength == 0)
		return *this;
	int32 kept = 0;
	for (int32 i = 0; i < fLength; i++) {
		if (strchr(setOfCharsToRemove, fPrivateData[i]) == NULL)
			fPrivateData[kept++] = fPrivateData[i];
	}
	return Truncate(kept);
}

BString& BString::MoveInto(BString& into, int32 from, int32 length)
{
	if (&into == this || from < 0 || from > fLength)
		return into;
	CopyInto(into, from, length);
	Remove(from, length);
	return into;
}

int BString::Compare(const BString& string) const
{
	return strcmp(String(), string.String());
}

int BString::Compare(const char* string) const
{
	return strcmp(String(), Safe(string));
}

int BString::Compare(const BString& string, int32 length) const
{
	return strncmp(String(), string.String(), max_c(length, int32(0)));
}

int BString::Compare(const char* string, int32 length) const
{
	return strncmp(String(), Safe(string), max_c(length, int32(0)));
}

int BString::ICompare(const BString& string) const
{
	return strcasecmp(String(), string.String());
}

int BString::ICompare(const char* string) const
{
	return strcasecmp(String(), Safe(string));
}

int BString::ICompare(const BString& string, int32 length) const
{
	return strncasecmp(String(), string.String(), max_c(length, int32(0)));
}

int BString::ICompare(const char* string, int32 length) const
{
	return strncasecmp(String(), Safe(string), max_c(length, int32(0)));
}

bool BString::operator<(const BString& string) const
{
	return Compare(string) < 0;
}
bool BString::operator<=(const BString& string) const
{
	return Compare(string) <= 0;
}
bool BString::operator==(const BString& string) const
{
	return fLength == string.fLength && Compare(string) == 0;
}
bool BString::operator>=(const BString& string) const
{
	return Compare(string) >= 0;
}
bool BString::operator>(const BString& string) const
{
	return Compare(string) > 0;
}
bool BString::operator!=(const BString& string) const
{
	return !(*this == string);
}
bool BString::operator<(const char* string) const
{
	return Compare(string) < 0;
}
bool BString::operator<=(const char* string) const
{
	return Compare(string) <= 0;
}
bool BString::operator==(const char* string) const
{
	return Compare(string) == 0;
}
bool BString::operator>=(const char* string) const
{
	return Compare(string) >= 0;
}
bool BString::operator>(const char* string) const
{
	return Compare(string) > 0;
}
bool BString::operator!=(const char* string) const
{
	return Compare(string) != 0;
}

bool operator<(const char* a, const BString& b)
{
	return b.Compare(a) > 0;
}
bool operator<=(const char* a, const BString& b)
{
	return b.Compare(a) >= 0;
}
bool operator==(const char* a, const BString& b)
{
	return b.Compare(a) == 0;
}
bool operator>(const char* a, const BString& b)
{
	return b.Compare(a) < 0;
}
bool operator>=(const char* a, const BString& b)
{
	return b.Compare(a) <= 0;
}
bool operator!=(const char* a, const BString& b)
{
	return b.Compare(a) != 0;
}

int Compare(const BString& a, const BString& b)
{
	return a.Compare(b);
}

int ICompare(const BString& a, const BString& b)
{
	return a.ICompare(b);
}

namespace {

// The offset of needle in haystack, or B_ERROR. Forward, the match starts
// at `from` or later (a negative `from` finds nothing); backward, it ends
// at `from` or before.
int32 Search(const char* haystack, int32 length, const char* needle, int32 from, bool forward,
             bool ignoreCase)
{
	if (needle == NULL)
		return B_BAD_VALUE;
	int32 needleLength = SafeLength(needle);
	auto matches = [&](int32 at) {
		return ignoreCase ? strncasecmp(haystack + at, needle, needleLength) == 0
		                  : memcmp(haystack + at, needle, needleLength) == 0;
	};
	if (forward) {
		for (int32 at = from; at >= 0 && at + needleLength <= length; at++) {
			if (matches(at))
				return at;
		}
	} else {
		for (int32 at = min_c(from, length) - needleLength; at >= 0; at--) {
			if (matches(at))
				return at;
		}
	}
	return B_ERROR;
}

} // namespace

int32 BString::FindFirst(const BString& string) const
{
	return Search(String(), fLength, string.String(), 0, true, false);
}

int32 BString::FindFirst(const char* string) const
{
	return Search(String(), fLength, string, 0, true, false);
}

int32 BString::FindFirst(const BString& string, int32 fromOffset) const
{
	return Search(String(), fLength, string.String(), fromOffset, true, false);
}

int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
	return Search(String(), fLength, string, fromOffset, true, false);
}

int32 BString::FindFirst(char c) const
{
	return FindFirst(c, 0);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	for (int32 i = max_c(fromOffset, int32(0)); i < fLength; i++) {
		if (fPrivateData[i] == c)
			return i;
	}
	return B_ERROR;
}

int32 BString::FindLast(const BString& string) const
{
	return Search(String(), fLength, string.String(), fLength, false, false);
}

int32 BString::FindLast(const char* string) const
{
	return Search(String(), fLength, string, fLength, false, false);
}

int32 BString::FindLast(const BString& string, int32 beforeOffset) const
{
	return Search(String(), fLength, string.String(), beforeOffset, false, false);
}

int32 BString::FindLast(const char* string, int32 beforeOffset) const
{
	return Search(String(), fLength, string, beforeOffset, false, false);
}

int32 BString::FindLast(char c) const
{
	return FindLast(c, fLength);
}

int32 BString::FindLast(char c, int32 beforeOffset) const
{
	// The character at the offset itself counts.
	for (int32 i = min_c(beforeOffset, fLength - 1); i >= 0; i--) {
		if (fPrivateData[i] == c)
			return i;
	}
	return B_ERROR;
}

int32 BString::IFindFirst(const char* string) const
{
	return Search(String(), fLength, string, 0, true, true);
}

int32 BString::IFindLast(const char* string) const
{
	return Search(String(), fLength, string, fLength, false, true);
}

bool BString::StartsWith(const char* prefix) const
{
	int32 length = SafeLength(prefix);
	return length <= fLength && memcmp(String(), Safe(prefix), length) == 0;
}

bool BString::EndsWith(const char* suffix) const
{
	int32 length = SafeLength(suffix);
	return length <= fLength && memcmp(String() + fLength - length, Safe(suffix), length) == 0;
}

BString& BString::ReplaceFirst(char replaceThis, char withThis)
{
	int32 at = FindFirst(replaceThis);
	if (at >= 0)
		fPrivateData[at] = withThis;
	return *this;
}

BString& BString::ReplaceLast(char replaceThis, char withThis)
{
	int32 at = FindLast(replaceThis);
	if (at >= 0)
		fPrivateData[at] = withThis;
	return *this;
}

BString& BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	for (int32 i = max_c(fromOffset, int32(0)); i < fLength; i++) {
		if (fPrivateData[i] == replaceThis)
			fPrivateData[i] = withThis;
	}
	return *this;
}

BString& BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	int32 at = FindFirst(replaceThis);
	if (at >= 0)
		_Splice(at, SafeLength(replaceThis), Safe(withThis), SafeLength(withThis));
	return *this;
}

BString& BString::ReplaceLast(const char* replaceThis, const char* withThis)
{
	int32 at = FindLast(replaceThis);
	if (at >= 0)
		_Splice(at, SafeLength(replaceThis), Safe(withThis), SafeLength(withThis));
	return *this;
}

BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	int32 oldLength = SafeLength(replaceThis);
	if (oldLength == 0)
		return *this;
	int32 newLength = SafeLength(withThis);
	// Build the result in one pass so that the cost stays linear.
	BString result;
	int32 copied = 0;
	int32 at = FindFirst(replaceThis, fromOffset);
	if (at < 0)
		return *this;
	while (at >= 0) {
		result.Append(String() + copied, at - copied);
		result.Append(Safe(withThis), newLength);
		copied = at + oldLength;
		at = FindFirst(replaceThis, copied);
	}
	result.Append(String() + copied, fLength - copied);
	return *this = static_cast<BString&&>(result);
}

BString& BString::ReplaceSet(const char* setOfChars, char with)
{
	if (setOfChars == NULL)
		return *this;
	for (int32 i = 0; i < fLength; i++) {
		if (strchr(setOfChars, fPrivateData[i]) != NULL)
			fPrivateData[i] = with;
	}
	return *this;
}

char BString::operator[](int32 index) const
{
	return ByteAt(index);
}

char BString::ByteAt(int32 index) const
{
	return index >= 0 && index < fLength ? fPrivateData[index] : 0;
}

char& BString::operator[](int32 index)
{
	return fPrivateData[index];
}

char* BString::LockBuffer(int32 maxLength)
{
	int32 capacity = max_c(maxLength, fLength) + 1;
	if (capacity > fCapacity) {
		char* grown = static_cast<char*>(realloc(fPrivateData, capacity));
		if (grown == NULL)
			return NULL;
		if (fPrivateData == NULL)
			grown[0] = '\0';
		fPrivateData = grown;
		fCapacity = capacity;
	}
	return fPrivateData;
}

BString& BString::UnlockBuffer(int32 length)
{
	if (fPrivateData == NULL)
		return *this;
	if (length < 0)
		length = strnlen(fPrivateData, fCapacity - 1);
	fLength = min_c(length, fCapacity - 1);
	fPrivateData[fLength] = '\0';
	return *this;
}

BString& BString::ToLower()
{
	for (int32 i = 0; i < fLength; i++)
		fPrivateData[i] = tolower(static_cast<uchar>(fPrivateData[i]));
	return *this;
}

BString& BString::ToUpper()
{
	for (int32 i = 0; i < fLength; i++)
		fPrivateData[i] = toupper(static_cast<uchar>(fPrivateData[i]));
	return *this;
}

BString& BString::Capitalize()
{
	ToLower();
	if (fLength > 0)
		fPrivateData[0] = toupper(static_cast<uchar>(fPrivateData[0]));
	return *this;
}

BString& BString::CapitalizeEachWord()
{
	bool wordStart = true;
	for (int32 i = 0; i < fLength; i++) {
		uchar c = fPrivateData[i];
		if (isalpha(c)) {
			fPrivateData[i] = wordStart ? toupper(c) : tolower(c);
			wordStart = false;
		} else
			wordStart = true;
	}
	return *this;
}

BString& BString::operator<<(const char* string)
{
	return Append(string);
}

BString& BString::operator<<(const BString& string)
{
	return Append(string);
}

BString& BString::operator<<(char c)
{
	return Append(c, 1);
}

BString& BString::operator<<(bool value)
{
	return Append(value ? "true" : "false");
}

BString& BString::operator<<(int value)
{
	return AppendFormat("%d", value);
}

BString& BString::operator<<(unsigned int value)
{
	return AppendFormat("%u", value);
}

BString& BString::operator<<(long value)
{
	return AppendFormat("%ld", value);
}

BString& BString::operator<<(unsigned long value)
{
	return AppendFormat("%lu", value);
}

BString& BString::operator<<(long long value)
{
	return AppendFormat("%lld", value);
}

BString& BString::operator<<(unsigned long long value)
{
	return AppendFormat("%llu", value);
}

BString& BString::operator<<(float value)
{
	return AppendFormat("%.2f", value);
}

BString& BString::operator<<(double value)
{
	return AppendFormat("%.2f", value);
}

namespace {

BString& AppendV(BString& string, const char* format, va_list args)
{
	va_list measure;
	va_copy(measure, args);
	int length = vsnprintf(NULL, 0, format, measure);
	va_end(measure);
	if (length <= 0)
		return string;
	int32 oldLength = string.Length();
	char* buffer = string.LockBuffer(oldLength + length);
	if (buffer == NULL)
		return string;
	vsnprintf(buffer + oldLength, length + 1, format, args);
	return string.UnlockBuffer(oldLength + length);
}

} // namespace

BString& BString::SetToFormat(const char* format, ...)
{
	Truncate(0);
	va_list args;
	va_start(args, format);
	AppendV(*this, format, args);
	va_end(args);
	return *this;
}

BString& BString::AppendFormat(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	AppendV(*this, format, args);
	va_end(args);
	return *this;
}
