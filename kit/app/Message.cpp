#include <Message.h>

#include <Application.h>
#include <Handler.h>
#include <Messenger.h>
#include <String.h>

#include "LooperRegistry.h"
#include "MessageData.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using kit::MessageField;

namespace {

struct MessengerBytes
{
	int32 looper;
	int32 handler;
	team_id team;
};

const char* TypeName(type_code type)
{
	switch (type) {
	case B_INT8_TYPE:
		return "int8";
	case B_UINT8_TYPE:
		return "uint8";
	case B_INT16_TYPE:
		return "int16";
	case B_UINT16_TYPE:
		return "uint16";
	case B_INT32_TYPE:
		return "int32";
	case B_UINT32_TYPE:
		return "uint32";
	case B_INT64_TYPE:
		return "int64";
	case B_UINT64_TYPE:
		return "uint64";
	case B_BOOL_TYPE:
		return "bool";
	case B_FLOAT_TYPE:
		return "float";
	case B_DOUBLE_TYPE:
		return "double";
	case B_STRING_TYPE:
		return "string";
	case B_POINTER_TYPE:
		return "pointer";
	case B_POINT_TYPE:
		return "BPoint";
	case B_RECT_TYPE:
		return "BRect";
	case B_MESSENGER_TYPE:
		return "BMessenger";
	case B_MESSAGE_TYPE:
		return "BMessage";
	default:
		return NULL;
	}
}

// A code as its four characters when they are printable, else in hex.
std::string CodeText(uint32 code)
{
	char chars[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
	bool printable = true;
	for (char c : chars)
		printable = printable && c >= 0x20 && c < 0x7f;
	char text[16];
	if (printable)
		snprintf(text, sizeof(text), "'%.4s'", chars);
	else
		snprintf(text, sizeof(text), "0x%08" PRIx32, code);
	return text;
}

template <typename T> T Read(const void* data)
{
	T value;
	memcpy(&value, data, sizeof(T));
	return value;
}

std::string ValueText(type_code type, const void* data, ssize_t size)
{
	char text[256];
	switch (type) {
	case B_INT8_TYPE:
		snprintf(text, sizeof(text), "%d", Read<int8>(data));
		break;
	case B_UINT8_TYPE:
		snprintf(text, sizeof(text), "%u", Read<uint8>(data));
		break;
	case B_INT16_TYPE:
		snprintf(text, sizeof(text), "%d", Read<int16>(data));
		break;
	case B_UINT16_TYPE:
		snprintf(text, sizeof(text), "%u", Read<uint16>(data));
		break;
	case B_INT32_TYPE:
		snprintf(text, sizeof(text), "%" PRId32 " (%s)", Read<int32>(data),
		         CodeText(Read<uint32>(data)).c_str());
		break;
	case B_UINT32_TYPE:
		snprintf(text, sizeof(text), "%" PRIu32 " (%s)", Read<uint32>(data),
		         CodeText(Read<uint32>(data)).c_str());
		break;
	case B_INT64_TYPE:
		snprintf(text, sizeof(text), "%" PRId64, Read<int64>(data));
		break;
	case B_UINT64_TYPE:
		snprintf(text, sizeof(text), "%" PRIu64, Read<uint64>(data));
		break;
	case B_BOOL_TYPE:
		snprintf(text, sizeof(text), "%s", Read<bool>(data) ? "true" : "false");
		break;
	case B_FLOAT_TYPE:
		snprintf(text, sizeof(text), "%g", Read<float>(data));
		break;
	case B_DOUBLE_TYPE:
		snprintf(text, sizeof(text), "%g", Read<double>(data));
		break;
	case B_STRING_TYPE:
		return std::string("\"") + static_cast<const char*>(data) + "\"";
	case B_POINTER_TYPE:
		snprintf(text, sizeof(text), "%p", Read<void*>(data));
		break;
	case B_POINT_TYPE: {
		BPoint point = Read<BPoint>(data);
		snprintf(text, sizeof(text), "(%g, %g)", point.x, point.y);
		break;
	}
	case B_RECT_TYPE: {
		BRect rect = Read<BRect>(data);
		snprintf(text, sizeof(text), "(%g, %g, %g, %g)", rect.left, rect.top, rect.right,
		         rect.bottom);
		break;
	}
	case B_MESSENGER_TYPE: {
		MessengerBytes bytes = Read<MessengerBytes>(data);
		snprintf(text, sizeof(text), "looper %" PRId32 ", handler %" PRId32, bytes.looper,
		         bytes.handler);
		break;
	}
	default:
		snprintf(text, sizeof(text), "%zd bytes", static_cast<ssize_t>(size));
		break;
	}
	return text;
}

void Print(const BMessage& message, int depth);

} // namespace

BMessage::BMessage()
    : what(0), fData(new Data), fTargetToken(kit::kNullToken), fTargetPreferred(false),
      fReplyTo(NULL), fIsReply(false), fWasDelivered(false), fReplySent(false)
{
}

BMessage::BMessage(uint32 command) : BMessage()
{
	what = command;
}

BMessage::BMessage(const BMessage& other) : BMessage()
{
	*this = other;
}

BMessage::~BMessage()
{
	// A sender waiting for a reply that will never come learns it now.
	if (fData->replySlot && fWasDelivered && !fReplySent)
		fData->replySlot->Deliver(BMessage(B_NO_REPLY));
	delete fReplyTo;
	delete fData;
}

// Copies the command and the fields; how a message was delivered belongs to
// that message alone and is not copied.
BMessage& BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		what = other.what;
		static_cast<kit::MessageFields&>(*fData) = *other.fData;
	}
	return *this;
}

