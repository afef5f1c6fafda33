#pragma once
// A media file's title, artist, album, genre and duration: TagLib for audio, ffprobe for
// the rest. Named after ffprobe's JSON output, which the records mirror. Texts are kept
// exactly as read; what counts as blank is the media record's business.
#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/lecteur_json.hpp"

struct FfprobeTags {
  std::optional<std::string> title, artist, album, genre;
  bool operator==(const FfprobeTags&) const = default;
};

struct FfprobeFormat {
  std::optional<std::string> duration;  // seconds, as decimal text
  FfprobeTags tags;
  bool operator==(const FfprobeFormat&) const = default;
};

struct FfprobeSortie {
  FfprobeFormat format;
};

template <>
struct LectureJson<FfprobeTags> {
  static constexpr std::string_view nom = "FfprobeTags";
  static constexpr std::array champs{champ<&FfprobeTags::title>("title"), champ<&FfprobeTags::artist>("artist"),
                                     champ<&FfprobeTags::album>("album"), champ<&FfprobeTags::genre>("genre")};
};
template <>
struct LectureJson<FfprobeFormat> {
  static constexpr std::string_view nom = "FfprobeFormat";
  static constexpr std::array champs{champ<&FfprobeFormat::duration>("duration"), champ<&FfprobeFormat::tags>("tags")};
};
template <>
struct LectureJson<FfprobeSortie> {
  static constexpr std::string_view nom = "FfprobeSortie";
  static constexpr std::array champs{champ<&FfprobeSortie::format>("format")};
};

// Compact, every key written, null for an absent value (the form the caches store).
void ecrire_ffprobe_format(std::string& sortie, const FfprobeFormat& f);

// The shortest decimal text that reads back as `secondes`, without exponent or ".0":
// 180, 210.5, 0.
std::string texte_duree(double secondes);

// ffprobe's standard output, strictly: any fault gives the empty record.
FfprobeFormat lire_sortie_ffprobe(std::string_view sortie);

// ffprobe's arguments for one file. A path that is not absolute is given as "file:..."
// so that a name starting with "-" or shaped like "http:..." stays a local file.
std::vector<std::string> arguments_ffprobe_metadonnees(const std::string& chemin);

// Whether the ID3v2 tag body (the bytes after its 10-byte header) may hold chapter frames
// (CHAP, CTOC: frames that embed frames) nested deeper than `PROFONDEUR_CHAPITRES_MAX`, or
// one whose embedded frames are compressed or unsynchronised and cannot be seen. TagLib
// parses that nesting by recursion, so a crafted tag overflows the stack. Over-approximated:
// every "CHAP"/"CTOC" whose size (plain or synchsafe) fits counts as a frame, wherever it
// stands; a real tag nests two deep (a table of contents, its chapters).
inline constexpr int PROFONDEUR_CHAPITRES_MAX = 8;
bool chapitres_id3v2_trop_imbriques(std::string_view corps, int version_majeure);

// Blocking. The same over the ID3v2 tags TagLib would parse in that file, found where the
// format's reader looks for them (by the extension, as TagLib picks its reader): true means
// the file must not be given to TagLib.
bool id3v2_dangereux(const std::filesystem::path& chemin);

// Called before TagLib reads or writes a file: a RIFF INFO text that is not UTF-8 (the
// Windows code page, as many Windows tools write them) reads as Windows-1252 rather than
// as nothing, which an edit would also drop from the list; every INFO text is written in
// UTF-8.
void preparer_textes_info_riff();

// Blocking (run it on the blocking pool). The primary tag of the file's format, else its
// first tag; every failure, and a file id3v2_dangereux refuses, gives the empty record.
FfprobeFormat lire_tags_audio(const std::filesystem::path& chemin);

// "audio" (those five bytes exactly) goes to the tag reader, anything else to ffprobe;
// never one after the other. Never fails.
boost::asio::awaitable<FfprobeFormat> lire_metadonnees_media(std::filesystem::path chemin, std::string type_media);
