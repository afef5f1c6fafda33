#include "library/tags.hpp"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/rifffile.h>
#include <taglib/aifffile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/tiostream.h>
#include <taglib/xiphcomment.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

#include "common/cle_cache.hpp"
#include "common/donnees.hpp"
#include "common/lecture_fichier.hpp"
#include "library/cache_metadonnees.hpp"
#include "library/metadonnees.hpp"
#include "common/texte.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* PREPARATION_IMPOSSIBLE = "Impossible de preparer les metadonnees de ce fichier";
constexpr const char* POCHETTE_TROP_GRANDE = "Image invalide : image trop volumineuse (16 Mo au plus)";

TagLib::String texte_taglib(std::string_view s) { return TagLib::String(std::string(s), TagLib::String::UTF8); }

// TagLib's setters remove the item when given an empty text.
void definir_champ_tag(TagLib::Tag& tag, void (TagLib::Tag::*champ)(const TagLib::String&), std::string_view valeur) {
  (tag.*champ)(texte_taglib(rogner(valeur)));
}

void definir_textes(TagLib::Tag& tag, const NouveauxTags& t) {
  if (t.titre) definir_champ_tag(tag, &TagLib::Tag::setTitle, *t.titre);
  definir_champ_tag(tag, &TagLib::Tag::setArtist, t.artiste);
  definir_champ_tag(tag, &TagLib::Tag::setAlbum, t.album);
  definir_champ_tag(tag, &TagLib::Tag::setGenre, t.genre);
}

TagLib::ByteVector octets_taglib(const std::string& s) {
  return TagLib::ByteVector(s.data(), static_cast<unsigned int>(s.size()));
}

// The cover change asked for: none, removal, or a replacement with its MIME type.
struct Pochette {
  bool changer = false;
  std::optional<std::string> octets;
  std::string mime;
};

void pochette_id3v2(TagLib::ID3v2::Tag& tag, const Pochette& p) {
  using TagLib::ID3v2::AttachedPictureFrame;
  // A copy of the list: removing frames changes the tag's own.
  const TagLib::ID3v2::FrameList images = tag.frameList("APIC");
  for (auto* f : images) {
    auto* image = dynamic_cast<AttachedPictureFrame*>(f);
    if (image && image->type() == AttachedPictureFrame::FrontCover) tag.removeFrame(image, true);
  }
  if (!p.octets) return;
  auto* cadre = new AttachedPictureFrame;
  cadre->setType(AttachedPictureFrame::FrontCover);
  cadre->setMimeType(p.mime);
  cadre->setPicture(octets_taglib(*p.octets));
  tag.addFrame(cadre);
}

TagLib::FLAC::Picture* image_flac(const Pochette& p) {
  auto* image = new TagLib::FLAC::Picture;
  image->setType(TagLib::FLAC::Picture::FrontCover);
  image->setMimeType(p.mime);
  image->setData(octets_taglib(*p.octets));
  return image;
}

void pochette_xiph(TagLib::Ogg::XiphComment& tag, const Pochette& p) {
  const auto images = tag.pictureList();
  for (auto* i : images)
    if (i->type() == TagLib::FLAC::Picture::FrontCover) tag.removePicture(i, true);
  if (p.octets) tag.addPicture(image_flac(p));
}

void pochette_flac(TagLib::FLAC::File& fichier, const Pochette& p) {
  const auto images = fichier.pictureList();
  for (auto* i : images)
    if (i->type() == TagLib::FLAC::Picture::FrontCover) fichier.removePicture(i, true);
  if (p.octets) fichier.addPicture(image_flac(p));
}

// MP4 covers carry no picture type: every `covr` entry is a front cover.
void pochette_mp4(TagLib::MP4::Tag& tag, const Pochette& p) {
  tag.removeItem("covr");
  if (!p.octets) return;
  auto format = TagLib::MP4::CoverArt::Unknown;
  if (p.mime == "image/jpeg") format = TagLib::MP4::CoverArt::JPEG;
  else if (p.mime == "image/png") format = TagLib::MP4::CoverArt::PNG;
  else if (p.mime == "image/bmp") format = TagLib::MP4::CoverArt::BMP;
  else if (p.mime == "image/gif") format = TagLib::MP4::CoverArt::GIF;
  TagLib::MP4::CoverArtList liste;
  liste.append(TagLib::MP4::CoverArt(format, octets_taglib(*p.octets)));
  tag.setItem("covr", TagLib::MP4::Item(liste));
}

