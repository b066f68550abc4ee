package org.quellyn.zelframe;

/**
 * One area of the title bar that the frame answers itself (the system menu or a caption
 * button), in logical pixels (96-DPI units) from the top-left corner of the window rectangle,
 * not of the client area. Half-open: a point is inside when {@code left <= x < right} and
 * {@code top <= y < bottom}. {@link #NONE} (all four values 0) is the area that is not set and
 * never matches; every other rectangle must contain at least one point.
 *
 * @param left left edge, inclusive
 * @param top top edge, inclusive
 * @param right right edge, exclusive
 * @param bottom bottom edge, exclusive
 */
public record TitleBarRect(int left, int top, int right, int bottom) {

  /** The area that is not set: the frame never answers it. */
  public static final TitleBarRect NONE = new TitleBarRect(0, 0, 0, 0);

  /**
   * Checks that the rectangle is {@link #NONE} or contains a point.
   *
   * @throws IllegalArgumentException if the rectangle is empty or inverted (it would never
   *     match) without being {@link #NONE}
   */
  public TitleBarRect {
    boolean none = left == 0 && top == 0 && right == 0 && bottom == 0;
    if (!none && (left >= right || top >= bottom)) {
      throw new IllegalArgumentException("an empty or inverted title-bar area never matches: ("
          + left + ", " + top + ", " + right + ", " + bottom + "); use TitleBarRect.NONE");
    }
  }

  /**
   * A rectangle from its corner and size.
   *
   * @param x left edge
   * @param y top edge
   * @param width width, positive
   * @param height height, positive
   * @return the rectangle from {@code (x, y)} to {@code (x + width, y + height)}
   * @throws IllegalArgumentException if the width or height is not positive, or the far edge
   *     does not fit an {@code int}
   */
  public static TitleBarRect ofSize(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
      throw new IllegalArgumentException(
          "a title-bar area has a positive size: " + width + " x " + height);
    }
    long right = (long) x + width;
    long bottom = (long) y + height;
    if (right > Integer.MAX_VALUE || bottom > Integer.MAX_VALUE) {
      throw new IllegalArgumentException("a title-bar area's far edge does not fit an int: ("
          + x + ", " + y + ") + " + width + " x " + height);
    }
    return new TitleBarRect(x, y, (int) right, (int) bottom);
  }

  /**
   * Whether this is the area that is not set.
   *
   * @return {@code true} for {@link #NONE}
   */
  public boolean isNone() {
    return equals(NONE);
  }
}
