// A fresh host directory for one test, removed with everything in it after.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ScratchDirectory {
 public:
  ScratchDirectory() {
    // A valid 8.3 name, so that its DOS name needs no alias: an alias's
    // number depends on the sibling directories that tests running at the
    // same time create and remove.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dwXXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

  // Writes a file; mode 0755 makes it a program.
  std::string Write(const std::string& name, const std::string& text,
                    mode_t mode = 0644) const {
    std::string file = *this / name;
    std::ofstream(file, std::ios::binary) << text;
    chmod(file.c_str(), mode);
    return file;
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};
