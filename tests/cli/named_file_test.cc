// The named-file rule on every kind of path a user or a planted link can
// put there. No case touches a system device: the device node, the FIFO
// and the link to standard output are all made in the case's own
// directory.
#include "cli/named_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using tickplan::named_by;

// A path that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison with the expected text. On a FIFO the call blocks until a writer has opened it and
// closed it again.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary that dies at the end of the statement, so the text is flushed and the
// file closed before the caller's next step.
void write_plain(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names in the directory that the writer made for itself.
int temporaries(const fs::path& dir) {
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    // With a start position of 0, `rfind` can match only at the beginning, which makes this a
    // prefix test. Subdirectories are not entered, so a case must pass the directory it wants
    // counted.
    if (entry.path().filename().string().rfind(".tickplan-", 0) == 0) ++count;
  }
  return count;
}

constexpr uid_t NOBODY = 65534;

// Runs `body` in a child process as the user nobody (tests run as root,
// whom no permission stops), its result as the exit status: 0 or 1, 3
// when the child cannot become nobody, 4 when it died of a signal.
int as_nobody(const std::function<bool()>& body) {
  pid_t child = fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0))
      _exit(3);
    _exit(body() ? 0 : 1);
  }
  int how = 0;
  ::waitpid(child, &how, 0);
  return WIFEXITED(how) ? WEXITSTATUS(how) : 4;
}

// Writes `block` to the file without end, in a child process, until it is
// stopped; the child's pid.
pid_t endless_writer(const fs::path& file) {
  pid_t child = fork();
  if (child == 0) {
    tickplan::output_file out;
    std::string error;
    if (!out.open(file.string(), named_by::user, error)) _exit(1);
    std::string block(1 << 16, 'x');
    for (;;) std::fwrite(block.data(), 1, block.size(), out.stream());
  }
  return child;
}

// Waits until a file in `dir` other than `file` has grown past a few
// blocks: the writer is inside its write.
void wait_for_growth(const fs::path& dir, const fs::path& file) {
  for (int wait = 0; wait < 20000; ++wait) {
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (entry.path() != file && entry.is_regular_file(failed) &&
          entry.file_size(failed) > (1 << 20))
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class NamedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tickplan-named-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  bool write(const fs::path& path, const std::string& text,
             named_by who = named_by::user) {
    // Cleared first, so that whatever `error_` holds afterwards comes from this write alone.
    error_.clear();
    return tickplan::write_named_file(path.string(), text, who, error_);
  }
  fs::path dir_;
  std::string error_;
};

TEST_F(NamedFile, RegularFileIsReplacedWholeAndKeepsItsPermissions) {
  fs::path file = dir_ / "out.svg";
  // The old text is the longer one, so that a tail left behind by a shorter overwrite would show
  // in the comparison.
  write_plain(file, "old text, longer than the new one");
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(write(file, "new")) << error_;
  EXPECT_EQ(read_all(file), "new");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits. Under a umask of 022 a fresh file made with 0666 would be
  // 0644, so 0640 shows that the old mode was carried over.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(temporaries(dir_), 0);
}

TEST_F(NamedFile, NewPathGetsWhatTheUmaskLeaves) {
  // The umask belongs to the whole process, so it is put back before the first assertion, which
  // could leave the case early.
  mode_t mask = ::umask(022);
  bool written = write(dir_ / "new.csv", "rows\n");
  ::umask(mask);
  ASSERT_TRUE(written) << error_;
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "new.csv").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(read_all(dir_ / "new.csv"), "rows\n");
}

TEST_F(NamedFile, UserNamedSymlinkHasItsTargetReplacedAndStaysALink) {
  fs::create_directory(dir_ / "elsewhere");
  write_plain(dir_ / "elsewhere" / "target", "old");
  // A relative target is resolved from the directory of the link, not from the working directory.
  fs::create_symlink("elsewhere/target", dir_ / "link");
  // A link to a file that does not exist yet makes it.
  fs::create_symlink("elsewhere/later", dir_ / "dangling");
  ASSERT_TRUE(write(dir_ / "link", "new")) << error_;
  ASSERT_TRUE(write(dir_ / "dangling", "made")) << error_;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(read_all(dir_ / "elsewhere" / "target"), "new");
  EXPECT_EQ(read_all(dir_ / "elsewhere" / "later"), "made");
  EXPECT_EQ(temporaries(dir_ / "elsewhere"), 0);
}

