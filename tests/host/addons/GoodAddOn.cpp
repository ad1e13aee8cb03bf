// A well-formed test add-on with two descriptors. Each instance is a handler
// in be_app that registers with the controller it finds in plugin_info,
// prints what happens to it on standard error (end-to-end tests read it)
// and counts creations and destructions for the loader's tests.

#include <Application.h>
#include <Handler.h>
#include <Message.h>
#include <PlaylistController.h>
#include <PlaylistNotifications.h>
#include <PlaylistPtr.h>
#include <PluginDescriptor.h>
#include <PluginInfo.h>

#include <atomic>
#include <cstdio>

namespace {

// The counters belong to the image, not to an instance, so the loader's test can still read them
// after all instances are destroyed, as long as the image stays loaded.
std::atomic<int> sCreated{0};
std::atomic<int> sDestroyed{0};
std::atomic<int> sBadArguments{0};

class TestWatcher : public BHandler
{
public:
	// The handler joins be_app before it registers as a watcher, since messages reach a handler
	// through the looper it belongs to. AddHandler needs be_app locked by the calling thread.
	explicit TestWatcher(PlaylistController* controller) : fController(controller)
	{
		be_app->AddHandler(this);
		fController->Lock();
		fController->AddWatcher(this);
		fController->Unlock();
	}

	// Undoes the constructor in reverse: the controller forgets the watcher first, and only then
	// does the handler leave its looper.
	~TestWatcher() override
	{
		fController->Lock();
		fController->RemoveWatcher(this);
		fController->Unlock();
		be_app->RemoveHandler(this);
	}

	void MessageReceived(BMessage* message) override
	{
		int32 id;
		// Other notifications are ignored. The ID is read only when the message is of the right
		// kind, and used only when the field was found.
		if (message->what != CONTROLLER_OPEN_EDITOR || message->FindInt32("Playlist", &id) != B_OK)
			return;
		// Looks the playlist up when the message is handled, so one deleted since the message was
		// sent prints "invalid".
		PlaylistPtr playlist(id);
		std::fprintf(stderr, "test add-on: open editor %d (%s)\n", int(id),
		             playlist.IsValid() ? "valid" : "invalid");
	}

private:
	PlaylistController* fController;
};

plugin_instance_ops sOps = {
    PLUGIN_INSTANCE_MAGIC, PLUGIN_LAYOUT_VERSION, nullptr, nullptr, nullptr, nullptr};

plugin_instance_ops* Create(void** instance, const char* text1, const char* text2, uint32 value,
                            plugin_info* info, HostStreamReader* reader)
{
	// The loader should pass no texts, a zero value, no reader and a controller. A call that
	// differs is counted, and the loader's test expects that count to stay 0.
	if (text1 != nullptr || text2 != nullptr || value != 0 || reader != nullptr ||
	    info == nullptr || info->controller == nullptr) {
		sBadArguments++;
	}
	*instance = new TestWatcher(info->controller);
	sCreated++;
	std::fprintf(stderr, "test add-on: created\n");
	return &sOps;
}

// The second argument is the pointer that Create stored for this instance, so it can be cast back
// to the same type.
void Destroy(void*, void* instance)
{
	// The watcher is gone before the count rises and the line is printed, so "destroyed" means
	// that it has already unregistered.
	delete static_cast<TestWatcher*>(instance);
	sDestroyed++;
	std::fprintf(stderr, "test add-on: destroyed\n");
}

plugin_descriptor sFirst = {PLUGIN_DESCRIPTOR_MAGIC,
                            PLUGIN_LAYOUT_VERSION,
                            "TestFirst",
                            1,
                            0,
                            "Test add-on",
                            "A test add-on.\nFor the loader's tests.",
                            nullptr,
                            nullptr,
                            Create,
                            Destroy};
// Differs from the first descriptor only in its name and shares its functions, so loading this
// image once raises the creation count to 2.
plugin_descriptor sSecond = {PLUGIN_DESCRIPTOR_MAGIC,
                             PLUGIN_LAYOUT_VERSION,
                             "TestSecond",
                             1,
                             0,
                             "Test add-on",
                             "A test add-on.\nFor the loader's tests.",
                             nullptr,
                             nullptr,
                             Create,
                             Destroy};
// The null pointer ends the list.
plugin_descriptor* sList[] = {&sFirst, &sSecond, nullptr};

} // namespace

extern "C" {

// The loader finds this function by its unmangled name, hence the C linkage around it.
plugin_descriptor** get_plugin_list(void)
{
	return sList;
}

int test_addon_created(void)
{
	return sCreated;
}

int test_addon_destroyed(void)
{
	return sDestroyed;
}

int test_addon_bad_arguments(void)
{
	return sBadArguments;
}

} // extern "C"
