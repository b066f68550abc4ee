package org.quellyn.zelframe;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.quellyn.zelframe.AbiDouble.ZEL;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * The DLL's calls into Java find their target for as long as the DLL may make them, whatever
 * the host still holds, and a call that comes too late gets a defined answer. The double of the
 * ABI keeps every pointer it was given and calls it when told to, as the DLL may.
 */
class UpcallLifetimeDoubleTest {
  // Reached only through what the library holds: the tests drop every reference of their own.
  private static final List<String> REACHED = new CopyOnWriteArrayList<>();
  private final List<Throwable> failures = new CopyOnWriteArrayList<>();

  @BeforeEach
  void reset() {
    AbiDouble.reset();
    REACHED.clear();
    ZEL.setCallbackErrorHandler((kind, window, error) -> failures.add(error));
  }

  @AfterEach
  void noCallbackFailed() {
    ZEL.embedding().setResizeListener(null);
    assertEquals(List.of(), failures);
  }

  // The listener, the caption test and the library object exist only inside this call. Each
  // lambda captures an object of its own: a lambda that captures nothing is one instance kept
  // by its class, which no collection would ever take.
  private static void frameAndForget(WindowHandle window) {
    ZelFrame library = ZelFrame.load(AbiDouble.PATH);
    String size = new String("SIZE");
    library.frames().install(window, event -> REACHED.add(size + " " + event.code() + " "
        + Long.toHexString(event.wParam()) + " " + event.lParam() + " " + event.clientWidth() + "x"
        + event.clientHeight()), false);
    String caption = new String("caption test ");
    library.frames().setTitleBar(window, TitleBarLayout.ofCaption(32)
        .withCaptionTest((w, x, y) -> {
          REACHED.add(caption + x + "," + y);
          return x >= 100;
        }));
  }

  @Test
  void aFramedWindowsCallbacksOutliveEveryReferenceOfTheHost() {
    WindowHandle window = AbiDouble.newWindow();
    frameAndForget(window);
    Collector.collect();

    assertTrue(AbiDouble.raiseEvent(window, 1, -1L, 0x0258_0320L));
    assertEquals(CallbackDispatch.CLIENT, AbiDouble.captionTest(window, 50, 10, false));
    assertEquals(CallbackDispatch.CAPTION, AbiDouble.captionTest(window, 150, 10, false));
    assertEquals(List.of("SIZE 1 ffffffffffffffff 39322400 800x600", "caption test 50,10",
        "caption test 150,10"), REACHED);
  }

  // The listener exists only inside this call (it captures the list, so it is one of its own).
  private static void listenForResizes(List<Thread> threads) {
    ZEL.embedding().setResizeListener(c -> {
      threads.add(Thread.currentThread());
      REACHED.add("resized " + Long.toHexString(c.value()));
    });
  }

  @Test
  void aResizeListenerOutlivesTheHostsReferenceAndIsReachedFromANativeThread() {
    WindowHandle child = AbiDouble.newWindow();
    List<Thread> threads = new CopyOnWriteArrayList<>();
    listenForResizes(threads);
    Collector.collect();

    assertTrue(AbiDouble.reportResized(child, false));
    assertTrue(AbiDouble.reportResizedOnThread(child));
    String expected = "resized " + Long.toHexString(child.value());
    assertEquals(List.of(expected, expected), REACHED);
    assertEquals(Thread.currentThread(), threads.get(0));
    assertNotSame(Thread.currentThread(), threads.get(1));
  }

  @Test
  void theFirstEventReachesTheListenerFromInsideTheInstall() {
    WindowHandle window = AbiDouble.newWindow();
    AbiDouble.raiseDuringInstall(1);
    ZEL.frames().install(window, event -> REACHED.add("during install: " + event.kind()), false);
    assertEquals(List.of("during install: SIZE"), REACHED);
  }

  @Test
  void lateCallsAfterTheHostMovedOnGetTheirDefinedAnswer() {
    WindowHandle window = AbiDouble.newWindow();
    ZEL.frames().install(window, event -> REACHED.add("event"), false);
    ZEL.frames().setTitleBar(window, TitleBarLayout.ofCaption(32).withCaptionTest((w, x, y) -> {
      REACHED.add("old caption test");
      return false;
    }));
    // A layout without a test: a hit test already under way may still call the old pointer.
    ZEL.frames().setTitleBar(window, TitleBarLayout.ofCaption(32));
    assertEquals(AbiDouble.NO_CALLBACK, AbiDouble.captionTest(window, 5, 5, false));
    assertEquals(CallbackDispatch.CAPTION, AbiDouble.captionTest(window, 5, 5, true));
    // After the uninstall, an event the window's thread was already raising.
    ZEL.frames().uninstall(window);
    assertTrue(AbiDouble.raiseEvent(window, 1, 0, 0));
    assertEquals(CallbackDispatch.CAPTION, AbiDouble.captionTest(window, 5, 5, true));
    assertEquals(List.of(), REACHED);
  }

