(function () {
  function mettreEnPauseTout(racine) {
    racine.querySelectorAll("video").forEach(function (v) {
      try { v.pause(); } catch (_) {}
    });
    racine.querySelectorAll("*").forEach(function (el) {
      if (el.shadowRoot) mettreEnPauseTout(el.shadowRoot);
      if (el.tagName === "IFRAME") {
        try {
          var doc = el.contentDocument;
          if (doc) mettreEnPauseTout(doc);
        } catch (_) {}
      }
    });
  }
  try { mettreEnPauseTout(document); } catch (_) {}
})();
