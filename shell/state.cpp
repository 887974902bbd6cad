#include "shell/state.h"

#include "platform/files.h"
#include "shell/prims.h"

namespace qw {

int c[4] = {0, 2, 0, 0};
int coin = 0;
int ac[3] = {0, 0, 0};
int cs[3] = {0, 0, 0};
int shop[2] = {0, 0};
int ly = 0;
int news = 0;

void reset_state() {
  c[0] = 0, c[1] = 2, c[2] = 0, c[3] = 0;
  coin = 0;
  ac[0] = ac[1] = ac[2] = 0;
  cs[0] = cs[1] = cs[2] = 0;
  shop[0] = shop[1] = 0;
  ly = 0;
  news = 0;
}

// Digits, then the letters without I and O, which a player copying a code by
// hand takes for 1 and 0.
const std::string C_O_I_N = "0123456789ABCDEFGHJKLMNPQR";
const std::string CN1 = "0abcdefg";
const std::string ac_SET = "0123456789ABCDEF";
const std::string shop_SET = "0123456789";

const char* const kSaveFile = "userdata.txt";

namespace {
char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// A progress count as its character; counts outside 0-7 take the nearest end
// so that the code keeps its five positions.
char progress_char(int n) { return CN1[n < 0 ? 0 : n > 7 ? 7 : n]; }
}  // namespace

char ac_change(const int* flags) {
  int sum = (flags[0] == 1 ? 1 : 0) + (flags[1] == 1 ? 2 : 0) + (flags[2] == 1 ? 4 : 0);
  return ac_SET[sum % ac_SET.size()];
}

char shop_change(const int* flags) {
  int sum = (flags[0] == 1 ? 1 : 0) + (flags[1] == 1 ? 2 : 0);
  return shop_SET[sum % shop_SET.size()];
}

std::string out(int coins, int progress, const int* achievements, const int* items) {
  std::string code;
  int i = coins / 10;
  if (i < 0) i = 0;
  if (i >= static_cast<int>(C_O_I_N.size())) i = static_cast<int>(C_O_I_N.size()) - 1;  // reads back as 250
  code += C_O_I_N[i];
  code += progress_char(progress);
  code += ac_change(achievements);
  code += shop_change(items);
  code += progress_char(cs[2]);
  return code;
}

bool output(Console& h, std::string code) { return h.write_file(kSaveFile, code); }

int in_coin(std::string code) {
  if (code.empty()) return 0;
  std::size_t i = C_O_I_N.find(code[0]);
  return i == std::string::npos ? 0 : static_cast<int>(10 * i);
}

void char_change(char ch, int* flags, int n, Console& h) {
  std::size_t i = ac_SET.find(upper(ch));
  if (i == std::string::npos) {
    h.set_attr(12);
    h.write(tr("读入数据错误,请检查你的输入\n"));
    wait(1);
    h.set_attr(7);
    i = 0;
  }
  for (int k = 0; k < n; ++k) flags[k] = (static_cast<int>(i) >> k) & 1;
}

void get_coin(Console& h, int amount) {
  h.write("\n");
  h.set_attr(6);
  h.write(tr("恭喜获得:[金币]x") + std::to_string(amount) + "\n");
  coin += amount;
}

}  // namespace qw
