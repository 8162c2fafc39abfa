// AddressSanitizer's defaults for every fuzz target. Freed memory waits in
// a quarantine before it is handed out again, so that a use after the free
// is caught; the default quarantine (256 MB) makes nearly every allocation
// of an editor's key take fresh pages, which costs a quarter of the
// executions. 16 MB still holds everything one input frees many times over.
// ASAN_OPTIONS given on the command line still take precedence.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}
