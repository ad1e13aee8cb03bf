// Test add-ons that the loader must refuse, one flavour per build:
// TEST_WRONG_MAGIC, TEST_WRONG_LAYOUT (followed by a good descriptor, which
// must still give an instance) or TEST_NO_SYMBOL.

#include <PluginDescriptor.h>

#include <cstdio>

namespace {

// Counts live instances. Its address also serves as the instance pointer that Create hands out, so
// no object has to be allocated.
int sInstances = 0;

[[maybe_unused]] plugin_instance_ops sOps = {
    PLUGIN_INSTANCE_MAGIC, PLUGIN_LAYOUT_VERSION, nullptr, nullptr, nullptr, nullptr};

// Marked as possibly unused because the TEST_NO_SYMBOL build has no descriptor that refers to it.
[[maybe_unused]] plugin_instance_ops* Create(void** instance, const char*, const char*, uint32,
                                             plugin_info*, HostStreamReader*)
{
	sInstances++;
	*instance = &sInstances;
	std::fprintf(stderr, "test add-on: bad add-on created\n");
	return &sOps;
}

[[maybe_unused]] void Destroy(void*, void*)
{
	sInstances--;
}

#if defined(TEST_WRONG_MAGIC)
// Only the magic is wrong: 'fack' is 0x6661636b where the loader expects 0x66616365, so the last
// byte alone differs.
plugin_descriptor sBad = {'fack', PLUGIN_LAYOUT_VERSION, "Bad",   1,       0,
                          "Bad",  "Bad.\nBad.",          nullptr, nullptr, Create,
                          Destroy};
plugin_descriptor* sList[] = {&sBad, nullptr};
#elif defined(TEST_WRONG_LAYOUT)
// The magic is right here and the layout version is 3 where the loader expects 4, so the version
// alone must cause the refusal.
plugin_descriptor sBad = {PLUGIN_DESCRIPTOR_MAGIC,
                          3,
                          "Old",
                          1,
                          0,
                          "Old",
                          "Old.\nOld.",
                          nullptr,
                          nullptr,
                          Create,
                          Destroy};
plugin_descriptor sGood = {PLUGIN_DESCRIPTOR_MAGIC,
                           PLUGIN_LAYOUT_VERSION,
                           "New",
                           1,
                           0,
                           "New",
                           "New.\nNew.",
                           nullptr,
                           nullptr,
                           Create,
                           Destroy};
// The bad descriptor comes first, so the loader must report descriptor 0 and still go on to the
// good one. The null pointer ends the list.
plugin_descriptor* sList[] = {&sBad, &sGood, nullptr};
#endif

} // namespace

#if !defined(TEST_NO_SYMBOL)
// C linkage keeps the name unmangled, so the loader can look it up in the image.
extern "C" plugin_descriptor** get_plugin_list(void)
{
	return sList;
}
#endif

extern "C" int test_addon_instances(void)
{
	return sInstances;
}
