// Requests made by the host: window.__CADRE__.http.fetch answers a Response like fetch.
(function () {
  "use strict";
  const cadre = window.__CADRE__;
  if (!cadre) return;
  const invoke = cadre.core.invoke;
  function versBase64(octets) {
    let s = "";
    for (let i = 0; i < octets.length; i += 0x8000) s += String.fromCharCode.apply(null, octets.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function depuisBase64(texte) {
    const s = atob(texte);
    const r = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) r[i] = s.charCodeAt(i);
    return r;
  }
  const SANS_CORPS = [101, 103, 204, 205, 304];
  async function fetch(entree, init) {
    init = init || {};
    const signal = init.signal;
    if (signal && signal.aborted) throw new DOMException("Request cancelled", "AbortError");
    const url = entree instanceof Request ? entree.url : String(entree instanceof URL ? entree.href : entree);
    const methode = String(init.method || (entree instanceof Request ? entree.method : "GET")).toUpperCase();
    const entetes = Array.from(new Headers(init.headers || (entree instanceof Request ? entree.headers : undefined)).entries());
    let data = null;
    if (init.body !== undefined && init.body !== null) {
      const octets = new Uint8Array(await new Response(init.body).arrayBuffer());
      data = versBase64(octets);
    }
    const rid = await invoke("plugin:http|fetch", {
      clientConfig: { method: methode, url: url, headers: entetes, data: data, connectTimeout: init.connectTimeout, maxRedirections: init.maxRedirections },
    });
    const annuler = function () { invoke("plugin:http|fetch_cancel", { rid: rid }).catch(function () {}); };
    if (signal) signal.addEventListener("abort", annuler, { once: true });
    try {
      const r = await invoke("plugin:http|fetch_send", { rid: rid });
      const corps = depuisBase64(await invoke("plugin:http|fetch_read_body", { rid: r.rid }));
      const reponse = new Response(SANS_CORPS.includes(r.status) ? null : corps, {
        status: r.status, statusText: r.statusText, headers: r.headers,
      });
      Object.defineProperty(reponse, "url", { value: r.url });
      return reponse;
    } finally {
      if (signal) signal.removeEventListener("abort", annuler);
    }
  }
  Object.defineProperty(cadre, "http", { enumerable: true, value: { fetch: fetch } });
})();
