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
import java.util.function.BooleanSupplier;
import java.util.function.Supplier;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;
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

  /** How a callback of each kind re-enters the library, as a sent message re-enters a window procedure. */
  private enum Reentry {
    FRAME_EVENT {
      @Override
      int start(WindowHandle window, BooleanSupplier deeper) {
        ZEL.frames().install(window, event -> {
          if (deeper.getAsBoolean()) AbiDouble.raiseEvent(event.window(), 1, 0, 0);
          throw new IllegalStateException("after the nested event");
        }, false);
        return AbiDouble.raiseEvent(window, 1, 0, 0) ? 1 : 0;
      }
    },
    CAPTION_TEST {
      @Override
      int start(WindowHandle window, BooleanSupplier deeper) {
        ZEL.frames().install(window, null, false);
        ZEL.frames().setTitleBar(window, TitleBarLayout.ofCaption(32).withCaptionTest((w, x, y) -> {
          if (deeper.getAsBoolean()) answers.add(AbiDouble.captionTest(w, x, y, false));
          throw new IllegalStateException("after the nested caption test");
        }));
        return AbiDouble.captionTest(window, 5, 6, false);
      }
    },
    RESIZE {
      @Override
      int start(WindowHandle window, BooleanSupplier deeper) {
        ZEL.embedding().setResizeListener(child -> {
          if (deeper.getAsBoolean()) AbiDouble.reportResized(child, false);
          throw new IllegalStateException("after the nested report");
        });
        return AbiDouble.reportResized(window, false) ? 1 : 0;
      }
    };

    /** What the nested caption tests answered, innermost first. */
    static final List<Integer> answers = new CopyOnWriteArrayList<>();

    /**
     * Registers the re-entering callback and makes the first call; what the native caller got.
     * The callback goes one deeper while {@code deeper} says so.
     */
    abstract int start(WindowHandle window, BooleanSupplier deeper);

    CallbackKind kind() {
      return CallbackKind.valueOf(name());
    }
  }

  @ParameterizedTest(name = "re-entering {0} callbacks end at the nesting limit, reported")
  @EnumSource(Reentry.class)
  void reentrantCallbacksEndAtTheNestingLimit(Reentry reentry) {
    WindowHandle window = AbiDouble.newWindow();
    Reentry.answers.clear();
    // A bound of the test's own, a few levels past the library's, so that a library without
    // one fails here instead of ending this JVM.
    int[] calls = {0};
    BooleanSupplier deeper = () -> ++calls[0] < CallbackNesting.LIMIT + 4;
    int answer = reentry.start(window, deeper);
    assertEquals(CallbackNesting.LIMIT, calls[0]);
    // The call nested one deeper got the defined answer instead of the callback, and the handler
    // heard of it first; then each level's own exception.
    assertEquals(CallbackNesting.LIMIT + 1, failed.size());
    assertTrue(failed.get(0).error() instanceof StackOverflowError, failed.get(0).toString());
    for (Failed each : failed) {
      assertEquals(reentry.kind(), each.kind());
      assertEquals(window, each.window());
    }
    if (reentry == Reentry.CAPTION_TEST) {
      assertEquals(CallbackDispatch.CAPTION, answer);
      assertEquals(CallbackDispatch.CAPTION, Reentry.answers.get(0));
    } else {
      assertEquals(1, answer);
    }
    // Every level was given back, also by the callbacks that threw: the next run goes as deep.
    calls[0] = 0;
    failed.clear();
    AbiDouble.reset();
    reentry.start(AbiDouble.newWindow(), deeper);
    assertEquals(CallbackNesting.LIMIT, calls[0]);
    assertEquals(CallbackNesting.LIMIT + 1, failed.size());
  }

  @Test
  void aHandlerThatReentersWhileCallbacksAreTooDeepEndsToo() {
    WindowHandle window = AbiDouble.newWindow();
    List<CallbackKind> reports = new CopyOnWriteArrayList<>();
    ZEL.setCallbackErrorHandler((kind, w, error) -> {
      reports.add(kind);
      AbiDouble.raiseEvent(w, 1, 0, 0);
    });
    int[] calls = {0};
    ZEL.frames().install(window, event -> {
      if (++calls[0] < CallbackNesting.LIMIT + 4) AbiDouble.raiseEvent(event.window(), 1, 0, 0);
    }, false);
    assertTrue(AbiDouble.raiseEvent(window, 1, 0, 0));
    // The handler's own nested event was refused without a report of its own.
    assertEquals(CallbackNesting.LIMIT, calls[0]);
    assertEquals(List.of(CallbackKind.FRAME_EVENT), reports);
  }

  /**
   * Callbacks whose stack really overflows, in a JVM of its own, since a throwable that escapes
   * an upcall ends the JVM. Prints what the outermost native caller got.
   */
  static final class ReentrantOverflow {
    private static int recurse(int depth) {
      return recurse(depth + 1) + 1;
    }

    public static void main(String[] args) {
      List<String> reported = new CopyOnWriteArrayList<>();
      ZEL.setCallbackErrorHandler((kind, window, error) -> reported.add(error.getClass().getSimpleName()));
      WindowHandle window = AbiDouble.newWindow();
      switch (args[0]) {
        case "re-entrant events" -> {
          ZEL.frames().install(window, event -> AbiDouble.raiseEvent(event.window(), 1, 0, 0), false);
          System.out.println("delivered " + AbiDouble.raiseEvent(window, 1, 0, 0));
        }
        case "re-entrant caption tests" -> {
          ZEL.frames().install(window, null, false);
          ZEL.frames().setTitleBar(window, TitleBarLayout.ofCaption(32).withCaptionTest((w, x, y) ->
              AbiDouble.captionTest(w, x, y, false) < 0));
          System.out.println("answered " + AbiDouble.captionTest(window, 1, 2, false));
        }
        case "re-entrant resize reports" -> {
          ZEL.embedding().setResizeListener(child -> AbiDouble.reportResized(child, false));
          System.out.println("delivered " + AbiDouble.reportResized(window, false));
        }
        case "a handler that re-enters" -> {
          ZEL.setCallbackErrorHandler((kind, w, error) -> {
            reported.add(error.getClass().getSimpleName());
            AbiDouble.raiseEvent(w, 1, 0, 0);
          });
          ZEL.frames().install(window, event -> AbiDouble.raiseEvent(event.window(), 1, 0, 0), false);
          System.out.println("delivered " + AbiDouble.raiseEvent(window, 1, 0, 0));
        }
        case "a listener's own recursion" -> {
          ZEL.frames().install(window, event -> recurse(0), false);
          System.out.println("delivered " + AbiDouble.raiseEvent(window, 1, 0, 0));
        }
        default -> throw new IllegalArgumentException(args[0]);
      }
      System.out.println("reported " + reported);
    }
  }

  private record Overflow(String mode, String answer) {
    @Override
    public String toString() {
      return mode;
    }
  }

  static Stream<Overflow> overflows() {
    return Stream.of(
        new Overflow("re-entrant events", "delivered true"),
        new Overflow("re-entrant caption tests", "answered 0"),
        new Overflow("re-entrant resize reports", "delivered true"),
        new Overflow("a handler that re-enters", "delivered true"),
        new Overflow("a listener's own recursion", "delivered true"));
  }

  @ParameterizedTest(name = "{0}: the JVM lives on and the native caller gets its answer")
  @MethodSource("overflows")
  void aStackThatReentrantCallbacksUseUpNeverUnwindsIntoNativeCode(Overflow overflow, @TempDir Path folder)
      throws Exception {
    String classPath = Path.of(ZelFrame.class.getProtectionDomain().getCodeSource().getLocation().toURI())
        + File.pathSeparator
        + Path.of(ReentrantOverflow.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    Process child = new ProcessBuilder(Path.of(System.getProperty("java.home"), "bin", "java").toString(),
        "--enable-native-access=ALL-UNNAMED", "-Dzelframe.double=" + AbiDouble.PATH, "-cp", classPath,
        ReentrantOverflow.class.getName(), overflow.mode())
        .directory(folder.toFile()).redirectErrorStream(true).start();
    child.getOutputStream().close();
    String output = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    assertTrue(child.waitFor(120, TimeUnit.SECONDS));
    // The head of what it printed: the stack trace of an escaped throwable runs to thousands of lines.
    String head = output.lines().limit(4).collect(Collectors.joining("\n"));
    assertEquals(0, child.exitValue(), head);
    assertTrue(output.contains(overflow.answer()), head);
    // One report, for the call that went too deep or for the real overflow.
    assertTrue(output.contains("reported [StackOverflowError]"), head);
  }
}
