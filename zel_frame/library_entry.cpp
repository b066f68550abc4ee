#include "library_entry.h"

#include <windows.h>

namespace zel {

namespace {
CRITICAL_SECTION frame_lock;
int lock_ready = 0;
}  // namespace

void frame_lock_ensure() {
  if (lock_ready == 0) {
    InitializeCriticalSection(&frame_lock);
    lock_ready = 1;
  }
}

void frame_lock_release() {
  if (lock_ready == 1) {
    DeleteCriticalSection(&frame_lock);
    lock_ready = 0;
  }
}

void frame_lock_enter() {
  frame_lock_ensure();
  EnterCriticalSection(&frame_lock);
}

void frame_lock_leave() { LeaveCriticalSection(&frame_lock); }

FrameLockScope::FrameLockScope() { frame_lock_enter(); }

FrameLockScope::~FrameLockScope() { frame_lock_leave(); }

}  // namespace zel

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    zel::frame_lock_ensure();
  } else if (reason == DLL_PROCESS_DETACH) {
    zel::frame_lock_release();
  }
  return TRUE;
}
