(function () {
  var ACCENT = "{{accent}}";
  var TEXTE = "{{texte}}";
  var SEUIL_AIRE = 150000;
  var ID_BOUTON = "__vantelor_raduveva_bouton__";
  var ID_BOUTON_PLAYLIST = "__vantelor_raduveva_bouton_playlist__";
  var SVG = "http://www.w3.org/2000/svg";
  var OMBRE_REPOS = "0 8px 24px rgba(0,0,0,0.4)";
  var TRANSFORME_REPOS = "translateX(-50%)";

  function aire(el) {
    var r = el.getBoundingClientRect();
    return r.width * r.height;
  }

  // The best video of a root: its own videos first, then what each open shadow root and
  // each readable frame holds; among equal areas the first one seen stays.
  function chercherVideoProfonde(racine, seuilAire) {
    var meilleure = null;
    var meilleureAire = 0;
    function considerer(v) {
      if (!v) return;
      var a = aire(v);
      if (a >= seuilAire && a > meilleureAire) {
        meilleure = v;
        meilleureAire = a;
      }
    }
    racine.querySelectorAll("video").forEach(considerer);
    racine.querySelectorAll("*").forEach(function (el) {
      if (el.shadowRoot) considerer(chercherVideoProfonde(el.shadowRoot, seuilAire));
      if (el.tagName === "IFRAME") {
        var doc = null;
        try { doc = el.contentDocument; } catch (_) {}
        if (doc) considerer(chercherVideoProfonde(doc, seuilAire));
      }
    });
    return meilleure;
  }

  function chercherPlusGrandeIframe(racine, seuilAire) {
    var meilleure = null;
    var meilleureAire = 0;
    racine.querySelectorAll("iframe").forEach(function (f) {
      if (!f.getAttribute("src")) return;
      var a = aire(f);
      if (a >= seuilAire && a > meilleureAire) {
        meilleure = f;
        meilleureAire = a;
      }
    });
    racine.querySelectorAll("*").forEach(function (el) {
      if (!el.shadowRoot) return;
      var f = chercherPlusGrandeIframe(el.shadowRoot, seuilAire);
      if (f) {
        var a = aire(f);
        if (a > meilleureAire) {
          meilleure = f;
          meilleureAire = a;
        }
      }
    });
    return meilleure;
  }

  function urlOgVideo() {
    try {
      var meta = document.querySelector('meta[property="og:video:secure_url"], meta[property="og:video:url"], meta[property="og:video"]');
      var contenu = meta ? meta.getAttribute("content") : "";
      return contenu ? new URL(contenu, location.href).href : null;
    } catch (_) {
      return null;
    }
  }

  function urlJsonLdVideo() {
    try {
      var blocs = document.querySelectorAll('script[type="application/ld+json"]');
      for (var i = 0; i < blocs.length; i++) {
        var valeur = JSON.parse(blocs[i].textContent);
        var elements = Array.isArray(valeur) ? valeur : [valeur];
        for (var j = 0; j < elements.length; j++) {
          var e = elements[j];
          if (!e || typeof e !== "object") continue;
          var type = e["@type"];
          var estVideo = type === "VideoObject" || (Array.isArray(type) && type.indexOf("VideoObject") !== -1);
          if (!estVideo) continue;
          var adresse = e.contentUrl || e.embedUrl;
          if (adresse) return new URL(adresse, location.href).href;
        }
      }
    } catch (_) {}
    return null;
  }

  function poserRepos(b) {
    b.style.transform = TRANSFORME_REPOS;
    b.style.boxShadow = OMBRE_REPOS;
  }

  function poserSurvol(b) {
    b.style.transform = "translateX(-50%) translateY(-4px)";
    b.style.boxShadow = "0 14px 30px rgba(0,0,0,0.45)";
  }

  function icone(anime) {
    var svg = document.createElementNS(SVG, "svg");
    svg.setAttribute("viewBox", "0 0 24 24");
    svg.setAttribute("width", "16");
    svg.setAttribute("height", "16");
    svg.setAttribute("fill", "none");
    svg.setAttribute("stroke", "currentColor");
    svg.setAttribute("stroke-width", "2");
    svg.setAttribute("stroke-linecap", "round");
    svg.setAttribute("stroke-linejoin", "round");
    var trace = document.createElementNS(SVG, "path");
    trace.setAttribute("d", "M12 3v12m0 0l-4-4m4 4l4-4M4 21h16");
    svg.appendChild(trace);
    if (anime && typeof svg.animate === "function") {
      var repos = "cubic-bezier(0.5,0,1,1)";
      var leve = "cubic-bezier(0,0,0.5,1)";
      try {
        svg.animate([
          { transform: "translateY(0)", easing: repos },
          { transform: "translateY(-6px)", easing: leve },
          { transform: "translateY(0)", easing: repos },
          { transform: "translateY(-3px)", easing: leve },
          { transform: "translateY(0)", easing: repos },
          { transform: "translateY(-1px)", easing: leve },
          { transform: "translateY(0)" },
        ], { duration: 1400, iterations: Infinity });
      } catch (_) {}
    }
    return svg;
  }

  // Built with DOM calls only, so that pages enforcing Trusted Types or a strict style
  // policy accept it. The click counts only when a person made it: a page script that
  // calls click() or dispatches an event on the button sends nothing.
  function creerBouton(id, libelle, anime) {
    var b = document.createElement("button");
    b.type = "button";
    b.id = id;
    var s = b.style;
    s.position = "fixed";
    s.left = "50%";
    s.bottom = "28px";
    s.zIndex = "2147483647";
    s.border = "none";
    s.borderRadius = "24px";
    s.padding = "13px 26px";
    s.font = "600 15px/1 -apple-system,Segoe UI,Roboto,Arial,sans-serif";
    s.cursor = "pointer";
    s.display = "flex";
    s.flexDirection = "row";
    s.alignItems = "center";
    s.justifyContent = "center";
    s.gap = "8px";
    s.transition = "transform 0.15s ease, box-shadow 0.15s ease";
    poserRepos(b);
    b.appendChild(icone(anime));
    var texte = document.createElement("span");
    texte.textContent = libelle;
    b.appendChild(texte);
    b.addEventListener("click", function (e) {
      if (e.isTrusted) window.__viduvivaRurivaviClique = true;
    });
    b.addEventListener("mouseenter", function () { poserSurvol(b); });
    b.addEventListener("mouseup", function () { poserSurvol(b); });
    b.addEventListener("mouseleave", function () { poserRepos(b); });
    b.addEventListener("mousedown", function () {
      b.style.transform = "translateX(-50%) translateY(-1px) scale(0.95)";
      b.style.boxShadow = "0 6px 16px rgba(0,0,0,0.4)";
    });
    return b;
  }

  // Our buttons are remembered in this script's own world: an element of the page that
  // takes the same id is not taken for one of them.
  function boutonCourant(cle) {
    var b = window[cle];
    return b && b.isConnected ? b : null;
  }

  function montrerBouton(cle, id, libelle, anime) {
    var b = boutonCourant(cle);
    if (!b && document.body) {
      b = creerBouton(id, libelle, anime);
      document.body.appendChild(b);
      window[cle] = b;
    }
    if (b) {
      b.style.backgroundColor = ACCENT;
      b.style.color = TEXTE;
    }
  }

  function retirerBouton(cle) {
    var b = boutonCourant(cle);
    if (b) b.remove();
    window[cle] = null;
  }

  function pagePlaylistYoutube() {
    var u = new URL(location.href);
    return (u.hostname === "youtube.com" || u.hostname === "www.youtube.com") && u.pathname === "/playlist" &&
      u.searchParams.has("list");
  }

  try {
    var video = chercherVideoProfonde(document, SEUIL_AIRE);
    var aUneVideo = video !== null;
    var iframeRepli = null, ogVideoUrl = null, jsonLdVideoUrl = null, titreRepli = null;
    if (!aUneVideo) {
      iframeRepli = chercherPlusGrandeIframe(document, SEUIL_AIRE);
      ogVideoUrl = urlOgVideo();
      jsonLdVideoUrl = urlJsonLdVideo();
      var titre = String(document.title || "").trim();
      if (titre) titreRepli = titre;
    }
    var urlATelecharger = ogVideoUrl || jsonLdVideoUrl || (iframeRepli && iframeRepli.src) || location.href;
    var videoEnLecture = aUneVideo && !video.paused;

    if (aUneVideo || iframeRepli || ogVideoUrl || jsonLdVideoUrl) montrerBouton("__vantelorBouton", ID_BOUTON, "Telecharger", true);
    else retirerBouton("__vantelorBouton");

    try {
      if (!aUneVideo && pagePlaylistYoutube()) montrerBouton("__vantelorBoutonPlaylist", ID_BOUTON_PLAYLIST, "Telecharger la playlist", false);
      else retirerBouton("__vantelorBoutonPlaylist");
    } catch (_) {}

    return {
      url: urlATelecharger,
      video: aUneVideo,
      enLecture: videoEnLecture,
      clique: window.__viduvivaRurivaviClique === true,
      titreRepli: titreRepli,
    };
  } catch (_) {
    return { url: location.href, video: false, enLecture: false, clique: false, titreRepli: null };
  }
})();
