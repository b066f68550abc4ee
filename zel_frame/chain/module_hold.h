// Whether the library holds a reference to its own module. While any window runs one of the
// library's procedures the module must stay mapped, whatever the host does with its own
// reference (a Java arena that closes unloads the library).
#pragma once

#include <cstdint>

namespace zel {

struct ModuleHold {
  int32_t procedures_in_chains = 0;  // the library's procedures sitting in windows' chains
  bool held = false;                 // the library holds one reference to its module
};

enum class ModuleStep { none, take, give_back };

// What to do after the count changed. A reference is taken as soon as a procedure is in a
// chain. It is given back only where the caller may: inside an export the host holds its own
// reference for the call, but inside a window procedure the library's reference may be the
// last one, and the code under the running procedure would be unmapped. Updates `hold`.
ModuleStep settle_module_hold(ModuleHold& hold, bool may_give_back);

}  // namespace zel
