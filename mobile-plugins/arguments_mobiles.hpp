#pragma once
// Reading the JSON arguments of the mobile plugins' commands, key by key, with the
// framework's texts: the first missing or ill-typed key ends the call.
#include <cadre/application.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/resultat.hpp"

// The argument object of a call; anything that is not an object reads as an empty one.
Json objet_arguments(std::string_view texte);

// A text must be a JSON string; a number is any JSON number, read as a double.
Resultat<std::string> argument_texte(const Json& args, std::string_view commande, std::string_view cle);
Resultat<double> argument_nombre(const Json& args, std::string_view commande, std::string_view cle);

// A plugin's calls as a pure function of one of its command names: the answer as JSON
// text, or the error text.
using ExecutionPlugin = std::function<Resultat<std::string>(std::string_view commande, const Json& args)>;

// The plugin's command handler: a name of `commandes` runs as a task and is answered from
// there; any other name is left to the framework's no-such-command answer.
cadre::Gestionnaire gestionnaire_plugin(std::string nom, std::vector<std::string_view> commandes,
                                        ExecutionPlugin executer);
