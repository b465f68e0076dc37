#pragma once

#include "testing/RecordingOpener.h"
