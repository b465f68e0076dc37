#include "core/enums/Enums.h"
