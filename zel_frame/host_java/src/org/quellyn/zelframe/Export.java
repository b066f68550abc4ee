package org.quellyn.zelframe;

import static java.lang.foreign.ValueLayout.JAVA_INT;
import static org.quellyn.zelframe.ZelAbi.FRAME_EVENT_CALLBACK;
import static org.quellyn.zelframe.ZelAbi.TITLE_BAR_LAYOUT_POINTER;
import static org.quellyn.zelframe.ZelAbi.WAS_RESIZED_CALLBACK;
import static org.quellyn.zelframe.ZelAbi.WINDOW;
import static org.quellyn.zelframe.ZelAbi.WINDOW_LIST;

import java.lang.foreign.FunctionDescriptor;

/**
 * Every export of {@code zel_frame.dll} with the descriptor it is bound by. The ABI comparison
 * checks this table against the header, export by export, and against the DLL's export table.
 */
enum Export {
  ZEL_INIT("zel_init", FunctionDescriptor.ofVoid()),
  ZEL_CLEANUP("zel_cleanup", FunctionDescriptor.ofVoid()),
  ZEL_INSTALL("zel_install", FunctionDescriptor.of(JAVA_INT, WINDOW, FRAME_EVENT_CALLBACK, JAVA_INT)),
  ZEL_UNINSTALL("zel_uninstall", FunctionDescriptor.of(JAVA_INT, WINDOW)),
  ZEL_SET_TITLE_BAR("zel_set_title_bar", FunctionDescriptor.ofVoid(WINDOW, TITLE_BAR_LAYOUT_POINTER)),
  ZEL_SET_BACKGROUND("zel_set_background", FunctionDescriptor.ofVoid(WINDOW, JAVA_INT)),
  ZEL_UPDATE_FRAME("zel_update_frame", FunctionDescriptor.of(JAVA_INT, WINDOW)),
  ZEL_GET_INSTALL_COUNT("zel_get_install_count", FunctionDescriptor.of(JAVA_INT)),

  ZEL_EME_INSTALL("zel_eme_install", FunctionDescriptor.of(JAVA_INT, WINDOW, JAVA_INT)),
  ZEL_EME_UNINSTALL("zel_eme_uninstall", FunctionDescriptor.of(JAVA_INT, WINDOW)),
  ZEL_EME_ADD_CHILD("zel_eme_add_child",
      FunctionDescriptor.of(JAVA_INT, WINDOW, WINDOW, JAVA_INT, JAVA_INT, JAVA_INT, JAVA_INT)),
  ZEL_EME_REMOVE_CHILD("zel_eme_remove_child", FunctionDescriptor.of(JAVA_INT, WINDOW, WINDOW)),
  ZEL_EME_GET_CHILD_COUNT("zel_eme_get_child_count", FunctionDescriptor.of(JAVA_INT, WINDOW)),

  ZEL_EME_SET_BOUNDS("zel_eme_set_bounds",
      FunctionDescriptor.ofVoid(WINDOW, WINDOW, JAVA_INT, JAVA_INT, JAVA_INT, JAVA_INT)),
  ZEL_EME_SYNC("zel_eme_sync", FunctionDescriptor.of(JAVA_INT, WINDOW)),
  ZEL_EME_SYNC_TO("zel_eme_sync_to", FunctionDescriptor.of(JAVA_INT, WINDOW)),
  ZEL_EME_REQUEST_SYNC("zel_eme_request_sync", FunctionDescriptor.ofVoid(WINDOW)),

  ZEL_EME_SHOW_CHILD("zel_eme_show_child", FunctionDescriptor.ofVoid(WINDOW)),
  ZEL_EME_HIDE_CHILD("zel_eme_hide_child", FunctionDescriptor.ofVoid(WINDOW)),
  ZEL_EME_SWAP_CHILDREN("zel_eme_swap_children",
      FunctionDescriptor.of(JAVA_INT, WINDOW, WINDOW_LIST, JAVA_INT, WINDOW_LIST, JAVA_INT)),
  ZEL_EME_CLOAK_CHILD("zel_eme_cloak_child", FunctionDescriptor.ofVoid(WINDOW)),
  ZEL_EME_UNCLOAK_CHILD("zel_eme_uncloak_child", FunctionDescriptor.ofVoid(WINDOW)),
  ZEL_EME_DARKEN_BROWSER("zel_eme_darken_browser",
      FunctionDescriptor.ofVoid(WINDOW, JAVA_INT, JAVA_INT, JAVA_INT)),
  ZEL_EME_SET_FILL_COLOR("zel_eme_set_fill_color",
      FunctionDescriptor.ofVoid(JAVA_INT, JAVA_INT, JAVA_INT)),
  ZEL_EME_GET_FILL_COLOR("zel_eme_get_fill_color", FunctionDescriptor.of(JAVA_INT)),
  ZEL_EME_SUPPRESS_PARENT_ERASE("zel_eme_suppress_parent_erase", FunctionDescriptor.ofVoid(WINDOW)),

  ZEL_EME_SET_DRAG_MODE("zel_eme_set_drag_mode", FunctionDescriptor.ofVoid(WINDOW, JAVA_INT)),
  ZEL_EME_SET_SWING_TEXT_FOCUSED("zel_eme_set_swing_text_focused",
      FunctionDescriptor.of(JAVA_INT, JAVA_INT)),
  ZEL_EME_SET_WAS_RESIZED_CALLBACK("zel_eme_set_was_resized_callback",
      FunctionDescriptor.ofVoid(WAS_RESIZED_CALLBACK)),
  ZEL_EME_FORCE_WAS_RESIZED("zel_eme_force_was_resized", FunctionDescriptor.ofVoid(WINDOW));

  private final String symbol;
  private final FunctionDescriptor descriptor;

  Export(String symbol, FunctionDescriptor descriptor) {
    this.symbol = symbol;
    this.descriptor = descriptor;
  }

  /** The export's name in the DLL. */
  String symbol() {
    return symbol;
  }

  /** The descriptor its downcall handle is made with. */
  FunctionDescriptor descriptor() {
    return descriptor;
  }
}
