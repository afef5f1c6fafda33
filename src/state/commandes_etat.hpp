#pragma once
// Registers the four persistence commands and the reader that refuses a malformed
// `Preferences` argument before its body runs.
void enregistrer_commandes_etat();
