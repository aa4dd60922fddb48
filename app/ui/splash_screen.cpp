#include "ui/splash_screen.h"
