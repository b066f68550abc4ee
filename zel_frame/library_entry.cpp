#include "library_entry.h"

#include <windows.h>

namespace zel {

namespace {
CRITICAL_SECTION frame_lock;
INIT_ONCE frame_lock_once = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK initialise_frame_lock(PINIT_ONCE /*once*/, PVOID /*parameter*/, PVOID* /*context*/) {
  InitializeCriticalSection(&frame_lock);
  return TRUE;
}
}  // namespace

void frame_lock_ensure() { InitOnceExecuteOnce(&frame_lock_once, &initialise_frame_lock, nullptr, nullptr); }

void frame_lock_enter() {
  frame_lock_ensure();
  EnterCriticalSection(&frame_lock);
}

void frame_lock_leave() { LeaveCriticalSection(&frame_lock); }

FrameLockScope::FrameLockScope() { frame_lock_enter(); }

FrameLockScope::~FrameLockScope() { frame_lock_leave(); }

}  // namespace zel

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    zel::frame_lock_ensure();
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // Unloaded by FreeLibrary: no window ever ran the library's procedures (the first one pins
    // the module for the process), so the lock can go with it. At process exit (reserved
    // non-null) other threads may have died holding it: it is left alone.
    zel::frame_lock_ensure();
    DeleteCriticalSection(&zel::frame_lock);
  }
  return TRUE;
}
