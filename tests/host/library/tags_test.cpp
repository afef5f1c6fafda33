#include "library/tags.hpp"

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>

#include "common/cle_cache.hpp"
#include "common/donnees.hpp"
#include "common/texte.hpp"
#include "library/aide_bibliotheque.hpp"
#include "library/cache_metadonnees.hpp"
#include "library/commandes_tags.hpp"
#include "shell/commandes.hpp"
#include "tools/processus.hpp"

namespace fs = std::filesystem;

namespace {

const std::string PNG = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');
const std::string JPEG = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, 'j');

std::string appeler(const Json& args) { return aide::appeler_commande("modifier_metadonnees_audio", args); }

Json edition(const fs::path& f, const std::string& titre, const std::string& artiste = "Artiste") {
  return {{"chemin", f.string()},     {"titre", titre},          {"artiste", artiste},
          {"album", "Album"},         {"genre", "Jazz"},         {"nouvellePochetteChemin", nullptr},
          {"supprimerPochette", false}, {"dossierSource", nullptr}};
}

// ffprobe's view: the format tags and the number of attached pictures.
Json sonder(const fs::path& f) {
  std::vector<std::string> args{"-v", "error", "-print_format", "json", "-show_format", "-show_streams", f.string()};
  auto sortie = aide::executer(executer_capture((aide::VRAIS / "ffprobe").string(), std::move(args),
                                                EnvironnementEnfant::herite));
  if (!sortie) return Json();
  return Json::parse(sortie->sortie, nullptr, false);
}

std::string tag_ffprobe(const Json& j, const std::string& cle) {
  // Vorbis comments show as stream tags in Ogg, format tags elsewhere; keys in any case.
  auto chercher = [&](const Json& tags) -> std::string {
    for (auto it = tags.begin(); it != tags.end(); ++it) {
      std::string k = it.key();
      for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (k == cle) return it.value().get<std::string>();
    }
    return "";
  };
  std::string v = chercher(j["format"].value("tags", Json::object()));
  for (const auto& s : j["streams"])
    if (v.empty()) v = chercher(s.value("tags", Json::object()));
  return v;
}

int images_jointes(const Json& j) {
  int n = 0;
  for (const auto& s : j["streams"])
    if (s.contains("disposition") && s["disposition"].value("attached_pic", 0) == 1) ++n;
  return n;
}

std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The MP3's ID3v2 pictures as (type, MIME) pairs.
std::vector<std::pair<int, std::string>> images_id3(const fs::path& f) {
  TagLib::MPEG::File mp3(f.c_str());
  std::vector<std::pair<int, std::string>> v;
  if (!mp3.hasID3v2Tag()) return v;
  for (auto* c : mp3.ID3v2Tag()->frameList("APIC")) {
    auto* i = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(c);
    v.emplace_back(static_cast<int>(i->type()), i->mimeType().to8Bit());
  }
  return v;
}

}  // namespace