// The edit itself, in memory, then TagLib's save into `fichier`'s stream. Answers the
// refusal's text when the format's tag cannot be had; `enregistre` gets save()'s answer.
const char* editer(TagLib::File* fichier, const NouveauxTags& tags, const Pochette& pochette, bool* enregistre) {
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(fichier)) {
    auto* tag = mpeg->ID3v2Tag(true);
    if (!tag) return PREPARATION_IMPOSSIBLE;
    definir_textes(*tag, tags);
    if (pochette.changer) pochette_id3v2(*tag, pochette);
    *enregistre = mpeg->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                            TagLib::File::DoNotDuplicate);
  } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(fichier)) {
    auto* tag = flac->xiphComment(true);
    if (!tag) return PREPARATION_IMPOSSIBLE;
    definir_textes(*tag, tags);
    if (pochette.changer) pochette_flac(*flac, pochette);
    *enregistre = flac->save();
  } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(fichier)) {
    auto* tag = mp4->tag();
    if (!tag) return PREPARATION_IMPOSSIBLE;
    definir_textes(*tag, tags);
    if (pochette.changer) pochette_mp4(*tag, pochette);
    *enregistre = mp4->save();
  } else if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(fichier->tag())) {
    // Vorbis, Opus, Speex, Ogg FLAC: the comment block holds the pictures too.
    definir_textes(*xiph, tags);
    if (pochette.changer) pochette_xiph(*xiph, pochette);
    *enregistre = fichier->save();
  } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(fichier)) {
    // A WAV's first ID3v2 tag starts from its INFO list, which was read until then: the
    // fields an edit leaves out (an album's titles) keep what the file showed.
    const bool premier = !wav->hasID3v2Tag();
    auto* tag = wav->ID3v2Tag();
    if (!tag) return PREPARATION_IMPOSSIBLE;
    if (premier && wav->hasInfoTag()) TagLib::Tag::duplicate(wav->InfoTag(), tag, false);
    definir_textes(*tag, tags);
    // Players that read only the INFO list show the same texts. An edit without a title
    // gives it the tag's own, which an earlier edit may have left there alone. A file
    // without the list gets none: nothing there can contradict the ID3v2 tag.
    if (wav->hasInfoTag()) {
      definir_textes(*wav->InfoTag(), tags);
      if (!tags.titre && !tag->title().isEmpty()) wav->InfoTag()->setTitle(tag->title());
    }
    if (pochette.changer) pochette_id3v2(*tag, pochette);
    *enregistre = wav->save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v4);
  } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(fichier)) {
    auto* tag = aiff->tag();
    if (!tag) return PREPARATION_IMPOSSIBLE;
    definir_textes(*tag, tags);
    if (pochette.changer) pochette_id3v2(*tag, pochette);
    *enregistre = aiff->save();
  } else {
    // Other formats: their own tag for the texts; no picture support is known for them.
    auto* tag = fichier->tag();
    if (!tag) return PREPARATION_IMPOSSIBLE;
    if (pochette.changer) return "Pochette non prise en charge pour ce format audio";
    definir_textes(*tag, tags);
    *enregistre = fichier->save();
  }
  return nullptr;
}

// The tag an edit writes, read back to check it: the ID3v2 tag of MPEG and WAV files (the
// generic tag of an MP3 would show its ID3v1 title where the ID3v2 one was removed).
TagLib::Tag* tag_principal(TagLib::File* f) {
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(f)) return mpeg->ID3v2Tag();
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(f)) return flac->xiphComment();
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(f)) return wav->ID3v2Tag();
  return f->tag();
}

std::optional<TagLib::ByteVector> pochette_id3v2_lue(TagLib::ID3v2::Tag* tag) {
  if (!tag) return std::nullopt;
  for (auto* f : tag->frameList("APIC")) {
    auto* image = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(f);
    if (image && image->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) return image->picture();
  }
  return std::nullopt;
}

std::optional<TagLib::ByteVector> premiere_face(const TagLib::List<TagLib::FLAC::Picture*>& images) {
  for (auto* i : images)
    if (i->type() == TagLib::FLAC::Picture::FrontCover) return i->data();
  return std::nullopt;
}

// What a reader sees of the edited items: the four texts and the first front cover.
struct EmpreinteTags {
  TagLib::String titre, artiste, album, genre;
  std::optional<TagLib::ByteVector> pochette;
  bool operator==(const EmpreinteTags&) const = default;
};

