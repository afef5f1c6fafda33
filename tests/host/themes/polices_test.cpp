#include "themes/polices.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The machine's fonts as the page compares them: every name once, in order, ASCII lowercase;
// the DejaVu fonts the setup installs are among them.
TEST(Polices, familles_installees_uniques_triees_en_minuscules) {
  auto familles = familles_polices_installees();
  ASSERT_FALSE(familles.empty());
  EXPECT_TRUE(std::is_sorted(familles.begin(), familles.end()));
  EXPECT_EQ(std::adjacent_find(familles.begin(), familles.end()), familles.end());
  EXPECT_TRUE(std::none_of(familles.begin(), familles.end(), [](const std::string& f) {
    return std::any_of(f.begin(), f.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  }));
  EXPECT_TRUE(std::binary_search(familles.begin(), familles.end(), "dejavu sans"));
  EXPECT_FALSE(std::binary_search(familles.begin(), familles.end(), "segoe ui"));
}

}  // namespace
