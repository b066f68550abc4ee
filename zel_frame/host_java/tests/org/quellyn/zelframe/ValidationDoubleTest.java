package org.quellyn.zelframe;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.quellyn.zelframe.AbiDouble.ZEL;

import java.lang.foreign.MemorySegment;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/** What is refused before it crosses: nothing reaches the double of the ABI. */
class ValidationDoubleTest {
  private static final WindowHandle FRAMED = AbiDouble.newWindow();
  private static final WindowHandle UNFRAMED = AbiDouble.newWindow();
  private static final WindowHandle HOST = AbiDouble.newWindow();

  private record Refusal(String why, Class<? extends Throwable> thrown, Executable call) {
    @Override
    public String toString() {
      return why;
    }
  }

  static Stream<Refusal> refusals() {
    WindowFrames frames = ZEL.frames();
    Embedding embedding = ZEL.embedding();
    // A view of a host, made here: what its install recorded goes before each case.
    AbiDouble.reset();
    EmbeddedHost host = embedding.install(HOST, 1);
    return Stream.of(
        new Refusal("a window handle of 0", IllegalArgumentException.class, () -> WindowHandle.of(0)),
        new Refusal("a null segment as window", IllegalArgumentException.class,
            () -> WindowHandle.of(MemorySegment.NULL)),
        new Refusal("an inverted title-bar area", IllegalArgumentException.class,
            () -> new TitleBarRect(50, 0, 10, 32)),
        new Refusal("an empty area that is not NONE", IllegalArgumentException.class,
            () -> new TitleBarRect(0, 0, 0, 32)),
        new Refusal("an area of zero height", IllegalArgumentException.class,
            () -> new TitleBarRect(10, 5, 20, 5)),
        new Refusal("an area of no size", IllegalArgumentException.class,
            () -> TitleBarRect.ofSize(4, 0, 0, 32)),
        // TitleBarRect.ofSize documents IllegalArgumentException for a far edge past the int range.
        new Refusal("an area past the int range", IllegalArgumentException.class,
            () -> TitleBarRect.ofSize(Integer.MAX_VALUE, 0, 1, 32)),
        new Refusal("an area whose bottom is past the int range", IllegalArgumentException.class,
            () -> TitleBarRect.ofSize(0, Integer.MAX_VALUE - 1, 46, 2)),
        new Refusal("a negative caption height", IllegalArgumentException.class,
            () -> TitleBarLayout.ofCaption(-1)),
        new Refusal("a missing area", NullPointerException.class,
            () -> TitleBarLayout.ofCaption(32).withClose(null)),
        new Refusal("a negative width", IllegalArgumentException.class,
            () -> new Bounds(0, 0, -1, 10)),
        new Refusal("a negative height", IllegalArgumentException.class,
            () -> new Bounds(0, 0, 10, -1)),
        new Refusal("a colour component over 255", IllegalArgumentException.class,
            () -> new RgbColor(256, 0, 0)),
        new Refusal("a negative colour component", IllegalArgumentException.class,
            () -> new RgbColor(0, 0, -1)),
        new Refusal("an embedding of capacity 0", IllegalArgumentException.class,
            () -> embedding.install(HOST, 0)),
        new Refusal("an embedding of negative capacity", IllegalArgumentException.class,
            () -> embedding.install(HOST, -1)),
        new Refusal("a title bar for a window not framed", IllegalStateException.class,
            () -> frames.setTitleBar(UNFRAMED, TitleBarLayout.ofCaption(32))),
        new Refusal("a background for a window not framed", IllegalStateException.class,
            () -> frames.setBackground(UNFRAMED, new RgbColor(1, 2, 3))),
        new Refusal("a second frame on a framed window", ZelFrameException.class,
            () -> frames.install(FRAMED, null, false)),
        new Refusal("a null window in a swap's list", NullPointerException.class,
            () -> host.swap(List.of(), Arrays.asList(HOST, null))),
        new Refusal("a null window", NullPointerException.class, () -> embedding.hideChild(null)),
        new Refusal("a null layout", NullPointerException.class,
            () -> frames.setTitleBar(FRAMED, null)));
  }

  @BeforeEach
  void reset() {
    AbiDouble.reset();
    if (!ZEL.frames().isFramed(FRAMED)) ZEL.frames().install(FRAMED, null, false);
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("refusals")
  void isRefusedBeforeItCrosses(Refusal refusal) {
    AbiDouble.takeLog();
    assertThrows(refusal.thrown(), refusal.call());
    assertEquals(List.of(), AbiDouble.takeLog());
  }

  @Test
  void aSecondFrameIsRefusedAsTheExportWouldRefuseIt() {
    ZelFrameException refused =
        assertThrows(ZelFrameException.class, () -> ZEL.frames().install(FRAMED, null, true));
    assertEquals(ZelError.ALREADY_FRAMED, refused.error());
    assertEquals("zel_install", refused.export());
    assertEquals(-2, refused.code());
  }

  @Test
  void theEdgesOfWhatIsAllowedCross() {
    AbiDouble.takeLog();
    // NONE, areas at 0, a caption band of 0, a size of 0, the colour extremes.
    ZEL.frames().setTitleBar(FRAMED,
        TitleBarLayout.ofCaption(0).withSysMenu(new TitleBarRect(0, 0, 1, 1)));
    ZEL.frames().setBackground(FRAMED, new RgbColor(255, 255, 255));
    ZEL.embedding().install(HOST, 1).addChild(FRAMED, new Bounds(Integer.MIN_VALUE, 0, 0, 0));
    String framed = AbiDouble.hex(FRAMED);
    String host = AbiDouble.hex(HOST);
    assertEquals(List.of(
        "zel_set_title_bar(" + framed
            + ", {0 | 0 0 1 1 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | padding 0 | null})",
        "zel_set_background(" + framed + ", 0x00ffffff)",
        "zel_eme_install(" + host + ", 1)",
        "zel_eme_add_child(" + host + ", " + framed + ", -2147483648, 0, 0, 0)"), AbiDouble.takeLog());
  }
}
