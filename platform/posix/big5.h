// The terminal's bytes on a Big5 locale (zh_TW.Big5, zh_HK.Big5-HKSCS, as
// luit runs a program): the frames the console core writes in UTF-8, turned
// into Big5 on their way out.
//
// Big5 holds the traditional characters only. The maze's pictures that are
// simplified (墙, 门, 钥, 电, 弹, 樯, 喷) and the banner's (纹, 阵, 录) show
// as their traditional forms (牆, 門, 鑰, 電, 彈, 檣, 噴; 紋, 陣, 錄), which
// keep the pictures apart as the originals do (樯 and 墙 stay lookalikes as
// 檣 and 牆). Any other character Big5 lacks, a simplified one in a 简体
// text above all, shows as "？", two columns wide like the character it
// stands for, so the screen's layout holds.
#pragma once

#include <string>
#include <string_view>

namespace qw::term {

// Whether a character set name (nl_langinfo(CODESET), or the part of a
// locale name after the dot) is Big5: BIG5, BIG5-HKSCS, CP950. Case, "-"
// and "_" do not matter.
bool charset_is_big5(std::string_view name);

// UTF-8 text as Big5 bytes, by the rules above. ASCII, and so every control
// sequence, passes unchanged. A character cut short at the end of `utf8` is
// held in `carry` and finished by the next call; an invalid byte shows as
// "?". Uses iconv, remembering each character's answer.
class Big5Out {
 public:
  std::string convert(std::string_view utf8);

 private:
  std::string carry_;
};

// One UTF-8 character's Big5 form by the rules above (the traditional form of
// a picture, else "？"). For the tests and Big5Out.
std::string big5_of(std::string_view utf8_char);

}  // namespace qw::term
