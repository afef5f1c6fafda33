// The local files both roads serve: opened first, then checked on the descriptor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dossier_temporaire.hpp"
#include "interne.hpp"

namespace fs = std::filesystem;

namespace {

// Reads from offset 0 with pread, which leaves the descriptor's own position alone. The 64-byte
// buffer is larger than the expected text, so surplus content would show in the comparison, and a
// failed read gives an empty string.
std::string lire(int fd) {
  std::string r(64, '\0');
  const ssize_t n = ::pread(fd, r.data(), r.size(), 0);
  r.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return r;
}

}  // namespace

// Regular files by absolute path, links followed; a FIFO neither blocks nor opens.
TEST(FichierLocal, seuls_les_fichiers_reguliers) {
  DossierTemporaire d;
  const fs::path f = d.ecrire("clip local.mp4", "dix octets"), tube = d.home() / "tube", lien = d.home() / "lien";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  fs::create_symlink(f, lien);
  fs::create_directory(d.home() / "dossier");
  struct Cas {
    std::string chemin;
    int statut;
  };
  // The "/x" entry uses a regular file as if it were a directory, and the bare name is relative,
  // so both get 404.
  const Cas cas[] = {
      {f.string(), 200},
      {lien.string(), 200},
      {(d.home() / "dossier").string(), 404},
      {tube.string(), 404},
      {"/dev/null", 404},
      {(d.home() / "absent").string(), 404},
      {(f.string() + "/x"), 404},
      {"clip local.mp4", 404},
      {"", 404},
  };
  for (const auto& c : cas) {
    const cadre::FichierLocal r = cadre::ouvrir_fichier_local(c.chemin);
    EXPECT_EQ(r.statut, c.statut) << c.chemin;
    // A descriptor comes with status 200 and with no other.
    EXPECT_EQ(r.fd >= 0, c.statut == 200) << c.chemin;
    if (r.fd >= 0) {
      EXPECT_EQ(r.taille, 10u);
      EXPECT_EQ(lire(r.fd), "dix octets");
    }
  }
}
