// Work handed to the main thread from any thread. One source lives for the process's life
// over a queue: a call costs a lock and, when the queue was empty, one wakeup, where an
// idle source of its own per call cost two allocations and the context's lock twice. The
// queue keeps the order of posting whatever the thread: an event a task emits reaches the
// page before that task's reply.
#include <glib.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "cadre/application.hpp"

namespace cadre {

namespace {

struct File {
  std::mutex mutex;
  std::vector<std::function<void()>> attente;
  std::vector<std::function<void()>> reserve;  // the last batch's storage, for the next one
  std::atomic<bool> non_vide{false};
  GSource* source = nullptr;
};

// Never destroyed: what is still queued at exit holds handlers of pools gone by then.
File& file() {
  static File* f = new File;
  return *f;
}

gboolean preparer(GSource*, gint* delai) {
  *delai = -1;
  return file().non_vide.load(std::memory_order_acquire);
}

gboolean verifier(GSource*) { return file().non_vide.load(std::memory_order_acquire); }

gboolean executer(GSource*, GSourceFunc, gpointer) {
  auto& f = file();
  std::vector<std::function<void()>> lot;
  {
    std::lock_guard verrou(f.mutex);
    lot.swap(f.attente);
    f.attente.swap(f.reserve);
    f.non_vide.store(false, std::memory_order_release);
  }
  // A body may iterate the loop itself (the source can recurse): what it posts meanwhile
  // runs then, after this batch's earlier items have begun.
  for (auto& travail : lot) travail();
  lot.clear();
  std::lock_guard verrou(f.mutex);
  if (f.reserve.capacity() < lot.capacity()) f.reserve.swap(lot);
  return G_SOURCE_CONTINUE;
}

GSourceFuncs FONCTIONS = {preparer, verifier, executer, nullptr, nullptr, nullptr};

}  // namespace

void sur_thread_principal(std::function<void()> travail) {
  GMainContext* principal = g_main_context_default();
  // As the context's own invoke does: at once on its owner, or on a thread that may take it
  // (no loop runs it); queued otherwise.
  if (g_main_context_is_owner(principal)) return travail();
  GMainContext* propre = g_main_context_get_thread_default();
  if ((!propre || propre == principal) && g_main_context_acquire(principal)) {
    travail();
    g_main_context_release(principal);
    return;
  }
  auto& f = file();
  bool reveiller;
  {
    std::lock_guard verrou(f.mutex);
    if (!f.source) {
      f.source = g_source_new(&FONCTIONS, sizeof(GSource));
      g_source_set_priority(f.source, G_PRIORITY_DEFAULT);
      g_source_set_can_recurse(f.source, TRUE);
      g_source_set_name(f.source, "sur_thread_principal");
      g_source_attach(f.source, principal);
    }
    reveiller = f.attente.empty();
    f.attente.push_back(std::move(travail));
    f.non_vide.store(true, std::memory_order_release);
  }
  if (reveiller) g_main_context_wakeup(principal);
}

}  // namespace cadre
