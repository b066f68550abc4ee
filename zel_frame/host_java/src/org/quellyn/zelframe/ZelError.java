package org.quellyn.zelframe;

/** What went wrong in a call that {@code zel_frame.dll} refused, by meaning, not by number. */
public enum ZelError {
  /** The window handle was null. */
  NULL_WINDOW("the window handle is null"),
  /** The window already carries a frame. */
  ALREADY_FRAMED("the window already carries a frame"),
  /** The window carries no frame. */
  NOT_FRAMED("the window carries no frame"),
  /** The library could not allocate its record or table. */
  OUT_OF_MEMORY("the library could not allocate memory"),
  /** The window procedure could not be replaced (the window is gone or belongs to another process). */
  SUBCLASS_FAILED("the window procedure could not be replaced"),
  /** An argument was refused (a null host, a capacity of 0 or less, a negative count). */
  INVALID_ARGUMENT("an argument was refused"),
  /** The host window has no embedding installed. */
  HOST_NOT_INSTALLED("the host window has no embedding installed"),
  /** The child is not registered with the host. */
  CHILD_NOT_REGISTERED("the child is not registered with the host"),
  /** A result code this version of the library does not know; see the exception's code. */
  UNKNOWN_CODE("a result code this library does not know");

  private final String description;

  ZelError(String description) {
    this.description = description;
  }

  /**
   * What the error means, in a few words.
   *
   * @return the description
   */
  public String description() {
    return description;
  }
}
