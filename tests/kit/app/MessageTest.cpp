// BMessage: named arrays of typed values, with the platform's error codes.

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <String.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One row per field type: how to add a value, how to read it (both forms)
// and a value of that type.
struct TypeCase
{
	const char* type;
	type_code code;
	std::function<status_t(BMessage&, const char*)> add;
	// Reads index `index` into a variable that starts out as the sentinel and
	// reports whether it still holds it (untouched) or the added value.
	std::function<status_t(const BMessage&, const char*, int32, bool* untouched, bool* matches)>
	    find;
};

template <typename T>
TypeCase Make(const char* type, type_code code, T value, T sentinel,
              status_t (BMessage::*add)(const char*, T),
              status_t (BMessage::*find)(const char*, int32, T*) const)
{
	return TypeCase{
	    type, code, [=](BMessage& m, const char* name) { return (m.*add)(name, value); },
	    [=](const BMessage& m, const char* name, int32 index, bool* untouched, bool* matches) {
		    T out = sentinel;
		    status_t status = (m.*find)(name, index, &out);
		    *untouched = out == sentinel;
		    *matches = out == value;
		    return status;
	    }};
}

std::vector<TypeCase> TypeCases()
{
	return {
	    Make<int8>("int8", B_INT8_TYPE, -5, 1, &BMessage::AddInt8, &BMessage::FindInt8),
	    Make<int16>("int16", B_INT16_TYPE, -500, 1, &BMessage::AddInt16, &BMessage::FindInt16),
	    Make<int32>("int32", B_INT32_TYPE, 'runr', 1, &BMessage::AddInt32, &BMessage::FindInt32),
	    Make<int64>("int64", B_INT64_TYPE, int64(1) << 40, 1, &BMessage::AddInt64,
	                &BMessage::FindInt64),
	    Make<uint32>("uint32", B_UINT32_TYPE, 0xfffffff0u, 1, &BMessage::AddUInt32,
	                 &BMessage::FindUInt32),
	    Make<bool>("bool", B_BOOL_TYPE, true, false, &BMessage::AddBool, &BMessage::FindBool),
	    Make<float>("float", B_FLOAT_TYPE, 0.75f, -1, &BMessage::AddFloat, &BMessage::FindFloat),
	    Make<double>("double", B_DOUBLE_TYPE, 2.5e10, -1, &BMessage::AddDouble,
	                 &BMessage::FindDouble),
	    Make<BPoint>("point", B_POINT_TYPE, BPoint(3, 4), BPoint(-1, -1), &BMessage::AddPoint,
	                 &BMessage::FindPoint),
	    Make<BRect>("rect", B_RECT_TYPE, BRect(1, 2, 3, 4), BRect(), &BMessage::AddRect,
	                &BMessage::FindRect),
	    TypeCase{
	        "string", B_STRING_TYPE,
	        [](BMessage& m, const char* name) { return m.AddString(name, "text"); },
	        [](const BMessage& m, const char* name, int32 index, bool* untouched, bool* matches) {
		        const char* sentinel = "sentinel";
		        const char* out = sentinel;
		        status_t status = m.FindString(name, index, &out);
		        *untouched = out == sentinel;
		        *matches = out != NULL && std::string(out) == "text";
		        return status;
	        }},
	    TypeCase{
	        "pointer", B_POINTER_TYPE,
	        [](BMessage& m, const char* name) { return m.AddPointer(name, &m); },
	        [](const BMessage& m, const char* name, int32 index, bool* untouched, bool* matches) {
		        void* out = NULL;
		        status_t status = m.FindPointer(name, index, &out);
		        *untouched = out == NULL;
		        *matches = out == &m;
		        return status;
	        }},
	};
}

TEST(BMessage, EachTypeAppendsToItsNameAndReadsBack)
{
	for (const TypeCase& c : TypeCases()) {
		BMessage message('test');
		ASSERT_EQ(c.add(message, "field"), B_OK) << c.type;
		ASSERT_EQ(c.add(message, "field"), B_OK) << c.type;
		type_code type = 0;
		int32 count = 0;
		EXPECT_EQ(message.GetInfo("field", &type, &count), B_OK) << c.type;
		EXPECT_EQ(type, c.code) << c.type;
		EXPECT_EQ(count, 2) << c.type;
		for (int32 index : {0, 1}) {
			bool untouched, matches;
			EXPECT_EQ(c.find(message, "field", index, &untouched, &matches), B_OK) << c.type;
			EXPECT_TRUE(matches) << c.type << " index " << index;
		}
	}
}

