#pragma once
#include <string>
#include <vector>

// The process from its entry to the end of the event loop; answers the exit status.
int run(int argc, char** argv);
