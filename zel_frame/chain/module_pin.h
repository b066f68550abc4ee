// The library keeps itself mapped for the rest of the process from the moment a window first
// runs one of its procedures. A window's thread may be inside one of them (a paint, a modal
// size/move loop) while another thread lets the window go and the host unloads the library:
// that thread must return into mapped code. A count of procedures in chains or of calls
// running cannot cover the last instructions of a procedure, so nothing short of this can.
#pragma once

namespace zel {

// Pins the library's module; once done, later calls cost one atomic read.
void pin_module();

}  // namespace zel
