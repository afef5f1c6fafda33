#include "common/json.hpp"

std::string ecrire_json(const Json& valeur) {
  return valeur.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ecrire_json_joli(const Json& valeur) {
  return valeur.dump(2, ' ', false, Json::error_handler_t::replace);
}
