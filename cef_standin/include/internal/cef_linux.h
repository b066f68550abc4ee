// Linux form of CefMainArgs.
#ifndef CEF_INCLUDE_INTERNAL_CEF_LINUX_H_
#define CEF_INCLUDE_INTERNAL_CEF_LINUX_H_

// The command line as main() receives it.
struct cef_main_args_t {
  int argc;
  char** argv;
};

class CefMainArgs : public cef_main_args_t {
 public:
  // Holds zero arguments and a null argv.
  CefMainArgs() : cef_main_args_t{0, nullptr} {}
  // Stores the pointer as given; the strings are not copied.
  CefMainArgs(int argc_arg, char** argv_arg) : cef_main_args_t{argc_arg, argv_arg} {}
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_LINUX_H_