TEST_F(NamedFile, ProgramNamedPathNeverFollowsAPlantedLink) {
  write_plain(dir_ / "victim", "precious");
  fs::create_symlink(dir_ / "victim", dir_ / "acceptance.csv");
  ASSERT_TRUE(write(dir_ / "acceptance.csv", "ours", named_by::program))
      << error_;
  // For `named_by::program` the link itself gives way to a regular file, whereas `named_by::user`
  // writes to its target.
  EXPECT_FALSE(fs::is_symlink(dir_ / "acceptance.csv"));
  EXPECT_EQ(read_all(dir_ / "acceptance.csv"), "ours");
  EXPECT_EQ(read_all(dir_ / "victim"), "precious");
}

TEST_F(NamedFile, FifoIsWrittenInPlace) {
  fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO for writing normally waits for a reader, so the reader needs its own thread.
  // The write is checked with EXPECT because an ASSERT would return before `join`, and destroying
  // a joinable thread ends the process.
  std::thread reader([&] { got = read_all(fifo); });
  EXPECT_TRUE(write(fifo, "through the pipe")) << error_;
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(temporaries(dir_), 0);
}

TEST_F(NamedFile, DeviceNodeIsWrittenInPlace) {
  fs::path node = dir_ / "null";
  // Making a device node takes privileges that an ordinary user lacks, hence the skip.
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "no device node can be made here";
  ASSERT_TRUE(write(node, "gone")) << error_;
  EXPECT_TRUE(fs::is_character_file(node));
  EXPECT_EQ(temporaries(dir_), 0);
}

TEST_F(NamedFile, LinkToStandardOutputWritesThePipeBehindIt) {
  fs::create_symlink("/proc/self/fd/1", dir_ / "stdout");
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  // Text still buffered in `stdout` would otherwise be able to land in the pipe once descriptor 1
  // points there.
  std::fflush(stdout);
  int saved = ::dup(1);
  ::dup2(pipe_ends[1], 1);
  // The result is only stored here; an assertion that returned now would leave descriptor 1 on the
  // pipe for the rest of the run.
  bool written = write(dir_ / "stdout", "to standard output");
  ::dup2(saved, 1);
  ::close(saved);
  ::close(pipe_ends[1]);
  char buffer[64] = {};
  ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer - 1);
  ::close(pipe_ends[0]);
  ASSERT_TRUE(written) << error_;
  // `read` gives -1 on failure, which is turned into length 0 instead of a huge unsigned size.
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
            "to standard output");
  EXPECT_TRUE(fs::is_symlink(dir_ / "stdout"));
}

TEST_F(NamedFile, LongestNamesTheFileSystemTakes) {
  // With the usual limit of 255 bytes a name of 250 fits, but the same name behind the ten
  // characters of ".tickplan-" would need 260. A temporary name therefore cannot simply extend the
  // final one.
  fs::path file = dir_ / std::string(250, 'n');
  ASSERT_TRUE(write(file, "long")) << error_;
  EXPECT_EQ(read_all(file), "long");
}

TEST_F(NamedFile, RefusalsSayWhy) {
  EXPECT_FALSE(write(dir_ / "missing" / "out.svg", "x"));
  EXPECT_EQ(error_, "No such file or directory");
  EXPECT_FALSE(write(dir_, "x"));
  EXPECT_EQ(error_, "Is a directory");
  EXPECT_FALSE(write("", "x"));
  EXPECT_EQ(temporaries(dir_), 0);
}

// Root may write any directory, so the case runs as nobody where it can.
TEST_F(NamedFile, WritableFileInADirectoryThatIsNotIsWrittenInPlace) {
  fs::path locked = dir_ / "locked";
  fs::create_directory(locked);
  write_plain(locked / "out.csv", "old");
  // Permission bits do not hold root back, so as root the file is given to 65534 and the child
  // takes on that id, while the directory stays with root.
  bool root = ::geteuid() == 0;
  if (root && (::chown(locked.c_str(), 0, 0) != 0 ||
               ::chown((locked / "out.csv").c_str(), 65534, 65534) != 0)) {
    GTEST_SKIP() << "cannot hand the file to nobody";
  }
  ::chmod(locked.c_str(), 0555);
  ::chmod(dir_.c_str(), 0755);
  pid_t child = fork();
  if (child == 0) {
    // The group goes first, since after `setuid` the process may no longer change it. Status 3 is
    // kept apart from 0 and 1 so that the parent can skip instead of fail. `_exit` keeps the child
    // out of the test runner's own shutdown.
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
    std::string error;
    _exit(tickplan::write_named_file((locked / "out.csv").string(), "new",
                                     named_by::user, error)
              ? 0
              : 1);
  }
  int how = 0;
  ::waitpid(child, &how, 0);
  ASSERT_TRUE(WIFEXITED(how));
  if (WEXITSTATUS(how) == 3) GTEST_SKIP() << "cannot become nobody";
  EXPECT_EQ(WEXITSTATUS(how), 0);
  EXPECT_EQ(read_all(locked / "out.csv"), "new");
  EXPECT_EQ(temporaries(locked), 0);
}

