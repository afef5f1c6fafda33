/*
 * Checks the functions that turn a download request into yt-dlp arguments, ffmpeg runs, file names
 * and quality labels. Nothing is launched: results are compared as lists or strings, mostly whole,
 * so a changed order of options fails too. The small builders are tried first, then the full
 * command lines that combine them. The helpers demande, OUTILS and fin_commune go together: the
 * link and tool paths in the first two are repeated in the expected end of the command.
 */
#include "downloads/arguments.hpp"

#include <gtest/gtest.h>

#include <cmath>

using V = std::vector<std::string>;

TEST(Arguments, lien_de_playlist_seule) {
  // A playlist link needs a lowercase "list=" and no video. A short link names its video in the
  // path, so it is not playlist-only even without a v key.
  struct Cas { const char* url; bool attendu; } cas[] = {
      {"https://www.youtube.com/playlist?list=PL1", true},
      {"https://www.youtube.com/watch?v=a&list=PL1", false},
      {"https://youtu.be/abc?list=PL1", false},
      {"https://x.test/p?dev=1&list=PL1", false},  // a key ending in v counts
      {"https://x.test/p?LIST=1", false},
  };
  for (auto& c : cas) EXPECT_EQ(is_playlist_only_url(c.url), c.attendu) << c.url;
}

TEST(Arguments, selection_de_format) {
  // Only the exact words best, audio, audio-320 and audio-256 have a selection of their own. Any
  // other text goes unchanged into the height filter, as the empty, uppercase and audio-128 rows
  // show.
  struct Cas { const char* q; V attendu; } cas[] = {
      {"best", {"-f", "bestvideo+bestaudio/best"}},
      {"audio", {"-x", "--audio-format", "mp3"}},
      {"audio-320", {"-x", "--audio-format", "mp3", "--audio-quality", "320K"}},
      {"audio-256", {"-x", "--audio-format", "mp3", "--audio-quality", "256K"}},
      {"1080", {"-f", "bestvideo[height<=1080]+bestaudio/best[height<=1080]/best"}},
      {"", {"-f", "bestvideo[height<=]+bestaudio/best[height<=]/best"}},
      {"BEST", {"-f", "bestvideo[height<=BEST]+bestaudio/best[height<=BEST]/best"}},
      {"audio-128", {"-f", "bestvideo[height<=audio-128]+bestaudio/best[height<=audio-128]/best"}},
  };
  for (auto& c : cas) EXPECT_EQ(format_selector(c.q), c.attendu) << c.q;
  EXPECT_EQ(arguments_cookies(""), V{});
  // The lowercase prefix "fichier:" chooses a cookie file, and what follows is passed on even when
  // empty. Any other non-empty value is taken as a browser name, so a capital F changes the
  // option.
  EXPECT_EQ(arguments_cookies("fichier:"), (V{"--cookies", ""}));
  EXPECT_EQ(arguments_cookies("fichier:/c.txt"), (V{"--cookies", "/c.txt"}));
  EXPECT_EQ(arguments_cookies("Fichier:x"), (V{"--cookies-from-browser", "Fichier:x"}));
  EXPECT_EQ(arguments_sponsorblock(""), V{});
  // Only an empty value drops the option; a single space is not trimmed and is passed on.
  EXPECT_EQ(arguments_sponsorblock(" "), (V{"--sponsorblock-remove", " "}));
  EXPECT_EQ(arguments_extracteur(), (V{"--extractor-args", "youtube:player_client=default,-android_vr"}));
}

