package org.quellyn.zelframe;

import java.lang.ref.WeakReference;

/** Runs real garbage collections, so that what only the library still holds is tested as such. */
final class Collector {
  private Collector() {}

  /** Returns once a collection has cleared an object that nothing refers to, several times over. */
  static void collect() {
    for (int round = 0; round < 3; round++) {
      WeakReference<Object> probe = new WeakReference<>(new Object());
      long deadline = System.nanoTime() + 10_000_000_000L;
      while (probe.get() != null) {
        if (System.nanoTime() > deadline) throw new AssertionError("no garbage collection ran");
        System.gc();
        byte[][] pressure = new byte[64][];
        for (int i = 0; i < pressure.length; i++) pressure[i] = new byte[64 * 1024];
      }
    }
  }
}
