package org.quellyn.zelframe;

/**
 * A colour of three 8-bit components. It crosses into native code as a Windows
 * {@code COLORREF}, {@code 0x00BBGGRR}.
 *
 * @param red red, 0 to 255
 * @param green green, 0 to 255
 * @param blue blue, 0 to 255
 */
public record RgbColor(int red, int green, int blue) {

  /**
   * Checks the components.
   *
   * @throws IllegalArgumentException if a component is outside 0 to 255
   */
  public RgbColor {
    if ((red | green | blue) >>> 8 != 0) {
      throw new IllegalArgumentException(
          "colour components are 0 to 255: " + red + ", " + green + ", " + blue);
    }
  }

  /**
   * The colour of a {@code COLORREF} value; the high byte is ignored.
   *
   * @param colorref {@code 0x00BBGGRR}
   * @return the colour
   */
  public static RgbColor fromColorref(int colorref) {
    return new RgbColor(colorref & 0xFF, (colorref >>> 8) & 0xFF, (colorref >>> 16) & 0xFF);
  }

  /**
   * This colour as a {@code COLORREF}.
   *
   * @return {@code 0x00BBGGRR}
   */
  public int colorref() {
    return red | green << 8 | blue << 16;
  }
}