TEST(Arguments, etiquette_de_qualite) {
  // Categories are shortened to four characters, sorted and joined with hyphens, and repeats are
  // kept: "sponsor,selfpromo" gives self-spon. The accented row counts characters, not bytes: its
  // word has 4 characters in 6 bytes and stays whole. A quality without a label of its own gets a
  // "p", even audio-128.
  struct Cas { const char* q; const char* cat; bool chap; const char* attendu; } cas[] = {
      {"1080", "sponsor,selfpromo", true, "1080p-sans-pub-self-spon-chapitres"},
      {"best", "sponsor,selfpromo,intro,outro,preview,interaction", true,
       "meilleure-qualite-sans-pub-inte-intr-outr-prev-self-spon-chapitres"},
      {"audio-320", "", false, "audio-320k"},
      {"audio-256", "", false, "audio-256k"},
      {"audio", "", false, "audio"},
      {"audio-128", "", false, "audio-128p"},
      {"720", ",", false, "720p-sans-pub-"},
      {"720", "sponsor,sponsor", false, "720p-sans-pub-spon-spon"},
      {"720", "interaction,intro", false, "720p-sans-pub-inte-intr"},
      {"720", "\xC3\xA9t\xC3\xA9s,ab", false, "720p-sans-pub-ab-\xC3\xA9t\xC3\xA9s"},
  };
  for (auto& c : cas) EXPECT_EQ(etiquette_qualite(c.q, c.cat, c.chap), c.attendu) << c.q << " " << c.cat;
}

TEST(Arguments, noms_surs_et_pourcents) {
  std::string long_titre;
  for (int i = 0; i < 50; ++i) long_titre += "ab ";  // 150th character is a space
  long_titre += std::string(50, 'c');
  // Characters unfit for a name, control characters and the no-break space turn into spaces; runs
  // of spaces shrink to one, and spaces and dots go from both ends. The literal is split after
  // \x01 because a "c" right behind it would be read as another hex digit.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"Live: A/B?", "Live A B"},
      {" . . ", ""},
      {"Fin.", "Fin"},
      {"a\t\xC2\xA0 b\x01" "c", "a b c"},
      {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xB5", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xB5"},
  };
  for (auto& [titre, attendu] : cas) EXPECT_EQ(nom_fichier_sur(titre), attendu) << titre;
  // The cut at 150 characters keeps the space it ends on, unlike the byte cut tested further down.
  EXPECT_EQ(nom_fichier_sur(long_titre), long_titre.substr(0, 150));
  // An emoji counts as one character.
  std::string emojis(148, 'x');
  // 148 letters and two emojis make exactly 150 characters in 156 bytes, so both emojis stay and
  // the added "z" is dropped.
  emojis.append("\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5");
  EXPECT_EQ(nom_fichier_sur(emojis + "z"), emojis);
  // A byte limit shorter than the 150 characters: cut on a character boundary, no space left at the end.
  std::string cjk;
  for (int i = 0; i < 100; ++i) cjk += "\xE6\x97\xA5";
  // 170 bytes hold 56 whole characters of 3 bytes, which is 168. Without a limit given, 255 bytes
  // apply and hold 85 characters.
  EXPECT_EQ(nom_fichier_sur(cjk, 170), cjk.substr(0, 168));
  EXPECT_EQ(nom_fichier_sur(cjk), cjk.substr(0, 255));
  EXPECT_EQ(nom_fichier_sur(long_titre, 60), long_titre.substr(0, 59));  // "ab ab … ab" without its last space
  // The 20 bytes given and the 171 left for the title add up to 191. A larger tail leaves 0 rather
  // than wrapping below zero.
  EXPECT_EQ(octets_titre(20), 171u);
  EXPECT_EQ(octets_titre(300), 0u);
  // yt-dlp reads "%" as the start of a field in an output template, so a literal one is doubled.
  // An absent text stays absent.
  EXPECT_EQ(echapper_pourcent(std::optional<std::string>("100%")), "100%%");
  EXPECT_EQ(echapper_pourcent(std::optional<std::string>("%%")), "%%%%");
  EXPECT_EQ(echapper_pourcent(std::optional<std::string>()), std::nullopt);
}

