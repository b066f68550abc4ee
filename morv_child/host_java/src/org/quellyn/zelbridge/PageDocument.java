package org.quellyn.zelbridge;

/**
 * One document of a page as the host knows it, from the first page request the host received
 * from it until the host reports the page gone. The page's requests are bound to it: once it
 * ended, their answers are not sent, since the same page key now reaches the next document,
 * whose request ids may start again where the ended one's did.
 */
final class PageDocument {
  private volatile boolean ended;

  /** Whether the host reported the page gone since this document began. */
  boolean hasEnded() {
    return ended;
  }

  void end() {
    ended = true;
  }
}
