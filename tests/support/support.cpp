/*
 * Implements the helpers declared in temp_dir.h: a per-test temporary directory, whole-file reads
 * and writes in bytes or text, a run under a file-size limit, and scoped changes of the current
 * directory and the environment. Each scoped helper saves the old state when it is built and puts
 * it back when it is destroyed. The teardown steps use error_code overloads or ignore return
 * values, so none of them throws.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/temp_dir.h"

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "k2test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs the string's writable buffer; on
  // failure no directory exists and the constructor throws.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  // The trailing "/" lets File and operator/ build paths by plain concatenation.
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  std::error_code error;
  // The error_code overload keeps the destructor from throwing when the directory is already gone
  // or cannot be fully removed.
  std::filesystem::remove_all(path_, error);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty vector, because the stream's iterator starts at
  // end of input.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // trunc makes a shorter pattern replace a longer file whole, with no old bytes left past its
  // end.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Returning "<missing>" keeps a missing file apart from an empty one.
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

void UnderFileSizeLimit(uint64_t limit, const std::function<void()>& work) {
  rlimit before{};
  if (getrlimit(RLIMIT_FSIZE, &before) != 0) throw std::runtime_error("getrlimit failed");
  rlimit limited = before;
  limited.rlim_cur = static_cast<rlim_t>(limit);
  // signal returns the previous handler, which Restore puts back. SIGXFSZ is ignored before the
  // limit is set, so a write past the limit fails with EFBIG and does not end the process.
  void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
  if (setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("setrlimit failed");
  struct Restore {
    rlimit limit;
    void (*handler)(int);
    ~Restore() {
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, handler);
    }
  } restore{before, handler};
  work();
}

ChangeDirectory::ChangeDirectory(const std::string& path)
    : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(path);
}

ChangeDirectory::~ChangeDirectory() {
  std::error_code error;
  // The error_code overload means a previous directory that has since been removed leaves the
  // destructor silent instead of throwing.
  std::filesystem::current_path(previous_, error);
}

ScopedEnvironment::ScopedEnvironment(
    std::initializer_list<std::pair<const char*, const char*>> values) {
  for (const auto& [name, value] : values) {
    const char* before = getenv(name);
    // The old value is saved before the change, as nullopt when the name was unset, so the
    // destructor knows whether to set or unset it.
    saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  // The destructor restores in reverse order, so a name listed twice ends with the value it had
  // before the object existed.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
}

}  // namespace testing_support