TEST(Tags, mime_depuis_les_premiers_octets) {
  struct Cas {
    std::string octets;
    std::optional<std::string> mime;
  } cas[] = {
      {PNG, "image/png"},
      {JPEG, "image/jpeg"},
      {std::string("II\x2A\0xxxx", 8), "image/tiff"},
      {std::string("MM\0\x2Axxxx", 8), "image/tiff"},
      {"BMxxxxxx", "image/bmp"},
      {"GIF89a..", "image/gif"},
      {"GIF88a..", std::nullopt},
      {std::string("\xFF\xD8\xFF\xE0", 4) + "abc", std::nullopt},  // 7 bytes
      {"<html>not a picture</html>", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(type_mime_image(c.octets), c.mime) << c.octets;
}

TEST(Tags, textes_et_pochette_relus_par_ffprobe_et_taglib) {
  aide::Bac bac(aide::VRAIS);
  enregistrer_commandes_tags();
  fs::path image = bac.racine() / "pochette.png";
  aide::Bac::ecrire(image, PNG);
  for (std::string ext : {".mp3", ".flac", ".m4a", ".opus", ".wav"}) {
    SCOPED_TRACE(ext);
    fs::path f = bac.racine() / ("piste" + ext);
    aide::generer_media(f, "-metadata comment=garde");
    Json args = edition(f, "  Titre  ", " Artiste ");
    args["nouvellePochetteChemin"] = image.string();
    ASSERT_EQ(appeler(args), "ok:null");

    FfprobeFormat lu = lire_tags_audio(f);
    EXPECT_EQ(lu.tags.title, "Titre");
    EXPECT_EQ(lu.tags.artist, "Artiste");
    EXPECT_EQ(lu.tags.album, "Album");
    EXPECT_EQ(lu.tags.genre, "Jazz");
    Json sonde = sonder(f);
    EXPECT_EQ(tag_ffprobe(sonde, "title"), "Titre");
    EXPECT_EQ(tag_ffprobe(sonde, "comment"), "garde");
    // ffmpeg reads a WAV's INFO list, not the ID3v2 tag that holds its cover.
    const bool sonde_voit = ext != ".wav";
    if (ext != ".opus" && sonde_voit) { EXPECT_EQ(images_jointes(sonde), 1); }

    // A blank title removes the item; the others stay.
    ASSERT_EQ(appeler(edition(f, "   ")), "ok:null");
    lu = lire_tags_audio(f);
    EXPECT_EQ(lu.tags.title, std::nullopt);
    EXPECT_EQ(lu.tags.album, "Album");
    if (ext != ".opus" && sonde_voit) { EXPECT_EQ(images_jointes(sonder(f)), 1); }  // no cover asked: kept
  }
}

// An album edit sends no title: each track keeps its own, and one without a title stays
// without (its display name is its file name, which must not land in the tag).
TEST(Tags, sans_titre_chaque_piste_garde_le_sien) {
  aide::Bac bac(aide::VRAIS);
  enregistrer_commandes_tags();
  struct Cas {
    std::string nom, metadonnees;
    std::optional<std::string> titre;
  } cas[] = {{"titree.mp3", "-metadata title=Ancien", "Ancien"}, {"nue.mp3", "", std::nullopt},
             {"nue.flac", "", std::nullopt}, {"titree.wav", "-metadata title=Ancien", "Ancien"},
             {"nue.wav", "", std::nullopt}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    fs::path f = bac.racine() / c.nom;
    aide::generer_media(f, c.metadonnees);
    Json args = edition(f, "");
    args["titre"] = nullptr;
    args["album"] = "Nouvel album";
    ASSERT_EQ(appeler(args), "ok:null");
    FfprobeFormat lu = lire_tags_audio(f);
    EXPECT_EQ(lu.tags.title, c.titre);
    EXPECT_EQ(lu.tags.album, "Nouvel album");
    EXPECT_EQ(tag_ffprobe(sonder(f), "title"), c.titre.value_or(""));
  }
}

TEST(Tags, mp3_sans_tag_recoit_un_id3v2_4) {
  aide::Bac bac(aide::VRAIS);
  fs::path f = bac.racine() / "nu.mp3";
  aide::generer_media(f);
  {
    TagLib::MPEG::File mp3(f.c_str());
    mp3.strip(TagLib::MPEG::File::AllTags);
  }
  ASSERT_FALSE(TagLib::MPEG::File(f.c_str()).hasID3v2Tag());
  ASSERT_TRUE(ecrire_metadonnees_audio(f, {"T", "A", "B", "G", std::nullopt, false}));
  TagLib::MPEG::File mp3(f.c_str());
  ASSERT_TRUE(mp3.hasID3v2Tag());
  EXPECT_EQ(mp3.ID3v2Tag()->header()->majorVersion(), 4u);
  EXPECT_EQ(mp3.ID3v2Tag()->title().to8Bit(true), "T");
}

TEST(Tags, image_refusee_laisse_le_fichier_intact) {
  aide::Bac bac(aide::VRAIS);
  enregistrer_commandes_tags();
  fs::path f = bac.racine() / "piste.mp3";
  aide::generer_media(f, "-metadata title=Ancien");
  const std::string avant = lire(f);
  struct Cas {
    std::string nom, octets;
  } cas[] = {{"sept.jpg", std::string("\xFF\xD8\xFF\xE0\0\0\0", 7)}, {"texte.png", "ceci est du texte, pas une image"}};
  for (const auto& c : cas) {
    fs::path image = bac.racine() / c.nom;
    aide::Bac::ecrire(image, c.octets);
    Json args = edition(f, "Nouveau");
    args["nouvellePochetteChemin"] = image.string();
    EXPECT_EQ(appeler(args).rfind("err:Image invalide : ", 0), 0u) << c.nom;
    EXPECT_EQ(lire(f), avant) << c.nom;
  }
  // An unreadable cover file fails even when the covers are only removed.
  Json args = edition(f, "Nouveau");
  args["nouvellePochetteChemin"] = (bac.racine() / "absente.png").string();
  args["supprimerPochette"] = true;
  EXPECT_EQ(appeler(args).rfind("err:Impossible de lire l'image choisie : ", 0), 0u);
  EXPECT_EQ(lire(f), avant);
  // Not an audio file the tag component knows.
  fs::path faux = bac.racine() / "faux.mp3";
  aide::Bac::ecrire(faux, "rien");
  EXPECT_EQ(appeler(edition(faux, "x")).rfind("err:", 0), 0u);
  EXPECT_EQ(appeler(edition(bac.racine() / "absent.mp3", "x")).rfind("err:", 0), 0u);
}

TEST(Tags, le_dos_de_pochette_survit) {
  aide::Bac bac(aide::VRAIS);
  fs::path f = bac.racine() / "piste.mp3";
  aide::generer_media(f);
  {
    TagLib::MPEG::File mp3(f.c_str());
    for (auto type : {TagLib::ID3v2::AttachedPictureFrame::FrontCover, TagLib::ID3v2::AttachedPictureFrame::BackCover}) {
      auto* i = new TagLib::ID3v2::AttachedPictureFrame;
      i->setType(type);
      i->setMimeType("image/png");
      i->setPicture(TagLib::ByteVector(PNG.data(), static_cast<unsigned>(PNG.size())));
      mp3.ID3v2Tag(true)->addFrame(i);
    }
    ASSERT_TRUE(mp3.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone));
  }
  ASSERT_TRUE(ecrire_metadonnees_audio(f, {"T", "A", "B", "G", JPEG, false}));
  EXPECT_EQ(images_id3(f), (std::vector<std::pair<int, std::string>>{{4, "image/png"}, {3, "image/jpeg"}}));
  // Removal wins over given bytes.
  ASSERT_TRUE(ecrire_metadonnees_audio(f, {"T", "A", "B", "G", JPEG, true}));
  EXPECT_EQ(images_id3(f), (std::vector<std::pair<int, std::string>>{{4, "image/png"}}));
}

TEST(Tags, caches_et_miniatures_abandonnes) {
  aide::Bac bac(aide::VRAIS);
  enregistrer_commandes_tags();
  fs::path dossier = bac.racine() / "Musique";
  fs::create_directory(dossier);
  fs::path f = dossier / "piste.mp3";
  aide::generer_media(f);
  const std::string chemin = f.string();
  const fs::path metadonnees = *dossier_cache_metadonnees();
  const fs::path miniatures = dossier_donnees_application() / "miniatures";
  fs::create_directories(miniatures);
  const fs::path par_fichier = metadonnees / (cle_cache(chemin) + ".json");
  const fs::path du_dossier = *chemin_cache_dossier(dossier.string());
  auto preparer = [&] {
    ecrire_entree_fichier(metadonnees, chemin, {});
    ecrire_cache_dossier(du_dossier, {{chemin, {}}, {(dossier / "autre.mp3").string(), {}}});
    for (const char* s : {".jpg", "-grand.jpg", "-tres-grand.jpg"})
      aide::Bac::ecrire(miniatures / (cle_cache(chemin) + s), "x");
  };
  auto miniatures_restantes = [&] {
    int n = 0;
    for (const char* s : {".jpg", "-grand.jpg", "-tres-grand.jpg"}) n += fs::exists(miniatures / (cle_cache(chemin) + s));
    return n;
  };

  // A failed save touches no cache.
  preparer();
  const std::string cache_dossier = lire(du_dossier);
  fs::path absent = dossier / "absent.mp3";
  Json args = edition(absent, "x");
  args["dossierSource"] = dossier.string();
  EXPECT_EQ(appeler(args).rfind("err:", 0), 0u);
  EXPECT_EQ(lire(du_dossier), cache_dossier);
  EXPECT_TRUE(fs::exists(par_fichier));

  // Without a source folder: the per-path entry goes, the folder cache stays.
  EXPECT_EQ(appeler(edition(f, "Un")), "ok:null");
  EXPECT_FALSE(fs::exists(par_fichier));
  EXPECT_EQ(lire(du_dossier), cache_dossier);
  EXPECT_EQ(miniatures_restantes(), 0);
  EXPECT_EQ(appeler(edition(f, "Un")), "ok:null");  // nothing left to delete: still a success

  // With it: the entry leaves the folder cache, the per-path entry stays.
  preparer();
  args = edition(f, "Deux");
  args["dossierSource"] = dossier.string();
  EXPECT_EQ(appeler(args), "ok:null");
  auto entrees = lire_cache_dossier(du_dossier);
  EXPECT_EQ(entrees.size(), 1u);
  EXPECT_EQ(entrees.count(chemin), 0u);
  EXPECT_TRUE(fs::exists(par_fichier));
  EXPECT_EQ(miniatures_restantes(), 0);

  // A folder cache without the exact path is left as it was, with no temporary file.
  preparer();
  ecrire_cache_dossier(du_dossier, {{(dossier / "PISTE.mp3").string(), {}}});
  const std::string sans_entree = lire(du_dossier);
  EXPECT_EQ(appeler(args), "ok:null");
  EXPECT_EQ(lire(du_dossier), sans_entree);
}

TEST(Tags, chapitres_trop_imbriques_refuses_sans_toucher_au_fichier) {
  aide::Bac bac(aide::VRAIS);
  enregistrer_commandes_tags();
  const fs::path f = bac.racine() / "imbrique.mp3";
  aide::generer_mp3_chapitres_imbriques(f);
  const std::string avant = lire(f);
  EXPECT_EQ(appeler(edition(f, "Titre")), "err:Format audio non pris en charge ou fichier illisible : " + f.string());
  EXPECT_EQ(lire(f), avant);
}

namespace {

struct BlocRiff {
  std::string nom, octets;
};

// The top-level chunks of a RIFF file, checked as a strict reader would: the RIFF size is
// the file's less 8, every chunk fits, an odd chunk is followed by one zero byte.
std::uint32_t entier_petit(const std::string& o, std::size_t i) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(o[i])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[i + 3])) << 24;
}

