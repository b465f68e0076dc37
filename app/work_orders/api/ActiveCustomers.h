#pragma once

// The count of the company's customers that are not deleted, for the areas that show it.

#include "work_orders/repository/ActiveCustomers.h"
