#pragma once
// Registers the single-video download commands in the table: fetch_info, raduveva_video,
// pause_raduveva, cancel_raduveva, taille_pour_qualite, debit_audio_pour_qualite_auto.
void enregistrer_commandes_telechargements();