std::vector<BlocRiff> blocs_riff(const std::string& o) {
  auto entier = [&](std::size_t i) { return entier_petit(o, i); };
  std::vector<BlocRiff> blocs;
  EXPECT_EQ(o.substr(0, 4), "RIFF");
  EXPECT_EQ(o.substr(8, 4), "WAVE");
  EXPECT_EQ(entier(4), o.size() - 8);
  std::size_t p = 12;
  while (p + 8 <= o.size()) {
    const std::uint32_t taille = entier(p + 4);
    EXPECT_LE(p + 8 + taille, o.size()) << o.substr(p, 4);
    blocs.push_back({o.substr(p, 4), o.substr(p + 8, taille)});
    p += 8 + taille;
    if (taille & 1) {
      EXPECT_EQ(o[p], '\0') << "bourrage de " << blocs.back().nom;
      ++p;
    }
  }
  EXPECT_EQ(p, o.size());
  return blocs;
}

// The texts of the INFO lists (each without its closing zero), by field name.
std::map<std::string, std::string> champs_info(const std::vector<BlocRiff>& blocs, int* listes = nullptr) {
  std::map<std::string, std::string> champs;
  int n = 0;
  for (const auto& b : blocs) {
    if (b.nom != "LIST" || b.octets.compare(0, 4, "INFO") != 0) continue;
    ++n;
    std::size_t p = 4;
    while (p + 8 <= b.octets.size()) {
      const std::string& o = b.octets;
      const std::uint32_t taille = entier_petit(o, p + 4);
      std::string texte = o.substr(p + 8, taille);
      texte.erase(std::find(texte.begin(), texte.end(), '\0'), texte.end());
      champs[o.substr(p, 4)] = texte;
      p += 8 + taille + (taille & 1);
    }
  }
  if (listes) *listes = n;
  return champs;
}

