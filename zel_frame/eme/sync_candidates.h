// Which children a sync moves, and in which order: plain data over the child table.
#pragma once

#include <cstdint>

#include "eme_child.h"

namespace zel {

// One sync never takes more children than this; its lists live in fixed arrays.
inline constexpr int32_t max_sync_candidates = 64;
// Inside the host's own size/move loop a sync moves only this many, largest change first.
inline constexpr int32_t size_move_candidates = 4;

struct CandidateList {
  int32_t index[max_sync_candidates];  // table indices
  int64_t score[max_sync_candidates];
  int32_t size;
};

// Dirty, with a positive target size: the children a sync may move.
inline bool is_candidate(const EmeChild& child) { return child.dirty == 1 && child.width > 0 && child.height > 0; }

// How far a child is from its target: the sum of the four absolute differences, in 64 bits
// so that extreme coordinates neither overflow a difference nor the sum.
int64_t change_score(const EmeChild& child);

// Candidates in table order, at most max_sync_candidates; `usable` (a predicate on the
// window handle) leaves out windows that cannot be positioned.
template <typename Usable>
void collect_candidates(const EmeChild* children, int32_t count, Usable usable, CandidateList& out) {
  out.size = 0;
  for (int32_t i = 0; i < count && out.size < max_sync_candidates; ++i) {
    if (!is_candidate(children[i]) || !usable(children[i].hwnd)) continue;
    out.index[out.size] = i;
    out.score[out.size] = 0;
    ++out.size;
  }
}

// Keeps the `keep` candidates with the largest change: for each front position in turn the
// highest remaining score (strictly greater; the earlier of equal scores wins) is swapped in.
void keep_largest_changes(const EmeChild* children, CandidateList& list, int32_t keep);

// The whole selection of one batched sync.
template <typename Usable>
void select_for_sync(const EmeChild* children, int32_t count, bool in_size_move, Usable usable, CandidateList& out) {
  collect_candidates(children, count, usable, out);
  if (in_size_move && out.size > size_move_candidates) keep_largest_changes(children, out, size_move_candidates);
}

}  // namespace zel
