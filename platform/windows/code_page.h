// The Windows code page the game's GBK text is shown and read in.
#pragma once

namespace qw::win {

// The Windows code page of GBK: the guard sets it for the console's output
// and input while the game runs; widen() reads GBK through it.
constexpr unsigned kGbkCodePage = 936;

}  // namespace qw::win
