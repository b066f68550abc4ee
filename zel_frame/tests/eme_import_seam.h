// Seams into zel_frame.dll's own imports for the browser-window tests: counts its brush
// creations (Wine's GetGuiResources answers 0) and hands it a recording stand-in when it
// resolves DwmSetWindowAttribute at run time (Wine's DWM is a stub without effect).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace eme_seam {

struct CloakCall {
  HWND hwnd;
  DWORD attribute;
  DWORD value;
  DWORD size;
};

// Routes the DLL's CreateSolidBrush, DeleteObject and GetProcAddress imports once; false if
// one is not found.
bool install();

int brushes_created();
// Brushes the DLL deleted (routed through its DeleteObject import).
int brushes_deleted();
// Names the DLL resolved through GetProcAddress, in order.
const std::vector<std::string>& resolved_names();
// While set, DwmSetWindowAttribute resolves to null, as where the compositor lacks it.
void set_dwm_missing(bool missing);
// Calls of the stand-in DwmSetWindowAttribute, in order.
std::vector<CloakCall>& cloak_calls();

}  // namespace eme_seam