namespace {
const CheminsOutils OUTILS{{"--js-runtimes", "deno:/b/deno"}, "/b/ffmpeg"};
DemandeTelechargement demande(std::string qualite) {
  DemandeTelechargement d;
  d.url = "https://v.test/w?v=1";
  d.qualite = std::move(qualite);
  d.dossier = "/sortie";
  d.categories = "sponsor,selfpromo";
  d.chapitres = true;
  return d;
}
// Expected end of a full download command. It contains the firefox cookies, so a test that uses it
// must set d.cookies to "firefox" first. The paths match those the tests pass in, and both
// before_dl lines write to the same names file.
V fin_commune(const std::string& modele) {
  return {"--cookies-from-browser", "firefox", "--js-runtimes", "deno:/b/deno", "--extractor-args",
          "youtube:player_client=default,-android_vr", "--ffmpeg-location", "/b/ffmpeg", "-o", modele,
          "--print-to-file", "after_move:filepath", "/i/7.txt", "--print-to-file", "before_dl:filename",
          "/i/7.noms.txt", "--print-to-file", "before_dl:webpage_url", "/i/7.noms.txt", "--no-quiet", "--newline", "--", "https://v.test/w?v=1"};
}
V concat(V a, const V& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
}  // namespace

TEST(Arguments, telechargement_simple_entier) {
  auto d = demande("1080");
  d.cookies = "firefox";
  d.sous_titres = true;
  // The parse-metadata step fills titre_nom, which the output template then reads. Its limit of
  // 154 bytes is 191 minus the 36 bytes of the bracketed label and the space before it.
  EXPECT_EQ(arguments_telechargement(d, OUTILS, "/i/7.txt", "/i/7.noms.txt"),
            concat({"-f", "bestvideo[height<=1080]+bestaudio/best[height<=1080]/best", "--no-playlist",
                    "--concurrent-fragments", "4", "--no-cache-dir", "--sponsorblock-remove", "sponsor,selfpromo",
                    "--embed-chapters", "--write-subs", "--write-auto-sub", "--sub-langs", "fr,en", "--convert-subs",
                    "vtt", "--embed-metadata", "--parse-metadata", "%(title)S:(?P<titre_nom>.*)"},
                   fin_commune("/sortie/%(titre_nom).154B [1080p-sans-pub-self-spon-chapitres].%(ext)s")));

  // Audio: the cover instead of subtitles; a forced title, chapters split, a "%" folder.
  d = demande("audio-320");
  d.cookies = "firefox";
  d.sous_titres = true;
  d.decoupe_chapitres = true;
  d.dossier = "/100%";
  // One title takes two forms. In file names it is trimmed, the slash and backslash become spaces
  // and "%" is doubled, giving "50%% o". In the metadata it keeps its characters and only the
  // backslash is doubled, because the replacement text is read as a regular expression's.
  d.titre_force = "  50% \\o/  ";
  const std::string base = "/100%%/50%% o [audio-320k-sans-pub-self-spon-chapitres]";
  EXPECT_EQ(arguments_telechargement(d, OUTILS, "/i/7.txt", "/i/7.noms.txt"),
            concat({"-x", "--audio-format", "mp3", "--audio-quality", "320K", "--no-playlist",
                    "--concurrent-fragments", "4", "--no-cache-dir", "--sponsorblock-remove", "sponsor,selfpromo",
                    "--embed-chapters", "--split-chapters", "-o",
                    "chapter:" + base + " - %(section_number)03d - %(section_title).45B.%(ext)s", "--embed-thumbnail",
                    "--embed-metadata", "--replace-in-metadata", "title", "(?s)^.*$", "50% \\\\o/"},
                   fin_commune(base + ".%(ext)s")));
}

// A chapter's name holds the video's title and the chapter's: both cut by bytes, the
// chapter's to a third of what the title leaves, since yt-dlp may triple it when it makes it a name.
TEST(Arguments, modele_des_chapitres) {
  std::string cjk;
  for (int i = 0; i < 100; ++i) cjk += "\xE6\x97\xA5";
  // The tail counts the label with its space and 9 bytes for the section number and its
  // separators. First row: 191 - 20 - 9 = 162, the title gets a third, 54, and the chapter a third
  // of the other 108, 36. The forced CJK title is cut to those 54 bytes, 18 characters. The short
  // one uses only 9 of 175 bytes, so the chapter gets 166 / 3, rounded down to 55. A label too
  // long brings both limits to 0.
  struct Cas { const char* nom; std::string dossier, prefixe; std::optional<std::string> titre; std::string tag, attendu; } cas[] = {
      {"titre de l'outil", "/s", "", std::nullopt, "[meilleure-qualite]",
       "chapter:/s/%(titre_nom).54B [meilleure-qualite] - %(section_number)03d - %(section_title).36B.%(ext)s"},
      {"numerotation de playlist", "/s", "12 - ", std::nullopt, "[playlist-360p-7]",
       "chapter:/s/12 - %(titre_nom).53B [playlist-360p-7] - %(section_number)03d - %(section_title).35B.%(ext)s"},
      {"titre force long, coupe sur un caractere", "/s", "", cjk, "[meilleure-qualite]",
       "chapter:/s/" + cjk.substr(0, 54) + " [meilleure-qualite] - %(section_number)03d - %(section_title).36B.%(ext)s"},
      {"titre force court: le reste au chapitre", "/a%b", "", " 100% vrai ", "[360p]",
       "chapter:/a%%b/100%% vrai [360p] - %(section_number)03d - %(section_title).55B.%(ext)s"},
      {"plus rien de libre", "/s", "", std::nullopt, "[" + std::string(200, 'e') + "]",
       "chapter:/s/%(titre_nom).0B [" + std::string(200, 'e') + "] - %(section_number)03d - %(section_title).0B.%(ext)s"},
  };
  for (auto& c : cas) EXPECT_EQ(modele_chapitres(c.dossier, c.prefixe, c.titre, c.tag), c.attendu) << c.nom;
}

TEST(Arguments, titre_force_vide_ou_sans_nom_sur) {
  // A number (another video holds the name) comes after the title, whose bytes it takes.
  struct Cas { std::optional<std::string> titre; std::string modele; bool remplace; std::optional<unsigned> numero; } cas[] = {
      {"   ", "/sortie/%(titre_nom).171B [meilleure-qualite].%(ext)s", false, std::nullopt},
      {"???", "/sortie/%(titre_nom).171B [meilleure-qualite].%(ext)s", true, std::nullopt},
      {" Mon titre ", "/sortie/Mon titre [meilleure-qualite].%(ext)s", true, std::nullopt},
      {std::nullopt, "/sortie/%(titre_nom).167B (2) [meilleure-qualite].%(ext)s", false, 2},
      {" Mon titre ", "/sortie/Mon titre (12) [meilleure-qualite].%(ext)s", true, 12},
  };
  for (auto& c : cas) {
    DemandeTelechargement d;
    d.url = "u";
    d.qualite = "best";
    d.dossier = "/sortie";
    d.titre_force = c.titre;
    d.numero = c.numero;
    auto a = arguments_telechargement(d, OUTILS, "/i/1.txt", "/i/1.noms.txt");
    auto o = std::find(a.begin(), a.end(), std::string("-o"));
    ASSERT_NE(o, a.end());
    EXPECT_EQ(*(o + 1), c.modele);
    EXPECT_EQ(std::find(a.begin(), a.end(), std::string("--replace-in-metadata")) != a.end(), c.remplace);
    // Chapters were not asked for in this request, so the option must be absent.
    EXPECT_EQ(std::find(a.begin(), a.end(), std::string("--embed-chapters")), a.end());
  }
}

TEST(Arguments, lien_apres_double_tiret_partout) {
  // The link looks like an option on purpose. After "--" yt-dlp takes it as a plain argument, so
  // each builder must put "--" and then the link at the very end.
  const std::string lien = "--exec=touch /tmp/x";
  DemandeTelechargement d = demande("best");
  d.url = lien;
  DemandeTelechargement t = d;
  t.debut = 1.0;
  t.fin = 2.0;
  for (const V& a : {arguments_telechargement(d, OUTILS, "/p", "/n"), arguments_information(lien, "", std::nullopt, OUTILS),
                     arguments_information(lien, "", std::string("720"), OUTILS),
                     arguments_telechargement_temporaire(t, OUTILS, "/c", "/p", "/n")}) {
    // Stops before a.size() - 2, which would wrap to a huge index on a shorter list.
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a[a.size() - 2], "--");
    EXPECT_EQ(a.back(), lien);
  }
  // An information request with a quality adds the same format selection as a download, and empty
  // cookies add no option.
  EXPECT_EQ(arguments_information("u", "", std::string("audio"), OUTILS),
            (V{"-J", "--no-playlist", "--no-warnings", "--no-cache-dir", "-x", "--audio-format", "mp3", "--js-runtimes",
               "deno:/b/deno", "--extractor-args", "youtube:player_client=default,-android_vr", "--", "u"}));
}

