#include "sweep/output.h"

#include <filesystem>

#include "cli/named_file.h"
#include "sweep/chart.h"

namespace tickplan {

std::string chart_title(const sweep_plan& plan) {
  return "Acceptance ratio: n = " + std::to_string(plan.shape.n) + ", " +
         std::to_string(plan.sets) + " sets per point, seed " + std::to_string(plan.seed);
}

bool write_output_file(const std::string& dir, const char* name, const std::string& text,
                       std::FILE* err) {
  std::string path = (std::filesystem::path(dir) / name).string();
  std::string error;
  if (write_named_file(path, text, named_by::program, error)) return true;
  std::fprintf(err, "tickplan-sweep: cannot write %s: %s\n", path.c_str(),
               error.c_str());
  return false;
}

bool write_acceptance(const std::string& dir, const sweep_plan& plan,
                      const acceptance_tally& tally, std::FILE* err) {
  return write_output_file(dir, "acceptance.csv", acceptance_csv(tally), err) &&
         write_output_file(dir, "acceptance.svg", acceptance_svg(tally, chart_title(plan)), err);
}

bool make_output_dir(const std::string& dir, std::FILE* err) {
  std::error_code failed;
  std::filesystem::create_directories(dir, failed);
  if (failed) {
    std::fprintf(err, "tickplan-sweep: cannot make --out %s: %s\n", dir.c_str(), failed.message().c_str());
    return false;
  }
  std::string error;
  if (!check_output_dir(dir, error)) {
    std::fprintf(err, "tickplan-sweep: cannot write into --out %s: %s\n",
                 dir.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace tickplan
