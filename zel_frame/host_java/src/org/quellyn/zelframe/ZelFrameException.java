package org.quellyn.zelframe;

/**
 * {@code zel_frame.dll} refused a call: the export answered a failure code. Nothing of the
 * refused call took effect, as the export's own documentation says for each code.
 */
public final class ZelFrameException extends RuntimeException {
  private static final long serialVersionUID = 1L;

  /** The export that refused the call. */
  private final String export;
  /** The code it answered. */
  private final int code;
  /** What the code means for that export. */
  private final ZelError error;

  ZelFrameException(String export, int code, ZelError error) {
    super(export + ": " + error.description() + " (" + code + ")");
    this.export = export;
    this.code = code;
    this.error = error;
  }

  /**
   * The native export that refused the call, e.g. {@code zel_eme_remove_child}.
   *
   * @return the export's name
   */
  public String export() {
    return export;
  }

  /**
   * The code the export answered.
   *
   * @return a negative number
   */
  public int code() {
    return code;
  }

  /**
   * What the code means for that export.
   *
   * @return the error
   */
  public ZelError error() {
    return error;
  }
}