TEST(Arguments, etiquette_de_traitement) {
  const std::string e = "1080p-sans-pub-self-spon-chapitres";
  // Seconds and megabytes lose their fraction: 30.7 gives 30s and 12.9 gives 12Mo. The range
  // appears only with both ends, and "-precis" needs that range. Two passes are named only with a
  // size and not for audio. A negative start keeps its sign, hence the double hyphen, and 1e300
  // stops at the largest 64-bit integer.
  struct Cas { std::string q; std::optional<double> debut, fin, taille; bool precis, deux; std::string attendu; } cas[] = {
      {"1080", 30.7, 95.2, std::nullopt, true, false, e + "-30s-95s-precis"},
      {"1080", 30.7, 95.2, 50.0, false, true, e + "-30s-95s-50Mo-2passes"},
      {"1080", 30.0, std::nullopt, 12.9, true, false, e + "-12Mo"},
      {"1080", std::nullopt, std::nullopt, 50.0, true, false, e + "-50Mo"},
      {"audio", std::nullopt, std::nullopt, 5.0, false, true, "audio-sans-pub-self-spon-chapitres-5Mo"},
      {"1080", -1.5, 1e300, std::nullopt, false, false, e + "--1s-9223372036854775807s"},
  };
  for (auto& c : cas) {
    DemandeTelechargement d = demande(c.q);
    d.debut = c.debut;
    d.fin = c.fin;
    d.taille_mo = c.taille;
    d.precis = c.precis;
    d.double_passage = c.deux;
    EXPECT_EQ(etiquette_traitement(d), c.attendu) << c.attendu;
  }
  // NaN has no integer value, and converting it directly would be undefined, so it gives 0.
  EXPECT_EQ(entier_sature(std::nan("")), 0);
}

