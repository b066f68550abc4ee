// morv_child.exe under Wine, with this program in the role of the host's browser
// process: it writes the launch file named with its own process id, starts the
// executable as CEF would, and reads back what the child registered.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The CEF runtime appends one record per AddCustomScheme call to the file this names:
// "<name length>:<name> <options>\n".
constexpr wchar_t kSchemeLogVariable[] = L"CEF_STANDIN_SCHEME_LOG";
// Set to "1", the runtime's CefGetPath cannot give the temporary directory.
constexpr wchar_t kNoCefTempPathVariable[] = L"CEF_STANDIN_NO_TEMP_PATH";

// CefExecuteProcess's answer when the command line names no child-process type, as
// GetExitCodeProcess reports it.
constexpr DWORD kNotAChildProcessExitCode = 0xFFFFFFFF;

std::string SchemeLogOf(const std::vector<std::pair<std::string, int>>& schemes) {
  std::string log;
  for (const auto& [name, options] : schemes) {
    log += std::to_string(name.size()) + ":" + name + " " + std::to_string(options) + "\n";
  }
  return log;
}

std::wstring ThisDirectory() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  return dir.substr(0, dir.find_last_of(L'\\') + 1);
}

std::wstring ChildExe() { return ThisDirectory() + L"morv_child.exe"; }

std::wstring Upper(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

// This process's environment with some variables replaced, as a CreateProcessW block.
std::wstring EnvironmentBlock(const std::map<std::wstring, std::wstring>& overrides) {
  std::map<std::wstring, std::wstring> upper_overrides;
  for (const auto& [name, value] : overrides) upper_overrides[Upper(name)] = value;
  std::wstring block;
  wchar_t* env = GetEnvironmentStringsW();
  for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
    const std::wstring entry(p);
    const size_t eq = entry.find(L'=', 1);  // "=C:=C:\..." entries start with "="
    if (eq != std::wstring::npos && upper_overrides.count(Upper(entry.substr(0, eq)))) continue;
    block += entry;
    block += L'\0';
  }
  FreeEnvironmentStringsW(env);
  for (const auto& [name, value] : overrides) {
    block += name + L"=" + value;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// Starts morv_child.exe with `arguments` and returns its exit code.
DWORD RunChild(const std::wstring& arguments, const std::map<std::wstring, std::wstring>& env) {
  std::wstring command_line = L"\"" + ChildExe() + L"\"";
  if (!arguments.empty()) command_line += L" " + arguments;
  std::wstring block = EnvironmentBlock(env);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &process)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return 0xDEADBEEF;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exit_code;
}

std::wstring OwnTempPath() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  return std::wstring(buffer, n);  // ends with a backslash
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot write the launch file";
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
  CloseHandle(file);
  return bytes;
}

std::wstring LaunchFileName() {
  return L"morv-p" + std::to_wstring(GetCurrentProcessId()) + L"_scheme.tmp";
}

// A fresh directory for one test, used as the child's TMP and TEMP.
class ChildTempDir {
 public:
  explicit ChildTempDir(const std::wstring& leaf) : path_(OwnTempPath() + leaf) {
    CreateDirectoryW(path_.c_str(), nullptr);
    DeleteFileW(LaunchFile().c_str());
    DeleteFileW(SchemeLog().c_str());
  }
  ~ChildTempDir() {
    DeleteFileW(LaunchFile().c_str());
    DeleteFileW(SchemeLog().c_str());
    RemoveDirectoryW(path_.c_str());
  }
  const std::wstring& path() const { return path_; }
  std::wstring LaunchFile() const { return path_ + L"\\" + LaunchFileName(); }
  std::wstring SchemeLog() const { return path_ + L"\\schemes.log"; }
  // Our own TMP and TEMP, and the scheme log.
  std::map<std::wstring, std::wstring> Environment() const {
    return {{L"TMP", path_}, {L"TEMP", path_}, {kSchemeLogVariable, SchemeLog()}};
  }

 private:
  std::wstring path_;
};

TEST(MorvChildExe, RegistersTheSchemesOfTheParentsLaunchFile) {
  ChildTempDir dir(L"morv_child_schemes");
  WriteFileBytes(dir.LaunchFile(), "app,5\r\nres,-1");
  EXPECT_EQ(RunChild(L"--type=renderer", dir.Environment()), 0u);
  // Text mode: the line break reads as one line feed, which begins the second name.
  EXPECT_EQ(ReadFileBytes(dir.SchemeLog()), SchemeLogOf({{"app", 5}, {"\nres", -1}}));
}

TEST(MorvChildExe, EveryChildProcessTypeRegistersTheSchemes) {
  ChildTempDir dir(L"morv_child_types");
  WriteFileBytes(dir.LaunchFile(), "app,5");
  for (const wchar_t* type : {L"--type=gpu-process", L"--type=utility"}) {
    DeleteFileW(dir.SchemeLog().c_str());
    EXPECT_EQ(RunChild(type, dir.Environment()), 0u);
    EXPECT_EQ(ReadFileBytes(dir.SchemeLog()), SchemeLogOf({{"app", 5}}));
  }
}

