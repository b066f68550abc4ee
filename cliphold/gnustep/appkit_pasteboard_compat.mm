#import <AppKit/AppKit.h>

NSString *const NSPasteboardTypeFileURL = @"public.file-url";

@implementation NSPasteboard (ClipholdModernWriting)

- (NSInteger)clearContents {
  return [self declareTypes:[NSArray array] owner:nil];
}

- (BOOL)writeObjects:(NSArray *)objects {
  NSMutableArray *types = [NSMutableArray array];
  NSMutableDictionary *values = [NSMutableDictionary dictionary];
  // macOS also offers the legacy list of all file names for readers of the old API;
  // it is the one place where every file URL of a write, in order, can be read back.
  NSMutableArray *filenames = [NSMutableArray array];
  for (id object in objects) {
    if (![object respondsToSelector:@selector(writableTypesForPasteboard:)]) return NO;
    for (NSString *type in [object writableTypesForPasteboard:self]) {
      if ([values objectForKey:type] != nil) continue;
      id value = [object pasteboardPropertyListForType:type];
      if (value == nil) continue;
      [values setObject:value forKey:type];
      [types addObject:type];
    }
    if ([object isKindOfClass:[NSURL class]] && [object isFileURL]) [filenames addObject:[object path]];
  }
  if ([filenames count] > 0) [types addObject:NSFilenamesPboardType];
  if ([types count] == 0) return YES;

  [self addTypes:types owner:nil];
  BOOL written = YES;
  for (NSString *type in types) {
    if ([type isEqual:NSFilenamesPboardType]) {
      written = [self setPropertyList:filenames forType:type] && written;
    } else {
      id value = [values objectForKey:type];
      written = ([value isKindOfClass:[NSString class]] ? [self setString:value forType:type]
                                                         : [self setPropertyList:value forType:type]) &&
                written;
    }
  }
  return written;
}

@end

@implementation NSString (ClipholdPasteboardWriting)

- (NSArray *)writableTypesForPasteboard:(NSPasteboard *)pasteboard {
  (void)pasteboard;
  return [NSArray arrayWithObject:NSPasteboardTypeString];
}

- (id)pasteboardPropertyListForType:(NSString *)type {
  return [type isEqual:NSPasteboardTypeString] ? self : nil;
}

@end

@implementation NSURL (ClipholdPasteboardWriting)

- (NSArray *)writableTypesForPasteboard:(NSPasteboard *)pasteboard {
  (void)pasteboard;
  return [self isFileURL] ? [NSArray arrayWithObject:NSPasteboardTypeFileURL] : [NSArray array];
}

- (id)pasteboardPropertyListForType:(NSString *)type {
  return [type isEqual:NSPasteboardTypeFileURL] ? [self absoluteString] : nil;
}

@end
