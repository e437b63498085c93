// Temporary files that must not outlive the run: removed when it fails,
// runs out of memory or is ended by SIGINT, SIGTERM or SIGHUP.
#ifndef TICKPLAN_CLI_TEMP_FILES_H_
#define TICKPLAN_CLI_TEMP_FILES_H_

namespace tickplan {

/// Makes a new empty file from `pattern` (a path ending in "XXXXXX", which
/// is replaced in place) and records it for removal; its descriptor, or -1
/// with errno set. `slot` receives the record's number.
int make_temp_file(char* pattern, int& slot);

/// Forgets the record: the file was renamed into place or removed.
void forget_temp_file(int slot);

/// Removes every recorded file; safe in a signal handler.
void remove_temp_files();

}  // namespace tickplan

#endif  // TICKPLAN_CLI_TEMP_FILES_H_
