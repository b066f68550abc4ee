package org.quellyn.zelframe;

/** Which of the host's callbacks threw. */
public enum CallbackKind {
  /** A {@link FrameEventListener}. */
  FRAME_EVENT,
  /** A {@link CaptionTest}; the point counted as caption. */
  CAPTION_TEST,
  /** The {@link ResizeListener}. */
  RESIZE
}