void BMessage::_ClearDelivery()
{
	if (fData->replySlot && fWasDelivered && !fReplySent)
		fData->replySlot->Deliver(BMessage(B_NO_REPLY));
	fData->replySlot.reset();
	// Readdressed: no longer a tick its runner can send again as it is.
	fData->runnerToken = 0;
	delete fReplyTo;
	fReplyTo = NULL;
	fTargetToken = kit::kNullToken;
	fTargetPreferred = false;
	fIsReply = false;
	fWasDelivered = false;
	fReplySent = false;
}

// #pragma mark - Information

status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 seen = 0;
	for (MessageField& field : fData->fields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (seen++ != index)
			continue;
		if (nameFound != NULL)
			*nameFound = const_cast<char*>(field.name.c_str());
		if (typeFound != NULL)
			*typeFound = field.type;
		if (countFound != NULL)
			*countFound = field.Count();
		return B_OK;
	}
	return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	MessageField* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->type;
	if (countFound != NULL)
		*countFound = field->Count();
	return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	MessageField* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->type;
	if (fixedSize != NULL)
		*fixedSize = field->fixedSize;
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const MessageField& field : fData->fields) {
		if (type == B_ANY_TYPE || field.type == type)
			count++;
	}
	return count;
}

bool BMessage::IsEmpty() const
{
	return fData->fields.empty();
}

bool BMessage::IsSystem() const
{
	return (what >> 24) == '_';
}

bool BMessage::IsReply() const
{
	return fIsReply;
}

namespace {

void Print(const BMessage& message, int depth)
{
	std::string indent(depth * 4 + 4, ' ');
	printf("BMessage(%s) {\n", CodeText(message.what).c_str());
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		const char* typeName = TypeName(type);
		std::string typeText = typeName ? typeName : CodeText(type);
		for (int32 j = 0; j < count; j++) {
			printf("%s%s", indent.c_str(), name);
			if (count > 1)
				printf("[%" PRId32 "]", j);
			printf(" = %s(", typeText.c_str());
			if (type == B_MESSAGE_TYPE) {
				BMessage nested;
				message.FindMessage(name, j, &nested);
				Print(nested, depth + 1);
				printf("%s)\n", indent.c_str());
				continue;
			}
			const void* data;
			ssize_t size;
			message.FindData(name, type, j, &data, &size);
			printf("%s)\n", ValueText(type, data, size).c_str());
		}
	}
	printf("%s}\n", std::string(depth * 4, ' ').c_str());
}

} // namespace

void BMessage::PrintToStream() const
{
	Print(*this, 0);
}

status_t BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == NULL || newName == NULL)
		return B_BAD_VALUE;
	MessageField* field = fData->Find(oldName);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	RemoveName(newName);
	field = fData->Find(oldName);
	field->name = newName;
	return B_OK;
}

