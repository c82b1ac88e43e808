#pragma once
// One job of mp4box, as one command line gives it: parsed, carried out, and told in the exit status.

#include <string>
#include <vector>

// Runs the job of the arguments (without the program name); failures go to stderr. Returns the exit
// status: 0 done, 1 failed, 2 bad command line.
int runJob(const std::vector<std::string> &args);
