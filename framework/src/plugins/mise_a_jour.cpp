// The updater: manifest check, download with progress events, signature check, install.
// Only bytes whose signature matched the configured key are ever written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "cadre/plugins.hpp"
#include "plugins/commun.hpp"
#include "plugins/mise_a_jour_coeur.hpp"
#include "cadre/transfert.hpp"

namespace cadre::plugins {

namespace {

constexpr std::string_view PREFIXE_CANAL = "cadre://mise-a-jour/";

// The manifest is a few KB of JSON; the package is the executable itself (some tens of MB),
// held in memory until it is installed. A trickling server is ended by the total limits.
void limiter_manifeste(RequeteHttp& r) {
  // Times are in milliseconds; the size limit, 1 << 20, is 1 MiB.
  r.delai_connexion_ms = 15000;
  r.delai_total_ms = 30000;
  r.lenteur_ms = 15000;
  r.corps_max = 1 << 20;
}
void limiter_paquet(RequeteHttp& r) {
  r.delai_connexion_ms = 15000;
  // 30 * 60000 ms is half an hour, and 256 << 20 bytes is 256 MiB.
  r.delai_total_ms = 30 * 60000;
  r.lenteur_ms = 30000;
  r.corps_max = 256 << 20;
}

// An update found by a check, which the page then names by its id. The state's lock guards the
// package and the busy flag; the offer itself does not change once it is in the table.
struct Offre {
  MiseAJourOfferte offre;
  std::shared_ptr<const std::string> paquet;  // downloaded and verified
  // Set while a download or an installation works on this offer, so that a second one is turned
  // away.
  bool en_cours = false;
};

struct EtatMiseAJour {
  ConfigMiseAJour config;
  std::string agent;
  VersionSemantique courante;
  std::mutex verrou;
  std::map<std::uint64_t, std::shared_ptr<Offre>> offres;
  std::uint64_t suivant = 1;
};

std::string erreur_systeme(const std::string& quoi) { return quoi + ": " + std::strerror(errno); }

// Asks the endpoints in order, and the first usable answer settles it, even when that answer is
// "nothing new". A bad status or a plugin failure moves on to the next; if none is left, the last
// reason is thrown. Null means no update.
nlohmann::json verifier(EtatMiseAJour& etat) {
  std::string derniere = "no update endpoint is configured";
  for (auto& adresse : etat.config.endpoints) {
    try {
      RequeteHttp r;
      r.url = adresse;
      r.https_seulement = true;
      r.agent_utilisateur = etat.agent;
      r.en_tetes = {{"Accept", "application/json"}};
      limiter_manifeste(r);
      auto rep = executer_requete(r);
      if (rep.statut == 204) return nullptr;  // the server's way of saying "up to date"
      if (rep.statut < 200 || rep.statut >= 300) {
        derniere = "the update server answered " + std::to_string(rep.statut);
        continue;
      }
      auto offre = lire_manifeste(rep.corps, etat.courante, etat.config.cible);
      if (!offre) return nullptr;
      auto o = std::make_shared<Offre>();
      o->offre = std::move(*offre);
      // The lock is taken only once the network work is over, so a slow server does not hold up
      // other calls.
      std::lock_guard l(etat.verrou);
      auto rid = etat.suivant++;
      etat.offres[rid] = o;
      return {{"rid", rid},
              {"currentVersion", etat.config.version_courante},
              {"version", o->offre.version},
              {"date", o->offre.date.empty() ? nlohmann::json(nullptr) : nlohmann::json(o->offre.date)},
              {"body", o->offre.notes},
              {"rawJson", o->offre.brut}};
    } catch (const EchecPlugin& e) {
      derniere = e.what();
    }
  }
  throw EchecPlugin(derniere);
}

// Fetches the package into memory, reporting progress, and keeps it only if it passes the check. A
// failure at any step throws and leaves the offer's package as it was.
void telecharger(Application& app, EtatMiseAJour& etat, Offre& o, const std::string& canal, const std::string& fenetre) {
  auto signaler = [&](nlohmann::json e) {
    // Without an accepted channel the download runs the same, only silently.
    if (!canal.empty()) app.emettre(canal, e.dump(), fenetre);
  };
  RequeteHttp r;
  r.url = o.offre.url;
  r.https_seulement = true;
  r.agent_utilisateur = etat.agent;
  r.en_tetes = {{"Accept", "application/octet-stream"}};
  limiter_paquet(r);
  SuiviTransfert suivi;
  suivi.debut = [&](std::optional<std::uint64_t> longueur) {
    nlohmann::json d = nlohmann::json::object();
    // The length is left out when the server does not announce it, so the page cannot count on a
    // total.
    if (longueur) d["contentLength"] = *longueur;
    signaler({{"event", "Started"}, {"data", d}});
  };
  suivi.morceau = [&](std::size_t n) { signaler({{"event", "Progress"}, {"data", {{"chunkLength", n}}}}); };
  auto rep = executer_requete(r, suivi);
  if (rep.statut < 200 || rep.statut >= 300) throw EchecPlugin("the update server answered " + std::to_string(rep.statut));
  // This marks the end of the transfer, not of the check: the command can still fail after it.
  signaler({{"event", "Finished"}});
  // A returned text is the reason for refusal. The check sees the complete bytes, with the offered
  // and the current version, before anything is kept.
  if (auto refus = verifier_paquet(rep.corps, o.offre.signature, etat.config.pubkey, o.offre.version, etat.courante))
    throw EchecPlugin(*refus);
  // Moved, not copied, as it may be large, and constant from here on, so an installation can read
  // it without the lock.
  auto paquet = std::make_shared<const std::string>(std::move(rep.corps));
  std::lock_guard l(etat.verrou);
  o.paquet = std::move(paquet);
}

void installer(EtatMiseAJour& etat, Offre& o) {
  std::shared_ptr<const std::string> paquet;
  {
    // The lock covers only taking a share of the package; the disk writes that follow run without
    // it.
    std::lock_guard l(etat.verrou);
    if (!o.paquet) throw EchecPlugin("the update has not been downloaded");
    paquet = o.paquet;
  }
  // A configured path wins; otherwise the link in /proc gives the path of the program now running.
  std::filesystem::path cible = etat.config.executable;
  if (cible.empty()) {
    std::error_code e;
    cible = std::filesystem::read_symlink("/proc/self/exe", e);
    if (e) throw EchecPlugin("the running executable cannot be found: " + e.message());
  }
  remplacer_executable(cible, *paquet);
}

}  // namespace

// Writes the bytes to a temporary file beside the target and renames it over the target. Until the
// rename the old file is untouched, and each failure before or at it removes the temporary file
// and throws.
void remplacer_executable(const std::filesystem::path& cible, std::string_view octets) {
  struct stat ancien {};
  mode_t mode = 0755;
  // Keeps the old file's permissions, the mask dropping the file type bits; 0755 serves when there
  // is no old file.
  if (::stat(cible.c_str(), &ancien) == 0) mode = ancien.st_mode & 07777;
  // In the same folder because a rename cannot cross file systems: /opt/app/tool goes through
  // /opt/app/.tool.maj-XXXXXX.
  std::string modele = (cible.parent_path() / ("." + cible.filename().string() + ".maj-XXXXXX")).string();
  // Replaces the six X in the string itself, so the later unlink and rename use the real name.
  int fd = ::mkstemp(modele.data());
  if (fd < 0) throw EchecPlugin(erreur_systeme("the update cannot be written beside " + cible.string()));
  auto echec = [&](const std::string& quoi) {
    // The message is built first, since close and unlink may change errno.
    std::string t = erreur_systeme(quoi);
    ::close(fd);
    ::unlink(modele.c_str());
    throw EchecPlugin(t);
  };
  // A write may take only part of the bytes; the loop resumes after those taken, and an
  // interrupted call is simply repeated.
  for (size_t ecrit = 0; ecrit < octets.size();) {
    ssize_t n = ::write(fd, octets.data() + ecrit, octets.size() - ecrit);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) echec("the update cannot be written");
    ecrit += static_cast<size_t>(n);
  }
  // mkstemp creates the file for its owner alone and not executable, so the mode must be set
  // before the rename puts it in place.
  if (::fchmod(fd, mode) != 0) echec("the update cannot be made executable");
  // The contents reach the disk before the name does; otherwise a power cut after the rename could
  // leave an empty or partial executable.
  if (::fsync(fd) != 0) echec("the update cannot reach the disk");
  // A failed close does not go through the common failure path, which would close the descriptor a
  // second time.
  if (::close(fd) != 0) {
    std::string t = erreur_systeme("the update cannot be written");
    ::unlink(modele.c_str());
    throw EchecPlugin(t);
  }
  // Swaps the name in one step. The running process keeps the old file open, whereas writing into
  // it would be refused as busy.
  if (::rename(modele.c_str(), cible.c_str()) != 0) {
    std::string t = erreur_systeme("the update cannot replace " + cible.string());
    ::unlink(modele.c_str());
    throw EchecPlugin(t);
  }
  // Makes the rename itself durable. A failure here is ignored, as the new executable is already
  // in place.
  int dossier = ::open(cible.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (dossier >= 0) {
    ::fsync(dossier);
    ::close(dossier);
  }
}

void installer_mise_a_jour(Application& app, ConfigMiseAJour config) {
  auto etat = std::make_shared<EtatMiseAJour>();
  // Read before the configuration is moved away; a version that does not parse counts as the
  // default one.
  etat->courante = lire_version(config.version_courante).value_or(VersionSemantique{});
  etat->config = std::move(config);
  etat->agent = app.options().agent_http;
  app.plugin("updater", [&app, etat](Appel& a) {
    auto cmd = nom_commande(a);
    auto args = arguments(a);
    // Unknown commands are declined before any lock or thread.
    if (cmd != "check" && cmd != "raduveva" && cmd != "raduveva_and_install" && cmd != "install") return false;
    std::shared_ptr<Offre> offre;
    std::string canal;
    if (cmd != "check") {
      if (!args.contains("rid") || !args["rid"].is_number_unsigned()) {
        a.reponse.erreur("invalid update id");
        return true;
      }
      // Finding the offer and marking it busy happen under one lock, so two calls cannot both
      // claim it.
      std::lock_guard l(etat->verrou);
      auto it = etat->offres.find(args["rid"].get<std::uint64_t>());
      if (it == etat->offres.end()) {
        a.reponse.erreur("invalid update id");
        return true;
      }
      offre = it->second;
      if (offre->en_cours) {
        a.reponse.erreur("the update is already being downloaded");
        return true;
      }
      offre->en_cours = true;
      if (args.contains("canal") && args["canal"].is_string()) canal = args["canal"].get<std::string>();
      // The page names its progress channel; it must not pass for another event.
      if (!canal.starts_with(PREFIXE_CANAL)) canal.clear();
    }
    // Network and disk work would block the caller, so it runs on its own thread with copies. The
    // command is copied into a string because the view points into the call's text.
    std::thread([&app, etat, offre, canal, cmd = std::string(cmd), fenetre = a.fenetre, reponse = a.reponse] {
      try {
        if (cmd == "check") {
          reponse.ok(verifier(*etat).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
          // A check has claimed no offer, so it leaves without the release below.
          return;
        }
        // The combined command passes through both steps under one claim; a failed download throws
        // and skips the installation.
        if (cmd == "raduveva" || cmd == "raduveva_and_install") telecharger(app, *etat, *offre, canal, fenetre);
        if (cmd == "install" || cmd == "raduveva_and_install") installer(*etat, *offre);
        reponse.ok("null");
      } catch (const std::exception& e) {
        reponse.erreur(e.what());
      }
      // Reached after success and failure alike, so a failed download or installation can be tried
      // again with the same id.
      if (offre) {
        std::lock_guard l(etat->verrou);
        offre->en_cours = false;
      }
    }).detach();
    return true;
  });
}

}  // namespace cadre::plugins
