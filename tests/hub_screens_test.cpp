// The hub screens the main menu opens: the control panel, the shop and the
// achievement list. State and keys in; lines, colours and state out.
#include <array>

#include "shell/game.h"
#include "shell_support.h"
#include "support/game_test.h"

namespace qw {
namespace {

using testing::GameTest;
using testing::show;
using testing::u8;

using HubTest = GameTest;

// --- control panel --------------------------------------------------------------

TEST_F(HubTest, ControlPanelPage1) {
  s.press('B');
  ASSERT_TRUE(run([&] { ctrl(s, s); }));
  EXPECT_EQ(show(s.screen()), show({
                                  {8, "控制台(第1页)\n"},
                                  {10, "1.简单模式"},
                                  {14, "\n2.普通模式(已选择)"},
                                  {12, "\n3.困难模式"},
                                  {5, "\n4.噩梦模式(未开发)\n"},
                                  {8, "按下对应数字调整难度\n\n"},
                                  {13, "温馨提示:如果想重新输入存档码,请按下字符T\n\n"},
                                  {9, "D->下一页\n单击B返回首页\n"},
                              }));
  EXPECT_EQ(s.attr(), 7);
}

TEST_F(HubTest, ControlPanelDifficultyMarker) {
  for (auto [level, marked] : {std::pair{1, "1.简单模式(已选择)"}, {2, "2.普通模式(已选择)"}, {3, "3.困难模式(已选择)"}}) {
    Script t;
    ScriptRun r(t);
    c[1] = level;
    t.press('B');
    ASSERT_TRUE(run([&] { ctrl(t, t); }));
    const std::string text = t.text();
    EXPECT_NE(text.find(marked), std::string::npos) << level << "\n" << t.utf8();
    EXPECT_EQ(text.find("(已选择)"), text.rfind("(已选择)")) << level << ": one marker";
  }
  install(&s);
}

TEST_F(HubTest, ControlPanelPage2) {
  struct Case {
    int c2, c3;
    const char *story, *names;
  } cases[] = {
      {0, 0, "目前状态:显示剧情", "目前状态:只显示已通过的关卡"},
      {1, 1, "目前状态:不显示剧情", "目前状态:显示所有关卡"},
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    c[2] = k.c2, c[3] = k.c3;
    t.keys("DB");
    ASSERT_TRUE(run([&] { ctrl(t, t); }));
    EXPECT_EQ(show(t.screen()), show({
                                    {8, "控制台(第2页)\n"},
                                    {10, "游戏剧情设置:剧情显示调节(0/1)\n"},
                                    {12, std::string(k.story) + "\n"},
                                    {10, "游戏设置:关卡名显示调节(y/n)\n"},
                                    {12, std::string(k.names) + "\n\n"},
                                    {9, "A<-上一页\n单击B返回首页\n"},
                                }));
  }
  install(&s);
}

TEST_F(HubTest, ControlPanelKeys) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> presses;
    std::array<int, 3> in, out;  // c[1], c[2], c[3]
    std::string pages;           // the pages drawn, in order
    int boxes;
  } cases[] = {
      {"1", {{'1'}, {'B'}}, {2, 0, 0}, {1, 0, 0}, "11", 0},
      {"3", {{'3'}, {'B'}}, {2, 0, 0}, {3, 0, 0}, "11", 0},
      {"2 after 3", {{'3'}, {'2'}, {'B'}}, {2, 0, 0}, {2, 0, 0}, "111", 0},
      {"4 is not built", {{'4'}, {'B'}}, {2, 0, 0}, {2, 0, 0}, "11", 1},
      {"an unlisted key", {{'X'}, {'Z'}, {'B'}}, {2, 0, 0}, {2, 0, 0}, "111", 2},
      {"0 on page 1", {{'0'}, {'B'}}, {2, 1, 0}, {2, 1, 0}, "11", 1},
      {"story off", {{'D'}, {'1'}, {'B'}}, {2, 0, 0}, {2, 1, 0}, "122", 0},
      {"story on", {{'D'}, {'0'}, {'B'}}, {2, 1, 0}, {2, 0, 0}, "122", 0},
      {"all names", {{'D'}, {'Y'}, {'B'}}, {2, 0, 0}, {2, 0, 1}, "122", 0},
      {"names back", {{'D'}, {'Y'}, {'N'}, {'B'}}, {2, 0, 0}, {2, 0, 0}, "1222", 0},
      {"back to page 1", {{'D'}, {'A'}, {'B'}}, {2, 0, 0}, {2, 0, 0}, "121", 0},
      {"an unlisted key on page 2", {{'D'}, {'X'}, {'3'}, {'B'}}, {2, 0, 0}, {2, 0, 0}, "1222", 0},
      {"D on page 2 stays", {{'D'}, {'D'}, {'B'}}, {2, 0, 0}, {2, 0, 0}, "122", 0},
      // Several keys held at once: only the first in the page's order acts.
      {"1 before 3 and B", {{'1', '3', 'B'}, {'B'}}, {2, 0, 0}, {1, 0, 0}, "11", 0},
      {"3 before D", {{'3', 'D'}, {'B'}}, {2, 0, 0}, {3, 0, 0}, "11", 0},
      {"D before B", {{'D', 'B'}, {'B'}}, {2, 0, 0}, {2, 0, 0}, "12", 0},
      {"B before T", {{'B', 'T'}}, {2, 0, 0}, {2, 0, 0}, "1", 0},
      {"0 before 1", {{'D'}, {'0', '1'}, {'B'}}, {2, 1, 0}, {2, 0, 0}, "122", 0},
      {"1 before Y", {{'D'}, {'1', 'Y'}, {'B'}}, {2, 0, 0}, {2, 1, 0}, "122", 0},
      {"Y before N", {{'D'}, {'Y', 'N'}, {'B'}}, {2, 0, 0}, {2, 0, 1}, "122", 0},
      {"N before A", {{'D'}, {'N', 'A'}, {'B'}}, {2, 0, 1}, {2, 0, 0}, "122", 0},
      {"A before B", {{'D'}, {'A', 'B'}, {'B'}}, {2, 0, 0}, {2, 0, 0}, "121", 0},
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    c[1] = k.in[0], c[2] = k.in[1], c[3] = k.in[2];
    for (const auto& p : k.presses) {
      if (p.size() == 1)
        t.press(p[0]);
      else if (p.size() == 2)
        t.press({p[0], p[1]});
      else
        t.press({p[0], p[1], p[2]});
    }
    ASSERT_TRUE(run([&] { ctrl(t, t); })) << k.name << ": the panel was left\n" << t.utf8();
    EXPECT_EQ((std::array{c[1], c[2], c[3]}), k.out) << k.name;
    std::string pages;
    for (const Screen& sc : t.screens()) {
      if (sc.has("控制台(第1页)")) pages += '1';
      if (sc.has("控制台(第2页)")) pages += '2';
    }
    EXPECT_EQ(pages, k.pages) << k.name;
    EXPECT_EQ(static_cast<int>(t.boxes().size()), k.boxes) << k.name;
    for (const auto& box : t.boxes()) {
      EXPECT_EQ(box.caption, "敬请期待");
      EXPECT_EQ(box.text, "该功能暂未实现,敬请期待!");
    }
    EXPECT_EQ(t.presses_left(), 0u) << k.name;
  }
  install(&s);
}

