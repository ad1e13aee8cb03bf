#ifndef KIT_SUPPORT_HOT_PATH_H
#define KIT_SUPPORT_HOT_PATH_H

// Marks the functions a looper's thread runs for every message it takes, a
// runner's tick above all. The compiler puts them side by side, so that a
// thread that wakes after a long sleep finds the code of its whole round in
// a few pages rather than spread over the library.
#define KIT_HOT_PATH __attribute__((hot))

#endif
