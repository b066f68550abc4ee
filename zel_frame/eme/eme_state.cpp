// The library-wide state of the embedded windows, the lock around the tables, the fill brush.
#include "eme_routines.h"
#include "library_entry.h"

namespace zel {

EmeLibraryState eme_state;

EmeLock::EmeLock() { frame_lock_enter(); }

EmeLock::~EmeLock() { frame_lock_leave(); }

HBRUSH get_fill_brush() { return fill_brush_current(); }

}  // namespace zel
