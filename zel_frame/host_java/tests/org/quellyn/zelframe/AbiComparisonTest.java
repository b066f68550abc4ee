package org.quellyn.zelframe;

import static java.lang.foreign.ValueLayout.ADDRESS;
import static java.lang.foreign.ValueLayout.JAVA_INT;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.fail;

import java.lang.foreign.AddressLayout;
import java.lang.foreign.Arena;
import java.lang.foreign.FunctionDescriptor;
import java.lang.foreign.GroupLayout;
import java.lang.foreign.MemoryLayout;
import java.lang.foreign.MemorySegment;
import java.lang.foreign.PaddingLayout;
import java.lang.foreign.SegmentAllocator;
import java.lang.foreign.StructLayout;
import java.lang.foreign.ValueLayout;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.stream.Collectors;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The library's layouts and descriptors against zel_frame.h as Windows x64 code sees it
 * (zel_frame_abi_print, built with the Windows compiler and run there or under Wine): every
 * width, offset, count and name, export by export, both ways, so that a change on either side
 * fails here.
 */
class AbiComparisonTest {
  private static PrintedAbi header;

  @BeforeAll
  static void printTheHeader() throws Exception {
    header = PrintedAbi.run(System.getProperty("zelframe.abi.emulator", ""),
        Path.of(System.getProperty("zelframe.abi.printer")));
  }

  // ---- The library's layouts as the printer's words -------------------------------------------

  /** A parameter or result type as the printer names it. */
  static String typeOf(MemoryLayout layout) {
    if (layout instanceof ValueLayout.OfInt) return "int32";
    if (layout instanceof ValueLayout.OfLong) return "int64";
    if (layout instanceof AddressLayout address) {
      String name = address.name().orElse("");
      if (name.equals(ZelAbi.WINDOW.name().orElseThrow())) return "pointer:void";
      if (name.equals(ZelAbi.WINDOW_LIST.name().orElseThrow())) return "pointer:pointer";
      if (ZelAbi.CALLBACKS.containsKey(name)) return "callback:" + name;
      if (ZelAbi.STRUCTS.containsKey(name)) return "pointer:" + name;
      return "an unnamed pointer";
    }
    return "unsupported " + layout;
  }

  /** A field's type: a structure by its shape, any pointer as a pointer. */
  static String fieldTypeOf(MemoryLayout layout) {
    if (layout instanceof GroupLayout group) {
      for (Map.Entry<String, StructLayout> known : ZelAbi.STRUCTS.entrySet()) {
        if (known.getValue().withoutName().equals(group.withoutName())) {
          return "struct:" + known.getKey();
        }
      }
      return "an unknown structure";
    }
    if (layout instanceof AddressLayout) return "pointer";
    return typeOf(layout);
  }

  // Java has no unsigned integers: uint64 and int64 cross the same way. Every pointer field is
  // a pointer to the layout.
  static String asCrossed(String printed) {
    return printed.replaceFirst("^uint", "int").replaceFirst("^(callback|pointer):.*$", "pointer");
  }

  static List<String> typesOf(FunctionDescriptor descriptor) {
    return descriptor.argumentLayouts().stream().map(AbiComparisonTest::typeOf).toList();
  }

  static String resultOf(FunctionDescriptor descriptor) {
    return descriptor.returnLayout().map(AbiComparisonTest::typeOf).orElse("void");
  }

  static PrintedAbi.Signature javaSignature(FunctionDescriptor descriptor) {
    return new PrintedAbi.Signature(resultOf(descriptor), typesOf(descriptor));
  }

  static PrintedAbi.Signature crossed(PrintedAbi.Signature printed) {
    return new PrintedAbi.Signature(printed.result().replaceFirst("^uint", "int"),
        printed.parameters().stream().map(t -> t.replaceFirst("^uint", "int")).toList());
  }

  // Names only on one side, then every name of both with a different description.
  static <T> List<String> differences(
      String what, String leftName, Map<String, T> left, String rightName, Map<String, T> right) {
    List<String> problems = new ArrayList<>();
    for (String name : new TreeSet<>(left.keySet())) {
      if (!right.containsKey(name)) {
        problems.add(what + " " + name + " is in the " + leftName + " but not in the " + rightName);
      }
    }
    for (String name : new TreeSet<>(right.keySet())) {
      if (!left.containsKey(name)) {
        problems.add(what + " " + name + " is in the " + rightName + " but not in the " + leftName);
      }
    }
    for (String name : new TreeSet<>(left.keySet())) {
      if (right.containsKey(name) && !left.get(name).equals(right.get(name))) {
        problems.add(what + " " + name + ": " + leftName + " " + left.get(name) + ", " + rightName + " "
            + right.get(name));
      }
    }
    return problems;
  }

  static <T> List<String> differences(String what, Map<String, T> header, Map<String, T> library) {
    return differences(what, "header", header, "library", library);
  }

  static void assertNoProblems(List<String> problems) {
    if (!problems.isEmpty()) {
      fail(problems.size() + " difference(s):\n  " + String.join("\n  ", problems));
    }
  }

  // ---- The comparisons ---------------------------------------------------------------------------

  @Test
  void theDllExportsWhatTheHeaderDeclaresAndNothingElse() {
    Map<String, String> declared = new TreeMap<>();
    header.exports().keySet().forEach(name -> declared.put(name, "exported"));
    Map<String, String> exported = new TreeMap<>();
    header.dllExports().forEach(name -> exported.put(name, "exported"));
    assertNoProblems(differences("export", "header", declared, "DLL's export table", exported));
  }

