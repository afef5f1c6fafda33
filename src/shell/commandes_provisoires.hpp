#pragma once
// The start-up file and system commands answered directly, until the command table
// dispatches them.
#include <cadre/application.hpp>

#include "shell/fichiers_demarrage.hpp"

bool repondre_commandes_shell(cadre::Appel& appel, FichiersDemarrageState& ouvrir, AjoutSeulDemarrageState& ajouter);
