/*
 * Tests CefGetPath with PK_DIR_TEMP. On Windows it answers a directory with no trailing backslash
 * unless CEF_STANDIN_NO_TEMP_PATH is set. Elsewhere it answers only the temp_dir of the
 * ProcessState made current by ScopedCurrentProcess. Other keys answer false.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "include/cef_path_util.h"
#include "runtime/process_state.h"

namespace {

#if defined(_WIN32)
TEST(CefGetPath, TempDirectoryWithoutTrailingSeparatorUnlessDisabled) {
  CefString path;
  ASSERT_TRUE(CefGetPath(PK_DIR_TEMP, path));
  const std::wstring dir = path.ToWString();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), L'\\');
  // A non-empty value makes the lookup fail, and setting it to empty restores the lookup.
  _wputenv(L"CEF_STANDIN_NO_TEMP_PATH=1");
  EXPECT_FALSE(CefGetPath(PK_DIR_TEMP, path));
  _wputenv(L"CEF_STANDIN_NO_TEMP_PATH=");
  EXPECT_TRUE(CefGetPath(PK_DIR_TEMP, path));
  EXPECT_FALSE(CefGetPath(PK_DIR_EXE, path));
}
#else
TEST(CefGetPath, TempDirectoryIsTheCurrentProcesssOwn) {
  CefString path;
  EXPECT_FALSE(CefGetPath(PK_DIR_TEMP, path));  // no process is being driven
  cef_standin::ProcessState process;
  cef_standin::ScopedCurrentProcess current(&process);
  // A current process without has_temp_dir still answers false.
  EXPECT_FALSE(CefGetPath(PK_DIR_TEMP, path));
  process.has_temp_dir = true;
  // Non-ASCII UTF-8 bytes check that the path comes back unchanged.
  process.temp_dir = "/tmp/t\xC3\xA9st";
  ASSERT_TRUE(CefGetPath(PK_DIR_TEMP, path));
  EXPECT_EQ(path.ToString(), "/tmp/t\xC3\xA9st");
  EXPECT_FALSE(CefGetPath(PK_USER_DATA, path));
}
#endif

}  // namespace
