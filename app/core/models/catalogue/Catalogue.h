#pragma once

// Every record of the shared catalogue. Prefer the group header a file needs.

#include "core/models/catalogue/CompanyRecords.h"
#include "core/models/catalogue/FinanceRecords.h"
#include "core/models/catalogue/FleetRecords.h"
#include "core/models/catalogue/GpsRecords.h"
#include "core/models/catalogue/PayrollRecords.h"
#include "core/models/catalogue/PlaceSearchRecords.h"
#include "core/models/catalogue/TachographRecords.h"
#include "core/models/catalogue/WorkOrderRecords.h"
