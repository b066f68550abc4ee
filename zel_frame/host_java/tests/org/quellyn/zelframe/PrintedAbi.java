package org.quellyn.zelframe;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;
import java.util.concurrent.TimeUnit;

/**
 * What zel_frame_abi_print printed about zel_frame.h as Windows x64 code sees it: structures
 * with their fields, callback types, exports, constants and the DLL's export table.
 */
record PrintedAbi(
    Map<String, Struct> structs,
    Map<String, Signature> callbacks,
    Map<String, Signature> exports,
    Map<String, Long> constants,
    TreeSet<String> dllExports) {

  record Struct(long size, long alignment, Map<String, Field> fields) {}

  record Field(long offset, long size, String type) {}

  record Signature(String result, List<String> parameters) {
    @Override
    public String toString() {
      return result + " " + parameters;
    }
  }

  /**
   * Runs the printer, under the emulator when one is named, and reads its report.
   *
   * @param emulator the program that runs Windows programs here, or empty
   */
  static PrintedAbi run(String emulator, Path printer) throws IOException, InterruptedException {
    List<String> command = new ArrayList<>();
    if (!emulator.isEmpty()) command.add(emulator);
    command.add(printer.toString());
    Process process = new ProcessBuilder(command).directory(printer.getParent().toFile())
        .redirectErrorStream(true).start();
    process.getOutputStream().close();
    String output = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    if (!process.waitFor(120, TimeUnit.SECONDS) || process.exitValue() != 0) {
      throw new AssertionError("the printer failed: " + command + "\n" + output);
    }
    return parse(output);
  }

  /** The report between its begin and end lines; anything the runner printed around it is not read. */
  static PrintedAbi parse(String output) {
    List<String> lines = Arrays.asList(output.split("\r?\n"));
    int begin = lines.indexOf("zel_frame abi begin");
    int end = lines.indexOf("zel_frame abi end");
    if (begin < 0 || end < begin) throw new AssertionError("no complete report in:\n" + output);
    PrintedAbi abi = new PrintedAbi(new LinkedHashMap<>(), new LinkedHashMap<>(), new LinkedHashMap<>(),
        new LinkedHashMap<>(), new TreeSet<>());
    for (String line : lines.subList(begin + 1, end)) abi.read(line.split(" "), line);
    return abi;
  }

  private void read(String[] w, String line) {
    switch (w[0]) {
      case "struct" -> structs.put(w[1],
          new Struct(Long.parseLong(w[3]), Long.parseLong(w[5]), new LinkedHashMap<>()));
      case "field" -> structs.get(w[1]).fields().put(w[2],
          new Field(Long.parseLong(w[4]), Long.parseLong(w[6]), w[8]));
      case "callback" -> callbacks.put(w[1], signature(w));
      case "export" -> exports.put(w[1], signature(w));
      case "constant" -> constants.put(w[1], Long.parseLong(w[2]));
      case "dll-export" -> dllExports.add(w[1]);
      default -> throw new AssertionError("the printer reported: " + line);
    }
  }

  // <kind> <name> returns <type> takes <type>...
  private static Signature signature(String[] w) {
    return new Signature(w[3], List.of(w).subList(5, w.length));
  }
}
