// The JNI exports of org.quellyn.cliphold.NSPasteboardAPI: they turn Java values into
// native UTF-8 strings, hand over to JNINSPasteboard and turn its answer back.

#include <jni.h>

#import <Foundation/Foundation.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "java_text.h"
#include "jni_nspasteboard.h"

namespace {

// The general pasteboard is one object for the whole process, and neither AppKit nor
// GNUstep lets several threads use it at once (GNUstep crashes in the message lookup).
// Every export does its pasteboard work under this one lock, and calls no JNI function
// while it holds it.
std::mutex pasteboard_lock;

// Runs one export's pasteboard work under the lock, in a pool of its own: Java threads
// have none, and objects autoreleased there would otherwise pile up for the life of the
// thread. The pool is drained before the lock goes, since draining releases pasteboard
// objects too. No Objective-C or C++ exception leaves here.
template <typename Work>
void withPasteboard(Work &&work) {
  const std::lock_guard<std::mutex> held(pasteboard_lock);
  @autoreleasepool {
    try {
      @try {
        std::forward<Work>(work)();
      } @catch (NSException *) {
      }
    } catch (...) {
    }
  }
}

// An exception unwinding into the JVM's frames would bring the process down.
template <typename Work>
void withoutThrowing(Work &&work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (...) {
  }
}

// Through the UTF-16 functions: the JNI's "UTF" form is modified UTF-8, which the
// pasteboard does not take for characters outside the Basic Multilingual Plane.
// Empty for a null string or one that has no UTF-8 form.
std::optional<std::string> utf8FromJava(JNIEnv *env, jstring string) {
  if (string == nullptr) return std::nullopt;
  const jsize length = env->GetStringLength(string);
  const jchar *chars = env->GetStringChars(string, nullptr);
  if (chars == nullptr) {
    env->ExceptionClear();  // the JVM's OutOfMemoryError must not reach the caller
    return std::nullopt;
  }
  const std::u16string utf16(chars, chars + length);
  env->ReleaseStringChars(string, chars);
  return cliphold::utf16ToUtf8(utf16);
}

jstring javaFromUtf8(JNIEnv *env, const std::string &text) {
  std::u16string utf16 = cliphold::utf8ToUtf16(text).value_or(std::u16string());
  const std::vector<jchar> chars(utf16.begin(), utf16.end());
  return env->NewString(chars.data(), static_cast<jsize>(chars.size()));
}

// Empty when the array or any element is null or has no UTF-8 form.
std::optional<std::vector<std::string>> utf8ListFromJava(JNIEnv *env, jobjectArray array) {
  if (array == nullptr) return std::nullopt;
  std::vector<std::string> list;
  for (jsize i = 0; i < env->GetArrayLength(array); ++i) {
    auto element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    std::optional<std::string> path = utf8FromJava(env, element);
    // Dropped as the loop goes: a long list must not exhaust the call's local references.
    env->DeleteLocalRef(element);
    if (!path) return std::nullopt;
    list.push_back(std::move(*path));
  }
  return list;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_org_quellyn_cliphold_NSPasteboardAPI_clearContent(JNIEnv *, jclass) {
  withoutThrowing([] { withPasteboard([] { JNINSPasteboard::clearContent(); }); });
}

JNIEXPORT jstring JNICALL Java_org_quellyn_cliphold_NSPasteboardAPI_getClipboardContent(JNIEnv *env,
                                                                                         jclass,
                                                                                         jint type) {
  jstring result = nullptr;
  withoutThrowing([&] {
    std::string content;
    withPasteboard([&] { content = JNINSPasteboard::getContent(type); });
    result = javaFromUtf8(env, content);
  });
  return result;
}

JNIEXPORT void JNICALL Java_org_quellyn_cliphold_NSPasteboardAPI_writeClipboardString(JNIEnv *env,
                                                                                      jclass,
                                                                                      jstring text) {
  withoutThrowing([&] {
    if (std::optional<std::string> native = utf8FromJava(env, text)) {
      withPasteboard([&] { JNINSPasteboard::writeString(std::move(*native)); });
    }
  });
}

JNIEXPORT void JNICALL Java_org_quellyn_cliphold_NSPasteboardAPI_writeClipboardFileURL(JNIEnv *env,
                                                                                       jclass,
                                                                                       jstring path) {
  withoutThrowing([&] {
    if (std::optional<std::string> native = utf8FromJava(env, path)) {
      withPasteboard([&] { JNINSPasteboard::writeFileURL(std::move(*native)); });
    }
  });
}

JNIEXPORT void JNICALL Java_org_quellyn_cliphold_NSPasteboardAPI_writeClipboardFilesURL(
    JNIEnv *env, jclass, jobjectArray paths) {
  withoutThrowing([&] {
    if (std::optional<std::vector<std::string>> native = utf8ListFromJava(env, paths)) {
      withPasteboard([&] { JNINSPasteboard::writeFilesURL(std::move(*native)); });
    }
  });
}

}  // extern "C"
