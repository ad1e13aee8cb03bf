// The console's input thread: lines from a file descriptor, replies to a
// stream, and how the session ends.

#include "ConsoleSession.h"
#include "Console.h"
#include "KeyNames.h"
#include "PlayerController.h"
#include "PlaylistRegistry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

// Collects how the session ended, with a watchdog for the wait.
struct Ending
{
	std::mutex lock;
	std::condition_variable changed;
	int count = 0;
	ConsoleSession::End end = ConsoleSession::kStopped;

	void Record(ConsoleSession::End what)
	{
		std::lock_guard<std::mutex> guard(lock);
		end = what;
		count++;
		changed.notify_all();
	}

	bool Wait()
	{
		std::unique_lock<std::mutex> guard(lock);
		return changed.wait_for(guard, std::chrono::seconds(10), [this]() { return count > 0; });
	}
};

std::string ReadAll(FILE* file)
{
	std::rewind(file);
	std::string text;
	char buffer[256];
	while (size_t got = std::fread(buffer, 1, sizeof(buffer), file))
		text.append(buffer, got);
	return text;
}

TEST(ConsoleSessionTest, RunsEveryLineUpToTheEndOfInput)
{
	struct Case
	{
		const char* input;
		const char* output;
		ConsoleSession::End end;
	};
	const Case kCases[] = {
	    {"wait 0\n\nbogus\n", "ok\nerror: unknown command 'bogus'\n", ConsoleSession::kEndOfInput},
	    // A last line without its newline is still a command.
	    {"wait 0\nwait 0", "ok\nok\n", ConsoleSession::kEndOfInput},
	    {"wait 0\nquit\nwait 0\n", "ok\nok\n", ConsoleSession::kQuitCommand},
	    {"", "", ConsoleSession::kEndOfInput},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.input);
		PlayerController controller;
		Console console(&controller, BMessenger());
		int fds[2];
		ASSERT_EQ(0, pipe(fds));
		std::string input = c.input;
		ASSERT_EQ(ssize_t(input.size()), write(fds[1], input.data(), input.size()));
		close(fds[1]);
		FILE* output = std::tmpfile();
		Ending ending;
		{
			ConsoleSession session(console, fds[0], output,
			                       [&ending](ConsoleSession::End end) { ending.Record(end); });
			session.Start();
			ASSERT_TRUE(ending.Wait()) << "watchdog: the session did not end";
		}
		EXPECT_EQ(c.end, ending.end);
		EXPECT_EQ(1, ending.count);
		EXPECT_EQ(c.output, ReadAll(output));
		std::fclose(output);
		close(fds[0]);
	}
}

// A script that is all there to read is taken in batches: every line still
// gets its own reply, in order, with a waiting command (`wait`) between
// batches and a batch longer than the most lines one batch takes.
TEST(ConsoleSessionTest, AScriptIsAnsweredLineByLineInOrder)
{
	PlayerController controller;
	Console console(&controller, BMessenger());
	std::string reply;
	console.Execute("new", &reply);
	const std::string p = std::to_string(std::stoi(reply));
	const int32 kLines = int32(ConsoleSession::kMaxBatchLines) + 10;
	std::string input, expected;
	for (int32 n = 1; n <= kLines; n++) {
		input += "entry " + p + " 1 Song " + std::to_string(n) + "\n";
		expected += std::to_string(n) + "\nok\n";
		if (n == 3) {
			input += "wait 0\nbogus\n";
			expected += "ok\nerror: unknown command 'bogus'\n";
		}
	}
	input += "remove " + p + " 2\nlist " + p + " extra\nquit\nentry " + p + " 1 After\n";
	expected += "ok\nerror: too many arguments (usage: list P)\nok\n";

	int fds[2];
	ASSERT_EQ(0, pipe(fds));
	FILE* output = std::tmpfile();
	Ending ending;
	{
		ConsoleSession session(console, fds[0], output,
		                       [&ending](ConsoleSession::End end) { ending.Record(end); });
		session.Start();
		// Written while the session reads, so that lines arrive in pieces.
		ASSERT_EQ(ssize_t(input.size()), write(fds[1], input.data(), input.size()));
		ASSERT_TRUE(ending.Wait()) << "watchdog: the session did not end";
	}
	EXPECT_EQ(ConsoleSession::kQuitCommand, ending.end);
	EXPECT_EQ(expected, ReadAll(output));
	console.Execute("list " + p, &reply);
	EXPECT_EQ(std::string::npos, reply.find("After"));
	EXPECT_EQ(std::string::npos, reply.find(" 2 1.000 Song 2\n"));
	EXPECT_NE(std::string::npos, reply.find("Song " + std::to_string(kLines) + "\n"));
	PlaylistRegistry::Default().Delete(std::stoi(p));
	std::fclose(output);
	close(fds[0]);
	close(fds[1]);
}