TEST(MorvChildExe, WithoutALaunchFileNothingIsRegistered) {
  ChildTempDir dir(L"morv_child_no_file");
  // A file of another browser process is not ours.
  WriteFileBytes(dir.path() + L"\\morv-p0_scheme.tmp", "other,1");
  EXPECT_EQ(RunChild(L"--type=renderer", dir.Environment()), 0u);
  EXPECT_EQ(ReadFileBytes(dir.SchemeLog()), "");
  DeleteFileW((dir.path() + L"\\morv-p0_scheme.tmp").c_str());
}

TEST(MorvChildExe, OpensTheLaunchFileInANonAsciiTemporaryDirectory) {
  ChildTempDir dir(L"morv_child_\u00e9t\u00e9_\u6f22\u5b57");
  WriteFileBytes(dir.LaunchFile(), "app,5");
  EXPECT_EQ(RunChild(L"--type=renderer", dir.Environment()), 0u);
  EXPECT_EQ(ReadFileBytes(dir.SchemeLog()), SchemeLogOf({{"app", 5}}));
}

TEST(MorvChildExe, FallsBackToGetTempPathWhenCefHasNoTemporaryDirectory) {
  // GetTempPathW ends with a backslash and one more is appended: the path has two in a
  // row before the file name, which Windows resolves like one.
  ChildTempDir dir(L"morv_child_fallback");
  WriteFileBytes(dir.LaunchFile(), "app,5");
  std::map<std::wstring, std::wstring> env = dir.Environment();
  env[kNoCefTempPathVariable] = L"1";
  EXPECT_EQ(RunChild(L"--type=renderer", env), 0u);
  EXPECT_EQ(ReadFileBytes(dir.SchemeLog()), SchemeLogOf({{"app", 5}}));
}

TEST(MorvChildExe, WithoutAProcessTypeReturnsCefsNegativeAnswer) {
  ChildTempDir dir(L"morv_child_no_type");
  WriteFileBytes(dir.LaunchFile(), "app,5");
  EXPECT_EQ(RunChild(L"", dir.Environment()), kNotAChildProcessExitCode);
  EXPECT_EQ(RunChild(L"--lang=en", dir.Environment()), kNotAChildProcessExitCode);
}

// ---- The executable's resources -------------------------------------------------------

std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* name) {
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
  wchar_t* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) ||
      length == 0) {
    return std::wstring();
  }
  return std::wstring(value, length - 1);  // the length counts the terminating NUL
}

TEST(MorvChildExe, VersionResource) {
  const std::wstring exe = ChildExe();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00030007u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00030007u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
  EXPECT_EQ(VersionString(info, L"FileVersion"), L"3.7.0.0");
  EXPECT_EQ(VersionString(info, L"ProductVersion"), L"3.7.0");
  EXPECT_EQ(VersionString(info, L"OriginalFilename"), L"morv_child.exe");
  EXPECT_FALSE(VersionString(info, L"ProductName").empty());
}

#pragma pack(push, 2)
struct IconGroupHeader {
  WORD reserved;
  WORD type;  // 1 for icons
  WORD count;
};
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE color_count;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes_in_resource;
  WORD id;
};
#pragma pack(pop)

class ExecutableImage : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(ChildExe().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  std::string Resource(LPCWSTR type, LPCWSTR name) {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return std::string();
    const char* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
    return data ? std::string(data, SizeofResource(module_, found)) : std::string();
  }
  HMODULE module_ = nullptr;
};

TEST_F(ExecutableImage, IconGroupHas16_32And48PixelsIn32BitColour) {
  const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  IconGroupHeader header;
  memcpy(&header, group.data(), sizeof header);
  ASSERT_EQ(header.type, 1);
  ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(IconGroupEntry));
  std::vector<int> sizes;
  for (WORD i = 0; i < header.count; ++i) {
    IconGroupEntry entry;
    memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
    EXPECT_EQ(entry.bit_count, 32);
    EXPECT_EQ(entry.width, entry.height);
    EXPECT_EQ(Resource(RT_ICON, MAKEINTRESOURCEW(entry.id)).size(), entry.bytes_in_resource);
    sizes.push_back(entry.width);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));
}

TEST_F(ExecutableImage, ManifestAsksForCommonControls6AndNamesWindows10) {
  const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
  for (const char* os : {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                         "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                         "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}) {
    EXPECT_NE(manifest.find(os), std::string::npos) << os;
  }
}

TEST(MorvChildExe, UsesTheGuiSubsystem) {
  const std::string image = ReadFileBytes(ChildExe());
  ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  memcpy(&dos, image.data(), sizeof dos);
  ASSERT_GE(image.size(), static_cast<size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64));
  IMAGE_NT_HEADERS64 nt;
  memcpy(&nt, image.data() + dos.e_lfanew, sizeof nt);
  EXPECT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
