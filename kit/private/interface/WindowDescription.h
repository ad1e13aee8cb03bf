#ifndef KIT_INTERFACE_WINDOW_DESCRIPTION_H
#define KIT_INTERFACE_WINDOW_DESCRIPTION_H

// Window introspection for hosts, consoles and tests: what a window shows,
// as text, and the window's id on the display (for snapshots and injected
// input).
//
// DescribeWindow() locks the window itself (the lock is recursive, so a
// caller may hold it already) and returns "" when the window is gone. The
// text is one line per item, each ending in "\n":
//
//   window "TITLE" (left, top)-(right, bottom)
//     CLASS "NAME" (left, top)-(right, bottom)[ DETAILS]
//       ...
//
// The first line gives the window's title and its frame in screen
// coordinates. Then come the views, depth first in child order, indented by
// two spaces per depth (the window's own views at depth 1): the most derived
// class name of the view (demangled, e.g. BView, PlayListView), its name in
// quotes, and its frame in window coordinates. Numbers are written without
// a trailing ".0" and fractions with at most two decimals: (410, 10)-(490,
// 30), (0, 0)-(122.5, 20). Details, after a space:
//   a BButton                      label="LABEL"
//   a BStatusBar                   value=V max=M text="TEXT"
//   a BListView                    items=N selected=I (I is the first
//                                  selected row, -1 when none)
// A list view's line is followed by one line per row, one level deeper:
//   item INDEX * (left, top)-(right, bottom) TEXT     a selected row
//   item INDEX - (left, top)-(right, bottom) TEXT     any other row
// with the row's frame in window coordinates (also for rows scrolled out of
// sight) and TEXT the strings the row draws, concatenated in drawing order
// (read by letting the row draw into a recording canvas). Quotes and
// backslashes inside quoted texts are written as they are.

#include <SupportDefs.h>

#include "display/Display.h"

#include <string>

class BWindow;

namespace kit {

std::string DescribeWindow(BWindow* window);

// The window's id on the display, or -1 when the window is gone. Locks the
// window like DescribeWindow.
DisplayWindowID WindowDisplayID(BWindow* window);

} // namespace kit

#endif
