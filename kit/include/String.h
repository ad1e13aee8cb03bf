/*
 * Declares a text class whose state is one heap buffer with its length and capacity, which methods
 * must keep in step. Editing methods work on the string in place and return a BString reference so
 * that calls can be chained, while queries are const. Code that writes to the buffer directly
 * brackets the writes with LockBuffer and UnlockBuffer, in that order. Free functions after the
 * class cover comparisons whose left operand is not a BString.
 */
#ifndef _B_STRING_H
#define _B_STRING_H

// A string that owns its text (UTF-8 bytes, counted in bytes). String()
// never returns NULL: an empty string is "".
//
// Threads: not synchronised; a BString belongs to whoever holds it.

#include <SupportDefs.h>

class BString
{
public:
	BString();
	// Not explicit, so a C string converts to a temporary BString wherever a const BString& is
	// expected. The const char* overloads below match such arguments directly.
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& string);
#if __cplusplus >= 201103L
	// The declared destructor and copy operations keep the compiler from generating moves, hence
	// the explicit ones. With noexcept, std::vector moves its elements when it grows; without it,
	// it would copy them.
	BString(BString&& string) noexcept;
#endif
	// Not virtual: deleting a derived object through a BString pointer is undefined.
	~BString();

	const char* String() const;
	// Bytes, not characters: "é" in UTF-8 has length 2, so an offset of 1 falls inside the
	// character.
	int32 Length() const;
	int32 CountChars() const;
	bool IsEmpty() const;

	// Assignment. NULL gives the empty string.
	BString& operator=(const BString& string);
#if __cplusplus >= 201103L
	BString& operator=(BString&& string) noexcept;
