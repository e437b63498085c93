// The same option text gets the same refusal in every companion, saying
// what was given and what is allowed; with status 2, as every usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/capture.h"
#include "analyze/program.h"
#include "gen/program.h"
#include "sweep/program.h"
#include "trace/trace.h"

namespace {

using tickplan::testing::run_capturing;

// The table holds a plain function pointer, whose type must match exactly: run_trace takes `const
// char* const*`, so its address would not convert to the `char**` signature. A call does convert
// the argument, which is all this wrapper adds; sweep_program and gen_program go into the table
// directly.
int trace_entry(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return tickplan::run_trace(argc, argv, out, err);
}

// One command line and the refusal expected from it. The cases are brace-initialised by position,
// so a new or moved field means changing every entry of the table.
struct refusal_case {
  const char* program;
  int (*entry)(int, char**, std::FILE*, std::FILE*);
  // Without the program's name, which is handed to run_capturing separately.
  std::vector<std::string> args;
  // Held without its newline, since the test cuts the captured text there.
  std::string first_line;  ///< of standard error
};

// A task-set path for the tickplan-trace cases, so that the option under test is what gets refused
// rather than a missing file. trace() reads the file only after the command line has been
// accepted.
const std::string EXAMPLE = std::string(TICKPLAN_EXAMPLES) + "/example.tp";

class OptionRefusal : public ::testing::TestWithParam<refusal_case> {};

// Runs one case through its entry point and compares status, first error line and output. Text
// after the first newline is not compared; with no newline at all, find gives npos and substr
// keeps the whole text.
TEST_P(OptionRefusal, SaysWhatWasGivenAndWhatIsAllowed) {
  const refusal_case& c = GetParam();
  tickplan::testing::captured_program run =
      run_capturing(c.program, c.args, SIZE_MAX, c.entry);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_line);
  // A refused command line must leave standard output empty, so a program reading it through a
  // pipe gets no stray text.
  EXPECT_EQ(run.out, "");
}

// Messages are compared in full, so changing a limit or its wording in a program means changing
// its entry here. The number 1e-400 lies below the smallest double, about 4.9e-324, and rounds to
// 0, hence "above 0"; 0x10 checks that hexadecimal is refused, not read as 16 or cut to 0. An
// empty value is quoted as "" to stay visible. Test names end in the case's index, so an entry
// inserted midway renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Companions, OptionRefusal,
    ::testing::Values(
        refusal_case{
            "tickplan-sweep",
            tickplan::sweep_program,
            {"-n", "2", "--sets", "0"},
            "tickplan-sweep: --sets 0: expected a whole number from 1 to 10995116"},
        refusal_case{
            "tickplan-sweep",
            tickplan::sweep_program,
            {"-n", "2", "--sets", "0x10"},
            "tickplan-sweep: --sets 0x10: expected a whole number from 1 to 10995116"},
        refusal_case{
            "tickplan-sweep",
            tickplan::sweep_program,
            {"-n", "2", "--seed", "0x10"},
            "tickplan-sweep: --seed 0x10: expected a whole number from 0 to 18446744073709551615"},
        refusal_case{
            "tickplan-sweep",
            tickplan::sweep_program,
            {"-n", "2", "--threads", "-1"},
            "tickplan-sweep: --threads -1: expected a whole number from 1 to 1024"},
        refusal_case{
            "tickplan-sweep",
            tickplan::sweep_program,
            {"-n", "2", "--from", "1e-400"},
            "tickplan-sweep: --from 1e-400: expected a utilisation above 0"},
        refusal_case{"tickplan-sweep",
                     tickplan::sweep_program,
                     {"-n", "2", "--step", "inf"},
                     "tickplan-sweep: --step inf: expected a step above 0"},
        refusal_case{"tickplan-sweep",
                     tickplan::sweep_program,
                     {"-n", "2", "--out", ""},
                     "tickplan-sweep: --out \"\": expected a directory name"},
        refusal_case{
            "tickplan-sweep",
            tickplan::sweep_program,
            {"merge", "--out", "", "x"},
            "tickplan-sweep merge: --out \"\": expected a directory name"},
        refusal_case{
            "tickplan-gen",
            tickplan::gen_program,
            {"-n", "2", "-u", "1", "--index", "-1"},
            "tickplan-gen: --index -1: expected a whole number from 1 to 999999"},
        refusal_case{
            "tickplan-gen",
            tickplan::gen_program,
            {"-n", "2", "-u", "1", "--count", "-1"},
            "tickplan-gen: --count -1: expected a whole number from 1 to 999999"},
        refusal_case{
            "tickplan-gen",
            tickplan::gen_program,
            {"-n", "2", "-u", "1e-400"},
            "tickplan-gen: -u 1e-400: expected a utilisation above 0 and at most -n"},
        refusal_case{
            "tickplan-gen",
            tickplan::gen_program,
            {"-n", "0x2", "-u", "1"},
            "tickplan-gen: -n 0x2: expected a whole number from 1 to 24"},
        refusal_case{
            "tickplan-gen",
            tickplan::gen_program,
            {"-n", "2", "-u", "1", "--seed", "0x10"},
            "tickplan-gen: --seed 0x10: expected a whole number from 0 to 18446744073709551615"},
        refusal_case{"tickplan-gen",
                     tickplan::gen_program,
                     {"-n", "2", "-u", "1", "--out", ""},
                     "tickplan-gen: --out \"\": expected a directory name"},
        refusal_case{
            "tickplan-trace",
            trace_entry,
            {"-r", EXAMPLE, "-o", ""},
            "tickplan-trace: -o \"\": expected a file name, or - for standard output"},
        refusal_case{
            "tickplan-trace",
            trace_entry,
            {"-r", EXAMPLE, "--width", "0x100"},
            "tickplan-trace: --width 0x100: expected a whole number from 100 to 100000"},
        refusal_case{
            "tickplan-trace",
            trace_entry,
            {"-r", EXAMPLE, "--from", "-1"},
            "tickplan-trace: --from -1: expected a whole number from 0 to 4611686018427387903"}));

}  // namespace
