/*
 * Gives tests temporary folders, file helpers, a headless engine and ways to run code in separate
 * processes. Child output goes to temporary files, not pipes, so a child cannot block on a full
 * pipe while the parent waits; the parent reaps it, rewinds the files and reads them whole.
 * Temporary folders, background programs and environment changes are undone by destructors, so
 * their scope decides how long they last.
 */
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() /
            ("tapclimb-test-" + std::to_string(rd()) + std::to_string(getpid()));
    // create_directories returns true only if it made the folder, so a name already taken leads to
    // another try. Real errors throw and end the loop.
    if (fs::create_directories(path_)) break;
  }
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of a destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// Replaces existing content. The temporary stream closes at the end of its statement, so the text
// can be read back at once.
void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Headless mode, fixed time and the quiet log override the caller's config, while the two folders
// are filled in only if left empty. The folder members are declared before the engine, so they
// exist first and are removed after it.
HeadlessEngine::HeadlessEngine(engine::EngineConfig config) {
  config.headless = true;
  config.fixedTime = true;
  if (config.contentRoot.empty()) config.contentRoot = content.path();
  if (config.dataDir.empty()) config.dataDir = data.path();
  config.quietLog = true;
  fs::create_directories(config.contentRoot / "Scenes");
  engine = std::make_unique<engine::Engine>(config);
}

// Writes under the engine's actual root, which is the caller's folder if the config named one.
void HeadlessEngine::AddContent(const std::string& path, const std::string& text) {
  WriteFile(engine->resources().root() / path, text);
}

bool HeadlessEngine::LoadScene(const std::string& name, const std::string& json,
                               std::string* error) {
  AddContent("Scenes/" + name + ".json", json);
  std::string err;
  const bool ok = engine->scenes().LoadScene(name, err);
  if (error) *error = err;
  return ok;
}

void HeadlessEngine::Frames(int n) {
  for (int i = 0; i < n; ++i) engine->RunFrame();
}

namespace {
// Reads from the current offset to the end, so callers rewind first.
std::string Drain(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  return out;
}
}  // namespace

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args) {
  char outTemplate[] = "/tmp/tapclimb-out-XXXXXX";
  char errTemplate[] = "/tmp/tapclimb-err-XXXXXX";
  // mkstemp fills in the X's in place, so the names are stored only after the calls.
  outFd_ = mkstemp(outTemplate);
  errFd_ = mkstemp(errTemplate);
  outFile_ = outTemplate;
  errFile_ = errTemplate;
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The duplicated descriptor shares its file offset with the parent's, which is why Wait has to
    // seek back before reading.
    dup2(outFd_, 1);
    dup2(errFd_, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does not search PATH and returns only on failure. The child then leaves with 127
    // through _exit, which skips the exit handlers and buffers inherited from the parent.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

// Wait after the kill reaps the process, so no zombie is left.
BackgroundProgram::~BackgroundProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
  unlink(outFile_.c_str());
  unlink(errFile_.c_str());
}

void BackgroundProgram::Signal(int signal) {
  // After Wait the pid is -1, and kill with -1 would signal every process the user may signal.
  if (pid_ > 0) kill(pid_, signal);
}

// Only the first call reports the program; a later one returns the default result with exit code
// -1.
ProcessResult BackgroundProgram::Wait() {
  ProcessResult result;
  if (pid_ <= 0) return result;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  result.signalled = WIFSIGNALED(status);
  // A process ended by SIGKILL, signal 9, gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  lseek(outFd_, 0, SEEK_SET);
  lseek(errFd_, 0, SEEK_SET);
  result.out = Drain(outFd_);
  result.err = Drain(errFd_);
  return result;
}

bool WaitForFile(const fs::path& file) {
  // 1000 rounds of 10 ms make the ten seconds. A true result only shows that some bytes are there,
  // not that the writer has finished.
  for (int i = 0; i < 1000; ++i) {
    std::error_code ec;
    if (fs::exists(file, ec) && fs::file_size(file, ec) > 0) return true;
    usleep(10000);
  }
  return false;
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
  ProcessResult result;
  char outTemplate[] = "/tmp/tapclimb-out-XXXXXX";
  char errTemplate[] = "/tmp/tapclimb-err-XXXXXX";
  const int outFd = mkstemp(outTemplate);
  const int errFd = mkstemp(errTemplate);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, 1);
    dup2(errFd, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.signalled = WIFSIGNALED(status);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  lseek(outFd, 0, SEEK_SET);
  lseek(errFd, 0, SEEK_SET);
  result.out = Drain(outFd);
  result.err = Drain(errFd);
  close(outFd);
  close(errFd);
  unlink(outTemplate);
  unlink(errTemplate);
  return result;
}

// The body works on a copy of the process, so changes to variables and failed test expectations
// inside it do not reach the parent. Only the exit code and stderr come back.
ProcessResult RunInChild(const std::function<int()>& body, ChildOptions options) {
  ProcessResult result;
  char errTemplate[] = "/tmp/tapclimb-err-XXXXXX";
  const int errFd = mkstemp(errTemplate);
  // Without this, text still buffered in the parent would be copied into the child and written a
  // second time by the child's own flush.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errFd, 2);
    if (options.unprivileged && geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      // Groups and gid must change while the process is still root, since setuid gives up the
      // right to do so. Codes 125 and 126 mark a failed set-up.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
    }
    if (options.addressSpaceBytes > 0) {
      const rlimit limit{options.addressSpaceBytes, options.addressSpaceBytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    const int code = body();
    std::fflush(nullptr);
    // _exit does not flush, hence the flush before it. The parent sees only the low 8 bits: a body
    // returning 256 looks like 0.
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  lseek(errFd, 0, SEEK_SET);
  result.err = Drain(errFd);
  close(errFd);
  unlink(errTemplate);
  return result;
}

// GCC defines the macros, while Clang answers through __has_feature. That test is nested because a
// compiler without it could not parse the expression.
bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

void MakeSparseFile(const fs::path& file, std::uint64_t bytes) {
  fs::create_directories(file.parent_path());
  // resize_file needs an existing file, so an empty one is made first and then extended.
  std::ofstream(file, std::ios::binary).close();
  fs::resize_file(file, bytes);
}

ProcessResult RunTapclimb(const std::vector<std::string>& args) {
  return RunProgram(TAPCLIMB_BINARY, args);
}

// A missing trace file gives an empty list, just like a run without errors.
std::vector<std::string> TraceErrors(const std::filesystem::path& traceFile) {
  std::vector<std::string> out;
  for (const std::string& line : ReadLines(traceFile)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("ev", "") == "log" && j.value("level", "") == "error")
      out.push_back(j.value("text", ""));
  }
  return out;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // The old value is copied because setenv may invalidate the pointer. The optional tells a
  // variable set to an empty string from one that was not set.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

// The name is kept as a pointer, so its text must outlive this object.
ScopedEnv::~ScopedEnv() {
  if (old_)
    ::setenv(name_, old_->c_str(), 1);
  else
    ::unsetenv(name_);
}

}  // namespace testing_support
