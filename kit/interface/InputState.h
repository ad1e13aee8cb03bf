#ifndef KIT_INTERFACE_INPUT_STATE_H
#define KIT_INTERFACE_INPUT_STATE_H

#include <SupportDefs.h>

namespace kit {

// Records the modifier keys the last input message reported, for the
// global modifiers(). Any thread.
void SetCurrentModifiers(uint32 modifiers);

} // namespace kit

#endif