TEST(BMessage, FailedFindsReportTheReasonAndLeaveTheOutputAlone)
{
	const std::vector<TypeCase> types = TypeCases();
	for (size_t i = 0; i < types.size(); i++) {
		const TypeCase& c = types[i];
		const TypeCase& other = types[(i + 1) % types.size()];
		BMessage message;
		ASSERT_EQ(c.add(message, "present"), B_OK);
		ASSERT_EQ(other.add(message, "other type"), B_OK);

		struct Failure
		{
			const char* name;
			int32 index;
			status_t expected;
		};
		const Failure failures[] = {
		    {"absent", 0, B_NAME_NOT_FOUND},
		    {"present", 1, B_BAD_INDEX},
		    {"present", -1, B_BAD_INDEX},
		    {"other type", 0, B_BAD_TYPE},
		};
		for (const Failure& f : failures) {
			bool untouched = false, matches = false;
			EXPECT_EQ(c.find(message, f.name, f.index, &untouched, &matches), f.expected)
			    << c.type << " " << f.name << "[" << f.index << "]";
			EXPECT_TRUE(untouched) << c.type << " " << f.name << "[" << f.index << "]";
		}
	}
}

// The finds that hand out a pointer or a messenger do not leave the caller's
// old one in place when they fail: it would look like a found value.
TEST(BMessage, FailedFindsOfPointersAndMessengersClearTheOutput)
{
	BMessage message;
	int32 value = 7;
	ASSERT_EQ(message.AddData("data", B_RAW_TYPE, &value, sizeof(value)), B_OK);
	ASSERT_EQ(message.AddPointer("pointer", &value), B_OK);
	ASSERT_EQ(message.AddMessenger("messenger", BMessenger()), B_OK);
	void* stale = &message;

	struct Case
	{
		const char* what;
		std::function<status_t(bool* cleared)> find;
		status_t expected;
	};
	const Case cases[] = {
	    {"FindData of a missing field",
	     [&](bool* cleared) {
		     const void* data = stale;
		     ssize_t size = 0;
		     status_t status = message.FindData("absent", B_RAW_TYPE, &data, &size);
		     *cleared = data == NULL;
		     return status;
	     },
	     B_NAME_NOT_FOUND},
	    {"FindMessenger of a missing field",
	     [&](bool* cleared) {
		     BLooper* looper = new BLooper("target");
		     BMessenger messenger(looper);
		     const bool wasValid = messenger.IsValid();
		     status_t status = message.FindMessenger("absent", &messenger);
		     *cleared = wasValid && !messenger.IsValid();
		     looper->Quit();
		     return status;
	     },
	     B_NAME_NOT_FOUND},
	    {"FindPointer of a missing field",
	     [&](bool* cleared) {
		     void* pointer = stale;
		     status_t status = message.FindPointer("absent", &pointer);
		     *cleared = pointer == NULL;
		     return status;
	     },
	     B_NAME_NOT_FOUND},
	    {"FindPointer past the end",
	     [&](bool* cleared) {
		     void* pointer = stale;
		     status_t status = message.FindPointer("pointer", 1, &pointer);
		     *cleared = pointer == NULL;
		     return status;
	     },
	     B_BAD_INDEX},
	    {"FindPointer with a NULL name",
	     [&](bool* cleared) {
		     void* pointer = stale;
		     status_t status = message.FindPointer(NULL, &pointer);
		     *cleared = pointer == NULL;
		     return status;
	     },
	     B_BAD_VALUE},
	};
	for (const Case& c : cases) {
		bool cleared = false;
		EXPECT_EQ(c.find(&cleared), c.expected) << c.what;
		EXPECT_TRUE(cleared) << c.what;
	}
}

TEST(BMessage, AddingAnotherTypeToANameFails)
{
	BMessage message;
	ASSERT_EQ(message.AddInt32("ID", 1), B_OK);
	EXPECT_EQ(message.AddFloat("ID", 1.0f), B_BAD_TYPE);
	EXPECT_EQ(message.AddString("ID", "1"), B_BAD_TYPE);
	int32 count = 0;
	message.GetInfo("ID", NULL, &count);
	EXPECT_EQ(count, 1);
}