// Every signal whose default ends the process: the writer removes its
// temporary file and dies by the same signal, the old file as it was.
TEST_F(NamedFile, WriteEndedByASignalLeavesNoTemporaryFile) {
  fs::path file = dir_ / "big.json";
  for (int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
        SIGXCPU, SIGXFSZ, SIGABRT, SIGRTMIN + 1}) {
    SCOPED_TRACE(strsignal(signal_number));
    write_plain(file, "the old whole file");
    pid_t child = endless_writer(file);
    wait_for_growth(dir_, file);
    ::kill(child, signal_number);
    int how = 0;
    ::waitpid(child, &how, 0);
    EXPECT_TRUE(WIFSIGNALED(how) && WTERMSIG(how) == signal_number) << how;
    EXPECT_EQ(temporaries(dir_), 0);
    EXPECT_EQ(read_all(file), "the old whole file");
  }
}

// A write past the file-size limit: SIGXFSZ ends the writer, leaving no
// temporary file; a writer that ignores it says "File too large".
TEST_F(NamedFile, FileSizeLimit) {
  fs::path file = dir_ / "big.csv";
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ by default");
    write_plain(file, "old");
    pid_t child = fork();
    if (child == 0) {
      if (ignored) ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {
        1 << 16, 1 << 16
      };
      ::setrlimit(RLIMIT_FSIZE, &limit);
      tickplan::output_file out;
      std::string error;
      if (!out.open(file.string(), named_by::user, error)) _exit(1);
      std::string block(1 << 15, 'x');
      for (int i = 0; i < 8; ++i)
        std::fwrite(block.data(), 1, block.size(), out.stream());
      bool told = !out.commit(error) && error == "File too large";
      _exit(told ? 0 : 2);
    }
    int how = 0;
    ::waitpid(child, &how, 0);
    if (ignored)
      EXPECT_TRUE(WIFEXITED(how) && WEXITSTATUS(how) == 0) << how;
    else
      EXPECT_TRUE(WIFSIGNALED(how) && WTERMSIG(how) == SIGXFSZ) << how;
    EXPECT_EQ(temporaries(dir_), 0);
    EXPECT_EQ(read_all(file), "old");
  }
}

// A full file system, made small inside the case's own directory.
TEST_F(NamedFile, FullFileSystemSaysNoSpaceLeft) {
  fs::path small = dir_ / "small";
  fs::create_directory(small);
  if (::mount("tickplan-test", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small file system: " << strerror(errno);
  write_plain(small / "out.json", "old");
  bool written = write(small / "out.json", std::string(1 << 18, 'x'));
  int left = temporaries(small);
  std::string kept = read_all(small / "out.json");
  ::umount2(small.c_str(), MNT_DETACH);
  EXPECT_FALSE(written);
  EXPECT_EQ(error_, "No space left on device");
  EXPECT_EQ(left, 0);
  EXPECT_EQ(kept, "old");
}

// A file the user may not write is refused as the shell's > refuses it,
// even where the folder would let it be replaced; root may write any.
TEST_F(NamedFile, ReadOnlyFileIsRefused) {
  ::chmod(dir_.c_str(), 0777);
  fs::path file = dir_ / "read-only.svg";
  write_plain(file, "kept");
  ::chmod(file.c_str(), 0444);
  if (::geteuid() == 0 && ::chown(file.c_str(), NOBODY, NOBODY) != 0)
    GTEST_SKIP() << "cannot hand the file to nobody";
  int status = as_nobody([&] {
    std::string error;
    return !tickplan::write_named_file(file.string(), "new", named_by::user,
                                       error) &&
           error == "Permission denied";
  });
  if (status == 3) GTEST_SKIP() << "cannot become nobody";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all(file), "kept");
  EXPECT_EQ(temporaries(dir_), 0);
}

// In a sticky folder (/tmp) only a file's owner may replace it by rename;
// another user who may write it has it written in place.
TEST_F(NamedFile, OthersWritableFileInAStickyFolderIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the files";
  fs::path sticky = dir_ / "sticky";
  fs::create_directory(sticky);
  ::chmod(dir_.c_str(), 0755);
  ::chmod(sticky.c_str(), 01777);
  fs::path file = sticky / "shared.csv";
  write_plain(file, "the old text, longer");
  ::chmod(file.c_str(), 0666);
  int status = as_nobody([&] {
    std::string error;
    return tickplan::write_named_file(file.string(), "new", named_by::user,
                                      error);
  });
  if (status == 3) GTEST_SKIP() << "cannot become nobody";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all(file), "new");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_EQ(temporaries(sticky), 0);
}

