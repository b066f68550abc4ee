package org.quellyn.zelframe;

import java.lang.foreign.Arena;
import java.lang.foreign.Linker;
import java.lang.foreign.MemorySegment;
import java.lang.foreign.SymbolLookup;
import java.lang.invoke.MethodHandle;
import java.nio.file.Path;
import java.util.EnumMap;
import java.util.Map;

/**
 * The DLL's exports bound by name, one downcall handle each, with a call method of the exact
 * Java types per export. Nothing here decides anything: it crosses and returns what came back.
 */
final class NativeExports {
  private final Path library;

  private final MethodHandle init;
  private final MethodHandle cleanup;
  private final MethodHandle install;
  private final MethodHandle uninstall;
  private final MethodHandle setTitleBar;
  private final MethodHandle setBackground;
  private final MethodHandle updateFrame;
  private final MethodHandle getInstallCount;
  private final MethodHandle emeInstall;
  private final MethodHandle emeUninstall;
  private final MethodHandle emeAddChild;
  private final MethodHandle emeRemoveChild;
  private final MethodHandle emeGetChildCount;
  private final MethodHandle emeSetBounds;
  private final MethodHandle emeSync;
  private final MethodHandle emeSyncTo;
  private final MethodHandle emeRequestSync;
  private final MethodHandle emeShowChild;
  private final MethodHandle emeHideChild;
  private final MethodHandle emeSwapChildren;
  private final MethodHandle emeCloakChild;
  private final MethodHandle emeUncloakChild;
  private final MethodHandle emeDarkenBrowser;
  private final MethodHandle emeSetFillColor;
  private final MethodHandle emeGetFillColor;
  private final MethodHandle emeSuppressParentErase;
  private final MethodHandle emeSetDragMode;
  private final MethodHandle emeSetSwingTextFocused;
  private final MethodHandle emeSetWasResizedCallback;
  private final MethodHandle emeForceWasResized;

  /**
   * Loads the library for the life of the process and binds every export.
   *
   * @throws UnsatisfiedLinkError if the file cannot be loaded or lacks an export
   */
  // Loading and binding native code is what this class is for; the descriptors are the ones
  // the ABI comparison checks against the header.
  @SuppressWarnings("restricted")
  NativeExports(Path library) {
    this.library = library;
    SymbolLookup lookup;
    try {
      // The global arena: the DLL keeps pointers to this process's upcall stubs, and keeps
      // itself loaded while windows run its procedures anyway.
      lookup = SymbolLookup.libraryLookup(library, Arena.global());
    } catch (IllegalArgumentException e) {
      UnsatisfiedLinkError error =
          new UnsatisfiedLinkError("cannot load " + library + ": " + e.getMessage());
      error.initCause(e);
      throw error;
    }
    Linker linker = Linker.nativeLinker();
    Map<Export, MethodHandle> handles = new EnumMap<>(Export.class);
    for (Export export : Export.values()) {
      MemorySegment symbol = lookup.find(export.symbol()).orElseThrow(
          () -> new UnsatisfiedLinkError(library + " lacks the export " + export.symbol()));
      handles.put(export, linker.downcallHandle(symbol, export.descriptor()));
    }
    init = handles.get(Export.ZEL_INIT);
    cleanup = handles.get(Export.ZEL_CLEANUP);
    install = handles.get(Export.ZEL_INSTALL);
    uninstall = handles.get(Export.ZEL_UNINSTALL);
    setTitleBar = handles.get(Export.ZEL_SET_TITLE_BAR);
    setBackground = handles.get(Export.ZEL_SET_BACKGROUND);
    updateFrame = handles.get(Export.ZEL_UPDATE_FRAME);
    getInstallCount = handles.get(Export.ZEL_GET_INSTALL_COUNT);
    emeInstall = handles.get(Export.ZEL_EME_INSTALL);
    emeUninstall = handles.get(Export.ZEL_EME_UNINSTALL);
    emeAddChild = handles.get(Export.ZEL_EME_ADD_CHILD);
    emeRemoveChild = handles.get(Export.ZEL_EME_REMOVE_CHILD);
    emeGetChildCount = handles.get(Export.ZEL_EME_GET_CHILD_COUNT);
    emeSetBounds = handles.get(Export.ZEL_EME_SET_BOUNDS);
    emeSync = handles.get(Export.ZEL_EME_SYNC);
    emeSyncTo = handles.get(Export.ZEL_EME_SYNC_TO);
    emeRequestSync = handles.get(Export.ZEL_EME_REQUEST_SYNC);
    emeShowChild = handles.get(Export.ZEL_EME_SHOW_CHILD);
    emeHideChild = handles.get(Export.ZEL_EME_HIDE_CHILD);
    emeSwapChildren = handles.get(Export.ZEL_EME_SWAP_CHILDREN);
    emeCloakChild = handles.get(Export.ZEL_EME_CLOAK_CHILD);
    emeUncloakChild = handles.get(Export.ZEL_EME_UNCLOAK_CHILD);
    emeDarkenBrowser = handles.get(Export.ZEL_EME_DARKEN_BROWSER);
    emeSetFillColor = handles.get(Export.ZEL_EME_SET_FILL_COLOR);
    emeGetFillColor = handles.get(Export.ZEL_EME_GET_FILL_COLOR);
    emeSuppressParentErase = handles.get(Export.ZEL_EME_SUPPRESS_PARENT_ERASE);
    emeSetDragMode = handles.get(Export.ZEL_EME_SET_DRAG_MODE);
    emeSetSwingTextFocused = handles.get(Export.ZEL_EME_SET_SWING_TEXT_FOCUSED);
    emeSetWasResizedCallback = handles.get(Export.ZEL_EME_SET_WAS_RESIZED_CALLBACK);
    emeForceWasResized = handles.get(Export.ZEL_EME_FORCE_WAS_RESIZED);
  }

