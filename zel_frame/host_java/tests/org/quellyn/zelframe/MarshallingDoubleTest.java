package org.quellyn.zelframe;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.quellyn.zelframe.AbiDouble.ZEL;
import static org.quellyn.zelframe.AbiDouble.hex;

import java.util.List;
import java.util.function.Supplier;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * What crosses for every export, and what comes back, seen from the double of zel_frame's ABI
 * (a double of the ABI, not of the behaviour: it records and answers what it is told to).
 */
class MarshallingDoubleTest {
  // Handles above 32 bits: a pointer narrowed on the way shows in the recorded value.
  private static final WindowHandle FRAMED = AbiDouble.newWindow();
  private static final WindowHandle HOST = AbiDouble.newWindow();
  private static final WindowHandle CHILD = AbiDouble.newWindow();
  private static final WindowHandle OTHER = AbiDouble.newWindow();
  private static final WindowHandle THIRD = AbiDouble.newWindow();

  private record Crossing(String why, Runnable call, String recorded) {
    @Override
    public String toString() {
      return why;
    }
  }

  private static TitleBarLayout fullLayout() {
    return TitleBarLayout.ofCaption(32)
        .withSysMenu(TitleBarRect.ofSize(0, 0, 30, 32))
        .withMinimize(new TitleBarRect(700, 0, 746, 32))
        .withMaximize(new TitleBarRect(746, 1, 792, 31))
        .withClose(new TitleBarRect(792, 2, 838, 30))
        .withCaptionTest((window, x, y) -> x > 100);
  }

  // The install that makes the view crosses too; the reset before each case forgets it.
  private static EmbeddedHost hostView() {
    AbiDouble.reset();
    return ZEL.embedding().install(HOST, 1);
  }

  static Stream<Crossing> crossings() {
    String framed = hex(FRAMED);
    String host = hex(HOST);
    String child = hex(CHILD);
    EmbeddedHost embedded = hostView();
    Embedding embedding = ZEL.embedding();
    WindowFrames frames = ZEL.frames();
    return Stream.of(
        new Crossing("init", ZEL::init, "zel_init()"),
        new Crossing("cleanup", ZEL::cleanup, "zel_cleanup()"),
        new Crossing("a title bar with every area and a caption test: 80 bytes, padding zeroed",
            () -> frames.setTitleBar(FRAMED, fullLayout()),
            "zel_set_title_bar(" + framed + ", {32 | 0 0 30 32 | 700 0 746 32 | 746 1 792 31"
                + " | 792 2 838 30 | padding 0 | callback})"),
        new Crossing("a title bar without areas or caption test",
            () -> frames.setTitleBar(FRAMED, TitleBarLayout.ofCaption(0)),
            "zel_set_title_bar(" + framed
                + ", {0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | padding 0 | null})"),
        new Crossing("a background as COLORREF 0x00BBGGRR",
            () -> frames.setBackground(FRAMED, new RgbColor(0x11, 0x22, 0x33)),
            "zel_set_background(" + framed + ", 0x00332211)"),
        new Crossing("a frame update", () -> frames.updateFrame(FRAMED),
            "zel_update_frame(" + framed + ")"),
        new Crossing("the install count", frames::installCount, "zel_get_install_count()"),
        new Crossing("an embedding", () -> embedding.install(HOST, 4),
            "zel_eme_install(" + host + ", 4)"),
        new Crossing("a child with its bounds",
            () -> embedded.addChild(CHILD, new Bounds(-5, 7, 640, 480)),
            "zel_eme_add_child(" + host + ", " + child + ", -5, 7, 640, 480)"),
        new Crossing("new bounds", () -> embedded.setBounds(CHILD, new Bounds(1, 2, 0, 3)),
            "zel_eme_set_bounds(" + host + ", " + child + ", 1, 2, 0, 3)"),
        new Crossing("the child count", embedded::childCount, "zel_eme_get_child_count(" + host + ")"),
        new Crossing("a sync", embedded::sync, "zel_eme_sync(" + host + ")"),
        new Crossing("a plain sync", embedded::syncTo, "zel_eme_sync_to(" + host + ")"),
        new Crossing("a posted sync", embedded::requestSync, "zel_eme_request_sync(" + host + ")"),
        new Crossing("a swap of one for two, in order",
            () -> embedded.swap(List.of(CHILD), List.of(OTHER, THIRD)),
            "zel_eme_swap_children(" + host + ", [" + child + "], 1, [" + hex(OTHER) + " "
                + hex(THIRD) + "], 2)"),
        new Crossing("a swap that hides nothing passes a null list",
            () -> embedded.swap(List.of(), List.of(OTHER)),
            "zel_eme_swap_children(" + host + ", null, 0, [" + hex(OTHER) + "], 1)"),
        new Crossing("drag mode on", () -> embedded.setDragMode(true),
            "zel_eme_set_drag_mode(" + host + ", 1)"),
        new Crossing("drag mode off", () -> embedded.setDragMode(false),
            "zel_eme_set_drag_mode(" + host + ", 0)"),
        new Crossing("a removal", () -> embedded.removeChild(CHILD),
            "zel_eme_remove_child(" + host + ", " + child + ")"),
        new Crossing("the host's uninstall", embedded::uninstall, "zel_eme_uninstall(" + host + ")"),
        new Crossing("show", () -> embedding.showChild(CHILD), "zel_eme_show_child(" + child + ")"),
        new Crossing("hide", () -> embedding.hideChild(CHILD), "zel_eme_hide_child(" + child + ")"),
        new Crossing("cloak", () -> embedding.cloak(CHILD), "zel_eme_cloak_child(" + child + ")"),
        new Crossing("uncloak", () -> embedding.uncloak(CHILD), "zel_eme_uncloak_child(" + child + ")"),
        new Crossing("darken, as three components",
            () -> embedding.darkenBrowser(CHILD, new RgbColor(1, 2, 255)),
            "zel_eme_darken_browser(" + child + ", 1, 2, 255)"),
        new Crossing("the fill colour, as three components",
            () -> embedding.setFillColor(new RgbColor(30, 0, 200)),
            "zel_eme_set_fill_color(30, 0, 200)"),
        new Crossing("the fill colour read", embedding::fillColor, "zel_eme_get_fill_color()"),
        new Crossing("suppress the parent's erase", () -> embedding.suppressParentErase(CHILD),
            "zel_eme_suppress_parent_erase(" + child + ")"),
        new Crossing("text focus on", () -> embedding.setTextFocused(true),
            "zel_eme_set_swing_text_focused(1)"),
        new Crossing("text focus off", () -> embedding.setTextFocused(false),
            "zel_eme_set_swing_text_focused(0)"),
        new Crossing("a resize listener registers the library's callback",
            () -> embedding.setResizeListener(c -> {}), "zel_eme_set_was_resized_callback(callback)"),
        new Crossing("no resize listener registers null",
            () -> embedding.setResizeListener(null), "zel_eme_set_was_resized_callback(null)"),
        new Crossing("a forced report", () -> embedding.forceResizeReport(CHILD),
            "zel_eme_force_was_resized(" + child + ")"));
  }

