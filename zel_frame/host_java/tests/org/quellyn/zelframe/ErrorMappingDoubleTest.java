package org.quellyn.zelframe;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.quellyn.zelframe.AbiDouble.ZEL;

import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/** Each failure code of each export, as the exception that names it (the double answers the code). */
class ErrorMappingDoubleTest {
  private static final WindowHandle CHILD = AbiDouble.newWindow();

  private record Failure(String export, int code, ZelError error) {
    @Override
    public String toString() {
      return export + " " + code + " is " + error;
    }
  }

  static Stream<Failure> failures() {
    return Stream.of(
        new Failure("zel_install", -1, ZelError.NULL_WINDOW),
        new Failure("zel_install", -2, ZelError.ALREADY_FRAMED),
        new Failure("zel_install", -3, ZelError.OUT_OF_MEMORY),
        new Failure("zel_install", -4, ZelError.SUBCLASS_FAILED),
        new Failure("zel_install", -5, ZelError.UNKNOWN_CODE),
        new Failure("zel_install", 1, ZelError.UNKNOWN_CODE),
        new Failure("zel_uninstall", -1, ZelError.NULL_WINDOW),
        new Failure("zel_uninstall", -2, ZelError.NOT_FRAMED),
        new Failure("zel_uninstall", -3, ZelError.UNKNOWN_CODE),
        new Failure("zel_eme_install", -1, ZelError.INVALID_ARGUMENT),
        new Failure("zel_eme_install", -2, ZelError.OUT_OF_MEMORY),
        new Failure("zel_eme_install", -3, ZelError.OUT_OF_MEMORY),
        new Failure("zel_eme_install", -4, ZelError.SUBCLASS_FAILED),
        new Failure("zel_eme_uninstall", -1, ZelError.HOST_NOT_INSTALLED),
        new Failure("zel_eme_uninstall", -2, ZelError.UNKNOWN_CODE),
        new Failure("zel_eme_add_child", -1, ZelError.HOST_NOT_INSTALLED),
        new Failure("zel_eme_add_child", -2, ZelError.OUT_OF_MEMORY),
        new Failure("zel_eme_add_child", -3, ZelError.NULL_WINDOW),
        new Failure("zel_eme_add_child", -4, ZelError.SUBCLASS_FAILED),
        new Failure("zel_eme_remove_child", -1, ZelError.HOST_NOT_INSTALLED),
        new Failure("zel_eme_remove_child", -2, ZelError.CHILD_NOT_REGISTERED),
        new Failure("zel_eme_swap_children", -1, ZelError.INVALID_ARGUMENT));
  }

  @BeforeEach
  void reset() {
    AbiDouble.reset();
  }

  private static Executable callOf(String export, WindowHandle window) {
    return switch (export) {
      case "zel_install" -> () -> ZEL.frames().install(window, null, false);
      case "zel_uninstall" -> () -> ZEL.frames().uninstall(window);
      case "zel_eme_install" -> () -> ZEL.embedding().install(window, 8);
      case "zel_eme_uninstall" -> () -> host(window).uninstall();
      case "zel_eme_add_child" -> () -> host(window).addChild(CHILD, new Bounds(0, 0, 10, 10));
      case "zel_eme_remove_child" -> () -> host(window).removeChild(CHILD);
      case "zel_eme_swap_children" -> () -> host(window).swap(List.of(), List.of(CHILD));
      default -> throw new IllegalArgumentException(export);
    };
  }

