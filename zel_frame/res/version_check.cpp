// Reads the version resources of zel_frame.dll and morv_child.exe with GetFileVersionInfoW
// and checks that both carry the project version given on the command line.
//   zel_version_check <zel_frame.dll> <morv_child.exe> <major.minor.patch>
// Paths may be Unix paths; under Wine they are reached through drive Z:.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Unix paths, which start with '/', get the Z: drive, and every '/' becomes '\', so "/tmp/a.dll"
// gives "Z:\tmp\a.dll". Each byte is widened on its own.
std::wstring windows_path(const char* path) {
  std::wstring result = path[0] == '/' ? L"Z:" : L"";
  for (const char* p = path; *p; ++p) result += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
  return result;
}

// found is set true only when read_version reaches its end. Otherwise fixed is zero and the
// strings are empty.
struct VersionInfo {
  bool found = false;
  VS_FIXEDFILEINFO fixed{};
  std::wstring file_version, product_version, original_filename;
};

// Looks in the 040904b0 string block only. A missing block or name gives an empty string, and main
// then compares it like any other value.
std::wstring string_value(std::vector<BYTE>& data, const wchar_t* name) {
  std::wstring key = L"\\StringFileInfo\\040904b0\\";
  key += name;
  void* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), key.c_str(), &text, &length) || !text) return L"";
  return std::wstring(static_cast<const wchar_t*>(text));
}

// Returns found == false if the file has no resource (size 0), if the read fails, or if the root
// block is shorter than VS_FIXEDFILEINFO. Missing strings do not clear found.
VersionInfo read_version(const std::wstring& path) {
  VersionInfo info;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return info;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return info;
  void* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) return info;
  info.fixed = *static_cast<VS_FIXEDFILEINFO*>(fixed);
  info.file_version = string_value(data, L"FileVersion");
  info.product_version = string_value(data, L"ProductVersion");
  info.original_filename = string_value(data, L"OriginalFilename");
  info.found = true;
  return info;
}

// Counts the failed expect calls. main's exit status depends on it.
int failures = 0;

// Prints one aligned line per check and keeps going after a failure, so every check is reported.
void expect(bool ok, const char* what) {
  std::printf("  %-58s %s\n", what, ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

void print(const char* name, const VersionInfo& v) {
  std::printf("%s: file %d.%d.%d.%d, product %d.%d.%d.%d, strings \"%ls\" / \"%ls\", %ls\n", name,
              HIWORD(v.fixed.dwFileVersionMS), LOWORD(v.fixed.dwFileVersionMS), HIWORD(v.fixed.dwFileVersionLS),
              LOWORD(v.fixed.dwFileVersionLS), HIWORD(v.fixed.dwProductVersionMS),
              LOWORD(v.fixed.dwProductVersionMS), HIWORD(v.fixed.dwProductVersionLS),
              LOWORD(v.fixed.dwProductVersionLS), v.file_version.c_str(), v.product_version.c_str(),
              v.original_filename.c_str());
}

}  // namespace

// Exit codes: 2 for bad arguments, 1 for a missing resource or any mismatch, 0 when every check
// passes.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zel_version_check <zel_frame.dll> <morv_child.exe> <major.minor.patch>\n");
    return 2;
  }
  unsigned major = 0, minor = 0, patch = 0;
  // Text after the patch number is ignored, so "1.2.3-rc" parses as 1, 2, 3.
  if (std::sscanf(argv[3], "%u.%u.%u", &major, &minor, &patch) != 3) {
    std::fprintf(stderr, "zel_version_check: version must be major.minor.patch\n");
    return 2;
  }
  const VersionInfo dll = read_version(windows_path(argv[1]));
  const VersionInfo exe = read_version(windows_path(argv[2]));
  expect(dll.found, "zel_frame.dll has a version resource");
  expect(exe.found, "morv_child.exe has a version resource");
  // Stops here because a missing resource would leave zero versions, and every comparison after
  // this would fail for that reason alone.
  if (!dll.found || !exe.found) return 1;
  print("zel_frame.dll ", dll);
  print("morv_child.exe", exe);

  // The fixed version keeps major and minor in the high and low words of MS, and patch in the high
  // word of LS with a zero fourth part. For example, 1.2.3 gives ms 0x00010002 and ls 0x00030000.
  const DWORD ms = (major << 16) | minor;
  const DWORD ls = patch << 16;
  expect(dll.fixed.dwFileVersionMS == ms && dll.fixed.dwFileVersionLS == ls, "zel_frame.dll file version is the project's");
  expect(dll.fixed.dwProductVersionMS == ms && dll.fixed.dwProductVersionLS == ls,
         "zel_frame.dll product version is the project's");
  expect(exe.fixed.dwFileVersionMS == ms && exe.fixed.dwFileVersionLS == ls, "morv_child.exe file version is the project's");
  // The strings are compared between the two files, and only the DLL's ProductVersion is checked
  // against the dotted text. The EXE's string is covered through this equality.
  expect(dll.file_version == exe.file_version, "FileVersion strings are equal");
  expect(dll.product_version == exe.product_version, "ProductVersion strings are equal");
  // Built from the parsed numbers, so "01.2.3" on the command line still expects L"1.2.3".
  const std::wstring product = std::to_wstring(major) + L"." + std::to_wstring(minor) + L"." + std::to_wstring(patch);
  expect(dll.product_version == product, "ProductVersion string is major.minor.patch");
  expect(dll.fixed.dwFileType == VFT_DLL, "zel_frame.dll is marked as a DLL");
  expect(dll.original_filename == L"zel_frame.dll", "OriginalFilename is zel_frame.dll");
  std::printf("%s\n", failures == 0 ? "versions match" : "versions differ");
  return failures == 0 ? 0 : 1;
}
