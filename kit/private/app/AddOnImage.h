#ifndef KIT_APP_ADD_ON_IMAGE_H
#define KIT_APP_ADD_ON_IMAGE_H

// What went wrong in the calling thread's last failed load_add_on() or
// get_image_symbol(): the dynamic loader's own text, or "" when the last
// call succeeded. The text stays valid until the thread's next call.

namespace kit {

const char* AddOnLastError();

} // namespace kit

#endif
