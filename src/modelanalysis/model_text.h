// The analysis of a model as text, for people.
#ifndef TICKPLAN_MODELANALYSIS_MODEL_TEXT_H_
#define TICKPLAN_MODELANALYSIS_MODEL_TEXT_H_

#include <string>

#include "model/model.h"
#include "modelanalysis/model_verdicts.h"

namespace tickplan {

/// The whole analysis as lines of text.
std::string model_text(const model& m, const model_analysis& a);

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_MODEL_TEXT_H_
