/*
 * Checks which addresses a PorteeUrl admits, given patterns that allow and patterns that refuse. A
 * pattern has to cover the address from start to end, so an allowed prefix found further inside
 * another address does not count.
 */
#include <cadre/plugins.hpp>
#include <gtest/gtest.h>

TEST(PorteeUrl, motifs_sur_l_adresse_entiere) {
  const cadre::plugins::PorteeUrl liens{{"https://*", "https://**", "http://*", "http://**"}, {}};
  // The second list wins: /prive/cle fits both patterns and is refused. The star also crosses
  // slashes, as /repos/x/y/releases/latest shows.
  const cadre::plugins::PorteeUrl api{{"https://api.example.com/*"}, {"https://api.example.com/prive/*"}};
  const std::tuple<const cadre::plugins::PorteeUrl*, const char*, bool> cas[] = {
      {&liens, "https://example.com", true},
      {&liens, "http://example.com/a/b?c=d#e", true},
      {&liens, "mailto:moi@example.com", false},
      {&liens, "tel:+33100000000", false},
      {&liens, "file:///etc/passwd", false},
      {&liens, "javascript:alert(1)", false},
      {&liens, "https://example.com/a b", false},
      {&api, "https://api.example.com/repos/x/y/releases/latest", true},
      {&api, "https://api.example.com/", true},
      {&api, "https://api.example.com", false},
      {&api, "https://api.example.com.evil.test/x", false},
      {&api, "https://evil.test/https://api.example.com/x", false},
      {&api, "http://api.example.com/x", false},
      {&api, "https://api.example.com/prive/cle", false},
  };
  for (auto [portee, url, attendu] : cas) EXPECT_EQ(portee->admet(url), attendu) << url;
}
