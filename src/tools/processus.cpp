/*
 * Runs the tools as child processes, each leading its own group, and follows them with coroutines
 * on the task pool. lancer_enfant spawns and records the group, the readers drain the pipes, and
 * attendre_sortie waits on the pidfd, forgets the group, then reaps. The capture functions return
 * whole outputs, executer_avec_lignes hands lines to callbacks, and executer_processus also keeps
 * the table entry through which a job is killed. The recorded groups are shared under one lock and
 * mirrored to a forked guard, which kills those left when the host ends.
 */
#include "tools/processus.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "common/taches.hpp"
#include "tools/environnement.hpp"
#include "tools/chemins.hpp"
#include "tools/sortie.hpp"
#include "common/texte.hpp"

extern char** environ;

namespace fs = std::filesystem;
using asio::posix::stream_descriptor;

std::string texte_quitte_en_erreur(int code) {
  return "Le process a quitte avec une erreur (code " + std::to_string(code) + ").";
}

namespace {

// Owns one descriptor and closes it on destruction; -1 stands for none. Declaring the moves
// removes the copies, so a descriptor can't be closed twice.
struct Descripteur {
  int fd = -1;
  Descripteur() = default;
  explicit Descripteur(int f) : fd(f) {}
  Descripteur(Descripteur&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
  // The swap leaves the old descriptor in the source, which closes it when it is destroyed.
  Descripteur& operator=(Descripteur&& o) noexcept {
    std::swap(fd, o.fd);
    return *this;
  }
  ~Descripteur() {
    if (fd >= 0) ::close(fd);
  }
  int liberer() { return std::exchange(fd, -1); }
};

// Destroying this closes the descriptors but neither kills nor reaps the process: whoever receives
// it must go on to attendre_sortie, or the child stays a zombie.
struct Enfant {
  pid_t pid = -1;
  Descripteur pidfd, sortie, erreur;
};

// The process groups started and not yet reaped. A group leaves before its leader is
// reaped, under the lock that the kills take too, so no kill reaches a reused number. The
// guard gets the same news over its socket.
struct Groupes {
  std::mutex verrou;
  std::unordered_set<pid_t> vivants;
  // The output folder and tag of the groups that run a job, for the quit's clean-up.
  std::unordered_map<pid_t, std::pair<fs::path, std::string>> travaux;
  // The host's end of the socket to the guard; -1 while there is no guard, and messages are then
  // skipped.
  int gardien = -1;
};
Groupes& groupes() {
  static Groupes g;
  return g;
}

// Sent as one packet: the SOCK_SEQPACKET socket keeps message boundaries, so the guard can tell a
// whole message by its size.
struct MessageGardien {
  pid_t groupe;
  bool ajout;
};

// Callers hold the lock of Groupes, so the guard hears of changes in the order they were made.
// With MSG_NOSIGNAL a dead guard gives an error here instead of a SIGPIPE that would end the host.
void prevenir_gardien(int fd, pid_t groupe, bool ajout) {
  if (fd < 0) return;
  MessageGardien m{groupe, ajout};
  // A guard that is gone is no reason to fail a start: the quit still kills the groups.
  while (::send(fd, &m, sizeof m, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

void retenir_groupe(pid_t groupe) {
  auto& g = groupes();
  std::lock_guard garde(g.verrou);
  g.vivants.insert(groupe);
  prevenir_gardien(g.gardien, groupe, true);
}

void noter_travail(pid_t groupe, const fs::path& dossier, const std::string& tag) {
  if (dossier.empty() || tag.empty()) return;
  auto& g = groupes();
  std::lock_guard garde(g.verrou);
  // A group already forgotten is not noted: nothing would take its entry out again.
  if (g.vivants.contains(groupe)) g.travaux.insert_or_assign(groupe, std::pair{dossier, tag});
}

void oublier_groupe(pid_t groupe) {
  auto& g = groupes();
  std::lock_guard garde(g.verrou);
  g.vivants.erase(groupe);
  g.travaux.erase(groupe);
  prevenir_gardien(g.gardien, groupe, false);
}

// The guard's whole life, in the forked copy: only system calls and a fixed table, so that
// it is sound even when the host had other threads at the fork.
[[noreturn]] void vivre_gardien(int fd) {
  ::prctl(PR_SET_NAME, "gardien-enfants");
  // Out of the host's session: a terminal's Ctrl-C or hang-up reaches the host, which
  // quits and kills the groups itself; the guard stays until it has seen the end.
  ::setsid();
  // Input and output move to /dev/null and the other inherited descriptors are closed, so the
  // guard doesn't hold the host's pipes or files open after it. Standard error stays as inherited,
  // and the socket is spared by closing the ranges on either side of it.
  int nul = ::open("/dev/null", O_RDWR);
  if (nul >= 0) {
    ::dup2(nul, 0);
    ::dup2(nul, 1);
  }
  ::close_range(3, static_cast<unsigned>(fd) - 1, 0);
  ::close_range(static_cast<unsigned>(fd) + 1, ~0U, 0);
  // Static, so that nothing is allocated after the fork. It has room for 4096 groups at a time; an
  // addition beyond that is not recorded.
  static pid_t table[4096];
  std::size_t n = 0;
  for (;;) {
    MessageGardien m{};
    ssize_t lu = ::recv(fd, &m, sizeof m, 0);
    if (lu < 0 && errno == EINTR) continue;
    // The end of the stream: the host has exited, been killed, or replaced its image.
    if (lu <= 0) break;
    // Zero must not get into the table: kill(-0) would signal the guard's own group.
    if (lu != sizeof m || m.groupe <= 0) continue;
    if (m.ajout) {
      if (n < std::size(table)) table[n++] = m.groupe;
    } else {
      for (std::size_t i = 0; i < n; ++i)
        if (table[i] == m.groupe) {
          // The last entry fills the hole, as order doesn't matter: removing 10 from {10, 20, 30}
          // leaves {30, 20}.
          table[i] = table[--n];
          break;
        }
    }
  }
  for (std::size_t i = 0; i < n; ++i) ::kill(-table[i], SIGKILL);
  ::_exit(0);
}

// posix_spawn through glibc's clone(CLONE_VFORK) is safe from a multi-threaded pool, unlike
// fork; every descriptor we open is close-on-exec so a concurrent start inherits none.
Resultat<Enfant> lancer_enfant(const fs::path& programme, const std::vector<std::string>& arguments,
                               EnvironnementEnfant environnement) {
  std::array<int, 2> tube_sortie{}, tube_erreur{};
  if (::pipe2(tube_sortie.data(), O_CLOEXEC) != 0) return erreur(texte_erreur_systeme(errno));
  // Each end gets an owner at once, so that every early return closes it. The write ends are
  // closed on leaving this function; if the host kept them, its reads would never see the end of
  // the output.
  Descripteur sortie_lecture(tube_sortie[0]), sortie_ecriture(tube_sortie[1]);
  if (::pipe2(tube_erreur.data(), O_CLOEXEC) != 0) return erreur(texte_erreur_systeme(errno));
  Descripteur erreur_lecture(tube_erreur[0]), erreur_ecriture(tube_erreur[1]);

  // A folder of our own: tools read configuration files from their working folder
  // (yt-dlp's yt-dlp.conf), and the host's may be anyone's. "/" when it can't be had, a
  // folder only root writes to.
  const fs::path travail = preparer_dossier_prive(dossier_travail()).ok() ? dossier_travail() : fs::path("/");
  // The program is found from the host's working folder, not the child's.
  std::error_code ec;
  const fs::path chemin = fs::absolute(programme, ec);
  if (ec) return erreur(texte_erreur_systeme(ec.value()));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, travail.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copies made by dup2 are not close-on-exec, unlike the pipe ends they come from, so the
  // tool keeps them as its output and error.
  posix_spawn_file_actions_adddup2(&actions, sortie_ecriture.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, erreur_ecriture.fd, 2);

  // Its own process group, so a kill reaches the tool's own children; default signal
  // dispositions and an empty mask whatever the host's threads use.
  posix_spawnattr_t attributs;
  posix_spawnattr_init(&attributs);
  sigset_t vide, tous;
  sigemptyset(&vide);
  sigfillset(&tous);
  posix_spawnattr_setsigmask(&attributs, &vide);
  posix_spawnattr_setsigdefault(&attributs, &tous);
  posix_spawnattr_setpgroup(&attributs, 0);
  posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // These are bare pointers into `chemin` and `arguments`, which must stay unchanged until the
  // spawn has returned.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(chemin.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Declared outside the branch because envp points into its strings, which must live until the
  // spawn.
  std::vector<std::string> env_texte;
  std::vector<char*> envp;
  if (environnement == EnvironnementEnfant::nettoye) {
    env_texte = environnement_outils();
    for (auto& e : env_texte) envp.push_back(e.data());
    envp.push_back(nullptr);
  }

  pid_t pid = -1;
  // posix_spawn returns its error code rather than setting errno.
  int code = ::posix_spawn(&pid, chemin.c_str(), &actions, &attributs, argv.data(),
                           environnement == EnvironnementEnfant::nettoye ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributs);
  if (code != 0) return erreur(texte_erreur_systeme(code));
  retenir_groupe(pid);

  Enfant enfant;
  enfant.pid = pid;
  // The pidfd becomes readable when the child exits, which lets the pool wait for it like any
  // other descriptor.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    // Saved first, since the calls below may overwrite errno. A child that can't be followed is
    // killed, forgotten and then reaped on the spot, in the same order as a normal end.
    int e = errno;
    ::kill(-pid, SIGKILL);
    oublier_groupe(pid);
    ::waitpid(pid, nullptr, 0);
    return erreur(texte_erreur_systeme(e));
  }
  ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
  enfant.pidfd = Descripteur(pidfd);
  enfant.sortie = std::move(sortie_lecture);
  enfant.erreur = std::move(erreur_lecture);
  return enfant;
}

int code_de_statut(int statut) {
  if (WIFEXITED(statut)) return WEXITSTATUS(statut);
  // The shell's convention: a child killed by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(statut)) return 128 + WTERMSIG(statut);
  return statut;
}

// Waits for the exit without a thread; `avant_reap` runs once the child has exited and
// before its process number is freed.
template <typename F>
asio::awaitable<Resultat<int>> attendre_sortie(pid_t pid, Descripteur pidfd, F avant_reap) {
  stream_descriptor d(pool_taches(), pidfd.liberer());
  boost::system::error_code ec;
  co_await d.async_wait(stream_descriptor::wait_read, asio::redirect_error(asio::use_awaitable, ec));
  // Runs after a failed wait too. That path then returns with the child unreaped and its group
  // still recorded, within reach of the kill at quit.
  avant_reap();
  if (ec) co_return erreur(ec.message());
  oublier_groupe(pid);
  int statut = 0;
  pid_t r;
  // The exit has already been signalled, so this collects the status without a long wait.
  do r = ::waitpid(pid, &statut, 0);
  while (r < 0 && errno == EINTR);
  if (r < 0) co_return erreur(texte_erreur_systeme(errno));
  co_return code_de_statut(statut);
}

// Reads until an error, the end of the stream being one: a read failure gives what came before it,
// without a sign. The descriptor is taken by value, so the coroutine owns it.
asio::awaitable<std::string> lire_tout(Descripteur fd) {
  stream_descriptor d(pool_taches(), fd.liberer());
  std::string tout;
  std::array<char, 8192> tampon;
  for (;;) {
    boost::system::error_code ec;
    std::size_t n = co_await d.async_read_some(asio::buffer(tampon), asio::redirect_error(asio::use_awaitable, ec));
    tout.append(tampon.data(), n);
    if (ec) break;
  }
  co_return tout;
}

// Lines as they come, then the unterminated rest.
template <typename Ligne, typename Reste>
asio::awaitable<void> lire_lignes(stream_descriptor& d, Ligne ligne, Reste reste) {
  DecoupeurLignes lignes;
  std::array<char, 8192> tampon;
  for (;;) {
    boost::system::error_code ec;
    std::size_t n = co_await d.async_read_some(asio::buffer(tampon), asio::redirect_error(asio::use_awaitable, ec));
    // Bytes are handed on before the error is looked at, so that none delivered with it are lost.
    lignes.ajouter(std::string_view(tampon.data(), n), ligne);
    if (ec) break;
  }
  if (auto r = lignes.terminer()) reste(std::move(*r));
}

// The stream and the callback are taken by value and live in the coroutine's frame, so it can run
// detached after its caller has returned. An unterminated last line goes to the log but not to
// `aussi`.
asio::awaitable<void> lire_sortie_processus(stream_descriptor d, std::uint64_t id,
                                           std::function<void(const std::string&)> aussi = {}) {
  co_await lire_lignes(
      d,
      [id, &aussi](std::string ligne) {
        emettre_ligne_sortie(id, ligne);
        if (aussi) aussi(ligne);
      },
      [](std::string reste) { emettre_sans_echec("raduveva-log", Json(reste)); });
}

asio::awaitable<void> recolter(pid_t pid, Descripteur pidfd) {
  co_await attendre_sortie(pid, std::move(pidfd), [] {});
}

// Suspends the coroutine and leaves its thread free, unlike a sleep.
asio::awaitable<void> attendre(std::chrono::milliseconds duree) {
  asio::steady_timer minuterie(co_await asio::this_coro::executor, duree);
  co_await minuterie.async_wait(asio::use_awaitable);
}

}  // namespace

asio::awaitable<Resultat<SortieCapturee>> executer_capture_ou_cause(fs::path programme,
                                                                    std::vector<std::string> arguments,
                                                                    EnvironnementEnfant environnement) {
  using namespace asio::experimental::awaitable_operators;
  auto enfant = lancer_enfant(programme, arguments, environnement);
  if (!enfant) co_return erreur(enfant.erreur());
  // Both pipes are drained together, and before the exit is awaited: a child blocked on a full
  // pipe that nobody reads would never end.
  auto [sortie, texte_erreur] = co_await (lire_tout(std::move(enfant->sortie)) && lire_tout(std::move(enfant->erreur)));
  auto code = co_await attendre_sortie(enfant->pid, std::move(enfant->pidfd), [] {});
  // A status that couldn't be obtained becomes -1, and the captured text is still returned.
  co_return SortieCapturee{std::move(sortie), std::move(texte_erreur), code ? *code : -1};
}

asio::awaitable<std::optional<SortieCapturee>> executer_capture(fs::path programme, std::vector<std::string> arguments,
                                                                 EnvironnementEnfant environnement) {
  auto r = co_await executer_capture_ou_cause(std::move(programme), std::move(arguments), environnement);
  if (!r) co_return std::nullopt;
  co_return std::move(*r);
}

// A negative number addresses the whole group, whose number is the child's own pid. Call it while
// that child is not yet reaped, or the number may belong to another group.
void tuer_groupe(pid_t pid) { ::kill(-pid, SIGKILL); }

void demarrer_gardien_enfants() {
  auto& g = groupes();
  // Held across the fork, so no group can start or end between the copy and the catch-up below.
  // The guard inherits the mutex locked and therefore must not touch it.
  std::lock_guard garde(g.verrou);
  if (g.gardien >= 0) return;
  std::array<int, 2> paire{};
  // Close-on-exec: a child holding the host's end would keep the stream open past the host.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, paire.data()) != 0) return;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(paire[0]);
    // The guard has just closed its copy of the host's end; with it open, the stream would not end
    // when the host does.
    vivre_gardien(paire[1]);
  }
  ::close(paire[1]);
  if (pid < 0) {
    ::close(paire[0]);
    return;
  }
  g.gardien = paire[0];
  // Groups started before the guard are announced now; later ones are sent by retenir_groupe.
  for (pid_t groupe : g.vivants) prevenir_gardien(g.gardien, groupe, true);
}

void arreter_tous_les_enfants() {
  auto& g = groupes();
  std::vector<std::pair<fs::path, std::string>> travaux;
  {
    std::lock_guard garde(g.verrou);
    for (pid_t groupe : g.vivants) ::kill(-groupe, SIGKILL);
    // Copied so that the lock is free during the sleep, and so that the clean-up still knows jobs
    // whose groups are forgotten meanwhile.
    for (auto& [groupe, travail] : g.travaux) travaux.push_back(travail);
  }
  if (travaux.empty()) return;
  // Leaves the killed processes time to go before their empty files are removed. This blocks the
  // calling thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const auto& [dossier, tag] : travaux) (void)retirer_travail_vide(dossier, tag);
}

// The mark of a work file must follow the last occurrence of the tag: with the tag "-ab",
// "clip-ab.f137.mp4.part" leaves ".f137.mp4.part" and matches, while "x.part-ab.mp4" leaves ".mp4"
// and doesn't.
bool est_fichier_de_travail(std::string_view nom, std::string_view tag) {
  const auto p = nom.rfind(tag);
  if (tag.empty() || p == std::string_view::npos) return false;
  const std::string_view reste = nom.substr(p + tag.size());
  return reste.ends_with(".part") || reste.ends_with(".ytdl") || reste.find(".part-Frag") != std::string_view::npos ||
         reste.find(".temp.") != std::string_view::npos;
}

// symlink_status doesn't follow links, so a link is left alone even when its target is an empty
// file. A missing file or a failed size query gives false as well.
bool retirer_si_vide(const fs::path& chemin) {
  std::error_code e;
  if (fs::symlink_status(chemin, e).type() != fs::file_type::regular || fs::file_size(chemin, e) != 0 || e) return false;
  return fs::remove(chemin, e) && !e;
}

std::size_t retirer_travail_vide(const fs::path& dossier, std::string_view tag) {
  std::size_t n = 0;
  std::error_code ec;
  // An error ends the walk and the count so far is returned; a missing folder gives 0.
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec))
    if (est_fichier_de_travail(texte_chemin(it->path().filename()), tag) && retirer_si_vide(it->path())) ++n;
  return n;
}

