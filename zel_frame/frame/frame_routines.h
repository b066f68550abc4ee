// The Win32 routines of frame_wnd_proc: each gathers the facts, asks a decision, and acts.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame_data.h"

namespace zel {

LRESULT CALLBACK frame_wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Resize-border thickness in physical pixels for the window's DPI, cached in the record.
int32_t frame_thickness_for(FrameData& data);
void invalidate_frame_metrics(FrameData& data);

// The window's DPI; the system's "unknown" (0) counts as 96.
int32_t window_dpi(HWND hwnd);

// Asks the system to recompute the non-client area (it sends WM_NCCALCSIZE).
BOOL request_frame_change(HWND hwnd);

LRESULT hit_test(FrameData& data, HWND hwnd, LPARAM lparam);
LRESULT calc_client_rect(FrameData& data, HWND hwnd, WPARAM wparam, LPARAM lparam);
LRESULT fill_min_max_info(const FrameData& data, HWND hwnd, WPARAM wparam, MINMAXINFO* info);
void snapshot_size_move(FrameData& data);
bool monitor_changed(const FrameData& data);
void forward_to_client(HWND hwnd, UINT message, LPARAM lparam);
void show_system_menu(HWND hwnd, int32_t x, int32_t y);

}  // namespace zel
