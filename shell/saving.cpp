#include "shell/saving.h"

#include "shell/lang.h"
#include "shell/state.h"

namespace qw {

bool write_save(Console& h, const std::string& code) {
  if (output(h, code)) return true;
  const int attr = h.attr();
  h.set_attr(12);
  h.write(tr("存档失败,无法写入userdata.txt,请记下存档码:") + code + "\n");
  h.set_attr(attr);
  return false;
}

}  // namespace qw
