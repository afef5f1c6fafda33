/*
 * Gives a test its own folder tree and puts the environment back when the object is destroyed. The
 * variables belong to the whole process, so two such objects must be destroyed in the reverse
 * order of their creation.
 */
#pragma once
// A fresh folder that HOME, XDG_DATA_HOME and TMPDIR point into for one test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Reads raw bytes. A file that cannot be opened gives an empty string, not an error.
inline std::string lire_fichier_test(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "raduveva-test-XXXXXX").string();
    racine_ = ::mkdtemp(modele.data());
    for (auto [var, sous] : {std::pair{"HOME", "home"}, {"XDG_DATA_HOME", "data"}, {"TMPDIR", "tmp"}}) {
      std::filesystem::create_directories(racine_ / sous);
      // The old value is saved before setenv replaces it; nullopt records that the variable was
      // unset, so the destructor removes it instead of setting it empty.
      if (const char* v = std::getenv(var)) anciens_.emplace_back(var, v);
      else anciens_.emplace_back(var, std::nullopt);
      ::setenv(var, (racine_ / sous).c_str(), 1);
    }
  }
  ~DossierTemporaire() {
    for (auto& [var, v] : anciens_) v ? ::setenv(var.c_str(), v->c_str(), 1) : ::unsetenv(var.c_str());
    std::error_code e;
    std::filesystem::remove_all(racine_, e);
  }
  const std::filesystem::path& racine() const { return racine_; }
  std::filesystem::path home() const { return racine_ / "home"; }
  std::filesystem::path ecrire(const std::string& nom, const std::string& contenu = "") const {
    auto p = home() / nom;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contenu;
    return p;
  }

 private:
  std::filesystem::path racine_;
  std::vector<std::pair<std::string, std::optional<std::string>>> anciens_;
};
