package org.quellyn.zelframe;

import java.lang.foreign.Arena;
import java.lang.foreign.FunctionDescriptor;
import java.lang.foreign.Linker;
import java.lang.foreign.MemorySegment;
import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;

/**
 * The three native entry points the DLL is given, one per callback type, for the life of the
 * process. They dispatch by window handle to what the host registered, so no stub is ever
 * freed: the DLL may call a pointer it was given after the setter that replaced it returned (a
 * resize report under way on a browser thread, a hit test running while the frame is removed),
 * and such a late call finds its stub and gets a defined answer.
 */
final class UpcallStubs {
  private final MemorySegment frameEvent;
  private final MemorySegment captionTest;
  private final MemorySegment wasResized;

  UpcallStubs(CallbackDispatch dispatch) {
    frameEvent = stub(dispatch, "frameEvent", ZelAbi.FRAME_EVENT);
    captionTest = stub(dispatch, "captionTest", ZelAbi.CAPTION_TEST);
    wasResized = stub(dispatch, "wasResized", ZelAbi.WAS_RESIZED);
  }

  // The descriptors are the ones the ABI comparison checks against the header's callback types.
  @SuppressWarnings("restricted")
  private static MemorySegment stub(
      CallbackDispatch dispatch, String method, FunctionDescriptor descriptor) {
    MethodType type = descriptor.toMethodType();
    try {
      MethodHandle target =
          MethodHandles.lookup().findVirtual(CallbackDispatch.class, method, type).bindTo(dispatch);
      return Linker.nativeLinker().upcallStub(target, descriptor, Arena.global());
    } catch (ReflectiveOperationException e) {
      throw new AssertionError("the dispatch method " + method + " does not match its descriptor", e);
    }
  }

  /** The {@code FrameEventCallback} every framed window gets. */
  MemorySegment frameEvent() {
    return frameEvent;
  }

  /** The {@code CaptionTestCallback} a layout with a caption test names. */
  MemorySegment captionTest() {
    return captionTest;
  }

  /** The {@code WasResizedCallback} registered while the host has a resize listener. */
  MemorySegment wasResized() {
    return wasResized;
  }
}
