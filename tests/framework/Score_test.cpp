/*
 * Follows the player's money from the counter to the save and back, and checks how amounts are
 * written on screen. The counter holds money in memory and writes it out at intervals, on quitting
 * and when its scene goes. The next scene's counter then starts from the saved amount.
 */
#include <gtest/gtest.h>

#include "LevelFixture.h"

namespace {

using flowtest::FlowTest;

TEST_F(FlowTest, AFreshInstallShowsNoMoneyAndLevelOne) {
    MakeBuild(4);
    Load(2);
    EXPECT_EQ(level.score->score, 0.0f);
    EXPECT_EQ(level.score->scoreText->text, "0");
    EXPECT_EQ(level.score->levelText->text, "关卡 1");
}

TEST_F(FlowTest, MoneyIsSavedEveryTenSecondsOfRealTimeEvenWhilePaused) {
    MakeBuild(4);
    Load(2);
    level.score->IncreaseScore(40);
    e.RunSeconds(5.0f);
    // Reading 0 and not the -1 default shows that the key exists but does not yet hold the 40.
    EXPECT_EQ(store().Load("Money", -1.0f), 0.0f);
    engine::Time::SetTimeScale(0);  // an advert is open
    // 5.0 and 5.1 seconds together pass the ten-second mark, although game time stands still for
    // the second part.
    e.RunSeconds(5.1f);
    EXPECT_EQ(store().Load("Money", -1.0f), 40.0f);
    level.score->IncreaseScore(2);
    e.RunSeconds(10.0f);
    EXPECT_EQ(store().Load("Money", -1.0f), 42.0f);
}

TEST_F(FlowTest, QuittingOrLeavingTheSceneKeepsTheMoney) {
    MakeBuild(4);
    Load(2);
    level.score->IncreaseScore(25);
    e.RunSeconds(1.0f);
    // Only one second has passed, so the interval cannot have saved the 25.
    e.Quit();
    EXPECT_EQ(store().Load("Money", -1.0f), 25.0f);

    level.score->IncreaseScore(5);
    Load(3);  // the old counter is destroyed with its scene
    EXPECT_EQ(store().Load("Money", -1.0f), 30.0f);
    EXPECT_EQ(level.score->score, 30.0f);
    EXPECT_EQ(level.score->scoreInLevel, 0.0f);
    EXPECT_EQ(level.score->scoreText->text, "30");
}

TEST(MoneyCounter, ACounterThatNeverStartedDoesNotWipeTheSavedMoney) {
    engine::Engine e;
    engine::Saves().Save("Money", 500.0f);
    engine::GameObject& panel = engine::CreateGameObject("ScoreUI");
    panel.AddComponent<Score>();  // awake, but gone before its first frame
    engine::Destroy(panel);
    e.Step(1.0f / 60.0f);
    EXPECT_EQ(engine::Saves().Load("Money", -1.0f), 500.0f);
}

TEST(MoneyText, ReadsAtAGlance) {
    const std::pair<float, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-35, "-35"},
        {123456, "123,456"},
        {999999, "999,999"},
        {1000000, "1M"},
        {10000000, "10M"},
        {12345678, "12.3M"},
        {-2500000, "-2.5M"},
        {2e9f, "2B"},
        {2.5f, "2.5"},
    };
    // From one million the amount is scaled: 12345678 becomes 12.3M, while 999999 keeps its
    // grouped digits.
    for (const auto& [money, text] : cases) EXPECT_EQ(Score::MoneyText(money), text) << money;
}

}  // namespace
