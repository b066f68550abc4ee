package org.quellyn.zelbridge.docs;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.IOException;
import java.io.StringWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import javax.tools.JavaCompiler;
import javax.tools.ToolProvider;
import org.junit.jupiter.api.Test;

/**
 * Every Java snippet of docs/zel_bridge_host.md compiles: the module declaration as a module
 * of its own against the library's jar, the others in order as the members of one class of a
 * host, against the library and {@link BindingStandIn}, with -Xlint:all -Werror.
 */
class DocSnippetsTest {
  private static final Pattern JAVA_BLOCK = Pattern.compile("```java\n(.*?)```", Pattern.DOTALL);

  private static String property(String name) {
    final String value = System.getProperty(name);
    if (value == null) fail("run with -D" + name + "=... (CTest sets it)");
    return value;
  }

  @Test
  void everyJavaSnippetCompiles() throws IOException {
    final String page = Files.readString(Path.of(property("zelbridge.docs")), StandardCharsets.UTF_8);
    final List<String> modules = new ArrayList<>();
    final StringBuilder members = new StringBuilder();
    int memberBlocks = 0;
    final Matcher block = JAVA_BLOCK.matcher(page);
    while (block.find()) {
      if (block.group(1).startsWith("module ")) {
        modules.add(block.group(1));
      } else {
        members.append(block.group(1)).append('\n');
        memberBlocks++;
      }
    }
    assertEquals(1, modules.size(), "the module declaration");
    assertTrue(memberBlocks >= 4, "the glue's snippets: " + memberBlocks);

    final Path scratch = Files.createTempDirectory("zel-doc-snippets");
    try {
      final Path glue = scratch.resolve("glue/org/quellyn/zelbridge/docs/HostGlue.java");
      Files.createDirectories(glue.getParent());
      Files.writeString(glue, String.join("\n",
          "package org.quellyn.zelbridge.docs;",
          "import java.nio.ByteBuffer;",
          "import java.nio.ByteOrder;",
          "import java.time.Duration;",
          "import java.util.concurrent.CompletableFuture;",
          "import org.quellyn.zelbridge.*;",
          "abstract class HostGlue extends BindingStandIn {",
          members.toString(),
          "}"));
      final String library = locationOf(org.quellyn.zelbridge.ZelBridgeHost.class);
      compile(scratch.resolve("glue-classes"),
          List.of("-cp", library + java.io.File.pathSeparator + locationOf(BindingStandIn.class)), glue);

      final Path module = scratch.resolve("module/module-info.java");
      Files.createDirectories(module.getParent());
      Files.writeString(module, modules.get(0));
      compile(scratch.resolve("module-classes"), List.of("--module-path", library), module);
    } finally {
      try (Stream<Path> files = Files.walk(scratch)) {
        files.sorted((a, b) -> b.compareTo(a)).forEach(p -> p.toFile().delete());
      }
    }
  }

  /** The jar or folder a class was loaded from. */
  private static String locationOf(Class<?> type) {
    try {
      return Path.of(type.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
    } catch (java.net.URISyntaxException e) {
      throw new AssertionError(e);
    }
  }

  private static void compile(Path out, List<String> path, Path source) {
    final JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
    final List<String> arguments = new ArrayList<>(List.of("--release", "17", "-Xlint:all",
        "-Werror", "-encoding", "UTF-8", "-d", out.toString()));
    arguments.addAll(path);
    arguments.add(source.toString());
    final StringWriter errors = new StringWriter();
    final int result = javac.run(null, null, new java.io.PrintStream(
        new java.io.OutputStream() {
          @Override
          public void write(int b) {
            errors.write(b);
          }
        }, true, StandardCharsets.UTF_8), arguments.toArray(new String[0]));
    assertEquals(0, result, "a snippet of docs/zel_bridge_host.md does not compile:\n" + errors);
  }
}
