/*
 * Answers the engine's commands on the desktop, where each operation returns the same Android-only
 * error. A plugin call goes through executer_moteur_mobile, which reads the arguments, calls the
 * one shared engine and writes its result as JSON text. The application command reaches the same
 * engine directly and returns a Json value instead.
 */
#include "moteur-mobile/moteur_mobile.hpp"

#include "arguments_mobiles.hpp"

namespace {

// An empty optional becomes JSON null, so its key stays in the object.
template <class T>
Json ou_null(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

Erreur pas_sur_bureau() { return erreur(std::string(ERREUR_MOTEUR_MOBILE)); }

}  // namespace

Json en_json(const ResultatTelechargementMobile& r) {
  Json j = Json::object();
  j["ok"] = r.ok;
  j["titre"] = ou_null(r.titre);
  j["fichier"] = ou_null(r.fichier);
  j["taille"] = ou_null(r.taille);
  j["erreur"] = ou_null(r.erreur);
  return j;
}

// Only erreur can be null here: titre, miniature and duree are plain fields, so unset ones go out
// as "" and 0.
Json en_json(const InfosVideoMobile& r) {
  Json qualites = Json::array();
  for (const auto& q : r.qualites) qualites.push_back(Json{{"value", q.value}, {"label", q.label}});
  Json j = Json::object();
  j["ok"] = r.ok;
  j["erreur"] = ou_null(r.erreur);
  j["titre"] = r.titre;
  j["miniature"] = r.miniature;
  j["duree"] = r.duree;
  j["qualites"] = std::move(qualites);
  return j;
}

Resultat<std::string> MoteurMobile::verifier() const { return pas_sur_bureau(); }
Resultat<InfosVideoMobile> MoteurMobile::obtenir_infos(const std::string&) const { return pas_sur_bureau(); }
Resultat<ResultatTelechargementMobile> MoteurMobile::telecharger_video(const std::string&, const std::string&) const {
  return pas_sur_bureau();
}
Resultat<std::string> MoteurMobile::dossier_telechargement() const { return pas_sur_bureau(); }

// Built on the first call; C++ makes that initialisation safe between threads, which matters
// because plugin calls run in pool tasks.
const MoteurMobile& moteur_mobile() {
  static const MoteurMobile m;
  return m;
}

namespace {

// The branch must be constexpr: en_json has no overload for a string, so an ordinary if would not
// compile. A string result is written as a quoted JSON string.
template <class T>
Resultat<std::string> repondre(Resultat<T> r) {
  if (!r) return erreur(r.erreur());
  if constexpr (std::is_same_v<T, std::string>) return ecrire_json(Json(*r));
  else return ecrire_json(en_json(*r));
}

}  // namespace

// Commands without arguments are answered before any key is read. url is read before qualite, so
// when both are missing the error names url. The last return tests no name: anything that gets
// there is treated as a download, which relies on gestionnaire_plugin having filtered the names.
Resultat<std::string> executer_moteur_mobile(std::string_view commande, const Json& args) {
  const MoteurMobile& m = moteur_mobile();
  if (commande == "verifier_moteur") return repondre(m.verifier());
  if (commande == "dossier_telechargement_mobile") return repondre(m.dossier_telechargement());
  auto url = argument_texte(args, commande, "url");
  if (!url) return erreur(url.erreur());
  if (commande == "obtenir_infos_mobile") return repondre(m.obtenir_infos(*url));
  auto qualite = argument_texte(args, commande, "qualite");
  if (!qualite) return erreur(qualite.erreur());
  return repondre(m.telecharger_video(*url, *qualite));
}

cadre::Gestionnaire initialiser_moteur_mobile() {
  return gestionnaire_plugin(
      "moteur-mobile",
      {"verifier_moteur", "obtenir_infos_mobile", "telecharger_video_mobile", "dossier_telechargement_mobile"},
      executer_moteur_mobile);
}

Resultat<ResultatTelechargementMobile> telecharger_video_mobile_verifie(const std::string& url,
                                                                       const std::string& qualite) {
  return moteur_mobile().telecharger_video(url, qualite);
}

void enregistrer_commandes_mobiles() {
  using C = commandes::cmd::telecharger_video_mobile_verifie;
  // Nothing is awaited here: the engine answers at once, and its error text is passed on
  // unchanged.
  commandes::enregistrer<C>([](C::Args a, commandes::Contexte) -> asio::awaitable<Resultat<Json>> {
    auto r = telecharger_video_mobile_verifie(a.url, a.qualite);
    if (!r) co_return erreur(r.erreur());
    co_return en_json(*r);
  });
}
