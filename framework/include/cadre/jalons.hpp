#pragma once
// Start-up milestones: with a file named, each milestone appends one line to it, the
// milliseconds since the process began and the step's name. Off, a milestone costs a load.
#include <string_view>

namespace cadre {

// Names the file (nothing or "" leaves them off). Call once, before any other thread runs.
void activer_jalons(const char* fichier);
void jalon(std::string_view etape);
bool jalons_actifs();

}  // namespace cadre
