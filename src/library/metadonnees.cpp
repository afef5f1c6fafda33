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

#include <charconv>
#include <exception>

#include "common/json.hpp"
#include "common/taches.hpp"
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
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(fichier)) {
    if (wav->hasInfoTag()) return wav->InfoTag();
    if (wav->hasID3v2Tag()) return wav->ID3v2Tag();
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

}  // namespace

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
