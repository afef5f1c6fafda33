/*
 * Reads a whole file into a string with read(2) and hands back either the bytes or an errno value.
 * One loop serves the bounded and the unbounded reader: a limit brings in the checks on type and
 * size, its absence takes whatever opens and can be read. The last function turns the errno into
 * text.
 */
#include "common/lecture_fichier.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/texte.hpp"

namespace {

// `taille_max` set: regular files only, bounded, opened without blocking.
LectureFichier lire(const std::filesystem::path& chemin, std::optional<std::uint64_t> taille_max) {
  int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | (taille_max ? O_NONBLOCK : 0));
  if (fd < 0) return {std::nullopt, errno};
  // The cause comes in by value, so errno is already copied when close may change it.
  auto echec = [fd](int cause) {
    ::close(fd);
    return LectureFichier{std::nullopt, cause};
  };
  std::string contenu;
  struct stat st;
  const bool connu = ::fstat(fd, &st) == 0;
  if (taille_max) {
    if (!connu) return echec(errno);
    if (S_ISDIR(st.st_mode)) return echec(EISDIR);
    if (!S_ISREG(st.st_mode)) return echec(EINVAL);
    if (static_cast<std::uint64_t>(st.st_size) > *taille_max) return echec(EFBIG);
  }
  // The size is only a hint for the allocation: a /proc file reports 0 bytes, and the loop still
  // reads until read returns 0.
  if (connu && st.st_size > 0) contenu.reserve(static_cast<std::size_t>(st.st_size));
  char tampon[65536];
  for (;;) {
    ssize_t n = ::read(fd, tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return echec(errno);
    if (n == 0) break;
    contenu.append(tampon, static_cast<std::size_t>(n));
    // Grown since the fstat.
    if (taille_max && contenu.size() > *taille_max) return echec(EFBIG);
  }
  ::close(fd);
  return {std::move(contenu), 0};
}

}  // namespace

LectureFichier lire_fichier(const std::filesystem::path& chemin) { return lire(chemin, std::nullopt); }

LectureFichier lire_fichier_regulier(const std::filesystem::path& chemin, std::uint64_t taille_max) {
  return lire(chemin, taille_max);
}

Resultat<std::string> lire_fichier_entier(const std::filesystem::path& chemin) {
  auto lu = lire_fichier(chemin);
  if (!lu.contenu) return erreur(texte_erreur_systeme(lu.cause));
  return std::move(*lu.contenu);
}
