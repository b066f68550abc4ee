package org.quellyn.zelframe;

/**
 * Where an embedded child goes: its position in the host's client area and its size, in
 * physical pixels. A child whose width or height is 0 is registered but never moved, until a
 * later sync gives it a positive size.
 *
 * @param x left edge in the host's client coordinates
 * @param y top edge in the host's client coordinates
 * @param width width, 0 or more
 * @param height height, 0 or more
 */
public record Bounds(int x, int y, int width, int height) {

  /**
   * Checks the size.
   *
   * @throws IllegalArgumentException if the width or the height is negative
   */
  public Bounds {
    if (width < 0 || height < 0) {
      throw new IllegalArgumentException("a size is never negative: " + width + " x " + height);
    }
  }

  /**
   * Whether a sync moves a child with these bounds: only with a positive width and height.
   *
   * @return {@code true} when the width and the height are both positive
   */
  public boolean hasArea() {
    return width > 0 && height > 0;
  }
}
