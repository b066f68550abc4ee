// Who holds a browser window's hook, so that letting a window go from one host never undoes
// another host's registration. A registered child is held by every host it is registered with
// (a tab being moved is registered with the new window before it leaves the old one). The
// windows inside it that its first registration hooked are held by it, for as long as it stays
// registered anywhere; one of them may be registered itself (a panel that is a host of its own,
// registered with an outer host). A window stays hooked while anything holds it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "eme_child.h"

namespace zel {

class HookHolds {
 public:
  // `child` is registered with one host more. True when it was registered with none before:
  // the caller then hooks it and the windows inside it, telling each with hold_inside.
  bool register_child(WindowHandle child);
  // `window`, inside `root`, was hooked for root's registration.
  void hold_inside(WindowHandle root, WindowHandle window);

  struct Release {
    bool last;                         // the child is registered with no host any more
    std::vector<WindowHandle> unhook;  // windows nothing holds any more (the child last)
  };
  // `child` is registered with one host less (a child the holds do not know counts as
  // registered once).
  Release unregister_child(WindowHandle child);

  // Hosts the window is registered with.
  int32_t registrations(WindowHandle window) const;
  // True while anything holds the window.
  bool held(WindowHandle window) const;

  // The window is gone (destroyed, or gone unseen with its thread): nothing of it is kept, and
  // it holds nothing. Returns the windows it held, which were inside it.
  std::vector<WindowHandle> forget(WindowHandle window);

 private:
  struct Holds {
    int32_t registrations = 0;
    std::vector<WindowHandle> roots;  // registered windows that hooked this one with them
    std::vector<WindowHandle> inside;  // windows this one hooked with it
  };
  static bool held(const Holds& holds) { return holds.registrations > 0 || !holds.roots.empty(); }
  void drop_if_free(WindowHandle window);

  std::unordered_map<WindowHandle, Holds> windows_;
};

}  // namespace zel
