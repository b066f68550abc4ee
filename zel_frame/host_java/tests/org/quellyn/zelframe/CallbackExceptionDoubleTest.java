package org.quellyn.zelframe;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.quellyn.zelframe.AbiDouble.ZEL;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.function.Supplier;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * A throwing host callback never unwinds into native code: the double of the ABI (which calls
 * the pointers it was given, as the DLL does) gets its call back normally with the defined
 * answer, and the throwable reaches the handler.
 */
class CallbackExceptionDoubleTest {
  private record Failed(CallbackKind kind, WindowHandle window, Throwable error, Thread thread) {}

  private final List<Failed> failed = new CopyOnWriteArrayList<>();

  @BeforeEach
  void reset() {
    AbiDouble.reset();
    ZEL.setCallbackErrorHandler((kind, window, error) -> failed.add(new Failed(kind, window, error,
        Thread.currentThread())));
  }

  @AfterEach
  void noListener() {
    ZEL.embedding().setResizeListener(null);
  }

  // Thrown without being declared, as other JVM languages do.
  @SuppressWarnings("unchecked")
  private static <T extends Throwable> RuntimeException sneaky(Throwable t) throws T {
    throw (T) t;
  }

  private record Thrown(String why, Supplier<Throwable> throwable) {
    @Override
    public String toString() {
      return why;
    }
  }

  static Stream<Thrown> throwables() {
    return Stream.of(
        new Thrown("a runtime exception", () -> new IllegalStateException("host bug")),
        new Thrown("a checked exception thrown sneakily", () -> new IOException("disk")),
        new Thrown("an error", () -> new AssertionError("broken")),
        new Thrown("a stack overflow", StackOverflowError::new));
  }

  @ParameterizedTest(name = "{0} from a frame event")
  @MethodSource("throwables")
  void aThrowingEventListener(Thrown thrown) {
    WindowHandle window = AbiDouble.newWindow();
    Throwable error = thrown.throwable().get();
    ZEL.frames().install(window, event -> {
      throw sneaky(error);
    }, false);
    assertTrue(AbiDouble.raiseEvent(window, 1, 0, 0));
    assertEquals(
        List.of(new Failed(CallbackKind.FRAME_EVENT, window, error, Thread.currentThread())), failed);
    assertTrue(ZEL.frames().isFramed(window));
  }

  @ParameterizedTest(name = "{0} from a caption test")
  @MethodSource("throwables")
  void aThrowingCaptionTestAnswersCaption(Thrown thrown) {
    WindowHandle window = AbiDouble.newWindow();
    Throwable error = thrown.throwable().get();
    ZEL.frames().install(window, null, false);
    ZEL.frames().setTitleBar(window, TitleBarLayout.ofCaption(32).withCaptionTest((w, x, y) -> {
      throw sneaky(error);
    }));
    assertEquals(CallbackDispatch.CAPTION, AbiDouble.captionTest(window, 3, 4, false));
    assertEquals(
        List.of(new Failed(CallbackKind.CAPTION_TEST, window, error, Thread.currentThread())), failed);
  }

  @ParameterizedTest(name = "{0} from a resize report on a native thread")
  @MethodSource("throwables")
  void aThrowingResizeListener(Thrown thrown) {
    WindowHandle child = AbiDouble.newWindow();
    Throwable error = thrown.throwable().get();
    ZEL.embedding().setResizeListener(c -> {
      throw sneaky(error);
    });
    assertTrue(AbiDouble.reportResizedOnThread(child));
    assertEquals(1, failed.size());
    assertEquals(CallbackKind.RESIZE, failed.get(0).kind());
    assertEquals(child, failed.get(0).window());
    assertSame(error, failed.get(0).error());
    assertFalse(failed.get(0).thread() == Thread.currentThread());
  }