EmpreinteTags empreinte_tags(TagLib::File* f) {
  EmpreinteTags e;
  if (auto* tag = tag_principal(f)) e = {tag->title(), tag->artist(), tag->album(), tag->genre(), std::nullopt};
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(f)) e.pochette = pochette_id3v2_lue(mpeg->ID3v2Tag());
  else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(f)) e.pochette = premiere_face(flac->pictureList());
  else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(f)) {
    if (mp4->tag() && mp4->tag()->contains("covr")) {
      const auto liste = mp4->tag()->item("covr").toCoverArtList();
      if (!liste.isEmpty()) e.pochette = liste.front().data();
    }
  } else if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(f->tag())) e.pochette = premiere_face(xiph->pictureList());
  else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(f)) e.pochette = pochette_id3v2_lue(wav->ID3v2Tag());
  else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(f)) e.pochette = pochette_id3v2_lue(aiff->tag());
  return e;
}

// TagLib's own file stream drops the result of every write, so a full disk in the middle
// of a save goes unseen. This one works on a descriptor and keeps the first failure's
// errno; after it, it writes nothing more. `nom` is the edited file's path: TagLib picks
// the format from its extension.
class FluxDescripteur : public TagLib::IOStream {
 public:
  FluxDescripteur(int fd, std::string nom) : fd_(fd), nom_(std::move(nom)) {}
  int cause() const { return cause_; }

  TagLib::FileName name() const override { return nom_.c_str(); }
  bool readOnly() const override { return false; }
  bool isOpen() const override { return true; }
  long tell() const override { return position_; }
  long length() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<long>(st.st_size);
  }
  void seek(long decalage, Position p) override {
    long base = p == Beginning ? 0 : p == Current ? position_ : length();
    position_ = std::max(0L, base + decalage);
  }
  TagLib::ByteVector readBlock(unsigned long n) override {
    const long reste = std::max(0L, length() - position_);
    n = std::min(n, static_cast<unsigned long>(reste));
    TagLib::ByteVector v(static_cast<unsigned int>(n), 0);
    const std::size_t lus = lire(position_, v.data(), n);
    v.resize(static_cast<unsigned int>(lus));
    position_ += static_cast<long>(lus);
    return v;
  }
  void writeBlock(const TagLib::ByteVector& d) override {
    ecrire(position_, d.data(), d.size());
    position_ += static_cast<long>(d.size());
  }
  // `data` in the place of `remplace` bytes at `debut`, the rest moved by the difference.
  void insert(const TagLib::ByteVector& d, unsigned long debut, unsigned long remplace) override {
    const long fin = static_cast<long>(debut + remplace);
    if (d.size() < remplace) {
      seek(static_cast<long>(debut), Beginning);
      writeBlock(d);
      removeBlock(debut + d.size(), remplace - d.size());
      return;
    }
    if (d.size() > remplace) deplacer(fin, length(), static_cast<long>(d.size() - remplace));
    seek(static_cast<long>(debut), Beginning);
    writeBlock(d);
  }
  void removeBlock(unsigned long debut, unsigned long n) override {
    const long total = length();
    const long depuis = std::min(total, static_cast<long>(debut + n));
    deplacer(depuis, total, -(depuis - static_cast<long>(debut)));
    truncate(total - (depuis - static_cast<long>(debut)));
  }
  void truncate(long n) override {
    if (cause_ == 0 && ::ftruncate(fd_, n) != 0) cause_ = errno;
  }

 private:
  std::size_t lire(long pos, char* d, std::size_t n) {
    std::size_t fait = 0;
    while (fait < n) {
      ssize_t r = ::pread(fd_, d + fait, n - fait, pos + static_cast<long>(fait));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      fait += static_cast<std::size_t>(r);
    }
    return fait;
  }
  void ecrire(long pos, const char* d, std::size_t n) {
    for (std::size_t fait = 0; fait < n && cause_ == 0;) {
      ssize_t r = ::pwrite(fd_, d + fait, n - fait, pos + static_cast<long>(fait));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) cause_ = r < 0 ? errno : EIO;
      else fait += static_cast<std::size_t>(r);
    }
  }
  // The bytes [de, a) moved by `ecart`, in blocks taken from the end that moves first.
  void deplacer(long de, long a, long ecart) {
    constexpr long BLOC = 1 << 20;
    std::vector<char> tampon(static_cast<std::size_t>(std::min(BLOC, std::max(0L, a - de))));
    if (ecart > 0) {
      for (long fin = a; fin > de && cause_ == 0;) {
        const long debut = std::max(de, fin - BLOC);
        const std::size_t n = static_cast<std::size_t>(fin - debut);
        if (lire(debut, tampon.data(), n) != n) cause_ = EIO;
        else ecrire(debut + ecart, tampon.data(), n);
        fin = debut;
      }
    } else if (ecart < 0) {
      for (long debut = de; debut < a && cause_ == 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min(BLOC, a - debut));
        if (lire(debut, tampon.data(), n) != n) cause_ = EIO;
        else ecrire(debut + ecart, tampon.data(), n);
        debut += static_cast<long>(n);
      }
    }
  }

  int fd_;
  std::string nom_;
  long position_ = 0;
  int cause_ = 0;
};

