// Temporary files that must not outlive the run: removed when it fails,
// runs out of memory or is ended by a signal whose default ends the
// process, and, when a process was killed outright (SIGKILL), removed by
// the next program that writes in the same folder.
#ifndef TICKPLAN_CLI_TEMP_FILES_H_
#define TICKPLAN_CLI_TEMP_FILES_H_

#include <string>

namespace tickplan {

/// The name of a temporary file beside its destination, before mkstemp
/// fills in its "XXXXXX": "PID" stands for the process id, so that a
/// later program can tell a dead process's file from a live one's.
inline constexpr const char* TEMP_NAME = ".tickplan-PID-XXXXXX";

/// The path of a new temporary file in `dir` ("" or ending in '/') named
/// from `temp_name`, "PID" replaced by the process id.
std::string temp_pattern(const std::string& dir, const char* temp_name);

/// Makes a new empty file from `pattern` (a path ending in "XXXXXX", which
/// is replaced in place), locks it while it is open, and records it for
/// removal; its descriptor, or -1 with errno set. `slot` receives the
/// record's number.
int make_temp_file(char* pattern, int& slot);

/// Forgets the record: the file was renamed into place or removed.
void forget_temp_file(int slot);

/// Removes every recorded file; safe in a signal handler.
void remove_temp_files();

/// Removes from `dir` ("" or ending in '/') the temporary files named from
/// TEMP_NAME whose process no longer lives and that nobody holds locked;
/// once per folder and process.
void remove_dead_temp_files(const std::string& dir);

}  // namespace tickplan

#endif  // TICKPLAN_CLI_TEMP_FILES_H_
