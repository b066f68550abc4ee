package org.quellyn.zelframe.windows;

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
import org.quellyn.zelframe.WindowHandle;

/**
 * Real windows for the tests, made with user32 through the foreign-function interface, of the
 * system's own "STATIC" class. They belong to the calling thread, which is also the one that
 * calls zel_frame: every message the library sends them is handled inside the call.
 */
final class User32 {
  static final int WM_NCHITTEST = 0x0084;
  static final int HTCLIENT = 1;
  static final int HTCAPTION = 2;
  static final int HTCLOSE = 20;

  private static final int WS_OVERLAPPEDWINDOW = 0x00CF0000;
  private static final int WS_CHILD = 0x40000000;
  private static final int WS_VISIBLE = 0x10000000;
  private static final int SWP_NOZORDER = 0x0004;
  private static final int SWP_NOACTIVATE = 0x0010;

  private static final MethodHandle CREATE_WINDOW;
  private static final MethodHandle DESTROY_WINDOW;
  private static final MethodHandle SEND_MESSAGE;
  private static final MethodHandle GET_WINDOW_RECT;
  private static final MethodHandle SET_WINDOW_POS;
  private static final MethodHandle GET_DPI_FOR_WINDOW;
  private static final MemorySegment INSTANCE;

  static {
    SymbolLookup user32 = library("user32");
    SymbolLookup kernel32 = library("kernel32");
    CREATE_WINDOW = bind(user32, "CreateWindowExW", FunctionDescriptor.of(ADDRESS, JAVA_INT, ADDRESS,
        ADDRESS, JAVA_INT, JAVA_INT, JAVA_INT, JAVA_INT, JAVA_INT, ADDRESS, ADDRESS, ADDRESS, ADDRESS));
    DESTROY_WINDOW = bind(user32, "DestroyWindow", FunctionDescriptor.of(JAVA_INT, ADDRESS));
    SEND_MESSAGE = bind(user32, "SendMessageW",
        FunctionDescriptor.of(JAVA_LONG, ADDRESS, JAVA_INT, JAVA_LONG, JAVA_LONG));
    GET_WINDOW_RECT = bind(user32, "GetWindowRect", FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS));
    SET_WINDOW_POS = bind(user32, "SetWindowPos", FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS,
        JAVA_INT, JAVA_INT, JAVA_INT, JAVA_INT, JAVA_INT));
    GET_DPI_FOR_WINDOW = bind(user32, "GetDpiForWindow", FunctionDescriptor.of(JAVA_INT, ADDRESS));
    MethodHandle getModuleHandle =
        bind(kernel32, "GetModuleHandleW", FunctionDescriptor.of(ADDRESS, ADDRESS));
    try {
      INSTANCE = (MemorySegment) getModuleHandle.invokeExact(MemorySegment.NULL);
    } catch (Throwable t) {
      throw new ExceptionInInitializerError(t);
    }
  }

  private User32() {}

  @SuppressWarnings("restricted")
  private static SymbolLookup library(String name) {
    return SymbolLookup.libraryLookup(name, Arena.global());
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

  private static WindowHandle create(
      int style, WindowHandle parent, int x, int y, int width, int height) {
    try (Arena arena = Arena.ofConfined()) {
      MemorySegment window = (MemorySegment) CREATE_WINDOW.invokeExact(0,
          arena.allocateFrom("STATIC", StandardCharsets.UTF_16LE),
          arena.allocateFrom("zel-frame test", StandardCharsets.UTF_16LE), style, x, y, width, height,
          parent == null ? MemorySegment.NULL : parent.segment(), MemorySegment.NULL, INSTANCE,
          MemorySegment.NULL);
      if (window.address() == 0) throw new IllegalStateException("CreateWindowExW failed");
      return WindowHandle.of(window);
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  /** A hidden top-level window with the system's usual frame styles. */
  static WindowHandle topLevel(int x, int y, int width, int height) {
    return create(WS_OVERLAPPEDWINDOW, null, x, y, width, height);
  }

  /** A visible child window of the parent, at the position in its client area. */
  static WindowHandle child(WindowHandle parent, int x, int y, int width, int height) {
    return create(WS_CHILD | WS_VISIBLE, parent, x, y, width, height);
  }

  static void destroy(WindowHandle window) {
    try {
      if ((int) DESTROY_WINDOW.invokeExact(window.segment()) == 0) {
        throw new IllegalStateException("DestroyWindow");
      }
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  static long send(WindowHandle window, int message, long wParam, long lParam) {
    try {
      return (long) SEND_MESSAGE.invokeExact(window.segment(), message, wParam, lParam);
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  /** The window rectangle in screen coordinates: left, top, right, bottom. */
  static int[] windowRect(WindowHandle window) {
    try (Arena arena = Arena.ofConfined()) {
      MemorySegment rect = arena.allocate(JAVA_INT, 4);
      if ((int) GET_WINDOW_RECT.invokeExact(window.segment(), rect) == 0) {
        throw new IllegalStateException("GetWindowRect");
      }
      return rect.toArray(JAVA_INT);
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  /** Moves and sizes the window without changing its order or activating it. */
  static void place(WindowHandle window, int x, int y, int width, int height) {
    try {
      int done = (int) SET_WINDOW_POS.invokeExact(window.segment(), MemorySegment.NULL, x, y, width,
          height, SWP_NOZORDER | SWP_NOACTIVATE);
      if (done == 0) throw new IllegalStateException("SetWindowPos");
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }

  static int dpi(WindowHandle window) {
    try {
      int dpi = (int) GET_DPI_FOR_WINDOW.invokeExact(window.segment());
      return dpi > 0 ? dpi : 96;
    } catch (Throwable t) {
      throw rethrow(t);
    }
  }
}
