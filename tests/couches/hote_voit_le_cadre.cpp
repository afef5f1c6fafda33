// Must not compile: the shell sees every subsystem and the framework, yet not the
// framework's own headers.
#include "interne.hpp"
