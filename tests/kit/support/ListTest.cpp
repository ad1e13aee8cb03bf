// BList: an array of untyped pointers that never owns its items.

#include <List.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

int gItems[8];
void* Item(int i)
{
	return &gItems[i];
}

std::vector<void*> Contents(const BList& list)
{
	std::vector<void*> items;
	for (int32 i = 0; i < list.CountItems(); i++)
		items.push_back(list.ItemAt(i));
	return items;
}

BList Make(std::initializer_list<int> indexes, int32 blockSize = 2)
{
	BList list(blockSize);
	for (int i : indexes)
		list.AddItem(Item(i));
	return list;
}

TEST(BList, AddItemAppendsAndInsertsWithinRange)
{
	// Growth past several blocks keeps every item in order.
	BList list = Make({0, 1, 2, 3, 4});
	EXPECT_EQ(Contents(list), (std::vector<void*>{Item(0), Item(1), Item(2), Item(3), Item(4)}));

	struct Case
	{
		int32 index;
		bool added;
		std::vector<void*> expected;
	};
	const Case cases[] = {
	    {0, true, {Item(7), Item(0), Item(1)}}, {1, true, {Item(0), Item(7), Item(1)}},
	    {2, true, {Item(0), Item(1), Item(7)}}, {3, false, {Item(0), Item(1)}},
	    {-1, false, {Item(0), Item(1)}},
	};
	for (const Case& c : cases) {
		BList small = Make({0, 1});
		EXPECT_EQ(small.AddItem(Item(7), c.index), c.added) << "index " << c.index;
		EXPECT_EQ(Contents(small), c.expected) << "index " << c.index;
	}
}

TEST(BList, RemoveItemByIndexReturnsTheItemOrNull)
{
	struct Case
	{
		int32 index;
		void* removed;
		std::vector<void*> left;
	};
	const Case cases[] = {
	    {0, Item(0), {Item(1), Item(2)}},
	    {2, Item(2), {Item(0), Item(1)}},
	    {3, NULL, {Item(0), Item(1), Item(2)}},
	    {-1, NULL, {Item(0), Item(1), Item(2)}},
	};
	for (const Case& c : cases) {
		BList list = Make({0, 1, 2});
		EXPECT_EQ(list.RemoveItem(c.index), c.removed) << "index " << c.index;
		EXPECT_EQ(Contents(list), c.left) << "index " << c.index;
	}
}

TEST(BList, RemoveItemByPointerRemovesTheFirstOccurrence)
{
	BList list = Make({0, 1, 0});
	EXPECT_TRUE(list.RemoveItem(Item(0)));
	EXPECT_EQ(Contents(list), (std::vector<void*>{Item(1), Item(0)}));
	EXPECT_FALSE(list.RemoveItem(Item(5)));
	EXPECT_EQ(list.CountItems(), 2);
}

TEST(BList, LookupsOutsideTheRangeAreNullOrNegative)
{
	BList list = Make({0, 1});
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	EXPECT_EQ(list.ItemAt(2), nullptr);
	EXPECT_EQ(list.IndexOf(Item(1)), 1);
	EXPECT_EQ(list.IndexOf(Item(3)), -1);
	EXPECT_TRUE(list.HasItem(Item(0)));
	EXPECT_EQ(list.FirstItem(), Item(0));
	EXPECT_EQ(list.LastItem(), Item(1));

	BList empty;
	EXPECT_TRUE(empty.IsEmpty());
	EXPECT_EQ(empty.FirstItem(), nullptr);
	EXPECT_EQ(empty.LastItem(), nullptr);
}

TEST(BList, MakeEmptyCopyAndAddListKeepTheItemsApart)
{
	BList list = Make({0, 1, 2});
	BList copy(list);
	list.MakeEmpty();
	EXPECT_EQ(list.CountItems(), 0);
	EXPECT_EQ(Contents(copy), (std::vector<void*>{Item(0), Item(1), Item(2)}));

	// Adding a list to itself doubles it.
	EXPECT_TRUE(copy.AddList(&copy, 1));
	EXPECT_EQ(Contents(copy),
	          (std::vector<void*>{Item(0), Item(0), Item(1), Item(2), Item(1), Item(2)}));
}

TEST(BList, MoveSwapReplaceAndSort)
{
	BList list = Make({0, 1, 2, 3});
	EXPECT_TRUE(list.MoveItem(0, 3));
	EXPECT_EQ(Contents(list), (std::vector<void*>{Item(1), Item(2), Item(3), Item(0)}));
	EXPECT_TRUE(list.SwapItems(0, 3));
	EXPECT_EQ(Contents(list), (std::vector<void*>{Item(0), Item(2), Item(3), Item(1)}));
	EXPECT_TRUE(list.ReplaceItem(1, Item(5)));
	EXPECT_FALSE(list.ReplaceItem(4, Item(5)));
	list.SortItems([](const void* a, const void* b) {
		void* left = *static_cast<void* const*>(a);
		void* right = *static_cast<void* const*>(b);
		return left < right ? -1 : left > right ? 1 : 0;
	});
	EXPECT_EQ(Contents(list), (std::vector<void*>{Item(0), Item(1), Item(3), Item(5)}));
}

} // namespace
