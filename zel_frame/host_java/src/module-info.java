/**
 * zel-frame: {@code zel_frame.dll} from Java, typed. The custom window frame, the embedding of
 * native browser windows in a host window, and the upcalls the library makes, without a
 * foreign-function descriptor in the host's code.
 *
 * <p>The library calls native code: run it with {@code --enable-native-access=org.quellyn.zelframe}
 * on the module path, or {@code --enable-native-access=ALL-UNNAMED} on the class path.
 */
module org.quellyn.zelframe {
  exports org.quellyn.zelframe;
}
