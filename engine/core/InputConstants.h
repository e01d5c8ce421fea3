#pragma once

// The key codes live with the key chords and bindings of the services.
#include "services/Input.h"
