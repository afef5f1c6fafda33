#include "common/lecture_fichier.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/texte.hpp"

LectureFichier lire_fichier(const std::filesystem::path& chemin) {
  int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, errno};
  std::string contenu;
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) contenu.reserve(static_cast<std::size_t>(st.st_size));
  char tampon[65536];
  for (;;) {
    ssize_t n = ::read(fd, tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int cause = errno;
      ::close(fd);
      return {std::nullopt, cause};
    }
    if (n == 0) break;
    contenu.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return {std::move(contenu), 0};
}

Resultat<std::string> lire_fichier_entier(const std::filesystem::path& chemin) {
  auto lu = lire_fichier(chemin);
  if (!lu.contenu) return erreur(texte_erreur_systeme(lu.cause));
  return std::move(*lu.contenu);
}
