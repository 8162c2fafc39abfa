// Stands in for the operator's text editor: appends to PROBE.LOG in its
// working directory one line with that directory, one line with the number
// of arguments, then each argument on a line of its own.
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return 2;
  FILE* log = std::fopen("PROBE.LOG", "a");
  if (log == nullptr) return 3;
  std::fprintf(log, "%s\n%d\n", cwd, argc - 1);
  for (int i = 1; i < argc; ++i) std::fprintf(log, "%s\n", argv[i]);
  std::fclose(log);
  return 7;
}
