// A model written as a model file, TOML or JSON, that the reader reads
// back to the same model.
#ifndef TICKPLAN_MODEL_WRITER_H_
#define TICKPLAN_MODEL_WRITER_H_

#include <string>

#include "model/model.h"
#include "model/reader.h"

namespace tickplan {

/// The first reason the model cannot be written as a model file that
/// reads back (a name that is empty, too long, not UTF-8 or given twice),
/// or "" when it can.
std::string unwritable_reason(const model& m);

/// The model as a file of the format: the top-level keys name, horizon,
/// on_miss, on_doomed and ties always, seed and preemptive where they
/// differ from their defaults; per task name, period and wcet always and
/// every other key where it differs from its default.
/// REQUIRES: unwritable_reason(m) is "".
std::string write_model(const model& m, model_format format);

}  // namespace tickplan

#endif  // TICKPLAN_MODEL_WRITER_H_
