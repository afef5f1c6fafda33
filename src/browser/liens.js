(function () {
  try {
    if (window.__viduvivaRurivaviLiensPatches) return;
    window.open = function (adresse) {
      if (adresse) location.href = String(adresse);
      return null;
    };
    document.addEventListener("click", function (e) {
      var cible = e.target;
      var lien = cible && cible.closest ? cible.closest('a[target="_blank"]') : null;
      if (!lien || !lien.href) return;
      e.preventDefault();
      location.href = lien.href;
    }, true);
    window.__viduvivaRurivaviLiensPatches = true;
  } catch (_) {}
})();
