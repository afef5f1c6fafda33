/*
 * Follows a tool's output from raw bytes to events. Chunks are cut into lines, a download line
 * gives a percentage and perhaps a speed, and these become a progress event next to the log line.
 * The parsers and the line cutter are tested alone first, then together through a real child
 * process.
 */
#include "tools/sortie.hpp"

#include "aide_outils.hpp"
#include "tools/chemins.hpp"
#include "tools/processus.hpp"

// Speeds are converted to MiB/s: 512 KiB/s gives 0.5 and 1.5 GiB/s gives 1536. Plain B/s or an
// unknown unit gives no speed but keeps the percentage. The "[download]" prefix is case-sensitive.
TEST(Progres, lignes_de_telechargement) {
  struct Cas {
    const char* ligne;
    std::optional<double> pourcentage, vitesse;
  } cas[] = {
      {"[download]  12.5% of  250.00MiB at    3.25MiB/s ETA 01:15", 12.5, 3.25},
      {"[download]  45.0% of ~ 100.00MiB at  512.00KiB/s ETA 02:00 (frag 12/30)", 45.0, 0.5},
      {"[download] 100% of  250.00MiB in 00:01:17 at 3.24MiB/s", 100.0, 3.24},
      {"[download]   3.1% of 1.20GiB at 1.50GiB/s ETA 00:00", 3.1, 1536.0},
      {"[download]  10.0% of 50.00MiB at Unknown B/s ETA Unknown", 10.0, std::nullopt},
      {"[download]  10.0% of 50.00MiB at 900.00B/s ETA 01:00", 10.0, std::nullopt},
      {"[download] 100% of 12.00MiB", 100.0, std::nullopt},
      {"[download]  5% of 1MiB at 2\xC3\xA9/s", 5.0, std::nullopt},
      {"[download] Destination: /v/a.mp4", std::nullopt, std::nullopt},
      {"[RADUVEVA] 50%", std::nullopt, std::nullopt},
      {"[Download] 50%", std::nullopt, std::nullopt},
      {"[download]%  ", std::nullopt, std::nullopt},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(extraire_pourcentage(c.ligne), c.pourcentage) << c.ligne;
    if (c.pourcentage) {
      EXPECT_EQ(extraire_vitesse(c.ligne), c.vitesse) << c.ligne;
    }
  }
  // These two checks pick rows by position, the second being one without a speed, so new rows
  // belong at the end.
  EXPECT_EQ(ecrire_json(*progres_de_ligne(7, cas[0].ligne)), R"({"id":7,"pourcentage":12.5,"vitesse_mo_s":3.25})");
  EXPECT_EQ(ecrire_json(*progres_de_ligne(7, cas[6].ligne)), R"({"id":7,"pourcentage":100.0,"vitesse_mo_s":null})");
}

TEST(Lignes, fins_cr_lf_caractere_coupe_et_reste_sans_fin) {
  DecoupeurLignes d;
  std::vector<std::string> lignes;
  auto garder = [&](std::string l) { lignes.push_back(std::move(l)); };
  // CR and LF both end a line, and blank lines are dropped. "tr" waits for the next chunk, where
  // "ois " completes it and the trailing space is removed.
  d.ajouter("un\r\ndeux\rtr", garder);
  d.ajouter("ois \n\n   \n\xC3", garder);  // é split between two reads
  // Text is decoded once the line is whole, so the split é survives, while the stray 0xFF becomes
  // U+FFFD.
  d.ajouter("\xA9t\xC3\xA9\n\xFF!\n", garder);
  std::string longue(20000, 'x');
  d.ajouter(longue.substr(0, 9000), garder);
  d.ajouter(longue.substr(9000) + "\n  fin  ", garder);
  EXPECT_EQ(lignes, (std::vector<std::string>{"un", "deux", "trois", "\xC3\xA9t\xC3\xA9", "\xEF\xBF\xBD!", longue}));
  // The remainder keeps its spaces and is handed out once.
  EXPECT_EQ(d.terminer(), "  fin  ");
  EXPECT_EQ(d.terminer(), std::nullopt);
}

TEST(Lecteurs, sortie_et_erreur_d_un_vrai_processus_donnent_les_evenements_attendus) {
  aide::Bac bac;
  aide::Evenements ev;
  // Progress rewritten in place with CR, a line on stderr, a character split across two
  // writes, and a last line without its end.
  bac.scenario("yt-dlp",
               "printf '[download]  12.5%% of 1MiB at 2.00MiB/s\\r[download]  50.0%% of 1MiB at 1.00KiB/s\\r'\n"
               "printf 'sur erreur\\n' >&2\n"
               "printf 'caf\\xc3'; sleep 0.2; printf '\\xa9\\r\\n'\n"
               "sleep 0.2; printf '[download] 100%% of 1MiB  '\n");
  RaduvevaState etat;
  auto r = aide::executer(executer_processus(etat, 3, dossier_bin() / "yt-dlp", {}, "/v", "[t]", std::nullopt));
  ASSERT_TRUE(r.ok()) << r.erreur();
  // The last line is the remainder, so once it has come the stdout events are complete.
  ASSERT_TRUE(ev.attendre_journal(R"("[download] 100% of 1MiB  ")"));
  using E = std::pair<std::string, std::string>;
  auto sorties = ev.sorties();
  // Progress precedes its log line, and 1 KiB/s is 1/1024 = 0.0009765625. The unfinished last line
  // is logged but raises no progress event, although it holds a percentage.
  std::vector<E> attendus = {
      {"telechargement-progres", R"({"id":3,"pourcentage":12.5,"vitesse_mo_s":2.0})"},
      {"raduveva-log", R"("[download]  12.5% of 1MiB at 2.00MiB/s")"},
      {"telechargement-progres", R"({"id":3,"pourcentage":50.0,"vitesse_mo_s":0.0009765625})"},
      {"raduveva-log", R"("[download]  50.0% of 1MiB at 1.00KiB/s")"},
      {"raduveva-log", "\"caf\xC3\xA9\""},
      {"raduveva-log", R"("[download] 100% of 1MiB  ")"},
  };
  // stdout and stderr interleave as they are read: the stderr line stands somewhere.
  auto erreur = std::find(sorties.begin(), sorties.end(), E{"raduveva-log", R"("sur erreur")"});
  ASSERT_NE(erreur, sorties.end());
  sorties.erase(erreur);
  EXPECT_EQ(sorties, attendus);
}
