#include "host/host_logic.h"
