#pragma once
// Writing an audio file's own tag: the four text items and the front cover, all changed in
// memory and saved in one step, so that any refusal leaves the file as it was.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/resultat.hpp"
#include "common/taches.hpp"

struct NouveauxTags {
  // Blank removes the item. No title leaves the file's own as it is: the display name of a
  // track without one is its file name, which must not become its tag.
  std::optional<std::string> titre;
  std::string artiste, album, genre;
  std::optional<std::string> pochette;       // the new front cover's bytes
  bool supprimer_pochette = false;           // wins over `pochette`
};

// The largest cover accepted: a FLAC metadata block holds less than 16 MiB, the picture's
// own fields (type, MIME, size) included, and no real cover comes near it. A larger chosen
// file is refused before it is read.
inline constexpr std::uint64_t TAILLE_MAX_POCHETTE = (16u << 20) - 1024;

// The picture's MIME type from its first bytes (PNG, JPEG, TIFF, BMP, GIF); none under 8
// bytes or for any other start.
std::optional<std::string> type_mime_image(std::string_view octets);

// Blocking (run it on the blocking pool). Into the primary tag of the file's format,
// created when absent; MPEG is saved as ID3v2.4 with its other tags kept. Pictures other
// than front covers are never touched. Answers the failure's French text. The edit is
// written on a hidden ".{name}.part" copy in the file's folder, read back, flushed and
// renamed over the file (which keeps its mode, not its inode): any failure removes the
// copy and leaves the file untouched. A read-only file, or one in a folder that cannot
// take the copy, is refused.
Resultat<bool> ecrire_metadonnees_audio(const std::filesystem::path& chemin, const NouveauxTags& tags);

// The whole edit: the cover file read, the tag written, then the file's metadata cache
// entry (per path, or its entry in the folder cache of `dossier_source`) and its three
// thumbnails dropped. After a successful write the cache steps never fail the edit.
struct EditionTags {
  std::string chemin;
  NouveauxTags tags;  // `pochette` unused here
  std::optional<std::string> chemin_pochette;
  std::optional<std::string> dossier_source;
};
asio::awaitable<Resultat<bool>> modifier_metadonnees_audio(EditionTags edition);
