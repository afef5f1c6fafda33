/*
 * Checks how duration and tags are obtained for a media file. Type "audio" goes to the TagLib
 * reader and other types to ffprobe, and both fill the same FfprobeFormat. The parser, the
 * argument list and the duration text are tested on plain values first, then the two routes on
 * files made with ffmpeg. A file that cannot be read gives an empty record, without falling back
 * on the other route. The last tests cover the guard that inspects ID3v2 chapters before TagLib
 * parses them, since deep nesting would exhaust the stack.
 */
#include "library/metadonnees.hpp"

#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>

#include "library/aide_bibliotheque.hpp"

namespace fs = std::filesystem;

namespace {

// Called with nullopt alone, it gives the empty record that failures are compared with.
FfprobeFormat complet(std::optional<std::string> duree, std::optional<std::string> titre = std::nullopt,
                      std::optional<std::string> artiste = std::nullopt) {
  FfprobeFormat f;
  f.duration = std::move(duree);
  f.tags.title = std::move(titre);
  f.tags.artist = std::move(artiste);
  return f;
}

}  // namespace

TEST(Metadonnees, lecture_stricte_de_la_sortie_de_ffprobe) {
  // Keys are matched with case and unknown ones are skipped, so "TITLE" sets nothing. Arrays are
  // accepted as records with fields in order, which is why [{"duration":"1"}] still yields a
  // duration. A fault anywhere discards everything: a doubled title also loses a valid duration.
  struct Cas {
    std::string sortie;
    FfprobeFormat attendu;
  } cas[] = {
      {R"({"format":{"duration":"2.000000","tags":{"title":" T ","artist":"A"}}})", complet("2.000000", " T ", "A")},
      {"{\n  \"programs\": [],\n  \"format\": {\"duration\": \"1.5\"}\n}\n", complet("1.5")},
      {R"({"format":{"duration":"1","tags":{"TITLE":"x","Title":"y","encoder":"z"}}})", complet("1")},
      {R"({"format":{"duration":null,"tags":{"title":null}}})", complet(std::nullopt)},
      {R"({"format":["3",{"title":"t"}]})", complet("3", "t")},
      {R"({})", complet(std::nullopt)},
      {R"({"format":{}})", complet(std::nullopt)},
      // Faults: every one gives the empty record.
      {R"({"format":{"duration":2.0}})", complet(std::nullopt)},
      {R"({"format":{"duration":"1","duration":"2"}})", complet(std::nullopt)},
      {R"({"format":{"duration":"1","tags":{"title":"a","title":"b"}}})", complet(std::nullopt)},
      {R"({"format":{"duration":"1"}} x)", complet(std::nullopt)},
      {"{\"format\":{\"duration\":\"1\",\"tags\":{\"title\":\"\xff\"}}}", complet(std::nullopt)},
      {R"([{"duration":"1"}])", complet("1")},
      {"", complet(std::nullopt)},
      {"[]", complet(std::nullopt)},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_sortie_ffprobe(c.sortie), c.attendu) << c.sortie;
}

TEST(Metadonnees, forme_ecrite_et_textes_de_duree) {
  std::string s;
  ecrire_ffprobe_format(s, complet("180", "T \"x\""));
  EXPECT_EQ(s, R"({"duration":"180","tags":{"title":"T \"x\"","artist":null,"album":null,"genre":null}})");
  // The text is the shortest plain decimal, without an exponent even for 1e-7 or 1e17, and without
  // ".0" for whole seconds.
  struct Cas {
    double secondes;
    const char* texte;
  } cas[] = {{180.0, "180"}, {210.5, "210.5"}, {0.0, "0"}, {2.011, "2.011"}, {1e-7, "0.0000001"}, {1e17, "100000000000000000"}};
  for (const auto& c : cas) EXPECT_EQ(texte_duree(c.secondes), c.texte) << c.secondes;
}

TEST(Metadonnees, arguments_de_ffprobe) {
  std::vector<std::string> debut{"-v", "error", "-print_format", "json", "-show_entries",
                                 "format=duration:format_tags=title,artist,album,genre"};
  auto avec = [&](std::string dernier) {
    auto v = debut;
    v.push_back(std::move(dernier));
    return v;
  };
  // An absolute path is passed as it is: it forms one argument, so the spaces and "-i" inside it
  // have no effect.
  EXPECT_EQ(arguments_ffprobe_metadonnees("/m/clip -i.mp4"), avec("/m/clip -i.mp4"));
  EXPECT_EQ(arguments_ffprobe_metadonnees("-i"), avec("file:-i"));
  EXPECT_EQ(arguments_ffprobe_metadonnees("http://x/y.mp4"), avec("file:http://x/y.mp4"));
}

