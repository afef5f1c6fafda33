#include "common/ecriture_atomique.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::filesystem::path chemin_temporaire_json(const std::filesystem::path& cible) {
  auto t = cible;
  t.replace_extension("json.tmp");
  return t;
}

std::optional<EchecEcriture> ecrire_json_atomique(const std::filesystem::path& cible, std::string_view octets) {
  auto tmp = chemin_temporaire_json(cible);
  // The cause is taken before the removal, which may change errno.
  auto echec = [&tmp](EtapeEcriture etape) {
    EchecEcriture e{etape, std::strerror(errno)};
    ::unlink(tmp.c_str());
    return e;
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return EchecEcriture{EtapeEcriture::ecriture, std::strerror(errno)};
  auto echec_ouvert = [&](EtapeEcriture etape) {
    EchecEcriture e{etape, std::strerror(errno)};
    ::close(fd);
    ::unlink(tmp.c_str());
    return e;
  };
  for (std::size_t fait = 0; fait < octets.size();) {
    ssize_t n = ::write(fd, octets.data() + fait, octets.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return echec_ouvert(EtapeEcriture::ecriture);
    fait += static_cast<std::size_t>(n);
  }
  // Without the flush, a rename that reaches the disk before the data leaves an empty
  // target after a power cut.
  if (::fsync(fd) != 0) return echec_ouvert(EtapeEcriture::ecriture);
  if (::close(fd) != 0) return echec(EtapeEcriture::ecriture);
  if (std::rename(tmp.c_str(), cible.c_str()) != 0) return echec(EtapeEcriture::finalisation);
  // The rename itself is durable once the folder is flushed; a failure there changes
  // nothing the caller could act on.
  if (int d = ::open(cible.parent_path().empty() ? "." : cible.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return std::nullopt;
}
