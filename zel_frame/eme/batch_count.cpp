#include "batch_count.h"

#include <atomic>

namespace zel {

namespace {
// Raised on one thread and read by window procedures on others.
std::atomic<int32_t> in_batch{0};
}  // namespace

void in_batch_raise() { in_batch.fetch_add(1, std::memory_order_acq_rel); }

void in_batch_lower() { in_batch.fetch_sub(1, std::memory_order_acq_rel); }

int32_t in_batch_count() { return in_batch.load(std::memory_order_acquire); }

}  // namespace zel
