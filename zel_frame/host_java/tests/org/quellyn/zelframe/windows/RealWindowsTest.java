package org.quellyn.zelframe.windows;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.CopyOnWriteArrayList;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.quellyn.zelframe.Bounds;
import org.quellyn.zelframe.CallbackKind;
import org.quellyn.zelframe.EmbeddedHost;
import org.quellyn.zelframe.FrameEvent;
import org.quellyn.zelframe.FrameEventKind;
import org.quellyn.zelframe.TitleBarLayout;
import org.quellyn.zelframe.TitleBarRect;
import org.quellyn.zelframe.WindowHandle;
import org.quellyn.zelframe.ZelFrame;

/**
 * The library on the real zel_frame.dll with real windows made with user32, through its public
 * face alone, as a host uses it. Runs on Windows only (the CI's Windows job).
 */
class RealWindowsTest {
  private static final ZelFrame ZEL = ZelFrame.load(Path.of(System.getProperty("zelframe.dll")));

  private final List<WindowHandle> windows = new ArrayList<>();
  private final List<Throwable> callbackFailures = new CopyOnWriteArrayList<>();

  @BeforeEach
  void collectCallbackFailures() {
    ZEL.setCallbackErrorHandler((kind, window, error) -> callbackFailures.add(error));
  }

  @AfterEach
  void destroyTheWindows() {
    ZEL.embedding().setResizeListener(null);
    for (WindowHandle window : windows.reversed()) User32.destroy(window);
  }

  private WindowHandle topLevel(int width, int height) {
    WindowHandle window = User32.topLevel(100, 100, width, height);
    windows.add(window);
    return window;
  }

  // A logical point of the window (96-DPI units from its top-left corner) hit-tested on screen.
  private static long hitTest(WindowHandle window, int x, int y) {
    int[] rect = User32.windowRect(window);
    double scale = User32.dpi(window) / 96.0;
    long screenX = rect[0] + Math.round(x * scale);
    long screenY = rect[1] + Math.round(y * scale);
    return User32.send(window, User32.WM_NCHITTEST, 0, (screenY & 0xFFFF) << 16 | (screenX & 0xFFFF));
  }

  private static int logicalWidth(WindowHandle window) {
    int[] rect = User32.windowRect(window);
    return (int) Math.round((rect[2] - rect[0]) * 96.0 / User32.dpi(window));
  }

  @Test
  void theFramesHitTestFollowsTheTitleBarLayoutsTheHostGives() {
    WindowHandle window = topLevel(800, 400);
    ZEL.frames().install(window, null, true);
    int width = logicalWidth(window);
    List<String> asked = new CopyOnWriteArrayList<>();
    // A host control in the band from x 200 to 300.
    TitleBarLayout layout = TitleBarLayout.ofCaption(32)
        .withClose(TitleBarRect.ofSize(width - 46, 0, 46, 32))
        .withCaptionTest((w, x, y) -> {
          asked.add(w.equals(window) ? "this window" : "another window");
          return x < 200 || x >= 300;
        });
    ZEL.frames().setTitleBar(window, layout);
    assertEquals(User32.HTCLOSE, hitTest(window, width - 23, 16));
    assertEquals(User32.HTCAPTION, hitTest(window, 400, 20));
    assertEquals(User32.HTCLIENT, hitTest(window, 250, 20));
    assertEquals(User32.HTCLIENT, hitTest(window, 400, 100));
    assertEquals(List.of("this window", "this window"), asked);

    // A new layout: the close button on the left, no caption test.
    ZEL.frames().setTitleBar(window,
        TitleBarLayout.ofCaption(32).withClose(TitleBarRect.ofSize(0, 0, 46, 32)));
    assertEquals(User32.HTCAPTION, hitTest(window, width - 23, 16));
    assertEquals(User32.HTCLOSE, hitTest(window, 23, 16));
    assertEquals(User32.HTCAPTION, hitTest(window, 250, 20));
    ZEL.frames().uninstall(window);
    assertFalse(ZEL.frames().isFramed(window));
    assertEquals(List.of(), callbackFailures);
  }

