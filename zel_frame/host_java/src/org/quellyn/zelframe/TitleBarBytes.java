package org.quellyn.zelframe;

import static java.lang.foreign.MemoryLayout.PathElement.groupElement;
import static java.lang.foreign.ValueLayout.ADDRESS;
import static java.lang.foreign.ValueLayout.JAVA_INT;
import static org.quellyn.zelframe.ZelAbi.TITLE_BAR_LAYOUT;

import java.lang.foreign.MemorySegment;
import java.lang.foreign.SegmentAllocator;

/** Writes a {@link TitleBarLayout} as the 80 native bytes the frame copies. */
final class TitleBarBytes {
  private static final long CAPTION_HEIGHT =
      TITLE_BAR_LAYOUT.byteOffset(groupElement("caption_height"));
  private static final long SYSMENU = rectOffset("sysmenu_rect");
  private static final long MINIMIZE = rectOffset("minimize_rect");
  private static final long MAXIMIZE = rectOffset("maximize_rect");
  private static final long CLOSE = rectOffset("close_rect");
  private static final long LEFT = ZelAbi.TITLE_BAR_RECT.byteOffset(groupElement("left"));
  private static final long TOP = ZelAbi.TITLE_BAR_RECT.byteOffset(groupElement("top"));
  private static final long RIGHT = ZelAbi.TITLE_BAR_RECT.byteOffset(groupElement("right"));
  private static final long BOTTOM = ZelAbi.TITLE_BAR_RECT.byteOffset(groupElement("bottom"));
  private static final long PADDING = TITLE_BAR_LAYOUT.byteOffset(groupElement("padding"));
  private static final long CAPTION_TEST = TITLE_BAR_LAYOUT.byteOffset(groupElement("caption_test"));

  private TitleBarBytes() {}

  private static long rectOffset(String name) {
    return TITLE_BAR_LAYOUT.byteOffset(groupElement(name));
  }

  /**
   * The layout in native memory from the allocator.
   *
   * @param captionTest the upcall stub to name as the caption test, or {@link MemorySegment#NULL}
   */
  static MemorySegment write(
      SegmentAllocator allocator, TitleBarLayout layout, MemorySegment captionTest) {
    MemorySegment bytes = allocator.allocate(TITLE_BAR_LAYOUT);
    bytes.set(JAVA_INT, CAPTION_HEIGHT, layout.captionHeight());
    writeRect(bytes, SYSMENU, layout.sysMenu());
    writeRect(bytes, MINIMIZE, layout.minimize());
    writeRect(bytes, MAXIMIZE, layout.maximize());
    writeRect(bytes, CLOSE, layout.close());
    bytes.set(JAVA_INT, PADDING, 0);
    bytes.set(ADDRESS, CAPTION_TEST, captionTest);
    return bytes;
  }

  private static void writeRect(MemorySegment bytes, long at, TitleBarRect rect) {
    bytes.set(JAVA_INT, at + LEFT, rect.left());
    bytes.set(JAVA_INT, at + TOP, rect.top());
    bytes.set(JAVA_INT, at + RIGHT, rect.right());
    bytes.set(JAVA_INT, at + BOTTOM, rect.bottom());
  }
}
