#include "platform/replay/relay.h"

namespace qw::replay {

void Relay::show_cursor(bool visible) {
  digest_.cursor(visible);
  out_.show_cursor(visible);
}

void Relay::set_farewell(std::string (*make)()) {
  Console::set_farewell(make);
  out_.set_farewell(make);
}

void Relay::write_text(std::string_view gbk) {
  digest_.text(gbk);
  out_.write(gbk);
}

void Relay::apply_attr(int attr) {
  digest_.attr(attr);
  out_.set_attr(attr);
}

void Relay::clear_screen() {
  digest_.clear();
  out_.clear();
}

}  // namespace qw::replay