// ffmpeg's WAV with an odd data chunk (4,001 one-byte samples) and an odd chunk of another
// kind after it.
std::string wav_avec_bloc_impair(const fs::path& f, const std::string& metadonnees) {
  const std::string cmd = "ffmpeg -v error -y -f lavfi -i sine=duration=1:sample_rate=8000 -af atrim=end_sample=4001 " +
                          metadonnees + " -c:a pcm_u8 -ac 1 '" + f.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string o = lire(f);
  const std::string bloc = std::string("abcd\5\0\0\0", 8) + "12345" + std::string(1, '\0');
  o += bloc;
  const std::uint32_t taille = static_cast<std::uint32_t>(o.size() - 8);
  for (int k = 0; k < 4; ++k) o[4 + k] = static_cast<char>((taille >> (8 * k)) & 0xFF);
  std::ofstream(f, std::ios::binary | std::ios::trunc) << o;
  return o;
}

}  // namespace

// Tools that read only a WAV's INFO list show what the edit wrote there: the edited texts
// replace theirs, the fields the edit does not carry and every other chunk stay as they were.
TEST(Tags, wav_la_liste_info_suit_l_edition) {
  aide::Bac bac(aide::VRAIS);
  enregistrer_commandes_tags();
  const fs::path f = bac.racine() / "piste.wav";
  const std::string avant = wav_avec_bloc_impair(
      f, "-metadata title=Ancien -metadata artist=Vieux -metadata album=Disque -metadata date=1999 "
         "-metadata genre=Rock -metadata comment=garde -metadata track=7");
  const auto blocs_avant = blocs_riff(avant);
  auto champs = champs_info(blocs_avant);
  ASSERT_EQ(champs["INAM"], "Ancien");

  Json args = edition(f, "Été à Tōkyō", "Nouvel artiste");
  args["genre"] = "";
  ASSERT_EQ(appeler(args), "ok:null");

  const auto blocs = blocs_riff(lire(f));
  int listes = 0;
  champs = champs_info(blocs, &listes);
  EXPECT_EQ(listes, 1);
  EXPECT_EQ(champs["INAM"], "Été à Tōkyō");
  EXPECT_EQ(champs["IART"], "Nouvel artiste");
  EXPECT_EQ(champs["IPRD"], "Album");
  EXPECT_EQ(champs.count("IGNR"), 0u);  // a blank text removes the field
  EXPECT_EQ(champs["ICRD"], "1999");
  EXPECT_EQ(champs["ICMT"], "garde");
  EXPECT_EQ(champs["IPRT"], "7");
  EXPECT_EQ(champs.count("ISFT"), 1u);
  // Every other chunk, byte for byte, in its order.
  std::vector<std::string> autres_avant, autres;
  for (const auto& b : blocs_avant)
    if (b.nom != "LIST") autres_avant.push_back(b.nom + b.octets);
  for (const auto& b : blocs)
    if (b.nom != "LIST" && b.nom != "ID3 ") autres.push_back(b.nom + b.octets);
  EXPECT_EQ(autres, autres_avant);

  Json sonde = sonder(f);
  EXPECT_EQ(tag_ffprobe(sonde, "title"), "Été à Tōkyō");
  EXPECT_EQ(tag_ffprobe(sonde, "artist"), "Nouvel artiste");
  EXPECT_EQ(tag_ffprobe(sonde, "album"), "Album");
  EXPECT_EQ(tag_ffprobe(sonde, "genre"), "");
  EXPECT_EQ(tag_ffprobe(sonde, "date"), "1999");
  EXPECT_EQ(sonde["streams"][0].value("duration_ts", 0), 4001);
  EXPECT_EQ(lire_tags_audio(f).tags.title, "Été à Tōkyō");

  // A second edit, the ID3v2 tag now there: the list follows again.
  args = edition(f, "Deuxième");
  ASSERT_EQ(appeler(args), "ok:null");
  champs = champs_info(blocs_riff(lire(f)), &listes);
  EXPECT_EQ(listes, 1);
  EXPECT_EQ(champs["INAM"], "Deuxième");
  EXPECT_EQ(champs["IGNR"], "Jazz");
  EXPECT_EQ(tag_ffprobe(sonder(f), "title"), "Deuxième");
}

