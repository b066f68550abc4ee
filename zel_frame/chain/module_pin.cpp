#include "module_pin.h"

#include <windows.h>

#include <atomic>

namespace zel {

namespace {
std::atomic<bool> pinned{false};
}  // namespace

void pin_module() {
  if (pinned.load(std::memory_order_acquire)) return;
  HMODULE module = nullptr;
  // The address of a function of this library names its module. Pinning twice is harmless,
  // so two threads racing here need no lock; a failure is tried again by the next hook.
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                         reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&pin_module)), &module)) {
    pinned.store(true, std::memory_order_release);
  }
}

}  // namespace zel
