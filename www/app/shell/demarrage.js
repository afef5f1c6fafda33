// Start-up of the main page: the loading screen fades out once the page is ready.
"use strict";

function masquerEcranChargement() {
  const el = document.getElementById("ecran-chargement");
  if (!el) return;
  el.classList.add("disparait");
  setTimeout(function () { el.remove(); }, 500);
}

document.addEventListener("DOMContentLoaded", function () {
  requestAnimationFrame(masquerEcranChargement);
});
