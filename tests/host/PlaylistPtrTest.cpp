// Counted handles and the registry: lookups by playlist ID, equality, and
// safety of handles that outlive their playlist.

#include "Playlist.h"
#include "PlaylistRegistry.h"

#include <PlaylistPtr.h>

#include <gtest/gtest.h>

namespace {

TEST(PlaylistPtrTest, AHandleFromAnIDNamesTheSamePlaylist)
{
	PlaylistPtr made = PlaylistRegistry::Default().Create("named");
	int32 id = PlaylistRegistry::Cast(made)->ID();

	// This handle is found through the registry by number, the next one is made straight from the
	// object; both must compare equal to the original.
	PlaylistPtr byID(id);
	PlaylistPtr byPointer(made.Get());
	PlaylistPtr copy = byID; // NOLINT(performance-unnecessary-copy-initialization): tested
	EXPECT_TRUE(byID.IsValid());
	EXPECT_TRUE(byID == made);
	EXPECT_TRUE(byPointer == made);
	EXPECT_TRUE(copy == byID);
	EXPECT_FALSE(copy != byID);
	EXPECT_EQ(made.Get(), byID.operator->());

	PlaylistPtr other = PlaylistRegistry::Default().Create();
	EXPECT_TRUE(other != made);
	// A playlist created without a name is named after its ID, so ID 7 gives "Playlist 7".
	EXPECT_EQ("Playlist " + std::to_string(PlaylistRegistry::Cast(other)->ID()),
	          PlaylistRegistry::Cast(other)->Name());

	// The default registry is shared by the tests in this process, so each test deletes the
	// playlists it made.
	PlaylistRegistry::Default().Delete(id);
	PlaylistRegistry::Default().Delete(PlaylistRegistry::Cast(other)->ID());
}

TEST(PlaylistPtrTest, EmptyHandles)
{
	struct Case
	{
		const char* what;
		PlaylistPtr handle;
	};
	// The casts choose the constructor: one takes a pointer, the other an ID. An ID that names no
	// playlist gives the same empty handle as no argument at all.
	const Case kCases[] = {
	    {"default", PlaylistPtr()},
	    {"null pointer", PlaylistPtr(static_cast<PrivatePlaylist*>(nullptr))},
	    {"unknown ID", PlaylistPtr(int32(987654))},
	    {"negative ID", PlaylistPtr(int32(-1))},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(nullptr, c.handle.Get());
		EXPECT_FALSE(c.handle.IsValid());
		EXPECT_TRUE(c.handle == PlaylistPtr());
	}
}

// Deleting a playlist leaves its handles safe: not valid, Lock() fails,
// and the object lives until the last handle goes.
TEST(PlaylistPtrTest, HandlesOutliveADeletedPlaylist)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("doomed");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	int32 id = playlist->ID();
	playlist->AddEntries({PlaylistEntrySpec::Virtual("a", 60)});
	ASSERT_TRUE(handle->Lock());
	// Play comes before the deletion so that the stopped state checked below is that of a playlist
	// deleted after it was told to play.
	handle->Play();
	handle->Unlock();

	PlaylistPtr second = handle;
	EXPECT_TRUE(PlaylistRegistry::Default().Delete(id));
	// The first deletion took the ID out of the registry, so a second one finds nothing to delete.
	EXPECT_FALSE(PlaylistRegistry::Default().Delete(id));

	EXPECT_FALSE(handle.IsValid());
	EXPECT_FALSE(second.IsValid());
	EXPECT_FALSE(handle->IsValid());
	EXPECT_FALSE(handle->Lock());
	// Both handles still refer to the same object and stay equal, though neither is valid. A new
	// lookup by ID gives a null handle instead.
	EXPECT_TRUE(handle == second);
	EXPECT_FALSE(PlaylistPtr(id).IsValid());
	EXPECT_EQ(nullptr, PlaylistPtr(id).Get());
	// The plain pointer can be used here only because the two handles keep the deleted object
	// alive.
	EXPECT_EQ(kPlaybackStopped, playlist->State());

	// The batch operations refuse a deleted playlist.
	EXPECT_TRUE(playlist->AddEntries({PlaylistEntrySpec::Virtual("b", 1)}).empty());
	// Drops one of the two handles; the other must still reach the object, whose Lock() goes on
	// failing.
	handle = PlaylistPtr();
	EXPECT_FALSE(second->Lock());
}

TEST(PlaylistPtrTest, SelfAssignmentKeepsThePlaylist)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("self");
	int32 id = PlaylistRegistry::Cast(handle)->ID();
	PlaylistRegistry::Default().Delete(id);
	// Only this handle keeps the deleted playlist now.
	PlaylistPtr& alias = handle;
	// An assignment that released the old object before taking the new one would destroy the
	// playlist here, as no other handle holds it.
	handle = alias;
	EXPECT_NE(nullptr, handle.Get());
	EXPECT_FALSE(handle->IsValid());
}

TEST(PlaylistPtrTest, PlaylistIDsAreNeverReused)
{
	PlaylistRegistry& registry = PlaylistRegistry::Default();
	// The temporary handle ends with this statement, but the registry keeps the playlist until
	// Delete.
	int32 first = PlaylistRegistry::Cast(registry.Create())->ID();
	// Deleted before the next one is created, so a registry that handed out free IDs again would
	// be caught below.
	registry.Delete(first);
	int32 second = PlaylistRegistry::Cast(registry.Create())->ID();
	EXPECT_GT(second, first);
	std::vector<PlaylistPtr> list = registry.List();
	ASSERT_FALSE(list.empty());
	// The newest playlist comes last in the list.
	EXPECT_EQ(second, PlaylistRegistry::Cast(list.back())->ID());
	for (const PlaylistPtr& handle : list)
		EXPECT_NE(first, PlaylistRegistry::Cast(handle)->ID());
	registry.Delete(second);
}

} // namespace
