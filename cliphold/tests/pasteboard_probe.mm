// Test fixture: a second process that lists what the general pasteboard holds, one line
// per type, "<type>\t<value>", where the value is the type's string as hexadecimal UTF-8
// ("nil" when there is none) and, for the file-name list, the paths in hex joined by ",".

#import <AppKit/AppKit.h>

#include <cstdio>
#include <string>

namespace {

std::string hexOf(NSString *string) {
  NSData *bytes = [string dataUsingEncoding:NSUTF8StringEncoding];
  std::string hex;
  const auto *data = static_cast<const unsigned char *>([bytes bytes]);
  for (NSUInteger i = 0; i < [bytes length]; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", data[i]);
    hex += digits;
  }
  return hex;
}

std::string valueOf(NSPasteboard *pasteboard, NSString *type) {
  if ([type isEqual:NSFilenamesPboardType]) {
    NSArray *paths = [pasteboard propertyListForType:type];
    std::string joined;
    for (NSUInteger i = 0; i < [paths count]; ++i) {
      if (i > 0) joined += ",";
      joined += hexOf([paths objectAtIndex:i]);
    }
    return joined;
  }
  NSString *string = [pasteboard stringForType:type];
  return string == nil ? "nil" : hexOf(string);
}

}  // namespace

int main() {
  @autoreleasepool {
    NSPasteboard *pasteboard = [NSPasteboard generalPasteboard];
    // By index: the type list is a proxy for the server's, and fast enumeration of it
    // was seen to hand out garbage after the first element.
    NSArray *types = [pasteboard types];
    for (NSUInteger i = 0; i < [types count]; ++i) {
      NSString *type = [types objectAtIndex:i];
      std::printf("%s\t%s\n", [type UTF8String], valueOf(pasteboard, type).c_str());
    }
  }
  return 0;
}
