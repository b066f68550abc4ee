package org.quellyn.zelframe;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import org.junit.jupiter.api.Test;

/** Finding and binding the library: every export by name, or an error that names what is missing. */
class LoadingDoubleTest {

  @Test
  void aMissingFileIsNamed() {
    Path nowhere = AbiDouble.PATH.resolveSibling("no-such-zel_frame.dll");
    UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class, () -> ZelFrame.load(nowhere));
    assertTrue(error.getMessage().contains(nowhere.toString()), error.getMessage());
  }

  @Test
  void aLibraryWithoutTheExportsIsRefusedNamingTheFirstOneMissing() {
    // The JDK's own native library exports none of zel_frame's functions.
    Path other = Path.of(System.getProperty("java.home"), "lib", System.mapLibraryName("java"));
    UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class, () -> ZelFrame.load(other));
    assertTrue(error.getMessage().endsWith("lacks the export zel_init"), error.getMessage());
  }

  @Test
  void theLibraryBesideTheJarIsFound() throws Exception {
    // The build puts a copy of the double, under the DLL's name, beside the library's jar.
    Path jar = Path.of(ZelFrame.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    ZelFrame beside = ZelFrame.loadBesideJar();
    assertEquals(jar.resolveSibling(ZelFrame.LIBRARY_FILE).toRealPath(), beside.library());
    assertTrue(beside == ZelFrame.loadBesideJar());
  }
}