  @Test
  void everyExportIsBoundWithTheHeadersTypes() {
    Map<String, PrintedAbi.Signature> printed = new TreeMap<>();
    header.exports().forEach((name, signature) -> printed.put(name, crossed(signature)));
    Map<String, PrintedAbi.Signature> java = new TreeMap<>();
    for (Export export : Export.values()) java.put(export.symbol(), javaSignature(export.descriptor()));
    assertNoProblems(differences("export", printed, java));
  }

  @Test
  void everyCallbackTypeHasTheHeadersUpcallDescriptor() {
    Map<String, PrintedAbi.Signature> printed = new TreeMap<>();
    header.callbacks().forEach((name, signature) -> printed.put(name, crossed(signature)));
    Map<String, PrintedAbi.Signature> java = new TreeMap<>();
    ZelAbi.CALLBACKS.forEach((name, descriptor) -> java.put(name, javaSignature(descriptor)));
    assertNoProblems(differences("callback type", printed, java));
    // And the library's upcall stubs are made with these very descriptors.
    assertEquals(ZelAbi.FRAME_EVENT, ZelAbi.CALLBACKS.get("FrameEventCallback"));
    assertEquals(ZelAbi.CAPTION_TEST, ZelAbi.CALLBACKS.get("CaptionTestCallback"));
    assertEquals(ZelAbi.WAS_RESIZED, ZelAbi.CALLBACKS.get("WasResizedCallback"));
  }

  @Test
  void everyStructureHasTheHeadersSizeAlignmentAndFields() {
    List<String> problems = new ArrayList<>();
    Map<String, String> printedShapes = new TreeMap<>();
    Map<String, String> javaShapes = new TreeMap<>();
    header.structs().forEach(
        (name, s) -> printedShapes.put(name, s.size() + " bytes, aligned " + s.alignment()));
    ZelAbi.STRUCTS.forEach(
        (name, s) -> javaShapes.put(name, s.byteSize() + " bytes, aligned " + s.byteAlignment()));
    problems.addAll(differences("structure", printedShapes, javaShapes));
    for (Map.Entry<String, PrintedAbi.Struct> entry : header.structs().entrySet()) {
      StructLayout java = ZelAbi.STRUCTS.get(entry.getKey());
      if (java == null) continue;
      Map<String, String> printedFields = new TreeMap<>();
      entry.getValue().fields().forEach((field, f) -> printedFields.put(field,
          "offset " + f.offset() + ", " + f.size() + " bytes, " + asCrossed(f.type())));
      Map<String, String> javaFields = new TreeMap<>();
      long offset = 0;
      for (MemoryLayout member : java.memberLayouts()) {
        if (!(member instanceof PaddingLayout)) {
          javaFields.put(member.name().orElse("(unnamed at " + offset + ")"),
              "offset " + offset + ", " + member.byteSize() + " bytes, " + fieldTypeOf(member));
        }
        offset += member.byteSize();
      }
      problems.addAll(differences(entry.getKey() + " field", printedFields, javaFields));
    }
    assertNoProblems(problems);
  }

  @Test
  void theLibraryWritesTheTitleBarWhereTheHeaderReadsIt() {
    TitleBarLayout layout = new TitleBarLayout(11,
        new TitleBarRect(21, 22, 23, 24), new TitleBarRect(31, 32, 33, 34),
        new TitleBarRect(41, 42, 43, 44), new TitleBarRect(51, 52, 53, 54), null);
    Map<String, PrintedAbi.Field> fields = header.structs().get("TitleBarLayout").fields();
    Map<String, PrintedAbi.Field> rect = header.structs().get("TitleBarRect").fields();
    try (Arena arena = Arena.ofConfined()) {
      MemorySegment stub = MemorySegment.ofAddress(0x1122_3344_5566_7788L);
      // Memory full of garbage: a byte the library leaves unwritten shows.
      SegmentAllocator garbage = (size, alignment) -> arena.allocate(size, alignment).fill((byte) 0x5A);
      MemorySegment bytes = TitleBarBytes.write(garbage, layout, stub);
      assertEquals(header.structs().get("TitleBarLayout").size(), bytes.byteSize());
      List<String> read = new ArrayList<>();
      read.add("caption_height " + bytes.get(JAVA_INT, fields.get("caption_height").offset()));
      for (String area : List.of("sysmenu_rect", "minimize_rect", "maximize_rect", "close_rect")) {
        long at = fields.get(area).offset();
        read.add(area + " " + Arrays.stream(new String[] {"left", "top", "right", "bottom"})
            .map(side -> String.valueOf(bytes.get(JAVA_INT, at + rect.get(side).offset())))
            .collect(Collectors.joining(" ")));
      }
      read.add("padding " + bytes.get(JAVA_INT, fields.get("padding").offset()));
      MemorySegment captionTest = bytes.get(ADDRESS, fields.get("caption_test").offset());
      read.add("caption_test " + Long.toHexString(captionTest.address()));
      assertEquals(List.of("caption_height 11", "sysmenu_rect 21 22 23 24", "minimize_rect 31 32 33 34",
          "maximize_rect 41 42 43 44", "close_rect 51 52 53 54", "padding 0",
          "caption_test 1122334455667788"), read);
    }
  }

  @Test
  void theHeadersConstantsAreTheLibrarysConstants() {
    Map<String, String> printed = new TreeMap<>();
    header.constants().forEach((name, value) -> printed.put(name, String.valueOf(value)));
    Map<String, String> java = new TreeMap<>();
    for (HeaderConstant constant : HeaderConstant.values()) {
      java.put(constant.name(), String.valueOf(constant.value()));
    }
    assertNoProblems(differences("constant", printed, java));
  }
}
