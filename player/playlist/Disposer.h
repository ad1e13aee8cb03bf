#ifndef PLAYER_PLAYLIST_DISPOSER_H
#define PLAYER_PLAYLIST_DISPOSER_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Destroys what the playlists are done with (removed entries, notifications
// already sent) on a thread of its own, so that the thread that changed the
// playlist does not wait for it: freeing the 100,000 entries of one removal
// is half a million small frees, longer than the removal itself.
//
// Threads: Dispose may be called from any thread, with or without locks
// held (it takes only the disposer's own mutex, briefly); the garbage is
// destroyed on the disposer's thread, which must need no lock of a caller.
// What is still queued when the process ends is destroyed then.
class Disposer
{
public:
	static Disposer& Default();

	template <typename Garbage> void Dispose(Garbage garbage)
	{
		_Add(std::shared_ptr<void>(new Garbage(std::move(garbage))));
	}

	// Waits until everything handed over so far is destroyed.
	void Flush();

	~Disposer();

private:
	Disposer() = default;
	void _Add(std::shared_ptr<void> garbage);
	void _Run();

	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<std::shared_ptr<void>> fQueue;
	bool fBusy = false;
	bool fStop = false;
	std::thread fThread;
};

#endif
