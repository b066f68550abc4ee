#include "eme_import_seam.h"

#include "import_slot.h"

#include <atomic>
#include <cstring>

namespace eme_seam {

namespace {

using CreateSolidBrushFn = HBRUSH(WINAPI*)(COLORREF);
using DeleteObjectFn = BOOL(WINAPI*)(HGDIOBJ);
using GetProcAddressFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);

// Handed to import_slot::route together with each wrapper; every wrapper forwards through its
// pointer, so none of the wrappers may run before install has routed.
CreateSolidBrushFn real_create_solid_brush;
DeleteObjectFn real_delete_object;
GetProcAddressFn real_get_proc_address;
// Atomic because the DLL may create or delete brushes on any thread.
std::atomic<int> created{0};
std::atomic<int> deleted{0};
// Read by recording_get_proc_address on every lookup, so a change takes effect at the DLL's next
// resolution of DwmSetWindowAttribute.
bool dwm_missing = false;

// A function-local static is built on first use, so recording can start whenever the first lookup
// arrives.
std::vector<std::string>& names() {
  static std::vector<std::string> list;
  return list;
}

HBRUSH WINAPI counted_create_solid_brush(COLORREF colour) {
  created.fetch_add(1);
  return real_create_solid_brush(colour);
}

BOOL WINAPI counted_delete_object(HGDIOBJ object) {
  // The type is read before the delete because the handle names no object afterwards; only brushes
  // whose deletion succeeded are counted.
  const bool brush = GetObjectType(object) == OBJ_BRUSH;
  const BOOL done = real_delete_object(object);
  if (brush && done) deleted.fetch_add(1);
  return done;
}

HRESULT WINAPI recording_set_window_attribute(HWND hwnd, DWORD attribute, LPCVOID value, DWORD size) {
  // 0xFFFFFFFF stays in the record when there is no pointer or when the size is not a DWORD, so
  // nothing is read past the caller's buffer.
  DWORD read = 0xFFFFFFFF;
  if (value != nullptr && size == sizeof(DWORD)) std::memcpy(&read, value, sizeof(read));
  cloak_calls().push_back({hwnd, attribute, read, size});
  return S_OK;
}

FARPROC WINAPI recording_get_proc_address(HMODULE module, LPCSTR name) {
  // Ordinals are small integers in place of a name pointer.
  if (reinterpret_cast<ULONG_PTR>(name) > 0xFFFF) {
    names().push_back(name);
    if (std::strcmp(name, "DwmSetWindowAttribute") == 0) {
      // While the flag is set, the name is still logged before null is returned, so tests can see
      // that the lookup was tried.
      if (dwm_missing) return nullptr;
      return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&recording_set_window_attribute));
    }
  }
  // Every other name, and every ordinal, goes to the real GetProcAddress.
  return real_get_proc_address(module, name);
}


}  // namespace

bool install() {
  // The lambda runs once per process, so later calls return the cached result, and a failed first
  // try stays false. The && stops at the first route that fails and leaves the later imports
  // unrouted.
  static const bool routed = [] {
    HMODULE frame = GetModuleHandleW(L"zel_frame.dll");
    // GetModuleHandleW does not load the DLL, so install fails until the library is already loaded
    // in the process.
    if (frame == nullptr) return false;
    return import_slot::route(frame, "gdi32.dll", "CreateSolidBrush", &counted_create_solid_brush, real_create_solid_brush) &&
           import_slot::route(frame, "gdi32.dll", "DeleteObject", &counted_delete_object, real_delete_object) &&
           import_slot::route(frame, "kernel32.dll", "GetProcAddress", &recording_get_proc_address, real_get_proc_address);
  }();
  return routed;
}

void set_dwm_missing(bool missing) { dwm_missing = missing; }

int brushes_created() { return created.load(); }

int brushes_deleted() { return deleted.load(); }

const std::vector<std::string>& resolved_names() { return names(); }

std::vector<CloakCall>& cloak_calls() {
  static std::vector<CloakCall> calls;
  return calls;
}

}  // namespace eme_seam
