#ifndef _OS_H
#define _OS_H

// Threads, time and the kernel's identifier types.

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 sem_id;
typedef int32 port_id;
typedef int32 area_id;

#define B_OS_NAME_LENGTH 32
#define B_INFINITE_TIMEOUT (9223372036854775807LL)

enum
{
	B_IDLE_PRIORITY = 0,
	B_LOWEST_ACTIVE_PRIORITY = 1,
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

// Microseconds on a monotonic clock (its zero is arbitrary).
bigtime_t system_time(void);

// Sleeps the calling thread for at least `microseconds`.
status_t snooze(bigtime_t microseconds);
// Sleeps until system_time() reaches `time`.
status_t snooze_until(bigtime_t time, int timeBase);

// find_thread(NULL) is the calling thread's id: positive, unique within the
// process and never reused. Threads are not looked up by name here: any
// other argument gives B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);

// The process's id as the platform's team.
team_id current_team(void);

enum
{
	B_SYSTEM_TIMEBASE = 0
};

#endif
