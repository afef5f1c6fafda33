/*
 * Walks a folder tree with a stack of its own and appends each media file found, with its size and
 * time when they can be read. `lister` reads one folder into elements; the walk takes them in
 * order, adding files to the list and pushing a level for each folder. The device and inode kept
 * in every level stop links from looping the walk.
 */
#include "library/parcours.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "common/extensions_media.hpp"
#include "library/fichier_media.hpp"

namespace fs = std::filesystem;

namespace {

// `dev` and `ino` are filled only for folders, `empreinte` only for files.
struct Element {
  std::string nom;
  bool dossier = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::optional<Empreinte> empreinte;
};

// One folder at a time is open: its entries are read whole, then the walk descends. Deep
// trees cost heap, not stack or descriptors.
struct Niveau {
  std::string chemin;
  dev_t dev;
  ino_t ino;
  std::vector<Element> elements;
  std::size_t suivant = 0;
};

// "/m" and "a.mp3" give "/m/a.mp3"; "/" gives "/a.mp3", with no doubled slash.
std::string joindre(const std::string& dossier, const std::string& nom) {
  std::string p;
  p.reserve(dossier.size() + 1 + nom.size());
  p = dossier;
  if (!p.empty() && p.back() != '/') p += '/';
  p += nom;
  return p;
}

std::vector<Element> lister(const std::string& chemin) {
  std::vector<Element> elements;
  int fd = open(chemin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return elements;
  // On success the stream owns `fd`, and closedir closes it; only a failure here leaves it to be
  // closed by hand.
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return elements;
  }
  while (dirent* e = readdir(d)) {
    std::string_view nom = e->d_name;
    if (nom == "." || nom == "..") continue;
    struct stat st;
    unsigned char type = e->d_type;
    if (type == DT_REG) {
      // Tested before the stat, so other files cost no system call.
      if (!est_extension_media(fs::path(nom))) continue;
      Element el{std::string(nom), false, 0, 0, std::nullopt};
      // When this fails the file is still listed, without a fingerprint.
      if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) el.empreinte = empreinte_stat(st);
      elements.push_back(std::move(el));
      continue;
    }
    // Some file systems report DT_UNKNOWN, and a link says nothing of its target: both need the
    // stat below, which follows links.
    if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) continue;
    if (fstatat(fd, e->d_name, &st, 0) != 0) continue;  // a broken link is nothing to play
    if (S_ISDIR(st.st_mode)) {
      elements.push_back(Element{std::string(nom), true, st.st_dev, st.st_ino, std::nullopt});
    } else if (S_ISREG(st.st_mode) && est_extension_media(fs::path(nom))) {
      elements.push_back(Element{std::string(nom), false, 0, 0, empreinte_stat(st)});
    }
  }
  closedir(d);
  return elements;
}

}  // namespace

std::optional<Empreinte> empreinte_stat(const struct stat& st) {
  auto mtime = secondes_depuis_1970(st.st_mtim);
  if (!mtime) return std::nullopt;
  return Empreinte{static_cast<std::uint64_t>(st.st_size), *mtime};
}

std::optional<Empreinte> empreinte_fichier(const fs::path& chemin) {
  struct stat st;
  if (stat(chemin.c_str(), &st) != 0) return std::nullopt;
  return empreinte_stat(st);
}

void parcourir_dossier_media(const fs::path& dossier, std::vector<FichierTrouve>& liste) {
  struct stat st;
  if (stat(dossier.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  std::vector<Niveau> pile;
  pile.push_back(Niveau{dossier.string(), st.st_dev, st.st_ino, lister(dossier.string())});
  while (!pile.empty()) {
    Niveau& niveau = pile.back();
    if (niveau.suivant == niveau.elements.size()) {
      pile.pop_back();
      continue;
    }
    // The index moves on before any descent, so the walk resumes at the next sibling once the
    // child level is popped.
    Element& el = niveau.elements[niveau.suivant++];
    std::string chemin = joindre(niveau.chemin, el.nom);
    if (!el.dossier) {
      liste.push_back(FichierTrouve{fs::path(std::move(chemin)), el.empreinte});
      continue;
    }
    // Only the folders now on the stack count: one reached through two separate links is walked
    // twice, under two paths.
    bool ancetre = std::any_of(pile.begin(), pile.end(), [&](const Niveau& n) { return n.dev == el.dev && n.ino == el.ino; });
    if (ancetre) continue;
    auto elements = lister(chemin);
    // Must come last: the push may move the levels and leave `niveau` dangling.
    pile.push_back(Niveau{std::move(chemin), el.dev, el.ino, std::move(elements)});
  }
}
