#include "support/temp_root.h"
