// What the runtime keeps for one simulated process: its temporary directory, the messages
// it sent to the browser process, the registered schemes, the routers' records, its log
// and the faults a test armed. The CEF global functions act on the current process.
#ifndef CEF_STANDIN_RUNTIME_PROCESS_STATE_H_
#define CEF_STANDIN_RUNTIME_PROCESS_STATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_process_message.h"

namespace cef_standin {

// Operations a test can make fail once, when the application requests them next.
enum class Fault { kPromise, kSharedMemory, kEnter, kArrayBuffer };

struct SentMessage {
  std::string frame_id;
  CefRefPtr<CefProcessMessage> message;
};

struct SchemeRecord {
  std::string name;  // UTF-8
  int options;
};

// One event that a router was told about; |context_id| is 0 for process messages.
struct RouterEvent {
  std::string query_function;
  std::string event;  // "contextCreated", "contextReleased", "message"
  int context_id = 0;
  std::string frame_id;
  std::string message_name;
  bool claimed = false;
};

class ProcessState {
 public:
  bool has_temp_dir = false;
  std::string temp_dir;  // UTF-8
  std::vector<SentMessage> sent;
  std::vector<SchemeRecord> schemes;
  std::vector<RouterEvent> router_log;
  // What the process logged, as CEF's log would show it ("WARNING: ..."): CEF's own
  // warnings and the application's cef_log calls.
  std::vector<std::string> log;
  // The process ended (its application object is gone): native functions of its pages
  // that script elsewhere still holds do nothing when called.
  bool ended = false;
  // Pages in the back-forward cache whose code ran: Chromium evicts such a page, here at
  // the end of the task.
  std::vector<CefRefPtr<CefBrowser>> pages_to_evict;
  // Names this process for the life of the Node process, unlike its address.
  const uint64_t serial = NextSerial();

  // A warning of CEF's own.
  void Log(const std::string& message) { log.push_back("WARNING: " + message); }

  void ArmFault(Fault fault);
  // True once after ArmFault(fault): the caller then fails the operation. Never true
  // during the runtime's own work (see ScopedRuntimeWork).
  bool TakeFault(Fault fault);

 private:
  friend class ScopedRuntimeWork;
  static uint64_t NextSerial();

  std::vector<Fault> armed_;
  int runtime_work_ = 0;
};

// Marks what CEF itself does (a router entering a context to deliver an answer): armed
// faults are kept for the application's next request. |state| may be nullptr.
class ScopedRuntimeWork {
 public:
  explicit ScopedRuntimeWork(ProcessState* state);
  ~ScopedRuntimeWork();
  ScopedRuntimeWork(const ScopedRuntimeWork&) = delete;
  ScopedRuntimeWork& operator=(const ScopedRuntimeWork&) = delete;

 private:
  ProcessState* state_;
};

// The process the CEF global functions act on; nullptr when none is being driven.
ProcessState* CurrentProcess();
void SetCurrentProcess(ProcessState* state);

// Makes |state| current for its lifetime and restores the previous one after.
class ScopedCurrentProcess {
 public:
  explicit ScopedCurrentProcess(ProcessState* state);
  ~ScopedCurrentProcess();
  ScopedCurrentProcess(const ScopedCurrentProcess&) = delete;
  ScopedCurrentProcess& operator=(const ScopedCurrentProcess&) = delete;

 private:
  ProcessState* previous_;
};

// TakeFault on the current process; false when there is none.
bool TakeCurrentFault(Fault fault);

}  // namespace cef_standin

#endif  // CEF_STANDIN_RUNTIME_PROCESS_STATE_H_
