/*
 * Makes error text fit one line, "No device.\r\n" giving "No device", and stores it for callers
 * that want it.
 */
#include "ErrorText.h"

std::string OneLine(std::string text)
{
	for (char& c : text)
		if (c == '\n' || c == '\r')
			c = ' ';
	while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
		text.pop_back();
	return text;
}

void SetError(std::string* error, const std::string& text)
{
	if (error != nullptr)
		*error = text;
}
