/*
 * Chooses which dirty children one sync moves. Candidates are gathered in table order into a fixed
 * list. Inside a size/move loop that list is cut to the entries with the largest 64-bit change
 * score.
 */
#include "sync_candidates.h"

namespace zel {

namespace {
int64_t distance(int32_t a, int32_t b) {
  const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
  return d < 0 ? -d : d;
}
}  // namespace

int64_t change_score(const EmeChild& child) {
  return distance(child.x, child.applied_x) + distance(child.y, child.applied_y) +
         distance(child.width, child.applied_width) + distance(child.height, child.applied_height);
}

int32_t collect_candidates(const EmeChild* children, int32_t count, int32_t start, CandidateList& out) {
  out.size = 0;
  int32_t i = start < 0 ? 0 : start;
  // The loop also stops when the list is full, so the returned i is the first index not yet
  // examined, and a later call can resume there.
  for (; i < count && out.size < max_sync_candidates; ++i) {
    if (!is_candidate(children[i])) continue;
    out.index[out.size] = i;
    // Scores stay 0 until keep_largest_changes fills them in.
    out.score[out.size] = 0;
    ++out.size;
  }
  return i;
}

void select_for_sync(const EmeChild* children, int32_t count, bool in_size_move, CandidateList& out) {
  collect_candidates(children, count, 0, out);
  if (in_size_move && out.size > size_move_candidates) keep_largest_changes(children, out, size_move_candidates);
}

void keep_largest_changes(const EmeChild* children, CandidateList& list, int32_t keep) {
  for (int32_t i = 0; i < list.size; ++i) list.score[i] = change_score(children[list.index[i]]);
  const int32_t kept = keep < list.size ? keep : list.size;
  // A partial selection sort orders only the first kept positions. Scores 5, 9, 9 with keep 2 end
  // as 9 and 9, the earlier-listed 9 first, and 5 is dropped.
  for (int32_t position = 0; position < kept; ++position) {
    int32_t best = position;
    for (int32_t i = position + 1; i < list.size; ++i) {
      if (list.score[i] > list.score[best]) best = i;
    }
    if (best == position) continue;
    const int32_t index = list.index[position];
    const int64_t score = list.score[position];
    list.index[position] = list.index[best];
    list.score[position] = list.score[best];
    list.index[best] = index;
    list.score[best] = score;
  }
  list.size = kept;
}

}  // namespace zel