TEST_F(HubTest, ControlPanelOpensOnPage1EveryVisit) {
  s.keys("DB").keys("B");
  ASSERT_TRUE(run([&] { ctrl(s, s); }));
  ASSERT_TRUE(run([&] { ctrl(s, s); }));
  EXPECT_TRUE(s.screen().has("控制台(第1页)"));
}

TEST_F(HubTest, ControlPanelTEntersAnotherCode) {
  c[1] = 3, c[2] = 1;
  s.press('T').line("6c510").line("0");
  ASSERT_TRUE(run([&] { ctrl(s, s); })) << "back to the main menu, not the panel";
  EXPECT_EQ(coin, 60);
  EXPECT_EQ(cs[1], 3);
  EXPECT_EQ((std::array{c[1], c[2], c[3]}), (std::array{3, 1, 0})) << "the settings stay";
  EXPECT_NE(s.last_with("初始存档码:00000"), nullptr) << s.utf8();
  EXPECT_EQ(s.presses_left(), 0u);
}

TEST_F(HubTest, ControlPanelTWithABadCodeEndsTheGame) {
  s.press('T').line("0z000");
  try {
    ctrl(s, s);
    ADD_FAILURE() << "the panel went on";
  } catch (const ScriptExit& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.farewell, "读入存档码错误,代码:0x01\n");
  }
}

