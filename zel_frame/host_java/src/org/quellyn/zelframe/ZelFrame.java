package org.quellyn.zelframe;

import java.io.IOException;
import java.net.URISyntaxException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.CodeSource;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.stream.Collectors;

/**
 * {@code zel_frame.dll} loaded and bound: the custom frame ({@link #frames()}) and the
 * embedding of browser windows ({@link #embedding()}).
 *
 * <pre>{@code
 * ZelFrame zel = ZelFrame.load(Path.of("native", "bin", "zel_frame.dll"));
 * WindowFrames frames = zel.frames();
 * // The listener runs on the window's thread, where the title bar is set.
 * frames.install(WindowHandle.of(hwnd), event -> {
 *   if (event.kind() != FrameEventKind.SIZE) return;
 *   int width = (int) Math.round(event.clientWidth() / scale);  // physical to 96-DPI units
 *   frames.setTitleBar(event.window(), TitleBarLayout.ofCaption(32)
 *       .withClose(TitleBarRect.ofSize(width - 46, 0, 46, 32)));
 * }, true);
 * }</pre>
 *
 * <p>A library is loaded once per file and stays loaded for the life of the process (it keeps
 * itself loaded anyway while windows run its procedures); loading the same file again, by any
 * path that names it (a hard link included), returns the same object. The library owns the
 * native entry points it gives the DLL for the host's callbacks and keeps them for the life of
 * the process, so a host cannot free one too early; it keeps the host's listeners and caption
 * tests while the DLL may call them. An exception from a
 * callback never unwinds into native code: it goes to the {@link CallbackErrorHandler}.
 *
 * <p>Needs native access: {@code --enable-native-access=org.quellyn.zelframe} on the module
 * path, {@code --enable-native-access=ALL-UNNAMED} on the class path.
 */
public final class ZelFrame {
  /** The file name {@link #loadBesideJar()} looks for. */
  public static final String LIBRARY_FILE = "zel_frame.dll";

  // Every library loaded, by the real path it was first loaded from. Looked through for the
  // same file (not the same name: a hard link or another path may name it), under its own lock;
  // loading is rare and binds nothing that waits for a window.
  private static final List<ZelFrame> LOADED = new ArrayList<>();

  private final NativeExports exports;
  private final CallbackDispatch dispatch = new CallbackDispatch();
  private final WindowFrames frames;
  private final Embedding embedding;

  private ZelFrame(Path library) {
    exports = new NativeExports(library);
    UpcallStubs stubs = new UpcallStubs(dispatch);
    frames = new WindowFrames(exports, dispatch, stubs);
    embedding = new Embedding(exports, dispatch, stubs);
  }

  /**
   * Loads the library from a file and binds every export by name.
   *
   * @param library the path of {@code zel_frame.dll}
   * @return the library, the same object for every path that names the same file (a link,
   *     another spelling, a hard link)
   * @throws UnsatisfiedLinkError if there is no such file, it cannot be loaded, or it lacks an
   *     export
   */
  public static ZelFrame load(Path library) {
    Objects.requireNonNull(library, "library");
    Path file;
    try {
      file = library.toRealPath();
    } catch (IOException e) {
      UnsatisfiedLinkError error = new UnsatisfiedLinkError("no zel_frame library at " + library);
      error.initCause(e);
      throw error;
    }
    synchronized (LOADED) {
      for (ZelFrame loaded : LOADED) {
        if (isSameFile(loaded.library(), file)) return loaded;
      }
      ZelFrame created = new ZelFrame(file);
      LOADED.add(created);
      return created;
    }
  }

  // By the file system's identity of the file, not its name: the system's loader may hand out
  // the module it loaded for any name of the file (Linux's does), and a second object would
  // then share that one native state (one resize callback) without knowing it.
  private static boolean isSameFile(Path loaded, Path file) {
    try {
      return Files.isSameFile(loaded, file);
    } catch (IOException e) {
      return false;  // no file under the loaded name any more: nothing to be the same as
    }
  }

  /**
   * Loads {@value #LIBRARY_FILE} from beside the jar (or class folder) this class came from,
   * or else from where the install layout puts it: with the jar as {@code lib/zel-frame.jar},
   * the DLL is {@code bin/zel_frame.dll}, so the second place is {@code ../bin/zel_frame.dll}
   * from the jar's folder. The first of the two that exists is loaded.
   *
   * @return the library
   * @throws UnsatisfiedLinkError if the file is in neither place, or cannot be loaded
   */
  public static ZelFrame loadBesideJar() {
    CodeSource source = ZelFrame.class.getProtectionDomain().getCodeSource();
    if (source == null || source.getLocation() == null) {
      throw new UnsatisfiedLinkError("the zel-frame classes have no location to look beside");
    }
    Path location;
    try {
      location = Path.of(source.getLocation().toURI());
    } catch (URISyntaxException | IllegalArgumentException e) {
      UnsatisfiedLinkError error =
          new UnsatisfiedLinkError("cannot look beside " + source.getLocation());
      error.initCause(e);
      throw error;
    }
    return loadBeside(location);
  }

  /** {@link #loadBesideJar()} for the jar or class folder at {@code location}. */
  static ZelFrame loadBeside(Path location) {
    Path folder = Files.isDirectory(location) ? location : location.toAbsolutePath().getParent();
    List<Path> places = placesBeside(folder);
    for (Path place : places) {
      if (Files.exists(place)) return load(place);
    }
    throw new UnsatisfiedLinkError("no " + LIBRARY_FILE + " at " + places.stream()
        .map(Path::toString).collect(Collectors.joining(" nor at ")));
  }

  /** Where a jar in {@code folder} looks for the DLL, in order: beside it, then the layout's bin/. */
  static List<Path> placesBeside(Path folder) {
    Path parent = folder.getParent();
    return parent == null
        ? List.of(folder.resolve(LIBRARY_FILE))
        : List.of(folder.resolve(LIBRARY_FILE), parent.resolve("bin").resolve(LIBRARY_FILE));
  }

  /**
   * The file this library was loaded from.
   *
   * @return its real path
   */
  public Path library() {
    return exports.library();
  }

  /**
   * The custom window frame.
   *
   * @return the frame's calls
   */
  public WindowFrames frames() {
    return frames;
  }

  /**
   * The embedding of browser windows.
   *
   * @return the embedding's calls
   */
  public Embedding embedding() {
    return embedding;
  }

  /**
   * Where the exceptions of the host's callbacks go, from now on; initially
   * {@link CallbackErrorHandler#UNCAUGHT_EXCEPTION_HANDLER}.
   *
   * @param handler the handler
   */
  public void setCallbackErrorHandler(CallbackErrorHandler handler) {
    dispatch.setErrorHandler(Objects.requireNonNull(handler, "handler"));
  }

  /** {@code zel_init}: optional, the library initialises itself when loaded. */
  public void init() {
    exports.init();
  }

  /**
   * {@code zel_cleanup}: gives back the library's hold on its own module once no window runs its
   * procedures. Requires nothing: windows still framed or embedded keep working.
   */
  public void cleanup() {
    exports.cleanup();
  }
}
