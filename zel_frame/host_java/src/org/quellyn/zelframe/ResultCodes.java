package org.quellyn.zelframe;

import static org.quellyn.zelframe.HeaderConstant.ZEL_EME_ERR_ARGUMENT;
import static org.quellyn.zelframe.HeaderConstant.ZEL_EME_ERR_HOOK_FAILED;
import static org.quellyn.zelframe.HeaderConstant.ZEL_EME_ERR_NEGATIVE_COUNT;
import static org.quellyn.zelframe.HeaderConstant.ZEL_EME_ERR_NOT_INSTALLED;
import static org.quellyn.zelframe.HeaderConstant.ZEL_EME_ERR_NOT_REGISTERED;
import static org.quellyn.zelframe.HeaderConstant.ZEL_EME_ERR_NO_RECORD_MEMORY;
import static org.quellyn.zelframe.HeaderConstant.ZEL_EME_ERR_NO_TABLE_MEMORY;
import static org.quellyn.zelframe.HeaderConstant.ZEL_EME_ERR_NULL_CHILD;
import static org.quellyn.zelframe.HeaderConstant.ZEL_EME_ERR_TABLE_GROWTH;
import static org.quellyn.zelframe.HeaderConstant.ZEL_ERR_NO_MEMORY;
import static org.quellyn.zelframe.HeaderConstant.ZEL_ERR_NULL_WINDOW;
import static org.quellyn.zelframe.HeaderConstant.ZEL_ERR_RECORD_STATE;
import static org.quellyn.zelframe.HeaderConstant.ZEL_ERR_SUBCLASS_FAILED;
import static org.quellyn.zelframe.HeaderConstant.ZEL_OK;

import java.util.Map;

/**
 * The meaning of each failing export's codes. The header shares numbers between meanings (-2 is
 * "already framed" for {@code zel_install} and "not framed" for {@code zel_uninstall}), so the
 * meaning is looked up per export.
 */
final class ResultCodes {
  private static final Map<Export, Map<Integer, ZelError>> FAILURES = Map.of(
      Export.ZEL_INSTALL, Map.of(
          ZEL_ERR_NULL_WINDOW.value(), ZelError.NULL_WINDOW,
          ZEL_ERR_RECORD_STATE.value(), ZelError.ALREADY_FRAMED,
          ZEL_ERR_NO_MEMORY.value(), ZelError.OUT_OF_MEMORY,
          ZEL_ERR_SUBCLASS_FAILED.value(), ZelError.SUBCLASS_FAILED),
      Export.ZEL_UNINSTALL, Map.of(
          ZEL_ERR_NULL_WINDOW.value(), ZelError.NULL_WINDOW,
          ZEL_ERR_RECORD_STATE.value(), ZelError.NOT_FRAMED),
      Export.ZEL_EME_INSTALL, Map.of(
          ZEL_EME_ERR_ARGUMENT.value(), ZelError.INVALID_ARGUMENT,
          ZEL_EME_ERR_NO_RECORD_MEMORY.value(), ZelError.OUT_OF_MEMORY,
          ZEL_EME_ERR_NO_TABLE_MEMORY.value(), ZelError.OUT_OF_MEMORY,
          ZEL_EME_ERR_HOOK_FAILED.value(), ZelError.SUBCLASS_FAILED),
      Export.ZEL_EME_UNINSTALL, Map.of(ZEL_EME_ERR_NOT_INSTALLED.value(), ZelError.HOST_NOT_INSTALLED),
      Export.ZEL_EME_ADD_CHILD, Map.of(
          ZEL_EME_ERR_NOT_INSTALLED.value(), ZelError.HOST_NOT_INSTALLED,
          ZEL_EME_ERR_TABLE_GROWTH.value(), ZelError.OUT_OF_MEMORY,
          ZEL_EME_ERR_NULL_CHILD.value(), ZelError.NULL_WINDOW,
          ZEL_EME_ERR_HOOK_FAILED.value(), ZelError.SUBCLASS_FAILED),
      Export.ZEL_EME_REMOVE_CHILD, Map.of(
          ZEL_EME_ERR_NOT_INSTALLED.value(), ZelError.HOST_NOT_INSTALLED,
          ZEL_EME_ERR_NOT_REGISTERED.value(), ZelError.CHILD_NOT_REGISTERED),
      Export.ZEL_EME_SWAP_CHILDREN, Map.of(ZEL_EME_ERR_NEGATIVE_COUNT.value(), ZelError.INVALID_ARGUMENT));

  private ResultCodes() {}

  /**
   * Returns when the export succeeded (0, for the frame and the embedding alike), throws what
   * its code means otherwise.
   *
   * @throws ZelFrameException for every code but success
   */
  static void check(Export export, int code) {
    if (code == ZEL_OK.value()) return;
    ZelError error = FAILURES.getOrDefault(export, Map.of()).getOrDefault(code, ZelError.UNKNOWN_CODE);
    throw new ZelFrameException(export.symbol(), code, error);
  }
}