  @Test
  void aCaptionTestThatThrowsLeavesThePointCaption() {
    WindowHandle window = topLevel(800, 400);
    ZEL.frames().install(window, null, true);
    IllegalStateException thrown = new IllegalStateException("host bug");
    List<String> reported = new CopyOnWriteArrayList<>();
    ZEL.setCallbackErrorHandler((kind, w, error) -> reported.add(kind + " " + (error == thrown)));
    ZEL.frames().setTitleBar(window, TitleBarLayout.ofCaption(32).withCaptionTest((w, x, y) -> {
      throw thrown;
    }));
    assertEquals(User32.HTCAPTION, hitTest(window, 400, 20));
    assertEquals(List.of(CallbackKind.CAPTION_TEST + " true"), reported);
  }

  @Test
  void eventsArriveInJavaUntilTheWindowIsDestroyed() {
    WindowHandle window = topLevel(800, 400);
    List<FrameEvent> events = new CopyOnWriteArrayList<>();
    int before = ZEL.frames().installCount();
    ZEL.frames().install(window, events::add, true);
    assertEquals(before + 1, ZEL.frames().installCount());

    events.clear();
    User32.place(window, 120, 110, 640, 300);
    List<FrameEvent> sizes = events.stream().filter(e -> e.kind() == FrameEventKind.SIZE).toList();
    assertFalse(sizes.isEmpty(), "no size event: " + events);
    // Round corners: the client area covers the whole window.
    FrameEvent last = sizes.get(sizes.size() - 1);
    assertEquals(List.of(640, 300), List.of(last.clientWidth(), last.clientHeight()));

    windows.remove(window);
    User32.destroy(window);
    assertEquals(FrameEventKind.DESTROYED, events.get(events.size() - 1).kind());
    assertFalse(ZEL.frames().isFramed(window));
    assertEquals(before, ZEL.frames().installCount());
    assertEquals(List.of(), callbackFailures);
  }

  @Test
  void twoChildrenAreSyncedAndResizedWithTheirReportsArrivingInJava() {
    WindowHandle hostWindow = topLevel(900, 500);
    WindowHandle first = User32.child(hostWindow, 0, 0, 10, 10);
    WindowHandle second = User32.child(hostWindow, 0, 0, 10, 10);
    List<WindowHandle> reports = new CopyOnWriteArrayList<>();
    ZEL.embedding().setResizeListener(reports::add);
    EmbeddedHost host = ZEL.embedding().install(hostWindow, 2);
    host.addChild(first, new Bounds(0, 0, 300, 200));
    host.addChild(second, new Bounds(300, 0, 300, 200));
    assertEquals(2, host.childCount());

    reports.clear();
    host.setBounds(first, new Bounds(0, 0, 400, 300));
    host.setBounds(second, new Bounds(400, 0, 400, 300));
    assertEquals(2, host.sync());
    assertEquals(Set.of(first, second), new HashSet<>(reports));
    for (WindowHandle child : List.of(first, second)) {
      int[] rect = User32.windowRect(child);
      assertEquals(List.of(400, 300), List.of(rect[2] - rect[0], rect[3] - rect[1]), child.toString());
    }
    assertEquals(400, User32.windowRect(second)[0] - User32.windowRect(first)[0]);

    // Drag mode holds the reports back and makes each once when it ends.
    host.setDragMode(true);
    reports.clear();
    host.setBounds(first, new Bounds(0, 0, 350, 250));
    host.setBounds(second, new Bounds(350, 0, 350, 250));
    host.sync();
    host.setBounds(first, new Bounds(0, 0, 360, 260));
    host.sync();
    assertEquals(List.of(), reports);
    host.setDragMode(false);
    assertEquals(2, reports.size(), reports.toString());
    assertEquals(Set.of(first, second), new HashSet<>(reports));

    // The nudge's own size changes may be reported too, where the system does not merge them.
    reports.clear();
    ZEL.embedding().forceResizeReport(second);
    assertFalse(reports.isEmpty());
    assertEquals(Set.of(second), new HashSet<>(reports));

    host.removeChild(first);
    assertEquals(1, host.childCount());
    host.uninstall();
    assertEquals(0, host.childCount());
    assertEquals(List.of(), callbackFailures);
  }
}
