/*
 * Keeps the process the CEF globals act on in one global pointer, with a scoped setter that
 * restores the previous one. Faults are one-shot: arming twice keeps one entry, and taking a fault
 * removes it, except during runtime work, when it is kept.
 */
#include "runtime/process_state.h"

#include <algorithm>

namespace cef_standin {
namespace {
ProcessState* g_current = nullptr;
}

uint64_t ProcessState::NextSerial() {
  // Shared by every ProcessState, so no two processes get the same serial in one run.
  static uint64_t next = 1;
  return next++;
}

void ProcessState::ArmFault(Fault fault) {
  if (std::find(armed_.begin(), armed_.end(), fault) == armed_.end()) armed_.push_back(fault);
}

bool ProcessState::TakeFault(Fault fault) {
  if (runtime_work_ > 0) return false;
  auto it = std::find(armed_.begin(), armed_.end(), fault);
  if (it == armed_.end()) return false;
  armed_.erase(it);
  return true;
}

ScopedRuntimeWork::ScopedRuntimeWork(ProcessState* state) : state_(state) {
  if (state_) ++state_->runtime_work_;
}
ScopedRuntimeWork::~ScopedRuntimeWork() {
  if (state_) --state_->runtime_work_;
}

ProcessState* CurrentProcess() { return g_current; }
void SetCurrentProcess(ProcessState* state) { g_current = state; }

ScopedCurrentProcess::ScopedCurrentProcess(ProcessState* state) : previous_(g_current) {
  g_current = state;
}
ScopedCurrentProcess::~ScopedCurrentProcess() { g_current = previous_; }

bool TakeCurrentFault(Fault fault) { return g_current && g_current->TakeFault(fault); }

}  // namespace cef_standin
