// Stands for GMP's <gmpxx.h> in the WebAssembly build: the same names, from
// small_gmp, so that the analysis compiles from its one source.
#ifndef TICKPLAN_WEB_GMP_GMPXX_H_
#define TICKPLAN_WEB_GMP_GMPXX_H_

#include "small_gmp.h"

using small_gmp::mpq_class;
using small_gmp::mpz_class;
using small_gmp::mpz_fdiv_q;

#endif  // TICKPLAN_WEB_GMP_GMPXX_H_