#endif
	BString& operator=(const char* string);
	BString& operator=(char c);
	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(const BString& string);
	BString& SetTo(const BString& string, int32 maxLength);
	BString& SetTo(char c, int32 count);
	BString& Adopt(BString& from);
	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	// Receives no size for the destination, so the caller must provide room for length bytes.
	void CopyInto(char* into, int32 fromOffset, int32 length) const;

	// Appending.
	BString& operator+=(const BString& string);
	BString& operator+=(const char* string);
	BString& operator+=(char c);
	BString& Append(const BString& string);
	BString& Append(const char* string);
	BString& Append(const BString& string, int32 length);
	BString& Append(const char* string, int32 length);
	BString& Append(char c, int32 count);
	BString& Prepend(const char* string);
	BString& Prepend(const BString& string);
	BString& Prepend(const char* string, int32 length);
	BString& Prepend(char c, int32 count);
	// The number here is a position, whereas in Append(string, 3) and Prepend(string, 3) it is a
	// length.
	BString& Insert(const char* string, int32 position);
	BString& Insert(const char* string, int32 length, int32 position);
	BString& Insert(const BString& string, int32 position);
	// Swapped arguments still compile, since char and int32 convert to each other.
	BString& Insert(char c, int32 count, int32 position);

	// Removing.
	BString& Truncate(int32 newLength, bool lazy = true);
	BString& Remove(int32 from, int32 length);
	BString& RemoveFirst(const char* string);
	BString& RemoveLast(const char* string);
	BString& RemoveAll(const char* string);
	BString& RemoveSet(const char* setOfCharsToRemove);
	BString& MoveInto(BString& into, int32 from, int32 length);

	// Comparison, byte by byte.
	bool operator<(const BString& string) const;
	bool operator<=(const BString& string) const;
	bool operator==(const BString& string) const;
	bool operator>=(const BString& string) const;
	bool operator>(const BString& string) const;
	bool operator!=(const BString& string) const;
	bool operator<(const char* string) const;
	bool operator<=(const char* string) const;
	bool operator==(const char* string) const;
	bool operator>=(const char* string) const;
	bool operator>(const char* string) const;
	bool operator!=(const char* string) const;

	int Compare(const BString& string) const;
	int Compare(const char* string) const;
	int Compare(const BString& string, int32 length) const;
	int Compare(const char* string, int32 length) const;
	int ICompare(const BString& string) const;
	int ICompare(const char* string) const;
	int ICompare(const BString& string, int32 length) const;
	int ICompare(const char* string, int32 length) const;

	// Searching; B_ERROR when not found.
	int32 FindFirst(const BString& string) const;
	// An offset of 0 is a match at the start, so compare the result with B_ERROR instead of
	// testing it as a boolean.
	int32 FindFirst(const char* string) const;
	int32 FindFirst(const BString& string, int32 fromOffset) const;
	int32 FindFirst(const char* string, int32 fromOffset) const;
	int32 FindFirst(char c) const;
	int32 FindFirst(char c, int32 fromOffset) const;
	int32 FindLast(const BString& string) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(const BString& string, int32 beforeOffset) const;
	int32 FindLast(const char* string, int32 beforeOffset) const;
	int32 FindLast(char c) const;
	int32 FindLast(char c, int32 beforeOffset) const;
	int32 IFindFirst(const char* string) const;
	int32 IFindLast(const char* string) const;
	bool StartsWith(const char* prefix) const;
	bool EndsWith(const char* suffix) const;

	// Replacing.
	BString& ReplaceFirst(char replaceThis, char withThis);
	BString& ReplaceLast(char replaceThis, char withThis);
	// Swaps one byte for another, so a character of several UTF-8 bytes needs the const char*
	// overload.
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceLast(const char* replaceThis, const char* withThis);
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& ReplaceSet(const char* setOfChars, char with);

	// Characters.
	char operator[](int32 index) const;
	char ByteAt(int32 index) const;
	// Chosen on a non-const string even for reading. A write through the reference bypasses the
	// class: storing a NUL does not change fLength.
	char& operator[](int32 index);

	// Direct access to the buffer: LockBuffer(maxLength) returns a buffer of
	// at least maxLength + 1 bytes; UnlockBuffer(length) ends the access,
	// taking the length from strlen when it is negative.
	char* LockBuffer(int32 maxLength);
	// A negative length needs a NUL in the buffer: after writing "abc" and its NUL, UnlockBuffer()
	// sets the length to 3. Until this call, fLength does not reflect what was written.
	BString& UnlockBuffer(int32 length = -1);

	// Case.
	BString& ToLower();
	BString& ToUpper();
	BString& Capitalize();
	BString& CapitalizeEachWord();

	// Formatting: each operand is appended as text.
	BString& operator<<(const char* string);
	BString& operator<<(const BString& string);
	BString& operator<<(char c);
	// A pointer to something other than characters, such as an int*, converts to bool and lands
	// here.
	BString& operator<<(bool value);
	// Also takes short and signed char, which promote to int; only plain char is appended as a
	// character.
	BString& operator<<(int value);
	BString& operator<<(unsigned int value);
	// long and long long are distinct types even at equal width, so both have overloads; otherwise
	// a 64-bit typedef could make the call ambiguous.
	BString& operator<<(long value);
	BString& operator<<(unsigned long value);
	BString& operator<<(long long value);
	BString& operator<<(unsigned long long value);
	BString& operator<<(float value);
	BString& operator<<(double value);

	// The attribute counts the hidden this as argument 1, so the format is 2 and the values start
	// at 3. Pass String(), not a BString, for %s.
	BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
	BString& AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

	void _Assign(const char* data, int32 length);
	// Describes insertion with a removeLength of 0, removal with an insertLength of 0, and
	// replacement when neither is 0.
	void _Splice(int32 offset, int32 removeLength, const char* data, int32 insertLength);
	void _InsertAt(int32 position, const char* data, int32 length);
	char* _Data() const;

	// NULL or a NUL-terminated heap buffer of fLength + 1 bytes or more.
	char* fPrivateData;
	// Excludes the terminating NUL: "abc" has length 3 and needs 4 bytes.
	int32 fLength;
	// Kept apart from fLength because the buffer may be larger than its text needs, as after a
	// generous LockBuffer.
	int32 fCapacity;
};

// The member operators take the BString on the left; these allow a C string there, as in "a" <
// string.
bool operator<(const char* a, const BString& b);
bool operator<=(const char* a, const BString& b);
bool operator==(const char* a, const BString& b);
bool operator>(const char* a, const BString& b);
bool operator>=(const char* a, const BString& b);
bool operator!=(const char* a, const BString& b);

// Inside BString's methods the members of the same name hide these, so a call there needs
// ::Compare.
int Compare(const BString& a, const BString& b);
int ICompare(const BString& a, const BString& b);

#endif
