#include "sweep/merge.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>

#include "numtext/numtext.h"
#include "sweep/acceptance.h"
#include "sweep/digest.h"
#include "sweep/options.h"
#include "sweep/output.h"
#include "sweep/per_set.h"

namespace tickplan {

namespace {

constexpr const char* OPENING = "# tickplan-sweep ";
// Longer than any line a sweep writes: a longer one is refused before it
// is read whole.
constexpr std::size_t LONGEST_LINE = 4096;

// What reading one line gave.
enum class line_read { line, end, too_long };

// Reads the next line, at most LONGEST_LINE characters, without its
// newline; a last line without one counts as a line.
line_read next_line(std::istream& in, std::string& line) {
  line.clear();
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    if (c == '\n') return line_read::line;
    if (line.size() == LONGEST_LINE) return line_read::too_long;
    line += static_cast<char>(c);
  }
  return line.empty() ? line_read::end : line_read::line;
}

// One shard's file, read and checked.
struct shard_file {
  std::string path;
  sweep_plan plan;
  std::vector<std::string> rows;  ///< the row lines, in order
};

// The plan that an opening line describes, or none after a message.
std::optional<sweep_plan> plan_of(const std::string& line,
                                  const std::string& path, std::FILE* err) {
  std::string head = OPENING;
  if (line.compare(0, head.size(), head) != 0) {
    std::fprintf(err,
                 "tickplan-sweep merge: %s: not the per-set.csv of a sweep\n",
                 path.c_str());
    return std::nullopt;
  }
  CLI::App app;
  sweep_plan plan;
  sweep_flags flags;
  add_plan_options(app, plan, flags);
  try {
    app.parse(line.substr(head.size()), false);
  } catch (const CLI::ParseError& e) {
    std::fprintf(
        err, "tickplan-sweep merge: %s: the sweep's options do not read: %s\n",
        path.c_str(), e.what());
    return std::nullopt;
  }
  if (!finish_plan_options(flags, plan, err)) return std::nullopt;
  return plan;
}

// Reads the rows of one shard and checks each against the sweep: its point
// and index come next in the shard's order, its seed is the one the sweep
// derives, and the line is written as the sweep writes it. Then the closing
// line must count them all. False after a message.
bool read_rows(std::ifstream& in, shard_file& shard, line_digest& digest,
               std::FILE* err) {
  const sweep_plan& plan = shard.plan;
  std::vector<double> points = sweep_points(plan);
  std::map<std::string, uint64_t> point_number;
  for (std::size_t p = 0; p < points.size(); ++p)
    point_number[shortest_text(points[p])] = p;
  uint64_t expected = shard_sets(plan, points.size());
  std::string line;
  uint64_t line_number = 2;
  for (line_read got; (got = next_line(in, line)) != line_read::end;) {
    ++line_number;
    if (got == line_read::too_long) {
      std::fprintf(
          err,
          "tickplan-sweep merge: %s line %llu: longer than %zu characters, not a line of per-set.csv\n",
          shard.path.c_str(), static_cast<unsigned long long>(line_number),
          LONGEST_LINE);
      return false;
    }
    if (std::optional<closing> end = parse_closing_line(line)) {
      if (end->count != shard.rows.size() || end->count != expected) {
        std::fprintf(
            err,
            "tickplan-sweep merge: %s: counts %llu sets where shard %llu/%llu has %llu\n",
            shard.path.c_str(), static_cast<unsigned long long>(end->count),
            static_cast<unsigned long long>(plan.shard.index),
            static_cast<unsigned long long>(plan.shard.count),
            static_cast<unsigned long long>(expected));
        return false;
      }
      if (end->digest != digest.hex()) {
        std::fprintf(
            err,
            "tickplan-sweep merge: %s line %llu: the digest of the lines before does not match the closing line's; the file was changed after the sweep wrote it\n",
            shard.path.c_str(), static_cast<unsigned long long>(line_number));
        return false;
      }
      if (next_line(in, line) != line_read::end) {
        std::fprintf(
            err,
            "tickplan-sweep merge: %s line %llu: text after the closing line\n",
            shard.path.c_str(),
            static_cast<unsigned long long>(line_number + 1));
        return false;
      }
      return true;
    }
    std::optional<set_row> row = parse_row_line(line);
    uint64_t global = plan.shard.index + shard.rows.size() * plan.shard.count;
    bool fits = row && point_number.count(shortest_text(row->utilisation)) > 0;
    if (fits) {
      row->point = point_number[shortest_text(row->utilisation)];
      fits = row->index >= 1 && row->index <= plan.sets &&
             row->point * plan.sets + row->index - 1 == global &&
             row->seed == sweep_set_seed(plan.seed, point_key(row->utilisation),
                                         row->index) &&
             row->n == plan.shape.n && row_line(*row) == line;
    }
    if (!fits) {
      std::fprintf(
          err,
          "tickplan-sweep merge: %s line %llu: not the next set of shard %llu/%llu\n",
          shard.path.c_str(), static_cast<unsigned long long>(line_number),
          static_cast<unsigned long long>(plan.shard.index),
          static_cast<unsigned long long>(plan.shard.count));
      return false;
    }
    digest.add_line(line);
    shard.rows.push_back(line);
  }
  std::fprintf(
      err,
      "tickplan-sweep merge: %s: incomplete: %llu of %llu sets and no closing line\n",
      shard.path.c_str(), static_cast<unsigned long long>(shard.rows.size()),
      static_cast<unsigned long long>(expected));
  return false;
}

// Reads and checks DIR/per-set.csv; none after a message.
std::optional<shard_file> read_shard(const std::string& dir, std::FILE* err) {
  shard_file shard;
  shard.path = (std::filesystem::path(dir) / "per-set.csv").string();
  std::ifstream in(shard.path, std::ios::binary);
  // The stream's own record may be what could not be had.
  if (!in && errno == ENOMEM) throw std::bad_alloc();
  if (!in) {
    std::fprintf(err, "tickplan-sweep merge: %s: cannot be read\n",
                 shard.path.c_str());
    return std::nullopt;
  }
  std::string opening, columns;
  if (next_line(in, opening) != line_read::line) opening.clear();
  std::optional<sweep_plan> plan = plan_of(opening, shard.path, err);
  if (!plan) return std::nullopt;
  shard.plan = *plan;
  if (next_line(in, columns) != line_read::line || columns != column_line()) {
    std::fprintf(
        err,
        "tickplan-sweep merge: %s line 2: not the column names of per-set.csv\n",
        shard.path.c_str());
    return std::nullopt;
  }
  line_digest digest;
  digest.add_line(opening);
  digest.add_line(columns);
  if (!read_rows(in, shard, digest, err)) return std::nullopt;
  return shard;
}

// The shards in order of their index; none after a message when they are
// not exactly the shards of one sweep.
std::optional<std::vector<shard_file>> order_shards(
    std::vector<shard_file> files, std::FILE* err) {
  const shard_file& first = files.front();
  for (const shard_file& f : files) {
    if (describe_sweep(f.plan) != describe_sweep(first.plan) ||
        f.plan.shard.count != first.plan.shard.count) {
      std::fprintf(
          err, "tickplan-sweep merge: %s and %s come from different sweeps\n",
          first.path.c_str(), f.path.c_str());
      return std::nullopt;
    }
  }
  // The count comes from a file, so it is never taken as a size: with more
  // shards than files, one of the first files + 1 shards must be missing.
  uint64_t count = first.plan.shard.count;
  constexpr std::size_t NONE = SIZE_MAX;
  std::vector<std::size_t> slots(std::min<uint64_t>(count, files.size() + 1),
                                 NONE);
  for (std::size_t k = 0; k < files.size(); ++k) {
    uint64_t index = files[k].plan.shard.index;
    if (index >= slots.size()) continue;
    if (slots[index] != NONE) {
      std::fprintf(
          err,
          "tickplan-sweep merge: shard %llu/%llu is given twice: %s and %s\n",
          static_cast<unsigned long long>(index),
          static_cast<unsigned long long>(count),
          files[slots[index]].path.c_str(), files[k].path.c_str());
      return std::nullopt;
    }
    slots[index] = k;
  }
  std::vector<shard_file> ordered;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] == NONE) {
      std::fprintf(err, "tickplan-sweep merge: shard %zu/%llu is missing\n", i,
                   static_cast<unsigned long long>(count));
      return std::nullopt;
    }
    ordered.push_back(std::move(files[slots[i]]));
  }
  return ordered;
}