// A writer killed outright (SIGKILL) leaves its temporary file; the next
// write in that folder removes it, and keeps the files of live writers,
// names it did not make, and files it cannot tell are dead.
TEST_F(NamedFile, DeadWritersTemporaryFileIsRemovedByTheNextWrite) {
  fs::path file = dir_ / "big.json";
  write_plain(file, "old");
  pid_t killed = endless_writer(file);
  wait_for_growth(dir_, file);
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  ASSERT_EQ(temporaries(dir_), 1);
  // A live writer: this process's parent; not ours, never made by us.
  std::string live = ".tickplan-" + std::to_string(::getppid()) + "-Ab12Yz";
  write_plain(dir_ / live, "live");
  write_plain(dir_ / ".tickplan-Ab12Yz", "an older program's");
  write_plain(dir_ / ".tickplan-sweep-Ab12Yz", "a sweep's, under its lock");
  // A dead process's name on a file that someone holds locked.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ::waitpid(gone, nullptr, 0);
  std::string locked = ".tickplan-" + std::to_string(gone) + "-Zz99Aa";
  write_plain(dir_ / locked, "held");
  int held = ::open((dir_ / locked).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  pid_t child = fork();
  if (child == 0) {
    std::string error;
    _exit(
        tickplan::write_named_file(file.string(), "new", named_by::user, error)
            ? 0
            : 1);
  }
  int how = 0;
  ::waitpid(child, &how, 0);
  ::close(held);
  EXPECT_TRUE(WIFEXITED(how) && WEXITSTATUS(how) == 0);
  EXPECT_EQ(read_all(file), "new");
  std::set<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"big.json", live, ".tickplan-Ab12Yz",
                                         ".tickplan-sweep-Ab12Yz", locked}));
}

TEST_F(NamedFile, FilesCommittedTogetherAllAppearOrNone) {
  std::vector<tickplan::output_file> files(2);
  std::string error;
  ASSERT_TRUE(
      files[0].open((dir_ / "a.csv").string(), named_by::program, error))
      << error;
  ASSERT_TRUE(
      files[1].open((dir_ / "b.svg").string(), named_by::program, error))
      << error;
  std::fputs("a", files[0].stream());
  std::fputs("b", files[1].stream());
  // Nothing appears under the final name before the commit.
  EXPECT_FALSE(fs::exists(dir_ / "a.csv"));
  ASSERT_TRUE(tickplan::commit_together(files, error)) << error;
  EXPECT_EQ(read_all(dir_ / "a.csv"), "a");
  EXPECT_EQ(read_all(dir_ / "b.svg"), "b");

  // One that was never written keeps every old file as it was.
  std::vector<tickplan::output_file> again(2);
  ASSERT_TRUE(
      again[0].open((dir_ / "a.csv").string(), named_by::program, error))
      << error;
  std::fputs("new a", again[0].stream());
  // `again[1]` was never opened, so the commit refuses the pair and "new a" is dropped. `again` is
  // still alive when the temporaries are counted, so the failed commit must have removed them
  // without help from the destructors.
  EXPECT_FALSE(tickplan::commit_together(again, error));
  EXPECT_EQ(read_all(dir_ / "a.csv"), "a");
  EXPECT_EQ(temporaries(dir_), 0);
}

TEST_F(NamedFile, OutputDirectoryIsCheckedByMakingAFile) {
  std::string error;
  // A dead writer's temporary file goes, as before any write there.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ::waitpid(gone, nullptr, 0);
  write_plain(dir_ / (".tickplan-" + std::to_string(gone) + "-Qq11Ww"), "");
  EXPECT_TRUE(tickplan::check_output_dir(dir_.string(), error)) << error;
  EXPECT_EQ(temporaries(dir_), 0);
  write_plain(dir_ / "plain", "");
  EXPECT_FALSE(tickplan::check_output_dir((dir_ / "plain").string(), error));
  EXPECT_EQ(error, "Not a directory");
  EXPECT_FALSE(tickplan::check_output_dir((dir_ / "none").string(), error));
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