  @Test
  void aResizeReportUnderWayWhenTheListenerChangesReachesTheListenerThenInEffect() {
    WindowHandle child = AbiDouble.newWindow();
    ZEL.embedding().setResizeListener(c -> REACHED.add("first"));
    ZEL.embedding().setResizeListener(c -> REACHED.add("second"));
    assertTrue(AbiDouble.reportResized(child, true));
    ZEL.embedding().setResizeListener(null);
    assertFalse(AbiDouble.reportResized(child, false));
    assertTrue(AbiDouble.reportResized(child, true));
    assertEquals(List.of("second"), REACHED);
  }

  @Test
  void theDestroyedEventIsTheLastAndTheWindowIsForgottenAfterIt() {
    WindowHandle window = AbiDouble.newWindow();
    List<Boolean> framedDuring = new ArrayList<>();
    ZEL.frames().install(window, event -> {
      REACHED.add(event.kind().toString());
      framedDuring.add(ZEL.frames().isFramed(window));
    }, false);
    assertTrue(AbiDouble.raiseEvent(window, 4, 0, 0));
    assertTrue(AbiDouble.raiseEvent(window, 1, 0, 0));
    assertEquals(List.of("DESTROYED"), REACHED);
    assertEquals(List.of(true), framedDuring);
    assertFalse(ZEL.frames().isFramed(window));
    assertThrows(IllegalStateException.class,
        () -> ZEL.frames().setTitleBar(window, TitleBarLayout.ofCaption(1)));
    // The handle can be framed again, as a new window Windows gives it.
    ZEL.frames().install(window, event -> REACHED.add("again " + event.kind()), false);
    assertTrue(AbiDouble.raiseEvent(window, 6, 0, 0));
    assertEquals(List.of("DESTROYED", "again ENTER_SIZE_MOVE"), REACHED);
  }

  @Test
  void eventsOfEveryKindAndUnknownCodesArriveAsSent() {
    WindowHandle window = AbiDouble.newWindow();
    List<FrameEvent> events = new ArrayList<>();
    ZEL.frames().install(window, events::add, false);
    int[] codes = {1, 2, 3, 5, 6, 7, 99, 4};
    for (int code : codes) assertTrue(AbiDouble.raiseEvent(window, code, 0x6000_0090L + code, -code));
    List<String> seen = events.stream().map(e -> e.kind() + "/" + e.code() + "/"
        + e.window().equals(window) + "/" + Long.toHexString(e.wParam()) + "/" + e.lParam()).toList();
    assertEquals(List.of("SIZE/1/true/60000091/-1", "DPI_CHANGED/2/true/60000092/-2",
        "COLORIZATION_CHANGED/3/true/60000093/-3", "SETTING_CHANGED/5/true/60000095/-5",
        "ENTER_SIZE_MOVE/6/true/60000096/-6", "EXIT_SIZE_MOVE/7/true/60000097/-7",
        "OTHER/99/true/600000f3/-99", "DESTROYED/4/true/60000094/-4"), seen);
    assertEquals(0x92, events.get(1).dpi());
  }

  @Test
  void oneFileIsOneLibraryHoweverItIsNamed() throws java.io.IOException {
    Path folder = AbiDouble.PATH.getParent();
    Path roundabout =
        folder.resolve("..").resolve(folder.getFileName()).resolve(AbiDouble.PATH.getFileName());
    assertTrue(ZEL == ZelFrame.load(roundabout));
    assertEquals(AbiDouble.PATH.toRealPath(), ZEL.library());
  }

  @Test
  void oneFileIsOneLibraryAlsoThroughAHardLink() throws java.io.IOException {
    // A second name of the same file: the system loads it once, so there is one native state
    // (one resize callback) and the library must be one object, or one listener replaces the
    // other's without a word.
    Path link = AbiDouble.PATH.resolveSibling("hard-link-" + AbiDouble.PATH.getFileName());
    java.nio.file.Files.deleteIfExists(link);
    java.nio.file.Files.createLink(link, AbiDouble.PATH);
    try {
      assertTrue(ZEL == ZelFrame.load(link));
    } finally {
      java.nio.file.Files.deleteIfExists(link);
    }
  }
}
