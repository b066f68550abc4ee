package org.quellyn.zelframe;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.StringWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.tools.JavaCompiler;
import javax.tools.ToolProvider;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The Java snippets of docs/zel_frame.md's section on the library compile against the library. */
class DocSnippetsTest {

  @Test
  void theDocsSnippetsCompile(@TempDir Path folder) throws Exception {
    Path docsFile = Path.of(System.getProperty("zelframe.docs"));
    String docs = Files.readString(docsFile, StandardCharsets.UTF_8);
    String section = docs.substring(docs.indexOf("## From Java: the zel-frame library"),
        docs.indexOf("## Requirements"));
    List<String> blocks = new ArrayList<>();
    Matcher block = Pattern.compile("```java\n(.*?)```", Pattern.DOTALL).matcher(section);
    while (block.find()) blocks.add(block.group(1));
    assertEquals(2, blocks.size(), "the framing and the embedding examples");

    // The snippets as the body of one method whose parameters are what they take as given.
    StringBuilder imports = new StringBuilder("import java.util.Map;\n");
    StringBuilder body = new StringBuilder();
    for (String snippet : blocks) {
      for (String line : snippet.split("\n")) {
        (line.startsWith("import ") ? imports : body).append(line).append('\n');
      }
    }
    String source = imports + "class Snippets {\n  interface Browser { void wasResized(); }\n"
        + "  static void run(long hwnd, double scale, java.awt.Rectangle searchField, long panelHwnd,\n"
        + "      WindowHandle left, WindowHandle right, Map<WindowHandle, Browser> browsers) {\n"
        + body + "  }\n}\n";
    Path file = folder.resolve("Snippets.java");
    Files.writeString(file, source, StandardCharsets.UTF_8);

    JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
    StringWriter errors = new StringWriter();
    var files = javac.getStandardFileManager(null, null, StandardCharsets.UTF_8).getJavaFileObjects(file);
    // Against the library's jar, as a host compiles.
    Path jar = Path.of(ZelFrame.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    List<String> options = List.of("--release", "22", "-Xlint:all", "-Werror", "-proc:none",
        "-d", folder.toString(), "-cp", jar.toString());
    boolean compiled = javac.getTask(errors, null, null, options, null, files).call();
    assertTrue(compiled, errors + "\n" + source);
  }
}
