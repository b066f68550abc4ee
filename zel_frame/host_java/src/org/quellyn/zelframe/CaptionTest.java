package org.quellyn.zelframe;

/**
 * Decides, inside the caption band, whether a point is caption (the window can be dragged from
 * it) or belongs to a control the host draws in its title bar. Without a caption test the whole
 * band is caption.
 *
 * <p>Called on the window's thread in the middle of every hit test over the band (each mouse
 * move there): keep it fast and do not block. If it throws, the point counts as caption and the
 * exception goes to the library's {@link CallbackErrorHandler}.
 */
@FunctionalInterface
public interface CaptionTest {

  /**
   * Whether the point is caption.
   *
   * @param window the framed window
   * @param x logical pixels (96-DPI units) from the window rectangle's left edge
   * @param y logical pixels from the window rectangle's top edge
   * @return {@code true} for caption, {@code false} for client area (a host control)
   */
  boolean isCaption(WindowHandle window, int x, int y);
}
