// BMessenger: targets held by tokens, safe after the target is gone, and
// synchronous sends that wait for the reply.

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "MessageLog.h"
#include "TestApplication.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using qmtest::LogLooper;
using qmtest::MessageLog;

enum
{
	kAdd = 'add ',
	kIgnore = 'ignr',
	kDetach = 'dtch',
	kSelf = 'self',
	kDescribe = 'desc'
};

// Answers kAdd with "sum" = "a" + "b"; lets kIgnore go unanswered; keeps
// kDetach for later, answering it only when asked; forwards the rest.
class ReplyingLooper : public BLooper
{
public:
	ReplyingLooper() : BLooper("replying") { Run(); }
	~ReplyingLooper() override { delete fKept; }

	status_t selfResult = B_OK;

	// BHandler hooks
	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kAdd: {
			BMessage reply(B_REPLY);
			reply.AddInt32("sum", message->GetInt32("a", 0) + message->GetInt32("b", 0));
			message->SendReply(&reply);
			break;
		}
		case kIgnore:
			break;
		case kDescribe: {
			// Tells the sender, by a reply to wherever replies go, how the
			// message arrived.
			BMessage reply(B_REPLY);
			reply.AddBool("waiting", message->IsSourceWaiting());
			reply.AddBool("delivered", message->WasDelivered());
			reply.AddBool("is reply", message->IsReply());
			reply.AddMessenger("return", message->ReturnAddress());
			message->SendReply(&reply);
			break;
		}
		case kDetach:
			fKept = DetachCurrentMessage();
			break;
		case kSelf: {
			BMessage question(kAdd), answer;
			selfResult = BMessenger(this).SendMessage(&question, &answer);
			message->SendReply(B_REPLY);
			break;
		}
		default:
			BLooper::MessageReceived(message);
		}
	}

private:
	BMessage* fKept = NULL;
};

void QuitLooper(BLooper* looper)
{
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

TEST(BMessenger, ConstructionChecksTheHandler)
{
	LogLooper* looper = new LogLooper;
	LogLooper* otherLooper = new LogLooper;
	MessageLog* handler = new MessageLog;
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(handler);
	looper->Unlock();
	MessageLog loose;

	struct Case
	{
		const char* name;
		const BHandler* handler;
		const BLooper* looper;
		status_t result;
		bool valid;
	};
	const Case cases[] = {
	    {"handler in its looper", handler, NULL, B_OK, true},
	    {"handler with its looper named", handler, looper, B_OK, true},
	    {"looper's preferred handler", NULL, looper, B_OK, true},
	    {"the looper itself", looper, NULL, B_OK, true},
	    {"handler of no looper", &loose, NULL, B_MISMATCHED_VALUES, false},
	    {"handler with the wrong looper", handler, otherLooper, B_MISMATCHED_VALUES, false},
	    {"nothing", NULL, NULL, B_BAD_VALUE, false},
	};
	for (const Case& c : cases) {
		status_t result = B_ERROR;
		BMessenger messenger(c.handler, c.looper, &result);
		EXPECT_EQ(result, c.result) << c.name;
		EXPECT_EQ(messenger.IsValid(), c.valid) << c.name;
	}

	BLooper* targetLooper = NULL;
	EXPECT_EQ(BMessenger(handler).Target(&targetLooper), handler);
	EXPECT_EQ(targetLooper, looper);
	EXPECT_EQ(BMessenger(NULL, looper).Target(&targetLooper), nullptr);
	EXPECT_EQ(targetLooper, looper);

	EXPECT_TRUE(BMessenger(handler) == BMessenger(handler, looper));
	EXPECT_FALSE(BMessenger(handler) == BMessenger(looper));
	EXPECT_TRUE(BMessenger() == BMessenger());

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(handler);
	looper->Quit();
	delete handler;
	QuitLooper(otherLooper);
}

TEST(BMessenger, MessagesReachTheTargetHandler)
{
	LogLooper* looper = new LogLooper;
	MessageLog* handler = new MessageLog;
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(handler);
	looper->Unlock();
	BMessenger messenger(handler);
	BMessage message('data');
	message.AddInt32("ID", 5);
	EXPECT_EQ(messenger.SendMessage(&message), B_OK);
	ASSERT_TRUE(handler->WaitForCount(1));
	EXPECT_EQ(handler->At(0).GetInt32("ID", 0), 5);
	EXPECT_EQ(looper->Log().Count(), 0u);

	ASSERT_TRUE(messenger.LockTarget());
	EXPECT_TRUE(looper->IsLocked());
	looper->RemoveHandler(handler);
	looper->Quit();
	delete handler;
}

TEST(BMessenger, ATargetThatIsGoneFailsCleanly)
{
	LogLooper* looper = new LogLooper;
	MessageLog* handler = new MessageLog;
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(handler);
	looper->Unlock();
	BMessenger toHandler(handler);
	BMessenger toLooper(looper);

	// The handler goes first: its looper still lives.
	ASSERT_TRUE(looper->Lock());
	delete handler;
	looper->Unlock();
	EXPECT_FALSE(toHandler.IsValid());
	EXPECT_EQ(toHandler.SendMessage('late'), B_BAD_HANDLER);
	EXPECT_FALSE(toHandler.LockTarget());
	EXPECT_TRUE(toLooper.IsValid());

	// A new handler never takes over the old one's token.
	MessageLog* successor = new MessageLog;
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(successor);
	looper->Unlock();
	EXPECT_FALSE(toHandler.IsValid());

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(successor);
	looper->Quit();
	delete successor;
	EXPECT_FALSE(toLooper.IsValid());
	EXPECT_EQ(toLooper.SendMessage('late'), B_BAD_PORT_ID);
	EXPECT_FALSE(toLooper.LockTarget());
	EXPECT_EQ(toLooper.LockTargetWithTimeout(1000), B_BAD_VALUE);
	BLooper* gone = reinterpret_cast<BLooper*>(1);
	EXPECT_EQ(toLooper.Target(&gone), nullptr);
	EXPECT_EQ(gone, nullptr);
}

TEST(BMessenger, SynchronousSendWaitsForTheReply)
{
	ReplyingLooper* looper = new ReplyingLooper;
	BMessenger messenger(looper);

	BMessage question(kAdd);
	question.AddInt32("a", 2);
	question.AddInt32("b", 40);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(&question, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_REPLY));
	EXPECT_EQ(reply.GetInt32("sum", 0), 42);
	EXPECT_TRUE(reply.IsReply());

	struct Case
	{
		const char* name;
		uint32 what;
		uint32 expected;
	};
	const Case cases[] = {
	    {"deleted without an answer", kIgnore, B_NO_REPLY},
	    {"not understood by the handler", 'what', B_MESSAGE_NOT_UNDERSTOOD},
	};
	for (const Case& c : cases) {
		BMessage message(c.what), answer;
		ASSERT_EQ(messenger.SendMessage(&message, &answer), B_OK) << c.name;
		EXPECT_EQ(answer.what, c.expected) << c.name;
	}
	QuitLooper(looper);
}