// Album edits (no title) on WAVs whose INFO list holds what TagLib alone would lose: one
// whose ID3v2 tag was edited alone (the list left behind) gets the tag's title there; texts
// in the Windows code page rather than UTF-8 (as many Windows tools write them) are read as
// such and kept, in UTF-8 like the rest of the list.
TEST(Tags, wav_edite_sans_titre_liste_info_gardee_juste) {
  aide::Bac bac(aide::VRAIS);
  auto tag_seul = [](const fs::path& f) {
    TagLib::RIFF::WAV::File wav(f.c_str());
    wav.ID3v2Tag()->setTitle("Nouveau");
    ASSERT_TRUE(wav.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone));
  };
  auto page_de_code = [](const fs::path& f) {
    std::string o = lire(f);
    for (auto [avant, apres] : {std::pair{std::string("Ancien\0", 7), std::string("Caf\xE9\x92\0", 6)},
                                {std::string("garde\0", 6), std::string("\xE9t\xE9!\0", 5)}}) {
      const auto p = o.find(avant);
      ASSERT_NE(p, std::string::npos);
      o.replace(p, avant.size(), apres + std::string(avant.size() - apres.size(), '\0'));
    }
    std::ofstream(f, std::ios::binary | std::ios::trunc) << o;
  };
  struct Cas {
    std::string nom;
    std::function<void(const fs::path&)> preparer;
    std::string titre, commentaire;
  } cas[] = {{"tag-seul.wav", tag_seul, "Nouveau", "garde"}, {"windows.wav", page_de_code, "Café’", "été!"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const fs::path f = bac.racine() / c.nom;
    aide::generer_media(f, "-metadata title=Ancien -metadata comment=garde");
    c.preparer(f);
    EXPECT_EQ(lire_tags_audio(f).tags.title, c.titre);
    ASSERT_TRUE(ecrire_metadonnees_audio(f, {std::nullopt, "A", "B", "G", std::nullopt, false}));
    auto champs = champs_info(blocs_riff(lire(f)));
    EXPECT_EQ(champs["INAM"], c.titre);
    EXPECT_EQ(champs["ICMT"], c.commentaire);
    EXPECT_EQ(champs["IART"], "A");
    EXPECT_EQ(lire_tags_audio(f).tags.title, c.titre);
    EXPECT_EQ(tag_ffprobe(sonder(f), "title"), c.titre);
  }
}