  /** The file the exports were bound from. */
  Path library() {
    return library;
  }

  // A downcall throws nothing of its own; what invokeExact declares is rethrown as it is.
  private static RuntimeException crossed(Throwable t) {
    if (t instanceof RuntimeException r) return r;
    if (t instanceof Error e) throw e;
    return new IllegalStateException(t);
  }

  void init() {
    try {
      init.invokeExact();
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void cleanup() {
    try {
      cleanup.invokeExact();
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int install(MemorySegment window, MemorySegment eventCallback, int roundCorners) {
    try {
      return (int) install.invokeExact(window, eventCallback, roundCorners);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int uninstall(MemorySegment window) {
    try {
      return (int) uninstall.invokeExact(window);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void setTitleBar(MemorySegment window, MemorySegment layout) {
    try {
      setTitleBar.invokeExact(window, layout);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void setBackground(MemorySegment window, int colorref) {
    try {
      setBackground.invokeExact(window, colorref);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int updateFrame(MemorySegment window) {
    try {
      return (int) updateFrame.invokeExact(window);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int getInstallCount() {
    try {
      return (int) getInstallCount.invokeExact();
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int emeInstall(MemorySegment host, int capacity) {
    try {
      return (int) emeInstall.invokeExact(host, capacity);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int emeUninstall(MemorySegment host) {
    try {
      return (int) emeUninstall.invokeExact(host);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int emeAddChild(MemorySegment host, MemorySegment child, int x, int y, int width, int height) {
    try {
      return (int) emeAddChild.invokeExact(host, child, x, y, width, height);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int emeRemoveChild(MemorySegment host, MemorySegment child) {
    try {
      return (int) emeRemoveChild.invokeExact(host, child);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int emeGetChildCount(MemorySegment host) {
    try {
      return (int) emeGetChildCount.invokeExact(host);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeSetBounds(MemorySegment host, MemorySegment child, int x, int y, int width, int height) {
    try {
      emeSetBounds.invokeExact(host, child, x, y, width, height);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int emeSync(MemorySegment host) {
    try {
      return (int) emeSync.invokeExact(host);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int emeSyncTo(MemorySegment host) {
    try {
      return (int) emeSyncTo.invokeExact(host);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeRequestSync(MemorySegment host) {
    try {
      emeRequestSync.invokeExact(host);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeShowChild(MemorySegment child) {
    try {
      emeShowChild.invokeExact(child);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeHideChild(MemorySegment child) {
    try {
      emeHideChild.invokeExact(child);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int emeSwapChildren(
      MemorySegment host, MemorySegment hide, int hideCount, MemorySegment show, int showCount) {
    try {
      return (int) emeSwapChildren.invokeExact(host, hide, hideCount, show, showCount);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeCloakChild(MemorySegment window) {
    try {
      emeCloakChild.invokeExact(window);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeUncloakChild(MemorySegment window) {
    try {
      emeUncloakChild.invokeExact(window);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeDarkenBrowser(MemorySegment window, int red, int green, int blue) {
    try {
      emeDarkenBrowser.invokeExact(window, red, green, blue);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeSetFillColor(int red, int green, int blue) {
    try {
      emeSetFillColor.invokeExact(red, green, blue);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int emeGetFillColor() {
    try {
      return (int) emeGetFillColor.invokeExact();
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeSuppressParentErase(MemorySegment window) {
    try {
      emeSuppressParentErase.invokeExact(window);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeSetDragMode(MemorySegment host, int enabled) {
    try {
      emeSetDragMode.invokeExact(host, enabled);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  int emeSetSwingTextFocused(int focused) {
    try {
      return (int) emeSetSwingTextFocused.invokeExact(focused);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeSetWasResizedCallback(MemorySegment callback) {
    try {
      emeSetWasResizedCallback.invokeExact(callback);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }

  void emeForceWasResized(MemorySegment child) {
    try {
      emeForceWasResized.invokeExact(child);
    } catch (Throwable t) {
      throw crossed(t);
    }
  }
}