  // A view of a host the double agreed to install.
  private static EmbeddedHost host(WindowHandle window) {
    return ZEL.embedding().install(window, 1);
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("failures")
  void aFailureCodeThrowsWhatItMeans(Failure failure) {
    WindowHandle window = AbiDouble.newWindow();
    Executable call = callOf(failure.export(), window);
    AbiDouble.setResult(failure.export(), failure.code());
    ZelFrameException thrown = assertThrows(ZelFrameException.class, call);
    assertEquals(failure.error(), thrown.error());
    assertEquals(failure.export(), thrown.export());
    assertEquals(failure.code(), thrown.code());
    assertEquals(failure.export() + ": " + failure.error().description() + " (" + failure.code() + ")",
        thrown.getMessage());
  }

  @Test
  void aRefusedFrameLeavesTheWindowUnframed() {
    WindowHandle window = AbiDouble.newWindow();
    AbiDouble.setResult("zel_install", -4);
    assertThrows(ZelFrameException.class, () -> ZEL.frames().install(window, null, false));
    assertFalse(ZEL.frames().isFramed(window));
    assertThrows(IllegalStateException.class,
        () -> ZEL.frames().setTitleBar(window, TitleBarLayout.ofCaption(3)));
    // The next attempt crosses again and succeeds.
    AbiDouble.setResult("zel_install", 0);
    AbiDouble.takeLog();
    ZEL.frames().install(window, null, false);
    assertTrue(ZEL.frames().isFramed(window));
    assertEquals(List.of("zel_install(" + AbiDouble.hex(window) + ", callback, 0)"),
        AbiDouble.takeLog());
  }

  @Test
  void anUninstallTheLibraryRefusesAsNotFramedForgetsTheWindow() {
    WindowHandle window = AbiDouble.newWindow();
    ZEL.frames().install(window, null, false);
    AbiDouble.setResult("zel_uninstall", -2);
    assertThrows(ZelFrameException.class, () -> ZEL.frames().uninstall(window));
    assertFalse(ZEL.frames().isFramed(window));
  }

  @Test
  void anUninstallThatFailsOtherwiseKeepsTheWindowFramed() {
    WindowHandle window = AbiDouble.newWindow();
    ZEL.frames().install(window, null, false);
    AbiDouble.setResult("zel_uninstall", -7);
    assertThrows(ZelFrameException.class, () -> ZEL.frames().uninstall(window));
    assertTrue(ZEL.frames().isFramed(window));
  }

  @Test
  void anUninstallRefusedWhileAnotherThreadInstallsLeavesThatInstallFramed() throws Exception {
    WindowHandle window = AbiDouble.newWindow();
    List<String> events = new java.util.concurrent.CopyOnWriteArrayList<>();
    // Another thread's uninstall reaches the DLL before this install has attached its record, so
    // the DLL refuses it as not framed; then the install completes.
    AbiDouble.setResult("zel_uninstall", -2);
    AbiDouble.raiseDuringInstall(1);
    ZEL.frames().install(window, event -> {
      events.add(event.kind().toString());
      if (events.size() > 1) return;
      Thread other = new Thread(() -> assertThrows(ZelFrameException.class, () -> ZEL.frames().uninstall(window)));
      other.start();
      try {
        other.join();
      } catch (InterruptedException e) {
        throw new IllegalStateException(e);
      }
    }, false);
    // The DLL answered the install with 0 after the refusal: the window carries the frame.
    assertTrue(ZEL.frames().isFramed(window));
    assertTrue(AbiDouble.raiseEvent(window, 6, 0, 0));
    assertEquals(List.of("SIZE", "ENTER_SIZE_MOVE"), events);
  }

  @Test
  void anUninstallAcceptedWhileTheInstallIsStillReturningEndsThatInstall() throws Exception {
    WindowHandle window = AbiDouble.newWindow();
    List<String> events = new java.util.concurrent.CopyOnWriteArrayList<>();
    List<Throwable> uninstallFailed = new java.util.concurrent.CopyOnWriteArrayList<>();
    // The DLL has attached the frame and raises the first event; another thread removes the
    // frame meanwhile, which the DLL accepts. The install's own answer comes after that.
    AbiDouble.raiseDuringInstall(1);
    ZEL.frames().install(window, event -> {
      events.add(event.kind().toString());
      Thread other = new Thread(() -> {
        try {
          ZEL.frames().uninstall(window);
        } catch (Throwable t) {
          uninstallFailed.add(t);
        }
      });
      other.start();
      try {
        other.join();
      } catch (InterruptedException e) {
        throw new IllegalStateException(e);
      }
    }, false);
    assertEquals(List.of(), uninstallFailed);
    assertFalse(ZEL.frames().isFramed(window));
    // A late event through the pointer the DLL still holds reaches nobody.
    assertTrue(AbiDouble.raiseEvent(window, 6, 0, 0));
    assertEquals(List.of("SIZE"), events);
  }
}
