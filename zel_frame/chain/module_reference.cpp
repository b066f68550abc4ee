#include "module_reference.h"

#include <windows.h>

#include "module_hold.h"

namespace zel {

namespace {

SRWLOCK hold_lock = SRWLOCK_INIT;
ModuleHold hold;
HMODULE own_module = nullptr;

void take_reference() {
  HMODULE module = nullptr;
  // The address of a function of this library names its module and adds one reference.
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                         reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&procedure_entered_chain)), &module)) {
    own_module = module;
  }
}

// Window procedures call this too: it may take the reference but never gives it back.
void change(int32_t delta) {
  AcquireSRWLockExclusive(&hold_lock);
  hold.procedures_in_chains += delta;
  // GetModuleHandleExW only counts, so it may run under the lock.
  if (settle_module_hold(hold, false) == ModuleStep::take) take_reference();
  ReleaseSRWLockExclusive(&hold_lock);
}

}  // namespace

void procedure_entered_chain() { change(1); }

void procedure_left_chain() { change(-1); }

void settle_module_reference() {
  HMODULE module = nullptr;
  AcquireSRWLockExclusive(&hold_lock);
  if (settle_module_hold(hold, true) == ModuleStep::give_back) {
    module = own_module;
    own_module = nullptr;
  }
  ReleaseSRWLockExclusive(&hold_lock);
  // The caller (an export) runs on the host's own reference: this never unmaps the library.
  if (module != nullptr) FreeLibrary(module);
}

}  // namespace zel
