/*
 * Starts notice::UmzugMain through the shared host, passing its name and usage text.
 */
#include "notice/umzug.h"
#include "platform/host/host_main.h"

int main(int argc, char** argv) {
  return host::HostMain(
      argc, argv,
      {"umzug", "", "umzug takes no arguments; any given are ignored.", notice::UmzugMain});
}
