#pragma once
// A tool's text answer as a command's JSON answer.
#include <string>

#include "common/json.hpp"
#include "common/resultat.hpp"

inline Resultat<Json> en_json(Resultat<std::string> r) {
  if (!r) return erreur(r.erreur());
  return Json(std::move(*r));
}