// A WAV without an INFO list gets none: its tags go to the ID3v2 tag alone.
TEST(Tags, wav_sans_liste_info_n_en_recoit_pas) {
  aide::Bac bac(aide::VRAIS);
  const fs::path f = bac.racine() / "nue.wav";
  wav_avec_bloc_impair(f, "-fflags +bitexact -map_metadata -1");
  int listes = -1;
  champs_info(blocs_riff(lire(f)), &listes);
  ASSERT_EQ(listes, 0);
  ASSERT_TRUE(ecrire_metadonnees_audio(f, {"T", "A", "B", "G", std::nullopt, false}));
  const auto blocs = blocs_riff(lire(f));
  champs_info(blocs, &listes);
  EXPECT_EQ(listes, 0);
  EXPECT_EQ(lire_tags_audio(f).tags.title, "T");
  EXPECT_EQ(blocs.back().nom, "ID3 ");
}

namespace {

// The folder's entries other than the media: an edit must leave no work file behind.
std::vector<std::string> autres_entrees(const fs::path& dossier, const fs::path& garde) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dossier))
    if (e.path() != garde) v.push_back(e.path().filename().string());
  return v;
}

// The edit run in a child whose files cannot grow past `limite` bytes (a full disk as the
// writer meets it: write(2) fails with EFBIG once SIGXFSZ is ignored). Answers the error
// text, or "ok" when the edit claimed success.
std::string editer_sous_limite(const fs::path& f, const NouveauxTags& tags, rlim_t limite) {
  int tube[2];
  if (::pipe(tube) != 0) return "pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(tube[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{limite, limite};
    ::setrlimit(RLIMIT_FSIZE, &r);
    auto res = ecrire_metadonnees_audio(f, tags);
    const std::string texte = res ? "ok" : res.erreur();
    (void)!::write(tube[1], texte.data(), texte.size());
    ::_exit(0);
  }
  ::close(tube[1]);
  std::string texte;
  char tampon[512];
  for (ssize_t n; (n = ::read(tube[0], tampon, sizeof tampon)) > 0;) texte.append(tampon, static_cast<std::size_t>(n));
  ::close(tube[0]);
  int etat = 0;
  ::waitpid(pid, &etat, 0);
  return texte;
}

}  // namespace