  @BeforeEach
  void reset() {
    AbiDouble.reset();
    if (!ZEL.frames().isFramed(FRAMED)) ZEL.frames().install(FRAMED, null, false);
    AbiDouble.takeLog();
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("crossings")
  void eachCallCrossesWithItsArguments(Crossing crossing) {
    crossing.call().run();
    assertEquals(List.of(crossing.recorded()), AbiDouble.takeLog());
  }

  @Test
  void theFrameIsInstalledWithTheLibrarysCallbackAlsoWithoutAListener() {
    WindowHandle withListener = AbiDouble.newWindow();
    WindowHandle without = AbiDouble.newWindow();
    ZEL.frames().install(withListener, event -> {}, true);
    ZEL.frames().install(without, null, false);
    ZEL.frames().uninstall(without);
    // Without a listener the library still learns of the window's destruction.
    assertEquals(List.of(
        "zel_install(" + hex(withListener) + ", callback, 1)",
        "zel_install(" + hex(without) + ", callback, 0)",
        "zel_uninstall(" + hex(without) + ")"), AbiDouble.takeLog());
  }

  private record Answer(String why, String export, int result, Supplier<Object> call, Object expected) {
    @Override
    public String toString() {
      return why;
    }
  }

  static Stream<Answer> answers() {
    EmbeddedHost embedded = hostView();
    Embedding embedding = ZEL.embedding();
    return Stream.of(
        new Answer("the install count", "zel_get_install_count", 5, ZEL.frames()::installCount, 5),
        new Answer("a refused frame update", "zel_update_frame", 0,
            () -> ZEL.frames().updateFrame(FRAMED), false),
        new Answer("an accepted frame update", "zel_update_frame", 1,
            () -> ZEL.frames().updateFrame(FRAMED), true),
        new Answer("any nonzero update is accepted", "zel_update_frame", -7,
            () -> ZEL.frames().updateFrame(FRAMED), true),
        new Answer("the child count", "zel_eme_get_child_count", 7, embedded::childCount, 7),
        new Answer("children moved by a sync", "zel_eme_sync", 3, embedded::sync, 3),
        new Answer("children moved by a plain sync", "zel_eme_sync_to", 2, embedded::syncTo, 2),
        new Answer("windows in a swap", "zel_eme_swap_children", 2,
            () -> embedded.swap(List.of(CHILD), List.of(OTHER)), 2),
        new Answer("the fill colour from COLORREF", "zel_eme_get_fill_color", 0x00332211,
            embedding::fillColor, new RgbColor(0x11, 0x22, 0x33)),
        new Answer("the fill colour ignores the high byte", "zel_eme_get_fill_color", 0xFF1E1E1E,
            embedding::fillColor, new RgbColor(30, 30, 30)),
        new Answer("text focus in effect", "zel_eme_set_swing_text_focused", 1,
            () -> embedding.setTextFocused(true), true),
        new Answer("text focus not in effect", "zel_eme_set_swing_text_focused", 0,
            () -> embedding.setTextFocused(true), false));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("answers")
  void eachResultComesBackTyped(Answer answer) {
    AbiDouble.setResult(answer.export(), answer.result());
    assertEquals(answer.expected(), answer.call().get());
  }

  @Test
  void aSwapPassesEachListWithTheCountOfTheHandlesItCopied() {
    EmbeddedHost embedded = hostView();
    // The host's hide list gains a window from another thread while the library copies the
    // show list: modelled by the show list itself, which appends to the hide list when read.
    List<WindowHandle> hide = new java.util.concurrent.CopyOnWriteArrayList<>(List.of(CHILD));
    List<WindowHandle> show = new java.util.AbstractList<>() {
      @Override
      public WindowHandle get(int index) {
        if (hide.size() == 1) hide.add(THIRD);
        return OTHER;
      }

      @Override
      public int size() {
        return 1;
      }
    };
    AbiDouble.takeLog();
    embedded.swap(hide, show);
    // Either list as it was copied, but never a count beyond the handles in native memory.
    assertEquals(List.of("zel_eme_swap_children(" + hex(HOST) + ", [" + hex(CHILD) + "], 1, ["
        + hex(OTHER) + "], 1)"), AbiDouble.takeLog());
  }
}