asio::awaitable<Resultat<int>> executer_avec_lignes(fs::path programme, std::vector<std::string> arguments,
                                                    std::uint64_t id_erreur, SuiviEnfant suivi) {
  auto enfant = lancer_enfant(programme, arguments, EnvironnementEnfant::nettoye);
  if (!enfant) co_return erreur(enfant.erreur());
  noter_travail(enfant->pid, suivi.dossier, suivi.tag);
  if (suivi.demarre) suivi.demarre(enfant->pid);
  stream_descriptor flux_erreur(pool_taches(), enfant->erreur.liberer());
  // Without an error callback the error stream is read on its own, and its events may still come
  // after this function has returned. With one, both streams are read to their end below, so the
  // callback has had its lines before the exit is awaited.
  if (!suivi.ligne_erreur) asio::co_spawn(pool_taches(), lire_sortie_processus(std::move(flux_erreur), id_erreur), asio::detached);
  {
    stream_descriptor d(pool_taches(), enfant->sortie.liberer());
    auto rendre = [&](std::string ligne) {
      if (suivi.ligne_sortie) suivi.ligne_sortie(std::move(ligne));
    };
    // A last line without its newline goes to reste_sortie when that is set, else it counts as an
    // ordinary line.
    auto rendre_reste = [&](std::string reste) {
      if (suivi.reste_sortie) suivi.reste_sortie(std::move(reste));
      else rendre(std::move(reste));
    };
    if (suivi.ligne_erreur) {
      using namespace asio::experimental::awaitable_operators;
      co_await (lire_lignes(d, rendre, rendre_reste) &&
                lire_sortie_processus(std::move(flux_erreur), id_erreur, suivi.ligne_erreur));
    } else {
      co_await lire_lignes(d, rendre, rendre_reste);
    }
  }
  // `termine` runs before the reap, while the number still belongs to this child, so a caller can
  // drop its record of the pid there.
  co_return co_await attendre_sortie(enfant->pid, std::move(enfant->pidfd), [&] {
    if (suivi.termine) suivi.termine();
  });
}

