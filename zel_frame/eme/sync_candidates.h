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

// Dirty, with a positive target size, and not seen destroyed: the children a sync may move.
inline bool is_candidate(const EmeChild& child) {
  return child.dirty == 1 && child.width > 0 && child.height > 0 && child.destroyed == 0 && child.hwnd != nullptr;
}

// How far a child is from its target: the sum of the four absolute differences, in 64 bits
// so that extreme coordinates neither overflow a difference nor the sum.
int64_t change_score(const EmeChild& child);

// Candidates in table order from index `start`, at most max_sync_candidates. Returns the index
// where the next collection goes on (count when the table was scanned to its end).
int32_t collect_candidates(const EmeChild* children, int32_t count, int32_t start, CandidateList& out);

// Keeps the `keep` candidates with the largest change: for each front position in turn the
// highest remaining score (strictly greater; the earlier of equal scores wins) is swapped in.
void keep_largest_changes(const EmeChild* children, CandidateList& list, int32_t keep);

// The whole selection of one batched sync: the first candidates in table order, only the
// four with the largest change inside the host's size/move loop.
void select_for_sync(const EmeChild* children, int32_t count, bool in_size_move, CandidateList& out);

}  // namespace zel
