/*
 * Keeps the installed hooks in one atomic pointer; release and acquire show readers what the
 * installer wrote before.
 */
#include "LooperHooks.h"

#include <atomic>

namespace kit {

namespace {

std::atomic<const LooperHooks*> sHooks{nullptr};

} // namespace

void SetLooperHooks(const LooperHooks* hooks)
{
	sHooks.store(hooks, std::memory_order_release);
}

const LooperHooks* CurrentLooperHooks()
{
	return sHooks.load(std::memory_order_acquire);
}

} // namespace kit