namespace {
std::optional<ProcessusEnCours> tuer_entree(RaduvevaState& etat, std::uint64_t id, bool annulation) {
  // The kill is made under the table's lock. executer_processus takes that lock to withdraw its
  // entry before the reap, so a pid found here is not yet reused. The entry stays in the table and
  // a copy is returned, sharing the same `annule` flag.
  return etat.processus.avec([&](auto& table) -> std::optional<ProcessusEnCours> {
    auto it = table.find(id);
    if (it == table.end()) return std::nullopt;
    if (it->second.pid) {
      // Set before the signal, as the run may read it as soon as the process has exited.
      if (annulation) *it->second.annule = true;
      tuer_groupe(*it->second.pid);
    }
    return it->second;
  });
}
}  // namespace

// Leaves `annule` unset, so the run keeps its work file.
std::optional<ProcessusEnCours> tuer_arbre(RaduvevaState& etat, std::uint64_t id) { return tuer_entree(etat, id, false); }

asio::awaitable<std::optional<std::pair<fs::path, std::string>>> tuer_processus(RaduvevaState& etat, std::uint64_t id) {
  auto entree = tuer_entree(etat, id, true);
  if (!entree) co_return std::nullopt;
  // Gives the killed group time to end before the caller gets the folder and tag. An entry whose
  // pid a pause cleared has nothing to wait for.
  if (entree->pid) co_await attendre(std::chrono::milliseconds(300));
  co_return std::pair{std::move(entree->dossier), std::move(entree->nom)};
}