// --- shop ---------------------------------------------------------------------

std::vector<Piece> shop_screen(int coins, int gun_attr, int shield_attr) {
  return testing::with_banner({
      {9, "阿砾的良心商店-童叟无欺\n"},
      {7, "温馨提示:阿砾的商店绝对"},
      {13, "非常非常良心且便宜"},
      {7, ",不骗人\nps:你购买的商品只有在标注的适用关卡中才能使用!\n"},
      {6, "剩余金币:" + std::to_string(coins) + "\n\n"},
      {gun_attr, "商品1:[能量弹枪]\n"},
      {7, "能力值:"},
      {4, "C\n"},
      {7,
       "描述:新手必备远程武器,价格便宜,子弹还能化为能量体穿墙攻击,买到就是赚到!\n"
       "使用方法:按下Ctrl+想要发射子弹的方向(如Ctrl+W,Ctrl+D)即可直接击中对应方向的敌人\n"
       "射程:"},
      {4, "很近(2格)\n"},
      {7, "价格:"},
      {10, "60金币\n"},
      {7, "适用关卡:1-5,1-7\n\n"},
      {shield_attr, "商品2:[能量护盾]\n"},
      {7, "能力值:"},
      {6, "B\n"},
      {7, "描述:新手必备的防御器具,让你进可攻,退可守!\n价格:"},
      {10, "60金币\n"},
      {7, "适用关卡:暂无\n\n"},
  });
}

TEST_F(HubTest, ShopScreen) {
  for (auto [gun, shield] : {std::pair{0, 0}, {1, 1}, {0, 1}}) {
    Script t;
    ScriptRun r(t);
    coin = 250, shop[0] = gun, shop[1] = shield;
    t.press('B');
    ASSERT_TRUE(run([&] { shop_list(t); }));
    EXPECT_EQ(show(t.screen()), show(shop_screen(250, gun ? 11 : 8, shield ? 11 : 8))) << gun << shield;
  }
  install(&s);
}

TEST_F(HubTest, ShopAnswers) {
  const std::string kNoCoins = "金币不足,购买失败!\n";
  struct Case {
    int coins, gun;
    std::vector<int> keys;  // held together
    std::string answer;
    int answer_attr;
    int coins_after, gun_after;
  } cases[] = {
      {59, 0, {'1'}, kNoCoins, 4, 59, 0},
      {60, 0, {'1'}, "你成功买下了商品[能量弹枪]!\n", 10, 0, 1},
      {130, 0, {'1'}, "你成功买下了商品[能量弹枪]!\n", 10, 70, 1},
      {130, 1, {'1'}, "你已经购买过这件商品了\n", 4, 130, 1},
      {60, 1, {'1'}, "你已经购买过这件商品了\n", 4, 60, 1},
      {30, 1, {'1'}, kNoCoins, 4, 30, 1},  // the coins are tested first
      {0, 0, {'2'}, kNoCoins, 4, 0, 0},
      {250, 0, {'2'}, kNoCoins, 4, 250, 0},
      {250, 1, {'2'}, kNoCoins, 4, 250, 1},
      {60, 0, {'1', '2'}, "你成功买下了商品[能量弹枪]!\n", 10, 0, 1},
      {60, 0, {'2', 'S'}, kNoCoins, 4, 60, 0},
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    coin = k.coins, shop[0] = k.gun, shop[1] = 0;
    if (k.keys.size() == 1)
      t.press(k.keys[0]);
    else
      t.press({k.keys[0], k.keys[1]});
    t.press('B');
    ASSERT_TRUE(run([&] { shop_list(t); })) << k.coins;
    const std::string what = std::to_string(k.coins) + " coins, gun " + std::to_string(k.gun);
    EXPECT_EQ(coin, k.coins_after) << what;
    EXPECT_EQ(shop[0], k.gun_after) << what;
    EXPECT_EQ(shop[1], 0) << what << ": the shield is never sold";
    // The answer stands under the screen it answers; a second later the
    // whole screen comes again with the new state.
    const Screen* answered = t.last_with(k.answer);
    ASSERT_NE(answered, nullptr) << what << "\n" << t.utf8();
    const std::string text = answered->text();
    EXPECT_EQ(text.substr(text.size() - k.answer.size()), k.answer) << what;
    EXPECT_EQ(answered->attr_of(k.answer), k.answer_attr) << what;
    EXPECT_EQ(t.sleeps(), std::vector<long>{1000}) << what;
    EXPECT_EQ(show(t.screen()), show(shop_screen(k.coins_after, k.gun_after ? 11 : 8, 8))) << what;
  }
  install(&s);
  EXPECT_EQ(saved(), "<none>") << "a purchase lives in memory only";
}

