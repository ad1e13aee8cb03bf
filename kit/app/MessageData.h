#ifndef KIT_APP_MESSAGE_DATA_H
#define KIT_APP_MESSAGE_DATA_H

// What a BMessage holds besides its command and delivery flags: its fields,
// and the sender waiting for its reply. The looper registry sets the reply
// slot on the copy it delivers.
//
// Threads: as BMessage, one thread at a time.

#include <Message.h>

#include "LooperRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

// One name and its array of values. Values of a fixed size sit back to back
// in `fixed`; values of varying size (strings, raw data) one per string in
// `variable`; nested messages in `messages` (shared between copies, never
// changed in place).
struct MessageField
{
	std::string name;
	type_code type;
	bool fixedSize;
	size_t itemSize;
	std::string fixed;
	std::vector<std::string> variable;
	std::vector<std::shared_ptr<const BMessage>> messages;

	int32 Count() const
	{
		if (type == B_MESSAGE_TYPE)
			return static_cast<int32>(messages.size());
		if (fixedSize)
			return itemSize == 0 ? 0 : static_cast<int32>(fixed.size() / itemSize);
		return static_cast<int32>(variable.size());
	}
};

struct MessageFields
{
	std::vector<MessageField> fields;

	MessageField* Find(const char* name)
	{
		for (MessageField& field : fields) {
			if (field.name == name)
				return &field;
		}
		return NULL;
	}
};

} // namespace kit

// The fields are copied with a message; the reply slot and the runner belong
// to the copy that was delivered and are not.
struct BMessage::Data : kit::MessageFields
{
	std::shared_ptr<kit::ReplySlot> replySlot;
	// The token of the runner whose tick this is (0: none), to which the
	// looper gives it back once dispatched.
	int32 runnerToken = 0;
};

#endif
