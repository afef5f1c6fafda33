#include "tools/sortie.hpp"

#include "common/evenements.hpp"
#include "common/texte.hpp"

std::string DecoupeurLignes::ligne_decodee(std::string_view octets) {
  // The line end is one ASCII byte: leaving it out before decoding spares the common line
  // (nothing else to trim) a second copy.
  octets.remove_suffix(1);
  std::string texte = decoder_utf8_tolerant(octets);
  std::string_view r = rogner(texte);
  if (r.size() == texte.size()) return texte;
  return std::string(r);
}

std::optional<std::string> DecoupeurLignes::terminer() {
  if (en_attente_.empty()) return std::nullopt;
  std::string reste = decoder_utf8_tolerant(en_attente_);
  en_attente_.clear();
  return reste;
}

namespace {
constexpr std::string_view PREFIXE = "[download]";

std::optional<std::string_view> apres_prefixe(std::string_view ligne) {
  ligne = rogner(ligne);
  if (!ligne.starts_with(PREFIXE)) return std::nullopt;
  return ligne.substr(PREFIXE.size());
}
}  // namespace

std::optional<double> extraire_pourcentage(std::string_view ligne) {
  auto reste = apres_prefixe(ligne);
  if (!reste) return std::nullopt;
  std::string_view r = rogner(*reste);
  auto pct = r.find('%');
  if (pct == std::string_view::npos) return std::nullopt;
  return lire_decimal(rogner(r.substr(0, pct)));
}

std::optional<double> extraire_vitesse(std::string_view ligne) {
  auto reste = apres_prefixe(ligne);
  if (!reste) return std::nullopt;
  auto at = reste->find(" at ");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view apres = rogner_debut(reste->substr(at + 4));
  auto s = apres.find("/s");
  if (s == std::string_view::npos || s < 3) return std::nullopt;
  std::string_view unite = apres.substr(s - 3, 3);
  double facteur;
  if (unite == "KiB") facteur = 1.0 / 1024.0;
  else if (unite == "MiB") facteur = 1.0;
  else if (unite == "GiB") facteur = 1024.0;
  else return std::nullopt;
  auto nombre = lire_decimal(rogner(apres.substr(0, s - 3)));
  if (!nombre) return std::nullopt;
  return *nombre * facteur;
}

std::optional<Json> progres_de_ligne(std::uint64_t id, std::string_view ligne) {
  auto pourcentage = extraire_pourcentage(ligne);
  if (!pourcentage) return std::nullopt;
  auto vitesse = extraire_vitesse(ligne);
  Json charge = Json::object();
  charge["id"] = id;
  charge["pourcentage"] = *pourcentage;
  charge["vitesse_mo_s"] = vitesse ? Json(*vitesse) : Json(nullptr);
  return charge;
}

void emettre_sans_echec(std::string_view nom, const Json& charge) {
  try {
    emettre_evenement(nom, charge);
  } catch (...) {
  }
}

void emettre_ligne_sortie(std::uint64_t id, const std::string& ligne) {
  if (auto progres = progres_de_ligne(id, ligne)) emettre_sans_echec("telechargement-progres", *progres);
  emettre_sans_echec("raduveva-log", Json(ligne));
}
