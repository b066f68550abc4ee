package org.quellyn.zelframe;

import static java.lang.foreign.ValueLayout.ADDRESS;
import static java.lang.foreign.ValueLayout.JAVA_INT;
import static java.lang.foreign.ValueLayout.JAVA_LONG;

import java.lang.foreign.Arena;
import java.lang.foreign.FunctionDescriptor;
import java.lang.foreign.Linker;
import java.lang.foreign.MemorySegment;
import java.lang.foreign.SymbolLookup;
import java.lang.invoke.MethodHandle;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.atomic.AtomicLong;

/**
 * The double of zel_frame's ABI (zel_frame_abi_double.cpp): a Linux library that exports every
 * function of zel_frame.h with the header's C types, records the calls and calls back when
 * asked. It stands in for the DLL's ABI, not its behaviour: what it answers is what a test
 * configured. Its control exports are bound here; the library under test binds the rest.
 */
final class AbiDouble {
  /** The double, named by the build. */
  static final Path PATH = Path.of(System.getProperty("zelframe.double"));
  /** The library under test, loaded from the double. */
  static final ZelFrame ZEL = ZelFrame.load(PATH);

  private static final AtomicLong NEXT_WINDOW = new AtomicLong(0x7FFF_1234_0000L);

  private static final MethodHandle RESET;
  private static final MethodHandle TAKE_LOG;
  private static final MethodHandle SET_RESULT;
  private static final MethodHandle RAISE_DURING_INSTALL;
  private static final MethodHandle RAISE_EVENT;
  private static final MethodHandle CAPTION_TEST;
  private static final MethodHandle REPORT_RESIZED;
  private static final MethodHandle REPORT_RESIZED_ON_THREAD;

  static {
    // The same file as ZEL's: the loader hands out the one loaded copy, with its one state.
    SymbolLookup lookup = lookup();
    RESET = bind(lookup, "zel_double_reset", FunctionDescriptor.ofVoid());
    TAKE_LOG = bind(lookup, "zel_double_take_log",
        FunctionDescriptor.of(JAVA_LONG, ADDRESS, JAVA_LONG));
    SET_RESULT = bind(lookup, "zel_double_set_result", FunctionDescriptor.ofVoid(ADDRESS, JAVA_INT));
    RAISE_DURING_INSTALL = bind(lookup, "zel_double_raise_during_install",
        FunctionDescriptor.ofVoid(JAVA_INT));
    RAISE_EVENT = bind(lookup, "zel_double_raise_event",
        FunctionDescriptor.of(JAVA_INT, ADDRESS, JAVA_INT, JAVA_LONG, JAVA_LONG));
    CAPTION_TEST = bind(lookup, "zel_double_caption_test",
        FunctionDescriptor.of(JAVA_INT, ADDRESS, JAVA_INT, JAVA_INT, JAVA_INT));
    REPORT_RESIZED = bind(lookup, "zel_double_report_resized",
        FunctionDescriptor.of(JAVA_INT, ADDRESS, JAVA_INT));
    REPORT_RESIZED_ON_THREAD = bind(lookup, "zel_double_report_resized_on_thread",
        FunctionDescriptor.of(JAVA_INT, ADDRESS));
  }

  /** What the double's caption-test trigger answers when it holds no caption test. */
  static final int NO_CALLBACK = Integer.MIN_VALUE;

  private AbiDouble() {}

  @SuppressWarnings("restricted")
  private static SymbolLookup lookup() {
    return SymbolLookup.libraryLookup(PATH, Arena.global());
  }

  @SuppressWarnings("restricted")
  private static MethodHandle bind(SymbolLookup lookup, String name, FunctionDescriptor descriptor) {
    return Linker.nativeLinker().downcallHandle(lookup.find(name).orElseThrow(), descriptor);
  }

  private static RuntimeException rethrow(Throwable t) {
    if (t instanceof RuntimeException r) return r;
    if (t instanceof Error e) throw e;
    return new IllegalStateException(t);
  }

  /** A window handle no other test used, above 32 bits so that a narrowed pointer shows. */
  static WindowHandle newWindow() {
    return WindowHandle.of(NEXT_WINDOW.incrementAndGet());
  }

  /** The handle as the double prints it. */
  static String hex(WindowHandle window) {
    return "0x" + Long.toHexString(window.value());
  }

  /** Forgets calls, results and callbacks. */
  static void reset() {
    try {
      RESET.invokeExact();
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  /** The calls recorded since the last take, one a line, and forgets them. */
  static List<String> takeLog() {
    try (Arena arena = Arena.ofConfined()) {
      long length = (long) TAKE_LOG.invokeExact(MemorySegment.NULL, 0L);
      MemorySegment text = arena.allocate(length + 1);
      long taken = (long) TAKE_LOG.invokeExact(text, length + 1);
      if (taken != length) throw new IllegalStateException("the log grew while it was read");
      String log = text.getString(0, StandardCharsets.UTF_8);
      return log.isEmpty() ? List.of() : List.of(log.split("\n"));
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  /** What the export answers from now on. */
  static void setResult(String export, int result) {
    try (Arena arena = Arena.ofConfined()) {
      SET_RESULT.invokeExact(arena.allocateFrom(export), result);
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  /** The next zel_install raises this event through the callback it gets, before it returns. */
  static void raiseDuringInstall(int code) {
    try {
      RAISE_DURING_INSTALL.invokeExact(code);
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  /** Calls the event callback zel_install got for the window; false when it got none. */
  static boolean raiseEvent(WindowHandle window, int code, long wParam, long lParam) {
    try {
      return (int) RAISE_EVENT.invokeExact(window.segment(), code, wParam, lParam) != 0;
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  /**
   * Calls the caption test of the window's last layout, or with {@code stale} the last non-null
   * one it was ever given; {@link #NO_CALLBACK} when there is none.
   */
  static int captionTest(WindowHandle window, int x, int y, boolean stale) {
    try {
      return (int) CAPTION_TEST.invokeExact(window.segment(), x, y, stale ? 1 : 0);
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  /**
   * Calls the registered resize callback, or with {@code stale} the last non-null one ever
   * registered; false when there is none.
   */
  static boolean reportResized(WindowHandle child, boolean stale) {
    try {
      return (int) REPORT_RESIZED.invokeExact(child.segment(), stale ? 1 : 0) != 0;
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  /** {@link #reportResized} from a native thread of the double's own. */
  static boolean reportResizedOnThread(WindowHandle child) {
    try {
      return (int) REPORT_RESIZED_ON_THREAD.invokeExact(child.segment()) != 0;
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }
}
