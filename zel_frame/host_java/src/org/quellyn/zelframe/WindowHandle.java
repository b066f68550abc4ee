package org.quellyn.zelframe;

import java.lang.foreign.MemorySegment;

/**
 * A native window handle ({@code HWND}), as a host gets it from its toolkit: from a
 * {@code long} (JNA's {@code Native.getComponentPointer}, a JAWT helper) or from a
 * {@link MemorySegment}. A handle is never 0: the library refuses a null window before any call
 * crosses into native code.
 *
 * @param value the handle's pointer-sized value, never 0
 */
public record WindowHandle(long value) {

  /**
   * Wraps a window handle.
   *
   * @throws IllegalArgumentException if {@code value} is 0
   */
  public WindowHandle {
    if (value == 0) throw new IllegalArgumentException("a window handle is never 0");
  }

  /**
   * A window handle from its value.
   *
   * @param value the handle, not 0
   * @return the handle
   * @throws IllegalArgumentException if {@code value} is 0
   */
  public static WindowHandle of(long value) {
    return new WindowHandle(value);
  }

  /**
   * A window handle from a segment whose address is the handle (its size does not matter).
   *
   * @param segment a segment at the handle's address, not {@link MemorySegment#NULL}
   * @return the handle
   * @throws IllegalArgumentException if the segment's address is 0
   */
  public static WindowHandle of(MemorySegment segment) {
    return new WindowHandle(segment.address());
  }

  /**
   * The handle as a zero-length segment at its address, as the foreign-function interface
   * passes pointers.
   *
   * @return a zero-length segment whose address is the handle
   */
  public MemorySegment segment() {
    return MemorySegment.ofAddress(value);
  }

  @Override
  public String toString() {
    return "WindowHandle[0x" + Long.toHexString(value) + "]";
  }
}