// #pragma mark - Delivery

bool BMessage::WasDelivered() const
{
	return fWasDelivered;
}

bool BMessage::IsSourceWaiting() const
{
	return fWasDelivered && fData->replySlot && !fReplySent;
}

bool BMessage::IsSourceRemote() const
{
	return false;
}

BMessenger BMessage::ReturnAddress() const
{
	if (fReplyTo != NULL)
		return *fReplyTo;
	return BMessenger();
}

const BMessage* BMessage::Previous() const
{
	return NULL;
}

bool BMessage::WasDropped() const
{
	return false;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
	if (offset != NULL)
		*offset = BPoint();
	return BPoint();
}

status_t BMessage::_SendReplyTo(BMessage* reply, const BMessenger& replyTo, bigtime_t timeout)
{
	if (reply == NULL)
		return B_BAD_VALUE;
	if (!fWasDelivered)
		return B_BAD_REPLY;
	if (fData->replySlot) {
		if (fReplySent)
			return B_DUPLICATE_REPLY;
		fReplySent = true;
		BMessage answer(*reply);
		answer.fIsReply = true;
		answer.fWasDelivered = true;
		if (replyTo.IsValid())
			answer.fReplyTo = new BMessenger(replyTo);
		fData->replySlot->Deliver(answer);
		return B_OK;
	}
	// Nobody waits: the reply goes to the reply target the sender named,
	// else to the application.
	BMessenger target = fReplyTo != NULL ? *fReplyTo : be_app_messenger;
	if (!target.IsValid())
		return B_BAD_PORT_ID;
	return kit::LooperRegistry::Default().Deliver(target.fLooperToken, target.fHandlerToken, *reply,
	                                              &replyTo, nullptr, true, B_BAD_HANDLER,
	                                              kit::Delivery(timeout));
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	BMessenger messenger;
	if (replyTo != NULL)
		messenger = BMessenger(replyTo);
	return _SendReplyTo(reply, messenger, timeout);
}

status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	return _SendReplyTo(reply, replyTo, timeout);
}

status_t BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
                             bigtime_t replyTimeout)
{
	if (reply == NULL || replyToReply == NULL)
		return B_BAD_VALUE;
	if (!fWasDelivered)
		return B_BAD_REPLY;
	// A reply that expects an answer travels like any synchronous message
	// to the sender's reply target; a waiting sender cannot answer back.
	if (fData->replySlot) {
		status_t status = _SendReplyTo(reply, BMessenger(), sendTimeout);
		if (status == B_OK)
			*replyToReply = BMessage(B_NO_REPLY);
		return status;
	}
	BMessenger target = fReplyTo != NULL ? *fReplyTo : be_app_messenger;
	BMessage answer(*reply);
	return target.SendMessage(&answer, replyToReply, sendTimeout, replyTimeout);
}

// #pragma mark - Generic storage

status_t BMessage::_Add(const char* name, type_code type, const void* data, ssize_t size,
                        bool fixedSize)
{
	if (name == NULL || name[0] == '\0' || size < 0 || (data == NULL && size > 0))
		return B_BAD_VALUE;
	MessageField* field = fData->Find(name);
	if (field == NULL) {
		fData->fields.push_back(MessageField{name, type, fixedSize, size_t(size), {}, {}, {}});
		field = &fData->fields.back();
	} else if (field->type != type)
		return B_BAD_TYPE;
	else if (field->fixedSize && size_t(size) != field->itemSize)
		return B_BAD_VALUE;
	if (field->fixedSize)
		field->fixed.append(static_cast<const char*>(data), size);
	else
		field->variable.emplace_back(static_cast<const char*>(data), size);
	return B_OK;
}

status_t BMessage::_Find(const char* name, type_code type, int32 index, const void** data,
                         ssize_t* size) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	MessageField* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	if (field->type == B_MESSAGE_TYPE)
		return B_BAD_TYPE;
	if (field->fixedSize) {
		*data = field->fixed.data() + index * field->itemSize;
		if (size != NULL)
			*size = field->itemSize;
	} else {
		*data = field->variable[index].data();
		if (size != NULL)
			*size = field->variable[index].size();
	}
	return B_OK;
}