TEST_F(HubTest, ShopLeavesOnAnyOtherKey) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    long hold_ms;
  } cases[] = {
      {"B", {'B'}, Script::kTapMs},
      {"S", {'S'}, Script::kTapMs},
      {"Ctrl+Z", {kVkControl, 'Z'}, Script::kTapMs},
      {"1 let go before the test", {'1'}, 0},
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    coin = 60;
    if (k.keys.size() == 1)
      t.press(k.keys[0], k.hold_ms);
    else
      t.press({k.keys[0], k.keys[1]}, k.hold_ms);
    ASSERT_TRUE(run([&] { shop_list(t); })) << k.name;
    EXPECT_TRUE(t.sleeps().empty()) << k.name;
    EXPECT_EQ(coin, 60) << k.name;
    EXPECT_EQ(shop[0], 0) << k.name;
    EXPECT_EQ(show(t.screen()), show(shop_screen(60, 8, 8))) << k.name << ": no answer";
    EXPECT_EQ(t.clears(), 2) << k.name << ": the entry's clear and one screen";
  }
  install(&s);
}

// --- achievement list -----------------------------------------------------------

TEST_F(HubTest, AchievementList) {
  struct Achievement {
    const char *title, *unlocked, *locked;
  };
  const Achievement list[3] = {
      {"成就1:[数学天才!]",
       "获得难度:简单\n获得条件:在第四关内使用电视收听墨哥的发言\n描述:谁教你这么计算的???",
       "获得难度:简单\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!"},
      {"成就2:[极限拉扯I]",
       "获得难度:中等\n获得条件:在第五关触发机制怪并在追逐中成功抵达终点\n描述:都说怪物很厉害,原来不过如此!",
       "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!"},
      {"成就3:['钞'能力的力量!]",
       "获得难度:中等\n获得条件:通关1-6在商店购买到[能量弹枪]后,回头打败1-5的怪物\n描述:怪物:难道这就是钞能力的火力吗...",
       "获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去自行探索吧!"},
  };
  const std::array<int, 3> cases[] = {{0, 0, 0}, {0, 0, 1}, {1, 1, 1}, {2, 1, 0}, {1, -1, 2}};
  for (const auto& flags : cases) {
    Script t;
    ScriptRun r(t);
    ac[0] = flags[0], ac[1] = flags[1], ac[2] = flags[2];
    t.press('B');
    ASSERT_TRUE(run([&] { atimet(t); }));
    std::vector<Piece> want = {{9, "成就列表(3)\n"}};
    for (int i = 0; i < 3; ++i) {
      const bool on = flags[i] == 1;
      want.push_back({on ? 10 : 8, std::string(list[i].title) + "\n"});
      want.push_back({7, std::string(on ? list[i].unlocked : list[i].locked) + "\n"});
    }
    want.push_back({7, "\n按任意键返回首页\n"});
    EXPECT_EQ(show(t.screen()), show(want)) << flags[0] << flags[1] << flags[2];
    EXPECT_EQ(t.clears(), 0) << "the list clears nothing itself";
    EXPECT_EQ(t.waits(), 1);
  }
  // What the list waits under: with no key to come, the script ends in
  // that wait, the closing line already shown.
  {
    Script t;
    ScriptRun r(t);
    ASSERT_FALSE(run([&] { atimet(t); }));
    EXPECT_TRUE(t.screen().has("\n按任意键返回首页\n")) << t.utf8();
  }
  install(&s);
}

}  // namespace
}  // namespace qw
