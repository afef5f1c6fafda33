#pragma once
// What a command is, for the subsystem that owns it: its type (name, thread, argument
// record with its field table) and the slot of its body. The shell holds the list of all
// commands, matches names and runs bodies (shell/commandes.hpp); an owner declares its
// commands next to their bodies and registers them from its own file, once, before the
// event loop runs:
//
//   // downloads/commandes_telechargements.hpp
//   namespace commandes::cmd {
//   struct pause_raduveva {
//     COMMANDE(pause_raduveva, tache);
//     struct Args { std::uint64_t id = 0; };
//     ARGUMENTS(ARGUMENT(id));
//   };
//   }  // namespace commandes::cmd
//   void enregistrer_commandes_telechargements();
//
//   // downloads/commandes_telechargements.cpp
//   void enregistrer_commandes_telechargements() {
//     commandes::enregistrer<commandes::cmd::pause_raduveva>(
//         [](commandes::cmd::pause_raduveva::Args a, commandes::Contexte) -> asio::awaitable<Resultat<Json>> {
//           co_return Json(co_await mettre_en_pause(a.id));
//         });
//   }
//
// and one call of enregistrer_commandes_telechargements() in shell/lancement.cpp.
// - `Fil::principal` bodies are plain functions `Resultat<Json>(Args, const Contexte&)`,
//   run at once on the main thread: short work only.
// - `Fil::tache` bodies are coroutines `asio::awaitable<Resultat<Json>>(Args, Contexte)`
//   run on pool_taches(); several may run at once, exclusion is the body's own. They take
//   Contexte by value: it must outlive the caller's frame.
// - A body answers a value (Json(nullptr) for "no value") or its French error text; the
//   table writes the value with ecrire_json. An exception escaping a body becomes its text.
// - A command without a body answers "Fonction non disponible pour le moment : {nom}",
//   once its arguments have been read.
// - The body receives no state: it captures the managed state of its owner, which holds
//   it, when it is registered.
// - This header brings Asio in through common/taches.hpp, the precompiled header; include
//   it only where commands are declared or registered.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/json.hpp"
#include "common/lecteur_json.hpp"
#include "common/resultat.hpp"
#include "common/taches.hpp"

namespace cadre {
class Application;
}  // namespace cadre

namespace commandes {

enum class Fil { principal, tache };

// What a body gets from the framework rather than from JSON.
struct Contexte {
  cadre::Application* app = nullptr;  // null in host tests
  std::string fenetre;                // label of the calling window
  std::string url_page;
};

// An argument record is read key by key in the order of its command's field table; the
// first missing or ill-typed key decides the error. A key absent from the table is
// ignored; a missing key fails unless its member is a std::optional, which stays empty.
template <class A>
struct ChampArgument {
  std::string_view cle;
  bool (*lire)(const Json&, A&, std::string&);
  bool optionnel;
};

namespace detail_commande {
template <class T>
struct est_optionnel : std::false_type {};
template <class T>
struct est_optionnel<std::optional<T>> : std::true_type {};
template <auto M>
using Membre = std::remove_cvref_t<decltype(std::declval<detail_json::Classe<M>&>().*M)>;
}  // namespace detail_commande

template <auto M>
constexpr ChampArgument<detail_json::Classe<M>> argument(std::string_view cle) {
  return {cle, &detail_json::lire_membre<M>, detail_commande::est_optionnel<detail_commande::Membre<M>>::value};
}

struct SansArguments {};

// The name and thread of a command type.
#define COMMANDE(NOM, FIL)                      \
  static constexpr std::string_view nom = #NOM; \
  static constexpr ::commandes::Fil fil = ::commandes::Fil::FIL
// The field table of the command's `Args`, in reading order; the key is the member's name.
#define ARGUMENT(membre) ::commandes::argument<&Args::membre>(#membre)
#define ARGUMENTS(...) static constexpr std::array champs{__VA_ARGS__}
#define SANS_ARGUMENTS                   \
  using Args = ::commandes::SansArguments; \
  static constexpr std::array<::commandes::ChampArgument<Args>, 0> champs {}

template <class C>
using Corps = std::conditional_t<C::fil == Fil::principal,
                                 std::function<Resultat<Json>(typename C::Args, const Contexte&)>,
                                 std::function<asio::awaitable<Resultat<Json>>(typename C::Args, Contexte)>>;

// The body slot of one command. Written before the event loop runs, read afterwards.
template <class C>
Corps<C>& corps() {
  static Corps<C> c;
  return c;
}

// Installs (or, with nullptr, removes) the body of command C.
template <class C>
void enregistrer(Corps<C> f) {
  corps<C>() = std::move(f);
}

// The argument text of one call, looked up key by key, with the table's error texts.
class LectureArguments {
 public:
  LectureArguments(std::string_view commande, const std::string& args, bool octets)
      : commande_(commande), args_(args), octets_(octets) {}

  // `v` is the key's value, or null when it is missing (or the payload is no object); false
  // with the error text when the payload can't be read.
  bool trouver(std::string_view cle, const Json*& v);
  bool manquante(std::string_view cle);
  bool invalide(std::string_view cle, const std::string& message);
  std::string& erreur() { return erreur_; }

 private:
  std::string_view commande_;
  const std::string& args_;
  bool octets_;
  bool analyse_ = false;
  Json valeur_;
  std::string erreur_analyse_;
  std::string erreur_;
};

// "command {commande} missing required key {cle}".
std::string texte_cle_manquante(std::string_view commande, std::string_view cle);
// "invalid args `{cle}` for command `{commande}`: {message}".
std::string texte_argument_invalide(std::string_view commande, std::string_view cle, std::string_view message);

// Reads the arguments of C through its field table; false with the error text in `l`.
template <class C>
bool lire_arguments(LectureArguments& l, typename C::Args& a) {
  for (const auto& c : C::champs) {
    const Json* v;
    if (!l.trouver(c.cle, v)) return false;
    if (!v) {
      if (c.optionnel) continue;
      return l.manquante(c.cle);
    }
    std::string e;
    if (!c.lire(*v, a, e)) return l.invalide(c.cle, e);
  }
  return true;
}

}  // namespace commandes
