// Test fixture: a second process that tells what the general pasteboard holds, in terms of
// the platform's own type constants, so that the tests need no platform's type names.
//
// First one line per role, what a reader asking by the platform's constant gets:
//   read\t<role>\t<value>
// with the roles "string" (NSPasteboardTypeString), "file-url" (NSPasteboardTypeFileURL)
// and "filenames" (the legacy file-name list, NSFilenamesPboardType). Then one line per type
// the pasteboard lists:
//   type\t<raw type name, hex>\t<role, or "other">\t<value>
// A value is "nil" when there is none, a string's hexadecimal UTF-8, or for the file-name
// list "[" the paths in hex joined by "," "]".

#import <AppKit/AppKit.h>

#include <cstdio>
#include <string>

namespace {

std::string hexOf(NSData *bytes) {
  std::string hex;
  const auto *data = static_cast<const unsigned char *>([bytes bytes]);
  for (NSUInteger i = 0; i < [bytes length]; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", data[i]);
    hex += digits;
  }
  return hex;
}

std::string hexOf(NSString *string) {
  return hexOf([string dataUsingEncoding:NSUTF8StringEncoding]);
}

const char *roleOf(NSString *type) {
  if ([type isEqual:NSPasteboardTypeString]) return "string";
  if ([type isEqual:NSPasteboardTypeFileURL]) return "file-url";
  if ([type isEqual:NSFilenamesPboardType]) return "filenames";
  return "other";
}

std::string valueOf(NSPasteboard *pasteboard, NSString *type) {
  if ([type isEqual:NSFilenamesPboardType]) {
    id list = [pasteboard propertyListForType:type];
    if (list == nil) return "nil";
    if (![list isKindOfClass:[NSArray class]]) return "not-a-list";
    NSArray *paths = list;
    std::string joined = "[";
    for (NSUInteger i = 0; i < [paths count]; ++i) {
      id path = [paths objectAtIndex:i];
      if (i > 0) joined += ",";
      joined += [path isKindOfClass:[NSString class]] ? hexOf(static_cast<NSString *>(path)) : "not-a-string";
    }
    return joined + "]";
  }
  NSString *string = [pasteboard stringForType:type];
  return string == nil ? "nil" : hexOf(string);
}

}  // namespace

int main() {
  @autoreleasepool {
    NSPasteboard *pasteboard = [NSPasteboard generalPasteboard];
    NSString *roles[] = {NSPasteboardTypeString, NSPasteboardTypeFileURL, NSFilenamesPboardType};
    for (NSString *type : roles) {
      std::printf("read\t%s\t%s\n", roleOf(type), valueOf(pasteboard, type).c_str());
    }
    // By index: on GNUstep the type list is a proxy for the server's, and fast enumeration
    // of it was seen to hand out garbage after the first element.
    NSArray *types = [pasteboard types];
    for (NSUInteger i = 0; i < [types count]; ++i) {
      NSString *type = [types objectAtIndex:i];
      std::printf("type\t%s\t%s\t%s\n", hexOf(type).c_str(), roleOf(type), valueOf(pasteboard, type).c_str());
    }
  }
  return 0;
}
