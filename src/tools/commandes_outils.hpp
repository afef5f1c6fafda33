#pragma once
// The tool commands: the local versions and the download tool's update.
#include "common/commande.hpp"

namespace commandes::cmd {

struct version_locale_yt_dlp { COMMANDE(version_locale_yt_dlp, tache); SANS_ARGUMENTS; };
struct version_locale_ffmpeg { COMMANDE(version_locale_ffmpeg, tache); SANS_ARGUMENTS; };
struct mettre_a_jour_yt_dlp { COMMANDE(mettre_a_jour_yt_dlp, tache); SANS_ARGUMENTS; };

}  // namespace commandes::cmd

// Registers their bodies in the command table.
void enregistrer_commandes_outils();