// Whether `out_dir` is one of the shards' directories, whose per-set.csv
// the merge would replace.
bool out_is_an_input(const std::vector<std::string>& dirs,
                     const std::string& out_dir) {
  std::error_code failed;
  for (const std::string& dir : dirs) {
    if (std::filesystem::equivalent(dir, out_dir, failed)) return true;
  }
  return false;
}

}  // namespace

int merge_shards(const std::vector<std::string>& dirs,
                 const std::string& out_dir, std::FILE* err) {
  if (out_is_an_input(dirs, out_dir)) {
    std::fprintf(
        err,
        "tickplan-sweep merge: --out %s is one of the shards' directories; choose another, so that the shard stays as it is\n",
        out_dir.c_str());
    return 2;
  }
  std::vector<shard_file> files;
  for (const std::string& dir : dirs) {
    std::optional<shard_file> shard = read_shard(dir, err);
    if (!shard) return 1;
    files.push_back(std::move(*shard));
  }
  std::optional<std::vector<shard_file>> shards =
      order_shards(std::move(files), err);
  if (!shards) return 1;

  sweep_plan whole = shards->front().plan;
  whole.shard = {};
  std::vector<double> points = sweep_points(whole);
  acceptance_tally tally = empty_tally(whole);
  uint64_t total = total_sets(whole, points.size());
  line_digest digest;
  std::string text = opening_line(whole) + "\n" + column_line() + "\n";
  digest.add_line(opening_line(whole));
  digest.add_line(column_line());
  uint64_t count = shards->size();
  for (uint64_t global = 0; global < total; ++global) {
    const std::string& line = (*shards)[global % count].rows[global / count];
    set_row row = *parse_row_line(line);
    row.point = global / whole.sets;
    count_row(tally, row);
    text += line + "\n";
    digest.add_line(line);
  }
  text += closing_line(total, digest.hex()) + "\n";
  if (!make_output_dir(out_dir, err)) return 1;
  std::vector<output_file> outputs;
  if (!open_output(out_dir, "per-set.csv", TEMP_NAME, outputs, err)) return 1;
  std::fwrite(text.data(), 1, text.size(), outputs[0].stream());
  bool written =
      add_acceptance(out_dir, whole, tally, TEMP_NAME, outputs, err) &&
      commit_outputs(outputs, err);
  return written ? 0 : 1;
}

}  // namespace tickplan
