package org.quellyn.zelframe;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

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

  private record Layout(String why, List<String> files, String loaded) {
    @Override
    public String toString() {
      return why;
    }
  }

  static Stream<Layout> layouts() {
    return Stream.of(
        new Layout("lib/zel_frame.dll beside lib/zel-frame.jar", List.of("lib/zel_frame.dll"), "lib/zel_frame.dll"),
        new Layout("bin/zel_frame.dll of the install layout, none beside the jar", List.of("bin/zel_frame.dll"),
            "bin/zel_frame.dll"),
        new Layout("in both places, the one beside the jar first",
            List.of("lib/zel_frame.dll", "bin/zel_frame.dll"), "lib/zel_frame.dll"));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("layouts")
  void theDllIsFoundBesideTheJarOrInTheLayoutsBin(Layout layout, @TempDir Path root) throws Exception {
    Path jar = root.resolve("lib/zel-frame.jar");
    Files.createDirectories(jar.getParent());
    Files.createFile(jar);
    for (String file : layout.files()) {
      Path place = root.resolve(file);
      Files.createDirectories(place.getParent());
      // Only the file expected is a library: taking any other fails to load.
      if (file.equals(layout.loaded())) {
        Files.copy(AbiDouble.PATH, place);
      } else {
        Files.createFile(place);
      }
    }
    assertEquals(root.resolve(layout.loaded()).toRealPath(), ZelFrame.loadBeside(jar).library());
  }

  @Test
  void aDllInNeitherPlaceIsRefusedNamingBoth(@TempDir Path root) throws Exception {
    Path jar = root.resolve("lib/zel-frame.jar");
    Files.createDirectories(jar.getParent());
    Files.createFile(jar);
    UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class, () -> ZelFrame.loadBeside(jar));
    assertTrue(error.getMessage().contains(root.resolve("lib/zel_frame.dll").toString()), error.getMessage());
    assertTrue(error.getMessage().contains(root.resolve("bin/zel_frame.dll").toString()), error.getMessage());
  }
}
