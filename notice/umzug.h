// The address-change notice program.
#pragma once

#include "platform/pc/machine.h"

namespace notice {

void UmzugMain(pc::Machine& machine);

}  // namespace notice
