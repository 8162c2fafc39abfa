#pragma once
// A shared library opened when it is first needed, not at every start: the
// picture renderer and everything it depends on would otherwise be loaded
// each time the configurator starts, though a picture is rarely drawn.
#include <string>

namespace platform {

class SharedLibrary {
 public:
  // Opens the library by its file name (as the dynamic loader finds it).
  explicit SharedLibrary(const char* fileName);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  // The loader's words when the open failed.
  const std::string& Error() const { return error_; }
  // The address of a symbol of the library; nullptr when it has none.
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace platform
