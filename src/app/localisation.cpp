#include "app/localisation.h"
