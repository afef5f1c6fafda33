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
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "common/cle_cache.hpp"
#include "common/donnees.hpp"
#include "common/lecture_fichier.hpp"
#include "library/cache_metadonnees.hpp"
#include "library/metadonnees.hpp"
#include "common/texte.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* PREPARATION_IMPOSSIBLE = "Impossible de preparer les metadonnees de ce fichier";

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
  // With the stream's properties: TagLib takes any bytes named ".mp3" for MPEG, and only a
  // sample rate shows there is sound in them.
  const bool dangereux = id3v2_dangereux(chemin);
  preparer_textes_info_riff();
  TagLib::FileRef ref = dangereux ? TagLib::FileRef() : TagLib::FileRef(chemin.c_str(), true);
  if (ref.isNull() || !ref.file()->isValid() || !ref.audioProperties() || ref.audioProperties()->sampleRate() == 0) {
    std::error_code ec;
    if (!fs::exists(chemin, ec)) return erreur("Fichier introuvable : " + chemin.string());
    return erreur("Format audio non pris en charge ou fichier illisible : " + chemin.string());
  }

  Pochette pochette;
  if (tags.supprimer_pochette) {
    pochette.changer = true;
  } else if (tags.pochette) {
    auto mime = type_mime_image(*tags.pochette);
    if (!mime) return erreur("Image invalide : format d'image non reconnu");
    pochette = {true, tags.pochette, *mime};
  }

  TagLib::File* fichier = ref.file();
  bool enregistre = false;
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(fichier)) {
    auto* tag = mpeg->ID3v2Tag(true);
    if (!tag) return erreur(PREPARATION_IMPOSSIBLE);
    definir_textes(*tag, tags);
    if (pochette.changer) pochette_id3v2(*tag, pochette);
    enregistre = mpeg->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                            TagLib::File::DoNotDuplicate);
  } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(fichier)) {
    auto* tag = flac->xiphComment(true);
    if (!tag) return erreur(PREPARATION_IMPOSSIBLE);
    definir_textes(*tag, tags);
    if (pochette.changer) pochette_flac(*flac, pochette);
    enregistre = flac->save();
  } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(fichier)) {
    auto* tag = mp4->tag();
    if (!tag) return erreur(PREPARATION_IMPOSSIBLE);
    definir_textes(*tag, tags);
    if (pochette.changer) pochette_mp4(*tag, pochette);
    enregistre = mp4->save();
  } else if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(fichier->tag())) {
    // Vorbis, Opus, Speex, Ogg FLAC: the comment block holds the pictures too.
    definir_textes(*xiph, tags);
    if (pochette.changer) pochette_xiph(*xiph, pochette);
    enregistre = fichier->save();
  } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(fichier)) {
    // A WAV's first ID3v2 tag starts from its INFO list, which was read until then: the
    // fields an edit leaves out (an album's titles) keep what the file showed.
    const bool premier = !wav->hasID3v2Tag();
    auto* tag = wav->ID3v2Tag();
    if (!tag) return erreur(PREPARATION_IMPOSSIBLE);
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
    enregistre = wav->save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v4);
  } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(fichier)) {
    auto* tag = aiff->tag();
    if (!tag) return erreur(PREPARATION_IMPOSSIBLE);
    definir_textes(*tag, tags);
    if (pochette.changer) pochette_id3v2(*tag, pochette);
    enregistre = aiff->save();
  } else {
    // Other formats: their own tag for the texts; no picture support is known for them.
    auto* tag = fichier->tag();
    if (!tag) return erreur(PREPARATION_IMPOSSIBLE);
    if (pochette.changer) return erreur("Pochette non prise en charge pour ce format audio");
    definir_textes(*tag, tags);
    enregistre = fichier->save();
  }
  if (!enregistre) return erreur("Impossible d'enregistrer les metadonnees dans le fichier : " + chemin.string());
  return true;
}

asio::awaitable<Resultat<bool>> modifier_metadonnees_audio(EditionTags edition) {
  if (edition.chemin_pochette) {
    auto octets = lire_fichier_entier(*edition.chemin_pochette);
    if (!octets) co_return erreur("Impossible de lire l'image choisie : " + octets.erreur());
    edition.tags.pochette = std::move(*octets);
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
