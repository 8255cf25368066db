// python/survey.h - survey(lb, ub, threads, list): the program's scan from
// Python, with its JSON summary as a dict.
#ifndef QUORVEL_PYTHON_SURVEY_H
#define QUORVEL_PYTHON_SURVEY_H

#include <pybind11/pybind11.h>

namespace quorvel {

// Surveys [objLb, objUb] as the program does with --json, with iThreads
// workers (1: the scan in one thread; 0: one per available core), and
// returns the summary's JSON object as a dict; with bList also the list's
// rows under "list", as tuples (n, fermat2, mr2, ls, sls, xsl3, bpsw,
// sbpsw) of an int and seven bools.  objTests, None or a list of the
// catalogue's keys, chooses the battery as --tests does (the rows then hold
// a bool per chosen test); a key it does not know raises ValueError.  With
// objCandidates (a path, or an iterable of ints or decimal texts) and no
// bounds it surveys that list as --candidates does.  The scan runs without
// the interpreter's lock.  objProgress, unless None, is called on the
// calling thread with (share done, counts so far, seconds) at most every
// 0.1 s while chunks are merged, and once at the end; an exception it raises
// ends the scan and goes on to the caller.  Ctrl-C ends the scan with
// SurveyInterrupted, a KeyboardInterrupt whose .summary is the summary of
// the part surveyed.
pybind11::dict objSurvey(pybind11::handle objLb, pybind11::handle objUb, int iThreads, bool bList,
                         pybind11::handle objTests, pybind11::handle objCandidates,
                         pybind11::handle objProgress);

// Adds the class SurveyInterrupted to the module.
void vAddSurveyInterrupted(pybind11::module_& m);

}  // namespace quorvel

#endif
