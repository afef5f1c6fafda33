#pragma once
// Child processes: every tool starts in its own process group, in the application's private
// working folder, stdin from /dev/null, both outputs piped, and is waited for through a
// pidfd on the task pool, so that no thread is held while it runs. Every group lives no
// longer than the host: the quit kills them, and a guard process kills them when the host
// dies without a quit.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/resultat.hpp"
#include "tools/etat_raduveva.hpp"

enum class EnvironnementEnfant { nettoye, herite };

struct SortieCapturee {
  std::string sortie;
  std::string erreur;
  int code = 0;  // the exit code, or 128 + the signal that ended it
};

// A run whose whole output is read at the exit: information runs, probes, versions. Not a
// job: no table entry, no events, no time limit. None when the program cannot be started.
boost::asio::awaitable<std::optional<SortieCapturee>> executer_capture(
    std::filesystem::path programme, std::vector<std::string> arguments, EnvironnementEnfant environnement);
// The same, with the system's text when the program cannot be started.
boost::asio::awaitable<Resultat<SortieCapturee>> executer_capture_ou_cause(
    std::filesystem::path programme, std::vector<std::string> arguments, EnvironnementEnfant environnement);

struct SuccesProcessus {
  std::string message;                 // "Telechargement termine."
  std::optional<std::string> chemin;  // the first line of the print file
};

// A tool job the user may pause or cancel: diagnostics, cleaned environment, registered
// under `id`, output streamed as events, answered at the exit. A child killed by a signal
// answers the exit-code failure with 128 + the signal (137 for a kill), as shells write it.
// A print file left by an earlier run under the same id is removed before the start.
// `travail`, the run's declared work file, is removed once the process has exited when a
// cancel (tuer_processus) killed it; a pause or a failure leaves it.
// The runner's answer for an exit code; its answer for a killed child (a cancel, a pause,
// the quit) is the one for CODE_TUE.
// `ligne_erreur`, when set, is the hook of SuiviEnfant below: each standard-error line after
// the standard reader, and the answer only once the standard error has closed.
std::string texte_quitte_en_erreur(int code);
inline constexpr int CODE_TUE = 128 + 9;
boost::asio::awaitable<Resultat<SuccesProcessus>> executer_processus(
    RaduvevaState& etat, std::uint64_t id, std::filesystem::path programme, std::vector<std::string> arguments,
    std::string dossier, std::string nom, std::optional<std::filesystem::path> fichier_impression,
    std::optional<std::filesystem::path> travail = std::nullopt,
    std::function<void(const std::string&)> ligne_erreur = nullptr);

// A run that is not kept in the process table (a playlist video): the caller reads the
// standard output line by line (lines split as the standard reader splits them, the
// unterminated rest last), while the standard error goes through the standard reader under
// `id_erreur`. Cleaned environment, no diagnostics. `demarre` gets the process (group) id
// before any line; `termine` runs once the child has exited and before its id is freed, so
// a caller that kills through `tuer_groupe` under its own lock and forgets the id there in
// `termine` never signals a reused id. Answers the exit code (128 + signal), or the
// system's text when the start or the wait failed.
struct SuiviEnfant {
  std::function<void(pid_t)> demarre;
  std::function<void()> termine;
  std::function<void(std::string)> ligne_sortie;
  // The bytes left without a line end when the output closes, undecoded for progress;
  // `ligne_sortie` gets them when this is not set.
  std::function<void(std::string)> reste_sortie;
  // The job's output folder and name tag, for the quit's clean-up (arreter_tous_les_enfants).
  std::filesystem::path dossier;
  std::string tag;
  // When set, also gets each standard-error line after the standard reader, and the runner
  // answers only once the standard error has closed, so that every line came before.
  std::function<void(const std::string&)> ligne_erreur = nullptr;
};
boost::asio::awaitable<Resultat<int>> executer_avec_lignes(std::filesystem::path programme,
                                                           std::vector<std::string> arguments, std::uint64_t id_erreur,
                                                           SuiviEnfant suivi);
void tuer_groupe(pid_t pid);

// Forks the guard: a small process that learns of every group started and reaped, and
// kills (SIGKILL) the groups still alive once the host is gone, by a kill or a crash too.
// Meant for the very start of the host, while it has a single thread; a second call does
// nothing. Without it, or when it can't be made, children only stop at a quit.
void demarrer_gardien_enfants();
// The quit: SIGKILL to every group started and not yet reaped. Partial files with bytes
// stay, as after a pause, so that a later run resumes them; the empty work files of the
// jobs that noted their folder and tag go, once the killed groups have had 300 ms to let
// go of them (only when there was such a job).
void arreter_tous_les_enfants();

// Whether `nom` is a work file of the job whose names carry `tag`: a partial file (".part",
// ".ytdl", a fragment's ".part-Frag"), or a merge or conversion in progress (".temp.").
bool est_fichier_de_travail(std::string_view nom, std::string_view tag);
// Removes `chemin` when it is an empty regular file (a link is not followed): a killed
// job's work file that no resume needs. True when it went.
bool retirer_si_vide(const std::filesystem::path& chemin);
// Removes the empty work files of `tag` in `dossier` (not its subfolders, links not
// followed): what a killed job leaves that no resume needs. Answers how many went.
std::size_t retirer_travail_vide(const std::filesystem::path& dossier, std::string_view tag);

// Kills the job's process group (SIGKILL) when its entry holds a process id, under the
// table's lock so that the group cannot have been reaped and its number reused meanwhile.
// Answers a copy of the entry, left in the table; none without one. Does not wait.
std::optional<ProcessusEnCours> tuer_arbre(RaduvevaState& etat, std::uint64_t id);

// The cancel's kill: tuer_arbre with the entry marked cancelled, then 300 ms when something
// was killed, so that files are let go before the caller touches them. Answers the entry's
// (dossier, nom).
boost::asio::awaitable<std::optional<std::pair<std::filesystem::path, std::string>>> tuer_processus(
    RaduvevaState& etat, std::uint64_t id);
