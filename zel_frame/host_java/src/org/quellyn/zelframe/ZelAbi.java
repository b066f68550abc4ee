package org.quellyn.zelframe;

import static java.lang.foreign.ValueLayout.ADDRESS;
import static java.lang.foreign.ValueLayout.JAVA_INT;
import static java.lang.foreign.ValueLayout.JAVA_LONG;

import java.lang.foreign.AddressLayout;
import java.lang.foreign.FunctionDescriptor;
import java.lang.foreign.MemoryLayout;
import java.lang.foreign.StructLayout;
import java.util.Map;

/**
 * The C types of {@code zel_frame.h} as foreign-function layouts. Pointers are named after what
 * they point to, so that the ABI comparison can tell a window from a callback; the linker
 * ignores the names.
 */
final class ZelAbi {
  /** A window handle, {@code void*}. */
  static final AddressLayout WINDOW = ADDRESS.withName("window");
  /** An array of window handles, {@code void* const*}. */
  static final AddressLayout WINDOW_LIST = ADDRESS.withName("window list");
  /** {@code const TitleBarLayout*}. */
  static final AddressLayout TITLE_BAR_LAYOUT_POINTER = ADDRESS.withName("TitleBarLayout");
  /** {@code FrameEventCallback}. */
  static final AddressLayout FRAME_EVENT_CALLBACK = ADDRESS.withName("FrameEventCallback");
  /** {@code CaptionTestCallback}. */
  static final AddressLayout CAPTION_TEST_CALLBACK = ADDRESS.withName("CaptionTestCallback");
  /** {@code WasResizedCallback}. */
  static final AddressLayout WAS_RESIZED_CALLBACK = ADDRESS.withName("WasResizedCallback");

  /** {@code TitleBarRect}: four 32-bit ints. */
  static final StructLayout TITLE_BAR_RECT = MemoryLayout.structLayout(
      JAVA_INT.withName("left"),
      JAVA_INT.withName("top"),
      JAVA_INT.withName("right"),
      JAVA_INT.withName("bottom")).withName("TitleBarRect");

  /** {@code TitleBarLayout}: 80 bytes, 8-byte aligned. */
  static final StructLayout TITLE_BAR_LAYOUT = MemoryLayout.structLayout(
      JAVA_INT.withName("caption_height"),
      TITLE_BAR_RECT.withName("sysmenu_rect"),
      TITLE_BAR_RECT.withName("minimize_rect"),
      TITLE_BAR_RECT.withName("maximize_rect"),
      TITLE_BAR_RECT.withName("close_rect"),
      JAVA_INT.withName("padding"),
      CAPTION_TEST_CALLBACK.withName("caption_test")).withName("TitleBarLayout");

  /** {@code void FrameEventCallback(void* hwnd, int32_t event, uint64_t wparam, int64_t lparam)}. */
  static final FunctionDescriptor FRAME_EVENT =
      FunctionDescriptor.ofVoid(WINDOW, JAVA_INT, JAVA_LONG, JAVA_LONG);
  /** {@code int32_t CaptionTestCallback(void* hwnd, int32_t x, int32_t y)}. */
  static final FunctionDescriptor CAPTION_TEST =
      FunctionDescriptor.of(JAVA_INT, WINDOW, JAVA_INT, JAVA_INT);
  /** {@code void WasResizedCallback(void* hwnd)}. */
  static final FunctionDescriptor WAS_RESIZED = FunctionDescriptor.ofVoid(WINDOW);

  /** The upcall descriptors by the C name of their callback type. */
  static final Map<String, FunctionDescriptor> CALLBACKS = Map.of(
      FRAME_EVENT_CALLBACK.name().orElseThrow(), FRAME_EVENT,
      CAPTION_TEST_CALLBACK.name().orElseThrow(), CAPTION_TEST,
      WAS_RESIZED_CALLBACK.name().orElseThrow(), WAS_RESIZED);

  /** The structures by their C name. */
  static final Map<String, StructLayout> STRUCTS = Map.of(
      TITLE_BAR_RECT.name().orElseThrow(), TITLE_BAR_RECT,
      TITLE_BAR_LAYOUT.name().orElseThrow(), TITLE_BAR_LAYOUT);

  private ZelAbi() {}
}
