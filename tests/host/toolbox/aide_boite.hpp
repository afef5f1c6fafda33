#pragma once
// What the toolbox tests share: media made by the real ffmpeg, a probe of their duration,
// and a bounded wait for a file that a running job writes.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tools/aide_outils.hpp"
#include "tools/sondes.hpp"

namespace boite {

namespace fs = std::filesystem;

// ffmpeg's arguments before the output: a lavfi source, its encoders. Empty when made.
inline std::string generer(const std::vector<std::string>& entree, const fs::path& sortie) {
  std::vector<std::string> a{"-v", "error", "-y"};
  a.insert(a.end(), entree.begin(), entree.end());
  a.push_back(sortie.string());
  auto g = aide::executer(executer_capture(chemin_ffmpeg(), a, EnvironnementEnfant::herite));
  if (!g) return "ffmpeg ne demarre pas";
  return g->code == 0 ? std::string() : g->erreur;
}

// `secondes` of 320x240 video with a keyframe each second, and sound.
inline std::string video(const fs::path& sortie, int secondes, const std::string& debit = "800k") {
  const std::string d = std::to_string(secondes);
  return generer({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=" + d, "-f", "lavfi", "-i",
                  "sine=frequency=440:duration=" + d, "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-b:v",
                  debit, "-c:a", "aac", "-b:a", "96k"},
                 sortie);
}

inline double duree(const fs::path& chemin) { return aide::executer(duree_ffprobe(chemin.string())).value_or(-1); }

// Until the file exists; false after a generous bound (a guard against a hang).
inline bool attendre_fichier(const fs::path& chemin) {
  for (int i = 0; i < 600; ++i) {
    if (fs::exists(chemin)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace boite
