/*
 * Turns a changed count of procedures in chains into one step on the module reference. The held
 * flag is updated alongside, so a reference is taken once and given back once.
 */
#include "module_hold.h"

namespace zel {

ModuleStep settle_module_hold(ModuleHold& hold, bool may_give_back) {
  if (hold.procedures_in_chains > 0 && !hold.held) {
    hold.held = true;
    return ModuleStep::take;
  }
  if (hold.procedures_in_chains <= 0 && hold.held && may_give_back) {
    hold.held = false;
    return ModuleStep::give_back;
  }
  return ModuleStep::none;
}

}  // namespace zel