TEST(Metadonnees, fichiers_generes_par_format) {
  aide::Bac bac(aide::VRAIS);
  // generer_media builds a shell command, so the single quotes are needed to keep the spaces
  // around the title.
  const std::string tags = "-metadata title=' Titre ' -metadata artist=Artiste -metadata album=Album -metadata genre=Jazz";
  struct Cas {
    const char* nom;
    const char* type;
    bool artiste_lu;  // ffprobe gives Matroska's tags upper-cased, which are not the record's keys
  } cas[] = {{"a.mp3", "audio", true}, {"a.flac", "audio", true}, {"a.m4a", "audio", true},
             {"a.opus", "audio", true}, {"a.wav", "audio", true}, {"v.mp4", "video", true},
             {"v.mkv", "video", false}};
  for (const auto& c : cas) {
    fs::path f = bac.racine() / c.nom;
    aide::generer_media(f, tags);
    auto m = aide::executer(lire_metadonnees_media(f, c.type));
    ASSERT_TRUE(m.duration) << c.nom;
    // The tolerance allows for the padding that lossy encoders add to one second of sound.
    EXPECT_NEAR(std::stod(*m.duration), 1.0, 0.1) << c.nom;
    EXPECT_EQ(m.tags.title, " Titre ") << c.nom;
    if (c.artiste_lu) {
      EXPECT_EQ(m.tags.artist, "Artiste") << c.nom;
      EXPECT_EQ(m.tags.album, "Album") << c.nom;
      EXPECT_EQ(m.tags.genre, "Jazz") << c.nom;
    }
  }
  // The tag reader's form: milliseconds, shortest text, no ".0".
  auto mp3 = lire_tags_audio(bac.racine() / "a.mp3");
  ASSERT_TRUE(mp3.duration);
  // The form differs from ffprobe's "2.000000", so this checks the text itself and not just its
  // value.
  EXPECT_EQ(mp3.duration->find('e'), std::string::npos);
  EXPECT_LE(mp3.duration->size(), 5u);  // "1.045" at most: three decimals
}

// A WAV that carries both takes its ID3v2 tag, where edits go, over the INFO list that
// ffmpeg writes into every WAV it makes; one tag, not a mix of the two.
TEST(Metadonnees, wav_lu_par_son_id3v2_avant_sa_liste_info) {
  aide::Bac bac(aide::VRAIS);
  const fs::path f = bac.racine() / "double.wav";
  aide::generer_media(f, "-metadata title=Info -metadata artist=Info");
  {
    // The scope closes the file before it is read again below.
    TagLib::RIFF::WAV::File wav(f.c_str());
    ASSERT_TRUE(wav.hasInfoTag());
    wav.ID3v2Tag()->setTitle("Id3");
    // Writes the ID3v2 tag alone, and StripNone leaves the INFO list in place, so the file really
    // carries both.
    ASSERT_TRUE(wav.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone));
  }
  auto m = lire_tags_audio(f);
  EXPECT_EQ(m.tags.title, "Id3");
  // The INFO list does hold an artist; null shows that it is not used to fill gaps in the ID3v2
  // tag.
  EXPECT_EQ(m.tags.artist, std::nullopt);
}

TEST(Metadonnees, echecs_sans_metadonnees_ni_repli) {
  aide::Bac bac(aide::VRAIS);
  fs::path texte = bac.racine() / "notes.txt";
  aide::Bac::ecrire(texte, "pas un son");
  fs::path faux_mp3 = bac.racine() / "faux.mp3";
  aide::Bac::ecrire(faux_mp3, "pas un son non plus");
  fs::path clip = bac.racine() / "clip.mp4";
  aide::Bac::ecrire(clip, "rien");
  // A file TagLib does not recognise gives a default record.
  EXPECT_EQ(aide::executer(lire_metadonnees_media(texte, "audio")), FfprobeFormat{});
  // Bytes that are no song under a song's name: no tags, and no length beyond the "0"
  // the tag reader gives when it knows none.
  auto faux = aide::executer(lire_metadonnees_media(faux_mp3, "audio"));
  EXPECT_EQ(faux.tags, FfprobeTags{});
  EXPECT_TRUE(!faux.duration || *faux.duration == "0") << *faux.duration;
  EXPECT_EQ(aide::executer(lire_metadonnees_media(bac.racine() / "absent.flac", "audio")), FfprobeFormat{});
  EXPECT_EQ(aide::executer(lire_metadonnees_media(clip, "video")), FfprobeFormat{});
  // A real song typed as something else than "audio" goes to ffprobe, and the reverse.
  fs::path vrai = bac.racine() / "vrai.mp3";
  aide::generer_media(vrai, "-metadata title=T");
  EXPECT_EQ(aide::executer(lire_metadonnees_media(vrai, "Audio")).tags.title, "T");
  fs::path video = bac.racine() / "v.mp4";
  aide::generer_media(video, "-metadata title=V");
  EXPECT_EQ(aide::executer(lire_metadonnees_media(video, "audio")).tags.title, "V");
  // ffprobe missing.
  aide::Bac sans(fs::path("/nulle/part"));
  // The same video gave its title just above, so the empty record here is due to the missing
  // program.
  EXPECT_EQ(aide::executer(lire_metadonnees_media(video, "video")), FfprobeFormat{});
}

