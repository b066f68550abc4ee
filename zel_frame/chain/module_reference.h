// The library's reference to its own module, taken while any window runs one of its
// procedures (module_hold.h decides).
#pragma once

namespace zel {

// One more, or one less, of the library's procedures sits in a window's chain.
void procedure_entered_chain();
void procedure_left_chain();

// Called by exports (never by window procedures): gives the library's reference back when no
// window runs its procedures any more, also one left over from a window procedure.
void settle_module_reference();

}  // namespace zel
