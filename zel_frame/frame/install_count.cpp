/*
 * Counts the installed frames; every access holds FrameLockScope, and a removal at zero leaves the
 * count at zero.
 */
#include "install_count.h"

#include "library_entry.h"

namespace zel {

namespace {
int32_t install_count = 0;
}  // namespace

void install_count_add() {
  FrameLockScope lock;
  ++install_count;
}

void install_count_remove() {
  FrameLockScope lock;
  if (install_count > 0) --install_count;
}

int32_t install_count_read() {
  FrameLockScope lock;
  return install_count;
}

}  // namespace zel
