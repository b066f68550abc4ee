/*
 * Tests scheme registration bookkeeping and the process entry point. The recording registrar keeps
 * every AddCustomScheme call, refused ones included, while answering as CEF does. Log records
 * prefix the name with its byte length. CefExecuteProcess returns -1 without calling the app when
 * there is no --type switch; in a child process it calls OnRegisterCustomSchemes once and returns
 * 0.
 */
#include <gtest/gtest.h>

#include "include/cef_app.h"
#include "runtime/scheme_log.h"
#include "runtime/scheme_registrar.h"

namespace cef_standin {
namespace {

TEST(RecordingSchemeRegistrar, RecordsEveryCallAndRefusesLikeCef) {
  RecordingSchemeRegistrar registrar;
  EXPECT_TRUE(registrar.AddCustomScheme("app", 5));
  EXPECT_FALSE(registrar.AddCustomScheme("APP", 1));   // same name without case
  EXPECT_FALSE(registrar.AddCustomScheme("https", 1));  // handled by CEF itself
  EXPECT_TRUE(registrar.AddCustomScheme("\nnext", -1));
  // Four records although two calls were refused: what is recorded does not depend on the answer.
  ASSERT_EQ(registrar.calls().size(), 4u);
  EXPECT_EQ(registrar.calls()[3].name, "\nnext");
  EXPECT_EQ(registrar.calls()[3].options, -1);
}

TEST(SchemeLog, LengthPrefixKeepsAnyNameUnambiguous) {
  EXPECT_EQ(FormatSchemeLogRecord("alpha", 5), "5:alpha 5\n");
  // "a 1\nb" is five bytes, so a reader takes exactly five bytes after the colon, and the space
  // and newline inside the name are not mistaken for separators.
  EXPECT_EQ(FormatSchemeLogRecord("a 1\nb", -1), "5:a 1\nb -1\n");
  EXPECT_EQ(FormatSchemeLogRecord("", 0), "0: 0\n");
}

class CountingApp : public CefApp {
 public:
  // Only counts calls; the registrar argument is not used.
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar>) override { ++calls; }
  int calls = 0;
  IMPLEMENT_REFCOUNTING(CountingApp);
};

// This test program is started without a process type, like the browser process.
TEST(CefExecuteProcess, AnswersMinusOneAtOnceWithoutProcessType) {
  CefRefPtr<CountingApp> app = new CountingApp();
#if defined(_WIN32)
  CefMainArgs args(GetModuleHandleW(nullptr));
#else
  char program[] = "tests";
  char* argv[] = {program, nullptr};
  CefMainArgs args(1, argv);
#endif
  EXPECT_EQ(CefExecuteProcess(args, app, nullptr), -1);
  EXPECT_EQ(app->calls, 0);
}

#if !defined(_WIN32)
TEST(CefExecuteProcess, RegistersSchemesInAChildProcess) {
  CefRefPtr<CountingApp> app = new CountingApp();
  char program[] = "morv_child";
  char type[] = "--type=gpu-process";
  char* argv[] = {program, type, nullptr};
  EXPECT_EQ(CefExecuteProcess(CefMainArgs(2, argv), app, nullptr), 0);
  EXPECT_EQ(app->calls, 1);
}
#endif

}  // namespace
}  // namespace cef_standin
