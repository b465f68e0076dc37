#pragma once

// What the compact building blocks' files share: their texts.

#include "core/runtime/TextPair.h"

