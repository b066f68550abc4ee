// The MSVC-like warning pass (msvc_like_warnings.cjs) compiles this first: one fault of each
// kind that MSVC rejects at /W4 /WX and GCC's -Wall -Wextra lets through. Every line marked
// "expect" must be reported, or the pass itself fails. Never part of a build.
#include <cstddef>
#include <string>
#include <vector>

namespace canary {

// GoogleTest's INSTANTIATE_TEST_SUITE_P expands the name generator inside a function whose
// own parameter is `info`; a generator lambda with a parameter of that name hides it (C4457).
template <typename Generator>
std::string Call(Generator generator, int value) {
  return generator(value);
}

std::string GeneratedName(const int& info) {
  return Call([](const int& info) {  // expect: -Wshadow-uncaptured-local
    return std::to_string(info);
  }, info);
}

int Count(const std::vector<int>& values) {
  int count = values.size();  // expect: -Wshorten-64-to-32
  return count;
}

// `long` has 32 bits on Windows, as clang sees it only when aimed at a Windows target.
long Length(const std::string& text) {
  long length = text.size();  // expect: -Wshorten-64-to-32
  return length;
}

bool Within(const std::vector<int>& values, int index) {
  return index < values.size();  // expect: -Wsign-compare
}

char Low(int value) {
  char low = value;  // expect: -Wimplicit-int-conversion
  return low;
}

int Sum(const std::vector<int>& values) {
  int sum = 0;
  for (int value : values) {
    int sum = value;  // expect: -Wshadow
    (void)sum;
  }
  return sum;
}

struct Box {
  int width = 0;
  int Twice(int width) const { return 2 * width; }  // expect: -Wshadow
};

}  // namespace canary
