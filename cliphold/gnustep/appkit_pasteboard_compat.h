// Linux build only, force-included ahead of every Objective-C++ source: the parts of the
// macOS pasteboard API that Debian's GNUstep AppKit lacks, so the library source stays
// the one that builds for macOS.
#pragma once

#import <AppKit/NSPasteboard.h>
#import <Foundation/NSString.h>
#import <Foundation/NSURL.h>

// The macOS value, "public.file-url".
extern NSString *const NSPasteboardTypeFileURL;

@interface NSPasteboard (ClipholdModernWriting)
// Empties the pasteboard; answers the new change count.
- (NSInteger)clearContents;
// Adds what each object says it can be to the pasteboard (GNUstep's own answers NO and
// writes nothing). GNUstep keeps one item per pasteboard, so for a type several objects
// offer, the first object's value is the one read back, as macOS reads the first item.
- (BOOL)writeObjects:(NSArray *)objects;
@end

@interface NSString (ClipholdPasteboardWriting) <NSPasteboardWriting>
@end

@interface NSURL (ClipholdPasteboardWriting) <NSPasteboardWriting>
@end
