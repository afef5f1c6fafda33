// Options of the sanitizer build of the host tests, read by the runtimes at start.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" RADUVEVA_SANITIZERS_DIR "/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
