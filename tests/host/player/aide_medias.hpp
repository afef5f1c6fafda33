#pragma once
// Media made by the real ffmpeg (lavfi sources) for the player's and toolbox's tests.
#include <string>
#include <vector>

#include "tools/aide_outils.hpp"

namespace aide {

// Runs the tool folder's ffmpeg quietly with `arguments` then `sortie`; empty when it
// succeeded, else its complaint.
inline std::string generer(const std::vector<std::string>& arguments, const fs::path& sortie) {
  std::vector<std::string> a{"-v", "error", "-y"};
  a.insert(a.end(), arguments.begin(), arguments.end());
  a.push_back(sortie.string());
  auto g = executer(executer_capture(chemin_ffmpeg(), a, EnvironnementEnfant::herite));
  if (!g) return "ffmpeg ne demarre pas";
  return g->code == 0 ? std::string() : g->erreur;
}

// `secondes` of 160x120 video with sound.
inline std::string video_test(const fs::path& sortie, double secondes = 2) {
  const std::string d = std::to_string(secondes);
  return generer({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=" + d, "-f", "lavfi", "-i",
                  "sine=frequency=440:duration=" + d, "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac",
                  "-shortest"},
                 sortie);
}

// Points the tool folder elsewhere for the rest of the test (the stubs, or a folder
// without tools).
inline void outils(const fs::path& dossier) { setenv("VANTELOR_DOSSIER_BIN", dossier.c_str(), 1); }

}  // namespace aide
