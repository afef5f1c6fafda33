#pragma once
// The single-video download commands: fetch_info, raduveva_video, pause_raduveva,
// cancel_raduveva, taille_pour_qualite, debit_audio_pour_qualite_auto.
#include <cstdint>
#include <optional>
#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {

struct fetch_info {
  COMMANDE(fetch_info, tache);
  struct Args { std::string url, cookiesBrowser; };
  ARGUMENTS(ARGUMENT(url), ARGUMENT(cookiesBrowser));
};
struct raduveva_video {
  COMMANDE(raduveva_video, tache);
  struct Args {
    std::uint64_t id = 0;
    std::string url, quality, outDir, sponsorCategories;
    bool embedChapters = false;
    std::string cookiesBrowser;
    std::optional<double> debut, fin, tailleViseeMo, dureePourCalcul;
    std::optional<bool> decoupePrecise, doublePassage;
    bool splitChapters = false, sousTitres = false;
    std::optional<std::string> titreForce;
    std::optional<bool> reprise;
    // The title the page's information request read.
    std::optional<std::string> titreInfo;
  };
  ARGUMENTS(ARGUMENT(id), ARGUMENT(url), ARGUMENT(quality), ARGUMENT(outDir), ARGUMENT(sponsorCategories),
            ARGUMENT(embedChapters), ARGUMENT(cookiesBrowser), ARGUMENT(debut), ARGUMENT(fin),
            ARGUMENT(tailleViseeMo), ARGUMENT(dureePourCalcul), ARGUMENT(decoupePrecise), ARGUMENT(doublePassage),
            ARGUMENT(splitChapters), ARGUMENT(sousTitres), ARGUMENT(titreForce), ARGUMENT(reprise),
            ARGUMENT(titreInfo));
};
struct pause_raduveva {
  COMMANDE(pause_raduveva, tache);
  struct Args { std::uint64_t id = 0; };
  ARGUMENTS(ARGUMENT(id));
};
// With a link, the entry is one the page restored from its stored queue: no job of this run
// knows its files, which its request names again (the fields of raduveva_video).
struct cancel_raduveva {
  COMMANDE(cancel_raduveva, tache);
  struct Args {
    std::uint64_t id = 0;
    std::optional<std::string> url, quality, outDir, sponsorCategories, cookiesBrowser, titreForce;
    std::optional<bool> embedChapters, splitChapters, decoupePrecise, doublePassage;
    std::optional<double> debut, fin, tailleViseeMo;
  };
  ARGUMENTS(ARGUMENT(id), ARGUMENT(url), ARGUMENT(quality), ARGUMENT(outDir), ARGUMENT(sponsorCategories),
            ARGUMENT(cookiesBrowser), ARGUMENT(titreForce), ARGUMENT(embedChapters), ARGUMENT(splitChapters),
            ARGUMENT(decoupePrecise), ARGUMENT(doublePassage), ARGUMENT(debut), ARGUMENT(fin),
            ARGUMENT(tailleViseeMo));
};
struct taille_pour_qualite {
  COMMANDE(taille_pour_qualite, tache);
  struct Args { std::string url, quality, cookiesBrowser; };
  ARGUMENTS(ARGUMENT(url), ARGUMENT(quality), ARGUMENT(cookiesBrowser));
};
struct debit_audio_pour_qualite_auto {
  COMMANDE(debit_audio_pour_qualite_auto, tache);
  struct Args { std::string url, cookiesBrowser; };
  ARGUMENTS(ARGUMENT(url), ARGUMENT(cookiesBrowser));
};

}  // namespace commandes::cmd

// Registers their bodies in the command table.
void enregistrer_commandes_telechargements();
