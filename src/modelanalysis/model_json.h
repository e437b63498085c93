// The analysis of a model as JSON, for programs.
#ifndef TICKPLAN_MODELANALYSIS_MODEL_JSON_H_
#define TICKPLAN_MODELANALYSIS_MODEL_JSON_H_

#include <string>

#include "model/model.h"
#include "modelanalysis/model_verdicts.h"

namespace tickplan {

/// The whole analysis as a JSON document ending in a newline.
std::string model_json(const model& m, const model_analysis& a);

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_MODEL_JSON_H_
