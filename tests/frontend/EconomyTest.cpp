// The boat prices against what the levels pay: a player who wins each level once can buy the
// second boat after about the fifth level (index 4) and the third after about the ninth
// (index 8). Read from the shipped catalogue and level scene, so a change to either that
// breaks the path fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"

using namespace iw;

namespace {

const std::string kAssets = std::string(IW_TEST_DIR) + "/../assets";

std::vector<int> levelTotals() {
  const Json scene = readJsonFile(kAssets + "/scenes/GamePlay.json");
  for (const Json& e : scene["entities"])
    for (const Json& c : e.value("components", Json::array()))
      if (c.value("type", "") == "GameManager") return c["Total_Enemy"].get<std::vector<int>>();
  return {};
}

TEST(Economy, WinningEachLevelOnceBuysTheSecondBoatAfterLevelFourAndTheThirdAfterLevelEight) {
  const std::vector<int> totals = levelTotals();
  ASSERT_EQ(totals.size(), 10u);
  std::vector<int> prices;
  const Json catalogue = readJsonFile(kAssets + "/data/PlayerCars.json");
  for (const Json& car : catalogue["cars"]) prices.push_back(car["price"].get<int>());
  ASSERT_GE(prices.size(), 3u);
  EXPECT_LE(prices[0], 0);  // the first boat is free

  // 150 per kill and 150 for the win: the balance after winning levels 0..n once each.
  auto earned = [&](int n) {
    int sum = 0;
    for (int l = 0; l <= n; ++l) sum += 150 * totals[size_t(l)] + 150;
    return sum;
  };
  EXPECT_LT(earned(3), prices[1]);
  EXPECT_GE(earned(4), prices[1]);
  EXPECT_LT(earned(7) - prices[1], prices[2]);
  EXPECT_GE(earned(8) - prices[1], prices[2]);
}

}  // namespace
