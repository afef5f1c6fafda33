/*
 * Checks how a media record is built from a path and the tags read for it, and how it is then
 * written as JSON. The media type comes from the extension, the name from the title or else the
 * file name, the duration from text, and the date from the file system. Missing or unusable values
 * become null or a default name, so that a record is still produced.
 */
#include "library/fichier_media.hpp"

#include <cmath>

#include "library/aide_bibliotheque.hpp"

namespace fs = std::filesystem;

namespace {

// Only the title and duration vary; the other tags stay unset.
FfprobeFormat format(std::optional<std::string> titre, std::optional<std::string> duree = std::nullopt) {
  FfprobeFormat f;
  f.duration = std::move(duree);
  f.tags.title = std::move(titre);
  return f;
}

}  // namespace

TEST(FichierMedia, type_selon_l_extension) {
  // The extension is compared without case and taken from the last path component. So ".mp4" alone
  // is a hidden name without extension, and a folder called "x.mp4" does not make its content a
  // video. Anything not recognised as video counts as audio.
  struct Cas {
    const char* chemin;
    const char* type;
  } cas[] = {{"/m/CLIP.MP4", "video"}, {"/m/concert.live.mkv", "video"}, {"/m/a.webm", "video"}, {"/m/a.MoV", "video"},
             {"/m/a.avi", "video"},    {"/m/son.Opus", "audio"},         {"/m/notes.txt", "audio"}, {"/m/README", "audio"},
             {"/m/.mp4", "audio"},     {"/m/x.mp4/piste", "audio"},      {"/m/piste.", "audio"}};
  for (const auto& c : cas) EXPECT_EQ(type_media_chemin(c.chemin), c.type) << c.chemin;
}

TEST(FichierMedia, nom_titre_ou_nom_du_fichier) {
  // A title made of blanks, Unicode ones included, gives way to the file name without its last
  // extension. A title with any other character is kept, outer spaces included. When the path has
  // no usable name, or one that is not UTF-8, "Sans titre" is used.
  struct Cas {
    const char* chemin;
    std::optional<std::string> titre;
    std::string nom;
  } cas[] = {
      {"/m/Piste 01.mp3", "   ", "Piste 01"},
      {"/m/Piste 01.mp3", "\t\u00a0\u3000", "Piste 01"},
      {"/m/Piste 01.mp3", " Titre ", " Titre "},
      {"/m/Piste 01.mp3", std::nullopt, "Piste 01"},
      {"/m/.flac", std::nullopt, ".flac"},
      {"/m/concert.live.mkv", std::nullopt, "concert.live"},
      {"/m/archive.tar.gz", std::nullopt, "archive.tar"},
      {"/m/README", std::nullopt, "README"},
      {"/m/", std::nullopt, "Sans titre"},
      {"/m/..", std::nullopt, "Sans titre"},
      {"/m/\xff\xfe.mp3", std::nullopt, "Sans titre"},
  };
  for (const auto& c : cas) EXPECT_EQ(construire_fichier_media(c.chemin, "audio", format(c.titre)).nom, c.nom) << c.chemin;
  // In the path itself the invalid byte is kept visible as U+FFFD, the three bytes EF BF BD, so
  // the JSON stays valid UTF-8.
  EXPECT_EQ(construire_fichier_media("/m/\xff.mp3", "audio", {}).chemin, "/m/\xef\xbf\xbd.mp3");
}

TEST(FichierMedia, tags_vides_absents_et_textes_gardes) {
  FfprobeFormat f;
  // Empty and blank tags become null, whereas a tag with real text keeps its spaces.
  f.tags.artist = "";
  f.tags.album = "\t";
  f.tags.genre = " Jazz ";
  auto m = construire_fichier_media("/m/a.mp3", "audio", f);
  EXPECT_EQ(m.artiste, std::nullopt);
  EXPECT_EQ(m.album, std::nullopt);
  EXPECT_EQ(m.genre, " Jazz ");
}