// The line limit is exact wherever a read ends: a line of the limit's
// length is read (a comment here, which gets no reply), one byte more is
// refused however little more the read that holds its newline brought.
TEST(ConsoleSessionTest, LinesAtTheLimit)
{
	const size_t kMax = ConsoleSession::kMaxLineBytes;
	const std::string kRefused =
	    "error: a line is longer than 16777216 bytes; the rest of the input is not read\n";
	struct Case
	{
		const char* what;
		size_t length; // of the first line, without its newline
		std::string output;
		ConsoleSession::End end;
	};
	const Case kCases[] = {
	    {"the limit", kMax, "ok\n", ConsoleSession::kEndOfInput},
	    {"one byte more", kMax + 1, kRefused, ConsoleSession::kInputError},
	    {"a read's worth more", kMax + 65535, kRefused, ConsoleSession::kInputError},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.what);
		PlayerController controller;
		Console console(&controller, BMessenger());
		FILE* input = std::tmpfile();
		std::string text = "#" + std::string(c.length - 1, 'x') + "\nwait 0\n";
		ASSERT_EQ(text.size(), std::fwrite(text.data(), 1, text.size(), input));
		std::fflush(input);
		std::rewind(input);
		FILE* output = std::tmpfile();
		Ending ending;
		{
			ConsoleSession session(console, fileno(input), output,
			                       [&ending](ConsoleSession::End end) { ending.Record(end); });
			session.Start();
			ASSERT_TRUE(ending.Wait()) << "watchdog: the session did not end";
		}
		EXPECT_EQ(c.end, ending.end);
		EXPECT_EQ(c.output, ReadAll(output));
		std::fclose(output);
		std::fclose(input);
	}
}

// Stopping interrupts a read that waits for input and a running `wait`,
// and the owner is not told of an end it caused itself.
TEST(ConsoleSessionTest, StopInterruptsReadsAndWaits)
{
	for (const char* pending : {"", "wait 600\n"}) {
		SCOPED_TRACE(pending);
		PlayerController controller;
		Console console(&controller, BMessenger());
		int fds[2];
		ASSERT_EQ(0, pipe(fds));
		std::string input = pending;
		ASSERT_EQ(ssize_t(input.size()), write(fds[1], input.data(), input.size()));
		FILE* output = std::tmpfile();
		Ending ending;
		ConsoleSession session(console, fds[0], output,
		                       [&ending](ConsoleSession::End end) { ending.Record(end); });
		session.Start();
		session.Stop();
		EXPECT_EQ(0, ending.count);
		std::fclose(output);
		close(fds[0]);
		close(fds[1]);
	}
}

TEST(KeyNameTest, NamesAndCharacters)
{
	struct Case
	{
		const char* name;
		bool valid;
		const char* bytes;
	};
	const Case kCases[] = {
	    {"a", true, "a"},
	    {"Z", true, "Z"},
	    {"7", true, "7"},
	    {"\xc3\xa9", true, "\xc3\xa9"},
	    {"up", true, "\x1e"},
	    {"down", true, "\x1f"},
	    {"left", true, "\x1c"},
	    {"right", true, "\x1d"},
	    {"home", true, "\x01"},
	    {"end", true, "\x04"},
	    {"pageup", true, "\x0b"},
	    {"pagedown", true, "\x0c"},
	    {"return", true, "\n"},
	    {"tab", true, "\t"},
	    {"space", true, " "},
	    {"escape", true, "\x1b"},
	    {"backspace", true, "\x08"},
	    {"delete", true, "\x7f"},
	    {"", false, ""},
	    {"ab", false, ""},
	    {"Up", false, ""},
	    {"\xc3", false, ""},
	    {"\xff", false, ""},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.name);
		KeyName key;
		ASSERT_EQ(c.valid, KeyName::Parse(c.name, &key));
		if (c.valid) {
			EXPECT_EQ(c.bytes, key.bytes);
		}
	}
	KeyName key;
	ASSERT_TRUE(KeyName::Parse("return", &key));
	EXPECT_NE(0, key.key);
}

} // namespace
