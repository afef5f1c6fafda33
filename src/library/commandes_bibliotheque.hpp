#pragma once
// Registers the library's commands (scan, records from paths, file commands) in the table.
void enregistrer_commandes_bibliotheque();