TEST(BMessage, TheOneArgumentFindReadsIndexZero)
{
	BMessage message;
	message.AddInt32("ID", 7);
	message.AddInt32("ID", 8);
	int32 id = 0;
	EXPECT_EQ(message.FindInt32("ID", &id), B_OK);
	EXPECT_EQ(id, 7);
	float volume = -1;
	EXPECT_EQ(message.FindFloat("vol", &volume), B_NAME_NOT_FOUND);
	EXPECT_EQ(volume, -1);
}

TEST(BMessage, ReplaceRemoveAndMakeEmpty)
{
	BMessage message;
	message.AddInt32("ID", 1);
	message.AddInt32("ID", 2);
	message.AddString("name", "a");

	EXPECT_EQ(message.ReplaceInt32("ID", 1, 20), B_OK);
	EXPECT_EQ(message.ReplaceInt32("ID", 2, 30), B_BAD_INDEX);
	EXPECT_EQ(message.ReplaceInt32("name", 5), B_BAD_TYPE);
	EXPECT_EQ(message.ReplaceInt32("none", 5), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.ReplaceString("name", "b"), B_OK);
	int32 id = 0;
	message.FindInt32("ID", 1, &id);
	EXPECT_EQ(id, 20);
	EXPECT_STREQ(message.GetString("name"), "b");

	EXPECT_EQ(message.RemoveData("ID", 0), B_OK);
	message.FindInt32("ID", 0, &id);
	EXPECT_EQ(id, 20);
	EXPECT_EQ(message.RemoveName("ID"), B_OK);
	EXPECT_EQ(message.RemoveName("ID"), B_NAME_NOT_FOUND);
	EXPECT_FALSE(message.HasInt32("ID"));
	EXPECT_TRUE(message.HasString("name"));
	EXPECT_FALSE(message.HasInt32("name"));

	message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 0);
}

TEST(BMessage, GetInfoByTypeAndIndexWalksTheNames)
{
	BMessage message;
	message.AddInt32("a", 1);
	message.AddString("b", "x");
	message.AddInt32("c", 2);
	message.AddInt32("c", 3);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 3);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);

	char* name = NULL;
	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "c");
	EXPECT_EQ(type, type_code(B_INT32_TYPE));
	EXPECT_EQ(count, 2);
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 2, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_FLOAT_TYPE, 0, &name, &type), B_BAD_TYPE);
}

TEST(BMessage, CopiesAreIndependent)
{
	BMessage original('copy');
	original.AddInt32("ID", 1);
	BMessage nested('nest');
	nested.AddString("text", "inner");
	original.AddMessage("nested", &nested);

	BMessage copy(original);
	copy.ReplaceInt32("ID", 2);
	EXPECT_EQ(copy.what, uint32('copy'));
	EXPECT_EQ(original.GetInt32("ID", 0), 1);
	EXPECT_EQ(copy.GetInt32("ID", 0), 2);

	BMessage assigned;
	assigned = original;
	original.MakeEmpty();
	BMessage inner;
	ASSERT_EQ(assigned.FindMessage("nested", &inner), B_OK);
	EXPECT_EQ(inner.what, uint32('nest'));
	EXPECT_STREQ(inner.GetString("text"), "inner");
}

TEST(BMessage, MessengerFieldsKeepTheirTarget)
{
	BMessage message;
	BMessenger none;
	EXPECT_EQ(message.AddMessenger("target", none), B_OK);
	BMessenger out;
	EXPECT_EQ(message.FindMessenger("target", &out), B_OK);
	EXPECT_TRUE(out == none);
	EXPECT_FALSE(out.IsValid());
}

TEST(BMessage, UndeliveredMessagesKnowNoSender)
{
	BMessage message('none');
	EXPECT_FALSE(message.WasDelivered());
	EXPECT_FALSE(message.IsSourceWaiting());
	EXPECT_FALSE(message.IsReply());
	EXPECT_FALSE(message.ReturnAddress().IsValid());
	EXPECT_EQ(message.SendReply(B_REPLY), B_BAD_REPLY);
}

TEST(BMessage, PrintToStreamShowsTheCodeAndEveryValue)
{
	BMessage message('rqvc');
	message.AddFloat("vol", 0.5f);
	message.AddInt32("ID", 3);
	message.AddInt32("ID", 4);
	message.AddString("name", "Song");
	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string printed = testing::internal::GetCapturedStdout();
	for (const char* expected : {"'rqvc'", "vol = float(0.5)", "ID[0] = int32(3", "ID[1] = int32(4",
	                             "name = string(\"Song\")"}) {
		EXPECT_NE(printed.find(expected), std::string::npos) << expected << " in\n" << printed;
	}
}

} // namespace
