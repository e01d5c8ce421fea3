#include "services/EntityManager.h"
