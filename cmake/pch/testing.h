#pragma once

// What nearly every test file includes beside its layer's header: GoogleTest and QCoro's task.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
