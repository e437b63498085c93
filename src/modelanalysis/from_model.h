// A model's tasks as the analysis's task records: the edge between the
// model file and the analysis.
#ifndef TICKPLAN_MODELANALYSIS_FROM_MODEL_H_
#define TICKPLAN_MODELANALYSIS_FROM_MODEL_H_

#include <vector>

#include "model/model.h"
#include "modelanalysis/rt_task.h"

namespace tickplan {

/// The tasks of `m` in file order: C is the WCET (the worst case of any
/// drawn execution time), T the period or least gap, J and B as given.
std::vector<rt_task> analysis_tasks(const model& m);

/// How the model orders equal periods and deadlines.
equal_keys ties_of(const model& m);

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_FROM_MODEL_H_
