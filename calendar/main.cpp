#include "calendar/flow.h"
#include "platform/host/host_main.h"

int main(int argc, char** argv) {
  return host::HostMain(
      argc, argv,
      {"tika", "[JAHR]",
       "JAHR  the year to show, 1901..2099; 1..99 mean 1901..1999 (96 shows 1996);\n"
       "      \"$\" introduces a hexadecimal number ($7CC is 1996). Without it the\n"
       "      current year is shown. Only the first argument is used.",
       calendar::TikaMain});
}
