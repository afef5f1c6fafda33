/*
 * Hands the process arguments to `run` and returns its result as the exit status.
 */
#include "shell/lancement.hpp"

int main(int argc, char** argv) { return run(argc, argv); }
