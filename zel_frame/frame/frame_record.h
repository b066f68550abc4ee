// The frame's records as the window procedure and the removals see them. zel_uninstall may
// run on any thread, while the window's thread is inside frame_wnd_proc with the same record:
// the record is freed only when neither still uses it.
#pragma once

#include <windows.h>

#include "frame_data.h"

namespace zel {

// Attaches a new record (with the installation's reference) as "ZelFrameData".
bool attach_frame_data(HWND hwnd, FrameData* data);
// Removes "ZelFrameData" from the window.
void detach_frame_data(HWND hwnd);

// The window's record with one reference more, or null.
FrameData* acquire_frame_data(HWND hwnd);
// One reference less; the last one frees the record and deletes its brush.
void release_frame_data(FrameData* data);

// Claims the window's record for its removal: marks it detached and returns it (the caller
// then owns the installation's reference), or null when there is none or it is claimed
// already.
FrameData* claim_frame_data(HWND hwnd);

// Holds a reference for the scope of one message.
class FrameDataRef {
 public:
  explicit FrameDataRef(HWND hwnd) : data_(acquire_frame_data(hwnd)) {}
  ~FrameDataRef() {
    if (data_ != nullptr) release_frame_data(data_);
  }
  FrameDataRef(const FrameDataRef&) = delete;
  FrameDataRef& operator=(const FrameDataRef&) = delete;
  FrameData* get() const { return data_; }

 private:
  FrameData* data_;
};

}  // namespace zel