TEST(BMessenger, SynchronousSendTimesOutAndSurvivesALateReply)
{
	ReplyingLooper* looper = new ReplyingLooper;
	BMessenger messenger(looper);
	BMessage kept(kDetach), reply;
	EXPECT_EQ(messenger.SendMessage(&kept, &reply, B_INFINITE_TIMEOUT, 20000), B_TIMED_OUT);
	// The looper still holds the message; it answers with B_NO_REPLY when it
	// is deleted, to nobody.
	QuitLooper(looper);
}

TEST(BMessenger, SynchronousSendToTheCallersOwnLooperFailsAtOnce)
{
	ReplyingLooper* looper = new ReplyingLooper;
	BMessenger messenger(looper);
	BMessage ask(kSelf), reply;
	ASSERT_EQ(messenger.SendMessage(&ask, &reply), B_OK);
	EXPECT_EQ(looper->selfResult, B_WOULD_BLOCK);

	// Waiting on a looper whose lock the caller holds could not end either.
	ASSERT_TRUE(looper->Lock());
	BMessage question(kAdd);
	EXPECT_EQ(messenger.SendMessage(&question, &reply), B_WOULD_BLOCK);
	looper->Quit();
}

TEST(BMessenger, AQuittingLooperAnswersWaitingSenders)
{
	// The test holds the lock, so the message waits, in the queue or in the
	// looper's hands, until the quit deletes it unanswered.
	ReplyingLooper* looper = new ReplyingLooper;
	BMessenger messenger(looper);
	ASSERT_TRUE(looper->Lock());
	status_t result = B_ERROR;
	BMessage reply;
	std::thread sender([&] {
		BMessage question(kAdd);
		result = messenger.SendMessage(&question, &reply);
	});
	QM_WAIT_UNTIL(looper->IsMessageWaiting() || looper->CountLockRequests() >= 2);
	looper->Quit();
	sender.join();
	EXPECT_EQ(result, B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
}

TEST(BMessenger, AReceivedMessageKnowsHowItWasSent)
{
	ReplyingLooper* looper = new ReplyingLooper;
	LogLooper* replies = new LogLooper("replies");
	BMessenger messenger(looper);

	BMessage ask(kDescribe), reply;
	ASSERT_EQ(messenger.SendMessage(&ask, &reply), B_OK);
	EXPECT_TRUE(reply.GetBool("waiting"));
	EXPECT_TRUE(reply.GetBool("delivered"));
	EXPECT_FALSE(reply.GetBool("is reply"));
	EXPECT_TRUE(reply.IsReply());

	ASSERT_EQ(messenger.SendMessage(&ask, BMessenger(replies)), B_OK);
	ASSERT_TRUE(replies->Log().WaitForCount(1));
	BMessage described = replies->Log().At(0);
	EXPECT_FALSE(described.GetBool("waiting", true));
	EXPECT_TRUE(described.GetBool("delivered"));
	BMessenger returnAddress;
	ASSERT_EQ(described.FindMessenger("return", &returnAddress), B_OK);
	EXPECT_TRUE(returnAddress == BMessenger(replies));
	QuitLooper(looper);
	QuitLooper(replies);
}

TEST(BMessenger, AsynchronousRepliesGoToTheNamedHandler)
{
	qmtest::TestApplication app;
	ReplyingLooper* looper = new ReplyingLooper;
	LogLooper* replies = new LogLooper("replies");
	BMessage question(kAdd);
	question.AddInt32("a", 1);
	question.AddInt32("b", 2);
	ASSERT_EQ(BMessenger(looper).SendMessage(&question, BMessenger(replies)), B_OK);
	ASSERT_TRUE(replies->Log().WaitForCount(1));
	EXPECT_EQ(replies->Log().At(0).GetInt32("sum", 0), 3);
	QuitLooper(looper);
	QuitLooper(replies);
}

} // namespace
