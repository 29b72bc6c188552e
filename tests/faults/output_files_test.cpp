// SPDX-License-Identifier: GPL-2.0-or-later
// Output files of --screenshot and --dump-screen that are not plain files, on
// the real binaries run headless: symbolic links (refused before the run,
// left as they are), writes that fail while the program runs (exit code 2
// after its end, no partial file), and pipes (never a wait without a reader,
// never past the time limit).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/faults/process.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kNotice = "Beachten Sie bitte die neue Anschrift";
const std::string kInfoBox = "ist Freeware";

// A file's names in `dir`, without "." and "..".
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

std::string Contents(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::string LinkTarget(const std::string& link) {
  char target[4096];
  const ssize_t n = readlink(link.c_str(), target, sizeof target);
  return n < 0 ? "" : std::string(target, size_t(n));
}

// A run of tika that shows its greeting at 100 ms and ends at 2 s with its
// info box, or of umzug that ends at 200 ms with its notice; `option` names
// the output file.
struct OutputRun {
  std::string binary;
  std::string option;  // "--screenshot=100:" or "--dump-screen="
  std::string what;    // as the messages name it
  std::string shown;   // in the echo once the program has ended
};

const OutputRun kRuns[] = {
    {faults::kTika, "--screenshot=100:", "screenshot", kInfoBox},
    {faults::kUmzug, "--dump-screen=", "screen dump", kNotice},
};

std::vector<std::string> Args(const OutputRun& run, const std::string& path) {
  std::vector<std::string> args = {run.binary, "--headless", run.option + path};
  if (run.binary == faults::kTika) {
    args.insert(args.end(), {"--date=1995-03-05", "--key=2000:Enter", "1996"});
  } else {
    args.push_back("--key=200:Enter");
  }
  return args;
}

// ---- Symbolic links ------------------------------------------------------------

TEST(OutputLinks, ADanglingLinkIsRefusedAndLeftAsItIs) {
  for (const OutputRun& run : kRuns) {
    testing_support::TempDir dir;
    const std::string link = dir.Path("out"), target = dir.Path("target");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const faults::ProcessResult r = faults::RunArgs(Args(run, link));
    EXPECT_TRUE(r.exited && r.exit_code == 2) << run.what << ": exit " << r.exit_code;
    EXPECT_EQ(faults::LineCount(r.err), 2) << r.err;  // and the usage hint
    EXPECT_EQ(r.err.rfind(std::string(run.binary == faults::kTika ? "tika" : "umzug") +
                              ": cannot write " + run.what + " file '" + link +
                              "': it is a symbolic link",
                          0),
              0u)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << "the program ran: " << r.out;
    EXPECT_EQ(LinkTarget(link), target) << "the link was changed or removed";
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out"}) << "something was created";
  }
}

TEST(OutputLinks, ALinkToAFileIsRefusedAndTheFileKept) {
  for (const OutputRun& run : kRuns) {
    testing_support::TempDir dir;
    const std::string link = dir.Path("out"), target = dir.Path("kept.txt");
    WriteFile(target, "kept");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const faults::ProcessResult r = faults::RunArgs(Args(run, link));
    EXPECT_TRUE(r.exited && r.exit_code == 2) << run.what << ": exit " << r.exit_code;
    EXPECT_NE(faults::FirstLine(r.err).find("it is a symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(Contents(target), "kept");
    EXPECT_EQ(LinkTarget(link), target);
  }
}

// What a link to a device does is written to the device, and nothing else.
TEST(OutputLinks, ALinkToADeviceIsWrittenThrough) {
  for (const OutputRun& run : kRuns) {
    testing_support::TempDir dir;
    const std::string link = dir.Path("out");
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    const faults::ProcessResult r = faults::RunArgs(Args(run, link));
    EXPECT_TRUE(r.exited && r.exit_code == 0) << run.what << ": " << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(LinkTarget(link), "/dev/null");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out"});
  }
}

// ---- Writes that fail while the program runs ------------------------------------

// The run with files limited to 512 bytes (SIGXFSZ ignored, so that a longer
// write fails with EFBIG as on a full disk).
faults::ProcessResult RunWithSmallFiles(const std::vector<std::string>& args) {
  std::vector<std::string> shell = {"/bin/sh", "-c", "ulimit -f 1; trap '' XFSZ; exec \"$@\"",
                                    "sh"};
  shell.insert(shell.end(), args.begin(), args.end());
  return faults::RunArgs(shell);
}

TEST(FailedOutput, GivesExitCode2AfterTheProgramsEndAndNoPartialFile) {
  for (const OutputRun& run : kRuns) {
    for (const bool existed : {false, true}) {
      testing_support::TempDir dir;
      const std::string path = dir.Path("out");
      if (existed) WriteFile(path, "old");
      const faults::ProcessResult r = RunWithSmallFiles(Args(run, path));
      ASSERT_TRUE(r.exited) << run.what << ": signal " << r.term_signal;
      EXPECT_EQ(r.exit_code, 2) << run.what << ": " << r.err;
      // The program ran to its end: its echo is there.
      EXPECT_NE(r.out.find(run.shown), std::string::npos) << run.what << ": " << r.out;
      EXPECT_EQ(r.err, std::string(run.binary == faults::kTika ? "tika" : "umzug") +
                           ": cannot write " + run.what + " '" + path + "': File too large\n");
      EXPECT_EQ(Names(dir.path()),
                existed ? std::vector<std::string>{"out"} : std::vector<std::string>{})
          << run.what << ": a partial or temporary file was left";
      if (existed) {
        EXPECT_EQ(Contents(path), "old");
      }
    }
  }
}

TEST(FailedOutput, AFullDeviceGivesExitCode2) {
  for (const OutputRun& run : kRuns) {
    const faults::ProcessResult r = faults::RunArgs(Args(run, "/dev/full"));
    ASSERT_TRUE(r.exited) << run.what;
    EXPECT_EQ(r.exit_code, 2) << run.what << ": " << r.err;
    EXPECT_NE(r.out.find(run.shown), std::string::npos) << run.what << ": " << r.out;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(faults::LineCount(r.err), 1) << r.err;
  }
}

// ---- Pipes ---------------------------------------------------------------------

TEST(OutputPipes, NoReaderIsAnErrorNotAWait) {
  for (const OutputRun& run : kRuns) {
    testing_support::TempDir dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    faults::ProcessSpec spec;
    spec.args = Args(run, fifo);
    spec.hang_guard_ms = 10'000;
    const faults::ProcessResult r = faults::RunProcess(spec);
    ASSERT_FALSE(r.hung) << run.what << ": it waited for a reader";
    EXPECT_TRUE(r.exited && r.exit_code == 2) << run.what << ": exit " << r.exit_code;
    EXPECT_NE(r.out.find(run.shown), std::string::npos) << run.what << ": " << r.out;
    EXPECT_NE(r.err.find("no process reads from the pipe"), std::string::npos) << r.err;
  }
}

// The test holds the pipe's read end; what comes through is read at the end.
class PipeReader {
 public:
  explicit PipeReader(const std::string& fifo)
      : fd_(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~PipeReader() {
    if (fd_ >= 0) close(fd_);
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  bool open_ok() const { return fd_ >= 0; }
  bool ShrinkTo(int bytes) { return fcntl(fd_, F_SETPIPE_SZ, bytes) >= 0; }
  std::string ReadAll() {
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(n));
    return bytes;
  }

 private:
  int fd_;
};

TEST(OutputPipes, AReaderGetsAllOfIt) {
  for (const OutputRun& run : kRuns) {
    testing_support::TempDir dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PipeReader reader(fifo);
    ASSERT_TRUE(reader.open_ok());
    faults::ProcessSpec spec;
    spec.args = Args(run, fifo);
    spec.hang_guard_ms = 10'000;
    const faults::ProcessResult r = faults::RunProcess(spec);
    ASSERT_FALSE(r.hung) << run.what;
    EXPECT_TRUE(r.exited && r.exit_code == 0) << run.what << ": " << r.err;
    const std::string bytes = reader.ReadAll();
    if (run.binary == faults::kTika) {
      WriteFile(dir.Path("got.png"), bytes);
      testing_support::Picture png;
      ASSERT_TRUE(testing_support::ReadPng(dir.Path("got.png"), png)) << bytes.size() << " bytes";
      EXPECT_EQ(png.width, 720);
      EXPECT_EQ(png.height, 400);
    } else {
      EXPECT_EQ(bytes.rfind("TEXTSCREEN 80 25 ", 0), 0u) << bytes.substr(0, 40);
      EXPECT_EQ(bytes.size(), bytes.find('\n') + 1 + 4000);
    }
  }
}

// A reader that takes nothing holds the run no longer than its time limit.
TEST(OutputPipes, AReaderThatTakesNothingIsLeftAtTheTimeLimit) {
  testing_support::TempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PipeReader reader(fifo);
  ASSERT_TRUE(reader.open_ok());
  ASSERT_TRUE(reader.ShrinkTo(4096));
  faults::ProcessSpec spec;
  // The calendar at 5 s is a picture of some 14 KB; the limit comes 1 s later.
  spec.args = {faults::kTika,     "--headless", "--date=1995-03-05", "--screenshot=5000:" + fifo,
               "--max-time=6000", "1996"};
  spec.hang_guard_ms = 15'000;
  const auto start = std::chrono::steady_clock::now();
  const faults::ProcessResult r = faults::RunProcess(spec);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r.hung) << "the write waited past the time limit";
  EXPECT_TRUE(r.exited && r.exit_code == 2) << "exit " << r.exit_code << ": " << r.err;
  EXPECT_NE(r.err.find("cannot write screenshot '" + fifo +
                       "': its reader took no more before "
                       "the time limit"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("stopped at the time limit of 6000 ms"), std::string::npos) << r.err;
  // The second of the limit that was left, and some room for a busy machine.
  EXPECT_LT(took, std::chrono::seconds(8));
}

}  // namespace