TEST(Arguments, traitement_noms_formats_et_ffmpeg) {
  DemandeTelechargement d;
  d.url = "u";
  d.qualite = "1080";
  d.dossier = "/s";
  d.debut = 10.0;
  d.fin = 75.5;
  // The request is changed step by step from here on, so each check depends on the fields set
  // above it. A range alone means a stream copy, precis turns it into a re-encoded cut, a target
  // size takes over from both, and audio stays in one pass even with double_passage set.
  EXPECT_EQ(mode_traitement(d), ModeTraitement::copie);
  // The temporary marker leaves the label and the rest of the name stays. A copy keeps its
  // container, so the extension is unchanged.
  EXPECT_EQ(nom_final("T [decoupe-temp-1080p-10s-75s].mkv", d), "T [1080p-10s-75s].mkv");
  d.precis = true;
  EXPECT_EQ(mode_traitement(d), ModeTraitement::coupe_precise);
  // Both occurrences of the marker are removed, not just the first, and the re-encoded video
  // becomes mp4 whatever it was before.
  EXPECT_EQ(nom_final("[decoupe-temp-1080p-10s-75s-precis] [decoupe-temp-1080p-10s-75s-precis].webm", d),
            "[1080p-10s-75s-precis] [1080p-10s-75s-precis].mp4");
  d.taille_mo = 20.0;
  d.double_passage = true;
  EXPECT_EQ(mode_traitement(d), ModeTraitement::taille_deux_passes);
  // Without an extension to replace, ".mp4" is simply added.
  EXPECT_EQ(nom_final("sans extension", d), "sans extension.mp4");
  d.qualite = "audio";
  EXPECT_EQ(mode_traitement(d), ModeTraitement::taille_une_passe);
  EXPECT_EQ(nom_final("T.mp3", d), "T.mp3");

  // ffmpeg's format names often differ from the extensions, such as ipod for m4a or adts for aac.
  // An empty extension falls back to mp4.
  for (auto [ext, f] : std::initializer_list<std::pair<const char*, const char*>>{
           {"mkv", "matroska"}, {"", "mp4"}, {"mp4", "mp4"}, {"webm", "webm"}, {"mp3", "mp3"}, {"m4a", "ipod"},
           {"aac", "adts"}, {"wma", "asf"}})
    EXPECT_EQ(format_conteneur(ext), f) << ext;
  // Numbers are written in plain decimals, without an exponent or trailing zeros, even at 1e20 or
  // one millionth.
  for (auto [x, t] : std::initializer_list<std::pair<double, const char*>>{
           {10.0, "10"}, {12.5, "12.5"}, {0.1, "0.1"}, {1e20, "100000000000000000000"}, {0.000001, "0.000001"}})
    EXPECT_EQ(nombre_ffmpeg(x), t);
}

