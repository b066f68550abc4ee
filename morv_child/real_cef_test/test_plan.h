// The fixed facts of the real-CEF end-to-end run: the custom scheme of the launch file, the
// pages, the allowlist and the router that the browser's extra information carries.
#ifndef MORV_CHILD_REAL_CEF_TEST_TEST_PLAN_H_
#define MORV_CHILD_REAL_CEF_TEST_TEST_PLAN_H_

namespace real_cef_test {

// The custom scheme that morv_child registers in every child process from the launch file:
// standard | secure | CORS-enabled | fetch-enabled (cef_scheme_options_t bits 0, 3, 4, 6).
inline constexpr char kScheme[] = "zeltest";
inline constexpr int kSchemeOptions = 1 | 8 | 16 | 64;

// The conversation page, served from the custom scheme.
inline constexpr char kFirstPage[] = "zeltest://app/first.html";
inline constexpr char kFirstOrigin[] = "zeltest://app";
// A site of its own over https, intercepted by the test: a page that the back-forward cache
// may keep (it keeps only http and https pages), a second page of the same site, and the
// popup that keeps the first page's bridge functions.
inline constexpr char kHttpsHost[] = "app.zel.test";
inline constexpr char kPageA[] = "https://app.zel.test/a.html";
inline constexpr char kPageB[] = "https://app.zel.test/b.html";
// A page outside the allowlist, which opens popup.html.
inline constexpr char kRefusedPage[] = "zeltest://other/refused.html";

// Sent in the extra information ("zel_allowlist") and in "ZEL_CONFIG".
inline constexpr const char* kAllowlist[] = {"zeltest://app", "https://app.zel.test"};

// The message router of the extra information ("router_configs"), served by the test.
inline constexpr char kQueryFunction[] = "zelTestQuery";
inline constexpr char kCancelFunction[] = "zelTestQueryCancel";

}  // namespace real_cef_test

#endif  // MORV_CHILD_REAL_CEF_TEST_TEST_PLAN_H_