// One edit at a time per file: two would share its work file.
std::mutex verrou_editions;
std::condition_variable edition_finie;
std::set<std::string> fichiers_en_edition;

struct EditionExclusive {
  std::string chemin;
  explicit EditionExclusive(std::string c) : chemin(std::move(c)) {
    std::unique_lock l(verrou_editions);
    edition_finie.wait(l, [&] { return !fichiers_en_edition.contains(chemin); });
    fichiers_en_edition.insert(chemin);
  }
  ~EditionExclusive() {
    {
      std::lock_guard l(verrou_editions);
      fichiers_en_edition.erase(chemin);
    }
    edition_finie.notify_all();
  }
};

// ".{name}.part" beside the file: hidden, and not an audio name that a library scan would
// list. A name with no room for the 6 more bytes takes its path's cache key instead.
fs::path chemin_travail(const fs::path& chemin) {
  const std::string nom = chemin.filename().string();
  const std::string travail = nom.size() + 6 <= 255 ? "." + nom + ".part" : ".~tmp-" + cle_cache(chemin.string()) + ".part";
  return chemin.parent_path() / travail;
}

// The whole file into `dest`, by copy_file_range where the file systems allow it.
int copier(int source, int dest) {
  bool noyau = true;
  std::vector<char> tampon;
  for (;;) {
    if (noyau) {
      ssize_t n = ::copy_file_range(source, nullptr, dest, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) return errno;
      noyau = false;
      tampon.resize(1 << 20);
    }
    ssize_t n = ::read(source, tampon.data(), tampon.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    for (ssize_t fait = 0; fait < n;) {
      ssize_t w = ::write(dest, tampon.data() + fait, static_cast<std::size_t>(n - fait));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : EIO;
      fait += w;
    }
  }
}

}  // namespace

std::optional<std::string> type_mime_image(std::string_view o) {
  if (o.size() < 8) return std::nullopt;
  auto debut = [&](std::string_view s) { return o.substr(0, s.size()) == s; };
  if (debut(std::string_view("\x89PNG\r\n\x1a\n", 8))) return "image/png";
  if (debut("\xFF\xD8")) return "image/jpeg";
  if (debut(std::string_view("II\x2A\0", 4)) || debut(std::string_view("MM\0\x2A", 4))) return "image/tiff";
  if (debut("BM")) return "image/bmp";
  if (debut("GIF87a") || debut("GIF89a")) return "image/gif";
  return std::nullopt;
}

