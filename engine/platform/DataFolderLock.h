#pragma once

#include <filesystem>
#include <string>

namespace engine {

// An advisory lock on a data folder, held while the object lives: one game per
// folder, so that two games never write over each other's save. Forked copies
// of the process share it; programs it starts do not get it.
class DataFolderLock {
 public:
  enum class Outcome {
    Held,       // this process has the folder
    Taken,      // another process has it
    Unlockable  // the folder cannot be locked (error says why); nothing is held
  };

  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Creates the folder when missing, then locks it without waiting.
  Outcome Acquire(const std::filesystem::path& folder, std::string& error);

 private:
  int fd_ = -1;
};

}  // namespace engine
