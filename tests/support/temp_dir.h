#pragma once
// A fresh directory under /tmp for one test, removed with everything in it
// when the test ends; and small helpers to read and write whole files.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The directory, ending in "/".
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }
  std::string operator/(const std::string& name) const { return File(name); }

 private:
  std::string path_;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The same as text; a file that cannot be read gives "<missing>".
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Runs work with writes past limit bytes of any file refused (EFBIG), as
// `ulimit -f` does, and SIGXFSZ ignored; both are as before again once work
// returns, before anything is checked.
void UnderFileSizeLimit(uint64_t limit, const std::function<void()>& work);

// Runs the current directory elsewhere for the lifetime of the object.
class ChangeDirectory {
 public:
  explicit ChangeDirectory(const std::string& path);
  ~ChangeDirectory();

 private:
  std::string previous_;
};

// Sets environment variables (a null value removes one) for the lifetime of
// the object, then puts back what was there.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace testing_support