TEST(Metadonnees, chapitres_imbriques_au_dela_de_la_limite) {
  // The title's text starts with the letters CHAP. The guard has to walk frame by frame, as a
  // plain search for the identifier would count a chapter here.
  const std::string texte_chap = "TIT2" + std::string("\0\0\0\x14\0\0\3", 7) + "CHAPITRE du livre, I";
  // Each case is a tag body without its header, the ID3v2 minor version that decides how flags are
  // read, and whether the guard must refuse it. The limit itself is accepted and one level more is
  // refused. In the last case the four 7F bytes declare 268,435,455 bytes in a body of 30, so the
  // frame cannot be entered and is not refused, despite its compression flag.
  struct Cas {
    const char* nom;
    std::string corps;
    int version;
    bool refuse;
  } cas[] = {
      {"sans chapitres", texte_chap, 4, false},
      {"deux niveaux", aide::chapitres_imbriques(2), 4, false},
      {"a la limite", aide::chapitres_imbriques(PROFONDEUR_CHAPITRES_MAX), 4, false},
      {"un de trop", aide::chapitres_imbriques(PROFONDEUR_CHAPITRES_MAX + 1), 4, true},
      {"vingt mille", aide::chapitres_imbriques(20000), 4, true},
      // Their embedded frames are only seen once decoded.
      {"compresse (2.4)", aide::chapitres_imbriques(1, 0x08), 4, true},
      {"desynchronise (2.4)", aide::chapitres_imbriques(1, 0x02), 4, true},
      {"compresse (2.3)", aide::chapitres_imbriques(1, 0x80), 3, true},
      {"indicateur de longueur seul", aide::chapitres_imbriques(2, 0x01), 4, false},
      // Chains side by side are not nested.
      {"chaines voisines", aide::chapitres_imbriques(5) + aide::chapitres_imbriques(5), 4, false},
      {"taille trop grande", "CHAP" + std::string("\x7F\x7F\x7F\x7F\0\x08", 6) + std::string(20, 'x'), 4, false},
  };
  for (const auto& c : cas) EXPECT_EQ(chapitres_id3v2_trop_imbriques(c.corps, c.version), c.refuse) << c.nom;
}

TEST(Metadonnees, fichier_aux_chapitres_trop_imbriques_sans_tags) {
  aide::Bac bac(aide::VRAIS);
  const fs::path mp3 = bac.racine() / "imbrique.mp3";
  aide::generer_mp3_chapitres_imbriques(mp3);
  // TagLib searches past bytes that are no frame for the tag, and so does the guard.
  const fs::path apres_octets = bac.racine() / "decale.mp3";
  // Five bytes now precede the tag, so a guard looking at offset 0 alone would miss it.
  aide::generer_mp3_chapitres_imbriques(apres_octets, "bruit");
  // In a WAV file the tag is a chunk.
  const fs::path wav = bac.racine() / "imbrique.wav";
  aide::generer_media(wav);
  {
    const std::string tag = aide::tag_id3v2(aide::chapitres_imbriques(20000));
    std::string octets;
    {
      // The scope closes the reader before the same file is rewritten.
      std::ifstream entree(wav, std::ios::binary);
      octets.assign(std::istreambuf_iterator<char>(entree), std::istreambuf_iterator<char>());
    }
    std::string bloc = "id3 ";
    // RIFF sizes are little-endian, lowest byte first, unlike the 7-bit groups inside the tag. The
    // tag is 560,024 bytes (20,000 levels of 28, a 14-byte title and a 10-byte header), stored as
    // 98 8B 08 00.
    for (int k = 0; k < 4; ++k) bloc += static_cast<char>((tag.size() >> (8 * k)) & 0xFF);
    // Chunks are padded to an even length, and the padding is not counted in the size. This tag is
    // even, so nothing is added.
    octets += bloc + tag + std::string(tag.size() & 1, '\0');
    const std::uint32_t riff = static_cast<std::uint32_t>(octets.size() - 8);
    // The size at offset 4 excludes the first 8 bytes. It must grow with the new chunk, or a
    // reader could stop before reaching it.
    for (int k = 0; k < 4; ++k) octets[4 + k] = static_cast<char>((riff >> (8 * k)) & 0xFF);
    aide::Bac::ecrire(wav, octets);
  }
  for (const auto& f : {mp3, apres_octets, wav}) {
    EXPECT_TRUE(id3v2_dangereux(f)) << f;
    // The whole record is empty, duration included, although playable sound is present: a refused
    // file is not parsed for anything.
    EXPECT_EQ(aide::executer(lire_metadonnees_media(f, "audio")), FfprobeFormat{}) << f;
  }
  // An ordinary song and its tag pass.
  const fs::path sain = bac.racine() / "sain.mp3";
  aide::generer_media(sain, "-metadata title=Sain");
  // The counterpart: a guard that refused every tag would pass the checks above but fail here.
  EXPECT_FALSE(id3v2_dangereux(sain));
  EXPECT_EQ(lire_tags_audio(sain).tags.title, "Sain");
}
