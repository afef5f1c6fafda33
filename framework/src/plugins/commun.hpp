#pragma once
// Helpers shared by the plugins: argument objects, JSON texts, base64, the command name.
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cadre/application.hpp"

namespace cadre::plugins {

// The argument object of a call; anything else reads as an empty object.
nlohmann::json arguments(const Appel& a);
// "plugin:http|fetch" -> "fetch".
std::string_view nom_commande(const Appel& a);
std::string texte_json(std::string_view s);

std::string base64(std::string_view octets);
// Standard alphabet; white space is skipped. Nothing when the text is not base64.
std::optional<std::string> depuis_base64(std::string_view texte);

// A plugin failure whose text the page receives as the rejection.
struct EchecPlugin : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace cadre::plugins