// ffmpeg's runs for each way of processing, compared whole.
TEST(Arguments, plan_de_traitement) {
  auto demande_de = [](std::string qualite, std::optional<double> debut, std::optional<double> fin,
                       std::optional<double> taille, std::optional<double> duree, bool precis, bool deux) {
    DemandeTelechargement d;
    d.id = 9;
    d.url = "u";
    d.qualite = std::move(qualite);
    d.dossier = "/s";
    d.debut = debut;
    d.fin = fin;
    d.taille_mo = taille;
    d.duree_calcul = duree;
    d.precis = precis;
    d.double_passage = deux;
    return d;
  };
  // The output ends in ".part", from which ffmpeg could not tell the container, so each expected
  // final run names it with -f.
  auto entree = [](std::string ext, std::string conteneur, double taille_mo, std::optional<double> duree) {
    return EntreeFfmpeg{"/c/t." + ext, "/s/f." + ext + ".part", std::move(conteneur), "/c", taille_mo, duree};
  };
  // The pass log takes the processing label and the request's id, 9, so two requests with the same
  // label get different logs. The label has no "-precis" although the request sets it, because a
  // size is given.
  const std::string journal = "/c/2pass-1080p-10s-50s-5Mo-2passes-9";
  // One megabyte counts as 8192 kbit, and video gives up 128 kbit/s to audio. 10 Mo over 20 s is
  // 4096 kbit/s, so 3968 remain for the video, with a buffer of twice that. 5 Mo over 40 s gives
  // 1024, so 896. Audio alone keeps the whole rate: 2 Mo over 100 s is 163.
  struct Cas { const char* nom; DemandeTelechargement d; EntreeFfmpeg e; PlanFfmpeg attendu; } cas[] = {
      {"coupe copiee", demande_de("1080", 10.0, 75.5, std::nullopt, std::nullopt, false, false),
       entree("mkv", "matroska", 0, std::nullopt),
       {std::nullopt, {"-y", "-ss", "10", "-to", "75.5", "-i", "/c/t.mkv", "-c", "copy", "-f", "matroska", "/s/f.mkv.part"},
        std::nullopt}},
      // 1 Mo over the 100 s ffprobe measured: 81 kbit/s, under the video floor of 64 + 128.
      {"coupe precise", demande_de("1080", 10.0, 75.5, std::nullopt, 20.0, true, false), entree("webm", "mp4", 1.0, 100.0),
       {std::nullopt,
        {"-y", "-ss", "10", "-to", "75.5", "-i", "/c/t.webm", "-c:v", "libx264", "-b:v", "64k", "-maxrate", "64k",
         "-bufsize", "128k", "-preset", "veryfast", "-c:a", "aac", "-b:a", "128k", "-f", "mp4", "/s/f.webm.part"},
        std::nullopt}},
      // No probe: the page's duration, 10 Mo over 20 s.
      {"coupe precise sans sonde", demande_de("1080", 10.0, 75.5, std::nullopt, 20.0, true, false),
       entree("webm", "mp4", 10.0, std::nullopt),
       {std::nullopt,
        {"-y", "-ss", "10", "-to", "75.5", "-i", "/c/t.webm", "-c:v", "libx264", "-b:v", "3968k", "-maxrate", "3968k",
         "-bufsize", "7936k", "-preset", "veryfast", "-c:a", "aac", "-b:a", "128k", "-f", "mp4", "/s/f.webm.part"},
        std::nullopt}},
      {"taille en une passe", demande_de("720", std::nullopt, std::nullopt, 5.0, 40.0, false, false),
       entree("webm", "mp4", 0, std::nullopt),
       {std::nullopt,
        {"-y", "-i", "/c/t.webm", "-c:v", "libx264", "-b:v", "896k", "-maxrate", "896k", "-bufsize", "1792k", "-c:a",
         "aac", "-b:a", "128k", "-f", "mp4", "/s/f.webm.part"},
        std::nullopt}},
      {"taille audio: une passe malgre le double passage", demande_de("audio", std::nullopt, std::nullopt, 2.0, 100.0, false, true),
       entree("mp3", "mp3", 0, std::nullopt),
       {std::nullopt, {"-y", "-i", "/c/t.mp3", "-c:a", "libmp3lame", "-b:a", "163k", "-f", "mp3", "/s/f.mp3.part"},
        std::nullopt}},
      // The cut's 40 s, not the page's duration.
      {"taille en deux passes sur une coupe", demande_de("1080", 10.0, 50.0, 5.0, 300.0, true, true),
       entree("webm", "mp4", 0, std::nullopt),
       {V{"-y", "-ss", "10", "-to", "50", "-i", "/c/t.webm", "-fps_mode", "cfr", "-c:v", "libx264", "-b:v", "896k",
          "-pass", "1", "-passlogfile", journal, "-an", "-f", "null", "/dev/null"},
        {"-y", "-ss", "10", "-to", "50", "-i", "/c/t.webm", "-fps_mode", "cfr", "-c:v", "libx264", "-b:v", "896k",
         "-pass", "2", "-passlogfile", journal, "-c:a", "aac", "-b:a", "128k", "-f", "mp4", "/s/f.webm.part"},
        journal}},
  };
  for (auto& c : cas) {
    // In a two-pass plan both runs must share the range, the video rate and the log, because the
    // second reads what the first measured; the first writes no media file. In the other modes
    // premiere_passe and journal_passes stay empty.
    auto plan = planifier_ffmpeg(c.d, c.e);
    EXPECT_EQ(plan.premiere_passe, c.attendu.premiere_passe) << c.nom;
    EXPECT_EQ(plan.finale, c.attendu.finale) << c.nom;
    EXPECT_EQ(plan.journal_passes, c.attendu.journal_passes) << c.nom;
  }
}
