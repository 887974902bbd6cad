// The shop: the energy gun for 60 coins, and a shield that can't be bought.
#include <string>

#include "shell/game.h"
#include "shell/prims.h"
#include "shell/state.h"

namespace qw {

namespace {

constexpr int kPrice = 60;

struct Goods {
  const char* title;
  const char* grade;
  int grade_attr;
  const char* description;  // the range, if any, follows on its last line
  const char* range;        // nullptr: none
  const char* levels;
  const int& owned;
};

const Goods kGun{"商品1:[能量弹枪]",
                 "C",
                 4,
                 "描述:新手必备远程武器,价格便宜,子弹还能化为能量体穿墙攻击,买到就是赚到!\n"
                 "使用方法:按下Ctrl+想要发射子弹的方向(如Ctrl+W,Ctrl+D)即可直接击中对应方向的敌人\n"
                 "射程:",
                 "很近(2格)",
                 "适用关卡:1-5,1-7",
                 shop[0]};
const Goods kShield{"商品2:[能量护盾]",     "B", 6, "描述:新手必备的防御器具,让你进可攻,退可守!", nullptr,
                    "适用关卡:暂无", shop[1]};

void piece(Console& h, int attr, const std::string& text) {
  h.set_attr(attr);
  h.write(text);
}

void draw_goods(Console& h, const Goods& g) {
  piece(h, g.owned != 0 ? 11 : 8, std::string(tr(g.title)) + "\n");
  colorclear(h);
  h.write(tr("能力值:"));
  piece(h, g.grade_attr, std::string(g.grade) + "\n");
  colorclear(h);
  h.write(tr(g.description));
  if (g.range) h.set_attr(4);
  h.write(std::string(g.range ? tr(g.range) : "") + "\n");
  colorclear(h);
  h.write(tr("价格:"));
  piece(h, 10, std::to_string(kPrice) + tr("金币\n"));
  colorclear(h);
  h.write(std::string(tr(g.levels)) + "\n\n");
}

void draw(Console& h) {
  cls();
  h.whole(Leaves::any_but("12"));  // every key but 1 and 2 leaves
  logo(h);
  piece(h, 9, tr("阿砾的良心商店-童叟无欺\n"));
  colorclear(h);
  h.write(tr("温馨提示:阿砾的商店绝对"));
  piece(h, 13, tr("非常非常良心且便宜"));
  piece(h, 7, tr(",不骗人\nps:你购买的商品只有在标注的适用关卡中才能使用!\n"));
  piece(h, 6, tr("剩余金币:") + std::to_string(coin) + "\n\n");
  draw_goods(h, kGun);
  draw_goods(h, kShield);
}

// The coins are tested before ownership: an owner short of coins hears that
// the coins don't suffice.
void buy_gun(Console& h) {
  if (coin >= kPrice && shop[0] == 0) {
    piece(h, 10, tr("你成功买下了商品[能量弹枪]!\n"));
    coin -= kPrice;
    shop[0] = 1;
  } else if (coin >= kPrice) {
    piece(h, 4, tr("你已经购买过这件商品了\n"));
  } else {
    piece(h, 4, tr("金币不足,购买失败!\n"));
  }
}

}  // namespace

// A purchase lives in memory only, until the save code is next written.
void shop_list(Console& h) {
  cls();
  for (;;) {
    draw(h);
    pause();
    if (key(0x31))
      buy_gun(h);
    else if (key(0x32))
      piece(h, 4, tr("金币不足,购买失败!\n"));  // the shield is never for sale
    else
      return;
    wait(1);
  }
}

}  // namespace qw
