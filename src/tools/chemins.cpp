#include "tools/chemins.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "common/lecture_fichier.hpp"
#include "common/texte.hpp"

namespace fs = std::filesystem;

fs::path dossier_bin() {
  std::error_code ec;
  if (const char* force = std::getenv("VANTELOR_DOSSIER_BIN"); force && *force) return fs::absolute(force, ec);
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return fs::absolute("bin", ec);
  return exe.parent_path() / "bin";
}

fs::path chemin_ffmpeg() { return dossier_bin() / "ffmpeg"; }
fs::path chemin_yt_dlp() { return dossier_bin() / "yt-dlp"; }
fs::path chemin_ffprobe() { return dossier_bin() / "ffprobe"; }

std::string texte_chemin(const fs::path& chemin) { return decoder_utf8_tolerant(chemin.native()); }

std::vector<std::string> arguments_deno() {
  return {"--js-runtimes", "deno:" + texte_chemin(dossier_bin() / "deno")};
}

namespace {
fs::path dossier_temporaire() {
  std::error_code ec;
  fs::path t = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : fs::absolute(t, ec);
}

// In the shared temporary folder a name carries the account's number: each account has
// its own folders, and one account's never stand in another's way.
fs::path dossier_temporaire_du_compte(std::string_view nom) {
  return dossier_temporaire() / (std::string(nom) + "-" + std::to_string(::geteuid()));
}

// $XDG_RUNTIME_DIR when it is an absolute path to a real folder of this account that it
// alone may enter and write to; none otherwise.
std::optional<fs::path> dossier_execution() {
  const char* d = std::getenv("XDG_RUNTIME_DIR");
  if (!d || *d != '/') return std::nullopt;
  struct stat s {};
  if (::lstat(d, &s) != 0 || !S_ISDIR(s.st_mode) || s.st_uid != ::geteuid() || (s.st_mode & 077) != 0)
    return std::nullopt;
  if (::access(d, W_OK | X_OK) != 0) return std::nullopt;
  return fs::path(d);
}

// The small files' folders: the account's run-time folder when it has one, else the
// temporary folder.
fs::path dossier_court(std::string_view nom) {
  if (auto d = dossier_execution()) return *d / nom;
  return dossier_temporaire_du_compte(nom);
}
}  // namespace

// The cut folder holds whole videos: the run-time folder is a small memory-backed one.
fs::path dossier_decoupe() { return dossier_temporaire_du_compte(NOM_DOSSIER_DECOUPE); }
fs::path dossier_impressions() { return dossier_court(NOM_DOSSIER_IMPRESSIONS); }
fs::path dossier_travail() { return dossier_court(NOM_DOSSIER_TRAVAIL); }
fs::path fichier_impression(std::uint64_t id) { return dossier_impressions() / (std::to_string(id) + ".txt"); }
fs::path fichier_impression_hote(std::uint64_t numero) {
  return dossier_impressions() / ("hote-" + std::to_string(numero) + ".txt");
}

Resultat<fs::path> preparer_dossier_prive(const fs::path& dossier) {
  if (::mkdir(dossier.c_str(), 0700) == 0) return dossier;
  if (errno != EEXIST) return erreur(texte_erreur_systeme(errno));
  struct stat s {};
  if (::lstat(dossier.c_str(), &s) != 0) return erreur(texte_erreur_systeme(errno));
  if (S_ISLNK(s.st_mode)) return erreur(texte_chemin(dossier) + " est un lien");
  if (!S_ISDIR(s.st_mode)) return erreur(texte_chemin(dossier) + " n'est pas un dossier");
  if (s.st_uid != ::geteuid()) return erreur(texte_chemin(dossier) + " appartient a un autre compte");
  if ((s.st_mode & 0777) != 0700) ::chmod(dossier.c_str(), 0700);
  return dossier;
}

std::optional<std::string> lire_fichier_impression(const fs::path& chemin) {
  auto lu = lire_fichier_entier(chemin);
  if (!lu) return std::nullopt;
  std::string contenu = std::move(*lu);
  if (!est_utf8_valide(contenu)) return std::nullopt;
  std::error_code ec;
  fs::remove(chemin, ec);
  std::string_view reste = contenu;
  while (!reste.empty()) {
    auto fin = reste.find('\n');
    std::string_view ligne = rogner(reste.substr(0, fin));
    if (!ligne.empty()) return std::string(ligne);
    if (fin == std::string_view::npos) break;
    reste.remove_prefix(fin + 1);
  }
  return std::nullopt;
}
