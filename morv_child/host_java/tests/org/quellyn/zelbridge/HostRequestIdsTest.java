package org.quellyn.zelbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import org.junit.jupiter.api.Test;

class HostRequestIdsTest {
  private static List<Integer> take(HostRequestIds ids, int count, Set<Integer> pending) {
    final List<Integer> out = new ArrayList<>();
    for (int i = 0; i < count; i++) out.add(ids.take(pending::contains));
    return out;
  }

  @Test
  void evenIdsFromTwoNeverZero() {
    assertEquals(List.of(2, 4, 6, 8), take(new HostRequestIds(), 4, Set.of()));
  }

  @Test
  void theWrapAtTwoToThe32SkipsZero() {
    assertEquals(List.of(0xFFFFFFFC, 0xFFFFFFFE, 2, 4), take(new HostRequestIds(0xFFFFFFFC), 4, Set.of()));
  }

  @Test
  void idsStillWaitingForTheirAnswerAreSkipped() {
    assertEquals(List.of(0xFFFFFFFE, 6, 10),
        take(new HostRequestIds(0xFFFFFFFC), 3, Set.of(0xFFFFFFFC, 2, 4, 8)));
  }

  @Test
  void whenEveryIdIsWaitingNoneIsGiven() {
    final HostRequestIds ids = new HostRequestIds();
    assertThrows(IllegalStateException.class, () -> ids.take(id -> true));
    assertEquals(2, ids.take(id -> false), "the count went round once and goes on");
  }

  @Test
  void onlyEvenNonZeroStartsAreAccepted() {
    assertThrows(IllegalArgumentException.class, () -> new HostRequestIds(0));
    assertThrows(IllegalArgumentException.class, () -> new HostRequestIds(3));
  }
}
