#pragma once
// Bodies of modifier_metadonnees_audio and photo_artiste.
void enregistrer_commandes_tags();
