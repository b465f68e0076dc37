#pragma once

// Readable failure messages for Qt values in GoogleTest.

#include "testing/QtPrinters.h"