status_t BMessage::_Replace(const char* name, type_code type, int32 index, const void* data,
                            ssize_t size)
{
	if (name == NULL || size < 0 || (data == NULL && size > 0))
		return B_BAD_VALUE;
	MessageField* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	if (field->fixedSize) {
		if (size_t(size) != field->itemSize)
			return B_BAD_VALUE;
		field->fixed.replace(index * field->itemSize, size, static_cast<const char*>(data), size);
	} else
		field->variable[index].assign(static_cast<const char*>(data), size);
	return B_OK;
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 count)
{
	if (type == B_MESSAGE_TYPE)
		return B_BAD_TYPE;
	return _Add(name, type, data, numBytes, isFixedSize);
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
	if (data == NULL)
		return B_BAD_VALUE;
	// As on the platform, a failed look-up leaves no stale pointer behind.
	status_t status = _Find(name, type, index, data, numBytes);
	if (status != B_OK)
		*data = NULL;
	return status;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return _Replace(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
	return _Replace(name, type, index, data, numBytes);
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	if (name == NULL)
		return false;
	MessageField* field = fData->Find(name);
	return field != NULL && (type == B_ANY_TYPE || field->type == type) && index >= 0 &&
	       index < field->Count();
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == NULL)
		return B_BAD_VALUE;
	MessageField* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	if (field->type == B_MESSAGE_TYPE)
		field->messages.erase(field->messages.begin() + index);
	else if (field->fixedSize)
		field->fixed.erase(index * field->itemSize, field->itemSize);
	else
		field->variable.erase(field->variable.begin() + index);
	if (field->Count() == 0)
		return RemoveName(name);
	return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	auto& fields = fData->fields;
	for (auto it = fields.begin(); it != fields.end(); ++it) {
		if (it->name == name) {
			fields.erase(it);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}

status_t BMessage::MakeEmpty()
{
	fData->fields.clear();
	return B_OK;
}

// #pragma mark - Typed access

// Each fixed-size type: Add, Find (both forms), Replace (both forms), Has.
// NOLINTBEGIN(bugprone-macro-parentheses): Type is a type, not an expression.
#define QM_FIXED_TYPE(Name, Type, Code)                                                            \
	status_t BMessage::Add##Name(const char* name, Type value)                                     \
	{                                                                                              \
		return _Add(name, Code, &value, sizeof(Type), true);                                       \
	}                                                                                              \
	status_t BMessage::Find##Name(const char* name, Type* value) const                             \
	{                                                                                              \
		return Find##Name(name, 0, value);                                                         \
	}                                                                                              \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const                \
	{                                                                                              \
		if (value == NULL)                                                                         \
			return B_BAD_VALUE;                                                                    \
		const void* data;                                                                          \
		status_t status = _Find(name, Code, index, &data, NULL);                                   \
		if (status == B_OK)                                                                        \
			memcpy(static_cast<void*>(value), data, sizeof(Type));                                 \
		return status;                                                                             \
	}                                                                                              \
	status_t BMessage::Replace##Name(const char* name, Type value)                                 \
	{                                                                                              \
		return _Replace(name, Code, 0, &value, sizeof(Type));                                      \
	}                                                                                              \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value)                    \
	{                                                                                              \
		return _Replace(name, Code, index, &value, sizeof(Type));                                  \
	}                                                                                              \
	bool BMessage::Has##Name(const char* name, int32 index) const                                  \
	{                                                                                              \
		return HasData(name, Code, index);                                                         \
	}

QM_FIXED_TYPE(Rect, BRect, B_RECT_TYPE)
QM_FIXED_TYPE(Point, BPoint, B_POINT_TYPE)
QM_FIXED_TYPE(Int8, int8, B_INT8_TYPE)
QM_FIXED_TYPE(UInt8, uint8, B_UINT8_TYPE)
QM_FIXED_TYPE(Int16, int16, B_INT16_TYPE)
QM_FIXED_TYPE(UInt16, uint16, B_UINT16_TYPE)
QM_FIXED_TYPE(Int32, int32, B_INT32_TYPE)
QM_FIXED_TYPE(UInt32, uint32, B_UINT32_TYPE)
QM_FIXED_TYPE(Int64, int64, B_INT64_TYPE)
QM_FIXED_TYPE(UInt64, uint64, B_UINT64_TYPE)
QM_FIXED_TYPE(Bool, bool, B_BOOL_TYPE)
QM_FIXED_TYPE(Float, float, B_FLOAT_TYPE)
QM_FIXED_TYPE(Double, double, B_DOUBLE_TYPE)

#undef QM_FIXED_TYPE
// NOLINTEND(bugprone-macro-parentheses)

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	return _Add(name, B_POINTER_TYPE, &pointer, sizeof(pointer), true);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	if (pointer == NULL)
		return B_BAD_VALUE;
	const void* data;
	status_t status = _Find(name, B_POINTER_TYPE, index, &data, NULL);
	if (status == B_OK)
		memcpy(pointer, data, sizeof(void*));
	else
		*pointer = NULL;
	return status;
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return _Replace(name, B_POINTER_TYPE, 0, &pointer, sizeof(pointer));
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return _Replace(name, B_POINTER_TYPE, index, &pointer, sizeof(pointer));
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}

