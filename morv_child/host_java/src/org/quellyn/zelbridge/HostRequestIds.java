package org.quellyn.zelbridge;

import java.util.function.IntPredicate;

/**
 * Ids of the host's own requests: even, so they are never confused with the page's (odd,
 * from the renderer), never 0 (which binary and text messages carry), counting up by 2 and
 * wrapping at 2^32 past every id that is still waiting for its answer. Not thread-safe: the
 * caller holds its lock.
 */
final class HostRequestIds {
  // Even ids from 2 to 2^32 - 2.
  private static final long EVEN_IDS = (1L << 31) - 1;

  private int next;

  HostRequestIds() {
    this(2);
  }

  /** Starts at {@code first} (an even id; tests start near the wrap). */
  HostRequestIds(int first) {
    if (first == 0 || (first & 1) != 0) throw new IllegalArgumentException("not an even id: " + first);
    next = first;
  }

  /**
   * The next id for which {@code pending} answers false.
   *
   * @throws IllegalStateException every even id is pending
   */
  int take(IntPredicate pending) {
    for (long tried = 0; tried < EVEN_IDS; tried++) {
      final int id = next;
      next += 2;  // wraps from 0xFFFFFFFE to 0, which is skipped
      if (next == 0) next = 2;
      if (!pending.test(id)) return id;
    }
    throw new IllegalStateException("every even request id is waiting for an answer");
  }
}