Resultat<bool> ecrire_metadonnees_audio(const fs::path& chemin, const NouveauxTags& tags) {
  Pochette pochette;
  if (tags.supprimer_pochette) {
    pochette.changer = true;
  } else if (tags.pochette) {
    if (tags.pochette->size() > TAILLE_MAX_POCHETTE) return erreur(POCHETTE_TROP_GRANDE);
    auto mime = type_mime_image(*tags.pochette);
    if (!mime) return erreur("Image invalide : format d'image non reconnu");
    pochette = {true, tags.pochette, *mime};
  }

  // The edit is made on a copy beside the file, checked, flushed and renamed over it: a
  // save that fails half way (a full disk) leaves the file as it was. Without a writable
  // folder there is no copy, and an edit in place could not be undone: it is refused.
  const std::string illisible = "Format audio non pris en charge ou fichier illisible : " + chemin.string();
  const std::string echec_ecriture = "Impossible d'enregistrer les metadonnees dans le fichier : " + chemin.string();
  auto echec_cause = [&](int cause) { return erreur(echec_ecriture + " : " + texte_erreur_systeme(cause)); };
  preparer_textes_info_riff();
  if (id3v2_dangereux(chemin)) return erreur(illisible);
  EditionExclusive exclusive(chemin.string());
  const int source = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (source < 0) {
    if (errno == ENOENT) return erreur("Fichier introuvable : " + chemin.string());
    return erreur(illisible);
  }
  struct stat st {};
  if (::fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(source);
    return erreur(illisible);
  }
  // The rename would replace a file its owner made read-only.
  if (::access(chemin.c_str(), W_OK) != 0) {
    const int cause = errno;
    ::close(source);
    return echec_cause(cause);
  }
  const fs::path travail = chemin_travail(chemin);
  // A crash's leftover is truncated and reused; a link put in its place is not followed.
  const int fd = ::open(travail.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const int cause = errno;
    ::close(source);
    return echec_cause(cause);
  }
  // The copy gets the file's mode; the umask does not apply to fchmod.
  int cause = copier(source, fd);
  ::close(source);
  if (cause == 0 && ::fchmod(fd, st.st_mode & 07777) != 0) cause = errno;
  auto abandon = [&](Resultat<bool> r) {
    ::close(fd);
    ::unlink(travail.c_str());
    return r;
  };
  if (cause != 0) return abandon(echec_cause(cause));

  EmpreinteTags voulue;
  unsigned frequence = 0;
  {
    // With the stream's properties: TagLib takes any bytes named ".mp3" for MPEG, and only
    // a sample rate shows there is sound in them.
    FluxDescripteur flux(fd, chemin.string());
    TagLib::FileRef ref(&flux, true);
    if (ref.isNull() || !ref.file()->isValid() || !ref.audioProperties() || ref.audioProperties()->sampleRate() == 0)
      return abandon(erreur(illisible));
    frequence = static_cast<unsigned>(ref.audioProperties()->sampleRate());
    bool enregistre = false;
    if (const char* refus = editer(ref.file(), tags, pochette, &enregistre)) return abandon(erreur(refus));
    if (flux.cause() != 0) return abandon(echec_cause(flux.cause()));
    if (!enregistre) return abandon(erreur(echec_ecriture));
    voulue = empreinte_tags(ref.file());
  }
  // Read back from the bytes written: the tag must hold what was asked, the sound still
  // be there.
  {
    FluxDescripteur flux(fd, chemin.string());
    TagLib::FileRef ref(&flux, true);
    const bool relu = !ref.isNull() && ref.file()->isValid() && ref.audioProperties() &&
                      static_cast<unsigned>(ref.audioProperties()->sampleRate()) == frequence &&
                      empreinte_tags(ref.file()) == voulue;
    if (!relu) return abandon(erreur(echec_ecriture));
  }
  if (::fsync(fd) != 0) return abandon(echec_cause(errno));
  if (::close(fd) != 0) {
    cause = errno;
    ::unlink(travail.c_str());
    return echec_cause(cause);
  }
  if (std::rename(travail.c_str(), chemin.c_str()) != 0) {
    cause = errno;
    ::unlink(travail.c_str());
    return echec_cause(cause);
  }
  if (int d = ::open(chemin.parent_path().empty() ? "." : chemin.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return true;
}

asio::awaitable<Resultat<bool>> modifier_metadonnees_audio(EditionTags edition) {
  if (edition.chemin_pochette) {
    // Its size is known before it is read: a video picked by mistake is not loaded whole.
    auto lu = lire_fichier_regulier(*edition.chemin_pochette, TAILLE_MAX_POCHETTE);
    if (!lu.contenu && lu.cause == EFBIG) co_return erreur(POCHETTE_TROP_GRANDE);
    if (!lu.contenu) co_return erreur("Impossible de lire l'image choisie : " + texte_erreur_systeme(lu.cause));
    edition.tags.pochette = std::move(*lu.contenu);
  }
  // In an optional: the pool hands back a default value first, and Resultat has none.
  auto ecriture = [chemin = edition.chemin, tags = edition.tags] {
    return std::optional<Resultat<bool>>(ecrire_metadonnees_audio(chemin, tags));
  };
  auto ecrit = co_await sur_pool_bloquant(std::move(ecriture));
  if (!*ecrit) co_return *ecrit;

  auto caches = [chemin = edition.chemin, dossier = edition.dossier_source] {
    if (dossier) retirer_entree_cache_dossier(*dossier, chemin);
    else supprimer_entree_cache_fichier(chemin);
    // The thumbnail cache is the toolbox's; its folder is not created here.
    const std::string h = cle_cache(chemin);
    const fs::path miniatures = dossier_donnees_application() / "miniatures";
    for (const char* suffixe : {".jpg", "-grand.jpg", "-tres-grand.jpg"}) unlink((miniatures / (h + suffixe)).c_str());
    return true;
  };
  co_await sur_pool_bloquant(std::move(caches));
  co_return true;
}
