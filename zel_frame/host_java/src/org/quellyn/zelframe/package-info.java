/**
 * {@code zel_frame.dll} from Java, typed: {@link org.quellyn.zelframe.ZelFrame} loads it and
 * hands out the custom window frame ({@link org.quellyn.zelframe.WindowFrames}) and the
 * embedding of browser windows ({@link org.quellyn.zelframe.Embedding},
 * {@link org.quellyn.zelframe.EmbeddedHost}). The library owns the native entry points of the
 * host's callbacks; what a callback throws goes to the
 * {@link org.quellyn.zelframe.CallbackErrorHandler}, never into native code.
 *
 * <h2>Threads</h2>
 *
 * <p>Every call may be made from any thread; the library itself never waits for a thread.
 * What waits is the DLL: a call that sends messages to a window, positions it or changes its
 * style waits, when made from a thread that does not own the window, until the window's thread
 * handles that. Never make such a call while the window's thread (for AWT/Swing the toolkit
 * thread, not the event dispatch thread) waits for the caller.
 *
 * <ul>
 *   <li>Wait for the window's thread: {@code WindowFrames.install}, {@code uninstall} and
 *       {@code updateFrame}; {@code EmbeddedHost.addChild} with a positive size,
 *       {@code removeChild} when it hides the child, {@code sync}, {@code syncTo},
 *       {@code swap} and {@code setDragMode}; {@code Embedding.forceResizeReport};
 *       {@code Embedding.install} of a host without {@code WS_CLIPCHILDREN}; and
 *       {@code Embedding.suppressParentErase} of a window without {@code WS_CLIPCHILDREN} or
 *       {@code WS_CLIPSIBLINGS}.
 *   <li>Belong on the window's thread (or while it dispatches nothing to the window):
 *       {@code WindowFrames.setTitleBar} and {@code setBackground}; a
 *       {@link org.quellyn.zelframe.FrameEventListener} runs there.
 *   <li>Never wait: everything else, {@code Embedding.hideChild} and {@code showChild}
 *       included (another thread's window is hidden or shown when its thread next runs) and
 *       {@code EmbeddedHost.requestSync}, the sync that does not wait.
 * </ul>
 */
package org.quellyn.zelframe;
