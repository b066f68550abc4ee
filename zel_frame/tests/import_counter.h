// Counts the frame's own calls of the platform reads behind its decisions, by routing
// zel_frame.dll's import slots through forwarders that count and call the real functions.
#pragma once

namespace import_counter {

struct Counts {
  int window_rect = 0;
  int window_long = 0;
  int dpi = 0;
  int system_metrics = 0;
  int monitor_from_window = 0;
  int monitor_info = 0;
  int is_zoomed = 0;
  int app_bar = 0;
};

// Routes the imports once; false when one of them was not found in the DLL.
bool install();
void reset();
const Counts& counts();

}  // namespace import_counter
