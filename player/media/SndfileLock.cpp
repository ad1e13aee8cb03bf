#include "SndfileLock.h"

std::mutex& SndfileOpenMutex()
{
	static std::mutex sMutex;
	return sMutex;
}
