#include "frame_record.h"

#include <cstdlib>

namespace zel {

namespace {
// Taken shared to find a record and count a reference, exclusively to attach, claim or detach:
// a record found under it cannot be freed before its reference is counted.
SRWLOCK records_lock = SRWLOCK_INIT;
}  // namespace

bool attach_frame_data(HWND hwnd, FrameData* data) {
  AcquireSRWLockExclusive(&records_lock);
  data->refs = 1;
  const bool attached = SetPropW(hwnd, frame_data_property, data) != FALSE;
  ReleaseSRWLockExclusive(&records_lock);
  return attached;
}

void detach_frame_data(HWND hwnd) {
  AcquireSRWLockExclusive(&records_lock);
  RemovePropW(hwnd, frame_data_property);
  ReleaseSRWLockExclusive(&records_lock);
}

FrameData* acquire_frame_data(HWND hwnd) {
  AcquireSRWLockShared(&records_lock);
  auto* data = static_cast<FrameData*>(GetPropW(hwnd, frame_data_property));
  if (data != nullptr) InterlockedIncrement(&data->refs);
  ReleaseSRWLockShared(&records_lock);
  return data;
}

void release_frame_data(FrameData* data) {
  if (InterlockedDecrement(&data->refs) != 0) return;
  if (data->background_brush != nullptr) DeleteObject(data->background_brush);
  std::free(data);
}

FrameData* claim_frame_data(HWND hwnd) {
  AcquireSRWLockExclusive(&records_lock);
  auto* data = static_cast<FrameData*>(GetPropW(hwnd, frame_data_property));
  if (data != nullptr && data->detached != 0) data = nullptr;
  if (data != nullptr) data->detached = 1;
  ReleaseSRWLockExclusive(&records_lock);
  return data;
}

}  // namespace zel
