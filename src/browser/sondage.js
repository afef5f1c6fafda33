(function () {
  var ACCENT = "{{accent}}";
  var TEXTE = "{{texte}}";
  var SEUIL_AIRE = 150000;
  var ID_BOUTON = "__vantelor_raduveva_bouton__";
  var ID_BOUTON_PLAYLIST = "__vantelor_raduveva_bouton_playlist__";
  var SVG = "http://www.w3.org/2000/svg";
  var OMBRE_REPOS = "0 8px 24px rgba(0,0,0,0.4)";
  var TRANSFORME_REPOS = "translateY(0)";
  // Longer addresses and titles are no address and no title: a URL has a sane length.
  var LONGUEUR_MAX_ADRESSE = 8192;
  var LONGUEUR_MAX_TITRE = 4096;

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
    b.style.transform = "translateY(-4px)";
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

  // The button's host, the one element of ours in the page's tree. Its inline declarations,
  // all of them important, win over any of the page's style sheets; what the page's scripts
  // change in them is put back at each tick, and checked at each click.
  var STYLE_HOTE = [
    ["all", "initial"], ["position", "fixed"], ["left", "0"], ["right", "0"], ["top", "auto"], ["bottom", "28px"],
    ["width", "auto"], ["height", "auto"], ["margin", "0"], ["padding", "0"], ["border", "0"],
    ["background", "transparent"], ["overflow", "visible"], ["display", "flex"], ["justify-content", "center"],
    ["z-index", "2147483647"], ["pointer-events", "none"], ["opacity", "1"], ["visibility", "visible"],
  ];

  function poserStyleHote(h) {
    STYLE_HOTE.forEach(function (d) { h.style.setProperty(d[0], d[1], "important"); });
  }

  // Drawn as the page shows it: no see-through, hiding or masking effect.
  function montre(el) {
    var s = getComputedStyle(el);
    var aucun = function (p) { var v = s.getPropertyValue(p); return !v || v === "none"; };
    return s.display !== "none" && s.visibility === "visible" && Number(s.opacity) >= 1 && aucun("filter") &&
      aucun("clip-path") && aucun("mask-image") && aucun("-webkit-mask-image") && (s.mixBlendMode || "normal") === "normal";
  }

  function enCoucheSuperieure(h) {
    try { return h.matches(":popover-open"); } catch (_) { return false; }
  }

  // The point is on the button as the page shows it: inside its box, the topmost thing there,
  // and nothing of the page hides or fades it. Above the page's content (the top layer),
  // the page's own elements no longer paint on it.
  function pointSurBouton(o, x, y) {
    var r = o.bouton.getBoundingClientRect();
    if (r.width < 24 || r.height < 16 || x < r.left || x > r.right || y < r.top || y > r.bottom) return false;
    if (document.elementFromPoint(x, y) !== o.hote) return false;
    if (typeof o.racine.elementFromPoint === "function") {
      var dedans = o.racine.elementFromPoint(x, y);
      if (!dedans || !o.bouton.contains(dedans)) return false;
    }
    if (!montre(o.hote) || !montre(o.bouton)) return false;
    // The host's own generated boxes would lie over the button.
    for (var p = 0; p < 2; p++) {
      var contenu = getComputedStyle(o.hote, p ? "::after" : "::before").getPropertyValue("content");
      if (contenu && contenu !== "none" && contenu !== "normal") return false;
    }
    if (!enCoucheSuperieure(o.hote))
      for (var a = o.hote.parentElement; a; a = a.parentElement) if (!montre(a)) return false;
    return true;
  }

  // Built with DOM calls only, so that pages enforcing Trusted Types or a strict style
  // policy accept it, inside a closed shadow root: the page's style sheets, labels, focus
  // calls and scripts cannot reach the button. A click counts only when a person made it
  // with the pointer, pressed and released on the visible button: a script's click, a
  // keyboard activation or anything forwarded to the button sends nothing.
  function creerBouton(id, libelle, anime) {
    var hote = document.createElement("div");
    var racine = hote.attachShadow({ mode: "closed" });
    var b = document.createElement("button");
    b.type = "button";
    b.id = id;
    b.tabIndex = -1;
    var s = b.style;
    s.position = "relative";
    s.margin = "0";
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
    s.pointerEvents = "auto";
    s.transition = "transform 0.15s ease, box-shadow 0.15s ease";
    poserRepos(b);
    b.appendChild(icone(anime));
    var texte = document.createElement("span");
    texte.textContent = libelle;
    b.appendChild(texte);
    racine.appendChild(b);
    var o = { hote: hote, racine: racine, bouton: b };
    var appui = false;
    b.addEventListener("mousedown", function (e) {
      appui = e.isTrusted && e.button === 0 && pointSurBouton(o, e.clientX, e.clientY);
      b.style.transform = "translateY(-1px) scale(0.95)";
      b.style.boxShadow = "0 6px 16px rgba(0,0,0,0.4)";
    });
    b.addEventListener("click", function (e) {
      var appuye = appui;
      appui = false;
      if (appuye && e.isTrusted && e.detail >= 1 && pointSurBouton(o, e.clientX, e.clientY))
        window.__viduvivaRurivaviClique = true;
    });
    b.addEventListener("mouseenter", function () { poserSurvol(b); });
    b.addEventListener("mouseup", function () { poserSurvol(b); });
    b.addEventListener("mouseleave", function () { appui = false; poserRepos(b); });
    return o;
  }

  function notreHote(el) {
    return ["__vantelorBouton", "__vantelorBoutonPlaylist"].some(function (cle) { return window[cle] && window[cle].hote === el; });
  }

  // Whether the page has something of its own above its content, which ours goes above.
  function autreEnCouche() {
    try {
      var l = document.querySelectorAll(":modal, :popover-open");
      for (var i = 0; i < l.length; i++) if (!notreHote(l[i])) return true;
    } catch (_) {}
    return false;
  }

  function placerHote(h) {
    poserStyleHote(h);
    if (h.parentNode !== document.documentElement || h.nextSibling) document.documentElement.appendChild(h);
    if (typeof h.showPopover !== "function") return;
    try {
      if (h.getAttribute("popover") !== "manual") h.setAttribute("popover", "manual");
      if (enCoucheSuperieure(h) && autreEnCouche()) h.hidePopover();
      if (!enCoucheSuperieure(h)) h.showPopover();
    } catch (_) {}
  }

  // Our buttons are remembered in this script's own world, which the page cannot see.
  function montrerBouton(cle, id, libelle, anime) {
    var o = window[cle];
    if (!o && document.body) {
      o = creerBouton(id, libelle, anime);
      window[cle] = o;
    }
    if (!o) return;
    placerHote(o.hote);
    o.bouton.style.backgroundColor = ACCENT;
    o.bouton.style.color = TEXTE;
  }

  function retirerBouton(cle) {
    var o = window[cle];
    if (o) o.hote.remove();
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
      if (titre && titre.length <= LONGUEUR_MAX_TITRE) titreRepli = titre;
    }
    var urlATelecharger = ogVideoUrl || jsonLdVideoUrl || (iframeRepli && iframeRepli.src) || location.href;
    if (urlATelecharger.length > LONGUEUR_MAX_ADRESSE) urlATelecharger = location.href.length <= LONGUEUR_MAX_ADRESSE ? location.href : null;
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
