// The program's entry: takes over the console and runs the game.
#include "platform/native.h"
#include "shell/game.h"

int main() {
  auto console = qw::open_native_console();
  if (!console) return 1;
  qw::install(console.get());
  qw::main();
}