asio::awaitable<Resultat<SuccesProcessus>> executer_processus(RaduvevaState& etat, std::uint64_t id, fs::path programme,
                                                              std::vector<std::string> arguments, std::string dossier,
                                                              std::string nom, std::optional<fs::path> impression,
                                                              std::optional<fs::path> travail,
                                                              std::function<void(const std::string&)> ligne_erreur) {
  journaliser_diagnostic(programme, arguments);
  // A line left by an earlier run would be taken for this run's file.
  if (impression) {
    std::error_code ec;
    fs::remove(*impression, ec);
  }
  auto enfant = lancer_enfant(programme, arguments, EnvironnementEnfant::nettoye);
  if (!enfant) co_return erreur("Impossible de lancer le process : " + enfant.erreur());
  const pid_t pid = enfant->pid;
  noter_travail(pid, fs::path(dossier), nom);

  ProcessusEnCours entree{fs::path(dossier), nom, pid};
  // Taken before the entry is moved away: the flag is shared, and is read below when the entry is
  // already gone.
  const auto annule_par_cancel = entree.annule;
  etat.processus.avec([&](auto& table) { table.insert_or_assign(id, std::move(entree)); });
  // The entry is in the table before this check, so a cancel that comes later finds a process to
  // kill. Erasing the id also uses the early cancel up: a later run under the same id is not
  // stopped by it.
  bool annule = etat.annulations_anticipees.avec([&](auto& ids) { return ids.erase(id) > 0; });

  auto retirer_si_sienne = [&etat, id, pid] {
    etat.processus.avec([&](auto& table) {
      auto it = table.find(id);
      // The pid is compared because the entry may no longer be this run's: a pause may have
      // cleared its pid, or another run may have replaced it under the same id.
      if (it != table.end() && it->second.pid == pid) table.erase(it);
    });
  };

  if (annule) {
    co_await tuer_processus(etat, id);
    etat.processus.avec([&](auto& table) { table.erase(id); });
    // Its output is never read; it is only reaped, so that it leaves no zombie.
    asio::co_spawn(pool_taches(), recolter(pid, std::move(enfant->pidfd)), asio::detached);
    co_return erreur("Telechargement annule.");
  }

  asio::co_spawn(pool_taches(), lire_sortie_processus(stream_descriptor(pool_taches(), enfant->sortie.liberer()), id),
                 asio::detached);
  stream_descriptor flux_erreur(pool_taches(), enfant->erreur.liberer());
  if (!ligne_erreur) asio::co_spawn(pool_taches(), lire_sortie_processus(std::move(flux_erreur), id), asio::detached);

  // The entry goes before the reap: until then its number cannot name another process.
  std::optional<Resultat<int>> code;
  // The result goes into `code` instead of being returned, so that both branches below can await
  // the same coroutine. It refers to this function's locals, which is sound because it is awaited
  // here and not detached.
  auto attendre_fin = [&]() -> asio::awaitable<void> {
    code.emplace(co_await attendre_sortie(pid, std::move(enfant->pidfd), retirer_si_sienne));
  };
  if (ligne_erreur) {
    using namespace asio::experimental::awaitable_operators;
    // Waiting for both ends means that the callback has had its error lines before the outcome is
    // returned.
    co_await (lire_sortie_processus(std::move(flux_erreur), id, ligne_erreur) && attendre_fin());
  } else {
    co_await attendre_fin();
  }
  if (travail && *annule_par_cancel) {
    std::error_code ec;
    fs::remove(*travail, ec);
  }
  if (!*code) co_return erreur("Erreur d'execution : " + code->erreur());
  // A tool killed by a cancel or a pause ends here too, with code 137.
  if (**code != 0) co_return erreur(texte_quitte_en_erreur(**code));
  SuccesProcessus succes{"Telechargement termine.", std::nullopt};
  // Read after a success only. A missing or unusable print file leaves the path empty and the run
  // still succeeds.
  if (impression) succes.chemin = lire_fichier_impression(*impression);
  co_return succes;
}
