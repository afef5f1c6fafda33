/*
 * Appends timing marks to a file, each with the milliseconds since the process started, and does
 * nothing until activation has opened that file.
 */
#include "cadre/jalons.hpp"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace cadre {

namespace {

std::FILE* g_sortie = nullptr;
double g_debut_ms = 0;  // the process's start on the boot-time clock
std::mutex g_mutex;

double maintenant_ms() {
  timespec t{};
  clock_gettime(CLOCK_BOOTTIME, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Field 22 of /proc/self/stat: the start in clock ticks since boot, as the benchmarks read it.
double debut_processus_ms() {
  std::FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return maintenant_ms();
  char tampon[1024];
  std::size_t n = std::fread(tampon, 1, sizeof tampon - 1, f);
  std::fclose(f);
  tampon[n] = 0;
  // The program name may itself hold spaces or parentheses, so the count starts at the last ')',
  // which closes field 2; twenty spaces further on begins field 22.
  const char* p = std::strrchr(tampon, ')');
  for (int champ = 2; p && champ < 22; ++champ) p = std::strchr(p + 1, ' ');
  if (!p) return maintenant_ms();
  return static_cast<double>(std::strtoull(p + 1, nullptr, 10)) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

void activer_jalons(const char* fichier) {
  // The first file that opens stays for good; a failed open leaves the marks off.
  if (!fichier || !*fichier || g_sortie) return;
  g_sortie = std::fopen(fichier, "a");
  g_debut_ms = debut_processus_ms();
}

void jalon(std::string_view etape) {
  if (!g_sortie) return;
  std::lock_guard verrou(g_mutex);
  std::fprintf(g_sortie, "%8.1f %.*s\n", maintenant_ms() - g_debut_ms, static_cast<int>(etape.size()), etape.data());
  std::fflush(g_sortie);
}

bool jalons_actifs() { return g_sortie != nullptr; }

}  // namespace cadre
