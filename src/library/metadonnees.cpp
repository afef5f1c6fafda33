#include "library/metadonnees.hpp"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <exception>

#include "common/json.hpp"
#include "common/taches.hpp"
#include "common/texte.hpp"
#include "tools/chemins.hpp"
#include "tools/processus.hpp"

namespace {

void ecrire_texte_ou_null(std::string& sortie, const std::optional<std::string>& t) {
  if (t) ecrire_chaine_json(sortie, *t);
  else sortie += "null";
}

// The tag native to the file's format when the file has one, else the first it carries.
TagLib::Tag* tag_choisi(TagLib::File* fichier) {
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(fichier)) {
    if (mpeg->hasID3v2Tag()) return mpeg->ID3v2Tag();
    if (mpeg->hasID3v1Tag()) return mpeg->ID3v1Tag();
    if (mpeg->hasAPETag()) return mpeg->APETag();
    return nullptr;
  }
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(fichier)) {
    if (flac->hasXiphComment()) return flac->xiphComment();
    if (flac->hasID3v2Tag()) return flac->ID3v2Tag();
    if (flac->hasID3v1Tag()) return flac->ID3v1Tag();
    return nullptr;
  }
  // A WAV's edits go into its ID3v2 tag; the INFO list, which ffmpeg writes into every WAV
  // it makes, is read only in a file without one.
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(fichier)) {
    if (wav->hasID3v2Tag()) return wav->ID3v2Tag();
    if (wav->hasInfoTag()) return wav->InfoTag();
    return nullptr;
  }
  if (auto* ape = dynamic_cast<TagLib::APE::File*>(fichier)) {
    if (ape->hasAPETag()) return ape->APETag();
    if (ape->hasID3v1Tag()) return ape->ID3v1Tag();
    return nullptr;
  }
  // MP4, ASF and the Ogg family hold one tag of their own kind.
  return fichier->tag();
}

std::optional<std::string> texte_item(const TagLib::String& s) {
  if (s.isEmpty()) return std::nullopt;
  return s.to8Bit(true);
}

FfprobeFormat sans_metadonnees() { return {}; }

namespace fs = std::filesystem;

std::uint32_t entier_32(std::string_view o, std::size_t i) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(o[i])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 3]));
}

std::uint32_t entier_32_petit(std::string_view o, std::size_t i) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 3])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[i]));
}

// Seven bits a byte, or none when a byte has its high bit (then only the plain reading holds).
std::optional<std::uint32_t> entier_synchronise(std::string_view o, std::size_t i) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const auto b = static_cast<unsigned char>(o[i + k]);
    if (b & 0x80) return std::nullopt;
    v = v << 7 | b;
  }
  return v;
}

// "FF 00" back to "FF", as an unsynchronised tag is read.
std::string desynchroniser(std::string_view o) {
  std::string r;
  r.reserve(o.size());
  for (std::size_t i = 0; i < o.size(); ++i) {
    r += o[i];
    if (static_cast<unsigned char>(o[i]) == 0xFF && i + 1 < o.size() && o[i + 1] == '\0') ++i;
  }
  return r;
}

// A regular file read by pread; anything else is not opened. Short reads give fewer bytes.
class FichierBrut {
 public:
  explicit FichierBrut(const fs::path& chemin) : fd_(::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    struct stat st;
    if (fd_ < 0) return;
    if (::fstat(fd_, &st) != 0) st.st_mode = 0;
    regulier_ = S_ISREG(st.st_mode);
    taille_ = regulier_ ? static_cast<std::uint64_t>(st.st_size) : 0;
  }
  ~FichierBrut() {
    if (fd_ >= 0) ::close(fd_);
  }
  FichierBrut(const FichierBrut&) = delete;
  FichierBrut& operator=(const FichierBrut&) = delete;

  bool ouvert() const { return fd_ >= 0; }
  bool regulier() const { return regulier_; }
  std::uint64_t taille() const { return taille_; }
  std::string lire(std::uint64_t position, std::uint64_t n) const {
    if (position >= taille_) return {};
    std::string o(static_cast<std::size_t>(std::min(n, taille_ - position)), '\0');
    std::size_t fait = 0;
    while (fait < o.size()) {
      const ssize_t lu = ::pread(fd_, o.data() + fait, o.size() - fait, static_cast<off_t>(position + fait));
      if (lu < 0 && errno == EINTR) continue;
      if (lu <= 0) break;
      fait += static_cast<std::size_t>(lu);
    }
    o.resize(fait);
    return o;
  }

