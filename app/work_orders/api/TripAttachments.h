#pragma once

// The files attached to a work order, for the areas that send or bundle them.

#include "work_orders/api/TripCustomAttachments.h"