// A full disk during the copy or during TagLib's save (the new cover makes the tag grow)
// answers an error; the file keeps every byte and the folder gets no leftover.
TEST(Tags, disque_plein_fichier_intact_et_erreur) {
  aide::Bac bac(aide::VRAIS);
  const fs::path dossier = bac.racine() / "musique";
  fs::create_directory(dossier);
  const std::string grande = PNG + std::string(300'000, 'x');
  for (std::string ext : {".mp3", ".flac", ".m4a", ".wav", ".ogg"}) {
    fs::path f = dossier / ("piste" + ext);
    aide::generer_media(f, "-metadata title=Ancien");
    const std::string avant = lire(f);
    for (rlim_t limite : {static_cast<rlim_t>(avant.size() / 2), static_cast<rlim_t>(avant.size() + 4096)}) {
      SCOPED_TRACE(ext + " " + std::to_string(limite));
      const std::string r = editer_sous_limite(f, {"Nouveau", "A", "B", "G", grande, false}, limite);
      // The cause is the write's own (EFBIG), not only the read-back that follows.
      EXPECT_EQ(r, "Impossible d'enregistrer les metadonnees dans le fichier : " + f.string() + " : " +
                       texte_erreur_systeme(EFBIG));
      EXPECT_TRUE(lire(f) == avant);
      EXPECT_EQ(autres_entrees(dossier, f), std::vector<std::string>{});
    }
    // Without the limit the same edit goes through.
    ASSERT_EQ(editer_sous_limite(f, {"Nouveau", "A", "B", "G", grande, false}, RLIM_INFINITY), "ok") << ext;
    EXPECT_EQ(lire_tags_audio(f).tags.title, "Nouveau") << ext;
    EXPECT_EQ(autres_entrees(dossier, f), std::vector<std::string>{});
    fs::remove(f);
  }
}

// The edited file is a new one renamed over the old: it keeps the mode and gets a new
// modification time. A read-only file is refused rather than replaced.
TEST(Tags, mode_garde_date_changee_lecture_seule_refusee) {
  aide::Bac bac(aide::VRAIS);
  fs::path f = bac.racine() / "piste.flac";
  aide::generer_media(f);
  fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto ancienne = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  fs::last_write_time(f, ancienne);
  ASSERT_TRUE(ecrire_metadonnees_audio(f, {"T", "A", "B", "G", std::nullopt, false}));
  EXPECT_EQ(fs::status(f).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_GT(fs::last_write_time(f), ancienne);
  EXPECT_EQ(lire_tags_audio(f).tags.title, "T");
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  fs::permissions(f, fs::perms::owner_read);
  const std::string avant = lire(f);
  auto r = ecrire_metadonnees_audio(f, {"U", "A", "B", "G", std::nullopt, false});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur().rfind("Impossible d'enregistrer les metadonnees dans le fichier : ", 0), 0u);
  EXPECT_TRUE(lire(f) == avant);
  // A folder that cannot take the work file: refused too, the file as it was.
  fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(bac.racine(), fs::perms::owner_read | fs::perms::owner_exec);
  r = ecrire_metadonnees_audio(f, {"U", "A", "B", "G", std::nullopt, false});
  fs::permissions(bac.racine(), fs::perms::owner_all);
  ASSERT_FALSE(r);
  EXPECT_TRUE(lire(f) == avant);
}

// A chosen cover over the limit is refused from its size (a sparse file, never read), and
// so is a folder picked as one.
TEST(Tags, pochette_trop_grande_refusee_avant_lecture) {
  aide::Bac bac(aide::VRAIS);
  enregistrer_commandes_tags();
  fs::path f = bac.racine() / "piste.flac";
  aide::generer_media(f);
  const std::string avant = lire(f);
  fs::path grande = bac.racine() / "film.png";
  aide::Bac::ecrire(grande, PNG);
  fs::resize_file(grande, TAILLE_MAX_POCHETTE + 1);
  Json args = edition(f, "Nouveau");
  args["nouvellePochetteChemin"] = grande.string();
  EXPECT_EQ(appeler(args), "err:Image invalide : image trop volumineuse (16 Mo au plus)");
  args["nouvellePochetteChemin"] = bac.racine().string();
  EXPECT_EQ(appeler(args).rfind("err:Impossible de lire l'image choisie : ", 0), 0u);
  EXPECT_TRUE(lire(f) == avant);
  // At the limit it is taken, even by the format whose picture block is the smallest.
  fs::resize_file(grande, TAILLE_MAX_POCHETTE);
  args["nouvellePochetteChemin"] = grande.string();
  EXPECT_EQ(appeler(args), "ok:null");
  TagLib::FLAC::File flac(f.c_str());
  ASSERT_EQ(flac.pictureList().size(), 1u);
  EXPECT_EQ(flac.pictureList().front()->data().size(), TAILLE_MAX_POCHETTE);
}