  @Test
  void aHandlerThatThrowsItselfStillLeavesNativeCodeAlone() {
    WindowHandle window = AbiDouble.newWindow();
    List<String> reached = new CopyOnWriteArrayList<>();
    ZEL.setCallbackErrorHandler((kind, w, error) -> {
      reached.add("handler");
      throw new IllegalStateException("the handler fails too");
    });
    ZEL.frames().install(window, event -> {
      reached.add("listener " + event.kind());
      throw new IllegalArgumentException("first");
    }, false);
    assertTrue(AbiDouble.raiseEvent(window, 6, 0, 0));
    assertTrue(AbiDouble.raiseEvent(window, 7, 0, 0));
    assertEquals(
        List.of("listener ENTER_SIZE_MOVE", "handler", "listener EXIT_SIZE_MOVE", "handler"), reached);
  }

  @Test
  void withoutAHandlerOfItsOwnTheThreadsUncaughtExceptionHandlerGetsIt() {
    WindowHandle window = AbiDouble.newWindow();
    RuntimeException error = new RuntimeException("to the thread's handler");
    List<Throwable> uncaught = new CopyOnWriteArrayList<>();
    Thread thread = Thread.currentThread();
    Thread.UncaughtExceptionHandler previous = thread.getUncaughtExceptionHandler();
    thread.setUncaughtExceptionHandler((t, e) -> uncaught.add(e));
    try {
      ZEL.setCallbackErrorHandler(CallbackErrorHandler.UNCAUGHT_EXCEPTION_HANDLER);
      ZEL.frames().install(window, event -> {
        throw error;
      }, false);
      assertTrue(AbiDouble.raiseEvent(window, 3, 0, 0));
    } finally {
      thread.setUncaughtExceptionHandler(previous);
    }
    assertEquals(List.of(error), uncaught);
  }

  @Test
  void aDestroyedEventWhoseListenerThrowsStillForgetsTheWindow() {
    WindowHandle window = AbiDouble.newWindow();
    ZEL.frames().install(window, event -> {
      throw new IllegalStateException("at the end");
    }, false);
    assertTrue(AbiDouble.raiseEvent(window, 4, 0, 0));
    assertFalse(ZEL.frames().isFramed(window));
    assertEquals(1, failed.size());
  }

  /**
   * A listener that calls into the library, which calls it again, as a sent message re-enters a
   * window procedure: the stack really overflows, deep inside nested upcalls. In a JVM of its
   * own, since a throwable that escapes an upcall ends the JVM.
   */
  static final class ReentrantOverflow {
    public static void main(String[] args) {
      ZEL.setCallbackErrorHandler((kind, window, error) -> { });
      WindowHandle window = AbiDouble.newWindow();
      ZEL.frames().install(window, event -> AbiDouble.raiseEvent(event.window(), 1, 0, 0), false);
      System.out.println("delivered " + AbiDouble.raiseEvent(window, 1, 0, 0));
    }
  }

  @Test
  void aRealStackOverflowThroughReentrantCallbacksNeverUnwindsIntoNativeCode(@TempDir Path folder)
      throws Exception {
    String classPath = Path.of(ZelFrame.class.getProtectionDomain().getCodeSource().getLocation().toURI())
        + File.pathSeparator
        + Path.of(ReentrantOverflow.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    Process child = new ProcessBuilder(Path.of(System.getProperty("java.home"), "bin", "java").toString(),
        "--enable-native-access=ALL-UNNAMED", "-Dzelframe.double=" + AbiDouble.PATH, "-cp", classPath,
        ReentrantOverflow.class.getName()).directory(folder.toFile()).redirectErrorStream(true).start();
    child.getOutputStream().close();
    String output = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    assertTrue(child.waitFor(120, TimeUnit.SECONDS));
    // The head of what it printed: the stack trace of an escaped throwable runs to thousands of lines.
    String head = output.lines().limit(4).collect(Collectors.joining("\n"));
    assertEquals(0, child.exitValue(), head);
    assertTrue(output.contains("delivered true"), head);
  }
}