TEST(FichierMedia, lecture_de_la_duree) {
  // The whole text must be a number: a decimal comma or a space on either side rejects it, while a
  // sign or an exponent is accepted.
  struct Cas {
    const char* texte;
    std::optional<double> duree;
  } cas[] = {{"215.146000", 215.146}, {"180", 180.0}, {"-1.5", -1.5}, {"1e2", 100.0}, {"+3", 3.0},
             {"2,5", std::nullopt},   {" 2.5", std::nullopt},       {"2.5 ", std::nullopt}, {"", std::nullopt},
             {"N/A", std::nullopt},   {"abc", std::nullopt}};
  for (const auto& c : cas) EXPECT_EQ(lire_duree(c.texte), c.duree) << c.texte;
  // These words parse successfully, so the caller receives a value that is not finite and has to
  // deal with it.
  for (const char* t : {"inf", "Infinity", "-inf", "NaN"}) {
    auto d = lire_duree(t);
    ASSERT_TRUE(d) << t;
    EXPECT_FALSE(std::isfinite(*d)) << t;
  }
  // Not finite is written as null.
  auto m = construire_fichier_media("/m/a.mp3", "audio", format(std::nullopt, "inf"));
  EXPECT_EQ(ecrire_json(json_fichier_media(m)).find("\"duree\":null") != std::string::npos, true);
}

TEST(FichierMedia, formes_json_des_reponses_et_des_lots) {
  // Both writers get the same record. The first puts the keys in declaration-like order with the
  // genre last, the second in alphabetical order; unset fields are written as null in both.
  FichierMedia f{"/m/a.mp3", "Titre", "Artiste", std::nullopt, "audio", 180.0, 1700000000.25, std::nullopt};
  EXPECT_EQ(ecrire_json(json_fichier_media(f)),
            R"({"chemin":"/m/a.mp3","nom":"Titre","artiste":"Artiste","album":null,"typeMedia":"audio","duree":180.0,)"
            R"("dateAjout":1700000000.25,"genre":null})");
  EXPECT_EQ(ecrire_json(json_fichier_media_alphabetique(f)),
            R"({"album":null,"artiste":"Artiste","chemin":"/m/a.mp3","dateAjout":1700000000.25,"duree":180.0,)"
            R"("genre":null,"nom":"Titre","typeMedia":"audio"})");
}

TEST(FichierMedia, date_de_creation_en_secondes) {
  aide::Bac bac;
  fs::path fichier = bac.racine() / "a.mp3";
  aide::Bac::ecrire(fichier, "x");
  // Asks the kernel directly for the creation time, as the reference for the record's date.
  struct statx sx;
  ASSERT_EQ(statx(AT_FDCWD, fichier.c_str(), 0, STATX_BTIME, &sx), 0);
  auto m = construire_fichier_media(fichier, "audio", {});
  // Some file systems do not record a creation time; the mask tells, and the date must then be
  // unset.
  if (!(sx.stx_mask & STATX_BTIME)) {
    EXPECT_EQ(m.dateAjout, std::nullopt);
  } else {
    ASSERT_TRUE(m.dateAjout);
    // Exact equality holds because the expected value is computed as seconds plus nanoseconds /
    // 1e9, for example 1700000000 s and 250000000 ns giving 1700000000.25.
    EXPECT_EQ(*m.dateAjout, static_cast<double>(sx.stx_btime.tv_sec) + sx.stx_btime.tv_nsec / 1e9);
    // Seconds, not milliseconds: within a day of now.
    EXPECT_LT(std::abs(*m.dateAjout - static_cast<double>(time(nullptr))), 86400.0);
  }
  // Gone between the listing and the record: still a record, without a date.
  auto absent = construire_fichier_media(bac.racine() / "parti.mp3", "audio", format(std::nullopt, "3"));
  EXPECT_EQ(absent.dateAjout, std::nullopt);
  EXPECT_EQ(absent.nom, "parti");
  EXPECT_EQ(absent.duree, 3.0);
}
