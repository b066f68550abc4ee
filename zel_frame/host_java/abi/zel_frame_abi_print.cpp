// Prints zel_frame.h's ABI as this compiler sees it, for the Java library's ABI comparison:
// the size, alignment and field offsets of every structure, the result and parameter types of
// every export and callback type, the value of every named constant, and the names that
// zel_frame.dll really exports. Built as Windows x64 code (mingw-w64 here, MSVC on Windows), so
// the figures are the ones the Java library meets there.
//
//   zel_frame_abi_print [path of zel_frame.dll]     (default: zel_frame.dll beside it)
//
// Output, between the lines "zel_frame abi begin" and "zel_frame abi end":
//   struct <name> size <bytes> align <bytes>
//   field <struct> <name> offset <bytes> size <bytes> type <type>
//   callback <name> returns <type> takes <type>...
//   export <name> returns <type> takes <type>...
//   constant <name> <value>
//   dll-export <name>
// A type is void, int<bits> or uint<bits>, struct:<name>, callback:<name>, pointer:void (a
// window handle), pointer:pointer (an array of them) or pointer:<struct name>.
//
// Which names to print comes from the header's text (zel_frame_abi_list.inc, made by
// cmake/zel_frame_abi_list.cmake); everything printed about them comes from the declarations.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>

#include "zel_frame.h"
#include "zel_frame_abi_list.inc"

namespace {

// The header's own names for its structures and callback types.
template <typename T>
struct HeaderName {
  static constexpr const char* value = nullptr;
};
#define ZEL_ABI_NAME(type)                      \
  template <>                                   \
  struct HeaderName<type> {                     \
    static constexpr const char* value = #type; \
  };
ZEL_ABI_STRUCTS(ZEL_ABI_NAME)
ZEL_ABI_CALLBACKS(ZEL_ABI_NAME)
#undef ZEL_ABI_NAME

template <typename T>
std::string named(const char* kind) {
  static_assert(HeaderName<T>::value != nullptr, "a structure or callback type the header does not name");
  return std::string(kind) + HeaderName<T>::value;
}

template <typename T>
std::string type_of() {
  if constexpr (std::is_void_v<T>) {
    return "void";
  } else if constexpr (std::is_integral_v<T>) {
    return std::string(std::is_signed_v<T> ? "int" : "uint") + std::to_string(8 * sizeof(T));
  } else if constexpr (std::is_class_v<T>) {
    return named<T>("struct:");
  } else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
    return named<T>("callback:");
  } else if constexpr (std::is_pointer_v<T>) {
    using Target = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_void_v<Target>) {
      return "pointer:void";
    } else if constexpr (std::is_pointer_v<Target>) {
      return "pointer:pointer";
    } else {
      return named<Target>("pointer:");
    }
  } else {
    static_assert(std::is_void_v<T>, "a type the Java library has no layout for");
  }
}

template <typename F>
struct Signature;

template <typename R, typename... Args>
struct Signature<R(Args...)> {
  static std::string text() {
    std::string line = "returns " + type_of<R>() + " takes";
    ((line += " " + type_of<Args>()), ...);
    return line;
  }
};

void print_dll_exports(const char* path) {
  const HMODULE module = LoadLibraryA(path);
  if (module == nullptr) {
    std::printf("error cannot load %s\n", path);
    return;
  }
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.Size == 0) {
    std::printf("error %s exports nothing\n", path);
    return;
  }
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    std::printf("dll-export %s\n", reinterpret_cast<const char*>(base + names[i]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("zel_frame abi begin\n");

#define ZEL_ABI_STRUCT(type) std::printf("struct " #type " size %zu align %zu\n", sizeof(type), alignof(type));
  ZEL_ABI_STRUCTS(ZEL_ABI_STRUCT)
#undef ZEL_ABI_STRUCT

#define ZEL_ABI_FIELD(type, field)                                                               \
  std::printf("field " #type " " #field " offset %zu size %zu type %s\n", offsetof(type, field), \
              sizeof(decltype(type::field)), type_of<decltype(type::field)>().c_str());
  ZEL_ABI_FIELDS(ZEL_ABI_FIELD)
#undef ZEL_ABI_FIELD

#define ZEL_ABI_CALLBACK(type) \
  std::printf("callback " #type " %s\n", Signature<std::remove_pointer_t<type>>::text().c_str());
  ZEL_ABI_CALLBACKS(ZEL_ABI_CALLBACK)
#undef ZEL_ABI_CALLBACK

#define ZEL_ABI_EXPORT(name) std::printf("export " #name " %s\n", Signature<decltype(name)>::text().c_str());
  ZEL_ABI_EXPORTS(ZEL_ABI_EXPORT)
#undef ZEL_ABI_EXPORT

#define ZEL_ABI_CONSTANT(name) std::printf("constant " #name " %lld\n", static_cast<long long>(name));
  ZEL_ABI_CONSTANTS(ZEL_ABI_CONSTANT)
#undef ZEL_ABI_CONSTANT

  print_dll_exports(argc > 1 ? argv[1] : "zel_frame.dll");
  std::printf("zel_frame abi end\n");
  return 0;
}
