package org.quellyn.zelframe;

import java.util.Objects;

/**
 * The title bar a host draws, as the frame needs to know it: the height of the caption band,
 * the areas it answers as system menu and caption buttons, and an optional test for host
 * controls inside the band. Every value is in logical pixels (96-DPI units) from the top-left
 * corner of the window rectangle; the library converts the mouse position with the window's
 * DPI.
 *
 * <p>The areas are measured from the left edge, so right-aligned buttons move when the window's
 * width changes: give a new layout after every {@link FrameEventKind#SIZE} event.
 *
 * <p>The frame answers, first match wins: the system-menu area, minimize, maximize, close; the
 * top resize band; then, above {@code captionHeight}, caption (or, where the caption test says
 * no, client area); everything else is client area.
 *
 * @param captionHeight height of the caption band from the window's top edge, 0 or more
 * @param sysMenu the area answered as the system menu (it opens the window menu)
 * @param minimize the minimize button
 * @param maximize the maximize button
 * @param close the close button
 * @param captionTest decides about points inside the band, or {@code null}: all of it is caption
 */
public record TitleBarLayout(
    int captionHeight,
    TitleBarRect sysMenu,
    TitleBarRect minimize,
    TitleBarRect maximize,
    TitleBarRect close,
    CaptionTest captionTest) {

  /**
   * Checks the layout before it can cross into native code.
   *
   * @throws IllegalArgumentException if {@code captionHeight} is negative
   * @throws NullPointerException if an area is {@code null} (use {@link TitleBarRect#NONE})
   */
  public TitleBarLayout {
    if (captionHeight < 0) {
      throw new IllegalArgumentException("the caption height is never negative: " + captionHeight);
    }
    Objects.requireNonNull(sysMenu, "sysMenu (TitleBarRect.NONE when there is none)");
    Objects.requireNonNull(minimize, "minimize (TitleBarRect.NONE when there is none)");
    Objects.requireNonNull(maximize, "maximize (TitleBarRect.NONE when there is none)");
    Objects.requireNonNull(close, "close (TitleBarRect.NONE when there is none)");
  }

  /**
   * A caption band of the given height with no areas and no caption test.
   *
   * @param captionHeight height of the band, 0 or more
   * @return the layout
   */
  public static TitleBarLayout ofCaption(int captionHeight) {
    return new TitleBarLayout(captionHeight, TitleBarRect.NONE, TitleBarRect.NONE,
        TitleBarRect.NONE, TitleBarRect.NONE, null);
  }

  /**
   * This layout with another system-menu area.
   *
   * @param area the area, or {@link TitleBarRect#NONE}
   * @return the new layout
   */
  public TitleBarLayout withSysMenu(TitleBarRect area) {
    return new TitleBarLayout(captionHeight, area, minimize, maximize, close, captionTest);
  }

  /**
   * This layout with another minimize button.
   *
   * @param area the area, or {@link TitleBarRect#NONE}
   * @return the new layout
   */
  public TitleBarLayout withMinimize(TitleBarRect area) {
    return new TitleBarLayout(captionHeight, sysMenu, area, maximize, close, captionTest);
  }

  /**
   * This layout with another maximize button.
   *
   * @param area the area, or {@link TitleBarRect#NONE}
   * @return the new layout
   */
  public TitleBarLayout withMaximize(TitleBarRect area) {
    return new TitleBarLayout(captionHeight, sysMenu, minimize, area, close, captionTest);
  }

  /**
   * This layout with another close button.
   *
   * @param area the area, or {@link TitleBarRect#NONE}
   * @return the new layout
   */
  public TitleBarLayout withClose(TitleBarRect area) {
    return new TitleBarLayout(captionHeight, sysMenu, minimize, maximize, area, captionTest);
  }

  /**
   * This layout with another caption test.
   *
   * @param test the test, or {@code null}: the whole band is caption
   * @return the new layout
   */
  public TitleBarLayout withCaptionTest(CaptionTest test) {
    return new TitleBarLayout(captionHeight, sysMenu, minimize, maximize, close, test);
  }
}