status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	MessengerBytes bytes{messenger.fLooperToken, messenger.fHandlerToken, messenger.fTeam};
	return _Add(name, B_MESSENGER_TYPE, &bytes, sizeof(bytes), true);
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	if (messenger == NULL)
		return B_BAD_VALUE;
	const void* data;
	status_t status = _Find(name, B_MESSENGER_TYPE, index, &data, NULL);
	if (status == B_OK) {
		MessengerBytes bytes = Read<MessengerBytes>(data);
		messenger->fLooperToken = bytes.looper;
		messenger->fHandlerToken = bytes.handler;
		messenger->fTeam = bytes.team;
	} else
		*messenger = BMessenger();
	return status;
}

status_t BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}

status_t BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	MessengerBytes bytes{messenger.fLooperToken, messenger.fHandlerToken, messenger.fTeam};
	return _Replace(name, B_MESSENGER_TYPE, index, &bytes, sizeof(bytes));
}

bool BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasData(name, B_MESSENGER_TYPE, index);
}

// Strings are stored with their terminating NUL, as the platform's are.
status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return _Add(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return _Add(name, B_STRING_TYPE, string.String(), string.Length() + 1, false);
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const void* data;
	status_t status = _Find(name, B_STRING_TYPE, index, &data, NULL);
	if (status == B_OK)
		*string = static_cast<const char*>(data);
	return status;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const char* text;
	status_t status = FindString(name, index, &text);
	if (status == B_OK)
		string->SetTo(text);
	return status;
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return _Replace(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

status_t BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}

status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}

bool BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (name == NULL || name[0] == '\0' || message == NULL)
		return B_BAD_VALUE;
	MessageField* field = fData->Find(name);
	if (field == NULL) {
		fData->fields.push_back(MessageField{name, B_MESSAGE_TYPE, false, 0, {}, {}, {}});
		field = &fData->fields.back();
	} else if (field->type != B_MESSAGE_TYPE)
		return B_BAD_TYPE;
	field->messages.push_back(std::make_shared<const BMessage>(*message));
	return B_OK;
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (name == NULL || message == NULL)
		return B_BAD_VALUE;
	MessageField* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (field->type != B_MESSAGE_TYPE)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	*message = *field->messages[index];
	return B_OK;
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (name == NULL || message == NULL)
		return B_BAD_VALUE;
	MessageField* field = fData->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (field->type != B_MESSAGE_TYPE)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	field->messages[index] = std::make_shared<const BMessage>(*message);
	return B_OK;
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}

// The Get form of a type: the first value of the field, or defaultValue when
// there is none of that type.
#define QM_GET(Name, Type)                                                                         \
	Type BMessage::Get##Name(const char* name, Type defaultValue) const                            \
	{                                                                                              \
		Type value = defaultValue;                                                                 \
		Find##Name(name, &value);                                                                  \
		return value;                                                                              \
	}

QM_GET(Bool, bool)
QM_GET(Int32, int32)
QM_GET(Int64, int64)
QM_GET(Float, float)
QM_GET(Double, double)
QM_GET(String, const char*)

#undef QM_GET
