#include "subclass_chain.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <unordered_map>
#include <vector>

#include "module_pin.h"

namespace zel {

namespace {

// One of the library's procedures in one window's chain.
struct Link {
  HWND window;
  WNDPROC procedure;
  WNDPROC next;          // where it passes messages on
  bool passing_through;  // the window is let go; the procedure stays only to pass messages on
};

// Serialises every link and unlink of the library and guards the links. Held only around
// window-long calls, property calls and the callers' record updates, which send no message.
SRWLOCK chain_lock = SRWLOCK_INIT;

std::vector<Link>& links() {
  static auto* entries = new std::vector<Link>();  // lives as long as the process
  return *entries;
}

// Set on a window while it has links: a property goes with its window, so a link whose window
// lacks it belongs to a window that went without the library's procedure seeing it (its thread
// ended), and its handle may now name another window.
constexpr wchar_t linked_property[] = L"ZelLinked";

// Links of windows that are gone are looked for once the links have doubled since the last
// look: the cost per link stays constant however many windows go unseen.
constexpr size_t min_links_pruning = 64;
size_t links_pruning_at = min_links_pruning;

// The links that left their windows' chains, with where they passed on to. A message the
// window's thread had already handed to the library's procedure when it left the chain (the
// dispatcher read the procedure, then the window's procedure was put back and the record
// forgotten) still arrives: it finds where to go here. Only a procedure running for a window
// it holds no record and no link of ever looks, and that is only such a message, so a window
// that later gets the same handle is never affected. Such a message can come as long as the
// window exists, so an entry stays until the window goes: at WM_NCDESTROY when the library
// still sees it, else when a later pruning finds the window gone.
struct Retired {
  WNDPROC procedure;
  WNDPROC next;
};

std::unordered_map<HWND, std::vector<Retired>>& retired() {
  static auto* entries = new std::unordered_map<HWND, std::vector<Retired>>();  // lives as long as the process
  return *entries;
}

// Retired entries are checked for windows that are gone once their number has doubled since
// the last check: the cost per retirement stays constant however many windows go.
constexpr size_t min_retired_pruning = 64;
size_t retired_pruning_at = min_retired_pruning;

void prune_retired() {
  auto& entries = retired();
  for (auto it = entries.begin(); it != entries.end();) {
    it = IsWindow(it->first) ? std::next(it) : entries.erase(it);
  }
  retired_pruning_at = std::max(min_retired_pruning, 2 * entries.size());
}

void retire(const Link& link) {
  try {
    std::vector<Retired>& procedures = retired()[link.window];
    for (Retired& entry : procedures) {
      if (entry.procedure == link.procedure) {
        entry.next = link.next;  // the same window may leave more than once: the last one counts
        return;
      }
    }
    procedures.push_back({link.procedure, link.next});
  } catch (const std::bad_alloc&) {
    return;  // without memory a message already on its way goes to the default procedure
  }
  if (retired().size() >= retired_pruning_at) prune_retired();
}

WNDPROC retired_next(HWND window, WNDPROC procedure) {
  const auto found = retired().find(window);
  if (found == retired().end()) return nullptr;
  for (const Retired& entry : found->second) {
    if (entry.procedure == procedure) return entry.next;
  }
  return nullptr;
}

void forget_retired(HWND window) { retired().erase(window); }

bool has_link(HWND window) {
  for (const Link& link : links()) {
    if (link.window == window) return true;
  }
  return false;
}

// Everything kept for a window that is gone, or whose handle now names another window.
void forget_window_unseen(HWND window) {
  auto& entries = links();
  entries.erase(std::remove_if(entries.begin(), entries.end(), [window](const Link& l) { return l.window == window; }),
                entries.end());
  forget_retired(window);
}

void prune_links() {
  auto& entries = links();
  const auto gone = [](const Link& link) {
    if (IsWindow(link.window)) return false;
    forget_retired(link.window);
    return true;
  };
  entries.erase(std::remove_if(entries.begin(), entries.end(), gone), entries.end());
  links_pruning_at = std::max(min_links_pruning, 2 * entries.size());
}

class ChainLock {
 public:
  ChainLock() { AcquireSRWLockExclusive(&chain_lock); }
  ~ChainLock() { ReleaseSRWLockExclusive(&chain_lock); }
  ChainLock(const ChainLock&) = delete;
  ChainLock& operator=(const ChainLock&) = delete;
};

Link* find_link(HWND window, WNDPROC procedure) {
  for (Link& link : links()) {
    if (link.window == window && link.procedure == procedure) return &link;
  }
  return nullptr;
}

void drop_link(HWND window, WNDPROC procedure) {
  auto& entries = links();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->window == window && it->procedure == procedure) {
      retire(*it);
      entries.erase(it);
      if (!has_link(window)) RemovePropW(window, linked_property);
      return;
    }
  }
}

