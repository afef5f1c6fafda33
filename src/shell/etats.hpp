#pragma once
// The managed states the shell builds at start (the download engine's RaduvevaState lives
// with its owner in tools/). Commands reach them through the bodies that capture them.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

// The in-app browser: the polling flag is shared with the polling task by reference count;
// the rest is behind an ordinary mutex, never held across a wait.
struct NavigateurEnfantState {
  std::shared_ptr<std::atomic<bool>> sondage = std::make_shared<std::atomic<bool>>(true);

  struct Donnees {
    WebKitWebView* vue = nullptr;  // absent until first shown; main thread only
    std::string accent = "#F44336";
    std::string texte = "#FFFFFF";
  };

  std::mutex verrou;
  Donnees donnees;
};

// A list of media paths given on the command line (at start or by a later launch).
class ListeFichiersDemarrage {
 public:
  ListeFichiersDemarrage() = default;
  explicit ListeFichiersDemarrage(std::vector<std::string> chemins) : chemins_(std::move(chemins)) {}

  // Answers the list and leaves it empty: each path is handed over once.
  std::vector<std::string> retirer();
  void ajouter(const std::vector<std::string>& chemins);

 private:
  std::mutex verrou_;
  std::vector<std::string> chemins_;
};

// Files to open.
struct FichiersDemarrageState : ListeFichiersDemarrage {
  using ListeFichiersDemarrage::ListeFichiersDemarrage;
};
// Files only to add to the playback queue ("--ajouter-file").
struct AjoutSeulDemarrageState : ListeFichiersDemarrage {
  using ListeFichiersDemarrage::ListeFichiersDemarrage;
};
