#include "common/client_http.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

bool curl_charge() {
  void* h = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// The process starts without libcurl and its TLS and LDAP libraries; the first exchange
// loads it, and an address of another scheme is refused by the client, not read.
TEST(ClientHttp, libcurl_charge_au_premier_echange_qui_refuse_les_autres_schemas) {
  if (curl_charge()) GTEST_SKIP() << "an earlier test of this process made an exchange";
  DemandeHttp d;
  d.url = "file:///etc/hostname";
  auto r = echanger_http(d);
  EXPECT_TRUE(curl_charge());
  ASSERT_FALSE(r);
  EXPECT_NE(r.erreur().find("Protocol"), std::string::npos) << r.erreur();
}

}  // namespace
