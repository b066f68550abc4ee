package org.quellyn.zelframe;

/**
 * Receives the events of a framed window.
 *
 * <p>Called synchronously on the window's thread (for AWT/Swing, the toolkit thread that made
 * the native peer, not the event dispatch thread), from inside its window procedure. The first
 * {@link FrameEventKind#SIZE} event may arrive inside {@link WindowFrames#install}, so have
 * the listener's state ready before installing. A listener may call the library. If it throws,
 * the exception goes to the library's {@link CallbackErrorHandler} and the window goes on.
 */
@FunctionalInterface
public interface FrameEventListener {

  /**
   * One event.
   *
   * @param event the event with its window and message parameters
   */
  void frameEvent(FrameEvent event);
}
