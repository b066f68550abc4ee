#pragma once
// The pasteboard work behind the JNI exports, on native UTF-8 strings. Every operation
// fetches the general pasteboard anew; nothing is kept between calls. One operation at a
// time in the process: the JNI exports call them under one lock.

#include <cstdint>
#include <string>
#include <vector>

class JNINSPasteboard {
 public:
  static void clearContent();
  // The text (code 8) or file URL (code 3) on the pasteboard; the empty string for any
  // other code or when the pasteboard holds nothing of that type.
  static std::string getContent(std::int32_t type);
  // Each write clears the pasteboard and then writes its objects in one writeObjects:.
  // Bytes that are not UTF-8 write nothing and leave the pasteboard as it was.
  static void writeString(std::string text);
  static void writeFileURL(std::string path);
  static void writeFilesURL(std::vector<std::string> paths);
};
