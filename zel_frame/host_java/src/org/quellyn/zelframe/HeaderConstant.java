package org.quellyn.zelframe;

/**
 * The named constants of {@code zel_frame.h} (result and event codes), by their C names. The
 * ABI comparison checks this list against the header's, both ways.
 */
enum HeaderConstant {
  ZEL_OK(0),
  ZEL_ERR_NULL_WINDOW(-1),
  ZEL_ERR_RECORD_STATE(-2),
  ZEL_ERR_NO_MEMORY(-3),
  ZEL_ERR_SUBCLASS_FAILED(-4),
  ZEL_EVENT_SIZE(1),
  ZEL_EVENT_DPI_CHANGED(2),
  ZEL_EVENT_COLORIZATION_CHANGED(3),
  ZEL_EVENT_DESTROYED(4),
  ZEL_EVENT_SETTING_CHANGED(5),
  ZEL_EVENT_ENTER_SIZE_MOVE(6),
  ZEL_EVENT_EXIT_SIZE_MOVE(7),
  ZEL_EME_OK(0),
  ZEL_EME_ERR_ARGUMENT(-1),
  ZEL_EME_ERR_NOT_INSTALLED(-1),
  ZEL_EME_ERR_NO_RECORD_MEMORY(-2),
  ZEL_EME_ERR_NO_TABLE_MEMORY(-3),
  ZEL_EME_ERR_TABLE_GROWTH(-2),
  ZEL_EME_ERR_NOT_REGISTERED(-2),
  ZEL_EME_ERR_NULL_CHILD(-3),
  ZEL_EME_ERR_HOOK_FAILED(-4),
  ZEL_EME_ERR_NEGATIVE_COUNT(-1);

  private final int value;

  HeaderConstant(int value) {
    this.value = value;
  }

  int value() {
    return value;
  }
}
