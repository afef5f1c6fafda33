#include "common/fichier_produit.hpp"

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view MARQUE = ".en-cours-";

// The process id in "<stem>.en-cours-<pid>-<n><ext>" exactly as nom_en_cours writes it;
// none for any other name, so that a user's file that merely holds the marker is left alone.
std::optional<std::string_view> proprietaire_en_cours(std::string_view nom) {
  auto p = nom.find(MARQUE);
  if (p == std::string_view::npos) return std::nullopt;
  std::string_view reste = nom.substr(p + MARQUE.size());
  auto chiffres = [&](std::string_view& t) {
    std::size_t n = 0;
    while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
    t.remove_prefix(n);
    return n > 0;
  };
  const std::string_view pid = reste.substr(0, reste.find('-'));
  if (!chiffres(reste) || !reste.starts_with('-')) return std::nullopt;
  reste.remove_prefix(1);
  if (chiffres(reste) && (reste.empty() || (reste.front() == '.' && reste.find('.', 1) == std::string_view::npos)))
    return pid;
  return std::nullopt;
}

// This process (another of its tasks reached the folder first) or another one still
// running: its work files are under way.
bool processus_vivant(std::string_view pid) {
  int n = 0;
  auto [fin, ec] = std::from_chars(pid.data(), pid.data() + pid.size(), n);
  if (ec != std::errc() || fin != pid.data() + pid.size() || n <= 0) return false;
  return ::kill(n, 0) == 0 || errno == EPERM;
}

struct RunEnCours {
  std::vector<asio::any_completion_handler<void(bool)>> attentes;
  bool fini = false;
  bool reussi = false;
};

struct Table {
  std::mutex verrou;
  std::map<std::string, std::shared_ptr<RunEnCours>> runs;
  std::set<std::string> dossiers_nettoyes;
};
Table& table() {
  static Table t;
  return t;
}

}  // namespace

bool fichier_non_vide(const fs::path& chemin) {
  std::error_code ec;
  auto taille = fs::file_size(chemin, ec);
  return !ec && taille > 0;
}

fs::path nom_en_cours(const fs::path& final) {
  static std::atomic<unsigned long> compteur{0};
  std::string nom = final.stem().string() + std::string(MARQUE) + std::to_string(::getpid()) + "-" +
                    std::to_string(++compteur) + final.extension().string();
  return final.parent_path() / nom;
}

void retirer_restes_en_cours(const fs::path& dossier) {
  {
    auto& t = table();
    std::lock_guard garde(t.verrou);
    if (!t.dossiers_nettoyes.insert(dossier.string()).second) return;
  }
  std::error_code ec;
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nom = it->path().filename().string();
    const auto pid = proprietaire_en_cours(nom);
    if (!pid || processus_vivant(*pid)) continue;
    std::error_code e;
    if (it->is_regular_file(e)) fs::remove(it->path(), e);
  }
}

asio::awaitable<bool> ecrire_par_nom_en_cours(fs::path final, Fabrique fabrique) {
  const fs::path travail = nom_en_cours(final);
  const bool reussi = co_await fabrique(travail);
  std::error_code ec;
  if (reussi && fichier_non_vide(travail)) {
    fs::rename(travail, final, ec);
    if (!ec) co_return true;
  }
  fs::remove(travail, ec);
  co_return false;
}

asio::awaitable<bool> produire_une_fois(fs::path final, Fabrique fabrique) {
  auto& t = table();
  const std::string cle = final.string();
  std::shared_ptr<RunEnCours> suivi;
  std::shared_ptr<RunEnCours> run;
  {
    std::lock_guard garde(t.verrou);
    auto it = t.runs.find(cle);
    if (it != t.runs.end()) {
      suivi = it->second;
    } else {
      run = std::make_shared<RunEnCours>();
      t.runs.emplace(cle, run);
    }
  }
  if (suivi) {
    // Another caller is making it: wait for its outcome, resumed on the task pool. The
    // lock is taken again inside the initiation, so a run that ended in between still
    // answers. The initiation is named first: g++ 12 destroys a temporary inside a
    // co_await expression twice.
    auto initier = [suivi, &t](auto gestionnaire) {
      std::unique_lock garde(t.verrou);
      if (suivi->fini) {
        const bool resultat = suivi->reussi;
        garde.unlock();
        asio::post(pool_taches(), [g = std::move(gestionnaire), resultat]() mutable { std::move(g)(resultat); });
        return;
      }
      suivi->attentes.emplace_back(std::move(gestionnaire));
    };
    const bool resultat = co_await asio::async_initiate<decltype(asio::use_awaitable), void(bool)>(initier,
                                                                                                   asio::use_awaitable);
    co_return resultat;
  }
  // A run that ended between the caller's check and this one left the file.
  bool reussi = fichier_non_vide(final);
  if (!reussi) {
    try {
      reussi = co_await ecrire_par_nom_en_cours(final, std::move(fabrique));
    } catch (...) {
      reussi = false;
    }
  }
  std::vector<asio::any_completion_handler<void(bool)>> attentes;
  {
    std::lock_guard garde(t.verrou);
    t.runs.erase(cle);
    run->fini = true;
    run->reussi = reussi;
    attentes = std::move(run->attentes);
  }
  for (auto& g : attentes)
    asio::post(pool_taches(), [g = std::move(g), reussi]() mutable { std::move(g)(reussi); });
  co_return reussi;
}