WNDPROC current_procedure(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)); }

WNDPROC swap_procedure(HWND window, WNDPROC procedure) {
  return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

// Puts `next` back while `procedure` is current; false when another component is in front.
bool restore_if_current(HWND window, WNDPROC procedure, WNDPROC next) {
  if (next == nullptr || current_procedure(window) != procedure) return false;
  const WNDPROC replaced = swap_procedure(window, next);
  if (replaced == procedure) return true;
  if (replaced == nullptr) return false;  // not swapped: still current, stays a pass-through
  // Another thread subclassed the window between the read and the swap: put its procedure
  // back in front, and stay in the chain behind it.
  swap_procedure(window, replaced);
  return false;
}

}  // namespace

LinkResult link_procedure_raw(HWND window, WNDPROC procedure, RecordNext record, void* context) {
  ChainLock lock;
  if (Link* link = find_link(window, procedure); link != nullptr) {
    if (GetPropW(window, linked_property) != nullptr) {
      // Still in the chain (behind a later subclass, or waiting for a posted message):
      // swapping it in again would run it twice per message. It passes on to the same place.
      record(context, link->next);
      link->passing_through = false;
      return LinkResult::revived;
    }
    forget_window_unseen(window);  // a new window with the handle of one that went unseen
  }
  if (links().size() >= links_pruning_at) prune_links();
  Link link{window, procedure, current_procedure(window), false};
  try {
    links().reserve(links().size() + 1);
  } catch (const std::bad_alloc&) {
    record(context, nullptr);
    return LinkResult::failed;
  }
  record(context, link.next);
  // Before the procedure can first run: from here on the library is never unmapped.
  pin_module();
  SetPropW(window, linked_property, reinterpret_cast<HANDLE>(1));
  const WNDPROC replaced = swap_procedure(window, procedure);
  if (replaced == nullptr) {
    if (!has_link(window)) RemovePropW(window, linked_property);
    record(context, nullptr);
    return LinkResult::failed;
  }
  if (replaced != link.next) {
    link.next = replaced;
    record(context, replaced);
  }
  links().push_back(link);  // room was reserved: no allocation
  return LinkResult::linked;
}

void unlink_procedure_raw(HWND window, WNDPROC procedure, WNDPROC next, bool stay, ForgetRecord forget,
                          void* context) {
  ChainLock lock;
  Link* link = find_link(window, procedure);
  if (link == nullptr) {
    forget(context);
    return;
  }
  // From here on a message that finds no record still finds where to go.
  link->next = next;
  link->passing_through = true;
  // A window that is gone keeps no pass-through: its handle may come back for another window.
  if (!IsWindow(window)) {
    drop_link(window, procedure);
  } else if (!stay && restore_if_current(window, procedure, next)) {
    drop_link(window, procedure);
  }
  // Forgotten last: a message the window's thread handed to the procedure just before it left
  // the chain still finds the record.
  forget(context);
}

WNDPROC pass_through_target(HWND window, WNDPROC procedure, bool may_leave) {
  ChainLock lock;
  const Link* link = find_link(window, procedure);
  if (link == nullptr) return retired_next(window, procedure);
  const WNDPROC next = link->next;
  if (link->passing_through && may_leave && restore_if_current(window, procedure, next)) {
    drop_link(window, procedure);
  }
  return next;
}

LRESULT pass_through_message(HWND window, WNDPROC procedure, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC next = pass_through_target(window, procedure, true);
  if (message == WM_NCDESTROY) unlink_at_destroy(window, procedure, next);
  return call_next(next, window, message, wparam, lparam);
}

void forget_links_of_gone_window(HWND window) {
  ChainLock lock;
  forget_window_unseen(window);
}

void unlink_at_destroy(HWND window, WNDPROC procedure, WNDPROC next) {
  ChainLock lock;
  const Link* link = find_link(window, procedure);
  if (link == nullptr) return;
  restore_if_current(window, procedure, next != nullptr ? next : link->next);
  drop_link(window, procedure);
  forget_retired(window);  // the window is gone: nothing of it is kept
}

}  // namespace zel
