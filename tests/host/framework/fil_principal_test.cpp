#include <glib.h>
#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

#include "cadre/application.hpp"

// The loop holds the main context as the application's does: another thread's work waits
// for it, in the order it was handed over, and the owner's own runs at once.
TEST(FilPrincipal, le_travail_des_autres_fils_passe_par_la_boucle_dans_l_ordre) {
  GMainContext* principal = g_main_context_default();
  ASSERT_TRUE(g_main_context_acquire(principal));
  const auto fil_principal = std::this_thread::get_id();
  std::vector<int> ordre;
  int hors_du_fil = 0;
  constexpr int N = 2000;
  std::thread autre([&] {
    for (int i = 0; i < N; ++i)
      cadre::sur_thread_principal([&, i] {
        ordre.push_back(i);
        if (std::this_thread::get_id() != fil_principal) ++hors_du_fil;
      });
  });
  bool immediat = false;
  cadre::sur_thread_principal([&] { immediat = true; });
  EXPECT_TRUE(immediat);
  // Iterated while the other thread still hands work over: batches and wakeups interleave.
  // The guard's tick keeps a lost wakeup from blocking the run for ever.
  guint garde = g_timeout_add(200, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const gint64 limite = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (ordre.size() < N && g_get_monotonic_time() < limite) g_main_context_iteration(principal, TRUE);
  autre.join();
  g_source_remove(garde);
  while (g_main_context_iteration(principal, FALSE)) {}
  g_main_context_release(principal);
  std::vector<int> attendu(N);
  std::iota(attendu.begin(), attendu.end(), 0);
  EXPECT_EQ(ordre, attendu);
  EXPECT_EQ(hors_du_fil, 0);
}
