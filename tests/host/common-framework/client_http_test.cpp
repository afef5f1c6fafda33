#include "common-framework/client_http.hpp"

#include <gtest/gtest.h>

// An address of another scheme is refused by the client before anything is read.
TEST(ClientHttp, les_autres_schemas_sont_refuses) {
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/"}) {
    DemandeHttp d;
    d.url = url;
    auto r = echanger_http(d);
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(r.erreur(), std::string("url scheme not allowed: ") + url);
  }
}
