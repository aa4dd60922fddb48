#include "ui/workers.h"