 private:
  int fd_;
  bool regulier_ = false;
  std::uint64_t taille_ = 0;
};

// The tag whose header starts at `position`: its body, raw and, when it holds "FF 00",
// desynchronised as well (where TagLib decodes it, per tag or per frame).
bool tag_dangereux(const FichierBrut& f, std::uint64_t position) {
  const std::string tete = f.lire(position, 10);
  if (tete.size() < 10 || tete.compare(0, 3, "ID3") != 0) return false;
  const std::uint32_t taille = entier_synchronise(tete, 6).value_or(entier_32(tete, 6));
  const std::string corps = f.lire(position + 10, taille);
  const int version = static_cast<unsigned char>(tete[3]);
  if (chapitres_id3v2_trop_imbriques(corps, version)) return true;
  return corps.find(std::string_view("\xFF\0", 2)) != std::string::npos &&
         chapitres_id3v2_trop_imbriques(desynchroniser(corps), version);
}

// The length of the MPEG frame whose header is `h`, as TagLib computes it, or none when
// the header is not a valid one.
std::optional<std::uint32_t> longueur_trame_mpeg(std::string_view h) {
  const auto b1 = static_cast<unsigned char>(h[0]), b2 = static_cast<unsigned char>(h[1]),
             b3 = static_cast<unsigned char>(h[2]);
  if (b1 != 0xFF || b2 == 0xFF || (b2 & 0xE0) != 0xE0) return std::nullopt;
  const int bits_version = (b2 >> 3) & 3, bits_couche = (b2 >> 1) & 3;
  if (bits_version == 1 || bits_couche == 0) return std::nullopt;
  const int version = bits_version == 3 ? 0 : bits_version == 2 ? 1 : 2;  // 1, 2, 2.5
  const int couche = 4 - bits_couche;                                     // I, II, III
  static constexpr int debits[2][3][16] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
  static constexpr int frequences[3][4] = {{44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};
  static constexpr int echantillons[3][2] = {{384, 384}, {1152, 1152}, {1152, 576}};
  static constexpr int bourrage[3] = {4, 1, 1};
  const int debit = debits[version == 0 ? 0 : 1][couche - 1][b3 >> 4];
  const int frequence = frequences[version][(b3 >> 2) & 3];
  if (debit == 0 || frequence == 0) return std::nullopt;
  std::uint32_t longueur = static_cast<std::uint32_t>(echantillons[couche - 1][version == 0 ? 0 : 1] * debit * 125 / frequence);
  if ((b3 >> 1) & 1) longueur += static_cast<std::uint32_t>(bourrage[couche - 1]);
  return longueur;
}

// TagLib's MPEG reader takes the first "ID3" that comes before the first valid frame (one
// whose next frame follows it with the same version, layer and rate). Usually one or the
// other is at 0.
std::optional<std::uint64_t> tag_mpeg(const FichierBrut& f) {
  constexpr std::uint64_t bloc = 64 * 1024;
  for (std::uint64_t debut = 0; debut < f.taille(); debut += bloc) {
    const std::string o = f.lire(debut, bloc + 3);
    for (std::size_t i = 0; i < std::min<std::size_t>(bloc, o.size()); ++i) {
      if (o.compare(i, 3, "ID3") == 0) return debut + i;
      if (static_cast<unsigned char>(o[i]) != 0xFF) continue;
      const std::string tete = i + 4 <= o.size() ? o.substr(i, 4) : f.lire(debut + i, 4);
      if (tete.size() < 4) continue;
      const auto longueur = longueur_trame_mpeg(tete);
      if (!longueur) continue;
      const std::string suivante = f.lire(debut + i + *longueur, 4);
      constexpr std::uint32_t masque = 0xFFFE0C00;
      if (suivante.size() == 4 && (entier_32(tete, 0) & masque) == (entier_32(suivante, 0) & masque)) return std::nullopt;
    }
  }
  return std::nullopt;
}

bool nom_de_bloc(std::string_view n) {
  return n.size() == 4 && std::all_of(n.begin(), n.end(), [](char c) { return c >= 32 && c <= 126; });
}

// The "ID3 " chunks of a RIFF (WAV, little-endian sizes) or IFF (AIFF, big-endian) file,
// walked as TagLib walks them.
bool blocs_dangereux(const FichierBrut& f, bool gros_boutiste) {
  std::uint64_t position = 12;
  while (position + 8 <= f.taille()) {
    const std::string tete = f.lire(position, 8);
    if (tete.size() < 8 || !nom_de_bloc(tete.substr(0, 4))) return false;
    const std::uint32_t taille = gros_boutiste ? entier_32(tete, 4) : entier_32_petit(tete, 4);
    if (position + 8 + taille > f.taille()) return false;
    std::string nom = tete.substr(0, 4);
    std::transform(nom.begin(), nom.end(), nom.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (nom == "id3 " && tag_dangereux(f, position + 8)) return true;
    position += 8 + taille;
    if (position & 1) {
      // TagLib skips a pad byte that is zero or followed by a chunk name.
      const std::string apres = f.lire(position, 5);
      if (apres.size() >= 1 && (apres[0] == '\0' || (apres.size() == 5 && nom_de_bloc(apres.substr(1))))) ++position;
    }
  }
  return false;
}

std::string extension_minuscule(const fs::path& chemin) {
  std::string e = chemin.filename().extension().string();
  if (!e.empty()) e.erase(0, 1);
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

// Windows-1252, the Western code page: Latin-1 but for 0x80..0x9F, where it puts the euro
// sign, curly quotes and dashes (the five unused codes stay as Latin-1 reads them).
std::wstring depuis_windows_1252(std::string_view octets) {
  static constexpr char16_t DE_80_A_9F[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::wstring texte;
  texte.reserve(octets.size());
  for (unsigned char c : octets) texte += static_cast<wchar_t>(c >= 0x80 && c <= 0x9F ? DE_80_A_9F[c - 0x80] : c);
  return texte;
}

class TextesInfoRiff : public TagLib::RIFF::Info::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& octets) const override {
    std::string_view texte(octets.data(), octets.size());
    texte = texte.substr(0, texte.find('\0'));
    if (est_utf8_valide(texte)) return TagLib::String(std::string(texte), TagLib::String::UTF8);
    return TagLib::String(depuis_windows_1252(texte));
  }
  TagLib::ByteVector render(const TagLib::String& s) const override { return s.data(TagLib::String::UTF8); }
};

}  // namespace

void preparer_textes_info_riff() {
  static const bool fait = [] {
    static const TextesInfoRiff textes;
    TagLib::RIFF::Info::Tag::setStringHandler(&textes);
    return true;
  }();
  (void)fait;
}

bool chapitres_id3v2_trop_imbriques(std::string_view c, int version_majeure) {
  // Compressed or unsynchronised frames are decoded before their embedded frames are read.
  const unsigned char opaque = version_majeure == 3 ? 0x80 : 0x0A;
  std::vector<std::pair<std::size_t, std::size_t>> cadres;  // [start, end)
  for (std::size_t p = c.find('C'); p != std::string_view::npos && p + 10 <= c.size(); p = c.find('C', p + 1)) {
    if (c.compare(p, 4, "CHAP") != 0 && c.compare(p, 4, "CTOC") != 0) continue;
    const std::size_t place = c.size() - (p + 10);
    std::array<std::optional<std::uint32_t>, 2> tailles{entier_32(c, p + 4), entier_synchronise(c, p + 4)};
    for (const auto& t : tailles) {
      if (!t || *t == 0 || *t > place) continue;
      if (static_cast<unsigned char>(c[p + 9]) & opaque) return true;
      cadres.emplace_back(p, p + 10 + *t);
    }
  }
  // The longest chain of frames each inside the one before: starts rising, ends not.
  std::sort(cadres.begin(), cadres.end());
  cadres.erase(std::unique(cadres.begin(), cadres.end()), cadres.end());
  std::vector<std::size_t> fins;  // fins[k]: the latest end a chain of k + 1 can close with
  for (const auto& [debut, fin] : cadres) {
    auto it = std::upper_bound(fins.begin(), fins.end(), fin, std::greater<>());
    if (it == fins.end()) fins.push_back(fin);
    else *it = fin;
    if (fins.size() > static_cast<std::size_t>(PROFONDEUR_CHAPITRES_MAX)) return true;
  }
  return false;
}

bool id3v2_dangereux(const fs::path& chemin) {
  FichierBrut f(chemin);
  if (!f.ouvert()) return false;
  // TagLib would block opening a FIFO, or read a device for ever.
  if (!f.regulier()) return true;
  const std::string e = extension_minuscule(chemin);
  if (e == "wav") return blocs_dangereux(f, false);
  if (e == "aif" || e == "aiff" || e == "aifc" || e == "afc") return blocs_dangereux(f, true);
  if (e == "flac" || e == "tta") return tag_dangereux(f, 0);
  // Formats whose readers parse no ID3v2 frames.
  static constexpr std::array<std::string_view, 31> sans_id3v2{
      "ogg", "oga", "ogv", "spx", "opus", "m4a", "m4r", "m4b", "m4p", "mp4", "3g2", "m4v", "wma", "asf", "mpc", "wv",
      "ape", "mod", "module", "nst", "wow", "s3m", "it", "xm", "dsf", "dff", "mka", "mkv", "webm", "mov", "avi"};
  if (std::find(sans_id3v2.begin(), sans_id3v2.end(), e) != sans_id3v2.end()) return false;
  // MPEG, and any other name, which TagLib reads by its content: an MPEG or RIFF reader.
  if (auto position = tag_mpeg(f); position && tag_dangereux(f, *position)) return true;
  const std::string magie = f.lire(0, 4);
  if (magie == "RIFF") return blocs_dangereux(f, false);
  if (magie == "FORM") return blocs_dangereux(f, true);
  return false;
}

void ecrire_ffprobe_format(std::string& sortie, const FfprobeFormat& f) {
  sortie += "{\"duration\":";
  ecrire_texte_ou_null(sortie, f.duration);
  sortie += ",\"tags\":{\"title\":";
  ecrire_texte_ou_null(sortie, f.tags.title);
  sortie += ",\"artist\":";
  ecrire_texte_ou_null(sortie, f.tags.artist);
  sortie += ",\"album\":";
  ecrire_texte_ou_null(sortie, f.tags.album);
  sortie += ",\"genre\":";
  ecrire_texte_ou_null(sortie, f.tags.genre);
  sortie += "}}";
}

std::string texte_duree(double secondes) {
  char tampon[400];
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, secondes, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(tampon, fin);
}

FfprobeFormat lire_sortie_ffprobe(std::string_view sortie) {
  auto lu = lire_json<FfprobeSortie>(sortie);
  if (!lu) return sans_metadonnees();
  return std::move(lu->format);
}

std::vector<std::string> arguments_ffprobe_metadonnees(const std::string& chemin) {
  return {"-v", "error", "-print_format", "json", "-show_entries", "format=duration:format_tags=title,artist,album,genre",
          !chemin.empty() && chemin.front() == '/' ? chemin : "file:" + chemin};
}

FfprobeFormat lire_tags_audio(const std::filesystem::path& chemin) {
  if (id3v2_dangereux(chemin)) return sans_metadonnees();
  preparer_textes_info_riff();
  TagLib::FileRef ref(chemin.c_str(), true, TagLib::AudioProperties::Average);
  if (ref.isNull() || !ref.file()->isValid()) return sans_metadonnees();
  FfprobeFormat f;
  long long ms = ref.audioProperties() ? ref.audioProperties()->lengthInMilliseconds() : 0;
  if (ms < 0) ms = 0;
  // Whole seconds plus the rest in nanoseconds, as a duration type would add them.
  double secondes = static_cast<double>(ms / 1000) + static_cast<double>((ms % 1000) * 1000000) / 1e9;
  f.duration = texte_duree(secondes);
  if (TagLib::Tag* tag = tag_choisi(ref.file())) {
    f.tags.title = texte_item(tag->title());
    f.tags.artist = texte_item(tag->artist());
    f.tags.album = texte_item(tag->album());
    f.tags.genre = texte_item(tag->genre());
  }
  return f;
}

asio::awaitable<FfprobeFormat> lire_metadonnees_media(std::filesystem::path chemin, std::string type_media) {
  if (type_media == "audio") {
    // Lambdas handed to sur_pool_bloquant are named: g++ 12 destroys a temporary of a
    // co_await expression twice.
    auto lire = [chemin = std::move(chemin)] { return lire_tags_audio(chemin); };
    try {
      co_return co_await sur_pool_bloquant(std::move(lire));
    } catch (const std::exception&) {
      co_return sans_metadonnees();
    }
  }
  auto r = co_await executer_capture(chemin_ffprobe(), arguments_ffprobe_metadonnees(chemin.string()),
                                     EnvironnementEnfant::herite);
  if (!r) co_return sans_metadonnees();
  co_return lire_sortie_ffprobe(r->sortie);
}
