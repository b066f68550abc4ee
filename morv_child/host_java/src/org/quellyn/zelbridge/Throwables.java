package org.quellyn.zelbridge;

import java.lang.reflect.UndeclaredThrowableException;

/** Passing on what a host's handler or sender threw, checked exceptions included. */
final class Throwables {
  private Throwables() {}

  /**
   * What to throw for {@code thrown}: a runtime exception as it is, a checked one (which other
   * JVM languages and sneaky throws let through) wrapped in an {@link
   * UndeclaredThrowableException}. An {@link Error} is thrown from here as it is.
   */
  static RuntimeException unchecked(Throwable thrown) {
    if (thrown instanceof Error) throw (Error) thrown;
    if (thrown instanceof RuntimeException) return (RuntimeException) thrown;
    return new UndeclaredThrowableException(thrown);
  }
}
