#include "common/format.h"
