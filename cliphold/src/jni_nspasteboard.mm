#include "jni_nspasteboard.h"

#import <AppKit/AppKit.h>

#include "pasteboard_type.h"

// Manual retain/release: the same source builds for macOS and for GNUstep's runtime,
// which has no ARC. Autoreleased objects go to the pool each JNI export sets up.

namespace {

// Length-counted, so an embedded NUL survives (stringWithUTF8String: would stop there).
// nil when the bytes are not UTF-8.
NSString *stringFromUtf8(const std::string &bytes) {
  return [[[NSString alloc] initWithBytes:bytes.data()
                                   length:bytes.size()
                                 encoding:NSUTF8StringEncoding] autorelease];
}

// Through NSData rather than UTF8String, whose C string ends at an embedded NUL.
std::string utf8FromString(NSString *string) {
  NSData *bytes = [string dataUsingEncoding:NSUTF8StringEncoding];
  if (bytes == nil) return std::string();
  return std::string(static_cast<const char *>([bytes bytes]), [bytes length]);
}

NSString *pasteboardTypeNamed(cliphold::PasteboardType type) {
  switch (type) {
    case cliphold::PasteboardType::kFileURL:
      return NSPasteboardTypeFileURL;
    case cliphold::PasteboardType::kString:
      return NSPasteboardTypeString;
    case cliphold::PasteboardType::kNone:
      break;
  }
  return nil;
}

void clearThenWrite(NSPasteboard *pasteboard, NSArray *objects) {
  JNINSPasteboard::clearContent();
  [pasteboard writeObjects:objects];
}

}  // namespace

void JNINSPasteboard::clearContent() {
  NSPasteboard *pasteboard = [[NSPasteboard generalPasteboard] retain];
  [pasteboard clearContents];
  [pasteboard release];
}

std::string JNINSPasteboard::getContent(std::int32_t type) {
  NSPasteboard *pasteboard = [[NSPasteboard generalPasteboard] retain];
  std::string content;
  NSString *pasteboard_type = pasteboardTypeNamed(cliphold::pasteboardTypeForCode(type));
  if (pasteboard_type != nil) {
    NSString *string = [[pasteboard stringForType:pasteboard_type] retain];
    if (string != nil) content = utf8FromString(string);
    [string release];
  }
  [pasteboard release];
  return content;
}

void JNINSPasteboard::writeString(std::string text) {
  NSPasteboard *pasteboard = [[NSPasteboard generalPasteboard] retain];
  NSString *string = stringFromUtf8(text);
  if (string != nil) clearThenWrite(pasteboard, [NSArray arrayWithObject:string]);
  [pasteboard release];
}

void JNINSPasteboard::writeFileURL(std::string path) {
  NSPasteboard *pasteboard = [[NSPasteboard generalPasteboard] retain];
  NSString *path_string = stringFromUtf8(path);
  if (path_string != nil) {
    NSURL *url = [NSURL fileURLWithPath:path_string];
    clearThenWrite(pasteboard, [NSArray arrayWithObject:url]);
  }
  [pasteboard release];
}

void JNINSPasteboard::writeFilesURL(std::vector<std::string> paths) {
  NSPasteboard *pasteboard = [[NSPasteboard generalPasteboard] retain];
  NSMutableArray *urls = [NSMutableArray arrayWithCapacity:paths.size()];
  bool all_converted = true;
  for (const std::string &path : paths) {
    NSString *path_string = stringFromUtf8(path);
    if (path_string == nil) {
      all_converted = false;
      break;
    }
    [urls addObject:[NSURL fileURLWithPath:path_string]];
  }
  // A list with a path that is not UTF-8 writes nothing rather than a part of it.
  if (all_converted) clearThenWrite(pasteboard, urls);
  [pasteboard release];
}
