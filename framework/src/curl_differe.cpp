// libcurl's entry points, loaded at their first call: the library and the TLS, LDAP, SSH and
// RTMP libraries it brings cost the process's start 12 libraries to map and relocate, for
// exchanges most sessions never make. Each function here finds its namesake in
// libcurl.so.4 and calls it; without the library, creating a handle fails as it does when
// libcurl lacks memory, and its callers report that.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

#pragma GCC visibility push(hidden)

namespace {

struct Curl {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_free) free = nullptr;
};

template <typename F>
bool trouver(void* lib, const char* nom, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, nom));
  return f != nullptr;
}

// All of them or none: a library without one of these is not the libcurl this was built for.
const Curl& curl() {
  static Curl c;
  static std::once_flag charge;
  std::call_once(charge, [] {
    // Kept for the process's life, as a linked library would be.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    Curl t;
    if (trouver(lib, "curl_global_init", t.global_init) && trouver(lib, "curl_easy_init", t.easy_init) &&
        trouver(lib, "curl_easy_setopt", t.easy_setopt) && trouver(lib, "curl_easy_perform", t.easy_perform) &&
        trouver(lib, "curl_easy_getinfo", t.easy_getinfo) && trouver(lib, "curl_easy_cleanup", t.easy_cleanup) &&
        trouver(lib, "curl_easy_strerror", t.easy_strerror) && trouver(lib, "curl_slist_append", t.slist_append) &&
        trouver(lib, "curl_slist_free_all", t.slist_free_all) && trouver(lib, "curl_url", t.url) &&
        trouver(lib, "curl_url_cleanup", t.url_cleanup) && trouver(lib, "curl_url_set", t.url_set) &&
        trouver(lib, "curl_url_get", t.url_get) && trouver(lib, "curl_free", t.free))
      c = t;
  });
  return c;
}

// An option's one argument, read as libcurl reads it: its type follows from the option's
// range (long, object or function pointer, curl_off_t, blob).
CURLcode transmettre_option(const Curl& c, CURL* h, CURLoption o, va_list args) {
  if (o < CURLOPTTYPE_OBJECTPOINT) return c.easy_setopt(h, o, va_arg(args, long));
  if (o >= CURLOPTTYPE_OFF_T && o < CURLOPTTYPE_BLOB) return c.easy_setopt(h, o, va_arg(args, curl_off_t));
  return c.easy_setopt(h, o, va_arg(args, void*));
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const Curl& c = curl();
  return c.global_init ? c.global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
  const Curl& c = curl();
  return c.easy_init ? c.easy_init() : nullptr;
}

// The handle functions below are only reached with a handle, so with the library loaded.
CURLcode curl_easy_setopt(CURL* h, CURLoption o, ...) {
  va_list args;
  va_start(args, o);
  CURLcode r = transmettre_option(curl(), h, o, args);
  va_end(args);
  return r;
}

CURLcode curl_easy_perform(CURL* h) { return curl().easy_perform(h); }

// Every information is returned through one pointer.
CURLcode curl_easy_getinfo(CURL* h, CURLINFO i, ...) {
  va_list args;
  va_start(args, i);
  void* p = va_arg(args, void*);
  va_end(args);
  return curl().easy_getinfo(h, i, p);
}

void curl_easy_cleanup(CURL* h) {
  if (h) curl().easy_cleanup(h);
}

const char* curl_easy_strerror(CURLcode code) {
  const Curl& c = curl();
  return c.easy_strerror ? c.easy_strerror(code) : "libcurl.so.4 could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* liste, const char* texte) {
  const Curl& c = curl();
  return c.slist_append ? c.slist_append(liste, texte) : nullptr;
}

void curl_slist_free_all(curl_slist* liste) {
  if (liste) curl().slist_free_all(liste);
}

CURLU* curl_url(void) {
  const Curl& c = curl();
  return c.url ? c.url() : nullptr;
}

void curl_url_cleanup(CURLU* u) {
  if (u) curl().url_cleanup(u);
}

CURLUcode curl_url_set(CURLU* u, CURLUPart partie, const char* texte, unsigned int drapeaux) {
  if (!u) return CURLUE_BAD_HANDLE;
  return curl().url_set(u, partie, texte, drapeaux);
}

CURLUcode curl_url_get(CURLU* u, CURLUPart partie, char** texte, unsigned int drapeaux) {
  if (!u) return CURLUE_BAD_HANDLE;
  return curl().url_get(u, partie, texte, drapeaux);
}

void curl_free(void* p) {
  if (p) curl().free(p);
}

}  // extern "C"

#pragma GCC visibility pop
