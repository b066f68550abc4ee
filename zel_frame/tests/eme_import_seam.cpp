#include "eme_import_seam.h"

#include <atomic>
#include <cstring>

namespace eme_seam {

namespace {

using CreateSolidBrushFn = HBRUSH(WINAPI*)(COLORREF);
using GetProcAddressFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);

CreateSolidBrushFn real_create_solid_brush;
GetProcAddressFn real_get_proc_address;
std::atomic<int> created{0};
bool dwm_missing = false;

std::vector<std::string>& names() {
  static std::vector<std::string> list;
  return list;
}

HBRUSH WINAPI counted_create_solid_brush(COLORREF colour) {
  created.fetch_add(1);
  return real_create_solid_brush(colour);
}

HRESULT WINAPI recording_set_window_attribute(HWND hwnd, DWORD attribute, LPCVOID value, DWORD size) {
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
      if (dwm_missing) return nullptr;
      return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&recording_set_window_attribute));
    }
  }
  return real_get_proc_address(module, name);
}

template <typename Fn>
bool route(HMODULE module, const char* dll, const char* name, Fn replacement, Fn& original) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); desc->Name != 0;
       ++desc) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), dll) != 0) continue;
    auto* by_names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
    for (; by_names->u1.AddressOfData != 0; ++by_names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(by_names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + by_names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) != 0) continue;
      DWORD protection = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection)) {
        return false;
      }
      original = reinterpret_cast<Fn>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
      return true;
    }
  }
  return false;
}

}  // namespace

bool install() {
  static const bool routed = [] {
    HMODULE frame = GetModuleHandleW(L"zel_frame.dll");
    if (frame == nullptr) return false;
    return route(frame, "gdi32.dll", "CreateSolidBrush", &counted_create_solid_brush, real_create_solid_brush) &&
           route(frame, "kernel32.dll", "GetProcAddress", &recording_get_proc_address, real_get_proc_address);
  }();
  return routed;
}

void set_dwm_missing(bool missing) { dwm_missing = missing; }

int brushes_created() { return created.load(); }

const std::vector<std::string>& resolved_names() { return names(); }

std::vector<CloakCall>& cloak_calls() {
  static std::vector<CloakCall> calls;
  return calls;
}

}  // namespace eme_seam
