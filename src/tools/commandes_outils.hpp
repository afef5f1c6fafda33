#pragma once
// Registers the tool commands (versions and the download tool's update) in the table.
void enregistrer_commandes_outils();
